// Screen hardware set-up: the ScreenRecord operations that turn a video-mode
// request into a display method and a screen library (declared with the
// record in graphics/wrapper.h), and the DOS-memory helpers.
#pragma once
#include <cstdint>
#include <string>

#include "H/vscreen.h"
#include "graphics/wrapper.h"

// A block of conventional memory: size, selector, real-mode segment, a shift
// word (0 in every use) and the linear address (segment x 16 + shift).
struct DosBlock {
    uint32_t size = 0;
    uint16_t selector = 0;
    uint16_t segment = 0;
    uint16_t shift = 0;
    uint8_t* linear = nullptr;
};

// The display methods (ScreenRecord::DisplayMethod).
enum : uint8_t {
    kMethodNone = 0,       // no mode open (a library left it so: the BIOS refused)
    kMethodBanked = 2,     // VESA through a banked window: bankwin
    kMethodFlip = 3,       // VESA linear, two or three pages: linflip
    kMethodSolo = 4,       // VESA linear, one page: linsolo
    kMethodPlanar = 5,     // VGA 320 x 240 unchained: planex
    kMethodChunky = 6,     // VGA 320 x 200: chunky
};

// The guard bytes around an off-screen drawing buffer the engine provides.
inline constexpr int32_t kGuardBytes = 500;
inline constexpr uint8_t kGuardBefore = 0xB4;
inline constexpr uint8_t kGuardAfter = 0xFA;

// The second line of the report of a display request no mode can show: what
// was asked, by which options, and the widths the card shows in that depth.
std::string NoModeNote(ScreenRecord& screen, const VideoMode& asked);
