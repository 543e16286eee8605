// Shape code the loader accepted, drawn: hostile bytes loaded as shape 1
// and, once the load has fixed them up, run by the interpreter at a few
// distances and attitudes, as a flight draws each shape it shows.
#include <cstdint>
#include <vector>

#include "3d/3dcom.h"
#include "3d/drawtree.h"
#include "3d/fixmath.h"
#include "3d/imagemap.h"
#include "3d/shapes.h"
#include "H/polyren.h"
#include "fuzz/harness.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int16_t kShape = 1;

struct Target {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight);
    std::vector<uint8_t> blend = std::vector<uint8_t>(65536);
    Window window;

    Target() {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) blend[static_cast<size_t>(a * 256 + b)] = static_cast<uint8_t>((a + b) / 2);
        SetBlendTable(blend.data());
        SetFillMode(1);
        window.DrawBase = pixels.data() + (kHeight / 2) * kWidth + kWidth / 2;
        window.BytesPerPixel = 1;
        window.Pitch = kWidth;
        window.Width = kWidth;
        window.Height = kHeight;
        window.Left = -kWidth / 2;
        window.Right = kWidth / 2 - 1;
        window.Top = -kHeight / 2;
        window.Bottom = kHeight / 2 - 1;
        window.scaleX = window.scaleY = 40;
        g_FixedMath.SetPerspective(window);
    }
};

// Near, middling and far (the shape's levels of detail), each from its own
// side.
struct View {
    int32_t depth;
    uint16_t heading, pitch, roll;
};
constexpr View kViews[] = {{40, 0x6000, 0xE000, 0x0400}, {400, 0x0000, 0x1000, 0x0000}, {6000, 0xC000, 0x0000, 0x8000}};

void Draw(Target& target) {
    Matrix3 eye = FixedMath::EyeMatrix(0, 0, 0);
    for (const View& view : kViews) {
        Matrix3 m = FixedMath::ObjectMatrix(view.heading, view.pitch, view.roll);
        FixedMath::MatrixMultiply(m, eye);
        DrawNode node;
        node.kind = 6;
        node.shape = kShape;
        node.z = view.depth << 12;
        node.shift = 4;
        node.depthKey = view.depth;
        g_ShapeInterpreter.DrawShape(&target.window, &node, m);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const bool ready = (InitShapesModule(), InitImageMapModule(), true);
    (void)ready;
    static Target target;
    // The image maps the last input's code named go back first: planting
    // drops every file piece, theirs too.
    g_ImageMapCache.FreeAll();
    g_ShapeManager.FreeShape(kShape);
    fuzz::PlantFile(static_cast<uint16_t>(shapefile::kFirstFile + kShape), data, size);
    fuzz::Survive([&] {
        g_ShapeManager.GetShape(kShape);
        Draw(target);
    });
    g_ShapeManager.FreeShape(kShape);
    return 0;
}
