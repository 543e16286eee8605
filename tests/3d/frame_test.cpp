// The frame renderer: the depth fade, the item pass (range, pyramid, UID
// band, the own aircraft in the cockpit, settling on the ground, node kinds,
// composite branches and slices), the cockpit passes, the sun and the
// time-of-day palette.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/drawtree.h"
#include "3d/landscap.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/landfile.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "general/frametim.h"
#include "support/drawset.h"
#include "support/interp.h"

namespace frame_test {

using testshapes::Bytes;
using testshapes::Cat;
using testshapes::Op;
using testshapes::W;
using testinterp::Colour256;
using testinterp::Long;
using testinterp::Point;
using testinterp::Polygon;
using testinterp::Ret;

constexpr int32_t kBase = 5 << 20;  // the eye stands in sector (5, 5)

// A square of colour c across the view, `half` units either side, at z in
// shape units; its two sides both drawn.
Bytes Square(int colour, int x0, int y0, int x1, int y1, int z = 100) {
    return Cat({Point(0, x0, y0, z), Point(1, x0, y1, z), Point(2, x1, y1, z), Point(3, x1, y0, z),
                Colour256(colour), Polygon({0, 1, 2, 3}), Polygon({3, 2, 1, 0}), Ret()});
}

class FrameTest : public testfiles::FileSystemTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        FileSystemTest::SetUp();
        std::string files = testshapes::ShapeFiles();
        char line[32];
        for (int n : {40, 41, 42, 60, 126, 150, 151, 152, 153}) {
            std::snprintf(line, sizeof line, "%04X S%d.SHP\n", 0x6F00 + n, n);
            files += line;
        }
        files += "97F7 M247.MAP\n";
        WriteTree(testshapes::ShapeTree(), files, root_ / "tree");
        std::filesystem::copy(root_ / "tree" / "game", Drive('C'), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(g_FileManager.Init());
        InitShapesModule();
        InitImageMapModule();

        ASSERT_TRUE(colours.Use());
        OpenWindow();
        testdraw::PlainRenderer();
        g_PolygonRenderer.FreeBuffer();

        for (int n : {40, 41, 42, 126}) WriteShape(n, testshapes::Shape(Square(30 + n, -50, -50, 50, 50)));
        WritePaletteMap();
        g_Settings = SettingsRecord{};
        g_Career.live = CareerRecord{};
        SetCareer(21600, 72000, 0);
        g_FrameTimer.totalTicks = 0;

        g_FrameRenderer.Start3D();
        g_FrameRenderer.blendTable = blend.data() + 1;
        g_LandscapeRenderer.hazeEnd = INT32_MAX;
        g_LandscapeRenderer.cloudBase = LandscapeRenderer::kHighCloudBase;
        g_LandscapeRenderer.insideCloud = 0;
        g_FrameRenderer.aboveCloud = 0;  // a flight before may have left its eye above the cloud
        view.x = kBase + 1000;
        view.y = 10000;
        view.z = kBase + 1000;
        view.heading = view.pitch = view.roll = 0;
        view.viewMode = 2;
        view.ownItem = nullptr;
        view.cameraRoutine = [](ViewSelector&) {};  // the tests place the camera themselves
    }
    void TearDown() override {
        g_FrameRenderer.Stop3D();
        g_FrameRenderer.flags = 0;
        g_FrameRenderer.compassRequest = 0;
        // The grid and the blend table are this fixture's: nothing may point at them after.
        g_FrameRenderer.grid = nullptr;
        g_FrameRenderer.blendTable = nullptr;
        grid.DeleteAllItems();
        g_PolygonRenderer.FreeBuffer();
        g_PolygonRenderer.window = nullptr;
        g_ShapeManager.holds = 0;
        DoneImageMapModule();
        DoneShapesModule();
        SetBlendTable(nullptr);
        SetFillMode(1);
        g_Settings = SettingsRecord{};
        g_Career.live = CareerRecord{};
        FileSystemTest::TearDown();
    }

