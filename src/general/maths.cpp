// Integer maths: angles, trigonometry, distances, calendar and the shared
// random generator. The renderer and the AI call these thousands of times a
// frame, so everything is table lookup, shifts and at most one division.
#include "general/maths.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "H/angles.h"
#include "H/wrap.h"

namespace {

// Angles and tables.
using angles::kFullTurn;
using angles::kQuarterTurn;
using angles::kHalfTurn;
using angles::kThreeQuarterTurn;
// An eighth of a turn, 45 degrees. Length2DSmall maps the ratio of the smaller to the larger
// magnitude linearly onto 0 to this value.
constexpr uint16_t kEighthTurn = 0x2000;
// Keeps the position within a quarter turn, 0 to 0x3FFF. Tan shifts it down by the table's step to
// pick a kTangent entry.
constexpr uint16_t kQuadrantMask = 0x3FFF;
// Tan tests only this bit. Bit 15 is ignored because the tangent repeats every half turn, so an
// angle in the third quadrant reads as the first and one in the fourth reads as the second.
constexpr uint16_t kSecondQuadrant = 0x4000;  // bit 14: tangent negative
// The magnitude Tan returns for the first step past the quarter turn, matching the clamped entries
// 254 and 255.
constexpr int16_t kTanLimit = 32767;
// CoarseRatio scales a quotient of 0 to 1 onto kArcTangent indexes 0 to 256; 256 is reached only
// when the two magnitudes are equal.
constexpr int kArcTanSteps = 256;             // arctangent entries per octant
// AlongDirection multiplies by this before dividing by a sine or cosine factor, so the factor acts
// as a fraction of one.
constexpr int32_t kUnit15 = 32768;            // 1.0 in the 1.15 products
constexpr int kFixedShift = 15;               // 1.15 products back to integers
// Half of 1 << 15, added before the shift so that 1.15 products round to nearest instead of
// truncating.
constexpr uint32_t kRoundHalf15 = 0x4000;

}  // namespace

