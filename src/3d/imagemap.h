// Image maps and the image-map cache: small pictures of colour indexes with
// power-of-two sides (textures, colour ramps, the height map, the
// time-of-day palettes), loaded by number on demand or from a wanted set
// that the shape fix-up fills, kept for the flight and freed when it ends
// or memory runs short.
//
// An image map is file 0x9700 + n (n = 0-255): a size byte (log2 of the
// width in the high four bits, log2 of the height in the low four), then
// the pixels row after row.
#pragma once
#include <cstdint>

class FileBlock;

inline constexpr int kImageMapSlotCount = 256;
inline constexpr int kImageMapWantedWords = 1024 / 32;
inline constexpr uint16_t kFirstImageMapFile = 0x9700;

// Sides of an image map from its size byte.
inline int32_t ImageMapWidth(uint8_t sizeByte) { return int32_t{1} << (sizeByte >> 4); }
inline int32_t ImageMapHeight(uint8_t sizeByte) { return int32_t{1} << (sizeByte & 15); }

class ImageMapCache {
public:
    // The map's data (size byte, then pixels), loading it first if needed;
    // null for a number outside 0-255.
    const uint8_t* GetImageMap(int32_t number, int32_t noParser);
    void MarkWanted(int32_t number);  // a negative number names the same map
    void LoadWanted();
    bool LoadImageMap(int32_t number, int32_t noParser);
    void FreeAll();
    void FreeImageMap(int32_t number);
    bool Wanted(int32_t number) const;
    bool Loaded(int32_t number) const;

    FileBlock** slots = nullptr;
    int32_t total = 0;  // width x height over the loaded maps
    uint16_t slotCount = kImageMapSlotCount;
    uint16_t counter = 0;
    uint32_t wanted[kImageMapWantedWords] = {};
};

extern ImageMapCache g_ImageMapCache;

void InitImageMapModule();
void DoneImageMapModule();
