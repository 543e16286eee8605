// The default camera presets of the views: distance and eye-angle offsets
// per mode, then the outside preset of the kill and death views.
#pragma once
#include "3d/viewsel.h"

inline constexpr CameraRecord kViewPresets[ViewSelector::kPresets] = {
    {0, 0, 0, 0},                 // 0 padlock
    {0, 0, 0, 0},                 // 1 cockpit
    {1500, 0, 0x0300, 0},         // 2 chase
    {2000, 0x1000, 0x0600, 0},    // 3 orbit
    {1500, 0, 0x0300, 0},         // 4 reverse
    {2500, 0x4000, 0x0800, 0},    // 5 fixed view A, from the right
    {2500, -0x4000, 0x0800, 0},   // 6 fixed view B, from the left
    {0, 0, 0, 0},                 // 7 pass-by (placed by its point)
    {1500, 0, 0x0200, 0},         // 8 flight path
    {0, 0, 0, 0},                 // 9 sight
    {3000, 0x2000, 0x0800, 0},    // the kill and death views
};
