// The screen record: the one display object, created by start-up and passed
// to every drawing call and to the screen driver library.
#pragma once
#include <cstdint>

class ScreenRecord {
public:
    ScreenRecord();
    ~ScreenRecord();

    // Puts back the video mode that was in force before start-up.
    void RestoreMode();

    uint8_t previousMode = 0x03;  // the BIOS mode found at start-up
};
