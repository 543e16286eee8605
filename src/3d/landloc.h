// What the landscape renderer's files share: the far distance, the haze
// factor's full value and the fill level the settings choose.
#pragma once
#include <algorithm>
#include <cstdint>

#include "H/settings.h"

namespace landrun {

inline constexpr int32_t kFar = 0x40000;
inline constexpr int32_t kHazeFull = 255;
inline constexpr int16_t kTopFillLevel = 2;

inline int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The settings' shading level as the cells' fill level, 0-2.
inline int16_t FillLevel() { return std::clamp<int16_t>(g_Settings.shadingLevel, 0, kTopFillLevel); }

}  // namespace landrun
