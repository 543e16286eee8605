// The polygon rasteriser's work buffer, which a change of display
// resolution frees first (the buffer is sized for the old screen). The game
// links the world's rasteriser; the install program links its own, which
// holds nothing.
#pragma once
#include <cstdint>

class PolygonRenderer {
public:
    // Frees the work buffer and clears its pointer and size.
    void FreeBuffer();

    uint8_t* buffer = nullptr;
    uint32_t bufferSize = 0;
};

extern PolygonRenderer g_PolygonRenderer;
