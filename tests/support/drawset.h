// What every test that draws the 3D shapes into a window of its own starts
// from: a private copy of the demo's installed game with its shapes and
// image maps, the demo's base palette with the blend table made from it in
// force, the span fillers as a frame starts them, a window centred on its
// origin, and the polygon renderer's plain switches.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "3d/imagemap.h"
#include "3d/polyren.h"
#include "3d/shapes.h"
#include "databuild/graphics.h"
#include "databuild/tiles.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "support/fatal.h"
#include "support/files.h"

namespace testdraw {

// A private copy of the demo's installed game as drive C: (and the demo's
// disc in D: when asked), the file manager, the shapes and the image maps
// up; Stop takes them down and removes the copy.
struct DemoCopy {
    std::filesystem::path drive;

    ::testing::AssertionResult Start(const std::string& prefix, bool withDisc = false) {
        namespace fs = std::filesystem;
        static int counter = 0;
        drive = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(drive);
        fs::copy(BRV_BINARY_DIR "/demo/game", drive, fs::copy_options::recursive);
        platform::MachineSettings settings;
        settings.drives[2] = drive.string();
        if (withDisc) {
            settings.drives[3] = BRV_BINARY_DIR "/demo/cd";
            settings.cdLetter = 'D';
        }
        platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        if (!g_FileManager.Init()) return ::testing::AssertionFailure() << "the file manager does not start";
        InitShapesModule();
        InitImageMapModule();
        return ::testing::AssertionSuccess();
    }
    void Stop() {
        DoneImageMapModule();
        DoneShapesModule();
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        platform::TheMachine().SetExitRoutine(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(drive, ec);
    }
};

// The demo's base palette (data/graphics/palette.txt) and tile 2's blend
// table made from it, put in force with fill mode 1 and no smoke.
struct DemoPalette {
    databuild::Palette palette{};
    std::vector<uint8_t> blend;

    ::testing::AssertionResult Use() {
        std::ifstream in(BRV_SOURCE_DIR "/data/graphics/palette.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!databuild::ParsePalette(text.str(), &palette, &error)) return ::testing::AssertionFailure() << error;
        blend = databuild::BlendTile(palette);
        SetBlendTable(blend.data() + 1);
        SetFillMode(1);
        SetSmokeWord(0);
        return ::testing::AssertionSuccess();
    }
};

// A window of width x height pixels at `pixels` (one byte each), its origin
// at the centre, 40 virtual units a pixel.
inline void CentreWindow(Window& w, uint8_t* pixels, int width, int height) {
    w.DrawBase = pixels + (height / 2) * width + width / 2;
    w.BytesPerPixel = 1;
    w.Pitch = static_cast<int16_t>(width);
    w.Left = static_cast<int16_t>(-width / 2);
    w.Right = static_cast<int16_t>(width / 2 - 1);
    w.Top = static_cast<int16_t>(-height / 2);
    w.Bottom = static_cast<int16_t>(height / 2 - 1);
    w.Width = static_cast<int16_t>(width);
    w.Height = static_cast<int16_t>(height);
    w.scaleX = 40;
    w.scaleY = 40;
}

// Back faces culled, the plain clip, no occlusion table, no far limit.
inline void PlainRenderer() {
    g_PolygonRenderer.SetBackFaceCulling(true);
    g_PolygonRenderer.SetExactClipping(false);
    g_PolygonRenderer.UseOcclusionTable(false);
    g_PolygonRenderer.farLimit = 0;
}

}  // namespace testdraw
