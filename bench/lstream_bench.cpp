// Decoding the demo's landscape blocks, texture smoothing off and on: a
// world tick is 30 ms and a frame decodes only a few blocks, so a block
// should take well under half a millisecond.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "3d/lstream.h"
#include "H/settings.h"
#include "files/fileblk.h"

namespace {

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
