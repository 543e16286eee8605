// Golden images of the shape interpreter: the demo world's shapes drawn
// through DrawShape from a hand-placed node into a 640 x 480 view in the
// demo's base palette, compared by the checksum of the image.
//
// The expected checksums are tests/3d/golden/shapes.txt; next to it lies a
// PNG of each image for a person to look at. After a deliberate change of
// the drawing or of the demo shapes, run the tests once with
// BRV_UPDATE_GOLDEN=1 to rewrite both, and look at the PNGs before keeping
// them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/drawtree.h"
#include "3d/fixmath.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "H/settings.h"
#include "H/stablesort.h"
#include "support/drawset.h"
#include "support/shapes.h"
#include "3d/polyren.h"
#include "bfields/career.h"
#include "databuild/graphics.h"
#include "databuild/tiles.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/spanfill.h"
#include "platform/display.h"
#include "support/fatal.h"
#include "support/files.h"
#include "support/golden.h"

namespace shape_golden_test {

namespace fs = std::filesystem;

const std::string kGoldenFolder = BRV_SOURCE_DIR "/tests/3d/golden";


constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint8_t kSky = 67;  // light sky blue

// One picture: a shape at a place and attitude in front of the eye.
struct Case {
    const char* name;
    int16_t shape;
    int32_t x, y, z;  // whole units from the eye
    uint16_t heading, pitch, roll;
    int32_t ticks = 0;
    uint8_t byte0 = 0;  // the snapshot's first state byte
    // An aircraft drawn with its own block: the elevators' and the rudder's
    // deflections and the part word (two bits a wing panel).
    int16_t left = 0, right = 0, rudder = 0;
    uint16_t parts = 0;
    // A windsock: the wind's speed and heading from the career record.
    int16_t wind = -1;
    uint16_t windHeading = 0;
};

const Case kCases[] = {
    {"aircraft_front", 130, 0, 0, 1200, 0x8000, 0, 0},
    {"aircraft_side", 130, 0, 0, 1200, 0x4000, 0, 0},
    {"aircraft_above", 130, 0, 0, 1200, 0x8000, 0xC000, 0},
    {"aircraft_behind", 130, 0, -150, 1200, 0x0000, 0x0800, 0},
    {"aircraft_banked", 130, 0, 0, 1200, 0x6000, 0x0800, 0x1800},
    {"aircraft_far", 130, 0, 0, 31000, 0x6000, 0x0800, 0},
    {"aircraft_propeller_a", 130, 0, 0, 600, 0x8000, 0, 0, 0},
    {"aircraft_propeller_b", 130, 0, 0, 600, 0x8000, 0, 0, 3},
    {"aircraft_destroyed", 130, 0, 0, 1200, 0x6000, 0x0800, 0, 0, 0x18},
    {"lorry", 100, 0, -300, 900, 0x6000, 0, 0},
    {"gun", 127, 0, -250, 700, 0x2000, 0, 0},
    {"tree", 40, 0, -400, 2600, 0x9000, 0, 0},
    {"farmhouse", 64, 0, -1500, 4500, 0x6000, 0, 0},
    {"hangar", 62, 0, -5000, 16000, 0x5000, 0, 0},
    {"balloon", 71, 0, 1500, 22000, 0x5000, 0x0400, 0},
    {"aircraft_controls", 130, 0, 0, 1000, 0x5000, 0xF000, 0, 0, 0, -30000, 30000, 20000, 0},
    {"aircraft_wing_shot", 130, 0, 0, 1000, 0x8000, 0xC800, 0, 0, 0, 0, 0, 0, 0x0001},
    {"aircraft_wing_gone", 130, 0, 0, 1000, 0x8000, 0xC800, 0, 7, 0, 0, 0, 0, 0x0003},
    {"windsock_calm", 63, 0, -100, 1400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0x4000},
    {"windsock_strong", 63, 0, -100, 1400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0x4000},
};

class ShapeGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A private copy of the demo's installed game.
        ASSERT_TRUE(demo.Start("brvshape-"));

        ASSERT_TRUE(colours.Use());

