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
#include "3d/polyren.h"
#include "fuzz/harness.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"
#include "bench/scene.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int16_t kShape = 1;

struct Target {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight);
    std::vector<uint8_t> blend = benchscene::AverageBlend();
    Window window;

    Target() {
        SetBlendTable(blend.data());
        SetFillMode(1);
        benchscene::CentreWindow(window, pixels.data(), kWidth, kHeight);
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
    g_ImageMapCache.FreeAll();
    g_ShapeManager.FreeShape(kShape);
    if (!fuzz::Offer(static_cast<uint16_t>(shapefile::kFirstFile + kShape), data, size, &ShapeManager::FixupShape))
        return 0;
    fuzz::Survive([&] {
        g_ShapeManager.GetShape(kShape);
        Draw(target);
    });
    g_ShapeManager.FreeShape(kShape);
    return 0;
}
