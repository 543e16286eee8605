/*
 * Tests the fixed-point maths routines. Angles are 16-bit, with 65536 units to a turn; sines and
 * cosines are scaled by 32767, tangents by 256, and lengths and angles come from integer vectors.
 * Each group first pins exact table values and then sweeps whole ranges for properties such as
 * steady rise, inverse bounds, and lengths that never go negative at the 32-bit extremes. The
 * random tests share the global g_Maths generator, so its table is restored around each one; a
 * test that draws outside that fixture restores it itself before it ends.
 */
#include "general/maths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace maths_test {

// These are the 32-bit limits fed to every routine. kMin has no positive counterpart, so any
// routine that negates or doubles a part must cope with it.
constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// --- Sine and cosine ---

// The table holds 32767 x sin(2 pi k / 1024), truncated toward zero; the
// cosine of step k is the entry a quarter turn further on.
TEST(MathsSinCos, CoarseTableFollowsTheTruncatedSine) {
    // The angle k << 6 | 63 is the highest of the 64 units in coarse step k, so a coarse lookup
    // that rounded up instead of dropping the low six bits would read entry k + 1 and fail.
    for (int k = 0; k < 1024; ++k) {
        auto entry = [](int i) {
            // For k up to 1023 the cosine index k + 256 reaches 1279, past a full turn; std::sin
            // is periodic, so the expected value needs no masking.
            return static_cast<int>(std::trunc(32767.0 * std::sin(2.0 * M_PI * i / 1024.0)));
        };
        SinCosPair sc = Maths::SinCosCoarse(static_cast<uint16_t>(k << 6 | 63));
        ASSERT_EQ(sc.sin, entry(k)) << "step " << k;
        ASSERT_EQ(sc.cos, entry(k + 256)) << "step " << k;
    }
}

// SinCos refines the coarse entry using the low six angle bits. The quarter turns 0x4000, 0x8000
// and 0xC000 must still give exactly ±32767 and 0.
TEST(MathsSinCos, CorrectedValues) {
    struct Case {
        uint16_t angle;
        int16_t sin, cos;
    };
    const Case cases[] = {
        {0x0000, 0, 32767},     {0x4000, 32767, 0},   {0x8000, 0, -32767},
        {0xC000, -32767, 0},    {0x0020, 99, 32767},  {0x003F, 196, 32767},
        {0x1234, 14155, 29552}, {0xABCD, -28821, -15588},
        // Corrections truncate toward zero: -201 x 1575 / 262144 is -1, not -2,
        // so the cosine just below a full turn stays in range.
        {0xFFFF, -5, 32767},
    };
    for (const Case& c : cases) {
        SinCosPair sc = Maths::SinCos(c.angle);
        EXPECT_EQ(sc.sin, c.sin) << std::hex << c.angle;
        EXPECT_EQ(sc.cos, c.cos) << std::hex << c.angle;
    }
}

// This sweeps all 65536 angles. A tolerance of 3 in 32767 bounds the interpolation and truncation
// error together.
TEST(MathsSinCos, EveryAngleStaysNearTheTrueValue) {
    for (int a = 0; a < 65536; ++a) {
        SinCosPair sc = Maths::SinCos(static_cast<uint16_t>(a));
        double t = 2.0 * M_PI * a / 65536.0;
        ASSERT_NEAR(sc.sin, 32767.0 * std::sin(t), 3.0) << a;
        ASSERT_NEAR(sc.cos, 32767.0 * std::cos(t), 3.0) << a;
    }
}

// --- Tangent ---

TEST(MathsTan, ListedEntries) {
    // An angle of k << 6 has no fine bits, so Tan returns tangent entry k times 256. Entry 128 is
    // an eighth of a turn, where the tangent is 1, giving 256. Entries 254 and 255 hold at 32767,
    // the int16 maximum.
    const std::pair<int, int16_t> entries[] = {
        {0, 0},       {7, 10},      {128, 256},   {200, 722},   {250, 8258},
        {252, 13766}, {253, 20650}, {254, 32767}, {255, 32767},
    };
    for (auto [k, value] : entries) {
        EXPECT_EQ(Maths::Tan(static_cast<uint16_t>(k << 6)), value) << k;
    }
}

TEST(MathsTan, FirstQuadrantRisesAlongTheCurve) {
    // Starting below zero lets entry 0, whose value is 0, pass the first rise check.
    int16_t previous = -1;
    for (int k = 0; k < 256; ++k) {
        int16_t t = Maths::Tan(static_cast<uint16_t>(k << 6));
        EXPECT_GE(t, previous) << k;
        previous = t;
        // Closeness to the true curve is checked only up to an eighth of a turn; above that only
        // the steady rise is checked.
        if (k <= 128) {
            EXPECT_NEAR(t, 256.0 * std::tan(M_PI * k / 512.0), 1.1) << k;
        }
    }
}

