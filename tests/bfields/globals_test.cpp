// The game globals: start values, the mask rule, the 15-bit global and the
// refused numbers.
#include "bfields/globals.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/fatal.h"

namespace {

// Checks the globals table through GetGlobal, SetGlobal and GlobalDescriptorOf: the values a fresh
// machine starts with, full-word globals that keep any 32-bit value, the single format-16
// descriptor whose writes change only the low 15 bits of its word, and indices outside the table,
// which both calls refuse with the same fatal report.
class GlobalsTest : public MachineTest {};

TEST_F(GlobalsTest, StartValues) {
    for (int i = 0; i < kGlobalCount; ++i) {
        const bool one = i <= 9 || i == 11 || i == 12 || (i >= 27 && i <= 30);
        EXPECT_EQ(GetGlobal(i), one ? 1 : 0) << i;
    }
}

TEST_F(GlobalsTest, FullWordsKeepEveryValue) {
    for (int32_t value : {1000, -5, INT32_MIN, INT32_MAX, 0}) {
        SetGlobal(kGlobalTriggerActor, value);
        EXPECT_EQ(GetGlobal(kGlobalTriggerActor), value);
    }
    // Another global is untouched.
    EXPECT_EQ(GetGlobal(kGlobalTriggerSubject), 0);
}

TEST_F(GlobalsTest, FifteenBitGlobalKeepsTheRestOfItsWord) {
    uint32_t* word = GlobalDescriptorOf(kGlobalSoundFirst).word;
    *word = 0xABCD8000u;
    SetGlobal(kGlobalSoundFirst, -1);
    EXPECT_EQ(*word, 0xABCDFFFFu);
    EXPECT_EQ(GetGlobal(kGlobalSoundFirst), 32767);
    // Worked example: 0x12345 keeps only its low 15 bits, 0x2345, while bit 15 of the word,
    // already set, stays as it was, so the word ends in 0xA345 and a read gives back 0x2345.
    SetGlobal(kGlobalSoundFirst, 0x12345);
    EXPECT_EQ(*word, 0xABCDA345u);
    EXPECT_EQ(GetGlobal(kGlobalSoundFirst), 0x2345);
    // Only descriptor 96 is narrow.
    for (int i = 0; i < kGlobalCount; ++i)
        EXPECT_EQ(GlobalDescriptorOf(i).format, i == kGlobalSoundFirst ? 16 : 0) << i;
}

TEST_F(GlobalsTest, NumbersOutsideTheTableAreFatal) {
    for (int index : {-1, kGlobalCount, 0x7FFF, INT_MIN}) {
        SCOPED_TRACE(index);
        for (auto call : {+[](int i) { SetGlobal(i, 1); }, +[](int i) { (void)GetGlobal(i); }}) {
            FatalExit e = ExpectFatal([&] { call(index); });
            EXPECT_EQ(e.location, kGlobalsLocation);
            EXPECT_EQ(e.line, kGlobalIndexLine);
        }
    }
}

}  // namespace
