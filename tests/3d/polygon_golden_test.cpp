// Golden images of the polygon rasteriser: polygon scripts drawn into a
// 640 x 480 view in the demo's base palette, compared by the checksum of
// the image.
//
// The expected checksums are tests/3d/golden/polygon.txt; next to it lies a
// PNG of each image for a person to look at. After a deliberate change of
// the drawing, run the tests once with BRV_UPDATE_GOLDEN=1 to rewrite both,
// and look at the PNGs before keeping them.
#include <gtest/gtest.h>

#include "support/golden.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/fixmath.h"
#include "3d/polyren.h"
#include "databuild/graphics.h"
#include "databuild/tiles.h"
#include "graphics/spanfill.h"
#include "platform/display.h"
#include "support/fatal.h"

namespace polygon_golden_test {

const std::string kGoldenFolder = BRV_SOURCE_DIR "/tests/3d/golden";


constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Images: a checker of two ramps, and the same with see-through holes.
uint8_t g_checker[1 + 32 * 32];
uint8_t g_holes[1 + 32 * 32];

// Both images share the same header byte and pixels, except that in g_holes the top-left 3 x 3
// pixels of every 8 x 8 square are the mask colour. The squares alternate between a base of 64 and
// a base of 96, plus (x + y) % 16. For example, pixel (9, 0) lies in square (1, 0), which is dark,
// so its colour is 64 + 9 = 73.
void MakeImages() {
    g_checker[0] = g_holes[0] = 0x55;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            auto c = static_cast<uint8_t>((dark ? 64 : 96) + (x + y) % 16);
            g_checker[1 + y * 32 + x] = c;
            g_holes[1 + y * 32 + x] = (x % 8 < 3 && y % 8 < 3) ? PolygonRenderer::kMaskColour : c;
        }
}

class PolygonGoldenTest : public MachineTest {
protected:
    // Loads the base palette, builds the blend table from it and hands over that table past its
    // first byte. It then makes a 640 x 480 window over a zeroed buffer, so screen x runs from
    // -320 to 319 and y from -240 to 239, and sets the perspective from that window before
    // attaching the renderer.
    void SetUp() override {
        MachineTest::SetUp();
        std::ifstream in(BRV_SOURCE_DIR "/data/graphics/palette.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(databuild::ParsePalette(text.str(), &palette, &error)) << error;
        blend = databuild::BlendTile(palette);
        SetBlendTable(blend.data() + 1);
        MakeImages();
        pixels.assign(kWidth * kHeight, 0);
        // The view's origin is its centre.
        w = std::make_unique<Window>();
        w->DrawBase = pixels.data() + (kHeight / 2) * kWidth + kWidth / 2;
        w->BytesPerPixel = 1;
        w->Pitch = kWidth;
        w->Left = -kWidth / 2;
        w->Right = kWidth / 2 - 1;
        w->Top = -kHeight / 2;
        w->Bottom = kHeight / 2 - 1;
        w->Width = kWidth;
        w->Height = kHeight;
        g_FixedMath.SetPerspective(*w);
        r.Attach(w.get());
    }
    // Puts back fill mode 1, no smoke and no blend table, so that later tests do not inherit this
    // test's state.
    void TearDown() override {
        SetFillMode(1);
        SetSmokeWord(0);
        SetBlendTable(nullptr);
        MachineTest::TearDown();
    }

    // Turns each palette index into its three colour bytes and compares the image with the
    // checksum stored under this name in polygon.txt.
    void Check(const std::string& name) {
        platform::Image image;
        image.Resize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t c = pixels[static_cast<size_t>(y * kWidth + x)];
                for (int k = 0; k < 3; ++k) image.At(x, y)[k] = palette[static_cast<size_t>(c * 3 + k)];
            }
        testgolden::CheckImage(image, name, kGoldenFolder, "polygon.txt");
    }

public:
    // A point of eye space (units), projected.
    static ShapePoint Eye(double x, double y, double z) {
        // Eye-space units become 16.16 fixed point, and the projection fills in the screen
        // position.
        ShapePoint p{static_cast<int32_t>(x * 65536), static_cast<int32_t>(y * 65536),
                     static_cast<int32_t>(z * 65536), 0, 0, 0, 0};
        g_FixedMath.Project(p.x, p.y, p.z, p.screenX, p.screenY);
        return p;
    }

    // A backdrop of horizontal bands, so see-through and smoke show.
    void Backdrop() {
        // Draws eight bands of 60 rows each, coloured 16 x (1 + band) + 8: 24 at the top down to
        // 136 at the bottom.
        for (int y = 0; y < kHeight; ++y)
            std::fill_n(pixels.begin() + y * kWidth, kWidth, static_cast<uint8_t>(16 * (1 + y / 60) + 8));
    }

    // A textured quad in perspective: a wall turned away to the right.
    void Wall(double x0, double x1, double y0, double y1, double z0, double z1, int16_t texels) {
        // The order is top near, top far, bottom far, bottom near, and texels sets how far u and v
        // run along each side.
        r.AddTexturedVertex(Eye(x0, y1, z0), 0, 0);
        r.AddTexturedVertex(Eye(x1, y1, z1), texels, 0);
        r.AddTexturedVertex(Eye(x1, y0, z1), texels, texels);
        r.AddTexturedVertex(Eye(x0, y0, z0), 0, texels);
    }

    databuild::Palette palette{};
    std::vector<uint8_t> blend;
    std::vector<uint8_t> pixels;
    std::unique_ptr<Window> w;
    PolygonRenderer r;
};

// A named drawing routine; its name is also the name of its golden image.
struct Script {
    const char* name;
    void (*draw)(PolygonGoldenTest& t, PolygonRenderer& r, Window& w);
};

