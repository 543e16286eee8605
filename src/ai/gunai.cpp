// The gun AI's rings of items.
#include "ai/gunai.h"

#include <cstdint>

#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/world.h"
#include "ai/guntab.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"

ItemRing::~ItemRing() {
    if (current == nullptr) return;
    Block* b = current->next;
    current->next = nullptr;
    while (b != nullptr) {
        Block* next = b->next;
        delete b;
        b = next;
    }
}

int ItemRing::FirstFree(const Block* b) {
    for (int i = 0; i < kBlockSlots; ++i)
        if (b->items[i] == nullptr) return i;
    return -1;
}

// From a random index between the first free one and the end, down to a
// free slot (the first free one at the latest).
void ItemRing::PutAtRandom(Block* b, Item* item, int a) {
    int i = a + static_cast<int>(uint32_t{g_Maths.Random()} * static_cast<uint32_t>(kBlockSlots - a) >> 16);
    while (b->items[i] != nullptr) --i;
    b->items[i] = item;
}

void ItemRing::Add(Item* item) {
    if (current != nullptr) {
        Block* b = current;
        do {
            int a = FirstFree(b);
            if (a >= 0) {
                current = b;
                PutAtRandom(b, item, a);
                return;
            }
            b = b->next;
        } while (b != current);
    }
    Block* fresh = new Block{};
    if (current == nullptr) {
        fresh->next = fresh;
    } else {
        fresh->next = current->next;
        current->next = fresh;
    }
    current = fresh;
    position = 0;
    fresh->items[g_Maths.Random() >> 12] = item;
}

bool ItemRing::Remove(Item* item) {
    if (current == nullptr) return false;
    Block* b = current;
    do {
        for (Item*& slot : b->items) {
            if (slot != item) continue;
            slot = nullptr;
            current = b;
            bool empty = true;
            for (Item* other : b->items) empty = empty && other == nullptr;
            if (empty && b->next != b) {
                Block* before = b;
                while (before->next != b) before = before->next;
                before->next = b->next;
                delete b;
                current = before;
                position = 0;
            }
            return true;
        }
        b = b->next;
    } while (b != current);
    return false;
}

bool ItemRing::Contains(const Item* item) const {
    if (current == nullptr) return false;
    const Block* b = current;
    do {
        for (const Item* slot : b->items)
            if (slot == item) return true;
        b = b->next;
    } while (b != current);
    return false;
}

bool ItemRing::Advance() {
    if (current == nullptr) return false;
    if (++position < kBlockSlots) return false;
    position = 0;
    current = current->next;
    return true;
}

int ItemRing::Blocks() const {
    if (current == nullptr) return 0;
    int n = 0;
    const Block* b = current;
    do {
        ++n;
        b = b->next;
    } while (b != current);
    return n;
}

int ItemRing::Count() const {
    if (current == nullptr) return 0;
    int n = 0;
    const Block* b = current;
    do {
        for (const Item* slot : b->items) n += slot != nullptr;
        b = b->next;
    } while (b != current);
    return n;
}

// --- The gun list ----------------------------------------------------------------------------

GunList* g_GunList = nullptr;

namespace {

constexpr uint8_t kTriggerStatic = item_type::kShapeItem;
constexpr uint8_t kTriggerMobile = item_type::kMobileItem;
constexpr uint8_t kFormationAttack = 53;
constexpr int32_t kUnknownRange = 1000000;  // an item without a gun looks this far

bool IsShapeItem(const Item* item) { return item != nullptr && item->TypeCode() >= item_type::kShapeItem; }

// Intact items of another side than `side` within `range` of `at` in x and
// in z, of the gun type's target class: aircraft, ground units or the items
// of the rings.
template <typename Visit>
void ForCandidates(const GunList& list, uint8_t targetClass, uint8_t side, Visit visit) {
    auto walk = [&](MobileItem* m) {
        for (; m != nullptr; m = m->mobileLink)
            if (!m->Destroyed() && m->Side() != side && visit(m)) return true;
        return false;
    };
    if (targetClass == 1) {
        walk(g_MovementLists.aircraftList);
        return;
    }
    if (targetClass == 2) {
        walk(g_MovementLists.groundList);
        return;
    }
    for (const ItemRing* ring : {&list.awake, &list.sleeping}) {
        const ItemRing::Block* b = ring->current;
        if (b == nullptr) continue;
        do {
            for (Item* item : b->items) {
                if (!IsShapeItem(item) || item->Destroyed()) continue;
                const GunType* t = FirstGunType(static_cast<ShapeItem*>(item));
                if (t != nullptr && t->side != side && visit(item)) return;  // no gun: no candidate
            }
            b = b->next;
        } while (b != ring->current);
    }
}

bool Within(const Item* a, const Item* b, int32_t range) {
    return std::abs(int64_t{a->x} - b->x) < range && std::abs(int64_t{a->z} - b->z) < range;
}

}  // namespace