    // A window whose origin is its centre, sharing the screen record's
    // palette.
    void OpenWindow() {
        w = std::make_unique<Window>();
        ScreenRecord& s = *g_ScreenRecord;
        w->SetSharedState({&s.currentFont, &s.mouseCharSet, &s.rampTable[0][0], &s.PaletteChanged, &s.Palette,
                           s.workArea});
        pixels.assign(kWidth * kHeight, 0);
        testdraw::CentreWindow(*w, pixels.data(), kWidth, kHeight);
        w->virtualX = -kWidth / 2 * 40;
        w->virtualY = -kHeight / 2 * 40;
        w->virtualWidth = kWidth * 40;
        w->virtualHeight = kHeight * 40;
    }
    uint8_t& At(int x, int y) { return w->DrawBase[y * w->Pitch + x]; }
    int Count(uint8_t c) const {
        int n = 0;
        for (uint8_t p : pixels) n += p == c;
        return n;
    }
    void Clear() { std::fill(pixels.begin(), pixels.end(), 0); }

    void WriteShape(int n, const Bytes& bytes) {
        g_ShapeManager.holds = 0;
        g_ShapeManager.FreeAll();
        g_FileManager.FreeMemory(SIZE_MAX);
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "SHAPES" / ("S" + std::to_string(n) + ".SHP"),
                              testshapes::Str(bytes));
    }

    // Image map 247: phase p stores every colour as (blue, red, green) =
    // (16p + 128, 16p, 16p + 64); colour 201 is (200, 180, 190) and colour
    // 250 (50 + p, 30 + p, 40 + p) in every phase.
    void WritePaletteMap() {
        Bytes b{kPaletteMapSize};
        b.resize(1 + 4096, 0);
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 256; ++c) {
                uint8_t* at = b.data() + 1 + p * 768 + c * 3;
                at[0] = static_cast<uint8_t>(16 * p + 128);
                at[1] = static_cast<uint8_t>(16 * p);
                at[2] = static_cast<uint8_t>(16 * p + 64);
                if (c == 201) at[0] = 200, at[1] = 180, at[2] = 190;
                if (c == 250) at[0] = static_cast<uint8_t>(50 + p), at[1] = static_cast<uint8_t>(30 + p),
                              at[2] = static_cast<uint8_t>(40 + p);
            }
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "MAPS" / "M247.MAP", testshapes::Str(b));
    }

    void SetCareer(int32_t sunrise, int32_t sunset, int16_t sky) {
        ByteView v = g_Career.live.Bytes();
        v.SetU32(career::kDaylightStart, static_cast<uint32_t>(sunrise));
        v.SetU32(career::kDaylightEnd, static_cast<uint32_t>(sunset));
        v.SetU32(career::kSunValue, 0);
        v.SetU16(career::kSkyCode, static_cast<uint16_t>(sky));
    }

    ShapeItem* AddItem(int16_t shape, int32_t dx, int32_t dy, int32_t dz, uint16_t uid = 1) {
        auto* item = new ShapeItem;
        item->shape = shape;
        item->x = view.x + dx;
        item->y = view.y + dy;
        item->z = view.z + dz;
        item->SetUid(uid);
        grid.AddToSector(item);
        return item;
    }

    // The item pass alone, from the view as it stands.
    void ItemPass(bool cockpit = false) {
        g_FrameRenderer.SetUpEye(w.get(), &grid, &view);
        g_FrameRenderer.DrawItems(&view, cockpit);
    }
    std::vector<DrawNode*> Nodes() const {
        std::vector<DrawNode*> out;
        Collect(g_FrameRenderer.tree->root, out);
        return out;
    }
    static void Collect(DrawNode* n, std::vector<DrawNode*>& out) {
        for (; n != nullptr; n = n->lower) {
            Collect(n->higher, out);
            out.push_back(n);
        }
    }

    testdraw::DemoPalette colours;
    databuild::Palette& palette = colours.palette;
    std::vector<uint8_t>& blend = colours.blend;
    std::vector<uint8_t> pixels;
    std::unique_ptr<Window> w;
    SectorGrid grid;
    ViewSelector view;
};

