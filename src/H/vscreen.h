// The virtual screen: every display mode's whole screen in virtual units,
// and the mouse library's virtual units per mickey. The stand-in machine's
// host input uses them too, to keep the game's pointer under the host's.
#pragma once
#include <stdint.h>

inline constexpr int32_t kVirtualWidth = 25600;
inline constexpr int32_t kVirtualHeight = 19200;
inline constexpr int32_t kVirtualPerMickey = 50;