        pixels.assign(kWidth * kHeight, kSky);
        w = std::make_unique<Window>();
        testdraw::CentreWindow(*w, pixels.data(), kWidth, kHeight);
        g_FixedMath.SetPerspective(*w);
        testdraw::PlainRenderer();
    }
    void TearDown() override {
        FreeAnimBlock(node.animData);
        g_PolygonRenderer.window = nullptr;
        g_ShapeManager.holds = 0;
        demo.Stop();
        SetBlendTable(nullptr);
        SetFillMode(1);
        g_ShapeInterpreter.ticks = 0;
        g_Career.live.SetI16(career::kWindSpeed, 0);
        g_Career.live.SetU16(career::kWindHeading, 0);
    }

    // The node as the item pass makes it: the eye-relative position rotated
    // by the eye matrix with its exponent, shifted right by 2.
    void Draw(const Case& c) {
        Matrix3 eye = FixedMath::EyeMatrix(0, 0, 0);
        Vector3 v{c.x, c.y, c.z};
        int32_t e = FixedMath::RotateScaled(eye, v);
        node = DrawNode{};
        node.kind = 6;
        node.shape = c.shape;
        node.x = v.x >> 2;
        node.y = v.y >> 2;
        node.z = v.z >> 2;
        node.shift = static_cast<int16_t>(e + 2);
        node.depthKey = c.z;
        node.heading = c.heading;
        node.pitch = c.pitch;
        node.roll = c.roll;
        node.animData = NewAnimBlock(1);
        node.animData[0] = c.byte0;
        Aircraft plane;
        if (c.left != 0 || c.right != 0 || c.rudder != 0 || c.parts != 0) {
            plane.shape = c.shape;
            plane.animData = NewAnimBlock(anim::kAircraftSize);
            Put16(plane.animData + anim::kElevatorLeft, static_cast<uint16_t>(c.left));
            Put16(plane.animData + anim::kElevatorRight, static_cast<uint16_t>(c.right));
            Put16(plane.animData + anim::kRudder, static_cast<uint16_t>(c.rudder));
            Put16(plane.animData + anim::kPartFields, c.parts);
            node.item = &plane;
        }
        if (c.wind >= 0) {
            g_Career.live.SetI16(career::kWindSpeed, c.wind);
            g_Career.live.SetU16(career::kWindHeading, c.windHeading);
            node.kind = 5;
        }
        g_ShapeInterpreter.ticks = c.ticks;
        Matrix3 m = FixedMath::ObjectMatrix(c.heading, c.pitch, c.roll);
        FixedMath::MatrixMultiply(m, eye);
        int16_t mode = 1;
        w->SwapFillMode(&mode);
        g_ShapeInterpreter.DrawShape(w.get(), &node, m);
    }

    static void Put16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }

    void Check(const std::string& name) {
        platform::Image image;
        image.Resize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t c = pixels[static_cast<size_t>(y * kWidth + x)];
                for (int k = 0; k < 3; ++k) image.At(x, y)[k] = palette[static_cast<size_t>(c * 3 + k)];
            }
        testgolden::CheckImage(image, name, kGoldenFolder, "shapes.txt");
    }

    testdraw::DemoCopy demo;
    testdraw::DemoPalette colours;
    databuild::Palette& palette = colours.palette;
    std::vector<uint8_t>& blend = colours.blend;
    std::vector<uint8_t> pixels;
    std::unique_ptr<Window> w;
    DrawNode node;
};

TEST_F(ShapeGoldenTest, DemoShapes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::fill(pixels.begin(), pixels.end(), kSky);
        Draw(c);
        Check(c.name);
    }
}

