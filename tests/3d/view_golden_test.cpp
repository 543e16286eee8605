// Golden images of the view modes on the demo data: the demo aircraft
// flying with a second aircraft as its target and a lorry below, seen
// through the camera routine of each outside mode in the items frame, and
// the sight view's cross in a whole frame.
//
// The expected checksums are tests/3d/golden/views.txt, with a PNG of each
// image beside it; BRV_UPDATE_GOLDEN=1 rewrites both after a deliberate
// change (look at the PNGs before keeping them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/drawtree.h"
#include "3d/imagemap.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/polyren.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "databuild/graphics.h"
#include "databuild/tiles.h"
#include "files/fileman.h"
#include "general/frametim.h"
#include "general/main.h"
#include "graphics/spanfill.h"
#include "platform/display.h"
#include "support/fatal.h"
#include "support/files.h"
#include "support/golden.h"

namespace {

namespace fs = std::filesystem;

const std::string kGoldenFolder = BRV_SOURCE_DIR "/tests/3d/golden";


constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint8_t kSky = 67;
constexpr int32_t kAt = (5 << 20) + 5000;  // where the demo aircraft stands
constexpr int32_t kHeightAbove = 20000;

class ViewGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        drive = fs::temp_directory_path() /
                ("brvview-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(drive);
        fs::copy(BRV_BINARY_DIR "/demo/game", drive, fs::copy_options::recursive);
        platform::MachineSettings settings;
        settings.drives[2] = drive.string();
        platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        ASSERT_TRUE(g_FileManager.Init());
        InitShapesModule();
        InitImageMapModule();

        std::ifstream in(BRV_SOURCE_DIR "/data/graphics/palette.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(databuild::ParsePalette(text.str(), &palette, &error)) << error;
        blend = databuild::BlendTile(palette);
        SetBlendTable(blend.data() + 1);
        SetFillMode(1);
        SetSmokeWord(0);

        pixels.assign(kWidth * kHeight, kSky);
        w = std::make_unique<Window>();
        ScreenRecord& s = *g_ScreenRecord;
        w->SetSharedState({&s.currentFont, &s.mouseCharSet, &s.rampTable[0][0], &s.PaletteChanged, &s.Palette,
                           s.workArea});
        w->DrawBase = pixels.data() + (kHeight / 2) * kWidth + kWidth / 2;
        w->BytesPerPixel = 1;
        w->Pitch = kWidth;
        w->Left = -kWidth / 2;
        w->Right = kWidth / 2 - 1;
        w->Top = -kHeight / 2;
        w->Bottom = kHeight / 2 - 1;
        w->Width = kWidth;
        w->Height = kHeight;
        w->scaleX = 40;
        w->scaleY = 40;
        g_PolygonRenderer.SetBackFaceCulling(true);
        g_PolygonRenderer.SetExactClipping(false);
        g_PolygonRenderer.UseOcclusionTable(false);
        g_PolygonRenderer.FreeBuffer();
        g_PolygonRenderer.farLimit = 0;

        g_FrameRenderer.Start3D();
        g_FrameRenderer.blendTable = blend.data() + 1;
        g_LandscapeRenderer.hazeEnd = INT32_MAX;
        g_LandscapeRenderer.cloudBase = LandscapeRenderer::kHighCloudBase;
        g_Career.live = CareerRecord{};
    }
    void TearDown() override {
        g_FrameRenderer.Stop3D();
        grid.DeleteAllItems();
        g_PolygonRenderer.FreeBuffer();
        g_PolygonRenderer.window = nullptr;
        g_ShapeManager.holds = 0;
        DoneImageMapModule();
        DoneShapesModule();
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        SetBlendTable(nullptr);
        SetFillMode(1);
        g_Career.live = CareerRecord{};
        platform::TheMachine().SetExitRoutine(nullptr);
        std::error_code ec;
        fs::remove_all(drive, ec);
        g_ShapeInterpreter.ticks = 0;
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
        testgolden::CheckImage(image, name, kGoldenFolder, "views.txt");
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

    fs::path drive;
    databuild::Palette palette{};
    std::vector<uint8_t> blend;
    std::vector<uint8_t> pixels;
    std::unique_ptr<Window> w;
    SectorGrid grid;
    ViewSelector view;
};

// The scene: the player's aircraft heading north-east and climbing a
// little, its target ahead to the right, a lorry on the ground below.
TEST_F(ViewGoldenTest, OutsideModes) {
    Aircraft* own = AddAircraft(kAt, kHeightAbove, kAt, 0x2000);
    own->pitch = 0x0200;
    own->vx = 2000;
    own->vz = 2000;
    own->vy = 150;
    Aircraft* aim = AddAircraft(kAt + 2500, kHeightAbove + 300, kAt + 4000, 0x1000, 0x0800);
    AddItem(100, kAt - 300, kHeightAbove - 900, kAt + 400);
    struct Row {
        const char* name;
        uint8_t mode;
    };
    const Row rows[] = {{"view_chase", 2}, {"view_orbit", 3}, {"view_reverse", 4}, {"view_fixed_a", 5},
                        {"view_fixed_b", 6}, {"view_pass_by", 7}, {"view_flight_path", 8}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::fill(pixels.begin(), pixels.end(), kSky);
        view.AttachToPlayer(own);
        view.smoothing = 0;
        view.target = aim;
        view.viewTarg = ViewSelector::kEnemyTarget;
        view.InstallMode(r.mode);
        view.CopyTicks();
        view.RunCamera();
        ASSERT_EQ(view.viewMode, r.mode);
        g_FrameRenderer.RenderItemsFrame(w.get(), &grid, &view);
        Check(r.name);
    }
}

// The sight view: from the aircraft with its attitude, the cross drawn over
// the frame.
TEST_F(ViewGoldenTest, SightCross) {
    Aircraft* own = AddAircraft(kAt, kHeightAbove, kAt, 0x0000);
    AddAircraft(kAt + 100, kHeightAbove + 50, kAt + 3000, 0x4000);
    view.AttachToPlayer(own);
    view.InstallMode(ViewSelector::kSightMode);
    g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
    EXPECT_EQ(view.x, own->x);
    Check("view_sight");
}

}  // namespace
