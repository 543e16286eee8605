// Presentations per second of each screen library on the video card: a
// 640 x 480 page (320 x 240 for the two VGA libraries, which have no other
// size), drawn once and shown again and again.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "hardware/hardpub.h"
#include "platform/machine.h"
#include "platform/vidcard.h"
#include "support/fmfree.h"

namespace {

// Resets the virtual machine with the demo game as drive C, opens the requested mode, draws the
// page once, then times ShowPage alone; teardown runs in reverse order, and a skipped run still
// frees the screen record and the file manager.
void Present(benchmark::State& state, VideoMode request, bool vga) {
    platform::MachineSettings settings;
    settings.drives[2] = BRV_BINARY_DIR "/demo/game";
    platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
    platform::VideoConfig config;
    // For the VGA libraries the card is offered no 320-wide VESA mode.
    if (vga) std::erase_if(config.modes, [](const platform::VesaMode& m) { return m.width == 320; });
    platform::TheVideoCard().Configure(config);
    InitFileManModule();
    auto* screen = new ScreenRecord;
    g_ScreenRecord = screen;
    g_FileManager.Init();
    g_ScreenRecord = nullptr;
    if (screen->Initialise(request)) {
        // Each row is filled with its own index cut to a byte, so row 300 holds 44.
        for (int y = 0; y < screen->Height; ++y)
            std::fill_n(screen->DrawBase + y * screen->Pitch, screen->Width, static_cast<uint8_t>(y));
        for (auto _ : state) screen->ShowPage();
        state.SetItemsProcessed(state.iterations());
        screen->RestoreMode();
        CodeSlot::Unlock(ScreenCodeSlot());
    } else {
        state.SkipWithError("the mode did not open");
    }
    delete screen;
    testfiles::ReleaseFileManager();
    DoneFileManModule();
}

void Linflip(benchmark::State& s) { Present(s, {640, 480, 8}, false); }
// These three requests differ only in the sign of the width or the depth.
void Bankwin(benchmark::State& s) { Present(s, {-640, 480, 8}, false); }
void Linsolo(benchmark::State& s) { Present(s, {640, 480, -8}, false); }
void Planex(benchmark::State& s) { Present(s, {320, 240, 8}, true); }
void Chunky(benchmark::State& s) { Present(s, {320, 240, -8}, true); }

}  // namespace

BENCHMARK(Linflip);
BENCHMARK(Bankwin);
BENCHMARK(Linsolo);
BENCHMARK(Planex);
BENCHMARK(Chunky);