// The demo airfield drawn part by part, far to near, as the item pass
// queues a composite: each part with a snapshot of its own slice. The
// first hangar (a vital part) is destroyed and shows its ruin.
TEST_F(ShapeGoldenTest, AirfieldWithAVitalPartDestroyed) {
    ShapeItem field;
    field.shape = 60;
    field.x = 16000;  // the hangars before the eye, the runway off to the side
    field.y = -7000;
    field.z = -8000;
    g_Career.live.SetI16(career::kWindSpeed, 40);
    g_Career.live.SetU16(career::kWindHeading, 0x2000);
    ASSERT_EQ(g_ShapeInterpreter.NewAnimData(&field, 0), 6);
    field.animData[1] = 0x18;
    const uint16_t pitch = 0x0900;
    Matrix3 eye = FixedMath::EyeMatrix(0, pitch, 0);
    struct Queued {
        DrawNode node;
        int64_t depth;
        int32_t slice;
    };
    std::vector<Queued> queue;
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(60);
    ShapeInterpreter::PartWalk cursor = ShapeInterpreter::PartsOf(shape);
    GroupPart part{};
    int32_t slice = 0;
    while (g_ShapeInterpreter.NextGroupPart(cursor, 0, part)) {
        Vector3 v{field.x + part.x, field.y + part.y, field.z + part.z};
        int32_t e = FixedMath::RotateScaled(eye, v);
        Queued q{};
        q.node.kind = 5;
        q.node.shape = part.shape;
        q.node.item = &field;
        q.node.x = v.x >> 2;
        q.node.y = v.y >> 2;
        q.node.z = v.z >> 2;
        q.node.shift = static_cast<int16_t>(e + 2);
        q.depth = (int64_t{v.z} << e) >> 16;
        q.node.depthKey = static_cast<int32_t>(q.depth);
        q.slice = slice;
        queue.push_back(q);
        slice += g_ShapeInterpreter.AnimDataSize(part.shape);
    }
    StableSort(queue.begin(), queue.end(), [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
    int16_t mode = 1;
    w->SwapFillMode(&mode);
    for (Queued& q : queue) {
        q.node.partSlice = q.slice;
        q.node.animData = g_ShapeInterpreter.SnapshotAnimData(&field, q.slice, q.node.shape);
        g_ShapeInterpreter.DrawShape(w.get(), &q.node, eye);
    }
    EXPECT_EQ(g_ShapeInterpreter.VitalPartsDestroyed(&field), 0);
    Check("airfield_hangar_destroyed");
    field.animData[2] = 0x18;
    EXPECT_EQ(g_ShapeInterpreter.VitalPartsDestroyed(&field), 2);
}

// --- Shape effects ------------------------------------------------------------------------------

class EffectsGoldenTest : public ShapeGoldenTest {
protected:
    void TearDown() override {
        for (int slot = 0; slot < ShapeInterpreter::kTrailSlots; ++slot) g_ShapeInterpreter.FreeTrail(slot);
        g_ViewSelector.ownItem = nullptr;
        g_ViewSelector.viewMode = ViewSelector::kChaseMode;
        g_ViewSelector.heading = 0;
        g_Settings.shadingLevel = 0;
        ShapeGoldenTest::TearDown();
    }
    // A shape node of `item` at eye-space (x, y, z), drawn with the eye
    // matrix turned by the given attitude.
    void DrawAt(ShapeItem* item, int16_t shape, int32_t x, int32_t y, int32_t z, uint16_t heading = 0,
                uint16_t pitch = 0, uint16_t roll = 0, uint16_t nodeHeading = 0) {
        Matrix3 eye = FixedMath::EyeMatrix(0, 0, 0);
        Vector3 v{x, y, z};
        int32_t e = FixedMath::RotateScaled(eye, v);
        DrawNode n{};
        n.kind = 6;
        n.shape = shape;
        n.item = item;
        n.x = v.x >> 2;
        n.y = v.y >> 2;
        n.z = v.z >> 2;
        n.shift = static_cast<int16_t>(e + 2);
        n.depthKey = z;
        n.heading = nodeHeading;
        if (item != nullptr && item->animData != nullptr)
            n.animData = g_ShapeInterpreter.SnapshotAnimData(item, 0, shape);
        Matrix3 m = FixedMath::ObjectMatrix(heading, pitch, roll);
        FixedMath::MatrixMultiply(m, eye);
        int16_t mode = 1;
        w->SwapFillMode(&mode);
        g_ShapeInterpreter.DrawShape(w.get(), &n, m);
    }
    // Replaces the demo's box (shape 1) with a fixture shape.
    void FixtureShape(const std::vector<uint8_t>& bytes) {
        g_ShapeManager.holds = 0;
        g_ShapeManager.FreeAll();
        g_FileManager.FreeMemory(SIZE_MAX);
        std::ofstream(demo.drive / "SHAPES" / "BOX.SHP", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Sky() { std::fill(pixels.begin(), pixels.end(), kSky); }
};

TEST_F(EffectsGoldenTest, TheCockpitInstrumentsAtThreeReadings) {
    Aircraft plane;
    plane.shape = 130;
    plane.x = plane.z = 0;
    plane.heading = plane.pitch = plane.roll = 0;
    plane.animData = NewAnimBlock(anim::kPlayerSize);
    g_ViewSelector.ownItem = &plane;
    g_ViewSelector.viewMode = ViewSelector::kCockpitMode1;
    struct Reading {
        const char* name;
        int16_t speed;     // word 98: 447 a hundred mph
        int32_t altitude;  // centimetres
        uint16_t heading;
        int16_t tilt;      // word 110
    };
    const Reading readings[] = {
        {"cockpit_parked", 0, 0, 0, 0},
        {"cockpit_climbing", 300, 91500, 0x4000, 1200},
        {"cockpit_diving", 650, 213500, 0xA000, -2000},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.name);
        Sky();
        std::memcpy(plane.animData + 98, &r.speed, 2);
        std::memcpy(plane.animData + 100, &r.heading, 2);
        std::memcpy(plane.animData + 110, &r.tilt, 2);
        plane.y = r.altitude;
        plane.heading = r.heading;
        g_ViewSelector.heading = static_cast<uint16_t>(-r.heading);  // looking along the nose
        DrawAt(&plane, 150, 0, 0, 0, 0, 0, 0, r.heading);
        EXPECT_EQ(plane.animData[100] | plane.animData[101] << 8, r.heading);  // the card holds its heading
        Check(r.name);
    }
}

TEST_F(EffectsGoldenTest, TheSunAndABeam) {
    Sky();
    g_Settings.shadingLevel = 2;  // the sun stays solid all the same
    DrawAt(nullptr, 126, 0, 100000, 600000);
    Check("sun_shape");
    testshapes::Header h;
    FixtureShape(testshapes::Shape(testshapes::Cat({testshapes::Op(1, testshapes::W({0, -200, -60, 0})),
                                                    testshapes::Op(1, testshapes::W({1 << 4, 200, 60, 400})),
                                                    testshapes::Op(92, testshapes::Cat({testshapes::Bytes{0, 1},
                                                        testshapes::W({12, 3, 0, 0, 16, 16, 0, 0})})),
                                                    testshapes::Op(6)}),
                                   h));
    Sky();
    g_Settings.shadingLevel = 0;
    DrawAt(nullptr, 1, 0, 0, 1500);
    Check("beam");
}

// Puff frames 0-3 (a type-4 shape: variable 8 is its byte 1) drawn half
// see-through over the wing fabric.
TEST_F(EffectsGoldenTest, TranslucentPuffFramesOverATexture) {
    testshapes::Header h;
    h.type = 4;
    auto puff = testshapes::Cat({testshapes::Op(1, testshapes::W({0, 0, 0, 0})),
                                 testshapes::Op(79, testshapes::Cat({testshapes::W({0}), testshapes::Bytes{40, 0, 0, 0},
                                                                    testshapes::W({-3, 0, 16, 16, 32, 0, 16})})),
                                 testshapes::Op(6)});
    FixtureShape(testshapes::Shape(puff, h));
    Sky();
    // The background: the demo's fabric over the whole view.
    ShapeItem wall;
    wall.shape = 1;
    g_PolygonRenderer.Attach(w.get());
    ShapePoint corner[4] = {};
    const int32_t cx[4] = {-900, 900, 900, -900}, cy[4] = {700, 700, -700, -700};
    for (int k = 0; k < 4; ++k) {
        corner[k].x = cx[k] << 16;
        corner[k].y = cy[k] << 16;
        corner[k].z = 1000 << 16;
        g_FixedMath.Project(corner[k].x, corner[k].y, corner[k].z, corner[k].screenX, corner[k].screenY);
    }
    g_PolygonRenderer.SetBackFaceCulling(false);
    g_PolygonRenderer.BeginTextured(1);
    for (int k = 0; k < 4; ++k)
        g_PolygonRenderer.AddTexturedVertex(corner[k], static_cast<int16_t>(k == 1 || k == 2 ? 63 : 0),
                                            static_cast<int16_t>(k >= 2 ? 63 : 0));
    g_PolygonRenderer.DrawPolygon();
    g_PolygonRenderer.SetBackFaceCulling(true);
    g_Settings.shadingLevel = 1;
    ShapeItem puffs[4];
    for (int f = 0; f < 4; ++f) {
        puffs[f].shape = 1;
        g_ShapeInterpreter.NewAnimData(&puffs[f], 0);
        puffs[f].animData[1] = static_cast<uint8_t>(f);
        DrawAt(&puffs[f], 1, -300 + 200 * f, 0, 900);
    }
    Check("puff_frames");
}

// The demo aircraft crossing the view, its trail growing a point a drawing.
TEST_F(EffectsGoldenTest, TheAircraftTrailsSmoke) {
    Aircraft plane;
    plane.shape = 130;
    plane.heading = 0xC000;
    plane.pitch = plane.roll = 0;
    ASSERT_EQ(g_ShapeInterpreter.NewAnimData(&plane, 0), 95);
    plane.animData[anim::kTrailSlot] = 1;
    g_ShapeInterpreter.SetEye(Vector3{0, 0, 0}, FixedMath::EyeMatrix(0, 0, 0));
    for (int d = 0; d < 20; ++d) {
        Sky();
        plane.x = 900 - 60 * d;
        plane.y = -100 + 5 * d;
        plane.z = 2500;
        DrawAt(&plane, 130, plane.x, plane.y, plane.z, plane.heading);
    }
    Check("aircraft_smoke_trail");
}

}  // namespace
