// The career's result and event flags: where each bit is stored, the
// refused indexes, the whole-set operations and the paging.
#include "bfields/flags.h"

#include <gtest/gtest.h>

#include <cstring>

#include "bfields/career.h"
#include "support/fatal.h"

namespace {

class FlagsTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        g_Career = CareerState{};
    }
    CareerRecord& r = g_Career.live;
};

// Result flag i sits at record byte 2667 + i / 8, bit 1 << (i % 8); for example flag 43 lands in
// byte 2667 + 5 = 2672 with bit 1 << 3 = 0x08, and flags 0 to 55 fill bytes 2667 to 2673.
TEST_F(FlagsTest, EachResultFlagSetsItsBitOfTheStoredWords) {
    struct Case {
        int index;
        int byte;      // record offset
        uint8_t bit;
    } cases[] = {{0, 2667, 0x01}, {1, 2667, 0x02}, {7, 2667, 0x80}, {8, 2668, 0x01}, {31, 2670, 0x80},
                 {32, 2671, 0x01}, {43, 2672, 0x08}, {55, 2673, 0x80}};
    for (const Case& c : cases) {
        // The record is wiped before each case, so the scan from 2660 checks that the one set bit
        // sits in its byte and that neighbouring bytes stay zero.
        std::memset(r.Data(), 0, kCareerBytes);
        SetResultFlag(r, c.index);
        for (int at = 2660; at < kCareerBytes; ++at)
            EXPECT_EQ(r.Data()[at], at == c.byte ? c.bit : 0) << c.index << " at " << at;
        EXPECT_TRUE(TestResultFlag(r, c.index));
        EXPECT_TRUE(AnyResultFlag(r));
    }
    // Word 1, bit 11 is flag 43, little-endian in the record.
    EXPECT_EQ(r.Bytes().U32(career::kResultFlags + 4), 1u << 23);
}

// Event flags live apart in one 32-bit word at kEventFlags, index i as bit 1 << i; setting them
// never makes AnyResultFlag true.
TEST_F(FlagsTest, EachEventFlagSetsItsBitOfTheEventWord) {
    for (int index : {0, 1, 12, 28, 29}) {
        std::memset(r.Data(), 0, kCareerBytes);
        SetEventFlag(r, index);
        EXPECT_EQ(r.Bytes().U32(career::kEventFlags), 1u << index);
        EXPECT_FALSE(AnyResultFlag(r));
    }
    // SpringOffensive is event index 12, as the next check shows.
    SetEventFlag(r, EventFlag::SpringOffensive);
    EXPECT_TRUE(TestEventFlag(r, 12));
    ClearEventFlag(r, EventFlag::SpringOffensive);
    EXPECT_FALSE(TestEventFlag(r, EventFlag::SpringOffensive));
}

// Result indexes of 56 or more, or negative, and event indexes of 30 or more, or negative, end
// through the fatal path at kFlagIndexLine; TestResultFlag is refused as well as SetResultFlag.
TEST_F(FlagsTest, IndexesOutsideTheSetsAreRefused) {
    for (int index : {56, 57, 63, 64, -1, 0x7FFF}) {
        FatalExit e = ExpectFatal([&] { SetResultFlag(r, index); });
        EXPECT_EQ(e.location, kFlagsLocation) << index;
        EXPECT_EQ(e.line, kFlagIndexLine) << index;
        EXPECT_EQ(ExpectFatal([&] { (void)TestResultFlag(r, index); }).line, kFlagIndexLine);
    }
    for (int index : {30, 31, -1}) EXPECT_EQ(ExpectFatal([&] { SetEventFlag(r, index); }).line, kFlagIndexLine);
    // Nothing outside the sets was touched.
    for (int at = 0; at < kCareerBytes; ++at) EXPECT_EQ(r.Data()[at], 0) << at;
}

// PlayerKilled is index 1 and CareerOver index 43; ClearResultFlags empties only the result set,
// while ClearCareerFlags also zeroes the event word.
TEST_F(FlagsTest, WholeSetsAndNames) {
    SetResultFlag(r, ResultFlag::PlayerKilled);
    SetResultFlag(r, ResultFlag::CareerOver);
    SetEventFlag(r, EventFlag::TrainingBest);
    EXPECT_TRUE(TestResultFlag(r, 1));
    EXPECT_TRUE(TestResultFlag(r, 43));
    ClearResultFlag(r, ResultFlag::PlayerKilled);
    EXPECT_FALSE(TestResultFlag(r, ResultFlag::PlayerKilled));
    EXPECT_TRUE(AnyResultFlag(r));
    ClearResultFlags(r);
    EXPECT_FALSE(AnyResultFlag(r));
    EXPECT_TRUE(TestEventFlag(r, EventFlag::TrainingBest));
    SetResultFlag(r, ResultFlag::TargetDestroyed);
    ClearCareerFlags(r);
    EXPECT_FALSE(AnyResultFlag(r));
    EXPECT_EQ(r.Bytes().U32(career::kEventFlags), 0u);
}

// NextEventFlag gives the lowest set index above its argument and PreviousEventFlag the highest
// below; both give -1 when none is found, and -1 as the start searches from index 0.
TEST_F(FlagsTest, EventFlagPaging) {
    SetEventFlag(r, EventFlag::PilotReturned);
    SetEventFlag(r, EventFlag::SpringOffensive);
    SetEventFlag(r, EventFlag::TrainingBest);
    EXPECT_EQ(NextEventFlag(r, -1), 1);
    EXPECT_EQ(NextEventFlag(r, 1), 12);
    EXPECT_EQ(NextEventFlag(r, 12), 28);
    EXPECT_EQ(NextEventFlag(r, 28), -1);   // 29 clear
    EXPECT_EQ(PreviousEventFlag(r, 28), 12);
    EXPECT_EQ(PreviousEventFlag(r, 1), -1);  // 0 is never set
    SetEventFlag(r, 29);
    EXPECT_EQ(NextEventFlag(r, 28), 29);
}

}  // namespace
