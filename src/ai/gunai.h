// The gun AI's rings of items: guns (and items with proximity triggers)
// are kept in blocks of 16 pointers linked into a ring, so that one item
// can be serviced each world tick and guns can be put to sleep and woken.
#pragma once
#include <cstdint>

class Item;
class SectorGrid;
class ShapeItem;
class TransientItem;
struct GunType;

class ItemRing {
public:
    static constexpr int kBlockSlots = 16;
    struct Block {
        Item* items[kBlockSlots];
        Block* next;
    };

    ItemRing() = default;
    ItemRing(const ItemRing&) = delete;
    ItemRing& operator=(const ItemRing&) = delete;
    ~ItemRing();

    void Add(Item* item);
    // False when the item is in no block.
    bool Remove(Item* item);
    bool Contains(const Item* item) const;
    // Moves the service position on; true when it went on to the next block.
    bool Advance();
    // The item at the service position (null for an empty slot).
    Item* Current() const { return current != nullptr ? current->items[position] : nullptr; }
    int Blocks() const;
    int Count() const;

    Block* current = nullptr;
    int position = 0;  // 0-15

private:
    static int FirstFree(const Block* b);
    static void PutAtRandom(Block* b, Item* item, int firstFree);
};

// The guns and trigger items of a flight: awake ones are serviced one a
// world tick, sleeping ones woken three a block of service.
class GunList {
public:
    // The proximity-trigger range and the margin beyond a gun's range that
    // keeps it awake.
    static constexpr int32_t kTriggerRange = 400000;
    static constexpr int32_t kWakeMargin = 200000;

    // Puts every gun of the grid's sectors and every static subject of the
    // trigger list into the sleeping ring, and becomes the game's list.
    explicit GunList(SectorGrid* grid);
    ~GunList();
    GunList(const GunList&) = delete;
    GunList& operator=(const GunList&) = delete;

    // The loader's additions while a list exists, each once.
    void Add(Item* item) {
        if (!sleeping.Contains(item) && !awake.Contains(item)) sleeping.Add(item);
    }
    // One step over the sleeping ring.
    void Wake();
    // The world-tick step.
    void GunTick();
    // A gun's shell burst: the player hears of flak of the announced side.
    void BurstWarning(TransientItem* projectile);

    ItemRing awake;
    ItemRing sleeping;
    GunList* self;

private:
    struct Launcher;
    bool ServiceGun(ShapeItem* gun);
    bool Engage(Launcher& l);
    bool Aim(Launcher& l, ShapeItem* target);
    void Fire(Launcher& l, uint16_t heading, uint16_t pitch, int32_t time);
    bool Look(Launcher& l);
};

// The flight's one list; null when there is none (it lives in the flight
// object's state).
extern GunList*& g_GunList;

// The gun kind of an item's first launcher; 0 when it has none.
uint8_t FirstLauncherKind(const ShapeItem* item);
// The type of the item's first gun launcher; null for none.
const GunType* FirstGunType(const ShapeItem* item);
// An aircraft or a ground unit loaded while a flight runs (a file that a
// trigger names) whose first launcher is of a gun kind joins the sleeping
// ring, as the list's making took the guns of the mission's start.
void JoinGunList(ShapeItem* item);