uint8_t FirstLauncherKind(const ShapeItem* item) {
    if (item->shape < 0) return 0;
    const uint8_t* record = g_ShapeInterpreter.GetLauncherPos(item->shape, 0);
    return record != nullptr ? record[0] : 0;
}

const GunType* FirstGunType(const ShapeItem* item) { return GunTypeOf(FirstLauncherKind(item)); }

GunList::GunList(SectorGrid* grid) : self(this) {
    for (int32_t n = 0; n < SectorGrid::kSectors; ++n)
        for (ShapeItem* item = grid->GetSector(n); item != nullptr; item = item->sectorLink)
            if (item->TypeCode() >= item_type::kShapeItem && FirstGunType(item) != nullptr) sleeping.Add(item);
    for (Trigger* t = BattleField::TriggerList(); t != nullptr; t = t->next) {
        Item* s = t->subject;
        if (s == nullptr || (s->TypeCode() != kTriggerStatic && s->TypeCode() != kTriggerMobile)) continue;
        if (!sleeping.Contains(s)) sleeping.Add(s);
    }
    g_GunList = this;
}

GunList::~GunList() {
    if (g_GunList == this) g_GunList = nullptr;
}

void GunList::Wake() {
    sleeping.Advance();
    Item* item = sleeping.Current();
    if (!IsShapeItem(item)) return;
    auto* shaped = static_cast<ShapeItem*>(item);
    const GunType* t = FirstGunType(shaped);
    uint8_t targetClass = t != nullptr ? t->targetClass : 1;
    uint8_t side = t != nullptr ? t->side : static_cast<uint8_t>(GetGlobal(kGlobalGunAiFirst));
    int32_t range = (t != nullptr ? t->detectionRange : kUnknownRange) + kWakeMargin;
    bool near = false;
    ForCandidates(*this, targetClass, side, [&](Item* c) { return near = c != item && Within(c, item, range); });
    if (!near) return;
    if (shaped->animData == nullptr) g_ShapeInterpreter.NewAnimData(shaped, 0);
    sleeping.Remove(item);
    awake.Add(item);
}

void GunList::GunTick() {
    if (awake.Advance())
        for (int i = 0; i < 3; ++i) Wake();
    Item* item = awake.Current();
    if (!IsShapeItem(item)) return;
    auto* shaped = static_cast<ShapeItem*>(item);
    if (shaped->y == 0) shaped->y = GroundAltitude::AltitudeAt(shaped->x, 0, shaped->z);
    if (FirstGunType(shaped) == nullptr) {
        // A proximity trigger: aircraft of a side other than global 25's
        // within range fire it; then it leaves both rings for good.
        const uint8_t watched = static_cast<uint8_t>(GetGlobal(kGlobalGunAiFirst));
        bool fired = false;
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
            if (m->Side() == watched || m->Destroyed()) continue;
            RangeAndBearing(item, m->x, m->y, m->z);
            if (g_Steering.range >= kTriggerRange) continue;
            g_BattleField.RunTriggers(g_MovementLists.currentGrid, item, m);
            fired = true;
        }
        if (fired) {
            awake.Remove(item);
            sleeping.Remove(item);
        }
        return;
    }
    // Launchers are not serviced yet: a gun goes back to sleep.
    awake.Remove(item);
    sleeping.Add(item);
}

void GunList::BurstWarning(TransientItem* projectile) {
    auto* gun = IsShapeItem(projectile->launcher) ? static_cast<ShapeItem*>(projectile->launcher) : nullptr;
    const GunType* t = gun != nullptr ? FirstGunType(gun) : nullptr;
    if (t == nullptr || t->side != GetGlobal(kGlobalGunAiHits)) return;
    g_BattleField.PostMessageAt(7, t->side == 1 ? 513 : 512, projectile->x, projectile->y, projectile->z);
    Item* player = PlayerAircraft();
    bool fighting = player != nullptr && player->TypeCode() >= item_type::kGroundItem &&
                    static_cast<MobileItem*>(player)->Movecode() > 52;
    if (!fighting) g_SoundManager.PlayTune(29464, 127, 500);
}
