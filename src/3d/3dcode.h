// The frame renderer. Only what other modules already reach of it stands
// here yet: the pointer to the time-of-day palette map (image map 247),
// which the image-map cache clears when it frees its maps.
#pragma once
#include <cstdint>

class FrameRenderer {
public:
    const uint8_t* paletteImageMap = nullptr;
};

extern FrameRenderer g_FrameRenderer;
