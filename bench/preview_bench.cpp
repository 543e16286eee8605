// One frame of the mission set-up's 3D view: the set-up picture under the
// view and the items frame of the demo aircraft turning on the preview
// battlefield, at 640 x 480 in 8 bits. It should stay under a millisecond.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "3d/imagemap.h"
#include "3d/shapes.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/frametim.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "hardware/hardpub.h"
#include "platform/machine.h"
#include "screens/setup/preview.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/forms.h"

namespace {

struct PreviewBench {
    PreviewBench() {
        benchdemo::StartDemo();  // the disc in D: holds the landscape's code tables
        screen = g_ScreenRecord;
        ok = screen->Initialise({640, 480, 8});
        if (!ok) return;
        InitTextModule();
        InitFormsModule();
        InitImageMapModule();
        g_GameMode = 0;
        NewCareer();
        g_FrameTimer.frameTicks = 16;  // the model turns
        sheet = static_cast<PreviewSheet*>(NewPreviewSheet({0, 5520}, {19200, 13200}, values));
    }
    ~PreviewBench() {
        if (ok) {
            delete sheet;
            DoneImageMapModule();
            DoneFormsModule();
            DoneTextModule();
            screen->RestoreMode();
            CodeSlot::Unlock(ScreenCodeSlot());
        }
        benchdemo::StopDemo();
    }
    ScreenRecord* screen = nullptr;
    PreviewSheet* sheet = nullptr;
    int32_t values[preview::kValues] = {1, 2, 3, 0, 1, 2};
    bool ok = false;
};

void BM_PreviewFrame(benchmark::State& state) {
    PreviewBench b;
    if (!b.ok) return state.SkipWithError("the mode did not open");
    for (auto _ : state) PreviewSheet::DrawFrame(b.sheet, nullptr);
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