// --- The depth fade ----------------------------------------------------------------------

TEST(DepthFadeTest, Cases) {
    struct Row {
        int32_t v, lo, hi, fade;
    };
    const Row rows[] = {
        {100, 100, 200, 0},                 // at lo
        {200, 100, 200, 255},               // at hi
        {150, 100, 200, 128},               // half way
        {99, 100, 200, 0},
        {1000000000, 0, 2000000000, 128},   // past 8388606: the divisor is shifted instead
        {8388607, 0, 8388608 * 2, 127},
        // A difference that wraps past the signed limit comes out negative:
        // bit 15 set gives 0.
        {263530028, -2122963135, 1327745768, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        EXPECT_EQ(FrameRenderer::DepthFade(r.v, r.lo, r.hi), r.fade);
    }
}

// --- The item pass ------------------------------------------------------------------------

TEST_F(FrameTest, RangeAndPyramid) {
    struct Row {
        int32_t dx, dy, dz;
        bool drawn;
    };
    const Row rows[] = {
        {0, 0, 400000, true},      // exactly the range
        {0, 0, 400001, false},
        {1000, 0, 1000, true},     // |x| = z: on the pyramid's edge
        {-1000, 0, 1000, true},
        {1001, 0, 1000, false},
        {0, 1001, 1000, false},    // |y| > z: above the eye
        {0, -1001, 1000, false},
        {0, 0, -5000, false},      // behind
        {0, 0, 0, false},          // at the eye: nearer than the near plane
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dx << " " << r.dy << " " << r.dz);
        grid.DeleteAllItems();
        AddItem(40, r.dx, r.dy, r.dz);
        ItemPass();
        EXPECT_EQ(g_FrameRenderer.tree->count, r.drawn ? 1 : 0);
    }
}

TEST_F(FrameTest, TheHazeEndLimitsAllButAircraft) {
    g_LandscapeRenderer.hazeEnd = 5000;
    AddItem(40, 0, 0, 4000);
    AddItem(40, 0, 0, 6000);
    auto* aircraft = new Aircraft;
    aircraft->shape = 41;
    aircraft->x = view.x;
    aircraft->y = view.y;
    aircraft->z = view.z + 9000;
    aircraft->heading = aircraft->pitch = aircraft->roll = 0;
    grid.AddToSector(aircraft);
    ItemPass();
    std::vector<DrawNode*> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->item, aircraft);
    EXPECT_EQ(g_LandscapeRenderer.hazeEnd, 5000);  // restored
}

TEST_F(FrameTest, TheUidBandNeedsItsDetailBit) {
    for (uint16_t uid : {767, 768, 1000, 1151, 1152}) AddItem(40, 0, 0, 2000 + uid, uid);
    ItemPass();
    EXPECT_EQ(g_FrameRenderer.tree->count, 2);
    g_Settings.detailSetC = 0x40;
    ItemPass();
    EXPECT_EQ(g_FrameRenderer.tree->count, 5);
}

TEST_F(FrameTest, TheNineSectorsAroundTheEyeWrapAtTheGridsEdge) {
    view.x = 500;  // sector 0: the western neighbours are sector 31
    view.z = 500;
    view.heading = 0x4000;  // looking along -x
    AddItem(40, -3000, 0, 0);
    AddItem(40, -1 - (2 << 20), 0, 0);  // two sectors away: not visited
    ItemPass();
    EXPECT_EQ(g_FrameRenderer.tree->count, 1);
}

TEST_F(FrameTest, TheOwnAircraftIsLeftToTheCockpit) {
    auto* own = new Aircraft;
    own->shape = 41;
    own->x = view.x;
    own->y = view.y;
    own->z = view.z + 3000;
    own->heading = own->pitch = own->roll = 0;
    grid.AddToSector(own);
    view.ownItem = own;
    ItemPass(true);
    EXPECT_EQ(g_FrameRenderer.tree->count, 0);
    ItemPass(false);
    EXPECT_EQ(g_FrameRenderer.tree->count, 1);
}