TEST(MathsTan, SignRules) {
    struct Case {
        uint16_t angle;
        int16_t tan;
    };
    const Case cases[] = {
        {0x0000 + 7 * 64, 10},       // first quadrant: the entry
        {0x4000 + 56 * 64, -722},    // second quadrant: minus the mirrored entry 200
        {0x8000 - 7 * 64, -10},      // just short of a half turn
        {0x8000 + 7 * 64, 10},       // bit 15 ignored: period of a half turn
        {0xC000 + 56 * 64, -722},
        {0x4000 + 1 * 64, -32767},   // mirrored entry 255
        // The first step past a quarter turn mirrors to one past the table's
        // end; it reads as steep as the last entries.
        {0x4000, -32767},
        {0x403F, -32767},
        {0xC000, -32767},
    };
    for (const Case& c : cases) EXPECT_EQ(Maths::Tan(c.angle), c.tan) << std::hex << c.angle;
    // The stride of 37 samples the first half turn. Adding 0x8000 flips only bit 15, which must
    // leave the tangent unchanged.
    for (int a = 0; a < 0x8000; a += 37) {
        uint16_t angle = static_cast<uint16_t>(a);
        EXPECT_EQ(Maths::Tan(angle), Maths::Tan(static_cast<uint16_t>(angle + 0x8000)));
    }
}

// --- Arctangent ---

struct ArcCase {
    // From the axis cases, the angle is measured from the positive b axis toward the positive a
    // axis: (0, 1) gives 0 and (1, 0) gives a quarter turn.
    int32_t a, b;
    uint16_t angle;
};

TEST(MathsArcTan, AxesDiagonalsAndOctants) {
    // The zero vector gives angle 0. The four diagonals land exactly on the odd eighths of a turn.
    const ArcCase cases[] = {
        {1, 0, 0x4000},  {0, 1, 0},       {0, -5, 0x8000}, {-3, 0, 0xC000}, {0, 0, 0},
        {1, 1, 0x2000},  {1, -1, 0x6000}, {-1, -1, 0xA000}, {-1, 1, 0xE000},
        // one case per octant, atan(1/2) = 4836 units
        {1, 2, 4836},            {2, 1, 0x4000 - 4836},   {2, -1, 0x4000 + 4836},
        {1, -2, 0x8000 - 4836},  {-1, -2, 0x8000 + 4836}, {-2, -1, 0xC000 - 4836},
        {-2, 1, 0xC000 + 4836},  {-1, 2, 0x10000 - 4836},
        {3, 7, 4199},
    };
    for (const ArcCase& c : cases) {
        EXPECT_EQ(Maths::ArcTan(c.a, c.b), c.angle) << c.a << ", " << c.b;
    }
}

// Entry k = atan(k / 256) in angle units, rounded to the nearest.
TEST(MathsArcTan, TablePointsFollowTheRoundedArcTangent) {
    // With b fixed at 256, the ratio k / 256 lands exactly on table entry k. All 257 entries are
    // checked, 0 through 256; entry 256 is atan(1), which is 8192 units, or 0x2000.
    for (int k = 0; k <= 256; ++k) {
        // floor(x + 0.5) rounds halves upward, which is the rounding the table entries are held
        // to.
        int expected = static_cast<int>(std::floor(std::atan(k / 256.0) * 65536.0 / (2.0 * M_PI) + 0.5));
        ASSERT_EQ(Maths::ArcTan(k, 256), expected) << k;
    }
}

TEST(MathsArcTan, ExtremeMagnitudes) {
    // When the magnitudes differ by one, as with kMax against kMin, ArcTan lands 20 units short of
    // the diagonal, while ArcTanFine lands 1 short (see the ExtremeInputs cases).
    const ArcCase cases[] = {
        {kMin, 0, 0xC000},          {kMax, 0, 0x4000},       {0, kMin, 0x8000},
        {kMin, kMin, 0xA000},       {kMax, kMax, 0x2000},    {kMax, kMin, 0x8000 - 8172},
        {kMin, kMax, 0xC000 + 8172},
        // products of 2^24 and more by 256 no longer fit 32 bits
        {1 << 30, 1 << 30, 0x2000}, {1 << 29, 1 << 30, 4836}, {1 << 30, 1 << 29, 0x4000 - 4836},
        {-(1 << 28), 3 << 27, 0x10000 - 6114},  // tan = 2/3: entry 170
    };
    for (const ArcCase& c : cases) {
        EXPECT_EQ(Maths::ArcTan(c.a, c.b), c.angle) << c.a << ", " << c.b;
    }
}

