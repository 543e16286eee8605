// Shape effects: screen-facing textured squares, textured beams, the smoke
// trail behind an aircraft and the cockpit instruments (dial needles, the
// compass card, the inclinometer).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/viewsel.h"
#include "3d/polyren.h"
#include "H/settings.h"
#include "graphics/spanfill.h"
#include "support/interp.h"

namespace {

using namespace testinterp;
using testshapes::Header;

Bytes Sphere(int opcode, int point, int64_t half, int map, int ulow, int vlow, int uhigh, int vhigh, int step) {
    return Op(opcode, Cat({W({point}), Long(half), W({map, ulow, vlow, uhigh, vhigh, 0, step})}));
}
Bytes Cylinder(int a, int b, int half, int map, int ulow, int vlow, int uhigh, int vhigh, int step) {
    return Op(92, Cat({Bytes{static_cast<uint8_t>(a), static_cast<uint8_t>(b)}, W({half, map, ulow, vlow, uhigh, vhigh, 0, step})}));
}
Bytes Dial(int x, int y, int z, int length, int offset, int largest, int perUnit, int tail, int source) {
    Bytes b = W({x, y, z, length, offset, 0, 0, 0, 0, 0, largest, 0, perUnit, tail, 0});
    b.push_back(static_cast<uint8_t>(source));
    return Op(101, b);
}
Bytes Card(int opcode, int p0, int p1, int p2, int p3, int map, int w, int h) {
    return Op(opcode, W({p0, p1, p2, p3, map, w, h}));
}
// Four corners of a square of half-size s straight ahead, points 10-13.
Bytes Corners(int s) {
    return Cat({Point(10, -s, s, 0), Point(11, s, s, 0), Point(12, s, -s, 0), Point(13, -s, -s, 0)});
}

class EffectsTest : public InterpTest {
protected:
    void SetUp() override {
        InterpTest::SetUp();
        // Map 5: 8 x 16, rows 0-7 colour 40, rows 8-15 colour 50.
        Bytes m5{0x34};
        m5.insert(m5.end(), 64, 40);
        m5.insert(m5.end(), 64, 50);
        WriteMap(5, m5);
        // Map 6: 64 x 64, the inclinometer's diagonal cells: cell i's left
        // half colour 100 + i, its right half 120 + i.
        Bytes m6{0x66};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) m6.push_back(x / 8 == y / 8 ? static_cast<uint8_t>((x % 8 < 4 ? 100 : 120) + x / 8) : 1);
        WriteMap(6, m6);
        g_Settings.shadingLevel = 0;
        g_Settings.optionSetB = 0;
        g_ViewSelector.ownItem = nullptr;
        g_ViewSelector.heading = 0;
        for (int s = 0; s < ShapeInterpreter::kTrailSlots; ++s) g_ShapeInterpreter.FreeTrail(s);
    }
    void TearDown() override {
        for (int s = 0; s < ShapeInterpreter::kTrailSlots; ++s) g_ShapeInterpreter.FreeTrail(s);
        g_Settings.shadingLevel = 0;
        g_Settings.optionSetB = 0;
        g_ViewSelector.ownItem = nullptr;
        InterpTest::TearDown();
    }

    // Draws `code` as shape n of type `type` for `item` (or none).
    void DrawFor(const Bytes& code, ShapeItem* item, int type = 0, int n = 1, uint16_t heading = 0) {
        Header h;
        h.type = type;
        WriteShape(n, testshapes::Shape(Cat({code, Ret()}), h));
        Place(n, depth);
        node.item = item;
        node.heading = heading;
        node.kind = 6;
        Draw();
    }
    std::vector<uint8_t> Image() const { return memory; }
    ShapePoint& P(int i) { return g_ShapeInterpreter.points[i]; }
    void Unmark(std::initializer_list<int> points) {
        for (int i : points) P(i).x = INT32_MIN;
    }
    bool Made(int i) { return P(i).x != INT32_MIN; }
};

// --- Squares --------------------------------------------------------------------------------