TEST_F(FrameTest, AnItemAtAltitudeZeroIsSettledOnce) {
    ShapeItem* item = AddItem(40, 0, -view.y, 3000);
    ASSERT_EQ(item->y, 0);
    uint8_t* cache = g_LandscapeRenderer.altitudeCache;
    ASSERT_NE(cache, nullptr);
    std::memset(cache + 1, 10, 65536);  // the ground at 1280 everywhere
    ItemPass();
    EXPECT_EQ(item->y, 1280);
    EXPECT_NE(item->animData, nullptr);  // given its state when first drawn
    std::memset(cache + 1, 20, 65536);
    ItemPass();
    EXPECT_EQ(item->y, 1280);
}

TEST_F(FrameTest, NodeKindsAndAttitudeByTypeCode) {
    struct Row {
        uint8_t code;
        int16_t kind;
        bool pitch, roll;
    };
    const Row rows[] = {
        {2, 5, false, false}, {3, 6, false, false}, {4, 6, true, false},  {5, 6, true, true},
        {8, 6, true, true},   {9, 5, false, false}, {10, 6, true, true}, {12, 6, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int{r.code});
        grid.DeleteAllItems();
        auto* item = new Aircraft;  // every field there; the type code says which count
        item->SetTypeCode(r.code);
        item->shape = 40;
        item->x = view.x;
        item->y = view.y;
        item->z = view.z + 3000;
        item->heading = 0x1000;
        item->pitch = 0x0200;
        item->roll = 0x0300;
        grid.AddToSector(item);
        ItemPass();
        std::vector<DrawNode*> nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u);
        const DrawNode& n = *nodes[0];
        EXPECT_EQ(n.kind, r.kind);
        EXPECT_EQ(n.heading, r.kind == 6 ? 0x1000 : 0);
        EXPECT_EQ(n.pitch, r.pitch ? 0x0200 : 0);
        EXPECT_EQ(n.roll, r.roll ? 0x0300 : 0);
        // Transients sort by a radius of 1000, the rest by their shape's size.
        EXPECT_NEAR(n.depthKey, 3000 - (r.code == 8 ? 1000 : 10 * 16), 1);
        EXPECT_NE(n.animData, nullptr);
        item->SetTypeCode(12);  // deleted as what it was built as
    }
}

// A composite's depth branches: near, both parts; far, the second only, its
// slice after the first part's.
TEST_F(FrameTest, CompositeBranchesAndSlices) {
    auto between = [](int target, int64_t lo, int64_t hi) { return Op(93, Cat({W({target}), Long(lo), Long(hi)})); };
    auto part = [](int shape, int32_t x, int y, int32_t z) {
        return Op(12, Cat({W({shape}), Long(x), W({y}), Long(z), Bytes{0}}));
    };
    Bytes code = Cat({between(44, 0, 5000), between(58, 5000, 2147483647), part(41, 0, 0, 0),
                      part(42, 300, 40, 0), Ret()});
    testshapes::Header h;
    h.classByte = 0xC0;
    WriteShape(60, testshapes::Shape(code, h));
    ShapeItem* item = AddItem(60, 0, 0, 3000);
    ItemPass();
    std::vector<DrawNode*> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    int32_t firstSize = g_ShapeInterpreter.AnimDataSize(41);
    for (DrawNode* n : nodes) {
        EXPECT_EQ(n->item, item);
        EXPECT_EQ(n->partSlice, n->shape == 41 ? 0 : firstSize);
    }
    EXPECT_EQ(item->shape, 60);  // restored after the parts

    grid.DeleteAllItems();
    AddItem(60, 0, 0, 9000);
    ItemPass();
    nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->shape, 42);
    EXPECT_EQ(nodes[0]->partSlice, firstSize);
    // The part's offset is not turned by the item: 300 to the right.
    EXPECT_GT(nodes[0]->x, 0);

    // Parts before any selected branch draw nothing.
    WriteShape(60, testshapes::Shape(Cat({part(41, 0, 0, 0), between(47, 0, 100000), Ret()}), h));
    grid.DeleteAllItems();
    AddItem(60, 0, 0, 3000);
    ItemPass();
    EXPECT_EQ(g_FrameRenderer.tree->count, 0);
}

