// The caches of the 3D world that give memory back when an allocation
// cannot be met: the file manager's out-of-memory path asks them after its
// own released pieces. The game links the world's caches; the install
// program links its own, which hold nothing.
#pragma once
#include <cstdint>

class FileBlock;

class LandscapeStreamer {
public:
    static constexpr int kTiles = 64;

    // Frees level images (one level at a time when asked); true when it freed something.
    bool PurgeBlocks(bool oneLevel);
    // The pixels of tile n (after its size byte): file 0x9600 + n, loaded
    // on first use and kept until the streamer shuts down; null for a
    // number outside 0-63.
    const uint8_t* LoadTile(int32_t n);
    // How many bytes follow the size byte of a loaded tile.
    uint32_t TileBytes(int32_t n) const;
    // The shutdown's part: hands every loaded tile back.
    void ReleaseTiles();

    FileBlock* tiles[kTiles] = {};
    uint64_t loadedTiles = 0;  // one bit per loaded tile number
};

extern LandscapeStreamer g_LandscapeStreamer;

// The shape cache and the image-map cache: the out-of-memory path calls
// their FreeAll (shapes first), the raster primitives fetch image maps.
#include "3d/imagemap.h"
#include "3d/shapes.h"
