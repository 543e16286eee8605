// What the shape benchmarks and the shape-drawing fuzz target draw into: a
// page of 8 bits whose window has its origin at the centre, and a blend
// table of plain averages.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/wrapper.h"

namespace benchscene {

inline std::vector<uint8_t> AverageBlend() {
    std::vector<uint8_t> blend(65536);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) blend[static_cast<size_t>(a * 256 + b)] = static_cast<uint8_t>((a + b) / 2);
    return blend;
}

// The window over `pixels` (width x height), origin at the centre.
inline void CentreWindow(Window& window, uint8_t* pixels, int width, int height) {
    window.DrawBase = pixels + (height / 2) * width + width / 2;
    window.BytesPerPixel = 1;
    window.Pitch = width;
    window.Width = width;
    window.Height = height;
    window.Left = -width / 2;
    window.Right = width / 2 - 1;
    window.Top = -height / 2;
    window.Bottom = height / 2 - 1;
    window.scaleX = window.scaleY = 40;
}

}  // namespace benchscene
