// Memory: the small-block heap under the program's operator new and delete,
// and the allocation hooks handed to the sound and video kits.
//
// Requests below 64 bytes come from pages of equal slots, one bit of
// bookkeeping per slot; larger ones from the machine's extended memory,
// where a failed request calls the allocation-failure handler (the file
// manager's, which frees cached data) and is retried.
#pragma once
#include <cstddef>
#include <cstdint>

// One page of equal slots. The header keeps the system's fields and order;
// its links are real pointers.
struct SmallBlockPage {
    SmallBlockPage* next;             // next page of the same slot size
    SmallBlockPage** back;            // the pointer that points to this page in that chain
    SmallBlockPage* groupNext;        // next page of the same group of the page index
    SmallBlockPage** groupBack;       // its back link (null for a group's first page)
    SmallBlockPage* nextGroup;        // next group (first page of a group only)
    SmallBlockPage** nextGroupBack;   // its back link (first page of a group only)
    uint8_t slotSize;                 // 1 to 63
    uint8_t bitmapLength;
    uint8_t lastMask;                 // valid bits of the last bitmap byte
    uint8_t unused;

    uint8_t* Bitmap();
    uint8_t* Slots();                 // the first slot
    int SlotCount() const;
    int TakeSlot();                   // -1 when every slot is in use
    void Format(int size);
    bool Empty();
};

class SmallBlockHeap {
public:
    static constexpr std::size_t kLargest = 63;
    static constexpr uint32_t kFirstFakeAddress = 0xE0000000u;
    // Slot count of a page of size s: the 992 bytes after the system's
    // 28-byte header hold 8s bits of slot and one bit of bitmap per slot.
    static constexpr int SlotCount(int size) { return 7936 / (8 * size + 1); }
    static constexpr int BitmapLength(int size) { return (SlotCount(size) + 7) / 8; }

    constexpr SmallBlockHeap() = default;
    // A heap that tells AddressSanitizer, in sanitizer builds, which bytes
    // of its pages are not handed out (the program's own heap does).
    constexpr explicit SmallBlockHeap(bool poisons) : poisons_(poisons) {}

    void* New(std::size_t size);
    void Delete(void* address);

    // How many pages exist for a slot size (0 counts all pages of the index).
    int PageCount(int size) const;
    // The page that holds an address (its header included), or null.
    SmallBlockPage* PageOf(const void* address) const;
    // Drops the pages' table as when the host cannot give it room: the
    // index's walk serves until the last page goes.
    void LoseLookup();

private:
    void Insert(SmallBlockPage* page);
    void Unlink(SmallBlockPage* page);
    SmallBlockPage* Candidate(uintptr_t address) const;
    // The pages again, in a table hashed by address, so that a release
    // finds its page without a walk of the index (every large block's
    // release would walk all of it): the page found is the one the
    // index's walk finds. Host memory beside the program's own, freed
    // with the last page; while it cannot be had, the walk serves.
    void Remember(SmallBlockPage* page);
    void ForgetPage(const SmallBlockPage* page);
    SmallBlockPage* Lookup(uintptr_t address) const;
    bool Rehash(std::size_t slots);
    void Touch(const SmallBlockPage* page) const;
    void HideTouched() const;
    void Forget(const SmallBlockPage* page) const;
    void HideSlots(SmallBlockPage* page) const;
    void ShowBlock(void* block, std::size_t size) const;
    void HideBlock(void* block, std::size_t size) const;
    void* Handed(uint8_t* block, std::size_t size) const;
    friend class PageAccess;

    SmallBlockPage* table_[64] = {};  // 0: the page index; n: pages of n-byte slots
    SmallBlockPage** lookup_ = nullptr;
    std::size_t lookupSlots_ = 0;     // a power of two, or 0
    std::size_t lookupPages_ = 0;
    bool lookupLost_ = false;         // the host gave no table: the walk serves
    uint32_t fakeCounter_ = kFirstFakeAddress;
    bool poisons_ = false;
};

extern SmallBlockHeap g_SmallBlockHeap;

// Bytes of the host block that holds one page: the header, the 992 bytes of
// bitmap and slots, and room to start the slots on a 16-byte boundary.
std::size_t SmallBlockPageBytes();

// The runtime's allocation-failure handler: called with the size of a
// request that the heap could not meet; true means "try again".
using AllocFailureHandler = bool (*)(std::size_t size);
AllocFailureHandler SetAllocFailureHandler(AllocFailureHandler handler);  // returns the old one

// A request of 64 bytes or more: extended memory with the failure handler.
void* LargeNew(std::size_t size);

// The kits' hooks.
void* KitAlloc(uint32_t size);
void MilesFree(void* address);
void* SmackerAlloc(uint32_t size);
void SmackerFree(void* address);

void InitAllocatorModule();