TEST_F(EffectsTest, SquaresFillByTheTranslucencyExceptTheSun) {
    const Bytes code = Cat({Point(0, 0, 0, 0), Sphere(79, 0, 12, 5, 0, 0, 8, 8, 0)});
    std::vector<std::vector<uint8_t>> images;
    for (int level : {0, 1, 2, 3, -1}) {
        g_Settings.shadingLevel = static_cast<int16_t>(level);
        Clear();
        DrawFor(code, nullptr);
        if (level == 0) { EXPECT_EQ(Count(40), Drawn()); }
        EXPECT_EQ(SetFillMode(1), 1) << level;  // fill mode 1 again afterwards
        images.push_back(Image());
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[0], images[2]);
    EXPECT_EQ(images[3], images[2]);  // the exponent is kept to 0-2
    EXPECT_EQ(images[4], images[0]);
    // The sun stays solid whatever the setting; doosphereno never does.
    Clear();
    g_Settings.shadingLevel = 2;
    DrawFor(code, nullptr, 0, 126);
    EXPECT_EQ(Image(), images[0]);
    Clear();
    DrawFor(Cat({Point(0, 0, 0, 0), Sphere(99, 0, 12, 5, 0, 0, 8, 8, 0)}), nullptr, 0, 126);
    EXPECT_EQ(Image(), images[2]);
    EXPECT_EQ(SetFillMode(1), 1);
}

// Frames stand one above another: variable 8 (here a type-4 shape's byte 1)
// moves v down by the frame step.
TEST_F(EffectsTest, FrameRowsFollowVariable8) {
    ShapeItem item;
    for (int frame : {0, 1}) {
        Clear();
        WriteShape(2, testshapes::Shape(Ret(), Header{0, 10, 0, 4}));
        item.shape = 2;
        g_ShapeInterpreter.NewAnimData(&item, 0);
        item.animData[1] = static_cast<uint8_t>(frame);
        DrawFor(Cat({Point(0, 0, 0, 0), Sphere(79, 0, 12, 5, 0, 0, 8, 8, 8)}), &item, 4, 2);
        EXPECT_EQ(Count(frame == 0 ? 40 : 50), Drawn()) << frame;
        EXPECT_GT(Drawn(), 0);
    }
}

// Squares of the largest half-sizes, near by and with a point exponent
// above 16: far off, a square of the largest half-size covers the whole
// window and one of half-size 1 is a dot at most; near by, the largest
// size wraps in 32 bits as the shape code has it, leaving a dot at most.
// The solid square shows only the map's colour, and nothing is drawn
// outside the window.
TEST_F(EffectsTest, HugeSquaresAndFarPointsNeverOverflow) {
    for (int64_t half : {int64_t{0x7FFFFFFF}, int64_t{-0x7FFFFFFF}, int64_t{1}}) {
        for (int32_t at : {2000000000, 100}) {
            for (int opcode : {79, 99}) {
                SCOPED_TRACE(testing::Message() << half << " " << at << " " << opcode);
                Clear();
                depth = at;
                DrawFor(Cat({Point(0, 0, 0, 0), Sphere(opcode, 0, half, 5, 0, 0, 8, 8, 0)}), nullptr, 0, 1);
                if (opcode == 79) { EXPECT_EQ(Count(40), Drawn()); }
                if (half != 1 && at != 100) EXPECT_EQ(Drawn(), kWidth * kHeight);
                else EXPECT_LE(Drawn(), 1);
                EXPECT_TRUE(GuardsIntact());
            }
        }
    }
    depth = 100;
}

// --- Beams ----------------------------------------------------------------------------------