void FlatPolygons(PolygonGoldenTest& t, PolygonRenderer& r, Window&) {
    for (int i = 0; i < 6; ++i) {
        r.BeginFlat(static_cast<uint8_t>(1 + i));
        double cx = -2.5 + i, cy = (i % 2) ? 0.8 : -0.8;
        for (int k = 0; k < 3 + i; ++k) {
            double a = k * 2 * 3.14159265 / (3 + i);
            r.AddVertex(t.Eye(cx + 0.45 * std::sin(a), cy + 0.45 * std::cos(a), 4));
        }
        r.DrawPolygon();
    }
}

// Draws one bar for each fill mode, 1, 2 and 4, each shaded from 0 at its top to 255 at its
// bottom, with a first argument of 32, 48 or 80.
void ShadedPolygons(PolygonGoldenTest& t, PolygonRenderer& r, Window&) {
    for (int16_t mode : {1, 2, 4}) {
        SetFillMode(mode);
        double y = mode == 1 ? 1.2 : mode == 2 ? 0 : -1.2;
        r.BeginShaded(static_cast<uint8_t>(16 * (mode + 1)), 16);
        r.AddShadedVertex(t.Eye(-3, y + 0.5, 4), 0);
        r.AddShadedVertex(t.Eye(3, y + 0.5, 4), 0);
        r.AddShadedVertex(t.Eye(3, y - 0.5, 4), 255);
        r.AddShadedVertex(t.Eye(-3, y - 0.5, 4), 255);
        r.DrawPolygon();
    }
}

// Draws one wall through the window's texture and one through an image given directly. The first
// wall recedes from depth 4 to 12, and the second is turned the other way, from 6 to 4.
void TexturedPolygons(PolygonGoldenTest& t, PolygonRenderer& r, Window& w) {
    w.SetTexture(g_checker);
    r.BeginTextured(3);
    t.Wall(-3, 0.5, -1.5, 1.5, 4, 12, 64);
    r.DrawPolygon();
    r.BeginTexturedImage(g_checker);
    t.Wall(1, 3, -1, 1, 6, 4, 32);
    r.DrawPolygon();
}

// The textured mode with a negative argument draws the holed image over the bands, so the backdrop
// should show through the holes.
void SeeThroughTexture(PolygonGoldenTest& t, PolygonRenderer& r, Window& w) {
    t.Backdrop();
    w.SetTexture(g_holes);
    r.BeginTextured(-3);
    t.Wall(-2.5, 2.5, -1.5, 1.5, 4, 8, 64);
    r.DrawPolygon();
}

// A twelve-sided disc of colour 15 drawn with the smoke word set. The word is cleared afterwards,
// so later scripts draw normally.
void SmokeFill(PolygonGoldenTest& t, PolygonRenderer& r, Window&) {
    t.Backdrop();
    SetSmokeWord(1);
    r.BeginFlat(15);
    for (int k = 0; k < 12; ++k) {
        double a = k * 2 * 3.14159265 / 12;
        r.AddVertex(t.Eye(1.5 * std::sin(a), 1.5 * std::cos(a), 4));
    }
    r.DrawPolygon();
    SetSmokeWord(0);
}

// Culling is off while this floor is drawn and is turned back on afterwards.
void NearClipped(PolygonGoldenTest& t, PolygonRenderer& r, Window& w) {
    // A floor running from behind the eye into the distance.
    w.SetTexture(g_checker);
    r.SetBackFaceCulling(false);
    r.BeginTexturedImage(g_checker);
    r.AddTexturedVertex(t.Eye(-3, -1, -2), 0, 0);
    r.AddTexturedVertex(t.Eye(3, -1, -2), 96, 0);
    r.AddTexturedVertex(t.Eye(3, -1, 30), 96, 320);
    r.AddTexturedVertex(t.Eye(-3, -1, 30), 0, 320);
    r.DrawPolygon();
    r.SetBackFaceCulling(true);
}

// Places one quad toward each edge of the view: left, right, top and bottom. Exact clipping is on
// for the left and top quads and off for the other two, and it ends off.
void ClippedAtEachEdge(PolygonGoldenTest& t, PolygonRenderer& r, Window& w) {
    w.SetTexture(g_checker);
    const double places[4][2] = {{-3.6, 0}, {3.6, 0}, {0, 2.7}, {0, -2.7}};
    for (int k = 0; k < 4; ++k) {
        r.SetExactClipping(k % 2 == 0);
        r.BeginTexturedImage(g_checker);
        double x = places[k][0], y = places[k][1];
        r.AddTexturedVertex(t.Eye(x - 1.2, y + 1, 4), 0, 0);
        r.AddTexturedVertex(t.Eye(x + 1.2, y + 1, 5), 32, 0);
        r.AddTexturedVertex(t.Eye(x + 1.2, y - 1, 5), 32, 32);
        r.AddTexturedVertex(t.Eye(x - 1.2, y - 1, 4), 0, 32);
        r.DrawPolygon();
    }
    r.SetExactClipping(false);
}

const Script kScripts[] = {
    {"flat", FlatPolygons},         {"shaded", ShadedPolygons},       {"textured", TexturedPolygons},
    {"seethrough", SeeThroughTexture}, {"smoke", SmokeFill},          {"nearclip", NearClipped},
    {"edges", ClippedAtEachEdge},
};

// Before each script the pixels are cleared and fill mode 1 is set, so every image depends only on
// its own script. SCOPED_TRACE names the script in any failure.
TEST_F(PolygonGoldenTest, PolygonScripts) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        std::fill(pixels.begin(), pixels.end(), 0);
        SetFillMode(1);
        script.draw(*this, r, *w);
        Check(std::string("polygon-") + script.name);
    }
}

}  // namespace
