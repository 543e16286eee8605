// Integer maths: angles, trigonometry, distances, calendar and the shared
// random generator.
#pragma once
#include <cstdint>

class Maths {
public:
    uint16_t Random();

    uint16_t drawCount = 0;
    uint16_t unused = 0;
};

extern Maths g_Maths;

void InitMathsModule();
