// World ticks on the simulation harness: the demo mission with its
// squadron on its route, and a busy world of 100 aircraft in flights of
// four on looping routes, 64 ground units on their roads, 64 vehicles in
// columns of four driving their roads and two flights of four attacking
// column leaders, one bombing and one in diving passes, once more with four
// aircraft under the full flight model. The budget is
// 50 microseconds a tick (a release build, one core): at 60 times speed a
// 30 ms frame runs 60 ticks.
// One full-model step of one aircraft has 2 microseconds, the budget of a
// combat step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "3d/shapes.h"
#include "bfields/career.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "movecode/flightmd.h"
#include "platform/machine.h"
#include "support/simworld.h"

namespace {

void BM_DemoWorldTick(benchmark::State& state) {
    benchdemo::Demo demo;
    CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes);
    testsim::SimWorld world;
    world.LoadMission(0x7903);
    testsim::SimWorld::Autopilot();
    world.Run(500);  // past the start
    world.checkSectors = false;
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_DemoWorldTick)->Unit(benchmark::kMicrosecond);

// A looping route of four points around a square of side 800000 at (x, z).
std::vector<std::unique_ptr<Waypoint>> Square(int32_t x, int32_t y, int32_t z) {
    std::vector<std::unique_ptr<Waypoint>> r;
    const int32_t corners[4][2] = {{0, 0}, {800000, 0}, {800000, 800000}, {0, 800000}};
    Waypoint* previous = nullptr;
    for (const auto& c : corners) {
        r.emplace_back(testsim::NewPoint(x + c[0], y, z + c[1], 0, previous));
        previous = r.back().get();
    }
    previous->next = r.front().get();
    r.front()->previous = previous;
    return r;
}

// One aircraft stepped by the full flight model, level at cruise at 1.5 km;
// every 1000 steps it is put back where it started, so it never lands.
void BM_FullModelStep(benchmark::State& state) {
    benchdemo::Demo demo;
    CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes);
    testsim::SimWorld world;
    world.Begin();
    Aircraft* a = testsim::NewAircraft(world.grid, 23000000, 150000, 23000000, 0, 490);
    a->throttle = 85;
    a->pitch = 340;
    a->angleOfAttack = 704;
    g_FlightModel.InitFlightState(a);
    world.Loaded();
    const int32_t x = a->x, y = a->y, z = a->z, fuel = a->fuel;
    int n = 0;
    for (auto _ : state) {
        g_FlightModel.StepAircraft(a);
        if (++n == 1000) {
            n = 0;
            a->x = x, a->y = y, a->z = z;
            a->pitch = 340, a->heading = a->roll = a->bank = a->smoothedBank = 0;
            a->flightPathPitch = a->track = 0;
            a->airspeed100 = 49000, a->speed = 490, a->fuel = fuel;
            for (int16_t& r : a->rates) r = 0;
            a->flightFlags = 0;
        }
    }
}
BENCHMARK(BM_FullModelStep)->Unit(benchmark::kMicrosecond);

// The busy world, `fullModel` of its aircraft under the full flight model
// (movecode 11, stepped before each world tick as their mover would).
void BusyWorldTick(benchmark::State& state, int fullModel) {
    benchdemo::Demo demo;
    CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes);
    testsim::SimWorld world;
    world.Begin();
    std::vector<std::unique_ptr<Waypoint>> points;
    constexpr int32_t kBase = 23000000;
    for (int f = 0; f < 25; ++f) {
        int32_t x = kBase + (f % 5) * 1000000, z = kBase + (f / 5) * 1000000;
        auto route = Square(x, 200000 + f * 2000, z);
        Aircraft* lead = testsim::NewAircraft(world.grid, x, 200000, z - 200000, 0, 490);
        lead->waypoint = route.front().get();
        FormationItem* last = lead;
        for (int w = 1; w < 4; ++w) {
            Aircraft* a = testsim::NewAircraft(world.grid, x + 3000 * w, 200000, z - 200000 - 3000 * w, 0, 490);
            a->leader = lead;
            a->formationPosition = static_cast<uint8_t>(w << 5);
            a->formationFlags = 1;
            a->waypoint = lead->waypoint;
            last->nextWingman = a;
            last = a;
        }
        for (auto& p : route) points.push_back(std::move(p));
    }
    for (int g = 0; g < 64; ++g) {
        int32_t x = kBase + (g % 8) * 600000, z = kBase + (g / 8) * 600000;
        auto road = Square(x, 0, z);
        GroundItem* unit = testsim::NewGroundUnit(world.grid, x, z - 100000, 40);
        // Driven as a battlefield drives its vehicles, a column of one: the
        // route mover would bank it in its turns like an aircraft, and a
        // banked vehicle on the ground is a crash.
        unit->SetMovecode(5);
        unit->waypoint = road.front().get();
        for (auto& p : road) points.push_back(std::move(p));
    }
    std::vector<GroundItem*> columns;
    for (int c = 0; c < 16; ++c) {
        int32_t x = kBase + 300000 + (c % 4) * 1200000, z = kBase + 300000 + (c / 4) * 1200000;
        auto road = Square(x, 0, z);
        FormationItem* last = nullptr;
        for (int v = 0; v < 4; ++v) {
            GroundItem* unit = testsim::NewGroundUnit(world.grid, x - 3000 * v, z - 100000, 40);
            unit->SetMovecode(5);
            unit->waypoint = road.front().get();
            if (last != nullptr) {
                unit->leader = columns.back();
                unit->formationPosition = static_cast<uint8_t>(v);
                last->nextWingman = unit;
            } else {
                columns.push_back(unit);
            }
            last = unit;
        }
        for (auto& p : road) points.push_back(std::move(p));
    }
    // Two flights attacking column leaders: their route point is on the
    // target, with a way out beyond.
    for (int f = 0; f < 2; ++f) {
        GroundItem* target = columns[static_cast<size_t>(5 + f * 5)];
        points.emplace_back(testsim::NewPoint(0, 0, 0, f == 0 ? 8 : 10));
        Waypoint* run = points.back().get();
        run->reference = target;
        points.emplace_back(testsim::NewPoint(target->x, 200000, target->z + 900000, 0, run));
        for (int w = 0; w < 4; ++w) {
            Aircraft* a = testsim::NewAircraft(world.grid, target->x + 3000 * w, 60000, target->z - 300000, 0, 300);
            g_ShapeInterpreter.NewAnimData(a, 4);
            a->formationPosition = static_cast<uint8_t>(w << 5);
            a->waypoint = run;
            a->SetMovecode(f == 0 ? 14 : 16);
        }
    }
    // Fighters in movecode 11: their mover flies them on the flight model.
    for (int k = 0; k < fullModel; ++k) {
        Aircraft* a = testsim::NewAircraft(world.grid, kBase + k * 500000, 150000, kBase - 400000, 0, 490);
        a->SetMovecode(11);
        a->throttle = 85;
        a->pitch = 340;
        a->angleOfAttack = 704;
        g_FlightModel.InitFlightState(a);
    }
    world.Loaded();
    world.Run(500);
    world.checkSectors = false;
    for (auto _ : state) world.Step();
}
void BM_BusyWorldTick(benchmark::State& state) { BusyWorldTick(state, 0); }
BENCHMARK(BM_BusyWorldTick)->Unit(benchmark::kMicrosecond);
void BM_BusyWorldTickFullModel(benchmark::State& state) { BusyWorldTick(state, 4); }
BENCHMARK(BM_BusyWorldTickFullModel)->Unit(benchmark::kMicrosecond);

}  // namespace
