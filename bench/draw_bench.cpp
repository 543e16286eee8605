// The drawing code: pixels per second of each span-filler kind in fill
// modes 1, 2 and 4 (spans of 200 pixels into a 640-pixel page), and the
// demo's title picture drawn at 640 x 480, pictures per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/picture.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "support/fmfree.h"

namespace draw_bench {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSpan = 200;

// A screen record over a plain 640 x 480 page.
struct Page {
    // The page is filled with 0x40 at one byte per pixel, and its pitch equals its width, so row r
    // starts r * kWidth bytes into memory.
    Page() : memory(static_cast<size_t>(kWidth) * kHeight, 0x40) {
        screen.DrawBase = memory.data();
        screen.BytesPerPixel = 1;
        screen.Pitch = kWidth;
        screen.Width = kWidth;
        screen.Height = kHeight;
        screen.Right = kWidth - 1;
        screen.Bottom = kHeight - 1;
        screen.scaleX = screen.scaleY = 40;
    }
    ScreenRecord screen;
    std::vector<uint8_t> memory;
};

void Spans(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int16_t mode = static_cast<int16_t>(state.range(1));
    platform::TheMachine().Reset(platform::MachineSettings{}, platform::ClockKind::Virtual);
    Page page;
    // The blend table averages its two index bytes: entry a * 256 + b holds (a + b) / 2, so a = 10
    // and b = 21 give 15.
    std::vector<uint8_t> blend(65536);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) blend[static_cast<size_t>(a * 256 + b)] = static_cast<uint8_t>((a + b) / 2);
    SetBlendTable(blend.data());
    // The image is one header byte followed by 64 x 64 texels, each i * 7 cut to a byte, so i = 40
    // gives 280 - 256 = 24.
    std::vector<uint8_t> image(1 + 64 * 64);
    image[0] = 0x66;
    for (size_t i = 1; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
    page.screen.SetTexture(image.data());
    page.screen.SetColour(100);
    SetFillMode(mode);
    SpanFill fill = page.screen.SpanFiller(kind);
    // Edges are in 16.16 fixed point: the left edge is at x = 20 and the right at 219, so one span
    // fills 200 pixels.
    SpanEdge left{20 << 16, 0, 0, 0, 2 << 16}, right{(20 + kSpan - 1) << 16, 0, 63 << 16, 40 << 16, 13 << 16};
    int row = 0;
    for (auto _ : state) {
        fill(page.memory.data() + row * kWidth, &left, &right);
        // Each iteration writes the next of the 480 rows, and ClobberMemory keeps the compiler
        // from dropping the writes.
        row = (row + 1) % kHeight;
        benchmark::ClobberMemory();
    }
    // Each span counts 200 items, so the items rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * kSpan);
    state.SetLabel("pixels");
    // Mode 1 and no blend table are put back, because the blend vector is freed on return and
    // later benchmarks share these settings.
    SetFillMode(1);
    SetBlendTable(nullptr);
}

void Pictures(benchmark::State& state) {
    platform::MachineSettings settings;
    settings.drives[2] = BRV_BINARY_DIR "/demo/game";
    platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
    InitFileManModule();
    {
        Page page;
        // The screen record points at this page only while the file manager starts up; the page
        // lives in this block, which closes before the file manager is released.
        g_ScreenRecord = &page.screen;
        g_FileManager.Init();
        g_ScreenRecord = nullptr;
        // The picture block is loaded once, outside the loop, so only the drawing is timed.
        FileBlock title(0x650D);
        for (auto _ : state) {
            // The row is reset before every draw, so each draw starts from the same cached-row
            // value.
            page.screen.cachedRow = 1000000;
            DrawIffPicture(page.screen, title.Data(), title.Size());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations());
        state.SetLabel("pictures");
    }
    testfiles::ReleaseFileManager();
    DoneFileManModule();
}

// The product gives 10 kinds times 3 modes, or 30 runs.
BENCHMARK(Spans)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 4}})->ArgNames({"kind", "mode"});
BENCHMARK(Pictures);

}  // namespace
