#include "general/malloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "platform/heap.h"
#include "support/fatal.h"

namespace malloc_test {

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(SmallBlockHeapTest, SlotCountsAndBitmapLengths) {
    struct Case {
        int size, slots, bitmapBytes;
    };
    const Case cases[] = {{1, 881, 111}, {2, 466, 59}, {32, 30, 4}, {63, 15, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(SmallBlockHeap::SlotCount(c.size), c.slots) << c.size;
        EXPECT_EQ(SmallBlockHeap::BitmapLength(c.size), c.bitmapBytes) << c.size;
    }
    // Every page's bitmap and slots fit the 992 bytes the page has for them.
    for (int s = 1; s <= 63; ++s)
        EXPECT_LE(SmallBlockHeap::SlotCount(s) * s + SmallBlockHeap::BitmapLength(s), 992) << s;
}

TEST(SmallBlockHeapTest, ZeroByteRequestsGiveDistinctFakeAddresses) {
    SmallBlockHeap heap;
    void* a = heap.New(0);
    void* b = heap.New(0);
    EXPECT_EQ(Addr(a), 0xE0000000u);
    EXPECT_EQ(Addr(b), 0xE0000001u);
    std::size_t before = platform::HeapInUse();
    heap.Delete(a);
    heap.Delete(b);
    EXPECT_EQ(platform::HeapInUse(), before);
}

// A page holds exactly its slot count; the next request opens a new page.
TEST(SmallBlockHeapTest, PageFillsItsSlotsThenANewPageIsFormatted) {
    struct Case {
        int size, slots;
    };
    for (const Case& c : {Case{1, 881}, Case{32, 30}, Case{63, 15}}) {
        SmallBlockHeap heap;
        std::vector<void*> blocks;
        for (int i = 0; i < c.slots; ++i) blocks.push_back(heap.New(static_cast<std::size_t>(c.size)));
        EXPECT_EQ(heap.PageCount(c.size), 1) << c.size;
        SmallBlockPage* page = heap.PageOf(blocks[0]);
        ASSERT_NE(page, nullptr);
        for (void* b : blocks) EXPECT_EQ(heap.PageOf(b), page);
        // Slots are consecutive, slot-size apart, and 16-byte aligned at the start.
        EXPECT_EQ(Addr(blocks[0]) % 16, 0u);
        for (int i = 1; i < c.slots; ++i) EXPECT_EQ(Addr(blocks[i]) - Addr(blocks[i - 1]), static_cast<uintptr_t>(c.size));
        blocks.push_back(heap.New(static_cast<std::size_t>(c.size)));
        EXPECT_EQ(heap.PageCount(c.size), 2);
        EXPECT_NE(heap.PageOf(blocks.back()), page);
        for (void* b : blocks) heap.Delete(b);
        EXPECT_EQ(heap.PageCount(0), 0);
    }
}

TEST(SmallBlockHeapTest, SixtyThreeBytesFromAPageSixtyFourFromTheHeap) {
    SmallBlockHeap heap;
    std::size_t before = platform::HeapInUse();
    void* small = heap.New(63);
    EXPECT_EQ(heap.PageCount(63), 1);
    EXPECT_NE(heap.PageOf(small), nullptr);
    void* large = heap.New(64);
    EXPECT_EQ(heap.PageOf(large), nullptr);
    EXPECT_EQ(platform::HeapInUse(), before + SmallBlockPageBytes() + 64);
    heap.Delete(large);
    heap.Delete(small);
    EXPECT_EQ(platform::HeapInUse(), before);
}

TEST(SmallBlockHeapTest, ReleasingTheLastSlotReturnsThePage) {
    SmallBlockHeap heap;
    std::size_t before = platform::HeapInUse();
    void* a = heap.New(10);
    void* b = heap.New(10);
    heap.Delete(a);
    EXPECT_EQ(heap.PageCount(10), 1);
    heap.Delete(b);
    EXPECT_EQ(heap.PageCount(10), 0);
    EXPECT_EQ(heap.PageCount(0), 0);
    EXPECT_EQ(platform::HeapInUse(), before);
    void* c = heap.New(10);  // a fresh page
    EXPECT_EQ(heap.PageCount(10), 1);
    heap.Delete(c);
}

TEST(SmallBlockHeapTest, FreedSlotIsTakenAgainLowestFirst) {
    SmallBlockHeap heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) blocks.push_back(heap.New(24));
    heap.Delete(blocks[13]);
    heap.Delete(blocks[5]);
    EXPECT_EQ(heap.New(24), blocks[5]);
    EXPECT_EQ(heap.New(24), blocks[13]);
    for (void* b : blocks) heap.Delete(b);
}

// Any address inside a page that is not the start of a slot in use is left
// alone: nothing outside the bitmap changes and the page's blocks survive.
TEST(SmallBlockHeapTest, ReleasingAnAddressThatIsNoSlotStartChangesNothing) {
    SmallBlockHeap heap;
    auto* a = static_cast<uint8_t*>(heap.New(40));
    auto* b = static_cast<uint8_t*>(heap.New(40));
    std::memset(a, 0x11, 40);
    std::memset(b, 0x22, 40);
    SmallBlockPage* page = heap.PageOf(a);
    ASSERT_NE(page, nullptr);
    std::vector<uint8_t> image(reinterpret_cast<uint8_t*>(page),
                               reinterpret_cast<uint8_t*>(page) + SmallBlockPageBytes());
    uint8_t* base = reinterpret_cast<uint8_t*>(page);
    const std::size_t lastSlotEnd = static_cast<std::size_t>(page->Slots() - base) + 40 * page->SlotCount();
    for (std::size_t offset : {std::size_t{0}, std::size_t{8}, sizeof(SmallBlockPage),
                               sizeof(SmallBlockPage) + 1, static_cast<std::size_t>(a - base) + 1,
                               static_cast<std::size_t>(b - base) + 39, lastSlotEnd,
                               SmallBlockPageBytes() - 1}) {
        heap.Delete(base + offset);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), base)) << "offset " << offset;
    }
    heap.Delete(a);
    heap.Delete(a);  // a second release of the same slot is ignored
    EXPECT_EQ(heap.PageCount(40), 1);
    EXPECT_EQ(b[0], 0x22);
    heap.Delete(b);
    EXPECT_EQ(heap.PageCount(40), 0);
}

