// The code-library format, shared by the programs and the separately built
// driver libraries: markers, the offsets of the two entry tables, the room
// of the two code spaces, the keycodes and the library file numbers.
//
// The loader compares markers four characters at a time; the complete
// markers stand in a program only inside its two code spaces, which are
// assembled from these pieces when they are laid out.
#pragma once
#include <stdint.h>

#include "H/build.h"

namespace codelib {

inline constexpr int kQuad = 4;            // characters compared at a time
inline constexpr int kPrefixLength = 8;    // "MERVOLIB"
inline constexpr int kMarkerLength = 16;   // prefix + kind
inline constexpr char kPrefixFirst[] = "MERV";
inline constexpr char kPrefixSecond[] = "OLIB";
inline constexpr char kHead[] = "HEAD";
inline constexpr char kCode[] = "CODE";
inline constexpr char kReal[] = "REAL";
inline constexpr char kExit[] = "EXIT";
inline constexpr char kOver[] = "OVER";

// The head block: marker, a zero byte, a return and a two-byte filler, then
// the entry table.
inline constexpr int kHeadReturn = 0x11;
inline constexpr int kEntryTable = 0x14;
inline constexpr int kJumpSlot = 8;          // E9 rel32, then 8D 40 00
inline constexpr uint8_t kJump = 0xE9;
inline constexpr uint8_t kJumpFiller[3] = {0x8D, 0x40, 0x00};
inline constexpr uint8_t kHeadFiller[4] = {0x00, 0xC3, 0x8B, 0xC0};

// ScreenDriver entry table (screen libraries and the screen code space).
namespace screen {
inline constexpr int kCloseScreen = 0x14;
inline constexpr int kOpenScreen = 0x1C;
inline constexpr int kShowPage = 0x24;
inline constexpr int kSetPalette = 0x2C;
inline constexpr int kPlotPixel = 0x34;      // 20 bytes: two 6-byte masks, a jump slot
inline constexpr int kPlotPixelJump = 0x40;
inline constexpr int kCopyLastPage = 0x48;
inline constexpr int kRealCode = 0x50;
inline constexpr int kRoom = 4144;
// The room follows the real code's marker; a marker closes the space.
inline constexpr int kRoomStart = kRealCode + kMarkerLength;
inline constexpr int kSpaceBytes = kRoomStart + kRoom + kMarkerLength;
// The PlotPixel slot clears the upper 16 bits of x and y: and esi, 0FFFFh;
// and edx, 0FFFFh (x and y travel in the second and third argument registers).
inline constexpr uint8_t kMaskX[6] = {0x81, 0xE6, 0xFF, 0xFF, 0x00, 0x00};
inline constexpr uint8_t kMaskY[6] = {0x81, 0xE2, 0xFF, 0xFF, 0x00, 0x00};
}  // namespace screen

// AnalogueDriver entry table (input libraries and the analogue code space).
namespace analogue {
inline constexpr int kInitDevice = 0x14;
inline constexpr int kCheckDevice = 0x1C;
inline constexpr int kCloseDevice = 0x24;
inline constexpr int kConfigureItems = 0x2C;
inline constexpr int kReadCalibrate = 0x34;
inline constexpr int kReadDetect = 0x3C;
inline constexpr int kReadItems = 0x44;      // 16 bytes: a wrapper around a call
inline constexpr int kRealCode = 0x54;
inline constexpr int kRoom = 12336;
inline constexpr int kRoomStart = kRealCode + kMarkerLength;
inline constexpr int kSpaceBytes = kRoomStart + kRoom + kMarkerLength;
// The ReadItems wrapper: its fifth argument already travels in a register,
// so it only keeps the stack aligned around the call: sub rsp, 8; call
// rel32; add rsp, 8; ret; and a two-byte filler.
inline constexpr uint8_t kWrapperStart[4] = {0x48, 0x83, 0xEC, 0x08};
inline constexpr uint8_t kCall = 0xE8;
inline constexpr uint8_t kWrapperEnd[7] = {0x48, 0x83, 0xC4, 0x08, 0xC3, 0x66, 0x90};
}  // namespace analogue

// A keycode: the prefix, the drive, colon and source path of the program's
// interface module for that kind of library, then the build date.
struct Keycode {
    char text[48];
};

constexpr Keycode MakeKeycode(const char* module) {
    Keycode k{};
    int n = 0;
    const char* parts[] = {kPrefixFirst, kPrefixSecond, module, kBuildDate};
    for (const char* p : parts)
        while (*p != '\0') k.text[n++] = *p++;
    return k;
}

inline constexpr Keycode kScreenKeycode = MakeKeycode("C:hardware\\hardpub.cpp");
inline constexpr Keycode kInputKeycode = MakeKeycode("C:input\\analpub.cpp");

// The library files, in the driver directory 0xC9.
inline constexpr uint16_t kBankedLibrary = 0xC903;     // bankwin, method 2
inline constexpr uint16_t kFlipLibrary = 0xC904;       // linflip, method 3
inline constexpr uint16_t kSoloLibrary = 0xC906;       // linsolo, method 4
inline constexpr uint16_t kPlanarLibrary = 0xC901;     // planex, method 5
inline constexpr uint16_t kChunkyLibrary = 0xC902;     // chunky, method 6
inline constexpr uint16_t kStickLibrary = 0xC907;      // stickport: game-port joystick
inline constexpr uint16_t kPadLibrary = 0xC908;        // padread: digital pad
inline constexpr uint16_t kMouseLibrary = 0xC909;      // rodent: the mouse
inline constexpr uint16_t kStartupInputLibrary = 0xC90A;  // slot 0 at start-up (the joystick slot)
inline constexpr uint16_t kNoLibrary = 0xFFFF;

}  // namespace codelib