// --- Frames ---------------------------------------------------------------------------------

// More visible items than the pool holds, over many frames: the nearest are
// drawn and no snapshot is lost (LeakSanitizer watches).
TEST_F(FrameTest, MoreItemsThanNodesKeepTheNearest) {
    for (int i = 0; i < 1100; ++i) AddItem(40, (i % 10) * 40 - 200, 0, 1000 + i * 10);
    for (int frame = 0; frame < 3; ++frame) {
        ItemPass();
        EXPECT_EQ(g_FrameRenderer.tree->count, 1024);
        int32_t largest = 0;
        for (DrawNode* n : Nodes()) largest = std::max(largest, n->depthKey);
        EXPECT_LT(largest, 1000 + 1024 * 10 - 160);
        g_FrameRenderer.Flush();
        g_FrameRenderer.FreeEye();
    }
    ItemPass();  // these snapshots go with the tree at Stop3D
}

TEST_F(FrameTest, ItemsFrameDrawsFarToNear) {
    AddItem(40, 150, 0, 500);
    AddItem(41, 0, 0, 300);
    g_FrameRenderer.RenderItemsFrame(w.get(), &grid, &view);
    EXPECT_EQ(At(0, 0), 30 + 41);
    EXPECT_GT(Count(30 + 40), 0);
}

// The cockpit: the mask from the item type's fourth shape (view mode 0),
// its occlusion table, redrawn only when the orientation sums change; the
// overlay on top; the aircraft's own state block shared, not freed.
TEST_F(FrameTest, CockpitMaskAndOverlay) {
    WriteShape(153, testshapes::Shape(Cat({Point(0, -500, -500, 100), Point(1, -500, 0, 100), Point(2, 500, 0, 100),
                                           Point(3, 500, -500, 100), Colour256(254), Polygon({0, 1, 2, 3}),
                                           Polygon({3, 2, 1, 0}), Ret()})));
    WriteShape(151, testshapes::Shape(Square(77, -5, -5, 5, 5)));
    ItemType type{};
    type.cockpitShapes[0] = 150;
    type.cockpitShapes[1] = 151;
    type.cockpitShapes[2] = 152;
    type.cockpitShapes[3] = 153;
    auto* own = new Aircraft;
    own->shape = 41;
    own->x = view.x;
    own->y = view.y;
    own->z = view.z;
    own->heading = 0x0100;
    own->pitch = own->roll = 0;
    own->itemType = &type;
    own->animData = NewAnimBlock(113);
    uint8_t* block = own->animData;
    grid.AddToSector(own);
    view.ownItem = own;
    view.viewMode = 0;
    view.heading = 0x0100;

    g_FrameRenderer.SetUpEye(w.get(), &grid, &view);
    g_FrameRenderer.DrawOwnAircraft(&view, true);
    int masked = Count(254);
    EXPECT_GT(masked, 0);
    ASSERT_TRUE(g_PolygonRenderer.occlusionFilled);
    EXPECT_EQ(g_PolygonRenderer.occlusionKey[0], 0x0200);
    // Column 0: the rows below the horizon are the mask's; the table's
    // bottom limit is the last open row.
    int32_t bottom;
    std::memcpy(&bottom, g_PolygonRenderer.buffer + (kWidth / 2) * 8 + 4, 4);
    EXPECT_EQ(At(0, bottom), 0);
    EXPECT_EQ(At(0, bottom + 1), 254);

    // The same sums: the mask is not drawn again.
    Clear();
    g_FrameRenderer.DrawOwnAircraft(&view, true);
    EXPECT_EQ(Count(254), 0);
    view.heading = 0x0180;
    g_FrameRenderer.DrawOwnAircraft(&view, true);
    EXPECT_GT(Count(254), 0);

    // The overlay, with the compass copied into the aircraft's own block.
    Clear();
    g_FrameRenderer.RequestCompass();
    g_FrameRenderer.DrawOwnAircraft(&view, false);
    EXPECT_GT(Count(77), 0);
    EXPECT_EQ(own->animData, block);
    EXPECT_EQ(block[100] | block[101] << 8, 0x0100);
    EXPECT_EQ(g_FrameRenderer.compassRequest, 0);
    EXPECT_EQ(g_FrameRenderer.tree->count, 0);
    g_FrameRenderer.FreeEye();
}