// A release finds its page through the pages' table, or, where the host
// gave no room for the table, through the walk of the page index: both
// paths run the cases below.
class PageLookupTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) heap.LoseLookup();
    }
    SmallBlockHeap heap;
};

INSTANTIATE_TEST_SUITE_P(TableAndWalk, PageLookupTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithoutTheTable" : "WithTheTable"; });

// Many pages of mixed sizes, released in a scrambled order: the page index
// stays in address order and finds the page of every block.
TEST_P(PageLookupTest, PageIndexFindsEveryPageThroughManyPages) {
    std::vector<void*> blocks;
    std::vector<void*> large;
    for (int round = 0; round < 40; ++round) {
        for (int size = 1; size < 64; size += 7)
            for (int i = 0; i < 20; ++i) blocks.push_back(heap.New(static_cast<std::size_t>(size)));
        large.push_back(heap.New(100 + round));
    }
    std::set<SmallBlockPage*> pages;
    for (void* b : blocks) {
        SmallBlockPage* p = heap.PageOf(b);
        ASSERT_NE(p, nullptr);
        pages.insert(p);
    }
    EXPECT_EQ(static_cast<int>(pages.size()), heap.PageCount(0));
    for (void* l : large) EXPECT_EQ(heap.PageOf(l), nullptr);
    // Release in a scrambled order (a fixed permutation), the large blocks midway.
    const std::size_t n = blocks.size();
    for (std::size_t k = 0; k < n; ++k) {
        heap.Delete(blocks[(k * 7919) % n]);
        if (k == n / 2)
            for (void* l : large) heap.Delete(l);
    }
    EXPECT_EQ(heap.PageCount(0), 0);
}

// Every address a page holds finds that page, the header's first byte too,
// and an address just outside all pages finds none; the start of a page
// that is not the lowest is left alone like the rest of its header.
TEST_P(PageLookupTest, PageOfFindsThePageOfEveryAddressItHolds) {
    std::vector<void*> blocks;
    for (int round = 0; round < 30; ++round)
        for (int size : {1, 17, 40, 63}) blocks.push_back(heap.New(static_cast<std::size_t>(size)));
    std::set<uintptr_t> starts;
    for (void* b : blocks) starts.insert(Addr(heap.PageOf(b)));
    ASSERT_EQ(static_cast<int>(starts.size()), heap.PageCount(0));
    const uintptr_t bytes = SmallBlockPageBytes();
    auto holder = [&](uintptr_t a) -> uintptr_t {
        for (uintptr_t s : starts)
            if (a >= s && a < s + bytes) return s;
        return 0;
    };
    for (uintptr_t s : starts)
        for (uintptr_t a : {s - 1, s, s + 1, s + sizeof(SmallBlockPage), s + bytes - 1, s + bytes, s + 2048})
            EXPECT_EQ(Addr(heap.PageOf(reinterpret_cast<void*>(a))), holder(a)) << std::hex << s << " " << a;

    const uintptr_t highest = *starts.rbegin();
    std::vector<uint8_t> image(reinterpret_cast<uint8_t*>(highest), reinterpret_cast<uint8_t*>(highest) + bytes);
    const int pages = heap.PageCount(0);
    heap.Delete(reinterpret_cast<void*>(highest));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), reinterpret_cast<uint8_t*>(highest)));
    EXPECT_EQ(heap.PageCount(0), pages);
    EXPECT_EQ(Addr(heap.PageOf(reinterpret_cast<void*>(highest + 1))), highest);
    for (void* b : blocks) heap.Delete(b);
    EXPECT_EQ(heap.PageCount(0), 0);
    EXPECT_EQ(heap.PageOf(blocks[0]), nullptr);
}

