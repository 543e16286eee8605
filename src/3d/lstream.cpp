// The landscape streamer: so far the tiles, loaded on first use and kept
// until the streamer shuts down.
#include "H/purge.h"
#include "files/fileblk.h"

namespace {

constexpr uint16_t kTileFiles = 0x9600;

}  // namespace

const uint8_t* LandscapeStreamer::LoadTile(int32_t n) {
    if (n < 0 || n >= kTiles) return nullptr;
    if ((loadedTiles >> n & 1) == 0) {
        tiles[n] = new FileBlock(static_cast<uint16_t>(kTileFiles + n));
        loadedTiles |= uint64_t{1} << n;
    }
    uint8_t* data = tiles[n]->Data();
    return data != nullptr ? data + 1 : nullptr;
}

uint32_t LandscapeStreamer::TileBytes(int32_t n) const {
    if (n < 0 || n >= kTiles || (loadedTiles >> n & 1) == 0) return 0;
    uint32_t size = tiles[n]->Size();
    return size > 0 ? size - 1 : 0;
}

void LandscapeStreamer::ReleaseTiles() {
    for (int n = 0; n < kTiles; ++n) {
        delete tiles[n];
        tiles[n] = nullptr;
    }
    loadedTiles = 0;
}