// The sine table (see maths.h).
const int16_t Maths::kSine[Maths::kSineSteps] = {
    0, 201, 402, 603, 804, 1005, 1206, 1406, 1607, 1808, 2009, 2209,
    2410, 2610, 2811, 3011, 3211, 3411, 3611, 3811, 4011, 4210, 4409, 4608,
    4807, 5006, 5205, 5403, 5601, 5799, 5997, 6195, 6392, 6589, 6786, 6982,
    7179, 7375, 7571, 7766, 7961, 8156, 8351, 8545, 8739, 8932, 9126, 9319,
    9511, 9703, 9895, 10087, 10278, 10469, 10659, 10849, 11038, 11227, 11416, 11604,
    11792, 11980, 12166, 12353, 12539, 12724, 12909, 13094, 13278, 13462, 13645, 13827,
    14009, 14191, 14372, 14552, 14732, 14911, 15090, 15268, 15446, 15623, 15799, 15975,
    16150, 16325, 16499, 16672, 16845, 17017, 17189, 17360, 17530, 17699, 17868, 18036,
    18204, 18371, 18537, 18702, 18867, 19031, 19194, 19357, 19519, 19680, 19840, 20000,
    20159, 20317, 20474, 20631, 20787, 20942, 21096, 21249, 21402, 21554, 21705, 21855,
    22004, 22153, 22301, 22448, 22594, 22739, 22883, 23027, 23169, 23311, 23452, 23592,
    23731, 23869, 24006, 24143, 24278, 24413, 24546, 24679, 24811, 24942, 25072, 25201,
    25329, 25456, 25582, 25707, 25831, 25954, 26077, 26198, 26318, 26437, 26556, 26673,
    26789, 26905, 27019, 27132, 27244, 27355, 27466, 27575, 27683, 27790, 27896, 28001,
    28105, 28208, 28309, 28410, 28510, 28608, 28706, 28802, 28897, 28992, 29085, 29177,
    29268, 29358, 29446, 29534, 29621, 29706, 29790, 29873, 29955, 30036, 30116, 30195,
    30272, 30349, 30424, 30498, 30571, 30643, 30713, 30783, 30851, 30918, 30984, 31049,
    31113, 31175, 31236, 31297, 31356, 31413, 31470, 31525, 31580, 31633, 31684, 31735,
    31785, 31833, 31880, 31926, 31970, 32014, 32056, 32097, 32137, 32176, 32213, 32249,
    32284, 32318, 32350, 32382, 32412, 32441, 32468, 32495, 32520, 32544, 32567, 32588,
    32609, 32628, 32646, 32662, 32678, 32692, 32705, 32717, 32727, 32736, 32744, 32751,
    32757, 32761, 32764, 32766, 32767, 32766, 32764, 32761, 32757, 32751, 32744, 32736,
    32727, 32717, 32705, 32692, 32678, 32662, 32646, 32628, 32609, 32588, 32567, 32544,
    32520, 32495, 32468, 32441, 32412, 32382, 32350, 32318, 32284, 32249, 32213, 32176,
    32137, 32097, 32056, 32014, 31970, 31926, 31880, 31833, 31785, 31735, 31684, 31633,
    31580, 31525, 31470, 31413, 31356, 31297, 31236, 31175, 31113, 31049, 30984, 30918,
    30851, 30783, 30713, 30643, 30571, 30498, 30424, 30349, 30272, 30195, 30116, 30036,
    29955, 29873, 29790, 29706, 29621, 29534, 29446, 29358, 29268, 29177, 29085, 28992,
    28897, 28802, 28706, 28608, 28510, 28410, 28309, 28208, 28105, 28001, 27896, 27790,
    27683, 27575, 27466, 27355, 27244, 27132, 27019, 26905, 26789, 26673, 26556, 26437,
    26318, 26198, 26077, 25954, 25831, 25707, 25582, 25456, 25329, 25201, 25072, 24942,
    24811, 24679, 24546, 24413, 24278, 24143, 24006, 23869, 23731, 23592, 23452, 23311,
    23169, 23027, 22883, 22739, 22594, 22448, 22301, 22153, 22004, 21855, 21705, 21554,
    21402, 21249, 21096, 20942, 20787, 20631, 20474, 20317, 20159, 20000, 19840, 19680,
    19519, 19357, 19194, 19031, 18867, 18702, 18537, 18371, 18204, 18036, 17868, 17699,
    17530, 17360, 17189, 17017, 16845, 16672, 16499, 16325, 16150, 15975, 15799, 15623,
    15446, 15268, 15090, 14911, 14732, 14552, 14372, 14191, 14009, 13827, 13645, 13462,
    13278, 13094, 12909, 12724, 12539, 12353, 12166, 11980, 11792, 11604, 11416, 11227,
    11038, 10849, 10659, 10469, 10278, 10087, 9895, 9703, 9511, 9319, 9126, 8932,
    8739, 8545, 8351, 8156, 7961, 7766, 7571, 7375, 7179, 6982, 6786, 6589,
    6392, 6195, 5997, 5799, 5601, 5403, 5205, 5006, 4807, 4608, 4409, 4210,
    4011, 3811, 3611, 3411, 3211, 3011, 2811, 2610, 2410, 2209, 2009, 1808,
    1607, 1406, 1206, 1005, 804, 603, 402, 201, 0, -201, -402, -603,
    -804, -1005, -1206, -1406, -1607, -1808, -2009, -2209, -2410, -2610, -2811, -3011,
    -3211, -3411, -3611, -3811, -4011, -4210, -4409, -4608, -4807, -5006, -5205, -5403,
    -5601, -5799, -5997, -6195, -6392, -6589, -6786, -6982, -7179, -7375, -7571, -7766,
    -7961, -8156, -8351, -8545, -8739, -8932, -9126, -9319, -9511, -9703, -9895, -10087,
    -10278, -10469, -10659, -10849, -11038, -11227, -11416, -11604, -11792, -11980, -12166, -12353,
    -12539, -12724, -12909, -13094, -13278, -13462, -13645, -13827, -14009, -14191, -14372, -14552,
    -14732, -14911, -15090, -15268, -15446, -15623, -15799, -15975, -16150, -16325, -16499, -16672,
    -16845, -17017, -17189, -17360, -17530, -17699, -17868, -18036, -18204, -18371, -18537, -18702,
    -18867, -19031, -19194, -19357, -19519, -19680, -19840, -20000, -20159, -20317, -20474, -20631,
    -20787, -20942, -21096, -21249, -21402, -21554, -21705, -21855, -22004, -22153, -22301, -22448,
    -22594, -22739, -22883, -23027, -23169, -23311, -23452, -23592, -23731, -23869, -24006, -24143,
    -24278, -24413, -24546, -24679, -24811, -24942, -25072, -25201, -25329, -25456, -25582, -25707,
    -25831, -25954, -26077, -26198, -26318, -26437, -26556, -26673, -26789, -26905, -27019, -27132,
    -27244, -27355, -27466, -27575, -27683, -27790, -27896, -28001, -28105, -28208, -28309, -28410,
    -28510, -28608, -28706, -28802, -28897, -28992, -29085, -29177, -29268, -29358, -29446, -29534,
    -29621, -29706, -29790, -29873, -29955, -30036, -30116, -30195, -30272, -30349, -30424, -30498,
    -30571, -30643, -30713, -30783, -30851, -30918, -30984, -31049, -31113, -31175, -31236, -31297,
    -31356, -31413, -31470, -31525, -31580, -31633, -31684, -31735, -31785, -31833, -31880, -31926,
    -31970, -32014, -32056, -32097, -32137, -32176, -32213, -32249, -32284, -32318, -32350, -32382,
    -32412, -32441, -32468, -32495, -32520, -32544, -32567, -32588, -32609, -32628, -32646, -32662,
    -32678, -32692, -32705, -32717, -32727, -32736, -32744, -32751, -32757, -32761, -32764, -32766,
    -32767, -32766, -32764, -32761, -32757, -32751, -32744, -32736, -32727, -32717, -32705, -32692,
    -32678, -32662, -32646, -32628, -32609, -32588, -32567, -32544, -32520, -32495, -32468, -32441,
    -32412, -32382, -32350, -32318, -32284, -32249, -32213, -32176, -32137, -32097, -32056, -32014,
    -31970, -31926, -31880, -31833, -31785, -31735, -31684, -31633, -31580, -31525, -31470, -31413,
    -31356, -31297, -31236, -31175, -31113, -31049, -30984, -30918, -30851, -30783, -30713, -30643,
    -30571, -30498, -30424, -30349, -30272, -30195, -30116, -30036, -29955, -29873, -29790, -29706,
    -29621, -29534, -29446, -29358, -29268, -29177, -29085, -28992, -28897, -28802, -28706, -28608,
    -28510, -28410, -28309, -28208, -28105, -28001, -27896, -27790, -27683, -27575, -27466, -27355,
    -27244, -27132, -27019, -26905, -26789, -26673, -26556, -26437, -26318, -26198, -26077, -25954,
    -25831, -25707, -25582, -25456, -25329, -25201, -25072, -24942, -24811, -24679, -24546, -24413,
    -24278, -24143, -24006, -23869, -23731, -23592, -23452, -23311, -23169, -23027, -22883, -22739,
    -22594, -22448, -22301, -22153, -22004, -21855, -21705, -21554, -21402, -21249, -21096, -20942,
    -20787, -20631, -20474, -20317, -20159, -20000, -19840, -19680, -19519, -19357, -19194, -19031,
    -18867, -18702, -18537, -18371, -18204, -18036, -17868, -17699, -17530, -17360, -17189, -17017,
    -16845, -16672, -16499, -16325, -16150, -15975, -15799, -15623, -15446, -15268, -15090, -14911,
    -14732, -14552, -14372, -14191, -14009, -13827, -13645, -13462, -13278, -13094, -12909, -12724,
    -12539, -12353, -12166, -11980, -11792, -11604, -11416, -11227, -11038, -10849, -10659, -10469,
    -10278, -10087, -9895, -9703, -9511, -9319, -9126, -8932, -8739, -8545, -8351, -8156,
    -7961, -7766, -7571, -7375, -7179, -6982, -6786, -6589, -6392, -6195, -5997, -5799,
    -5601, -5403, -5205, -5006, -4807, -4608, -4409, -4210, -4011, -3811, -3611, -3411,
    -3211, -3011, -2811, -2610, -2410, -2209, -2009, -1808, -1607, -1406, -1206, -1005,
    -804, -603, -402, -201, 0, 201, 402, 603, 804, 1005, 1206, 1406,
    1607, 1808, 2009, 2209, 2410, 2610, 2811, 3011, 3211, 3411, 3611, 3811,
    4011, 4210, 4409, 4608, 4807, 5006, 5205, 5403, 5601, 5799, 5997, 6195,
    6392, 6589, 6786, 6982, 7179, 7375, 7571, 7766, 7961, 8156, 8351, 8545,
    8739, 8932, 9126, 9319, 9511, 9703, 9895, 10087, 10278, 10469, 10659, 10849,
    11038, 11227, 11416, 11604, 11792, 11980, 12166, 12353, 12539, 12724, 12909, 13094,
    13278, 13462, 13645, 13827, 14009, 14191, 14372, 14552, 14732, 14911, 15090, 15268,
    15446, 15623, 15799, 15975, 16150, 16325, 16499, 16672, 16845, 17017, 17189, 17360,
    17530, 17699, 17868, 18036, 18204, 18371, 18537, 18702, 18867, 19031, 19194, 19357,
    19519, 19680, 19840, 20000, 20159, 20317, 20474, 20631, 20787, 20942, 21096, 21249,
    21402, 21554, 21705, 21855, 22004, 22153, 22301, 22448, 22594, 22739, 22883, 23027,
    23169, 23311, 23452, 23592, 23731, 23869, 24006, 24143, 24278, 24413, 24546, 24679,
    24811, 24942, 25072, 25201, 25329, 25456, 25582, 25707, 25831, 25954, 26077, 26198,
    26318, 26437, 26556, 26673, 26789, 26905, 27019, 27132, 27244, 27355, 27466, 27575,
    27683, 27790, 27896, 28001, 28105, 28208, 28309, 28410, 28510, 28608, 28706, 28802,
    28897, 28992, 29085, 29177, 29268, 29358, 29446, 29534, 29621, 29706, 29790, 29873,
    29955, 30036, 30116, 30195, 30272, 30349, 30424, 30498, 30571, 30643, 30713, 30783,
    30851, 30918, 30984, 31049, 31113, 31175, 31236, 31297, 31356, 31413, 31470, 31525,
    31580, 31633, 31684, 31735, 31785, 31833, 31880, 31926, 31970, 32014, 32056, 32097,
    32137, 32176, 32213, 32249, 32284, 32318, 32350, 32382, 32412, 32441, 32468, 32495,
    32520, 32544, 32567, 32588, 32609, 32628, 32646, 32662, 32678, 32692, 32705, 32717,
    32727, 32736, 32744, 32751, 32757, 32761, 32764, 32766,
};