// Threads that a host library starts (libFuzzer's fork mode runs its jobs
// from threads) allocate through the program's operators too. Two taking
// and giving back blocks of every small size at once: no block is handed
// to both (each finds its own mark in every block it gave back), and every
// page they made goes back to the host.
TEST(SmallBlockHeapTest, ThreadsAllocatingAtOnceNeverShareABlock) {
    const int pages = g_SmallBlockHeap.PageCount(0);
    auto work = [](uint8_t mark, int* clashes) {
        std::vector<uint8_t*> held;
        held.reserve(SmallBlockHeap::kLargest);
        for (int round = 0; round < 2000; ++round) {
            for (std::size_t size = 1; size <= SmallBlockHeap::kLargest; size += 2) {
                auto* block = static_cast<uint8_t*>(::operator new(size));
                std::memset(block, mark, size);
                held.push_back(block);
            }
            for (std::size_t k = 0; k < held.size(); ++k) {
                const std::size_t size = 1 + 2 * k;
                if (std::any_of(held[k], held[k] + size, [&](uint8_t b) { return b != mark; })) ++*clashes;
                ::operator delete(held[k]);
            }
            held.clear();
        }
    };
    int clashes[2] = {};
    std::thread first(work, uint8_t{0x5A}, &clashes[0]);
    std::thread second(work, uint8_t{0xA5}, &clashes[1]);
    first.join();
    second.join();
    EXPECT_EQ(clashes[0], 0);
    EXPECT_EQ(clashes[1], 0);
    EXPECT_EQ(g_SmallBlockHeap.PageCount(0), pages);
}

// Extended memory runs out: the failure handler is asked, and the request
// is retried while it frees something.
class LargeNewTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        limit_ = platform::HeapLimit();
        platform::SetHeapLimit(platform::HeapInUse() + 4096);  // room for small things, not 5000 bytes
    }
    void TearDown() override {
        platform::SetHeapLimit(limit_);
        SetAllocFailureHandler(old_);
        MachineTest::TearDown();
    }
    std::size_t limit_ = 0;
    AllocFailureHandler old_ = SetAllocFailureHandler(nullptr);
};

int g_handlerCalls = 0;

TEST_F(LargeNewTest, FailureHandlerIsCalledUntilItGivesUp) {
    g_handlerCalls = 0;
    SetAllocFailureHandler([](std::size_t size) {
        EXPECT_EQ(size, 5000u);
        return ++g_handlerCalls < 3;
    });
    EXPECT_EQ(LargeNew(5000), nullptr);
    EXPECT_EQ(g_handlerCalls, 3);
}

TEST_F(LargeNewTest, RetrySucceedsOnceTheHandlerMadeRoom) {
    g_handlerCalls = 0;
    SetAllocFailureHandler([](std::size_t) {
        ++g_handlerCalls;
        platform::SetHeapLimit(platform::HeapInUse() + 10000);
        return true;
    });
    void* p = LargeNew(5000);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(g_handlerCalls, 1);
    ::operator delete(p);
}

// With no failure handler at all (before the modules start): the plain
// forms end in the memory report, the nothrow forms give null.
TEST_F(LargeNewTest, WithoutAHandlerOnlyTheNothrowFormGivesNull) {
    EXPECT_EQ(::operator new(5000, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](5000, std::nothrow), nullptr);
    FatalExit e = ExpectFatal([] { ::operator delete(::operator new(5000)); });
    EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp: Memory request failed for 5000bytes ( 0M   4K 904B)\n");
}

TEST_F(LargeNewTest, KitHooks) {
    EXPECT_EQ(KitAlloc(0), nullptr);
    void* p = KitAlloc(100);
    EXPECT_NE(p, nullptr);
    MilesFree(p);
    FatalExit minusOne = ExpectFatal([] { KitAlloc(0xFFFFFFFFu); });
    EXPECT_EQ(minusOne.output, "ERROR! C:general\\malloc.cpp: Smacker/Miles alloc Failed for -1.\n\n");
    FatalExit tooBig = ExpectFatal([] { SmackerAlloc(5000); });
    EXPECT_EQ(tooBig.output, "ERROR! C:general\\malloc.cpp: Smacker/Miles alloc Failed for 5000.\n\n");
}

}  // namespace
