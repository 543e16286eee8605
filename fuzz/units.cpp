// The unit divisors: hostile bytes read as the text of file 0x7131 into
// the settings record, then the lengths the game shows converted by them:
// map and route altitudes, the panels' heights, and ordinal numbers.
#include <cstdint>

#include "H/settings.h"
#include "fuzz/harness.h"
#include "screens/flight/flpanel.h"
#include "screens/maps/mapinfo.h"
#include "text/textref.h"
#include "ui/settings.h"

namespace {

// Centimetres, from below the ground to above any ceiling an aircraft reaches.
constexpr int32_t kHeights[] = {-100000, -1, 0, 1, 99, 3048, 10000, 304800, 1000000, 2000000};
constexpr int32_t kOrdinals[] = {1, 2, 3, 4, 11, 12, 13, 21, 22, 23, 101, 111};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const bool started = (InitTextModule(), true);
    (void)started;
    g_Settings = SettingsRecord{};
    ReadUnitDivisors(data, size, g_Settings);
    volatile int64_t sum = 0;
    for (int32_t cm : kHeights) {
        sum = sum + ShownAltitude(cm) + RoundedRouteAltitude(cm);
        sum = sum + ScaledHeight(cm, g_Settings.firstUnitDivisor) + ScaledHeight(cm, g_Settings.secondUnitDivisor);
    }
    TextManager& t = *g_TextManager;
    for (int32_t n : kOrdinals) t.FreeDynamic(t.NumberText(n, 2, kStyleOrdinal));
    return 0;
}