namespace {

// Tangent in 8.8 for the first quadrant, steps of 64 angle units. The
// entries rise like 256 x tan(pi k / 512) and steepen over the last steps
// before the quarter turn; 254 and 255 are clamped to 32767. They were made
// as 256 x cot(pi (n + 1.1 tanh(n / 108.7)) / 512), n = 255 - k, truncated.
constexpr std::array<int16_t, 256> kTangent = {
    0, 1, 3, 4, 6, 7, 9, 10, 12, 14, 15, 17,
    18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 34, 36,
    37, 39, 41, 42, 44, 45, 47, 49, 50, 52, 54, 55,
    57, 59, 60, 62, 64, 65, 67, 69, 70, 72, 74, 75,
    77, 79, 81, 82, 84, 86, 87, 89, 91, 93, 95, 96,
    98, 100, 102, 104, 105, 107, 109, 111, 113, 115, 117, 119,
    121, 122, 124, 126, 128, 130, 132, 134, 136, 138, 140, 142,
    145, 147, 149, 151, 153, 155, 157, 159, 162, 164, 166, 168,
    171, 173, 175, 177, 180, 182, 185, 187, 189, 192, 194, 197,
    199, 202, 204, 207, 210, 212, 215, 218, 220, 223, 226, 229,
    232, 235, 238, 240, 243, 247, 250, 253, 256, 259, 262, 265,
    269, 272, 275, 279, 282, 286, 289, 293, 297, 301, 304, 308,
    312, 316, 320, 324, 328, 332, 337, 341, 346, 350, 355, 359,
    364, 369, 374, 379, 384, 389, 394, 400, 405, 411, 416, 422,
    428, 434, 440, 447, 453, 460, 467, 474, 481, 488, 495, 503,
    511, 519, 527, 535, 544, 553, 562, 571, 581, 591, 601, 611,
    622, 633, 645, 657, 669, 681, 694, 708, 722, 736, 751, 767,
    783, 800, 817, 835, 854, 873, 894, 915, 938, 961, 986, 1011,
    1038, 1067, 1097, 1128, 1161, 1197, 1234, 1274, 1316, 1361, 1409, 1460,
    1515, 1575, 1639, 1708, 1783, 1866, 1955, 2054, 2164, 2285, 2420, 2573,
    2745, 2943, 3170, 3435, 3749, 4125, 4584, 5158, 5896, 6880, 8258, 10323,
    13766, 20650, 32767, 32767,
};

// Arctangent of k / 256 in angle units, rounded (entry 256 is 45 degrees);
// entry 257 repeats it because the interpolation reads one entry further.
constexpr std::array<uint16_t, 258> kArcTangent = {
    0, 41, 81, 122, 163, 204, 244, 285, 326, 367, 407, 448,
    489, 529, 570, 610, 651, 692, 732, 773, 813, 854, 894, 935,
    975, 1015, 1056, 1096, 1136, 1177, 1217, 1257, 1297, 1337, 1377, 1417,
    1457, 1497, 1537, 1577, 1617, 1656, 1696, 1736, 1775, 1815, 1854, 1894,
    1933, 1973, 2012, 2051, 2090, 2129, 2168, 2207, 2246, 2285, 2324, 2363,
    2401, 2440, 2478, 2517, 2555, 2594, 2632, 2670, 2708, 2746, 2784, 2822,
    2860, 2897, 2935, 2973, 3010, 3047, 3085, 3122, 3159, 3196, 3233, 3270,
    3307, 3344, 3380, 3417, 3453, 3490, 3526, 3562, 3599, 3635, 3670, 3706,
    3742, 3778, 3813, 3849, 3884, 3920, 3955, 3990, 4025, 4060, 4095, 4129,
    4164, 4199, 4233, 4267, 4302, 4336, 4370, 4404, 4438, 4471, 4505, 4539,
    4572, 4605, 4639, 4672, 4705, 4738, 4771, 4803, 4836, 4869, 4901, 4933,
    4966, 4998, 5030, 5062, 5094, 5125, 5157, 5188, 5220, 5251, 5282, 5313,
    5344, 5375, 5406, 5437, 5467, 5498, 5528, 5559, 5589, 5619, 5649, 5679,
    5708, 5738, 5768, 5797, 5826, 5856, 5885, 5914, 5943, 5972, 6000, 6029,
    6058, 6086, 6114, 6142, 6171, 6199, 6227, 6254, 6282, 6310, 6337, 6365,
    6392, 6419, 6446, 6473, 6500, 6527, 6554, 6580, 6607, 6633, 6660, 6686,
    6712, 6738, 6764, 6790, 6815, 6841, 6867, 6892, 6917, 6943, 6968, 6993,
    7018, 7043, 7068, 7092, 7117, 7141, 7166, 7190, 7214, 7238, 7262, 7286,
    7310, 7334, 7358, 7381, 7405, 7428, 7451, 7475, 7498, 7521, 7544, 7566,
    7589, 7612, 7635, 7657, 7679, 7702, 7724, 7746, 7768, 7790, 7812, 7834,
    7856, 7877, 7899, 7920, 7942, 7963, 7984, 8005, 8026, 8047, 8068, 8089,
    8110, 8131, 8151, 8172, 8192, 8192,
};

// Calendar.
constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;
// 4 x 365 + 1. YearOfDay splits day numbers into these cycles.
constexpr int32_t kDaysPerCycle = 1461;       // four years, the last a leap year
constexpr int32_t kDaysPerYear = 365;
constexpr int32_t kYearsPerCycle = 4;
// The fourth year of a cycle, index 3, is the leap one, so day 1 falls in a common year three
// years before a leap year.
constexpr int kLeapYearOfCycle = 3;
// Months count from 0. MonthOfDay adds the leap day only to this month.
constexpr int kFebruary = 1;
constexpr int kDecember = 11;
// Lengths of a common year. The leap day is added in MonthOfDay, not stored here.
constexpr std::array<int, 12> kMonthLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The random generator: 55 words and two running indexes.
constexpr int kRandomWords = 55;
// Random advances both indexes together, so j stays 31 ahead of i modulo 55 from these starting
// values.
constexpr int kRandomStartI = 23;
constexpr int kRandomStartJ = 54;
// The seed words. RestoreRandomTable copies them back together with the starting indexes.
constexpr std::array<uint16_t, kRandomWords> kRandomStart = {
    899,   456,   143,   65000, 7543,  19837, 34509, 34,    23056, 4582,  19003,
    37032, 18954, 274,   4873,  59341, 40087, 39024, 2984,  19823, 30182, 39261,
    21998, 453,   58191, 53195, 1984,  24219, 23652, 49735, 27428, 19824, 35674,
    58778, 21127, 45420, 56109, 46663, 9415,  45778, 12944, 24972, 23459, 43876,
    1435,  27684, 17698, 55536, 32475, 9577,  59072, 5701,  11770, 19560, 13950};

// The live generator state is held in file-scope variables rather than in Maths, so every Maths
// object draws from one sequence. drawCount is still kept per object.
std::array<uint16_t, kRandomWords> g_table = kRandomStart;
int g_i = kRandomStartI;
int g_j = kRandomStartJ;

// A length or a quotient that does not fit 32 bits is held at the nearest
// 32-bit value rather than wrapping into a length of the wrong sign.
int32_t Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Division rounding toward minus infinity, so that times before 1901 fall
// on the day, the year and the time of day they belong to.
int32_t FloorDiv(int32_t a, int32_t b) {
    // C++ division truncates toward zero; the adjustment below moves a negative inexact quotient
    // down by one. For example, FloorDiv(-1, b) gives 0 - 1 = -1 for any b above 1. Only a's sign
    // is tested, so callers pass positive divisors.
    int32_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Angle within an octant (0 to 45 degrees) of the smaller and the larger
// magnitude, from the table entry of their quotient. The quotient is taken
// in 64 bits: magnitudes of 2^24 and more would overflow a 32-bit product.
uint16_t CoarseRatio(uint32_t smaller, uint32_t larger) {
    // Example: smaller 1 and larger 2 give q = 128, whose entry 4836 is 26.56 degrees of the
    // 65536-unit turn, the arctangent of one half.
    uint64_t q = (uint64_t{smaller} * kArcTanSteps) / larger;
    return kArcTangent[q];
}

// The same with 8 more fraction bits, interpolated between two entries.
uint16_t FineRatio(uint32_t smaller, uint32_t larger) {
    // Sixteen fraction bits: the high 8 bits pick the entry and the low 8 bits interpolate. Equal
    // magnitudes give 65536, i = 256, which is why entry 257 exists.
    uint64_t q = (uint64_t{smaller} << 16) / larger;  // 0 to 65536
    uint32_t i = static_cast<uint32_t>(q >> 8);
    int32_t e0 = kArcTangent[i];
    int32_t e1 = kArcTangent[i + 1];
    // The table rises, so the product is never negative. Example: 1 and 3 give q = 21845, i = 85,
    // fraction 85; entries 3344 and 3380 give 3344 + (36 x 85 >> 8) = 3355, against 18.43 degrees
    // = 3356 units.
    return static_cast<uint16_t>(e0 + wrap::Sar32((e1 - e0) * static_cast<int32_t>(q & 255), 8));
}

// The octants of the arctangent: 0 along +b, 0x4000 along +a.
uint16_t OctantAngle(int32_t a, int32_t b, uint16_t (*ratio)(uint32_t, uint32_t)) {
    // The axis cases come first so that the ratio functions never divide by zero. The origin
    // returns 0.
    if (a == 0) return b >= 0 ? 0 : kHalfTurn;
    if (b == 0) return a > 0 ? kQuarterTurn : kThreeQuarterTurn;
    uint32_t ma = wrap::Abs32(a);
    uint32_t mb = wrap::Abs32(b);
    // When the magnitudes are equal, the ratio is taken as ma / mb, which gives exactly the
    // 45-degree entry either way.
    bool nearA = ma > mb;  // closer to the a axis than to the b axis
    // t is the octant angle, 0 to 0x2000, measured from whichever axis is nearer.
    int32_t t = nearA ? ratio(mb, ma) : ratio(ma, mb);
    // First quadrant, 0 to 0x4000. Example: a = 2, b = 1 is near a, so the result is 0x4000 - 4836
    // = 11548, which is 63.4 degrees.
    if (a > 0 && b > 0) return wrap::U16(nearA ? kQuarterTurn - t : t);
    // With a positive and b negative, the angle lies from 0x4000 to 0x8000.
    if (a > 0) return wrap::U16(nearA ? kQuarterTurn + t : kHalfTurn - t);
    // With both negative, the angle lies from 0x8000 to 0xC000.
    if (b < 0) return wrap::U16(nearA ? kThreeQuarterTurn - t : kHalfTurn + t);
    // With a negative and b positive, -t wraps into 0xC000 to 0xFFFF.
    return wrap::U16(nearA ? kThreeQuarterTurn + t : -t);
}

// A length along a direction from the component with the larger factor:
// u / sin when the sine dominates, else v / cos.
int32_t AlongDirection(int32_t u, int32_t v, SinCosPair sc) {
    // Dividing by the larger factor keeps the divisor at least about 0.7 of its full scale, so a
    // direction along an axis never divides by a zero factor. At heading 0, for example, the
    // cosine is used and the result is about v.
    if (std::abs(int32_t{sc.cos}) < std::abs(int32_t{sc.sin}))
        return Clamp32(int64_t{u} * kUnit15 / sc.sin);
    // The product is taken in 64 bits so that a large v times 32768 cannot overflow before the
    // division.
    return Clamp32(int64_t{v} * kUnit15 / sc.cos);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The arithmetic is unsigned, so a number with too many digits wraps modulo 2^32.
uint32_t AddDigit(uint32_t value, char c) { return value * 10u + static_cast<uint32_t>(c - '0'); }

}  // namespace

// The shared instance. Its drawCount counts calls to Random.
Maths g_Maths;

// Resets only the counter. The generator's table and indexes keep their values until
// RestoreRandomTable or PutBackRandom is called.
void InitMathsModule() { g_Maths.drawCount = g_Maths.unused = 0; }

// --- Trigonometry ---

int16_t Maths::Tan(uint16_t angle) {
    // i is the step within the quadrant, so kTangent is only ever read through this index.
    int i = (angle & kQuadrantMask) >> kStepShift;
    if ((angle & kSecondQuadrant) == 0) return kTangent[i];
    // The first step past the quarter turn would mirror to one entry past
    // the table; the tangent there is as steep as the table's last entries.
    if (i == 0) return -kTanLimit;
    // Mirrors about the quarter turn: an angle 0x4000 + d reads the entry for 0x4000 - d, negated,
    // since tan(90 + d) = -tan(90 - d).
    return wrap::S16(-kTangent[kQuarterSteps - i]);
}

// Uses the nearest table entry and one 64-bit division. RangeHeadingPitch relies on this version.
uint16_t Maths::ArcTan(int32_t a, int32_t b) { return OctantAngle(a, b, CoarseRatio); }

// Interpolates between entries, for RangeHeadingPitchFine.
uint16_t Maths::ArcTanFine(int32_t a, int32_t b) { return OctantAngle(a, b, FineRatio); }

// The smallest angle from -0x4000 to 0x4000 whose sine reaches the value.
uint16_t Maths::ArcSin(int16_t value) {
    // The search runs in signed 32-bit values. Negative results become 0xC000 and up only when
    // wrapped on return.
    int32_t lo = -kQuarterTurn;
    int32_t hi = kQuarterTurn;
    // A value at or below the sine of -0x4000 is met by the lowest angle at once. A value above
    // every sine ends with hi still at 0x4000.
    if (SinCos(wrap::U16(lo)).sin >= value) return wrap::U16(lo);
    // The loop keeps sin(lo) < value <= sin(hi). The span starts at 0x8000 = 2^15 and halves
    // exactly, so it ends after 15 steps with the smallest qualifying angle in hi.
    while (hi - lo > 1) {
        int32_t mid = (lo + hi) / 2;
        if (SinCos(wrap::U16(mid)).sin < value) lo = mid;
        else hi = mid;
    }
    return wrap::U16(hi);
}

// The smallest angle from 0 to 0x8000 whose cosine has fallen to the value.
uint16_t Maths::ArcCos(int16_t value) {
    // The cosine falls over 0 to 0x8000, so the test is reversed from ArcSin and the search again
    // takes 15 halvings.
    int32_t lo = 0;
    int32_t hi = kHalfTurn;
    if (SinCos(wrap::U16(lo)).cos <= value) return wrap::U16(lo);
    while (hi - lo > 1) {
        int32_t mid = (lo + hi) / 2;
        if (SinCos(wrap::U16(mid)).cos > value) lo = mid;
        else hi = mid;
    }
    return wrap::U16(hi);
}

// --- Lengths ---

int32_t Maths::FastLength3D(int32_t x, int32_t y, int32_t z) {
    uint32_t ax = wrap::Abs32(x);
    uint32_t ay = wrap::Abs32(y);
    uint32_t az = wrap::Abs32(z);
    uint32_t largest = std::max({ax, ay, az});
    uint32_t smallest = std::min({ax, ay, az});
    // The middle magnitude is the sum less the other two, taken in 64 bits because three
    // magnitudes near 2^31 overflow 32 bits.
    uint32_t middle = static_cast<uint32_t>(uint64_t{ax} + ay + az - largest - smallest);
    // m is M / 4. Adding m >> 2 and m >> 3 gives 8/32 + 2/32 + 1/32 = 11/32 of M. Example: (3, 4,
    // 12) gives L 12, m 1, S >> 2 = 0, so the result is 13, the exact length.
    uint32_t m = middle >> 2;
    // About L + 11/32 M + 1/4 S.
    return Clamp32(int64_t{largest} + m + (m >> 2) + (m >> 3) + (smallest >> 2));
}

int32_t Maths::Length2DSmall(uint16_t a, uint16_t b) {
    uint32_t larger = std::max(a, b);
    uint32_t smaller = std::min(a, b);
    // One component is zero, so the length is the other one, exactly.
    if (smaller == 0) return static_cast<int32_t>(larger);
    // A linear stand-in for the vector's angle: 8192 at 45 degrees.
    SinCosPair sc = SinCosCoarse(static_cast<uint16_t>(smaller * kEighthTurn / larger));
    uint32_t s = static_cast<uint32_t>(sc.sin);
    uint32_t c = static_cast<uint32_t>(sc.cos);
    // With the vector's true angle, smaller x sin + larger x cos equals the length. Both products
    // stay below 2^31 because the inputs are at most 65535 and the factors 1.15.
    return static_cast<int32_t>(((smaller * s + kRoundHalf15) >> kFixedShift) +
                                ((larger * c + kRoundHalf15) >> kFixedShift));
}

int32_t Maths::Length2D(int32_t a, int32_t b) {
    uint32_t ma = wrap::Abs32(a);
    uint32_t mb = wrap::Abs32(b);
    // Scaled down so that both magnitudes fit Length2DSmall.
    uint32_t scale = (std::max(ma, mb) >> kFixedShift) + 1;
    int32_t small =
        Length2DSmall(static_cast<uint16_t>(ma / scale), static_cast<uint16_t>(mb / scale));
    return Clamp32(int64_t{small} * scale);
}

RangeAngles Maths::RangeHeadingPitch(int32_t x, int32_t y, int32_t z) {
    // Heading compares x with z. Pitch compares y with the horizontal length, so pitch 0 is level
    // and 0x4000 is straight up the y axis.
    return {FastLength3D(x, y, z), ArcTan(x, z), ArcTan(y, Length2D(x, z))};
}

RangeAngles Maths::RangeHeadingPitchFine(int32_t x, int32_t y, int32_t z) {
    uint16_t heading = ArcTanFine(x, z);
    // The horizontal length comes from the heading's own sine or cosine instead of a square root.
    // This is why the heading is computed first.
    int32_t horizontal = AlongDirection(x, z, SinCos(heading));
    uint16_t pitch = ArcTanFine(y, horizontal);
    // The range is found the same way from the pitch, which in turn needed the horizontal length.
    // The three steps depend on this order.
    return {AlongDirection(y, horizontal, SinCos(pitch)), heading, pitch};
}

RangeHeading Maths::PlaneRangeHeading(int32_t x1, int32_t z1, int32_t x2, int32_t z2) {
    // The differences go from point 1 to point 2, so the heading is the direction of the second
    // point as seen from the first.
    int32_t dx = wrap::Sub32(x2, x1);
    int32_t dz = wrap::Sub32(z2, z1);
    return {Length2D(dx, dz), ArcTan(dx, dz)};
}

// --- Decimal numbers ---

uint32_t Maths::ReadDecimal(const char*& cursor) {
    uint32_t value = 0;
    while (IsDigit(*cursor)) value = AddDigit(value, *cursor++);
    return value;
}

uint32_t Maths::ReadDecimalCounted(const char*& cursor, int32_t& remaining) {
    uint32_t value = 0;
    // Stops at a non-digit or when the count runs out. The count is lowered once per digit
    // consumed, so the caller sees how many characters are left.
    while (remaining > 0 && IsDigit(*cursor)) {
        value = AddDigit(value, *cursor++);
        --remaining;
    }
    return value;
}

// --- Calendar ---

MonthAndDays Maths::MonthOfDay(int dayOfYear, bool leap) {
    MonthAndDays result = {0, 0};
    // A day past the end of the year stays in December.
    while (result.month < kDecember) {
        int length = kMonthLength[result.month] + ((leap && result.month == kFebruary) ? 1 : 0);
        if (dayOfYear <= length) break;
        dayOfYear -= length;
        result.daysBefore += length;
        ++result.month;
    }
    return result;
}

YearAndDays Maths::YearOfDay(int16_t dayNumber) {
    // Day numbers count from 1; the cycle is split on the days before the
    // day, so that the last day of a year stays in that year.
    int32_t index = int32_t{dayNumber} - 1;
    // Floor division puts days before day 1 into negative cycles. Their years count back from 0
    // and keep the same leap pattern.
    int32_t cycles = FloorDiv(index, kDaysPerCycle);
    int32_t inCycle = index - cycles * kDaysPerCycle;  // 0 to 1460
    int year = std::min(inCycle / kDaysPerYear, kLeapYearOfCycle);
    return {kYearsPerCycle * cycles + year, year == kLeapYearOfCycle,
            cycles * kDaysPerCycle + kDaysPerYear * year};
}

CalendarDate Maths::DateOfSeconds(int32_t seconds) {
    // The largest int32 second count is fewer than 24856 days, so the day number always fits the
    // int16 that YearOfDay takes.
    int32_t dayNumber = FloorDiv(seconds, kSecondsPerDay) + 1;
    YearAndDays year = YearOfDay(static_cast<int16_t>(dayNumber));
    // The result is 1-based. Example: second -1 gives day number 0, year -1 (leap), days before
    // -366, day of year 366, and so 31 December.
    int dayOfYear = dayNumber - year.daysBefore;
    MonthAndDays month = MonthOfDay(dayOfYear, year.leap);
    // The day of the month counts from 1, the month from 0. The year is counted from the year
    // holding day 1.
    return {dayOfYear - month.daysBefore, month.month, year.year};
}

ClockTime Maths::HoursMinutes(int32_t seconds) {
    // Division truncates toward zero, so negative times give hours and minutes that are both
    // negative, and hours are not folded into a day. For example, 3725 seconds gives 1 hour and 2
    // minutes, with the seconds dropped.
    int32_t hours = seconds / kSecondsPerHour;
    return {hours, (seconds - kSecondsPerHour * hours) / kSecondsPerMinute};
}

uint16_t Maths::TimeOfDayAngle(int32_t seconds) {
    // The remainder is taken after floor division, so times before day 1 still land between 0 and
    // one day less a second. The product with a full turn needs 64 bits.
    int64_t ofDay = seconds - int64_t{FloorDiv(seconds, kSecondsPerDay)} * kSecondsPerDay;
    return static_cast<uint16_t>(ofDay * kFullTurn / kSecondsPerDay);
}

DaysAndSeconds Maths::TimeDifference(int32_t later, int32_t earlier) {
    // 64 bits, because the difference of two int32 times can exceed their range.
    int64_t difference = int64_t{later} - earlier;
    // Truncating division, so the days and the remaining seconds carry the sign of the difference.
    int64_t days = difference / kSecondsPerDay;
    return {static_cast<int32_t>(days), static_cast<int32_t>(difference - days * kSecondsPerDay)};
}

// --- Table searches ---

int Maths::SineIndexOf(int16_t value) {
    // lower_bound needs sorted data, so only the rising first quarter is searched.
    const int16_t* rising = kSine + kQuarterSteps + 1;  // entries 0 to 256
    // This gives the first index whose sine is at least the value. Values of 0 or less give 0, and
    // 32767 gives 256. Only a value above every entry would give the end, 257.
    const int16_t* found = std::lower_bound(kSine, rising, value);
    return static_cast<int>(found - kSine);
}

int Maths::TangentIndexOf(int16_t value) {
    // The table never falls, so it can be searched as it stands. The duplicated 32767 entries give
    // index 254 for that value, and negative values give 0.
    auto found = std::lower_bound(kTangent.begin(), kTangent.end(), value);
    return static_cast<int>(found - kTangent.begin());
}

// --- Random generator ---

uint16_t Maths::Random() {
    // Each draw adds the two words modulo 2^16 and stores the sum over the word at j. Later draws
    // therefore depend on every earlier one.
    uint16_t r = static_cast<uint16_t>(g_table[g_i] + g_table[g_j]);
    g_table[g_j] = r;
    // Both indexes wrap from 54 back to 0 together, which keeps their distance fixed.
    g_i = g_i == kRandomWords - 1 ? 0 : g_i + 1;
    g_j = g_j == kRandomWords - 1 ? 0 : g_j + 1;
    ++drawCount;
    return r;
}

int32_t Maths::RandomBelow(int32_t n) {
    int64_t r = Random();
    // r is 0 to 65535, so for a positive n the result is 0 to n - 1. Example: n = 6 and r = 65535
    // give 393210 >> 16 = 5.
    return static_cast<int32_t>(wrap::Sar64(r * n, 16));
}

int32_t Maths::RandomScaled(int32_t n, unsigned shift) {
    // With a shift of 16 and a positive n, this matches RandomBelow. A smaller shift widens the
    // range to n x 2^(16 - shift).
    return static_cast<int32_t>((int64_t{Random()} * n) >> shift);
}

void Maths::RandomCursor(int& first, int& second) {
    first = g_i;
    second = g_j;
}

uint16_t Maths::RandomWord(int index) {
    // An index outside 0 to 54 reads as 0.
    return (index >= 0 && index < kRandomWords) ? g_table[index] : 0;
}

void Maths::SetRandomWord(int index, uint16_t value) {
    // An index outside 0 to 54 writes nothing.
    if (index >= 0 && index < kRandomWords) g_table[index] = value;
}

Maths::RandomState Maths::SaveRandom() const {
    RandomState state{};
    // This ensures the state's table holds exactly the 55 words copied below.
    static_assert(sizeof state.table == sizeof g_table);
    std::copy(g_table.begin(), g_table.end(), state.table);
    state.first = g_i;
    state.second = g_j;
    // The counter is saved too, so that after PutBackRandom both the sequence and its count resume
    // together.
    state.drawCount = drawCount;
    return state;
}

void Maths::PutBackRandom(const RandomState& state) {
    std::copy(state.table, state.table + kRandomWords, g_table.begin());
    // Random uses these directly as indexes into the table, so they must lie from 0 to 54, as
    // SaveRandom leaves them.
    g_i = state.first;
    g_j = state.second;
    drawCount = state.drawCount;
}

void Maths::RestoreRandomTable() {
    // Returns the seed words and starting indexes, so the next draws repeat the sequence from its
    // first value. The counter starts again at 0.
    g_table = kRandomStart;
    g_i = kRandomStartI;
    g_j = kRandomStartJ;
    drawCount = 0;
}
