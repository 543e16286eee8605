// The small-block heap and the program's allocation operators.
#include "general/malloc.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "files/fileman.h"
#include "general/doserror.h"
#include "platform/heap.h"

namespace {

constexpr char kWhere[] = "C:general\\malloc.cpp";
constexpr std::size_t kSlotAlign = 16;
constexpr uint32_t kKitFailedRequest = 0xFFFFFFFFu;  // the kits' -1
// Pages carved one after another share their low address bits; such runs
// form one group of the page index.
constexpr uintptr_t kGroupBits = 0x3FF;

AllocFailureHandler g_failureHandler = nullptr;

// While a failed request is handled (the failure handler frees cached data,
// the memory report is on its way out), the requests made on the way are
// met past the limit: the handler's and the report's own few blocks must
// not fail in turn and start the handling again.
int g_handlingFailure = 0;
struct HandlingFailure {
    HandlingFailure() { ++g_handlingFailure; }
    ~HandlingFailure() { --g_handlingFailure; }
    HandlingFailure(const HandlingFailure&) = delete;
    HandlingFailure& operator=(const HandlingFailure&) = delete;
};

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Sanitizer builds: the bytes of a page that are not handed out (free
// slots, the header and bitmap between the heap's own operations) are
// marked, so that AddressSanitizer reports an access outside a small
// block as it does outside any other block. Elsewhere these do nothing.
const bool kSanitized = platform::kHeapMarksUnused;
void Poison(const void* p, std::size_t n) { platform::MarkUnused(p, n); }
void Unpoison(const void* p, std::size_t n) { platform::MarkUsed(p, n); }

// The pages whose header and bitmap the current heap operation has shown;
// the outermost operation hides them again when it ends.
constexpr int kMostTouched = 1 << 14;
const SmallBlockPage* g_touched[kMostTouched];
int g_touchedCount = 0;
int g_operationDepth = 0;

// One thread at a time in the heap. The program allocates from its one
// thread, but a host library may start threads that allocate through the
// same operators (libFuzzer's fork mode runs its jobs from threads of its
// own): without the lock two of them took the same slot, or one hid a page
// that another had handed back to the host and out again. Operations nest
// within a thread (the failure handler releases blocks in the middle of a
// request); while the process has only its first thread nothing is locked.
std::mutex g_heapLock;
thread_local int t_heapDepth = 0;

class HeapHold {
public:
    HeapHold() : locked_(t_heapDepth++ == 0 && !platform::OnlyThread()) {
        if (locked_) g_heapLock.lock();
    }
    ~HeapHold() {
        --t_heapDepth;
        if (locked_) g_heapLock.unlock();
    }
    HeapHold(const HeapHold&) = delete;
    HeapHold& operator=(const HeapHold&) = delete;

private:
    bool locked_;
};

}  // namespace

// Shows nothing outside one heap operation of a poisoning heap: the
// headers it touched are hidden again when the outermost operation ends
// (the failure handler may release blocks in the middle of a request).
// The operation holds the heap throughout.
class PageAccess {
public:
    explicit PageAccess(const SmallBlockHeap& heap) : heap_(heap) { ++g_operationDepth; }
    ~PageAccess() {
        if (--g_operationDepth == 0) heap_.HideTouched();
    }

private:
    HeapHold hold_;
    const SmallBlockHeap& heap_;
};

// The header's unused byte marks a page shown by the current operation, so
// that a walk over many pages shows each once.
constexpr uint8_t kShown = 1;

void SmallBlockHeap::Touch(const SmallBlockPage* page) const {
    if (!kSanitized || !poisons_ || page == nullptr) return;
    Unpoison(page, sizeof(SmallBlockPage));
    auto* shown = const_cast<SmallBlockPage*>(page);
    if (shown->unused == kShown) return;
    Unpoison(reinterpret_cast<const uint8_t*>(page) + sizeof(SmallBlockPage), page->bitmapLength);
    if (g_touchedCount == kMostTouched) return;  // stays shown: never with the pages a program holds
    shown->unused = kShown;
    g_touched[g_touchedCount++] = page;
}

void SmallBlockHeap::HideTouched() const {
    for (int i = 0; i < g_touchedCount; ++i) {
        auto* page = const_cast<SmallBlockPage*>(g_touched[i]);
        page->unused = 0;
        uint8_t* slots = page->Slots();
        Poison(page, static_cast<std::size_t>(slots - reinterpret_cast<uint8_t*>(page)));
    }
    g_touchedCount = 0;
}

void SmallBlockHeap::Forget(const SmallBlockPage* page) const {
    for (int i = 0; i < g_touchedCount; ++i)
        if (g_touched[i] == page) g_touched[i] = g_touched[--g_touchedCount];
}

// A new page's slots are all free.
void SmallBlockHeap::HideSlots(SmallBlockPage* page) const {
    if (!poisons_) return;
    uint8_t* end = reinterpret_cast<uint8_t*>(page) + SmallBlockPageBytes();
    Poison(page->Slots(), static_cast<std::size_t>(end - page->Slots()));
}

void SmallBlockHeap::ShowBlock(void* block, std::size_t size) const {
    if (poisons_) Unpoison(block, size);
}

void SmallBlockHeap::HideBlock(void* block, std::size_t size) const {
    if (poisons_) Poison(block, size);
}

SmallBlockHeap g_SmallBlockHeap(true);

std::size_t SmallBlockPageBytes() { return sizeof(SmallBlockPage) + 992 + kSlotAlign - 1; }

// --- Pages ---------------------------------------------------------------------

uint8_t* SmallBlockPage::Bitmap() { return reinterpret_cast<uint8_t*>(this) + sizeof(SmallBlockPage); }

// Slots start on a 16-byte boundary after the bitmap, so that every object
// is aligned as x86-64 code expects; the page's slot count is unchanged.
uint8_t* SmallBlockPage::Slots() {
    uintptr_t end = Addr(Bitmap()) + bitmapLength;
    return reinterpret_cast<uint8_t*>((end + kSlotAlign - 1) & ~(kSlotAlign - 1));
}

int SmallBlockPage::SlotCount() const { return SmallBlockHeap::SlotCount(slotSize); }

int SmallBlockPage::TakeSlot() {
    uint8_t* bits = Bitmap();
    for (int i = 0; i < bitmapLength; ++i) {
        if (bits[i] == 0xFF) continue;
        int bit = 0;
        while (bits[i] & (1u << bit)) ++bit;
        bits[i] = static_cast<uint8_t>(bits[i] | (1u << bit));
        return 8 * i + bit;
    }
    return -1;
}

void SmallBlockPage::Format(int size) {
    int count = SmallBlockHeap::SlotCount(size);
    slotSize = static_cast<uint8_t>(size);
    bitmapLength = static_cast<uint8_t>((count + 7) / 8);
    lastMask = static_cast<uint8_t>(0xFF >> (7 - ((count + 7) & 7)));
    std::memset(Bitmap(), 0, bitmapLength);
    Bitmap()[bitmapLength - 1] = static_cast<uint8_t>(~lastMask);  // beyond the last slot: used
    uint8_t* end = reinterpret_cast<uint8_t*>(this) + SmallBlockPageBytes();
    std::memset(Slots(), 0xFF, static_cast<std::size_t>(end - Slots()));
}

bool SmallBlockPage::Empty() {
    uint8_t* bits = Bitmap();
    for (int i = 0; i + 1 < bitmapLength; ++i)
        if (bits[i] != 0) return false;
    return (bits[bitmapLength - 1] & lastMask) == 0;
}

// --- The heap ------------------------------------------------------------------

void* SmallBlockHeap::New(std::size_t size) {
    PageAccess access(*this);
    if (size == 0) return reinterpret_cast<void*>(static_cast<uintptr_t>(fakeCounter_++));
    if (size > kLargest) return LargeNew(size);
    for (SmallBlockPage* page = table_[size]; page != nullptr; page = page->next) {
        Touch(page);
        int slot = page->TakeSlot();
        if (slot >= 0) return Handed(page->Slots() + slot * size, size);
    }
    auto* page = static_cast<SmallBlockPage*>(LargeNew(SmallBlockPageBytes()));
    if (page == nullptr) return nullptr;
    page->Format(static_cast<int>(size));
    page->unused = 0;
    HideSlots(page);
    Touch(page);
    page->next = table_[size];
    page->back = &table_[size];
    Touch(page->next);
    if (page->next != nullptr) page->next->back = &page->next;
    table_[size] = page;
    Insert(page);
    Remember(page);
    return Handed(page->Slots() + page->TakeSlot() * size, size);
}

void* SmallBlockHeap::Handed(uint8_t* block, std::size_t size) const {
    ShowBlock(block, size);
    return block;
}

// Puts a new page into the address-ordered, two-level page index.
void SmallBlockHeap::Insert(SmallBlockPage* page) {
    const uintptr_t a = Addr(page);
    page->groupNext = nullptr;
    page->groupBack = nullptr;
    page->nextGroup = nullptr;
    page->nextGroupBack = nullptr;
    auto linkGroupAfter = [this](SmallBlockPage** link, SmallBlockPage* group) {
        Touch(group);
        Touch(*link);
        group->nextGroup = *link;
        group->nextGroupBack = link;
        if (*link != nullptr) (*link)->nextGroupBack = &group->nextGroup;
        *link = group;
    };
    SmallBlockPage* first = table_[0];
    if (first == nullptr || a < Addr(first)) {
        linkGroupAfter(&table_[0], page);
        return;
    }
    SmallBlockPage* group = first;
    Touch(group);
    while (group->nextGroup != nullptr && Addr(group->nextGroup) <= a) Touch(group = group->nextGroup);
    SmallBlockPage* at = group;
    while (at->groupNext != nullptr && Addr(at->groupNext) <= a) Touch(at = at->groupNext);
    Touch(at->groupNext);
    Touch(group->nextGroup);

    if ((Addr(group) & kGroupBits) == (a & kGroupBits)) {  // joins the group after `at`
        page->groupNext = at->groupNext;
        if (page->groupNext != nullptr) page->groupNext->groupBack = &page->groupNext;
        at->groupNext = page;
        page->groupBack = &at->groupNext;
    } else if (at->groupNext != nullptr) {  // cuts the group: page, then the rest
        SmallBlockPage* rest = at->groupNext;
        at->groupNext = nullptr;
        rest->groupBack = nullptr;
        linkGroupAfter(&group->nextGroup, rest);
        linkGroupAfter(&group->nextGroup, page);
    } else if (group->nextGroup != nullptr &&
               (Addr(group->nextGroup) & kGroupBits) == (a & kGroupBits)) {
        SmallBlockPage* old = group->nextGroup;  // page heads the next group
        Touch(old->nextGroup);
        page->nextGroup = old->nextGroup;
        if (page->nextGroup != nullptr) page->nextGroup->nextGroupBack = &page->nextGroup;
        page->nextGroupBack = old->nextGroupBack;
        *old->nextGroupBack = page;
        old->nextGroup = nullptr;
        old->nextGroupBack = nullptr;
        page->groupNext = old;
        old->groupBack = &page->groupNext;
    } else {
        linkGroupAfter(&group->nextGroup, page);
    }
}

// A back link points at a table entry or at a link field of another page,
// which must be shown before it is written.
template <typename Link>
static const SmallBlockPage* OwnerOf(Link link, std::size_t offset, const void* table, std::size_t tableBytes) {
    uintptr_t a = Addr(link);
    if (link == nullptr || (a >= Addr(table) && a < Addr(table) + tableBytes)) return nullptr;
    return reinterpret_cast<const SmallBlockPage*>(a - offset);
}

void SmallBlockHeap::Unlink(SmallBlockPage* page) {
    Touch(page);
    Touch(OwnerOf(page->back, offsetof(SmallBlockPage, next), table_, sizeof table_));
    Touch(OwnerOf(page->groupBack, offsetof(SmallBlockPage, groupNext), table_, sizeof table_));
    Touch(OwnerOf(page->nextGroupBack, offsetof(SmallBlockPage, nextGroup), table_, sizeof table_));
    Touch(page->next);
    Touch(page->groupNext);
    Touch(page->nextGroup);
    *page->back = page->next;
    if (page->next != nullptr) page->next->back = page->back;
    if (page->groupBack != nullptr) {
        *page->groupBack = page->groupNext;
        if (page->groupNext != nullptr) page->groupNext->groupBack = page->groupBack;
    } else if (SmallBlockPage* second = page->groupNext) {
        second->groupBack = nullptr;
        second->nextGroup = page->nextGroup;
        second->nextGroupBack = page->nextGroupBack;
        *page->nextGroupBack = second;
        if (second->nextGroup != nullptr) second->nextGroup->nextGroupBack = &second->nextGroup;
    } else {
        *page->nextGroupBack = page->nextGroup;
        if (page->nextGroup != nullptr) page->nextGroup->nextGroupBack = page->nextGroupBack;
    }
}

// The last page of the index that starts at or below the address: a page's
// own first byte belongs to that page, not to the one before it.
SmallBlockPage* SmallBlockHeap::Candidate(uintptr_t a) const {
    SmallBlockPage* group = table_[0];
    if (group == nullptr) return nullptr;
    Touch(group);
    while (group->nextGroup != nullptr && Addr(group->nextGroup) <= a) Touch(group = group->nextGroup);
    SmallBlockPage* page = group;
    while (page->groupNext != nullptr && Addr(page->groupNext) <= a) Touch(page = page->groupNext);
    return page;
}

SmallBlockPage* SmallBlockHeap::PageOf(const void* address) const {
    PageAccess access(*this);
    uintptr_t a = Addr(address);
    if (lookup_ != nullptr) {
        SmallBlockPage* page = Lookup(a);
        Touch(page);
        return page;
    }
    SmallBlockPage* page = Candidate(a);
    if (page == nullptr || a < Addr(page) || a >= Addr(page) + SmallBlockPageBytes()) return nullptr;
    return page;
}

// --- The pages by address ---------------------------------------------------------
// Open addressing with linear probing, keyed by the page's address in
// 2048-byte units: a page of 1063 bytes starts in the unit of the address
// or the one before, and two pages never overlap, so the one entry that
// holds the address is the page. Half full at most.

namespace {

constexpr int kUnitBits = 11;
constexpr std::size_t kFirstLookupSlots = 256;

std::size_t SlotOf(uintptr_t unit, std::size_t slots) {
    return static_cast<std::size_t>((unit * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

}  // namespace

bool SmallBlockHeap::Rehash(std::size_t slots) {
    auto* table = static_cast<SmallBlockPage**>(std::calloc(slots, sizeof(SmallBlockPage*)));
    if (table == nullptr) return false;
    for (std::size_t i = 0; i < lookupSlots_; ++i) {
        SmallBlockPage* page = lookup_[i];
        if (page == nullptr) continue;
        std::size_t at = SlotOf(Addr(page) >> kUnitBits, slots);
        while (table[at] != nullptr) at = (at + 1) & (slots - 1);
        table[at] = page;
    }
    std::free(lookup_);
    lookup_ = table;
    lookupSlots_ = slots;
    return true;
}

void SmallBlockHeap::Remember(SmallBlockPage* page) {
    if (lookupLost_) return;
    if (2 * (lookupPages_ + 1) > lookupSlots_ &&
        !Rehash(lookupSlots_ == 0 ? kFirstLookupSlots : 2 * lookupSlots_)) {
        LoseLookup();
        return;
    }
    std::size_t at = SlotOf(Addr(page) >> kUnitBits, lookupSlots_);
    while (lookup_[at] != nullptr) at = (at + 1) & (lookupSlots_ - 1);
    lookup_[at] = page;
    ++lookupPages_;
}

void SmallBlockHeap::LoseLookup() {
    std::free(lookup_);
    lookup_ = nullptr;
    lookupSlots_ = lookupPages_ = 0;
    lookupLost_ = true;
}

void SmallBlockHeap::ForgetPage(const SmallBlockPage* page) {
    if (table_[0] == nullptr) {  // the last page went: the table goes too
        std::free(lookup_);
        lookup_ = nullptr;
        lookupSlots_ = lookupPages_ = 0;
        lookupLost_ = false;
        return;
    }
    if (lookup_ == nullptr) return;
    const std::size_t mask = lookupSlots_ - 1;
    std::size_t hole = SlotOf(Addr(page) >> kUnitBits, lookupSlots_);
    while (lookup_[hole] != page) hole = (hole + 1) & mask;
    --lookupPages_;
    // The entries after the hole move back into it where their own probe
    // would pass it, so that no probe stops short of its page.
    for (std::size_t next = (hole + 1) & mask; lookup_[next] != nullptr; next = (next + 1) & mask) {
        const std::size_t home = SlotOf(Addr(lookup_[next]) >> kUnitBits, lookupSlots_);
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            lookup_[hole] = lookup_[next];
            hole = next;
        }
    }
    lookup_[hole] = nullptr;
}

SmallBlockPage* SmallBlockHeap::Lookup(uintptr_t a) const {
    const std::size_t mask = lookupSlots_ - 1;
    const uintptr_t span = SmallBlockPageBytes();
    const uintptr_t units[] = {a >> kUnitBits, (a >= span ? a - (span - 1) : 0) >> kUnitBits};
    for (int u = 0; u < 2; ++u) {
        if (u == 1 && units[1] == units[0]) break;
        for (std::size_t at = SlotOf(units[u], lookupSlots_); lookup_[at] != nullptr; at = (at + 1) & mask) {
            const uintptr_t start = Addr(lookup_[at]);
            if (a >= start && a - start < span) return lookup_[at];
        }
    }
    return nullptr;
}

void SmallBlockHeap::Delete(void* address) {
    if (address == nullptr) return;
    PageAccess access(*this);
    uintptr_t a = Addr(address);
    if (a >= kFirstFakeAddress && a < fakeCounter_) return;
    SmallBlockPage* page = PageOf(address);
    if (page == nullptr) {
        platform::HeapFree(address);
        return;
    }
    // Only a slot's start is released: any other address inside a page
    // (its header, its bitmap, the middle of a slot) is left alone.
    uintptr_t slots = Addr(page->Slots());
    if (a < slots || (a - slots) % page->slotSize != 0) return;
    uintptr_t slot = (a - slots) / page->slotSize;
    if (slot >= static_cast<uintptr_t>(page->SlotCount())) return;
    uint8_t& bits = page->Bitmap()[slot / 8];
    uint8_t bit = static_cast<uint8_t>(1u << (slot % 8));
    if ((bits & bit) == 0) return;  // already free
    bits = static_cast<uint8_t>(bits & ~bit);
    HideBlock(address, page->slotSize);
    if (!page->Empty()) return;
    Unlink(page);
    ForgetPage(page);
    Forget(page);
    platform::HeapFree(page);
}

int SmallBlockHeap::PageCount(int size) const {
    PageAccess access(*this);
    int n = 0;
    if (size == 0) {
        for (SmallBlockPage* g = table_[0]; g != nullptr; g = g->nextGroup) {
            Touch(g);
            for (SmallBlockPage* p = g; p != nullptr; p = p->groupNext) {
                Touch(p);
                ++n;
            }
        }
    } else {
        for (SmallBlockPage* p = table_[size]; p != nullptr; p = p->next) {
            Touch(p);
            ++n;
        }
    }
    return n;
}

// --- Large blocks and the failure handler ---------------------------------------

AllocFailureHandler SetAllocFailureHandler(AllocFailureHandler handler) {
    AllocFailureHandler old = g_failureHandler;
    g_failureHandler = handler;
    return old;
}

void* LargeNew(std::size_t size) {
    HeapHold hold;
    void* block = platform::HeapAlloc(size);
    if (block != nullptr) return block;
    if (g_handlingFailure > 0) return platform::HeapAllocPastLimit(size);
    HandlingFailure handling;
    while (block == nullptr) {
        if (g_failureHandler == nullptr || !g_failureHandler(size)) return nullptr;
        block = platform::HeapAlloc(size);
    }
    return block;
}

// --- The kits' hooks -------------------------------------------------------------

void* KitAlloc(uint32_t size) {
    if (size == 0) return nullptr;
    void* block = size == kKitFailedRequest ? nullptr : ::operator new(size, std::nothrow);
    if (block == nullptr) FatalMessage(kWhere, fatal_text::kKitAllocFailed, static_cast<int>(size));
    return block;
}

void MilesFree(void* address) { ::operator delete(address); }
void* SmackerAlloc(uint32_t size) { return KitAlloc(size); }
void SmackerFree(void* address) { ::operator delete(address); }

void InitAllocatorModule() {}

// --- The program's allocation operators ------------------------------------------
// Every form of new and delete goes through the small-block heap, so that a
// block is always released by the heap that gave it. A request that cannot
// be met, once the failure handler has done what it can, gives null only
// through the nothrow forms, to the callers that take null (the install
// program's copy buffer, the kits' hooks). The plain forms never give null:
// the standard library's containers and every new-expression build in what
// they get, so there such a request ends in the memory report (the game's
// failure handler makes that report itself; with no handler yet, or with
// the install program's, which lets requests fail, it is made here).

[[noreturn]] static void RequestFailed(std::size_t size) {
    HandlingFailure handling;
    FileManager::MemoryReport(size);
}

static void* Met(void* block, std::size_t size) {
    if (block == nullptr) RequestFailed(size);
    return block;
}

void* operator new(std::size_t size) { return Met(g_SmallBlockHeap.New(size), size); }
void* operator new[](std::size_t size) { return Met(g_SmallBlockHeap.New(size), size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return g_SmallBlockHeap.New(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return g_SmallBlockHeap.New(size); }
void operator delete(void* p) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete(void* p, std::size_t) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p, std::size_t) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { g_SmallBlockHeap.Delete(p); }

// Requests with an alignment (a compiler told that operator new promises
// less than a type needs asks in this form): the size rounded up to a
// multiple of the alignment. Slots start on a 16-byte boundary and every
// slot of such a size is a multiple of the alignment away; large blocks are
// 16-byte aligned. No type of the program asks for more than 16.
static void* AlignedNew(std::size_t size, std::align_val_t alignment) {
    auto a = static_cast<std::size_t>(alignment);
    if (a > 16) std::abort();
    return g_SmallBlockHeap.New((size + a - 1) / a * a);
}

void* operator new(std::size_t size, std::align_val_t a) { return Met(AlignedNew(size, a), size); }
void* operator new[](std::size_t size, std::align_val_t a) { return Met(AlignedNew(size, a), size); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return AlignedNew(size, a); }
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AlignedNew(size, a);
}
void operator delete(void* p, std::align_val_t) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { g_SmallBlockHeap.Delete(p); }
