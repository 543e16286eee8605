// Shape files: hostile bytes loaded as shape 1 and fixed up, as a flight
// loads each shape it shows.
#include "3d/imagemap.h"
#include "3d/shapes.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const bool ready = (InitShapesModule(), InitImageMapModule(), true);
    (void)ready;
    constexpr int kShape = 1;
    g_ShapeManager.FreeShape(kShape);
    if (fuzz::Offer(static_cast<uint16_t>(shapefile::kFirstFile + kShape), data, size, &ShapeManager::FixupShape))
        fuzz::Survive([&] { g_ShapeManager.GetShape(kShape); });
    g_ShapeManager.FreeShape(kShape);
    return 0;
}