// Exact table ratios leave no fraction to interpolate, so ArcTanFine must equal ArcTan in all four
// sign combinations. The second assertion inverts the ratio to cover the octants on the other side
// of each diagonal.
TEST(MathsArcTanFine, AgreesWithArcTanOnTablePoints) {
    const int32_t signs[][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (auto [sa, sb] : signs) {
        for (int k = 0; k <= 256; ++k) {
            ASSERT_EQ(Maths::ArcTanFine(sa * k, sb * 256), Maths::ArcTan(sa * k, sb * 256)) << k;
            ASSERT_EQ(Maths::ArcTanFine(sa * 256, sb * k), Maths::ArcTan(sa * 256, sb * k)) << k;
        }
    }
}

TEST(MathsArcTanFine, InterpolatesBetweenEntries) {
    // ArcTanFine adds a share of the gap between neighbouring entries, which ArcTan drops. The
    // axis cases must keep their exact quarter-turn angles.
    const ArcCase cases[] = {
        {1, 512, 20},        // halfway from entry 0 (0) to entry 1 (41)
        {3, 7, 4223},        // the coarse angle is 4199
        {-1000, -333, 45800},
        {1, 0, 0x4000},      {0, -1, 0x8000},
    };
    for (const ArcCase& c : cases) {
        EXPECT_EQ(Maths::ArcTanFine(c.a, c.b), c.angle) << c.a << ", " << c.b;
    }
}

TEST(MathsArcTanFine, ExtremeInputs) {
    const ArcCase cases[] = {
        {kMin, kMax, 0xC000 + 8191}, {kMax, kMin, 0x8000 - 8191}, {kMin, kMin, 0xA000},
        {kMax, kMax, 0x2000},        {kMin, 1, 0xC000},           {1, kMin, 0x8000},
        {kMin, 0, 0xC000},           {0, kMin, 0x8000},           {kMax, 1, 0x4000},
        {1 << 30, 1 << 30, 0x2000},
    };
    for (const ArcCase& c : cases) {
        EXPECT_EQ(Maths::ArcTanFine(c.a, c.b), c.angle) << c.a << ", " << c.b;
    }
}

// --- Arcsine and arccosine ---

TEST(MathsArcSinCos, EndsAndMiddle) {
    // -32768 lies outside the ±32767 range that SinCos produces, but it still maps to the same end
    // angles as -32767.
    EXPECT_EQ(Maths::ArcSin(0), 0);
    EXPECT_EQ(Maths::ArcSin(-32767), 0xC000);
    EXPECT_EQ(Maths::ArcSin(-32768), 0xC000);
    EXPECT_EQ(Maths::ArcCos(32767), 0);
    EXPECT_EQ(Maths::ArcCos(0), 0x4000);
    EXPECT_EQ(Maths::ArcCos(-32768), 0x8000);
}

TEST(MathsArcSinCos, InvertSinCos) {
    // Stepping by 997 gives 66 samples from -32767 to 32767.
    for (int v = -32767; v <= 32767; v += 997) {
        int16_t value = static_cast<int16_t>(v);
        // ArcSin returns the lowest angle, counted up from 0xC000, whose sine reaches the value:
        // the sine at s is at least the value and the sine one unit lower is not. No unit lies
        // below 0xC000, so that second check is skipped there.
        uint16_t s = Maths::ArcSin(value);
        EXPECT_GE(Maths::SinCos(s).sin, value) << v;
        if (s != 0xC000) {
            EXPECT_LT(Maths::SinCos(static_cast<uint16_t>(s - 1)).sin, value) << v;
        }
        // ArcCos mirrors this from angle 0, returning the first angle whose cosine has fallen to
        // the value or below.
        uint16_t c = Maths::ArcCos(value);
        EXPECT_LE(Maths::SinCos(c).cos, value) << v;
        if (c != 0) {
            EXPECT_GT(Maths::SinCos(static_cast<uint16_t>(c - 1)).cos, value) << v;
        }
    }
}

// --- Lengths ---

TEST(MathsLength, FastLength3D) {
    struct Case {
        int32_t x, y, z, length;
    };
    // FastLength3D is an approximation. For (100, 100, 100) it gives 159 against a true length of
    // about 173, and the three 537 cases show that neither the order nor the signs of the parts
    // matter. For (2^30, 2^30, 0), the largest part plus 11/32 of the middle part gives 1073741824
    // + 369098752 = 1442840576.
    const Case cases[] = {
        {3, 4, 0, 4},        // the middle component 3 contributes 3 / 4, truncated
        {400, 400, 0, 537},  {0, 400, 400, 537}, {-400, 0, -400, 537},
        {100, 0, 0, 100},    {0, 0, -100, 100},  {0, 0, 0, 0},
        {100, 100, 100, 159},
        {1 << 30, 1 << 30, 0, 1442840576},
        // beyond 32 bits the length holds at the largest value, never negative
        {kMin, 0, 0, kMax},  {kMax, 0, 0, kMax}, {kMin, kMin, kMin, kMax}, {kMax, kMax, kMax, kMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Maths::FastLength3D(c.x, c.y, c.z), c.length) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(MathsLength, Length2DSmallAndLength2D) {
    struct Case {
        uint16_t a, b;
        int32_t length;
    };
    // Length2DSmall takes unsigned 16-bit parts, but its result can exceed 16 bits: (65535, 65535)
    // gives 92674, close to the true 92680.
    const Case small[] = {{3, 4, 5}, {4, 3, 5}, {0, 7, 7}, {7, 0, 7}, {0, 0, 0}, {65535, 65535, 92674}};
    for (const Case& c : small) EXPECT_EQ(Maths::Length2DSmall(c.a, c.b), c.length) << c.a << " " << c.b;

    struct Wide {
        int32_t a, b, length;
    };
    // For large parts Length2D comes out below the true length: 499031 for a 300000-by-400000
    // vector whose true length is 500000. The length of kMin alone is 2147450879 rather than 2^31,
    // which would not fit, and two kMin parts hold at kMax.
    const Wide wide[] = {
        {3, 4, 5},          {-3, -4, 5},       {300000, 400000, 499031}, {-300000, 400000, 499031},
        {kMin, 0, 2147450879}, {0, kMin, 2147450879}, {kMin, kMin, kMax}, {kMax, kMax, kMax},
    };
    for (const Wide& c : wide) EXPECT_EQ(Maths::Length2D(c.a, c.b), c.length) << c.a << " " << c.b;
}

TEST(MathsLength, RangeHeadingPitch) {
    struct Case {
        int32_t x, y, z, range;
        uint16_t heading, pitch;
    };
    // Heading comes from x and z: (100, 0, 0) gives a quarter turn and (0, 0, 100) gives 0. Pitch
    // comes from y, with downward vectors near 0xC000. The range is approximate, for example 502
    // for a 300-by-400 offset, and the zero vector gives all zeros.
    const Case cases[] = {
        {0, 0, 100, 100, 0, 0},         {100, 0, 0, 100, 0x4000, 0},
        {0, 100, 0, 100, 0, 0x4000},    {0, -100, 0, 100, 0, 0xC000},
        {300, 0, -400, 502, 26056, 0},  {1000, 1000, -1000, 1593, 0x6000, 6419},
        {-123456, 789, 65432, 146144, 54214, 41},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RangeAngles r = Maths::RangeHeadingPitch(c.x, c.y, c.z);
        EXPECT_EQ(r.range, c.range) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(r.heading, c.heading) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(r.pitch, c.pitch) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(MathsLength, RangeHeadingPitchFine) {
    struct Case {
        int32_t x, y, z, range;
        uint16_t heading, pitch;
    };
    // In the fine form, (3000, 4000, 0) gives the exact range 5000. Its pitch of 9672 units is
    // atan(4000 / 3000), about 53.13 degrees, measured up from the 3000 of horizontal length.
    const Case cases[] = {
        {0, 0, 1000, 1000, 0, 0},       {1000, 0, 0, 1000, 0x4000, 0},
        {3000, 4000, 0, 5000, 0x4000, 9672},
        {1000, 1000, -1000, 1731, 0x6000, 6420},
        {-123456, 789, 65432, 139727, 54235, 58},
        {0, -5, 0, 5, 0, 0xC000},       {0, 0, 0, 0, 0, 0},
        // lengths beyond 32 bits hold at the largest value
        {kMax, 0, 0, kMax, 0x4000, 0},  {kMin, kMin, kMin, kMax, 0xA000, 0xC000 + 8191},
    };
    for (const Case& c : cases) {
        RangeAngles r = Maths::RangeHeadingPitchFine(c.x, c.y, c.z);
        EXPECT_EQ(r.range, c.range) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(r.heading, c.heading) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(r.pitch, c.pitch) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(MathsLength, PlaneRangeHeading) {
    // The range and heading run from the first point to the second. The difference here is (3, 4),
    // so the range is 5; the next call's difference (-2, 1) matches the (-2, 1) octant case.
    RangeHeading r = Maths::PlaneRangeHeading(100, 200, 103, 204);
    EXPECT_EQ(r.range, 5);
    EXPECT_EQ(r.heading, Maths::ArcTan(3, 4));
    r = Maths::PlaneRangeHeading(0, 0, -2, 1);
    EXPECT_EQ(r.heading, 0xC000 + 4836);
}

// Every routine over the extreme 32-bit inputs: lengths never come out
// negative and nothing overflows (the sanitizer build checks the latter).
// The angle of a vector whose two parts are non-zero lies in the vector's
// quadrant: at most an eighth of a turn from the quadrant's middle.
void ExpectInQuadrant(uint16_t angle, int32_t a, int32_t b) {
    // A vector with a zero part lies on a quadrant boundary, so no single quadrant applies.
    if (a == 0 || b == 0) return;
    // The middles are the diagonal angles from the AxesDiagonalsAndOctants cases.
    uint16_t middle = a > 0 ? (b > 0 ? 0x2000 : 0x6000) : (b < 0 ? 0xA000 : 0xE000);
    // Wrapping the difference to 16 bits and reading it as signed gives the shortest turn between
    // the two angles. For example, angle 0x0100 against middle 0xE000 gives 0x2100 (8448), which
    // exceeds 0x2000 and fails.
    int off = static_cast<int16_t>(static_cast<uint16_t>(angle - middle));
    EXPECT_LE(std::abs(off), 0x2000) << a << " " << b << " gave " << angle;
}

TEST(MathsLength, ExtremeInputsGiveNonNegativeLengths) {
    // The values sit at the 32-bit limits and just inside them, at ±1 around zero, and at the
    // 16-bit boundary.
    const int32_t extremes[] = {kMin, kMin + 1, -65536, -1, 0, 1, 65535, kMax - 1, kMax};
    for (int32_t x : extremes) {
        for (int32_t y : extremes) {
            ASSERT_GE(Maths::Length2D(x, y), 0) << x << " " << y;
            ExpectInQuadrant(Maths::ArcTan(x, y), x, y);
            ExpectInQuadrant(Maths::ArcTanFine(x, y), x, y);
            // Here the two points swap their coordinates, so the difference along each axis can
            // come close to 2^32, for example from (kMin, kMax) to (kMax, kMin).
            ASSERT_GE(Maths::PlaneRangeHeading(x, y, y, x).range, 0) << x << " " << y;
            for (int32_t z : extremes) {
                ASSERT_GE(Maths::FastLength3D(x, y, z), 0) << x << " " << y << " " << z;
                ASSERT_GE(Maths::RangeHeadingPitch(x, y, z).range, 0) << x << " " << y << " " << z;
                ASSERT_GE(Maths::RangeHeadingPitchFine(x, y, z).range, 0) << x << " " << y << " " << z;
            }
        }
    }
}

// The calendar and the generator at the ends of their ranges give results
// inside their own: real dates, clock times that add up, draws below n.
TEST(MathsCalendar, ExtremeInputsStayInRange) {
    // The values sit around one day of seconds, in both directions, as well as at the 32-bit
    // limits.
    const int32_t extremes[] = {kMin, kMin + 1, -86401, -86400, -1, 0, 1, 86399, 86400, kMax - 1, kMax};
    for (int32_t x : extremes) {
        SCOPED_TRACE(x);
        CalendarDate date = Maths::DateOfSeconds(x);
        EXPECT_GE(date.day, 1);
        EXPECT_LE(date.day, 31);
        EXPECT_GE(date.month, 0);
        EXPECT_LE(date.month, 11);
        ClockTime clock = Maths::HoursMinutes(x);
        EXPECT_LT(std::abs(clock.minutes), 60);
        // HoursMinutes drops the leftover seconds. C++ % truncates toward zero, so for a negative
        // x both parts come out zero or negative.
        EXPECT_EQ(int64_t{clock.hours} * 3600 + clock.minutes * 60, int64_t{x} - x % 60);
        // This brings a negative x into the range 0..86399; -1 becomes 86399, whose angle is 86399
        // × 65536 / 86400 = 65535.
        int64_t ofDay = ((int64_t{x} % 86400) + 86400) % 86400;
        EXPECT_EQ(Maths::TimeOfDayAngle(x), ofDay * 65536 / 86400);
        MonthAndDays month = Maths::MonthOfDay(x, true);
        EXPECT_GE(month.month, 0);
        EXPECT_LE(month.month, 11);
        EXPECT_GE(month.daysBefore, 0);
        EXPECT_LE(month.daysBefore, 335);
        // Differences against the extremes reach ±(2^32 − 1), beyond int32, which is why the check
        // is done in int64.
        for (auto [later, earlier] : {std::pair{x, kMin}, std::pair{kMin, x}, std::pair{kMax, x}}) {
            DaysAndSeconds d = Maths::TimeDifference(later, earlier);
            EXPECT_LT(std::abs(d.seconds), 86400);
            EXPECT_EQ(int64_t{d.days} * 86400 + d.seconds, int64_t{later} - earlier);
        }
        // For a negative bound the draw lies between the bound and 0. Each call advances the
        // shared generator, which is restored below.
        int32_t r = g_Maths.RandomBelow(x);
        if (x > 0) {
            EXPECT_GE(r, 0);
            EXPECT_LT(r, x);
        } else {
            EXPECT_LE(r, 0);
            EXPECT_GE(r, x);
        }
    }
    // Each day number must fall after its year's start and no later than the year's last day, 365
    // or 366 days on.
    for (int d = INT16_MIN; d <= INT16_MAX; d += 7) {
        YearAndDays year = Maths::YearOfDay(static_cast<int16_t>(d));
        ASSERT_GT(d, year.daysBefore) << d;
        ASSERT_LE(d, year.daysBefore + (year.leap ? 366 : 365)) << d;
    }
    g_Maths.RestoreRandomTable();
}

// The tangent repeats every half turn and rises through it, from steeply
// negative past a quarter turn to steeply positive before the next.
TEST(MathsTan, EveryAngleRisesThroughItsHalfTurn) {
    int previous = INT16_MIN;
    for (int a = 0x4000; a < 0xC000; ++a) {
        int16_t t = Maths::Tan(static_cast<uint16_t>(a));
        ASSERT_EQ(t, Maths::Tan(static_cast<uint16_t>(a ^ 0x8000))) << a;
        ASSERT_GE(t, previous) << a;
        if (a < 0x8000) ASSERT_LE(t, 0) << a;
        else ASSERT_GE(t, 0) << a;
        previous = t;
    }
}

// --- Decimal numbers ---

TEST(MathsReadDecimal, CursorStopsOnTheFirstNonDigit) {
    struct Case {
        const char* text;
        uint32_t value;
        int consumed;
    };
    // ReadDecimal reads digits only and skips neither a sign nor a space, so "-5" and " 5" consume
    // nothing and give 0. 4294967295 is the largest value that fits in uint32_t.
    const Case cases[] = {
        {"123abc", 123, 3}, {"abc", 0, 0},  {"007,", 7, 3},  {"", 0, 0},
        {"-5", 0, 0},       {" 5", 0, 0},   {"4294967295 ", 4294967295u, 10},
        {"42\n17", 42, 2},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(Maths::ReadDecimal(cursor), c.value) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    }
}

TEST(MathsReadDecimal, CountedStopsAtTheEndOfTheBuffer) {
    struct Case {
        std::string text;
        int32_t remaining;
        uint32_t value;
        int consumed;
    };
    // The count limits the read: "12345" with 3 remaining stops after "123", and a count of 0
    // reads nothing, even on digits.
    const Case cases[] = {
        {"12ab", 10, 12, 2}, {"12345", 3, 123, 3}, {"77", 0, 0, 0}, {"x1", 2, 0, 0},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text.c_str();
        int32_t remaining = c.remaining;
        EXPECT_EQ(Maths::ReadDecimalCounted(cursor, remaining), c.value) << c.text;
        EXPECT_EQ(cursor - c.text.c_str(), c.consumed) << c.text;
        EXPECT_EQ(remaining, c.remaining - c.consumed) << c.text;
    }
    // A buffer that ends in digits with no terminator after them.
    const std::array<char, 3> digits = {'9', '8', '7'};
    // There is no terminator after the three digits, so only the count can stop the read.
    const char* cursor = digits.data();
    int32_t remaining = 3;
    EXPECT_EQ(Maths::ReadDecimalCounted(cursor, remaining), 987u);
    EXPECT_EQ(cursor, digits.data() + 3);
    EXPECT_EQ(remaining, 0);
}

// --- Calendar ---

constexpr int32_t kDay = 86400;

TEST(MathsCalendar, DateOfSeconds) {
    struct Case {
        int32_t seconds;
        int day, month, year;
    };
    // The day starts at 1, the month at 0 for January, and the year counts from 1901. For example,
    // 513179100 s is 5939 whole days plus 49500 s (13:45). Of those days, 5844 bring the date to
    // 1917, and the remaining 95 pass January, February and March (90 days) to reach 6 April.
    const Case cases[] = {
        {0, 1, 0, 0},                       // 1 January 1901
        {kDay - 1, 1, 0, 0},                {kDay, 2, 0, 0},
        {31 * kDay, 1, 1, 0},               {58 * kDay, 28, 1, 0},
        {59 * kDay, 1, 2, 0},               // no 29 February in 1901
        {364 * kDay, 31, 11, 0},            // the last day stays in its year
        {365 * kDay + kDay - 1, 1, 0, 1},   {729 * kDay, 31, 11, 1},
        {1095 * kDay, 1, 0, 3},             // 1904, a leap year
        {(1095 + 59) * kDay, 29, 1, 3},     {(1095 + 60) * kDay, 1, 2, 3},
        {(1095 + 364) * kDay, 30, 11, 3},   {(1095 + 365) * kDay, 31, 11, 3},
        {1461 * kDay, 1, 0, 4},             {(1461 + 59) * kDay, 1, 2, 4},
        {5844 * kDay, 1, 0, 16},            // 1 January 1917
        {513179100, 6, 3, 16},              // 6 April 1917, 13:45
        {kMax, 19, 0, 68},                  // 19 January 1969
        {kMin, 13, 11, -69},                // 13 December 1832 (1900 counted as a leap year)
        {-1, 31, 11, -1},                   // times before 1901 fall on their own day
    };
    for (const Case& c : cases) {
        CalendarDate d = Maths::DateOfSeconds(c.seconds);
        EXPECT_EQ(d.day, c.day) << c.seconds;
        EXPECT_EQ(d.month, c.month) << c.seconds;
        EXPECT_EQ(d.year, c.year) << c.seconds;
    }
}

// Walking day by day, the date moves one day at a time through months of
// the right lengths, with a 29 February every fourth year from 1904.
TEST(MathsCalendar, ConsecutiveDaysAdvanceByOne) {
    // These are the month lengths of a common year.
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    CalendarDate previous = Maths::DateOfSeconds(0);
    for (int32_t day = 1; day <= 20000; ++day) {
        // Adding midday keeps each sample well inside its day.
        CalendarDate d = Maths::DateOfSeconds(day * kDay + 43200);
        // Year 3 is 1904, so the years with year % 4 == 3 are the ones with a 29 February.
        int length = lengths[previous.month] + ((previous.month == 1 && previous.year % 4 == 3) ? 1 : 0);
        if (previous.day < length) {
            ASSERT_EQ(d.day, previous.day + 1) << day;
            ASSERT_EQ(d.month, previous.month) << day;
            ASSERT_EQ(d.year, previous.year) << day;
        } else {
            ASSERT_EQ(previous.day, length) << day;
            ASSERT_EQ(d.day, 1) << day;
            ASSERT_EQ(d.month, (previous.month + 1) % 12) << day;
            ASSERT_EQ(d.year, previous.year + (previous.month == 11 ? 1 : 0)) << day;
        }
        previous = d;
    }
}

TEST(MathsCalendar, YearOfDay) {
    struct Case {
        int16_t dayNumber;
        int year;
        bool leap;
        int daysBefore;
    };
    // Day numbers start at 1 on the first day of year 0, and daysBefore counts the days before the
    // year's start. Day 0 falls in year -1, which is flagged as a leap year and starts 366 days
    // earlier.
    const Case cases[] = {
        {1, 0, false, 0},      {365, 0, false, 0},    {366, 1, false, 365},
        {1095, 2, false, 730}, {1096, 3, true, 1095}, {1461, 3, true, 1095},
        {1462, 4, false, 1461}, {0, -1, true, -366},
    };
    for (const Case& c : cases) {
        YearAndDays y = Maths::YearOfDay(c.dayNumber);
        EXPECT_EQ(y.year, c.year) << c.dayNumber;
        EXPECT_EQ(y.leap, c.leap) << c.dayNumber;
        EXPECT_EQ(y.daysBefore, c.daysBefore) << c.dayNumber;
    }
}

TEST(MathsCalendar, MonthOfDay) {
    struct Case {
        int dayOfYear;
        bool leap;
        int month, daysBefore;
    };
    // The day of the year starts at 1, and the month comes back zero-based, with the days before
    // it. Day 60 is 1 March in a common year but 29 February in a leap year.
    const Case cases[] = {
        {1, false, 0, 0},     {31, false, 0, 0},    {32, false, 1, 31},   {59, false, 1, 31},
        {60, false, 2, 59},   {60, true, 1, 31},    {61, true, 2, 60},    {334, false, 10, 304},
        {335, false, 11, 334}, {365, false, 11, 334}, {366, true, 11, 335},
        {400, false, 11, 334},  // past the year's end: still December
    };
    for (const Case& c : cases) {
        MonthAndDays m = Maths::MonthOfDay(c.dayOfYear, c.leap);
        EXPECT_EQ(m.month, c.month) << c.dayOfYear << " " << c.leap;
        EXPECT_EQ(m.daysBefore, c.daysBefore) << c.dayOfYear << " " << c.leap;
    }
}

TEST(MathsCalendar, HoursMinutesAndTimeOfDay) {
    struct Case {
        int32_t seconds, hours, minutes;
    };
    // Hours do not wrap at 24: 100000 s gives 27 hours (97200 s) plus 2800 s, which is 46 whole
    // minutes.
    const Case cases[] = {{0, 0, 0},        {59, 0, 0},       {3599, 0, 59},   {3600, 1, 0},
                          {45296, 12, 34},  {86399, 23, 59},  {100000, 27, 46}, {kMax, 596523, 14}};
    for (const Case& c : cases) {
        ClockTime t = Maths::HoursMinutes(c.seconds);
        EXPECT_EQ(t.hours, c.hours) << c.seconds;
        EXPECT_EQ(t.minutes, c.minutes) << c.seconds;
    }

    // One day maps onto one full turn, so six hours (21600 s) is a quarter turn. The angle repeats
    // every day, and negative times wrap back, with -21600 giving 0xC000.
    const std::pair<int32_t, uint16_t> angles[] = {
        {0, 0}, {21600, 0x4000}, {43200, 0x8000}, {kDay, 0}, {kDay + 21600, 0x4000}, {-21600, 0xC000}};
    for (auto [seconds, angle] : angles) EXPECT_EQ(Maths::TimeOfDayAngle(seconds), angle) << seconds;

    // The difference is split into days and seconds that both take the sign of the difference.
    // kMax − kMin is 4294967295, which is 49710 × 86400 + 23295.
    DaysAndSeconds d = Maths::TimeDifference(2 * kDay + 3661, kDay);
    EXPECT_EQ(d.days, 1);
    EXPECT_EQ(d.seconds, 3661);
    d = Maths::TimeDifference(0, kDay + 5);
    EXPECT_EQ(d.days, -1);
    EXPECT_EQ(d.seconds, -5);
    d = Maths::TimeDifference(kMax, kMin);
    EXPECT_EQ(d.days, 49710);
    EXPECT_EQ(d.seconds, 23295);
}

// --- Table searches ---

TEST(MathsTables, SearchesFindTheFirstEntryReachingTheValue) {
    // SineIndexOf returns the first index whose sine entry reaches the value. 201 is entry 1, so
    // 202 needs entry 2; 23169 is entry 128, an eighth of a turn; and values at or below 0 give 0.
    // TangentIndexOf gives 254 for 32767, the first of the two entries held at that maximum.
    const std::pair<int16_t, int> sines[] = {{-5, 0},  {0, 0},       {1, 1},      {201, 1},
                                             {202, 2}, {23169, 128}, {32767, 256}};
    for (auto [value, index] : sines) EXPECT_EQ(Maths::SineIndexOf(value), index) << value;
    const std::pair<int16_t, int> tangents[] = {{-5, 0},    {0, 0},     {10, 7},
                                                {256, 128}, {722, 200}, {32767, 254}};
    for (auto [value, index] : tangents) EXPECT_EQ(Maths::TangentIndexOf(value), index) << value;
}

// --- Random generator ---

class MathsRandom : public ::testing::Test {
protected:
    // g_Maths is shared by all tests, so its table is reset on both sides to keep every draw
    // reproducible.
    void SetUp() override { g_Maths.RestoreRandomTable(); }
    void TearDown() override { g_Maths.RestoreRandomTable(); }
};

TEST_F(MathsRandom, FirstDrawsFromTheInitialTable) {
    // Each draw sums two table words modulo 65536 and stores the sum over one of them (word 54 on
    // the first draw), so later draws depend on earlier ones. drawCount counts the draws.
    EXPECT_EQ(g_Maths.Random(), 14403);          // 453 + 13950
    EXPECT_EQ(Maths::RandomWord(54), 14403);     // stored over the 55th word
    EXPECT_EQ(g_Maths.Random(), 58191 + 899);    // words 24 and 0: both indexes wrapped
    EXPECT_EQ(Maths::RandomWord(0), 58191 + 899);
    // The modulo shows that the sum wraps at 16 bits.
    EXPECT_EQ(g_Maths.Random(), (53195 + 456) % 65536);
    EXPECT_EQ(g_Maths.drawCount, 3);
}

TEST_F(MathsRandom, SameDrawCountGivesTheSameNumbers) {
    std::vector<uint16_t> first;
    for (int i = 0; i < 1000; ++i) first.push_back(g_Maths.Random());
    g_Maths.RestoreRandomTable();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(g_Maths.Random(), first[i]) << i;
    EXPECT_EQ(g_Maths.drawCount, 1000);
}

// InitMathsModule zeroes drawCount and unused but keeps the table. One draw after the restore, the
// next draw therefore repeats the sequence's second value.
TEST_F(MathsRandom, ModuleInitialiserClearsOnlyTheObject) {
    g_Maths.Random();
    uint16_t second = g_Maths.Random();
    g_Maths.RestoreRandomTable();
    g_Maths.Random();
    g_Maths.unused = 7;
    InitMathsModule();
    EXPECT_EQ(g_Maths.drawCount, 0);
    EXPECT_EQ(g_Maths.unused, 0);
    EXPECT_EQ(g_Maths.Random(), second);  // the sequence carries on
}

TEST_F(MathsRandom, RandomBelowScalesByMultiplyAndShift) {
    // RandomBelow multiplies a draw by n and keeps the top 16 bits. The first draw, 14403, times
    // 10 is 144030, and 144030 >> 16 is 2. Because a draw is below 65536, the result for a
    // positive n stays below n.
    EXPECT_EQ(g_Maths.RandomBelow(10), 2);  // 14403 x 10 >> 16
    EXPECT_EQ(g_Maths.RandomBelow(0), 0);
    for (int i = 0; i < 500; ++i) {
        int32_t r = g_Maths.RandomBelow(6);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 6);
    }
}

TEST_F(MathsRandom, TableWords) {
    // Words 23 and 54 are the pair the first draw sums, so setting them to 1 and 2 makes that draw
    // 3.
    Maths::SetRandomWord(23, 1);
    Maths::SetRandomWord(54, 2);
    EXPECT_EQ(Maths::RandomWord(23), 1);
    EXPECT_EQ(g_Maths.Random(), 3);
    // Indexes outside the table read nothing and write nothing.
    Maths::SetRandomWord(55, 9);
    Maths::SetRandomWord(-1, 9);
    EXPECT_EQ(Maths::RandomWord(55), 0);
    EXPECT_EQ(Maths::RandomWord(-1), 0);
    // Word 0 still holds its initial 899, which shows the out-of-range writes touched nothing.
    EXPECT_EQ(Maths::RandomWord(0), 899);
}

}  // namespace