// The overlay's panels are cut at the window's edges exactly (their shading
// true up to the edge); the mask pass is cut on the screen, and the switch
// is off again once the overlay is drawn. One shaded panel, reaching from
// close by far out past the left edge, serves as both.
TEST_F(FrameTest, TheOverlayIsCutExactlyAtTheWindowsEdges) {
    Bytes smooth{4}, back{4};
    for (int i : {0, 1, 2, 3}) testshapes::Put16(smooth, i << 4);
    for (int i : {3, 2, 1, 0}) testshapes::Put16(back, i << 4);
    const Bytes panel = testshapes::Shape(Cat({Point(0, -3000, -30, 40), Point(1, -3000, 30, 40), Point(2, 20, 30, 600),
                                               Point(3, 20, -30, 600), Colour256(16, 16), Op(44, smooth),
                                               Op(44, back), Ret()}));
    WriteShape(151, panel);  // the overlay of view mode 0
    WriteShape(153, panel);  // its mask
    ItemType type{};
    for (int k = 0; k < 4; ++k) type.cockpitShapes[k] = static_cast<uint16_t>(150 + k);
    auto* own = new Aircraft;
    own->shape = 41;
    own->x = view.x;
    own->y = view.y;
    own->z = view.z;
    own->heading = own->pitch = own->roll = 0;
    own->itemType = &type;
    grid.AddToSector(own);
    view.ownItem = own;
    view.viewMode = 0;
    g_FrameRenderer.SetUpEye(w.get(), &grid, &view);
    auto pass = [&](bool mask, bool exact) {
        Clear();
        g_PolygonRenderer.occlusionFilled = false;  // the mask is drawn every time
        g_PolygonRenderer.SetExactClipping(exact);
        g_FrameRenderer.DrawOwnAircraft(&view, mask);
        g_PolygonRenderer.SetExactClipping(false);
        return pixels;
    };
    const std::vector<uint8_t> linear = pass(true, false), exact = pass(true, true);
    ASSERT_NE(linear, exact);  // the panel shows which way it was cut
    g_PolygonRenderer.SetExactClipping(false);
    Clear();
    g_FrameRenderer.DrawOwnAircraft(&view, false);
    EXPECT_FALSE(g_PolygonRenderer.exactClip);
    EXPECT_EQ(pixels, exact);
    g_FrameRenderer.FreeEye();
}

// A whole frame in the cockpit and outside it, with the view-mode 9 cross.
TEST_F(FrameTest, WholeFramesInsideAndOutside) {
    WriteShape(153, testshapes::Shape(Cat({Point(0, -500, -500, 100), Point(1, -500, 0, 100), Point(2, 500, 0, 100),
                                           Point(3, 500, -500, 100), Colour256(254), Polygon({0, 1, 2, 3}),
                                           Polygon({3, 2, 1, 0}), Ret()})));
    WriteShape(151, testshapes::Shape(Square(77, -5, -5, 5, 5)));
    ItemType type{};
    for (int k = 0; k < 4; ++k) type.cockpitShapes[k] = static_cast<uint16_t>(150 + k);
    auto* own = new Aircraft;
    own->shape = 41;
    own->x = view.x;
    own->y = view.y;
    own->z = view.z + 2000;
    own->heading = own->pitch = own->roll = 0;
    own->itemType = &type;
    grid.AddToSector(own);
    view.ownItem = own;

    view.viewMode = 0;
    g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
    EXPECT_EQ(Count(30 + 41), 0);  // the own aircraft is the cockpit's
    EXPECT_GT(Count(77), 0);
    EXPECT_GT(Count(254), 0);

    Clear();
    view.viewMode = 9;
    g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
    EXPECT_EQ(Count(77), 0);
    EXPECT_GT(Count(30 + 41), 0);
    EXPECT_EQ(At(0, -12), 14);  // the cross, 640 virtual units (16 pixels) each way
    EXPECT_EQ(At(-12, 0), 14);
}

