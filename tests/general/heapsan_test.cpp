// In a sanitizer build the program's heap tells AddressSanitizer which
// bytes of its pages are not handed out. The reads here must be
// instrumented to be seen, so this file, unlike the other tests, is
// compiled with the sanitizers (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

// gcc names an AddressSanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define BRV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRV_ADDRESS_SANITIZER 1
#endif
#endif

namespace heapsan_test {

#if defined(BRV_ADDRESS_SANITIZER)
uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
#endif

// Reading one byte past a 3-byte block is reported like an overread of any
// other block.
TEST(SmallBlockHeapDeathTest, ReadingPastASmallBlockIsReported) {
#if defined(BRV_ADDRESS_SANITIZER)
    auto* block = static_cast<uint8_t*>(::operator new(3));
    // Through the address, so that the compiler does not see the overread.
    auto byte = [](uintptr_t at) { return *reinterpret_cast<volatile uint8_t*>(at); };
    block[2] = 7;
    EXPECT_EQ(byte(Addr(block) + 2), 7);  // the block itself is the program's
    EXPECT_DEATH(byte(Addr(block) + 3), "use-after-poison");
    // A released block is out of reach too (its page stays, holding the first).
    void* next = ::operator new(3);
    ASSERT_EQ(Addr(next), Addr(block) + 3);
    ::operator delete(next);
    EXPECT_DEATH(byte(Addr(block) + 3), "use-after-poison");
    ::operator delete(block);
#else
    GTEST_SKIP() << "not a sanitizer build";
#endif
}

}  // namespace
