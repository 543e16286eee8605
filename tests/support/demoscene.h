// The 3D golden tests' scene: a private copy of the demo's installed game
// on drive C:, its shapes and image maps, a 640 x 480 window in the demo's
// base palette with the origin at its centre, and a sector grid with a
// view. Derived fixtures add the demo aircraft and other items and compare
// the window with a golden image of tests/3d/golden.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/drawtree.h"
#include "3d/imagemap.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "3d/polyren.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "databuild/graphics.h"
#include "databuild/tiles.h"
#include "files/fileman.h"
#include "general/frametim.h"
#include "general/main.h"
#include "graphics/spanfill.h"
#include "platform/display.h"
#include "support/drawset.h"
#include "support/fatal.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/viewarea.h"

#include <utility>

namespace testscene {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint8_t kSky = 67;
constexpr int32_t kAt = (5 << 20) + 5000;  // where the demo aircraft stands
constexpr int32_t kHeightAbove = 20000;

class DemoSceneTest : public ::testing::Test {
protected:
    DemoSceneTest(std::string prefix, std::string sums, bool withDisc = false)
        : prefix_(std::move(prefix)), sums_(std::move(sums)), withDisc_(withDisc) {}

    void SetUp() override {
        // What the scenes change of the engine's settings goes back after.
        savedSettings_ = g_Settings;
        savedHaze_ = {g_LandscapeRenderer.hazeEnd, g_LandscapeRenderer.cloudBase};
        g_ShapeInterpreter.ticks = 0;  // the shapes' clock starts with the scene
        savedTimer_ = g_FrameTimer;
        g_FrameTimer = FrameTimer{};  // the frame's ticks turn the propellers: as the program starts
        ASSERT_TRUE(demo.Start(prefix_, withDisc_));
        drive = demo.drive;

        ASSERT_TRUE(colours.Use());

        pixels.assign(kWidth * kHeight, kSky);
        w = std::make_unique<Window>();
        ScreenRecord& s = *g_ScreenRecord;
        w->SetSharedState({&s.currentFont, &s.mouseCharSet, &s.rampTable[0][0], &s.PaletteChanged, &s.Palette,
                           s.workArea});
        testdraw::CentreWindow(*w, pixels.data(), kWidth, kHeight);
        testdraw::PlainRenderer();
        g_PolygonRenderer.FreeBuffer();

        g_FrameRenderer.Start3D();
        // The tint counters live from program start: each test starts anew.
        std::fill(std::begin(g_LandscapeRenderer.tintCounters), std::end(g_LandscapeRenderer.tintCounters), 0);
        g_FrameRenderer.blendTable = blend.data() + 1;
        g_LandscapeRenderer.hazeEnd = INT32_MAX;
        g_LandscapeRenderer.cloudBase = LandscapeRenderer::kHighCloudBase;
        g_Career.live = CareerRecord{};
        CentreLandscapeAreaOn(kAt, kAt);
    }
    void TearDown() override {
        g_LandscapeStreamer = LandscapeStreamer{};
        g_FrameRenderer.Stop3D();
        // The grid and the blend table are this fixture's: nothing may point at them after.
        g_FrameRenderer.grid = nullptr;
        g_FrameRenderer.blendTable = nullptr;
        grid.DeleteAllItems();
        g_PolygonRenderer.FreeBuffer();
        g_PolygonRenderer.window = nullptr;
        g_ShapeManager.holds = 0;
        demo.Stop();
        SetBlendTable(nullptr);
        SetFillMode(1);
        g_Career.live = CareerRecord{};
        g_ShapeInterpreter.ticks = 0;
        g_Settings = savedSettings_;
        std::tie(g_LandscapeRenderer.hazeEnd, g_LandscapeRenderer.cloudBase) = savedHaze_;
        g_FrameTimer = savedTimer_;
    }

    Aircraft* AddAircraft(int32_t x, int32_t y, int32_t z, uint16_t heading, uint16_t roll = 0) {
        auto* a = new Aircraft;
        a->shape = 130;
        a->x = x;
        a->y = y;
        a->z = z;
        a->heading = heading;
        a->pitch = 0;
        a->roll = roll;
        a->itemType = &ItemTypeOf(0);
        grid.AddToSector(a);
        return a;
    }
    ShapeItem* AddItem(int16_t shape, int32_t x, int32_t y, int32_t z) {
        auto* item = new ShapeItem;
        item->shape = shape;
        item->x = x;
        item->y = y;
        item->z = z;
        grid.AddToSector(item);
        return item;
    }

    void CheckImage(const std::string& name, const platform::Image& image) {
        testgolden::CheckImage(image, name, BRV_SOURCE_DIR "/tests/3d/golden", sums_);
    }
    // The window in the demo's base palette.
    void Check(const std::string& name) {
        platform::Image image;
        image.Resize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t c = pixels[static_cast<size_t>(y * kWidth + x)];
                for (int k = 0; k < 3; ++k) image.At(x, y)[k] = palette[static_cast<size_t>(c * 3 + k)];
            }
        CheckImage(name, image);
    }

    testdraw::DemoCopy demo;
    fs::path drive;  // the copy's folder
    testdraw::DemoPalette colours;
    databuild::Palette& palette = colours.palette;
    std::vector<uint8_t>& blend = colours.blend;
    std::vector<uint8_t> pixels;
    std::unique_ptr<Window> w;
    SectorGrid grid;
    ViewSelector view;

private:
    std::string prefix_;
    std::string sums_;
    bool withDisc_;
    SettingsRecord savedSettings_{};
    std::pair<int32_t, int32_t> savedHaze_;  // the haze's end and the cloud base
    FrameTimer savedTimer_;
};

}  // namespace testscene
