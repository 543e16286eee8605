// The polygon rasteriser's work buffer, which a change of display
// resolution frees first (the buffer is sized for the old screen). The game
// links the world's rasteriser; the install program links its own, which
// holds nothing.
#pragma once
#include <cstdint>

// A vertex of the polygon being drawn.
struct PolyVertex {
    int32_t x;        // eye space, 16.16 scaled by 2^exponent
    int32_t y;
    int32_t z;
    int32_t screenX;  // whole pixels from the window's origin
    int32_t screenY;
    int32_t u;        // 16.16 texels
    int32_t v;
    int32_t shade;    // the caller's value << 12
    uint16_t exponent;
};

class PolygonRenderer {
public:
    // Frees the work buffer and clears its pointer and size.
    void FreeBuffer();

    uint8_t* buffer = nullptr;
    uint32_t bufferSize = 0;
};

extern PolygonRenderer g_PolygonRenderer;
