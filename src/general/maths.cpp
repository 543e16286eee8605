#include "general/maths.h"

namespace {
uint16_t g_table[55] = {
    899,   456,   143,   65000, 7543,  19837, 34509, 34,    23056, 4582,  19003,
    37032, 18954, 274,   4873,  59341, 40087, 39024, 2984,  19823, 30182, 39261,
    21998, 453,   58191, 53195, 1984,  24219, 23652, 49735, 27428, 19824, 35674,
    58778, 21127, 45420, 56109, 46663, 9415,  45778, 12944, 24972, 23459, 43876,
    1435,  27684, 17698, 55536, 32475, 9577,  59072, 5701,  11770, 19560, 13950};
int g_i = 23;
int g_j = 54;
}  // namespace

Maths g_Maths;

void InitMathsModule() { g_Maths.drawCount = g_Maths.unused = 0; }

uint16_t Maths::Random() {
    uint16_t r = static_cast<uint16_t>(g_table[g_i] + g_table[g_j]);
    g_table[g_j] = r;
    g_i = g_i == 54 ? 0 : g_i + 1;
    g_j = g_j == 54 ? 0 : g_j + 1;
    ++drawCount;
    return r;
}
