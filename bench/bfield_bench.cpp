// Loading battlefields: the demo's largest mission after its area file,
// read from memory as the file cache holds them, its aircraft with their
// shapes loaded (a flight start should spend well under 2 ms here), and a
// generated file of 2,000 statics whose references come in the worst order
// for the forward-reference tree (under 20 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "3d/shapes.h"
#include "3d/world.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"

namespace {

namespace fs = std::filesystem;
const fs::path kFields = fs::path(BRV_BINARY_DIR) / "demo" / "game" / "BFIELDS";

std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Read(const std::vector<uint8_t>& file) {
    g_BattleField.ReadFile(file.data(), static_cast<uint32_t>(file.size()));
}

void Clean(SectorGrid& grid) {
    g_BattleField.FreeTriggers();
    g_BattleField.FreeRoutes();
    g_BattleField.FreeFlightLog();
    g_BattleField.Reset();
    grid.DeleteAllItems();
}

// The demo, its shapes for the aircraft's state blocks, and the first
// default career for the squadron.
struct Fields {
    benchdemo::Demo demo;
    Fields() { CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes); }
    ~Fields() { g_Career.live = CareerRecord{}; }
};

void BM_DemoMission(benchmark::State& state) {
    Fields fields;
    std::vector<uint8_t> area = ReadAll(kFields / "AREA1.BF");
    std::vector<uint8_t> mission = ReadAll(kFields / "MISSIONS" / "MISSION4.BF");
    static SectorGrid grid;
    for (auto _ : state) {
        g_BattleField.Reset();
        g_BattleField.grid = &grid;
        Read(area);
        Read(mission);
        state.PauseTiming();
        Clean(grid);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemoMission)->Unit(benchmark::kMicrosecond);

void Push16(std::vector<uint8_t>& b, int v) {
    b.push_back(10);
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// 1,000 statics each waiting for a UID still to come, in ascending order
// (the tree becomes one long chain), then the 1,000 items they wait for in
// descending order (each found at the chain's far end).
std::vector<uint8_t> WorstOrderFile() {
    const char text[] = "BATTLEFIELD Jan 09 1997\x1A\x0A";
    std::vector<uint8_t> b(text, text + sizeof text);
    b.push_back(20);
    constexpr int kHalf = 1000, kPerList = 250;
    b.push_back(77);
    b.push_back(2 * kHalf / kPerList);
    for (int list = 0; list < 2 * kHalf / kPerList; ++list) {
        b.insert(b.end(), {21, 77, kPerList});
        for (int k = 0; k < kPerList; ++k) {
            int i = list * kPerList + k;
            b.insert(b.end(), {25, 77, 3});
            if (i < kHalf) {
                b.push_back(63);
                Push16(b, 2500 + i);
                b.insert(b.end(), {49, 9, 40, 30, 29});
                Push16(b, 100 + i);
            } else {
                b.push_back(63);
                Push16(b, 100 + (2 * kHalf - 1 - i));
                b.insert(b.end(), {49, 9, 40, 30, 77, 3, 42, 9, 1, 43, 9, 0, 44, 9, 1});
            }
        }
    }
    return b;
}

void BM_WorstOrderReferences(benchmark::State& state) {
    Fields fields;
    std::vector<uint8_t> file = WorstOrderFile();
    static SectorGrid grid;
    for (auto _ : state) {
        g_BattleField.Reset();
        g_BattleField.grid = &grid;
        Read(file);
        state.PauseTiming();
        Clean(grid);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorstOrderReferences)->Unit(benchmark::kMillisecond);

}  // namespace
