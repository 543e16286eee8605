// The small-block heap and the program's allocation operators.
#include "general/malloc.h"

#include <cstring>
#include <new>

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

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

SmallBlockHeap g_SmallBlockHeap;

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
    if (size == 0) return reinterpret_cast<void*>(static_cast<uintptr_t>(fakeCounter_++));
    if (size > kLargest) return LargeNew(size);
    for (SmallBlockPage* page = table_[size]; page != nullptr; page = page->next) {
        int slot = page->TakeSlot();
        if (slot >= 0) return page->Slots() + slot * size;
    }
    auto* page = static_cast<SmallBlockPage*>(LargeNew(SmallBlockPageBytes()));
    if (page == nullptr) return nullptr;
    page->Format(static_cast<int>(size));
    page->next = table_[size];
    page->back = &table_[size];
    if (page->next != nullptr) page->next->back = &page->next;
    table_[size] = page;
    Insert(page);
    return page->Slots() + page->TakeSlot() * size;
}

// Puts a new page into the address-ordered, two-level page index.
void SmallBlockHeap::Insert(SmallBlockPage* page) {
    const uintptr_t a = Addr(page);
    page->groupNext = nullptr;
    page->groupBack = nullptr;
    page->nextGroup = nullptr;
    page->nextGroupBack = nullptr;
    auto linkGroupAfter = [](SmallBlockPage** link, SmallBlockPage* group) {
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
    while (group->nextGroup != nullptr && Addr(group->nextGroup) <= a) group = group->nextGroup;
    SmallBlockPage* at = group;
    while (at->groupNext != nullptr && Addr(at->groupNext) <= a) at = at->groupNext;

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

void SmallBlockHeap::Unlink(SmallBlockPage* page) {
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

// The last page of the index that starts below the address.
SmallBlockPage* SmallBlockHeap::Candidate(uintptr_t a) const {
    SmallBlockPage* group = table_[0];
    if (group == nullptr) return nullptr;
    while (group->nextGroup != nullptr && Addr(group->nextGroup) < a) group = group->nextGroup;
    SmallBlockPage* page = group;
    while (page->groupNext != nullptr && Addr(page->groupNext) < a) page = page->groupNext;
    return page;
}

SmallBlockPage* SmallBlockHeap::PageOf(const void* address) const {
    uintptr_t a = Addr(address);
    SmallBlockPage* page = Candidate(a);
    if (page == nullptr || a < Addr(page) || a >= Addr(page) + SmallBlockPageBytes()) return nullptr;
    return page;
}

void SmallBlockHeap::Delete(void* address) {
    uintptr_t a = Addr(address);
    if (address == nullptr || (a >= kFirstFakeAddress && a < fakeCounter_)) return;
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
    if (!page->Empty()) return;
    Unlink(page);
    platform::HeapFree(page);
}

int SmallBlockHeap::PageCount(int size) const {
    int n = 0;
    if (size == 0) {
        for (SmallBlockPage* g = table_[0]; g != nullptr; g = g->nextGroup)
            for (SmallBlockPage* p = g; p != nullptr; p = p->groupNext) ++n;
    } else {
        for (SmallBlockPage* p = table_[size]; p != nullptr; p = p->next) ++n;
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
    void* block = platform::HeapAlloc(size);
    while (block == nullptr) {
        if (g_failureHandler == nullptr || !g_failureHandler(size)) return nullptr;
        block = platform::HeapAlloc(size);
    }
    return block;
}

// --- The kits' hooks -------------------------------------------------------------

void* KitAlloc(uint32_t size) {
    if (size == 0) return nullptr;
    void* block = size == kKitFailedRequest ? nullptr : ::operator new(size);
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
// be met gives null (the code is built with -fcheck-new).

void* operator new(std::size_t size) { return g_SmallBlockHeap.New(size); }
void* operator new[](std::size_t size) { return g_SmallBlockHeap.New(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return g_SmallBlockHeap.New(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return g_SmallBlockHeap.New(size); }
void operator delete(void* p) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete(void* p, std::size_t) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p, std::size_t) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { g_SmallBlockHeap.Delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { g_SmallBlockHeap.Delete(p); }
