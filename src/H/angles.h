// 16-bit angles: headings, pitches, banks and bearings run 65536 to the
// turn and wrap (wrap::Add16, wrap::Sub16). The turns every module names.
#pragma once
#include <cstdint>

namespace angles {
inline constexpr int32_t kQuarterTurn = 0x4000;
inline constexpr int32_t kHalfTurn = 0x8000;
inline constexpr int32_t kThreeQuarterTurn = 0xC000;
inline constexpr int32_t kFullTurn = 0x10000;
}  // namespace angles
