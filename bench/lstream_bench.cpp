// Decoding the demo's landscape blocks, texture smoothing off and on: a
// world tick is 30 ms and a frame decodes only a few blocks, so a block
// should take well under half a millisecond. And the ground altitude
// under a point while the landscape streams.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "3d/grndalt.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/viewsel.h"
#include "H/settings.h"
#include "files/fileblk.h"

namespace lstream_bench {

namespace fs = std::filesystem;
const fs::path kDisc = fs::path(BRV_BINARY_DIR) / "demo" / "cd" / "BRV";

std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The demo's tiles (a mix table of averages where tile 2 is missing) and
// the non-empty records of the second area's northward file.
struct DemoBlocks {
    std::vector<std::vector<uint8_t>> tiles = std::vector<std::vector<uint8_t>>(kLastTile + 1);
    std::vector<std::vector<uint8_t>> records;

    DemoBlocks() {
        for (int n = kMixTile; n <= kLastTile; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "TILE%02d.TIL", n);
            tiles[n] = ReadAll(kDisc / "QUAD" / "TILES" / name);
        }
        if (tiles[kMixTile].empty()) {
            tiles[kMixTile].assign(1 + 65536, 0);
            tiles[kMixTile][0] = kMixTileHeader;
            for (int p = 0; p < 256; ++p)
                for (int q = 0; q < 256; ++q) tiles[kMixTile][1 + p * 256 + q] = static_cast<uint8_t>((p + q) / 2);
        }
        std::ifstream in(kDisc / "LANDSCAP" / "AREA2N.LND", std::ios::binary);
        std::vector<uint8_t> r(kLandRecordBytes);
        while (in.read(reinterpret_cast<char*>(r.data()), kLandRecordBytes))
            if (r[0] != 0 || r[1] != 0) records.push_back(r);
    }
};

void DecodeDemoBlocks(benchmark::State& state) {
    static DemoBlocks demo;
    LandscapeStreamer& ls = g_LandscapeStreamer;
    ls.FreeCodeTables();
    for (int n = kMixTile; n <= kLastTile; ++n) {
        ls.tiles[n] = new FileBlock;
        ls.tiles[n]->FromData(demo.tiles[n].data());
        ls.loadedTiles |= uint64_t{1} << n;
    }
    ls.BuildCodeTables();
    g_Settings.detailSetC = state.range(0) != 0 ? 0x02 : 0x00;
    std::vector<uint8_t> block(kLandscapeBlockBytes);
    size_t k = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& r = demo.records[k++ % demo.records.size()];
        ls.DecodeBlock(r.data(), block.data(), block.data() + kBlockHeightsOffset);
        benchmark::DoNotOptimize(block.data());
    }
    g_Settings.detailSetC = 0;
    ls.FreeCodeTables();
    state.SetLabel(state.range(0) != 0 ? "smoothing" : "plain");
}
BENCHMARK(DecodeDemoBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace lstream_bench {

// Ground-altitude queries with the landscape streaming: every ground unit
// asks each world tick, so a query must cost a few byte reads.
void GroundAltitudeQueries(benchmark::State& state) {
    LandscapeStreamer& ls = g_LandscapeStreamer;
    g_LandscapeRenderer.CreateAltitudeCache();
    for (int k = 1; k <= 65536; ++k) g_LandscapeRenderer.altitudeCache[k] = static_cast<uint8_t>((k * 37) >> 5);
    const int32_t eyeX = 0x2800000, eyeZ = 0x1000000;
    g_ViewSelector.x = eyeX;
    g_ViewSelector.z = eyeZ;
    auto* slot = new LandSlot;
    ls.window[0] = slot;  // the centre is all the query looks at
    ls.windowX = (eyeX & ~(kBlockUnits - 1)) - 10 * kBlockUnits;
    ls.windowZ = (eyeZ & ~(kBlockUnits - 1)) + 10 * kBlockUnits;
    GroundAltitude::groundStreaming = 1;
    uint32_t seed = 1;
    int64_t sum = 0;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        const int32_t x = eyeX + static_cast<int32_t>(seed >> 13) - 262144;
        const int32_t z = eyeZ + static_cast<int32_t>(seed & 0x7FFFF) - 262144;
        sum += GroundAltitude::AltitudeAt(x, 100, z);
    }
    benchmark::DoNotOptimize(sum);
    GroundAltitude::groundStreaming = 0;
    ls.window[0] = nullptr;
    delete slot;
    g_LandscapeRenderer.FreeAltitudeCache();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GroundAltitudeQueries);

}  // namespace
