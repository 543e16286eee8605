// One frame of the flight sheet on quick mission 0 of the demo data, at
// 640 x 480 in 8 bits, panel mode 3, the world held still by the pause
// flag so that only the frame is measured (no world ticks), the caches warm:
// - FlightFrame: RunSheetFrame of the whole sheet tree: the panel rows
//   with the top bar's values changing every frame (airspeed, heading,
//   throttle and the legend's range redrawn each time), the triggers, the
//   flight keys and the 3D view;
// - FlightFrameStill: the same with no value changing, so no field is
//   redrawn (the difference is the cost of the changing fields);
// - FlightRenderOnly: FrameRenderer::RenderFrame alone into the same view
//   window, on the same world and view, the aircraft turning as in
//   FlightFrame (the heading turns the view, so the scene drawn changes).
// The panels and keys should cost at most 0.1 ms a frame above the render
// alone. StandardFrame (frame_bench.cpp) is the whole frame on the
// simulation harness for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "3d/3dcode.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/lstream.h"
#include "3d/meshgen.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/wtsteps.h"
#include "H/settings.h"
#include "bfields/equates.h"
#include "demo.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "hardware/hardpub.h"
#include "hardware/miles.h"
#include "movecode/flightmd.h"
#include "platform/machine.h"
#include "screens/flight/flight.h"
#include "screens/maps/fltmap.h"
#include "support/flyprep.h"
#include "text/textref.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace {

constexpr platform::Nanos kFrameTime = 30'000'000;  // three timer ticks
constexpr int32_t kAlignCentre = 2;

// The demo game with its front-end modules up and a quick mission's flight
// as the root sheet, built by the first frame; all given back at the end.
struct FlightBench {
    FlightBench() {
        benchdemo::StartDemo();
        screen = g_ScreenRecord;
        ok = screen->Initialise({640, 480, 8});
        if (!ok) return;
        InitKeyboardModule();
        InitFormsModule();
        InitSoundModule();
        g_SoundManager.Init();
        InitTextModule();
        InitEquatesModule();
        InitImageMapModule();
        InitMeshGenModule();
        InitLStreamModule();
        InitWorldStepsModule();
        InitFlightMapModule();
        g_Settings = SettingsRecord{};
        g_Settings.panelMode = 3;
        g_Settings.flightScreenWidth = 640;
        g_Settings.firstUnitDivisor = 3048;
        g_Settings.secondUnitDivisor = 4470;
        savedEvaluate = g_EvaluateMission;
        g_EvaluateMission = nullptr;  // no grading when the bench ends the flight
        testflight::PrepareQuickFlight(0);
        PendingRootFactory = NewFlightSheet;
        Frame();
        flight = dynamic_cast<FlightSheet*>(TopSheet);
        ok = flight != nullptr && g_FlightModel.player != nullptr;
        if (!ok) return;
        g_FrameTimer.pauseFlag = 1;
        for (int i = 0; i < 5; ++i) Frame();  // caches warm, the rows laid out
    }
    ~FlightBench() {
        if (screen == nullptr) return;
        g_FrameTimer.pauseFlag = 0;
        SheetPhase = 1;
        while (TopSheet != nullptr) delete TopSheet;
        SheetPhase = 0;
        g_EvaluateMission = savedEvaluate;
        DoneWorldStepsModule();
        DoneLStreamModule();
        DoneMeshGenModule();
        DoneImageMapModule();
        DoneTextModule();
        DoneSoundModule();
        DoneFormsModule();
        DoneKeyboardModule();
        screen->RestoreMode();
        CodeSlot::Unlock(ScreenCodeSlot());
        benchdemo::StopDemo();
    }
    void Frame() {
        platform::TheMachine().Advance(kFrameTime);
        g_FrameTimer.frameBase = g_FrameTimer.tickCount - 3;  // the loop does not wait
        RunSheetFrame(screen);
    }
    // New instrument values, as a flying aircraft gives them every frame.
    void Change(int32_t n) {
        Aircraft* a = g_FlightModel.player;
        a->heading = static_cast<uint16_t>(a->heading + 547);
        a->indicatedAirspeed = static_cast<int16_t>(3000 + n % 2000);
        a->throttle = static_cast<uint8_t>(n % 100);
        g_ViewSelector.targetRange = 100000 + n % 100000 * 100;
    }

    ScreenRecord* screen = nullptr;
    FlightSheet* flight = nullptr;
    void (*savedEvaluate)() = nullptr;
    bool ok = false;
};

void FlightFrame(benchmark::State& state) {
    FlightBench b;
    if (!b.ok) return state.SkipWithError("the flight did not start");
    int32_t n = 0;
    for (auto _ : state) {
        b.Change(++n);
        b.Frame();
    }
}

void FlightFrameStill(benchmark::State& state) {
    FlightBench b;
    if (!b.ok) return state.SkipWithError("the flight did not start");
    for (auto _ : state) b.Frame();
}

void FlightRenderOnly(benchmark::State& state) {
    FlightBench b;
    if (!b.ok) return state.SkipWithError("the flight did not start");
    const int32_t offset = b.flight->currentPanelMode * b.flight->RowHeight();
    Window area;
    area.InitRect(*b.flight->window, {0, forms::kScreenWidth, offset, forms::kScreenHeight - offset}, 1);
    Window view;
    view.InitAligned(area, kAlignCentre, kAlignCentre, 1);
    int32_t n = 0;
    for (auto _ : state) {
        b.Change(++n);
        g_FrameRenderer.RenderFrame(&view, &b.flight->world, &g_ViewSelector);
    }
}

}  // namespace

BENCHMARK(FlightFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FlightFrameStill)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FlightRenderOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
