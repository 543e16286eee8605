// The in-flight map's drawing: a whole redraw of the map sheet (the map
// picture and everything over it) against one live frame under time
// acceleration (the marker, the labels and the map patches under their old
// places, the route lines and the clock; the world ticks are not part of
// it). A live frame should cost at most a fifth of a whole redraw: that is
// what the erasers are for.
#include <benchmark/benchmark.h>

#include "3d/items.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "hardware/hardpub.h"
#include "platform/machine.h"
#include "screens/maps/fltmap.h"
#include "text/textref.h"
#include "ui/forms.h"

namespace {

struct MapBench {
    MapBench() {
        benchdemo::StartDemo();
        screen = g_ScreenRecord;
        ok = screen->Initialise({640, 480, 8});
        if (ok) screen->LoadMouseCharacters(0x660D);
        InitTextModule();
        InitFormsModule();
        g_GameMode = 0;
        aircraft.x = 23400000;
        aircraft.z = 26700000;
        SetPlayerAircraft(&aircraft);
        const uint8_t live = fltmap::kAccelerated;
        map = static_cast<FlightMapSheet*>(NewFlightMapSheet({0, 0}, screen, &live));
    }
    ~MapBench() {
        delete map;
        SetPlayerAircraft(nullptr);
        DoneFormsModule();
        DoneTextModule();
        screen->RestoreMode();
        CodeSlot::Unlock(ScreenCodeSlot());
        benchdemo::StopDemo();
    }
    ScreenRecord* screen = nullptr;
    FlightMapSheet* map = nullptr;
    Item aircraft;
    bool ok = false;
};

void BM_FlightMapFullRedraw(benchmark::State& state) {
    MapBench b;
    if (!b.ok) return state.SkipWithError("the mode did not open");
    for (auto _ : state) {
        b.map->redrawState = 1;  // a whole redraw: the erasers leave the map alone
        b.map->DrawAll();
    }
}
BENCHMARK(BM_FlightMapFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_FlightMapLiveFrame(benchmark::State& state) {
    MapBench b;
    if (!b.ok) return state.SkipWithError("the mode did not open");
    b.map->redrawState = 0;
    int step = 0;
    for (auto _ : state) {
        b.aircraft.x += (++step & 64) ? -2000 : 2000;  // to and fro inside the view
        b.map->DrawChanged();
    }
}
BENCHMARK(BM_FlightMapLiveFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
