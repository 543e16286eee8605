/*
 * Checks the wrap helpers: 32-bit arithmetic that wraps modulo 2^32 instead of overflowing, an
 * exact signed 64-bit magnitude, 16- and 8-bit truncations, and an arithmetic shift that rounds
 * toward minus infinity while division truncates toward zero.
 */
#include "H/wrap.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(WrapTest, ThirtyTwoBitArithmeticWraps) {
    EXPECT_EQ(wrap::Add32(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(wrap::Sub32(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(wrap::Mul32(0x10000, 0x10000), 0);
    // 46341 squared is 2,147,488,281, which less 2^32 gives the expected value.
    EXPECT_EQ(wrap::Mul32(46341, 46341), -2147479015);
    EXPECT_EQ(wrap::Neg32(INT32_MIN), INT32_MIN);
    EXPECT_EQ(wrap::Div32(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(wrap::Div32(-7, 2), -3);
    EXPECT_EQ(wrap::Abs32(INT32_MIN), 0x80000000u);
    EXPECT_EQ(wrap::Shl32(-1, 4), -16);
}

// The magnitude is exact for every value and stays signed, so that a
// difference of two magnitudes can go below zero.
TEST(WrapTest, AbsIsExactAndSigned) {
    EXPECT_EQ(wrap::Abs(INT32_MIN), int64_t{2147483648});
    EXPECT_EQ(wrap::Abs(INT32_MAX), int64_t{INT32_MAX});
    EXPECT_EQ(wrap::Abs(-1), 1);
    EXPECT_EQ(wrap::Abs(0), 0);
    EXPECT_EQ(wrap::Abs(3) - wrap::Abs(-5), -2);
    EXPECT_LT(wrap::Abs(-3641) - 4000, 0);
}

TEST(WrapTest, SixteenBitTruncationAndAngles) {
    EXPECT_EQ(wrap::S16(0x18000), -32768);
    EXPECT_EQ(wrap::U16(-1), 0xFFFF);
    EXPECT_EQ(wrap::S8(0x1FF), -1);
    // 0xC000 + 0x8000 = 0x14000, and only the low 16 bits are kept.
    EXPECT_EQ(wrap::Add16(0xC000, 0x8000), 0x4000);
    EXPECT_EQ(wrap::Sub16(0x1000, 0x2000), 0xF000);
}

TEST(WrapTest, ArithmeticShiftRoundsDown) {
    struct Case {
        int32_t v;
        unsigned n;
        int32_t expected;
    };
    // -257 >> 8 is floor(-1.004) = -2, where dividing would give -1.
    const Case cases[] = {{-1, 1, -1}, {-3, 1, -2}, {3, 1, 1}, {INT32_MIN, 31, -1}, {-256, 8, -1}, {-257, 8, -2}};
    for (const Case& c : cases) EXPECT_EQ(wrap::Sar32(c.v, c.n), c.expected) << c.v << ">>" << c.n;
    EXPECT_EQ(wrap::Sar64(-3, 1), -2);
}

}  // namespace
