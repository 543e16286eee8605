// The input-driver interface: the analogue code space, which holds up to
// eight input driver libraries one after another, and the program's input
// keycode.
#pragma once
#include <cstdint>

// The analogue code space's HEADCODE marker: where the first input library's
// head block lies, and the head block that later ones copy.
uint8_t* AnalogueCodeSpace();
const char* InputDriverKeycode();
