// Landscape tiles: hostile bytes as one tile file of the disc (the input's
// first byte picks tile 2-23), loaded as the game loads them: the code
// tables (which load and check every tile), tile 2 as the blend table, and
// a demo block decoded with smoothing (which mixes through tile 2).
#include <cstdio>
#include <vector>

#include "3d/lstream.h"
#include "H/landfile.h"
#include "3d/polyren.h"
#include "H/settings.h"
#include "fuzz/harness.h"
#include "graphics/spanfill.h"

namespace {

constexpr int kFirstTile = 2;
constexpr int kTileChoices = 22;  // tiles 2-23
constexpr uint8_t kSmoothing = 0x02;

// A demo record of the first area, read once from the disc.
std::vector<uint8_t> DemoRecord() {
    std::vector<uint8_t> record(kLandRecordBytes, 0);
    std::FILE* f = std::fopen(BRV_DEMO_DIR "/cd/BRV/LANDSCAP/AREA2E.LND", "rb");
    if (f == nullptr) return record;
    std::fseek(f, 9000L * kLandRecordBytes, SEEK_SET);
    if (std::fread(record.data(), 1, record.size(), f) != record.size()) record.assign(kLandRecordBytes, 0);
    std::fclose(f);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::UsePrivateDisc(), fuzz::Start(), InitLStreamModule(), true);
    (void)ready;
    static const std::vector<uint8_t> record = DemoRecord();
    if (size == 0) return 0;
    const int tile = kFirstTile + data[0] % kTileChoices;
    char path[64];
    std::snprintf(path, sizeof path, "BRV/QUAD/TILES/TILE%02d.TIL", tile);
    LandscapeStreamer& ls = g_LandscapeStreamer;
    ls.FreeCodeTables();
    SetBlendTable(nullptr);
    // The other tiles stay in the file cache from the input before; this
    // one is read from the disc.
    const auto file = static_cast<uint16_t>(kFirstTileFile + tile);
    fuzz::PlantOnDisc(path, data + 1, size - 1, size - 1);
    fuzz::DropFile(file);
    g_Settings.detailSetC = kSmoothing;
    fuzz::Survive([&] {
        ls.BuildCodeTables();
        const uint8_t* slot = nullptr;
        g_PolygonRenderer.EnsureBlendTable(slot);
        std::vector<uint8_t> block(kLandscapeBlockBytes, 0);
        ls.DecodeBlock(record.data(), block.data(), block.data() + kBlockHeightsOffset);
    });
    ls.FreeCodeTables();
    SetBlendTable(nullptr);
    // The next input finds the demo's tile again, on the disc and in the cache.
    fuzz::RestoreOnDisc(path);
    fuzz::DropFile(file);
    return 0;
}
