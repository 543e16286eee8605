// Landscape block records: hostile bytes (the first 4096, zeros after a
// shorter input) decoded into a block, with the demo's tiles, smoothing
// off and on as the input's last byte says.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "3d/lstream.h"
#include "H/settings.h"
#include "files/fileblk.h"
#include "fuzz/harness.h"

namespace {

std::vector<std::vector<uint8_t>> g_tiles(LandscapeStreamer::kTiles);

// The demo's tiles, read from its disc (the streamer reads them from there).
void LoadTiles() {
    LandscapeStreamer& ls = g_LandscapeStreamer;
    for (int n = 0; n < LandscapeStreamer::kTiles; ++n) {
        char path[256];
        std::snprintf(path, sizeof path, "%s/cd/BRV/QUAD/TILES/TILE%02d.TIL", BRV_DEMO_DIR, n);
        std::FILE* f = std::fopen(path, "rb");
        if (f == nullptr) continue;
        uint8_t buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) g_tiles[n].insert(g_tiles[n].end(), buffer, buffer + got);
        std::fclose(f);
        ls.tiles[n] = new FileBlock;
        ls.tiles[n]->FromData(g_tiles[n].data());
        ls.loadedTiles |= uint64_t{1} << n;
    }
    ls.BuildCodeTables();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const bool ready = (LoadTiles(), true);
    (void)ready;
    // Kept from input to input and cleared for each: a block is a large
    // allocation, which the address sanitizer maps afresh every time.
    static std::vector<uint8_t> record(kLandRecordBytes);
    static std::vector<uint8_t> block(kLandscapeBlockBytes);
    std::fill(record.begin(), record.end(), 0);
    std::copy(data, data + std::min(size, record.size()), record.begin());
    g_Settings.detailSetC = size > 0 && (data[size - 1] & 1) != 0 ? 0x02 : 0x00;
    std::fill(block.begin(), block.end(), 0);
    fuzz::Survive([&] { g_LandscapeStreamer.DecodeBlock(record.data(), block.data(), block.data() + kBlockHeightsOffset); });
    return 0;
}
