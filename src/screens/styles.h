// The style words and the fonts the screens of every area print with. A
// style word is read as text/textref.h's textstyle gives it: bit 15 halves
// the spaces, bits 4-5 place the lines and bit 6 keeps the text on one line.
#pragma once
#include <cstdint>

namespace styles {
inline constexpr uint16_t kPlain = 0x8000;        // from the left, wrapped
inline constexpr uint16_t kCentred = 0x8010;      // each line centred
inline constexpr uint16_t kCentredLine = 0x8050;  // one line, centred both ways
inline constexpr uint16_t kPlainFont = 0x6602;
inline constexpr uint16_t kTitleFont = 0x6608;
}  // namespace styles