// --- The sun ---------------------------------------------------------------------------------

// The sun is drawn only with the eye above the cloud base; its item lives
// until the flush has drawn it (AddressSanitizer watches).
TEST_F(FrameTest, TheSunAboveTheClouds) {
    // A sun large enough to see from its distance.
    testshapes::Header big;
    big.classByte = 0x80;
    WriteShape(126, testshapes::Shape(Cat({Point(0, -2000, 0, -2000), Point(1, -2000, 0, 2000), Point(2, 2000, 0, 2000),
                                           Point(3, 2000, 0, -2000), Colour256(30 + 126), Polygon({0, 1, 2, 3}),
                                           Polygon({3, 2, 1, 0}), Ret()}),
                                      big));
    g_FrameTimer.totalTicks = 46800u * 100;  // noon: the sun at its highest
    view.pitch = 0xC000;                     // looking straight up
    // A mission whose sky puts the cloud base at 333332.
    g_Career.live.Bytes().SetU16(career::kSkyCode, 1);
    // Flat cloud tops (image map 240, 32 x 32 zero heights).
    Bytes relief{0x55};
    relief.resize(1 + 32 * 32, 0);
    testfiles::WriteBytes(Drive('C') / "SYSTEM" / "MAPS" / "M240.MAP", testshapes::Str(relief));
    struct Row {
        int32_t eyeY;
        bool drawn;
    };
    const Row rows[] = {{300000, false}, {400000, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.eyeY);
        view.y = r.eyeY;
        g_FrameRenderer.SetUpEye(w.get(), &grid, &view);
        g_FrameRenderer.DrawSun();
        EXPECT_EQ(g_FrameRenderer.tree->count, r.drawn ? 1 : 0);
        g_FrameRenderer.FreeEye();
        Clear();
        g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
        // (The horizon's bands now paint the whole sky, so the sun's pixels
        // are not told apart here; its node count above says it is drawn.)
        EXPECT_EQ(g_FrameRenderer.sunItem, nullptr);
    }
    g_Career.live = CareerRecord{};
}

// --- The time-of-day palette -------------------------------------------------------------------

class PaletteTest : public FrameTest {
protected:
    void Build(int32_t seconds) {
        g_FrameTimer.totalTicks = static_cast<uint32_t>(seconds) * 100;
        g_FrameRenderer.window = w.get();
        g_FrameRenderer.eyeY = eyeY;
        g_FrameRenderer.TimeOfDayPalette(g_FrameTimer.totalTicks);
    }
    const uint8_t* Colour(int c) const { return g_ScreenRecord->Palette + c * 3; }
    int32_t eyeY = 10000;
};

TEST_F(PaletteTest, DawnAndDusk) {
    constexpr int32_t kRise = 21600, kSet = 72000;
    struct Row {
        int32_t seconds;
        int phase, step;  // after the build
        bool night;
    };
    const Row rows[] = {
        {kRise - 1800, 2, 0, true},
        {kRise - 900, 2, 8, true},
        {kRise, 3, 0, true},
        {kRise + 900, 3, 8, true},
        {kRise + 1800, 0, 0, false},  // step 16: the next palette, step 0
        {kSet - 900, 0, 8, false},
        {kSet, 1, 0, false},
        {kSet + 900, 1, 8, true},
        {46800, 0, 0, false},  // midday
        {3600, 2, 0, true},    // the small hours
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seconds);
        g_FrameRenderer.ResetPalette(false);
        Build(r.seconds);
        EXPECT_EQ(g_FrameRenderer.palettePhase, r.phase);
        EXPECT_EQ(g_FrameRenderer.paletteStep, r.step);
        EXPECT_EQ(g_FrameRenderer.paletteMinute, r.seconds / 60);
        // Red: 16 x phase blended towards the next phase by the step.
        int next = (r.phase + 1) % 4;
        EXPECT_EQ(Colour(0)[0], (16 * r.phase * (16 - r.step) + 16 * next * r.step) / 16);
        EXPECT_EQ(Colour(0)[1], (((16 * r.phase + 64) * (16 - r.step) + (16 * next + 64) * r.step) / 16));
        EXPECT_EQ(Colour(255)[0], r.night ? 30 + r.phase : 0);
        EXPECT_EQ(Colour(255)[2], r.night ? 50 + r.phase : 0);
    }
    // Within the same minute nothing is built again; a step inside a
    // twilight window rebuilds.
    g_ScreenRecord->Palette[0] = 99;
    Build(3600 + 30);
    EXPECT_EQ(g_ScreenRecord->Palette[0], 99);
    Build(kRise + 1000);
    EXPECT_NE(g_ScreenRecord->Palette[0], 99);
}

