// The host display of the sdl backend, and the headless backend's picture
// at exit: chosen when the machine powers on.
#pragma once
#include "platform/settings.h"

namespace platform {

// sdl: a window shown the card's image; headless with BRV_SCREEN_OUT: the
// last image is written there as a PNG when the program ends.
void AttachHostDisplay(const MachineSettings& settings);

}  // namespace platform