TEST_F(EffectsTest, BeamsNeedBothEndsInFrontAndLeaveCullingOn) {
    struct Case {
        const char* name;
        int az, bz;
        int ax, bx;
        bool drawn;
    };
    const Case cases[] = {
        {"both in front", 0, 0, -30, 30, true},
        {"end behind", 0, -150, -30, 30, false},
        {"start behind", -150, 0, -30, 30, false},
        {"end on", 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        Clear();
        DrawFor(Cat({Point(0, c.ax, 0, c.az), Point(1, c.bx, 0, c.bz), Cylinder(0, 1, 4, 5, 0, 0, 8, 8, 0)}), nullptr);
        EXPECT_EQ(Drawn() > 0, c.drawn) << c.name;
        EXPECT_TRUE(g_PolygonRenderer.backFaceCulling) << c.name;
        if (c.drawn && c.ax != c.bx) { EXPECT_EQ(Count(40), Drawn()) << c.name; }
    }
}

// --- Smoke trails ---------------------------------------------------------------------------

TEST_F(EffectsTest, TrailsSkipTheThreeNewestPoints) {
    Aircraft plane;
    plane.shape = 1;
    plane.animData = NewAnimBlock(95);
    plane.animData[93] = 4;
    g_ShapeInterpreter.SetEye(Vector3{0, 0, 0}, FixedMath::EyeMatrix(0, 0, 0));
    for (int points = 1; points <= 6; ++points) {
        g_ShapeInterpreter.FreeTrail(4);
        for (int k = 0; k < points; ++k) g_ShapeInterpreter.GrowTrail(4, 10 * k, 0, 100 + 20 * k);
        Clear();
        DrawFor(Cat({Point(30, 0, 0, 0), Op(90, W({30, 5, 8, 8}))}), &plane);
        EXPECT_EQ(Drawn() > 0, points > 3) << points;
        if (points > 3) {
            // Point P ends on the oldest point drawn.
            EXPECT_EQ(P(30).x, P(1).x);
            EXPECT_EQ(P(30).z, P(1).z);
            EXPECT_NEAR(P(1).z >> (16 - P(1).exponent), 100, 1);
        }
    }
    // No trail slot, or an empty list: nothing.
    for (uint8_t slot : {0, 7, 3}) {
        plane.animData[93] = slot;
        Clear();
        DrawFor(Cat({Point(30, 0, 0, 0), Op(90, W({30, 5, 8, 8}))}), &plane);
        EXPECT_EQ(Drawn(), 0) << int{slot};
    }
}

// --- Instruments ----------------------------------------------------------------------------

class InstrumentTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        plane.shape = 1;
        plane.heading = 0;
        plane.y = 0;
        plane.animData = NewAnimBlock(113);
        g_ViewSelector.ownItem = &plane;
    }
    void Set16(uint32_t at, int v) {
        plane.animData[at] = static_cast<uint8_t>(v);
        plane.animData[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    int Get16(uint32_t at) const { return static_cast<int16_t>(plane.animData[at] | plane.animData[at + 1] << 8); }
    uint16_t GetU16(uint32_t at) const { return static_cast<uint16_t>(plane.animData[at] | plane.animData[at + 1] << 8); }
    Aircraft plane;
};

TEST_F(InstrumentTest, DialsShowOnlyLookingForwards) {
    struct Case {
        uint16_t own, view;
        bool shown;
    };
    const Case cases[] = {
        {0, 0, true},          {14563, 0, true},      {0, 14564, false},   {0, static_cast<uint16_t>(-14564), false},
        {10000, 4563, true},   {60000, 5536, true},   {0x8000, 0, false},  {static_cast<uint16_t>(-14563), 0, true},
    };
    const Bytes dial = Dial(0, 0, 0, 20, 0, 100, 0x4000, 20, 0);
    for (const Case& c : cases) {
        plane.heading = c.own;
        g_ViewSelector.heading = c.view;
        Unmark({0, 1});
        DrawFor(Cat({Colour256(30), dial}), &plane, 5);
        EXPECT_EQ(Made(0) && Made(1), c.shown) << c.own << " " << c.view;
    }
    g_ViewSelector.ownItem = nullptr;
    Unmark({0, 1});
    DrawFor(dial, &plane, 5);
    EXPECT_FALSE(Made(1));
}

// With a quarter turn a unit the needle points one of four ways: values
// 0-3 from each source, the largest-value cap, the tail starting at the
// centre.
TEST_F(InstrumentTest, DialSourcesAndTheCap) {
    Set16(96, 1);
    plane.y = 61;       // 2 (feet)
    Set16(98, 14);      // 3 (miles per hour)
    Set16(106, 2);
    struct Case {
        int source;
        int largest;
        int value;
    };
    const Case cases[] = {{0, 100, 1}, {1, 100, 2}, {2, 100, 3}, {3, 100, 2}, {2, 1, 1}, {3, -1, 3}};
    int dx[4] = {}, dy[4] = {};
    for (int v = 0; v < 4; ++v) {
        Set16(96, v);
        DrawFor(Dial(0, 0, 0, 20, 0, 100, 0x4000, 20, 0), &plane, 5);
        dx[v] = P(1).screenX - P(0).screenX;
        dy[v] = P(1).screenY - P(0).screenY;
    }
    EXPECT_EQ(dx[0], 0);
    EXPECT_NE(dy[0], 0);
    EXPECT_NE(dx[1], 0);
    EXPECT_EQ(dy[1], 0);
    EXPECT_EQ(dx[2], 0);
    EXPECT_EQ(dy[2], -dy[0]);
    EXPECT_EQ(dx[3], -dx[1]);
    Set16(96, 1);
    for (const Case& c : cases) {
        DrawFor(Dial(0, 0, 0, 20, 0, c.largest, 0x4000, 20, c.source), &plane, 5);
        EXPECT_EQ(P(1).screenX - P(0).screenX, dx[c.value]) << c.source << " " << c.largest;
        EXPECT_EQ(P(1).screenY - P(0).screenY, dy[c.value]) << c.source << " " << c.largest;
        EXPECT_EQ(P(0).screenX, 0);  // the tail is the needle's length: it starts at the centre
        EXPECT_EQ(P(0).screenY, 0);
    }
    // A needle with an end behind the eye is not drawn.
    Clear();
    DrawFor(Cat({Colour256(30), Dial(0, 0, -150, 20, 0, 100, 0x4000, 20, 0)}), &plane, 5);
    EXPECT_EQ(Drawn(), 0);
    Clear();
    DrawFor(Cat({Colour256(30), Dial(0, 0, 0, 20, 0, 100, 0x4000, 20, 0)}), &plane, 5);
    EXPECT_GT(Drawn(), 0);
}

TEST_F(InstrumentTest, CompassCardApproachesAndSwings) {
    const Bytes card = Cat({Corners(20), Card(102, 10, 11, 12, 13, 6, 64, 8)});
    // Without the option: a tenth of the way each drawing.
    Set16(100, 0);
    DrawFor(card, &plane, 5, 1, 10000);
    EXPECT_EQ(GetU16(100), 1000);
    DrawFor(card, &plane, 5, 1, 10000);
    EXPECT_EQ(GetU16(100), 10000 - (9000 * 9 / 10));
    Set16(100, 60000);
    DrawFor(card, &plane, 5, 1, 1000);  // the short way round, through 0
    EXPECT_EQ(GetU16(100), static_cast<uint16_t>(1000 - (static_cast<int16_t>(1000 - 60000) * 9 / 10)));
    // With it and word 102 above 39: set, cleared, set.
    g_Settings.optionSetB = 0x0004;
    Set16(102, 50);
    Set16(100, 0);
    Set16(108, 0);
    DrawFor(card, &plane, 5, 1, 10000);
    EXPECT_EQ(GetU16(100), 55 * 64);
    EXPECT_EQ(Get16(108), 54);
    DrawFor(card, &plane, 5, 1, 10000);
    EXPECT_EQ(Get16(108), 0);
    EXPECT_EQ(GetU16(100), 10000 - (10000 - 55 * 64) * 9 / 10);
    Set16(100, 20000);
    DrawFor(card, &plane, 5, 1, 10000);
    EXPECT_EQ(Get16(108), -54);
    EXPECT_EQ(GetU16(100), 20000 - 55 * 64);
    // 39 or less: no swing.
    Set16(102, 39);
    Set16(108, 0);
    Set16(100, 0);
    DrawFor(card, &plane, 5, 1, 10000);
    EXPECT_EQ(Get16(108), 0);
    EXPECT_EQ(GetU16(100), 1000);
}

TEST_F(InstrumentTest, InclinometerCellsMirroredBelowZero) {
    const Bytes incl = Cat({Corners(20), Card(104, 10, 11, 12, 13, 6, 8, 8)});
    for (int a = -8; a <= 8; ++a) {
        Set16(110, a * 341 + (a >= 0 ? 340 : -340));
        Clear();
        DrawFor(incl, &plane, 5);
        int cell = std::min(std::abs(a), 7);
        // Left of the middle: the cell's left half, or its right half when mirrored.
        uint8_t left = static_cast<uint8_t>((a > 0 ? 100 : 120) + cell);
        uint8_t right = static_cast<uint8_t>((a > 0 ? 120 : 100) + cell);
        EXPECT_GT(Count(left), 0) << a;
        EXPECT_GT(Count(right), 0) << a;
        EXPECT_EQ(At(-8, 0), left) << a;
        EXPECT_EQ(At(7, 0), right) << a;
    }
}

// A block that is not the player's 113 bytes: the instruments draw and
// write nothing.
TEST_F(InstrumentTest, ShortBlocksHaveNoInstruments) {
    for (uint32_t size : {95u, 112u, 1u}) {
        Aircraft other;
        other.shape = 1;
        other.heading = 0;
        other.y = 0;
        other.animData = NewAnimBlock(size);
        std::memset(other.animData, 0x7F, size);
        g_ViewSelector.ownItem = &other;
        Clear();
        DrawFor(Cat({Colour256(30), Corners(20), Dial(0, 0, 0, 20, 0, 100, 0x4000, 20, 0),
                     Card(102, 10, 11, 12, 13, 6, 64, 8), Card(104, 10, 11, 12, 13, 6, 8, 8)}),
                &other, 0, 1, 12345);
        EXPECT_EQ(Drawn(), 0) << size;
        for (uint32_t i = 0; i < size; ++i) EXPECT_EQ(other.animData[i], 0x7F) << size << " " << i;
    }
}

}  // namespace
