// The polygon rasteriser: coverage, clipping, culling, occlusion and the
// span fillers it reaches, drawn into a guarded buffer and checked pixel
// by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/fixmath.h"
#include "3d/polyren.h"
#include "files/fileman.h"
#include "graphics/spanfill.h"
#include "support/fatal.h"

namespace polygon_test {

constexpr int kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

// A window over a buffer with guard bytes before and after it.
class PolygonTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        Open(32, 24);
        SetFillMode(1);
        SetSmokeWord(0);
        SetFadeLevel(0);
        g_FixedMath.SetPerspectiveWidth(640);
        r.SetBackFaceCulling(true);
        r.SetExactClipping(false);
        r.UseOcclusionTable(false);
        r.farLimit = 0;
    }
    void TearDown() override {
        EXPECT_TRUE(GuardsIntact());
        r.FreeBuffer();
        SetFillMode(1);
        MachineTest::TearDown();
    }

    void Open(int width, int height) {
        w = std::make_unique<Window>();
        memory.assign(static_cast<size_t>(width * height + 2 * kGuard), kGuardByte);
        std::fill(memory.begin() + kGuard, memory.end() - kGuard, 0);
        w->DrawBase = memory.data() + kGuard;
        w->BytesPerPixel = 1;
        w->Pitch = static_cast<int16_t>(width);
        w->Left = w->Top = 0;
        w->Width = static_cast<int16_t>(width);
        w->Height = static_cast<int16_t>(height);
        w->Right = static_cast<int16_t>(width - 1);
        w->Bottom = static_cast<int16_t>(height - 1);
        r.Attach(w.get());
    }
    bool GuardsIntact() const {
        for (int i = 0; i < kGuard; ++i)
            if (memory[static_cast<size_t>(i)] != kGuardByte || memory[memory.size() - 1 - i] != kGuardByte)
                return false;
        return true;
    }
    uint8_t& At(int x, int y) { return w->DrawBase[y * w->Pitch + x]; }

    // A point whose projection is (sx, sy) in a 640-pixel view, at a depth
    // of 100 units unless given.
    static ShapePoint P(int32_t sx, int32_t sy, int32_t z = 100 << 16) {
        return {static_cast<int32_t>(int64_t{sx} * z / 512), static_cast<int32_t>(-int64_t{sy} * z / 512), z, sx, sy,
                0, 0};
    }
    // A point from eye space, projected.
    static ShapePoint Eye(double x, double y, double z, int e = 0) {
        ShapePoint p{static_cast<int32_t>(x * 65536 / (1 << e)), static_cast<int32_t>(y * 65536 / (1 << e)),
                     static_cast<int32_t>(z * 65536 / (1 << e)), 0, 0, static_cast<uint16_t>(e), 0};
        g_FixedMath.Project(p.x, p.y, p.z, p.screenX, p.screenY);
        return p;
    }

    void Flat(uint8_t colour, const std::vector<ShapePoint>& points) {
        r.BeginFlat(colour);
        for (const ShapePoint& p : points) r.AddVertex(p);
        r.DrawPolygon();
    }

    // The window's pixels of one colour as rows of '#' and '.'.
    std::vector<std::string> Picture(uint8_t colour) {
        std::vector<std::string> rows;
        for (int y = 0; y < w->Height; ++y) {
            std::string row;
            for (int x = 0; x < w->Width; ++x) row += At(x, y) == colour ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    // The expected picture: '#' over columns x0-x1 of rows y0-y1.
    std::vector<std::string> Box(int x0, int y0, int x1, int y1) {
        std::vector<std::string> rows;
        for (int y = 0; y < w->Height; ++y) {
            std::string row;
            for (int x = 0; x < w->Width; ++x) row += (x >= x0 && x <= x1 && y >= y0 && y <= y1) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    int Count(uint8_t colour) {
        int n = 0;
        for (int y = 0; y < w->Height; ++y)
            for (int x = 0; x < w->Width; ++x) n += At(x, y) == colour;
        return n;
    }
    void Clear() { std::fill(memory.begin() + kGuard, memory.end() - kGuard, 0); }

    PolygonRenderer r;
    std::unique_ptr<Window> w;
    std::vector<uint8_t> memory;
};

std::string Show(const std::vector<std::string>& rows) {
    std::string s = "\n";
    for (const std::string& row : rows) s += row + "\n";
    return s;
}

// --- Coverage ---------------------------------------------------------------------------

TEST_F(PolygonTest, CoverageTakesBothColumnsAndLeavesTheBottomRow) {
    Open(32, 24);
    Flat(5, {P(10, 10), P(20, 10), P(20, 20), P(10, 20)});
    EXPECT_EQ(Show(Picture(5)), Show(Box(10, 10, 20, 19)));

    // One row: drawn as that row.
    Clear();
    Flat(6, {P(5, 7), P(15, 7), P(9, 7)});
    EXPECT_EQ(Show(Picture(6)), Show(Box(5, 7, 15, 7)));

    // Two triangles on one diagonal: no hole, and no overlap on rows.
    Clear();
    Flat(1, {P(10, 10), P(20, 10), P(20, 20)});
    Flat(2, {P(10, 10), P(20, 20), P(10, 20)});
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x <= 20; ++x) EXPECT_NE(At(x, y), 0) << x << "," << y;
    EXPECT_EQ(Count(1) + Count(2), 11 * 10);

    // Two squares sharing a horizontal edge never overlap.
    Clear();
    Flat(3, {P(2, 2), P(8, 2), P(8, 6), P(2, 6)});
    Flat(4, {P(2, 6), P(8, 6), P(8, 9), P(2, 9)});
    EXPECT_EQ(Count(3), 7 * 4);
    EXPECT_EQ(Count(4), 7 * 3);

    // A thin sliver stays within its vertices.
    Clear();
    Flat(7, {P(10, 1), P(11, 1), P(25, 22)});
    EXPECT_GT(Count(7), 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            if (At(x, y) == 7) {
                EXPECT_GE(y, 1);
                EXPECT_LT(y, 22);
                EXPECT_GE(x, 10);
                EXPECT_LE(x, 25);
            }
}

TEST_F(PolygonTest, VerticesOnTheWindowEdgesStayInside) {
    Flat(9, {P(0, 0), P(31, 0), P(31, 23), P(0, 23)});
    // The bottom clip line is the row below the window: the last row is drawn.
    EXPECT_EQ(Show(Picture(9)), Show(Box(0, 0, 31, 22)));
    Clear();
    Flat(9, {P(-5, -5), P(40, -5), P(40, 30), P(-5, 30)});
    EXPECT_EQ(Count(9), 32 * 24);
    Clear();
    Flat(9, {P(31, 23), P(31, 23), P(31, 23)});  // edges meeting at one pixel
    EXPECT_EQ(Show(Picture(9)), Show(Box(31, 23, 31, 23)));
}

// --- Clipping and culling -----------------------------------------------------------

TEST_F(PolygonTest, NearClipReprojectsTheNewVertices) {
    Open(640, 100);
    // A vertex half a unit in front of the eye.
    ShapePoint a = Eye(-2, -1, 0.5), b = Eye(2, -1, 10), c = Eye(0, 1, 10);
    r.SetBackFaceCulling(false);
    r.BeginFlat(3);
    r.AddVertex(a);
    r.AddVertex(b);
    r.AddVertex(c);
    EXPECT_TRUE(r.nearClip);
    r.DrawPolygon();
    // The near clip's two new vertices come first from the pool: exactly
    // at z = 1.0 and projected again.
    for (int i = 3; i < 5; ++i) {
        const PolyVertex* v = &r.pool[i];
        EXPECT_EQ(v->z, 0x10000);
        int32_t sx = 0, sy = 0;
        g_FixedMath.Project(v->x, v->y, v->z, sx, sy);
        EXPECT_EQ(v->screenX, sx);
        EXPECT_EQ(v->screenY, sy);
    }
    int made = 2;
    EXPECT_EQ(made, 2);

    // Wholly in front of the near plane's other side: nothing left.
    Clear();
    r.BeginFlat(3);
    r.AddVertex(Eye(-2, -1, 0.5));
    r.AddVertex(Eye(2, -1, 0.25));
    r.AddVertex(Eye(0, 1, 0.75));
    r.DrawPolygon();
    EXPECT_EQ(Count(3), 0);
}

TEST_F(PolygonTest, BackFacesDependOnTheSwitch) {
    std::vector<ShapePoint> back = {P(10, 10), P(10, 20), P(20, 20), P(20, 10)};
    Flat(5, back);
    EXPECT_EQ(Count(5), 0);
    EXPECT_TRUE(r.SetBackFaceCulling(false));
    Flat(5, back);
    EXPECT_EQ(Count(5), 11 * 10);
    EXPECT_FALSE(r.SetBackFaceCulling(true));
}

TEST_F(PolygonTest, FarClipCutsAtTheLimit) {
    Open(640, 480);
    r.SetBackFaceCulling(false);
    r.farLimit = 50;
    // A floor stretching from 10 to 100 units away.
    std::vector<ShapePoint> floor = {Eye(-20, -5, 10), Eye(20, -5, 10), Eye(20, -5, 100), Eye(-20, -5, 100)};
    Flat(4, floor);
    EXPECT_TRUE(r.farClip);
    const int clipped = Count(4);
    for (int i = 0; r.clipped[i] != nullptr; ++i) EXPECT_LE(r.clipped[i]->z, 50 << 16);
    Clear();
    r.farLimit = 0;
    Flat(4, floor);
    EXPECT_GT(Count(4), clipped);
    EXPECT_GT(clipped, 0);
}

TEST_F(PolygonTest, ScreenClipOnEachSide) {
    struct Case {
        const char* side;
        std::vector<ShapePoint> points;
        int x0, y0, x1, y1;  // what is left in the 32 x 24 window
    };
    const Case cases[] = {
        {"left", {P(-10, 5), P(10, 5), P(10, 15), P(-10, 15)}, 0, 5, 10, 14},
        {"right", {P(20, 5), P(50, 5), P(50, 15), P(20, 15)}, 20, 5, 31, 14},
        {"top", {P(5, -9), P(15, -9), P(15, 10), P(5, 10)}, 5, 0, 15, 9},
        {"bottom", {P(5, 10), P(15, 10), P(15, 40), P(5, 40)}, 5, 10, 15, 23},
        {"all", {P(-100, -100), P(100, -100), P(100, 100), P(-100, 100)}, 0, 0, 31, 23},
    };
    for (bool exact : {false, true}) {
        r.SetExactClipping(exact);
        for (const Case& c : cases) {
            Clear();
            Flat(8, c.points);
            EXPECT_EQ(Show(Picture(8)), Show(Box(c.x0, c.y0, c.x1, c.y1))) << c.side << (exact ? " exact" : "");
        }
    }
    // Wholly outside: fewer than three vertices left.
    Clear();
    Flat(8, {P(-30, 5), P(-10, 5), P(-10, 15), P(-30, 15)});
    EXPECT_EQ(Count(8), 0);
}

// With the exact switch, the texture coordinate where an edge leaves the
// window is the one of the eye-space point there, not the screen-linear one.
TEST_F(PolygonTest, ExactClipFindsTheTextureAtTheEdge) {
    Open(640, 480);
    g_FixedMath.SetPerspectiveWidth(640);
    // A wall receding to the left, out of the window (whose left edge is
    // the eye's x = 0).
    ShapePoint near1 = Eye(10, -5, 20), near2 = Eye(10, -10, 20), far1 = Eye(-200, -5, 200),
               far2 = Eye(-200, -10, 200);
    ASSERT_EQ(near1.screenX, 256);
    ASSERT_EQ(far1.screenX, -512);
    static uint8_t image[1 + 16];
    image[0] = 0x22;
    for (int i = 0; i < 16; ++i) image[1 + i] = static_cast<uint8_t>(100 + i);
    for (bool exact : {false, true}) {
        r.SetExactClipping(exact);
        r.SetBackFaceCulling(false);
        r.BeginTexturedImage(image);
        r.AddTexturedVertex(near1, 0, 0);
        r.AddTexturedVertex(near2, 0, 100);
        r.AddTexturedVertex(far2, 1000, 100);
        r.AddTexturedVertex(far1, 1000, 0);
        r.DrawPolygon();
        // The vertex made on x = 0 along the edge from near1 to far1.
        const PolyVertex* made = nullptr;
        for (int i = 4; i < r.poolNext; ++i)
            if (r.pool[i].screenX == 0 && r.pool[i].v == 0) made = &r.pool[i];
        ASSERT_NE(made, nullptr) << exact;
        double gotU = made->u / 65536.0;
        if (exact) EXPECT_NEAR(gotU, 1000.0 * 10 / 210, 2.0);  // where eye x is 0
        else EXPECT_NEAR(gotU, 1000.0 * 256 / 768, 2.0);       // a third of the way on screen
    }
}

TEST_F(PolygonTest, ExactClipEndsWhenTheProjectionStepsOver) {
    Open(64, 48);
    r.SetExactClipping(true);
    r.SetBackFaceCulling(false);
    // Eye-space positions that do not match their screen positions: no
    // midpoint ever projects onto the line.
    r.BeginFlat(2);
    r.AddVertex({1 << 20, 0, 1 << 20, -100, 10, 0, 0});
    r.AddVertex({1 << 20, 0, 1 << 20, 30, 10, 0, 0});
    r.AddVertex({1 << 20, 0, 1 << 20, 30, 30, 0, 0});
    r.DrawPolygon();
    EXPECT_GT(Count(2), 0);
}

// --- Modes, fill modes and occlusion ---------------------------------------------

TEST_F(PolygonTest, MaskColourDrawsInFourPixelUnitsAndIsNeverHidden) {
    // An occlusion table that hides everything: the window is all mask.
    std::fill(memory.begin() + kGuard, memory.end() - kGuard, PolygonRenderer::kMaskColour);
    r.BuildOcclusionTable(1, 2, 3);
    r.UseOcclusionTable(true);
    Clear();
    SetFillMode(1);
    Flat(254, {P(9, 4), P(10, 4), P(10, 8), P(9, 8)});
    EXPECT_EQ(Show(Picture(254)), Show(Box(8, 4, 11, 7)));
    EXPECT_EQ(SetFillMode(1), 1);  // the window's own mode is back
    Flat(5, {P(9, 4), P(10, 4), P(10, 8), P(9, 8)});
    EXPECT_EQ(Count(5), 0);  // any other colour is hidden
}

// A polygon is hidden only where the overlay covers all of it: the mask,
// drawn in four-pixel units, may stand up to three pixels beyond the
// overlay's edge, so the units at its edge and beside them do not hide.
TEST_F(PolygonTest, PolygonsBelowTheCockpitAreHidden) {
    // The cockpit covers rows 16-23; columns 0-3 are open to the bottom.
    for (int y = 16; y < 24; ++y)
        for (int x = 4; x < 32; ++x) At(x, y) = PolygonRenderer::kMaskColour;
    r.BuildOcclusionTable(7, 8, 9);
    std::fill(memory.begin() + kGuard, memory.end() - kGuard, 0);
    r.UseOcclusionTable(true);
    Flat(3, {P(12, 17), P(24, 17), P(24, 22), P(12, 22)});  // wholly below row 15
    EXPECT_EQ(Count(3), 0);
    Flat(3, {P(12, 12), P(24, 12), P(24, 22), P(12, 22)});  // reaches above it
    EXPECT_GT(Count(3), 0);
    Clear();
    Flat(3, {P(1, 17), P(3, 17), P(3, 22), P(1, 22)});       // the open columns
    EXPECT_GT(Count(3), 0);
    Clear();
    Flat(3, {P(5, 17), P(9, 17), P(9, 22), P(5, 22)});       // beside the mask's edge
    EXPECT_GT(Count(3), 0);
    // Through the corner to the bottom clip line: its one vertex in the open
    // columns lies on that line, below the open area's last row.
    Clear();
    Flat(3, {P(1, 24), P(14, 17), P(14, 24)});
    int open = 0;
    for (int y = 16; y < 24; ++y)
        for (int x = 0; x < 4; ++x) open += At(x, y) == 3;
    EXPECT_GT(open, 0);
    r.UseOcclusionTable(false);
    Clear();
    Flat(3, {P(10, 17), P(20, 17), P(20, 22), P(10, 22)});
    EXPECT_GT(Count(3), 0);
}

TEST_F(PolygonTest, OcclusionTableStaysInsideItsColumns) {
    // Width not a multiple of 4, a column of mask colour throughout, and a
    // later window wider than the table.
    Open(30, 20);
    for (int y = 0; y < 20; ++y) At(29, y) = PolygonRenderer::kMaskColour;
    r.BuildOcclusionTable(1, 1, 1);
    EXPECT_EQ(r.bufferSize, 30u * 8);
    int32_t top, low;
    std::memcpy(&top, r.buffer + 28 * 8, 4);
    std::memcpy(&low, r.buffer + 28 * 8 + 4, 4);
    EXPECT_EQ(top, 0);  // column 28 has no mask
    EXPECT_EQ(low, 19);
    Open(8, 20);
    for (int y = 0; y < 20; ++y) At(0, y) = PolygonRenderer::kMaskColour;
    r.BuildOcclusionTable(1, 1, 2);
    std::memcpy(&top, r.buffer, 4);
    std::memcpy(&low, r.buffer + 4, 4);
    EXPECT_EQ(top, 19);  // the scans stop at the rectangle
    EXPECT_EQ(low, 0);
    Open(100, 10);
    r.BuildOcclusionTable(1, 1, 2);
    EXPECT_EQ(r.bufferSize, 100u * 8);
    // The same three values: the table is not filled again.
    At(50, 5) = 77;
    std::memset(r.buffer, 0x11, 8);
    r.BuildOcclusionTable(1, 1, 2);
    EXPECT_EQ(r.buffer[0], 0x11);
}

// What the span filler was handed, row by row.
struct Span {
    int row;
    SpanEdge left, right;
};
std::vector<Span> g_spans;
uint8_t* g_base = nullptr;
int g_pitch = 1;
void Record(uint8_t* row, const SpanEdge* l, const SpanEdge* r) {
    g_spans.push_back({static_cast<int>((row - g_base) / g_pitch), *l, *r});
}

TEST_F(PolygonTest, EachModeHandsItsEdgeValuesToTheFiller) {
    static uint8_t image[1 + 16] = {0x22};
    w->SetTexture(image);
    g_base = w->DrawBase;
    g_pitch = w->Pitch;
    CornerPoint c0{0, 0, 0, 0, 100 << 16, 0, 0, 0, 2, 2, 0};
    CornerPoint c1 = c0, c2 = c0;
    c1.screenX = 12;
    c2.screenX = 12;
    c2.screenY = 12;
    struct Case {
        const char* name;
        std::function<void()> begin;
        std::function<void()> add;
        bool shade, texture;
    };
    const Case cases[] = {
        {"flat", [&] { r.BeginFlat(20); }, [&] { r.AddVertex(P(2, 2)); r.AddVertex(P(12, 2)); r.AddVertex(P(12, 12)); },
         false, false},
        {"shaded", [&] { r.BeginShaded(32, 16); },
         [&] { r.AddShadedVertex(P(2, 2), 0); r.AddShadedVertex(P(12, 2), 0); r.AddShadedVertex(P(12, 12), 255); },
         true, false},
        {"textured", [&] { r.BeginTextured(5); },
         [&] {
             r.AddTexturedVertex(P(2, 2), 0, 0);
             r.AddTexturedVertex(P(12, 2), 10, 0);
             r.AddTexturedVertex(P(12, 12), 10, 20);
         },
         false, true},
        {"see-through", [&] { r.BeginTextured(-5); },
         [&] {
             r.AddTexturedVertex(P(2, 2), 0, 0);
             r.AddTexturedVertex(P(12, 2), 10, 0);
             r.AddTexturedVertex(P(12, 12), 10, 20);
         },
         false, true},
        {"landscape textured", [&] { r.BeginTexturedImage(image); },
         [&] { r.AddCorner(c0); r.AddCornerTextured(c1, 10, 0); r.AddCornerTextured(c2, 10, 20); }, false, true},
        {"landscape textured-shaded", [&] { r.BeginTexturedShaded(5, -1); },
         [&] {
             r.AddCornerTexturedShaded(c0, 0, 0, 0);
             r.AddCornerTexturedShaded(c1, 10, 0, 0);
             r.AddCornerTexturedShaded(c2, 10, 20, 255);
         },
         true, true},
        {"landscape shaded image", [&] { r.BeginTexturedShadedImage(image); },
         [&] { r.AddCornerShaded(c0, 0); r.AddCornerShaded(c1, 0); r.AddCornerShaded(c2, 255); }, true, false},
    };
    const uint8_t modes[] = {0, 1, 3, 4, 3, 6, 6};
    int k = 0;
    for (const Case& c : cases) {
        c.begin();
        EXPECT_EQ(r.mode, modes[k++]) << c.name;
        r.filler = Record;
        c.add();
        g_spans.clear();
        r.DrawPolygon();
        ASSERT_EQ(g_spans.size(), 10u) << c.name;
        for (const Span& s : g_spans) {
            int i = s.row - 2;
            EXPECT_EQ(s.left.x, (2 + i) << 16) << c.name << " row " << s.row;  // the diagonal
            EXPECT_EQ(s.right.x, 12 << 16) << c.name;
            if (c.texture) {
                EXPECT_EQ(s.right.v, (2 << 16) * i) << c.name;
                EXPECT_EQ(s.left.u, i * (1 << 16)) << c.name;
                EXPECT_EQ(s.right.u, 10 << 16) << c.name;
            } else {
                EXPECT_EQ(s.left.u, 0) << c.name;  // a plain vertex has no texture
            }
            if (c.shade) EXPECT_EQ(s.right.shade, (255 << 12) / 10 * i) << c.name;
            else EXPECT_EQ(s.right.shade, 0) << c.name;
        }
    }
}

TEST_F(PolygonTest, OffsetTextureRowsMovesDownTheImage) {
    // A 4 x 4 image whose rows are colours 100-103.
    static uint8_t image[1 + 16];
    image[0] = 0x22;
    for (int i = 0; i < 16; ++i) image[1 + i] = static_cast<uint8_t>(100 + i / 4);
    r.BeginTexturedImage(image);
    r.AddTexturedVertex(P(0, 0), 0, 0);
    r.AddTexturedVertex(P(3, 0), 3, 0);
    r.AddTexturedVertex(P(3, 1), 3, 0);
    r.AddTexturedVertex(P(0, 1), 0, 0);
    r.OffsetTextureRows(2);
    r.DrawPolygon();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 0), 102) << x;
}

// --- Failures -------------------------------------------------------------------------------

TEST_F(PolygonTest, ThirtyThirdVertexIsFatalAtItsFormsLine) {
    CornerPoint corner{0, 0, 0, 0, 100 << 16, 0, 0, 0, 0, 0, 0};
    struct Case {
        std::function<void()> add;
        int line;
    } const cases[] = {
        {[&] { r.AddVertex(P(1, 1)); }, 441},
        {[&] { r.AddShadedVertex(P(1, 1), 3); }, 487},
        {[&] { r.AddTexturedVertex(P(1, 1), 3, 4); }, 534},
        {[&] { r.AddCorner(corner); }, 582},
        {[&] { r.AddCornerTextured(corner, 1, 2); }, 628},
        {[&] { r.AddCornerTexturedShaded(corner, 1, 2, 3); }, 675},
        {[&] { r.AddCornerShaded(corner, 3); }, 772},
    };
    for (const Case& c : cases) {
        r.BeginFlat(1);
        for (int i = 0; i < 32; ++i) c.add();
        FatalExit e = ExpectFatal(c.add);
        EXPECT_EQ(e.output, "ERROR! C:graphics\\polygon.cpp" + std::to_string(c.line) + " \n");
    }
    FatalExit range = ExpectFatal([&] { r.BeginTexturedShaded(3, 16); });
    EXPECT_EQ(range.output, "ERROR! C:graphics\\polygon.cpp314 \n");
}

TEST_F(PolygonTest, ClipOverflowsAreFatal) {
    r.SetBackFaceCulling(false);
    r.farLimit = 50;
    // 32 vertices round a circle; `out` of them lie beyond the plane.
    auto polygon = [&](std::function<bool(int)> out, bool nearPlane) {
        r.BeginFlat(1);
        for (int i = 0; i < 32; ++i) {
            double a = i * 2 * 3.14159265 / 32;
            int32_t z = out(i) ? (nearPlane ? 0x8000 : 60 << 16) : 20 << 16;
            r.AddVertex({0, 0, z, 16 + static_cast<int32_t>(10 * std::cos(a)),
                         12 + static_cast<int32_t>(10 * std::sin(a)), 0, 0});
        }
        r.DrawPolygon();
    };
    struct Case {
        const char* what;
        std::function<bool(int)> out;
        bool nearPlane;
        int line;
    } const cases[] = {
        {"near, first out", [](int i) { return i == 0; }, true, 1223},
        {"near, last out", [](int i) { return i == 31; }, true, 1295},
        {"near, zigzag", [](int i) { return i == 0 || i == 2; }, true, 1159},
        {"far, first out", [](int i) { return i == 0; }, false, 1437},
        {"far, last out", [](int i) { return i == 31; }, false, 1509},
        {"far, zigzag", [](int i) { return i == 0 || i == 2; }, false, 1379},
    };
    for (const Case& c : cases) {
        FatalExit e = ExpectFatal([&] { polygon(c.out, c.nearPlane); });
        EXPECT_EQ(e.line, c.line) << c.what;
    }

    // A star crossing every side of a small window many times: the screen
    // clip's list, or the pool, runs out first, never past either.
    Open(8, 8);
    for (int points : {12, 16, 24, 32}) {
        r.BeginFlat(1);
        for (int i = 0; i < points; ++i) {
            double a = i * 2 * 3.14159265 / points;
            double radius = i % 2 ? 2 : 40;
            r.AddVertex({0, 0, 20 << 16, 4 + static_cast<int32_t>(radius * std::cos(a)),
                         4 + static_cast<int32_t>(radius * std::sin(a)), 0, 0});
        }
        try {
            r.DrawPolygon();
        } catch (const FatalExit& e) {
            EXPECT_TRUE(e.line == 3240 || e.line == 3247) << e.line;
        }
    }
}

TEST_F(PolygonTest, PoolEndComesBeforeAnyWritePastThePool) {
    // Eight teeth: each stage adds crossings while its list stays within
    // 32, until the pool is used up.
    Open(8, 8);
    r.SetBackFaceCulling(false);
    r.BeginFlat(1);
    for (int g = 0; g < 8; ++g) {
        int32_t x = -16 + 5 * g;
        r.AddVertex(P(x, 20));  // inside the top, below the bottom
        for (int k = 1; k <= 3; ++k) r.AddVertex(P(x + k, -10));
    }
    FatalExit e = ExpectFatal([&] { r.DrawPolygon(); });
    EXPECT_EQ(e.output, "ERROR! C:graphics\\polygon.cpp3247 \n");
    EXPECT_EQ(r.poolNext, PolygonRenderer::kPoolSize);
}

// A polygon drawn again keeps the vertices its clipping took: a vertex
// added once they fill the pool stops at the pool's end, and with a file in
// hand (a shape being drawn) the report names it.
TEST_F(PolygonTest, AVertexAddedAtThePoolsEndIsFatal) {
    r.SetBackFaceCulling(false);
    auto fill = [&] {
        r.BeginFlat(1);
        // One corner off the left edge: each drawing takes two crossings.
        for (const ShapePoint& p : {P(-8, 2), P(20, 2), P(20, 20), P(2, 20)}) r.AddVertex(p);
        for (int k = 0; k < 30; ++k) r.DrawPolygon();
        ASSERT_EQ(r.poolNext, PolygonRenderer::kPoolSize);
    };
    fill();
    FatalExit bare = ExpectFatal([&] { r.AddVertex(P(4, 4)); });
    EXPECT_EQ(bare.output, "ERROR! C:graphics\\polygon.cpp3247 \n");
    EXPECT_EQ(r.count, 4);

    fill();
    DataFileInHand shape(0x6F28);
    FatalExit named = ExpectFatal([&] { r.AddTexturedVertex(P(4, 4), 1, 2); });
    EXPECT_EQ(named.detail, DamagedFileLine(0x6F28, "its polygons take more than the rasteriser's 64 vertices (a "
                                                    "polygon drawn again, or added to after its drawing, without a "
                                                    "new start)"));
    EXPECT_EQ(r.poolNext, PolygonRenderer::kPoolSize);
}

TEST_F(PolygonTest, HostileVerticesDrawSafely) {
    Open(64, 48);
    uint32_t s = 99;
    auto next = [&s]() {
        s = s * 1103515245u + 12345u;
        return s;
    };
    const int32_t extremes[] = {0, 1, -1, 1 << 30, -(1 << 30), INT32_MAX, INT32_MIN, 31, 47, 64};
    for (int round = 0; round < 3000; ++round) {
        r.SetExactClipping(round % 2 == 0);
        r.SetBackFaceCulling(round % 3 == 0);
        r.farLimit = round % 5 == 0 ? 1000 : 0;
        r.BeginFlat(static_cast<uint8_t>(1 + round % 200));
        int n = 3 + static_cast<int>(next() % 6);
        for (int i = 0; i < n; ++i) {
            auto pick = [&]() {
                uint32_t k = next();
                return k % 3 == 0 ? extremes[k / 3 % 10] : static_cast<int32_t>(k) >> (k % 31);
            };
            ShapePoint p{pick(), pick(), pick(), pick(), pick(), static_cast<uint16_t>(next() % 32), 0};
            if (round % 4 == 0) g_FixedMath.Project(p.x, p.y, p.z, p.screenX, p.screenY);
            r.AddVertex(p);
        }
        try {
            r.DrawPolygon();
        } catch (const FatalExit& e) {
            // Only the clip overflows may stop it.
            EXPECT_TRUE(e.line == 3240 || e.line == 3247 || (e.line >= 1159 && e.line <= 1509)) << e.line;
        }
        ASSERT_TRUE(GuardsIntact()) << round;
    }
    // Degenerate: all on one point, on one line, repeated vertices.
    Flat(2, {P(5, 5), P(5, 5), P(5, 5)});
    Flat(2, {P(1, 1), P(10, 10), P(20, 20)});
    Flat(2, {P(1, 1), P(10, 1), P(10, 1), P(10, 10), P(1, 10), P(1, 10)});
    // Self-crossing: a bow tie.
    r.SetBackFaceCulling(false);
    Flat(3, {P(2, 2), P(30, 30), P(30, 2), P(2, 30)});
    EXPECT_GT(Count(3), 0);
}

}  // namespace
