// The host display of the sdl backend, and the headless backend's picture
// at exit: chosen when the machine powers on.
#pragma once
#include "platform/settings.h"

namespace platform {

// sdl: a window shown the card's image; headless with BRV_SCREEN_OUT: the
// last image is written there as a PNG when the program ends.
void AttachHostDisplay(const MachineSettings& settings);

struct WindowSize {
    int width = 0, height = 0;
};
// The sdl window for a mode's image of this height: 4:3, the height times
// the scale (BRV_SCALE; without one, the least whole number that makes the
// window at least 480 pixels high).
WindowSize WindowFor(int imageHeight, int scale);
// A box on the host's screens, in the screens' own pixels.
struct ScreenBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenBox&) const = default;
};
// Where the window for a mode's image of this height stands on a screen
// whose free area is `screen`: WindowFor's size, or where that is larger
// than the screen the largest 4:3 box that fits it, centred on the screen.
ScreenBox PlaceWindow(int imageHeight, int scale, const ScreenBox& screen);
// The sdl window's place and size now; false when no window is open.
bool HostWindowBox(ScreenBox* box);

}  // namespace platform
