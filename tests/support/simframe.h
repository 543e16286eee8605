// The flight's screen on the simulation harness: a window of 640 x 480 in
// 8 bits over the harness's own pixels, sharing the screen record's palette
// and ramp table as the flight sheet's 3D element does, into which whole
// frames are drawn with every step of the frame renderer through the view
// object. The image comes out in the palette the frame chose (the time of
// day, the weather), as the card would show it.
//
// The world (simworld.h) must have its 3D started. World ticks are the
// harness's own: a frame runs none of its own (the frame timer holds the
// next one off), so a run is the same whatever the frames cost.
//
// No GoogleTest here: the benchmarks use it too.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/imagemap.h"
#include "H/wrap.h"
#include "3d/viewsel.h"
#include "general/frametim.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"
#include "platform/display.h"
#include "support/simworld.h"

namespace testsim {

class SimFrame {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int16_t kScale = 40;  // virtual units a pixel at 640 across

    explicit SimFrame(SimWorld& world) : world_(world) {
        ScreenRecord& s = *g_ScreenRecord;
        window.SetSharedState(
            {&s.currentFont, &s.mouseCharSet, &s.rampTable[0][0], &s.PaletteChanged, &s.Palette, s.workArea});
        window.DrawBase = pixels.data() + (kHeight / 2) * kWidth + kWidth / 2;
        window.BytesPerPixel = 1;
        window.Pitch = kWidth;
        window.Left = -kWidth / 2;
        window.Right = kWidth / 2 - 1;
        window.Top = -kHeight / 2;
        window.Bottom = kHeight / 2 - 1;
        window.Width = kWidth;
        window.Height = kHeight;
        window.scaleX = window.scaleY = kScale;
        SetFillMode(1);
        SetSmokeWord(0);
    }
    ~SimFrame() {
        // The fade and the tint live in the span filler, past this window.
        uint8_t none = 0;
        window.SwapFadeLevel(&none);
        none = 0;
        window.SwapTintLevel(&none);
    }
    SimFrame(const SimFrame&) = delete;
    SimFrame& operator=(const SimFrame&) = delete;

    // One frame through the view object; the window is cleared to `clear`
    // first, so a pixel no step paints shows as that colour.
    void Draw(uint8_t clear = 0) {
        FrameTimer& t = g_FrameTimer;
        t.frameTicks = static_cast<uint16_t>(t.totalTicks - lastFrame_);
        lastFrame_ = t.totalTicks;
        t.frameBase = t.TickCount();
        t.dueWord = kTicksPerStep;  // no tick is due within the frame
        std::fill(pixels.begin(), pixels.end(), clear);
        g_FrameRenderer.RenderFrame(&window, &world_.grid, &g_ViewSelector);
    }

    // The window as the card shows it, in the frame's palette.
    platform::Image Image() const {
        const uint8_t* p = g_ScreenRecord->Palette;
        platform::Image image;
        image.Resize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t c = pixels[static_cast<size_t>(y * kWidth + x)];
                for (int k = 0; k < 3; ++k) image.At(x, y)[k] = p != nullptr ? p[c * 3 + k] : c;
            }
        return image;
    }
    long Count(uint8_t colour) const { return static_cast<long>(std::count(pixels.begin(), pixels.end(), colour)); }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kWidth * kHeight), 0);
    Window window;

private:
    SimWorld& world_;
    uint32_t lastFrame_ = g_FrameTimer.totalTicks;
};

// A view that stays where it is put: no camera routine moves it.
inline void FixView(int32_t x, int32_t y, int32_t z, uint16_t heading, int16_t pitchUp) {
    ViewSelector& v = g_ViewSelector;
    v.followed = nullptr;
    v.viewMode = ViewSelector::kChaseMode;
    v.cameraRoutine = [](ViewSelector&) {};
    v.x = x, v.y = y, v.z = z;
    // The eye's angles turn the other way: a positive eye pitch looks down.
    v.heading = wrap::U16(-static_cast<int32_t>(heading));
    v.pitch = wrap::U16(-static_cast<int32_t>(pitchUp));
    v.roll = 0;
}

// After a run of frames: the view back to a plain chase view at the
// origin, the frame timer as it was before, the shapes' clock at 0 and the
// image maps given back, so the next test starts as the first did.
inline void EndFrameRun(const FrameTimer& savedTimer) {
    ViewSelector& v = g_ViewSelector;
    v.cameraRoutine = nullptr;
    v.viewMode = ViewSelector::kChaseMode;
    v.x = v.y = v.z = 0;
    v.heading = v.pitch = v.roll = 0;
    g_FrameTimer = savedTimer;
    g_ShapeInterpreter.ticks = 0;
    DoneImageMapModule();
}

}  // namespace testsim
