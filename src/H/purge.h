// The caches of the 3D world that give memory back when an allocation
// cannot be met: the file manager's out-of-memory path asks them after its
// own released pieces. The game links the world's caches; the install
// program links its own, which hold nothing.
#pragma once
#include <cstdint>

class LandscapeStreamer {
public:
    // Frees level images (one level at a time when asked); true when it freed something.
    bool PurgeBlocks(bool oneLevel);
};

class ShapeManager {
public:
    void FreeAll();   // releases the loaded shapes' file blocks
};

class ImageMapCache {
public:
    void FreeAll();   // releases the loaded image maps' file blocks
    // The image map of a number (size byte, then the pixels), or none.
    const uint8_t* GetImageMap(int32_t number, int32_t flag);
};

extern LandscapeStreamer g_LandscapeStreamer;
extern ShapeManager g_ShapeManager;
extern ImageMapCache g_ImageMapCache;