TEST_F(PaletteTest, TheFixedFirstPaletteHoldsUntilReset) {
    g_FrameRenderer.ResetPalette(true);
    Build(72000 + 900);
    EXPECT_EQ(g_FrameRenderer.paletteMinute, FrameRenderer::kFixedHeld);
    EXPECT_EQ(Colour(0)[0], 0);  // palette 0 unblended
    EXPECT_EQ(Colour(255)[0], 0);
    g_ScreenRecord->Palette[0] = 99;
    Build(72000 + 1200);
    EXPECT_EQ(g_ScreenRecord->Palette[0], 99);
    g_FrameRenderer.ResetPalette(false);
    Build(72000 + 1200);
    EXPECT_EQ(g_FrameRenderer.palettePhase, 1);
    EXPECT_EQ(g_FrameRenderer.paletteStep, 10);
    EXPECT_EQ(Colour(0)[0], (16 * 6 + 32 * 10) / 16);
}

TEST_F(PaletteTest, TheFlashBrightensTheCloudColoursOnce) {
    g_FrameRenderer.ResetPalette(false);
    g_FrameRenderer.flags = FrameRenderer::kFlashBit;
    Build(46800);
    // (15 x colour + colour 250 of the palette) / 16 per channel.
    EXPECT_EQ(Colour(208)[0], (15 * 0 + 30) / 16);
    EXPECT_EQ(Colour(208)[1], (15 * 64 + 40) / 16);
    EXPECT_EQ(Colour(223)[2], (15 * 128 + 50) / 16);
    EXPECT_EQ(Colour(207)[1], 64);
    EXPECT_EQ(Colour(224)[1], 64);
    EXPECT_EQ(g_FrameRenderer.flags, 0);
    EXPECT_EQ(g_FrameRenderer.paletteMinute, -1);
    // The next frame builds again, without the flash.
    Build(46800);
    EXPECT_EQ(Colour(208)[1], 64);
    EXPECT_EQ(g_FrameRenderer.paletteMinute, 46800 / 60);
}

TEST_F(PaletteTest, WeatherHazeBelowTheCloudBaseOnly) {
    SetCareer(21600, 72000, 2);
    g_FrameRenderer.ResetPalette(false);
    Build(46800);
    EXPECT_EQ(Colour(15)[1], 64);  // colours below 16 keep theirs
    EXPECT_EQ(Colour(16)[0], (0 + 3 * 180) / 4);
    EXPECT_EQ(Colour(16)[1], (64 + 3 * 190) / 4);
    EXPECT_EQ(Colour(230)[2], (128 + 15 * 200) / 16);
    EXPECT_EQ(Colour(241)[2], (128 + 3 * 200) / 4);
    // Crossing the cloud base rebuilds at once, without the haze.
    eyeY = 400000;
    Build(46800);
    EXPECT_EQ(Colour(16)[1], 64);
    // Fair weather never hazes.
    SetCareer(21600, 72000, 1);
    eyeY = 10000;
    Build(46800);
    EXPECT_EQ(Colour(16)[1], 64);
}

}  // namespace
