// The frame renderer's items frame at 640 x 480 in 8 bits with 1, 16, 64,
// 256 and 1024 demo aircraft in view: the item pass, the draw tree and the
// flush through the shape interpreter. Time per frame, and per shape as
// items processed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/fixmath.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/polyren.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "scene.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int16_t kAircraftShape = 130;
constexpr int32_t kEye = (5 << 20) + 1000;

struct FrameScene {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 40);
    std::vector<uint8_t> blend = benchscene::AverageBlend();
    Window window;
    SectorGrid grid;
    ViewSelector view;

    explicit FrameScene(int count) {
        platform::MachineSettings settings;
        settings.drives[2] = BRV_BINARY_DIR "/demo/game";
        platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        g_FileManager.Init();
        InitShapesModule();
        InitImageMapModule();
        SetBlendTable(blend.data());
        SetFillMode(1);
        benchscene::CentreWindow(window, pixels.data(), kWidth, kHeight);
        g_FrameRenderer.Start3D();
        g_FrameRenderer.blendTable = blend.data();
        g_LandscapeRenderer.hazeEnd = INT32_MAX;
        view.x = view.z = kEye;
        view.y = 20000;
        view.heading = view.pitch = view.roll = 0;
        view.viewMode = 2;
        // A grid of aircraft in front of the eye, nearer ones first.
        int side = 1;
        while (side * side < count) ++side;
        for (int i = 0; i < count; ++i) {
            auto* a = new Aircraft;
            a->shape = kAircraftShape;
            a->x = kEye + (i % side - side / 2) * 900;
            a->y = 20000 + (i / side % 4 - 2) * 300;
            a->z = kEye + 3000 + (i / side) * 900 + side * 400;
            a->heading = static_cast<uint16_t>(i * 2741);
            a->pitch = 0;
            a->roll = 0;
            grid.AddToSector(a);
        }
    }
    ~FrameScene() {
        g_FrameRenderer.Stop3D();
        grid.DeleteAllItems();
        DoneImageMapModule();
        DoneShapesModule();
        SetBlendTable(nullptr);
        // Everything the file manager holds goes, so the next run starts clean.
        FileManager& fm = g_FileManager;
        fm.CloseCdArea();
        fm.CloseCd();
        for (DirEntry& d : fm.dirs) {
            FileManager::Close(d.pieceStream);
            d.pieceStream = nullptr;
            d.pieceFile = kNoFile;
        }
        while (fm.inUseList != nullptr) fm.ReleaseEntry(fm.inUseList);
        fm.FreeMemory(SIZE_MAX);
        ::operator delete(fm.rootsText);
        ::operator delete(fm.rootsFileText);
        fm.rootsText = nullptr;
        fm.rootsFileText = nullptr;
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
    }
};

void ItemsFrame(benchmark::State& state) {
    auto count = static_cast<int>(state.range(0));
    FrameScene scene(count);
    for (auto _ : state) g_FrameRenderer.RenderItemsFrame(&scene.window, &scene.grid, &scene.view);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(ItemsFrame)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
