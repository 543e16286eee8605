// Image maps: hostile bytes loaded as image map 1 and its pixels read.
#include "3d/imagemap.h"
#include "3d/shapes.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const bool ready = (InitShapesModule(), InitImageMapModule(), true);
    (void)ready;
    constexpr int kMap = 1;
    g_ImageMapCache.FreeImageMap(kMap);
    // Its load parser changes nothing without the alternate settings.
    fuzz::Offer(static_cast<uint16_t>(kFirstImageMapFile + kMap), data, size);
    fuzz::Survive([&] {
        const uint8_t* map = g_ImageMapCache.GetImageMap(kMap, 0);
        // Every pixel the size byte promises is there to be read.
        int32_t pixels = ImageMapWidth(map[0]) * ImageMapHeight(map[0]);
        volatile uint8_t sum = 0;
        for (int32_t k = 1; k <= pixels; ++k) sum = static_cast<uint8_t>(sum + map[k]);
    });
    g_ImageMapCache.FreeImageMap(kMap);
    return 0;
}
