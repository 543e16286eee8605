// Code libraries: hostile bytes loaded as a screen library into the screen
// code space and as an input library into the analogue code space.
#include "files/loadlib.h"
#include "fuzz/harness.h"
#include "hardware/hardpub.h"
#include "input/analpub.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::Survive([&] {
        CodeSlot slot;
        CodeSlot::LoadImage(slot, ScreenCodeSpace(), ScreenDriverKeycode(), data, static_cast<uint32_t>(size));
    });
    fuzz::Survive([&] {
        CodeSlot slot;
        CodeSlot::LoadImage(slot, AnalogueCodeSpace(), InputDriverKeycode(), data, static_cast<uint32_t>(size));
    });
    return 0;
}
