// Integer maths: angles, trigonometry, distances, calendar and the shared
// random generator.
//
// Angles are 16 bits, 65536 to the full turn (0x4000 a quarter turn); for
// headings 0 points along +z and 0x4000 along +x. Sines and cosines are 1.15
// fixed point (32767 = 1.0), tangents 8.8. Nothing here uses floating point:
// the tables are plain data and the rest is shifts, products and at most one
// division.
#pragma once
#include <cstdint>

#include "H/wrap.h"

inline constexpr int32_t kSecondsPerDay = 86400;

struct SinCosPair {
    int16_t sin;
    int16_t cos;
};

// Range, heading and pitch of a vector (y up).
// The pitch of a climb straight up.
inline constexpr uint16_t kStraightUp = 0x4000;

struct RangeAngles {
    int32_t range;
    uint16_t heading;
    uint16_t pitch;
};

// Distance and heading between two points of the ground plane.
struct RangeHeading {
    int32_t range;
    uint16_t heading;
};

struct MonthAndDays {
    int month;       // 0 = January
    int daysBefore;  // days of the year before that month
};

struct YearAndDays {
    int year;        // 0 = 1901
    bool leap;
    int daysBefore;  // day number of the last day before that year
};

struct CalendarDate {
    int day;    // from 1
    int month;  // 0 = January
    int year;   // 0 = 1901
};

struct ClockTime {
    int32_t hours;
    int32_t minutes;
};

struct DaysAndSeconds {
    int32_t days;
    int32_t seconds;
};

class Maths {
public:
    // Trigonometry. SinCosCoarse reads the table at the step angle >> 6;
    // SinCos corrects for the 6 bits below the step. Both are inline: the
    // flight model and the renderer ask for dozens of pairs a step.
    static SinCosPair SinCosCoarse(uint16_t angle);
    static SinCosPair SinCos(uint16_t angle);
    static int16_t Tan(uint16_t angle);
    // Angle of the vector (a, b): 0 along +b, 0x4000 along +a.
    static uint16_t ArcTan(int32_t a, int32_t b);
    static uint16_t ArcTanFine(int32_t a, int32_t b);
    static uint16_t ArcSin(int16_t value);
    static uint16_t ArcCos(int16_t value);

    // Approximate lengths (the ranges, sighting distances and collision
    // tests of the whole program are measured with these).
    static int32_t FastLength3D(int32_t x, int32_t y, int32_t z);
    static int32_t Length2DSmall(uint16_t a, uint16_t b);
    static int32_t Length2D(int32_t a, int32_t b);
    static RangeAngles RangeHeadingPitch(int32_t x, int32_t y, int32_t z);
    static RangeAngles RangeHeadingPitchFine(int32_t x, int32_t y, int32_t z);
    static RangeHeading PlaneRangeHeading(int32_t x1, int32_t z1, int32_t x2, int32_t z2);

    // Decimal numbers in texts: the cursor is left on the first non-digit.
    static uint32_t ReadDecimal(const char*& cursor);
    // The same within a counted buffer: each digit uses up one of the
    // remaining characters, and reading stops when none remain.
    static uint32_t ReadDecimalCounted(const char*& cursor, int32_t& remaining);

    // Calendar: times are seconds from 1 January 1901, 00:00; day numbers
    // count from 1 (1 January 1901); every fourth year from 1904 is a leap year.
    static MonthAndDays MonthOfDay(int dayOfYear, bool leap);
    static CalendarDate DateOfSeconds(int32_t seconds);
    static ClockTime HoursMinutes(int32_t seconds);
    static YearAndDays YearOfDay(int16_t dayNumber);
    static uint16_t TimeOfDayAngle(int32_t seconds);
    static DaysAndSeconds TimeDifference(int32_t later, int32_t earlier);

    // Table searches: the first index of the rising quarter of the table
    // whose entry reaches the value.
    static int SineIndexOf(int16_t value);
    static int TangentIndexOf(int16_t value);

    // The shared additive generator. Its sequence depends only on the
    // number of draws.
    uint16_t Random();
    // A random number from 0 to n - 1: (random x n) >> 16.
    int32_t RandomBelow(int32_t n);
    // A draw scaled by a multiply and a shift: (random x n) >> shift.
    int32_t RandomScaled(int32_t n, unsigned shift);
    static uint16_t RandomWord(int index);
    static void SetRandomWord(int index, uint16_t value);
    // The two table positions the next draw adds (tests that set up the
    // next draws read them).
    static void RandomCursor(int& first, int& second);
    // Puts the generator back to its state at program load, so that tests
    // can replay a run of draws; the program itself never calls it.
    void RestoreRandomTable();
    // The generator's whole state, so that a trial that draws (a career's
    // mission loaded to check it) leaves the sequence as it found it.
    struct RandomState {
        uint16_t table[55];
        int first, second;
        uint16_t drawCount;
    };
    RandomState SaveRandom() const;
    void PutBackRandom(const RandomState& state);

    uint16_t drawCount = 0;
    uint16_t unused = 0;

    // Sine in 1.15, 1024 steps to the turn plus a quarter turn more so that
    // the cosine is a plain lookup: entry k = 32767 x sin(2 pi k / 1024),
    // truncated toward zero.
    static constexpr int kSineSteps = 1280;
    static const int16_t kSine[kSineSteps];

private:
    static constexpr int kStepShift = 6;             // 64 angle units per table step
    static constexpr uint16_t kStepFraction = 63;
    static constexpr int kQuarterSteps = 256;        // cosine of step k = sine entry k + 256
    static constexpr int32_t kRotateFactor = 25;     // 25 / 262144 approximates 2 pi / 65536
    static constexpr int32_t kRotateDivisor = 262144;
};

inline SinCosPair Maths::SinCosCoarse(uint16_t angle) {
    int step = angle >> kStepShift;
    return {kSine[step], kSine[step + kQuarterSteps]};
}

inline SinCosPair Maths::SinCos(uint16_t angle) {
    SinCosPair table = SinCosCoarse(angle);
    int32_t s0 = table.sin;
    int32_t c0 = table.cos;
    int32_t k = kRotateFactor * (angle & kStepFraction);
    // Rotate the table value by the leftover units; both corrections use
    // the uncorrected pair.
    return {wrap::S16(s0 + c0 * k / kRotateDivisor), wrap::S16(c0 - s0 * k / kRotateDivisor)};
}

extern Maths g_Maths;

void InitMathsModule();
