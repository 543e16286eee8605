// fltcard: flies the flight-test card for aircraft types a player flies and
// prints what each row measured, a block of lines a type.
//
//   fltcard [type ...]
//   fltcard -t row type
//   fltcard -t perf type ...
//   fltcard -t tune [-top mph] [-climb minutes] type ...
//
// Without types it flies every type on the card. With -t it flies one row
// (stall, takeoff60, takeoff70, takeoff100, taxi, rudder, turn, pushes,
// taps, climb, top, landing) for one type and prints the player's state
// every world tick. perf prints a type's best climb and top speed by
// height, its level speeds at part throttle and its time to 10,000 ft,
// from the forces of level flight; tune first finds the thrust curve that
// gives the top speed at 3,000 ft and the time to 10,000 ft asked (110 mph
// and 10 minutes unless told) and prints it for the item-type table. Runs
// on the demo data set of the build directory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "3d/shapes.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "files/fileman.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "screens/flight/flightkm.h"
#include "support/demodisk.h"
#include "support/fltcard.h"

namespace {

void Print(const flightcard::Figures& f) {
    std::printf("type %d\n", f.type);
    const auto& s = f.stall;
    std::printf("  stall: %.1f mph at 1 g, lamps red at %.1f mph on the pull, both red %d, nose drop %.1f deg, height lost %.0f ft, wing drop %.1f deg,"
                " recovered in %.1f s, lost %.0f ft; lamps in order %d, red for %.2f s\n",
                s.stall, s.pulledRed, s.bothRed, s.noseDrop, s.heightLost, s.wingDrop, s.recoveredIn, s.lostInRecovery, s.inOrder,
                s.redFor);
    for (const auto& t : f.takeOff)
        std::printf("  take-off %d %%: 50 mph at %.1f s, lift-off %.1f mph, widest wing on wheels %.1f deg, 30 m at %.1f s%s\n",
                    t.throttle, t.toFifty, t.liftOff, t.widestOnWheels, t.toThirtyMetres, t.crashed ? ", CRASHED" : "");
    std::printf("  taxi: turned %.1f deg, fastest %.1f mph%s%s\n", f.taxi.turned, f.taxi.fastest,
                f.taxi.leftGround ? ", left the ground" : "", f.taxi.crashed ? ", CRASHED" : "");
    const auto& r = f.rudder;
    std::printf("  rudder in climb-out: swing %.1f deg, widest bank %.1f deg, lowest %.0f ft, bank at 20 s %.1f deg,"
                " climb 10-30 s %.0f ft, end reason %d%s\n",
                r.swing, r.widestBank, r.lowest, r.bankAfter, r.climbAfter, r.endReason, r.crashed ? ", CRASHED" : "");
    std::printf("  steep turn: circle %.1f s, band %.0f ft, widest wing %.1f deg\n", f.steepTurn.circle, f.steepTurn.band,
                f.steepTurn.widestWing);
    std::printf("  pushes: first push %.0f ft down, 1500 ft in %.0f s, fastest %.1f mph, hold band %.0f ft\n",
                f.pushes.firstPush, f.pushes.down, f.pushes.fastest, f.pushes.holdBand);
    std::printf("  taps: turn %.2f deg/s, bank %.1f deg\n", f.taps.turnRate, f.taps.bank);
    std::printf("  climb: %.0f ft/min from 1,000 ft, 10,000 ft in %.1f min at %.1f mph\n", f.climb.rate, f.climb.tenThousand,
                f.climb.speed);
    std::printf("  top speed: %.1f mph (moved %.0f ft in the last minute)\n", f.top.level, f.top.heightMoved);
    std::printf("  landing: end reason %d, %.0f ft from the start%s\n", f.landing.endReason, f.landing.fromStart,
                f.landing.crashed ? ", CRASHED" : "");
    const auto& fs = f.flownStall;
    std::printf("  1 g stall: yellow at %.1f, orange at %.1f mph, warned %d, red at %.1f mph (lowest blue %.1f), height band %.0f ft;"
                " let go: level in %.1f s, lost %.0f ft, fastest %.1f mph; lamps in order %d, red for %.2f s\n",
                fs.yellow, fs.orange, fs.warned, fs.stalled, fs.lowestQuiet, fs.heightBand, fs.recoveredIn, fs.lostInRecovery,
                fs.fastestInRecovery, fs.inOrder, fs.redFor);
    for (const auto& l : f.loops)
        std::printf("  loop from %.1f mph, bank %+.1f deg: over the top at %.1f mph, out %+.0f ft, %.1f deg off; 10 s on: bank %.1f deg,"
                    " turned %.1f deg%s\n",
                    l.entry, l.bank, l.overTop, l.heightOut, l.headingOut, l.bankAfter, l.turnAfter, l.crashed ? ", NOT OUT" : "");
    std::printf("  dive: 30 deg down in %.1f s, 45 in %.1f s; pulled out at %.1f mph, then fell %.0f ft in a minute (band %.0f ft)\n",
                f.dive.to30, f.dive.to45, f.dive.pulledAt, f.dive.sinkAfter, f.dive.bandAfter);
    std::printf("  pushes of 0.25, 0.5, 0.75 s: slow climb %.1f %.1f %.1f deg, cruise %.1f %.1f %.1f deg\n", f.pushSteps.slow[0],
                f.pushSteps.slow[1], f.pushSteps.slow[2], f.pushSteps.cruise[0], f.pushSteps.cruise[1], f.pushSteps.cruise[2]);
    std::printf("  README turn: circle %.1f s, band %.0f ft, widest wing %.1f deg\n", f.readmeTurn.circle, f.readmeTurn.band,
                f.readmeTurn.widestWing);
    for (const auto& l : f.readmeLanding)
        std::printf("  README landing: end reason %d, %.0f ft past the start, touched down at %.1f mph%s\n", l.endReason, l.past,
                    l.touchDown, l.crashed ? ", CRASHED" : "");
    const auto& tp = f.taxiPace;
    std::printf("  taxi pace: %.1f mph at 30 s (%+.1f in the last 5 s), turned %.1f deg in 10 s, swung %.1f deg after; hangars in %.0f s,"
                " back in %.0f s%s%s\n",
                tp.settled, tp.gathering, tp.turned, tp.swingAfter, tp.toHangars, tp.back, tp.leftGround ? ", LEFT THE GROUND" : "",
                tp.crashed ? ", CRASHED" : "");
    std::fflush(stdout);
}

// The best climb (ft/min) and its speed, and the level top speed (mph), at
// full throttle at the aircraft's height, from the forces of level flight
// at each speed the auto-trim flies (the wings short of the lamps).
struct Climb {
    double rate = 0, mph = 0, top = 0;
};
Climb ClimbAt(Aircraft* a) {
    Climb c;
    const int32_t highest = a->itemType->stallAngle - 637;
    for (int16_t v = flightcard::SpeedOfMph(40); v <= flightcard::SpeedOfMph(160); v += 2) {
        Aircraft probe = *a;
        probe.speed = v;
        if (flightcard::Card::LevelAngle(&probe) > highest) continue;
        const int32_t e = flightcard::Card::Excess(a, v);
        const double roc = e * (v / 10.0) / a->weight * 196.85;
        if (roc > c.rate) c.rate = roc, c.mph = flightcard::Mph(v);
        if (e >= 0) c.top = flightcard::Mph(v);
    }
    return c;
}
// The minutes to 10,000 ft at the best climb all the way.
double ClimbMinutes(Aircraft* a) {
    const int32_t y = a->y;
    double minutes = 0;
    for (int feet = 0; feet < 10000; feet += 500) {
        a->y = flightcard::Cm(feet + 250);
        const double rate = ClimbAt(a).rate;
        minutes += rate > 0 ? 500.0 / rate : 1000;
    }
    a->y = y;
    return minutes;
}
void Perf(Aircraft* a) {
    std::printf("type %d weight %d\n", a->itemType == nullptr ? -1 : static_cast<int>(a->itemType - &ItemTypeOf(0)),
                a->weight);
    const int32_t y = a->y;
    for (int feet = 0; feet <= 10000; feet += 2500) {
        a->y = flightcard::Cm(feet);
        const Climb c = ClimbAt(a);
        std::printf("  %5d ft: best climb %4.0f ft/min at %3.0f mph, top %5.1f mph\n", feet, c.rate, c.mph, c.top);
    }
    a->y = flightcard::Cm(3000);
    for (uint8_t throttle : {50, 60, 70}) {
        double level = 0;
        for (int16_t v = flightcard::SpeedOfMph(40); v <= flightcard::SpeedOfMph(160); v += 2)
            if (flightcard::Card::Excess(a, v, throttle) >= 0) level = flightcard::Mph(v);
        std::printf("  level at %d %% at 3,000 ft: %.1f mph (speed %d)\n", throttle, level, flightcard::SpeedOfMph(level));
    }
    a->y = y;
    std::printf("  10,000 ft in %.1f min\n", ClimbMinutes(a));
    std::printf("  thrustCurve         ");
    for (int i = 0; i < kThrustCurvePoints; ++i) std::printf(" %d", a->itemType->thrustCurve[i]);
    std::printf("\n");
}
// A thrust curve that falls from its value at rest with the speed to 1.6,
// giving a level top speed at 3,000 ft and a time to 10,000 ft: the value
// at rest found by halving.
void Tune(Aircraft* a, double topMph, double minutes, double shape) {
    ItemType& t = ItemTypeOf(static_cast<int>(a->itemType - &ItemTypeOf(0)));
    const int32_t y = a->y;
    a->y = flightcard::Cm(3000);
    auto curve = [&](double rest, double atTop) {
        for (int i = 0; i < kThrustCurvePoints; ++i) {
            const double v = flightcard::Mph(i * 100) / topMph;
            t.thrustCurve[i] = static_cast<int16_t>(std::max(rest - (rest - atTop) * std::pow(v, shape), rest * 0.1));
        }
    };
    double low = 500, high = 9000;
    for (int n = 0; n < 30; ++n) {
        const double rest = (low + high) / 2;
        // The thrust at the top speed that meets the drag there.
        double atTop = 1000;
        for (int k = 0; k < 20; ++k) {
            curve(rest, atTop);
            atTop -= flightcard::Card::Excess(a, flightcard::SpeedOfMph(topMph)) * 0.9;
        }
        curve(rest, atTop);
        if (ClimbMinutes(a) > minutes) low = rest;
        else high = rest;
    }
    a->y = y;
}
// Tune with the shape that gives a pull at rest of `rest` times the weight:
// a steeper fall with the speed gives a lower pull at rest for the same
// climb.
void TuneAtRest(Aircraft* a, double topMph, double minutes, double rest) {
    double low = 0.6, high = 6;
    for (int n = 0; n < 16; ++n) {
        const double shape = (low + high) / 2;
        Tune(a, topMph, minutes, shape);
        if (a->itemType->thrustCurve[0] > rest * a->weight) low = shape;
        else high = shape;
    }
    Tune(a, topMph, minutes, (low + high) / 2);
    std::printf("  shape %.2f\n", (low + high) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> types;
    std::string row;
    double topMph = 110, climbMinutes = 10, shape = 1.6, rest = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-t" && i + 1 < argc) row = argv[++i];
        else if (std::string(argv[i]) == "-top" && i + 1 < argc) topMph = std::atof(argv[++i]);
        else if (std::string(argv[i]) == "-climb" && i + 1 < argc) climbMinutes = std::atof(argv[++i]);
        else if (std::string(argv[i]) == "-shape" && i + 1 < argc) shape = std::atof(argv[++i]);
        else if (std::string(argv[i]) == "-rest" && i + 1 < argc) rest = std::atof(argv[++i]);
        else types.push_back(std::atoi(argv[i]));
    }
    if (types.empty())
        for (const auto& t : flightcard::kCardTypes) types.push_back(t.type);
    testsupport::ResetDemoMachine();
    InitFileManModule();
    g_ScreenRecord = new ScreenRecord;
    if (!g_FileManager.Init()) return 1;
    InitTextModule();
    InitShapesModule();
    InitKeyboardModule();
    g_KeyboardHandler->SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
    g_GameMode = 0;
    CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes);
    if (row == "perf" || row == "tune") {
        for (int type : types) {
            flightcard::Card card(type);
            Aircraft* a = card.Fresh();
            g_FlightModel.FuelAndWeight(a);
            if (row == "tune" && rest > 0) TuneAtRest(a, topMph, climbMinutes, rest);
            else if (row == "tune") Tune(a, topMph, climbMinutes, shape);
            Perf(a);
            card.Done();
        }
    } else if (!row.empty()) {
        flightcard::Card card(types.empty() ? 0 : types[0]);
        card.trace = true;
        flightcard::Figures f;
        f.type = types.empty() ? 0 : types[0];
        const double pullAt = 55;
        if (row == "stall") f.stall = card.Stall();
        else if (row == "takeoff60") f.takeOff[0] = card.TakeOff(60, pullAt);
        else if (row == "takeoff70") f.takeOff[1] = card.TakeOff(70, pullAt);
        else if (row == "takeoff100") f.takeOff[2] = card.TakeOff(100, pullAt);
        else if (row == "taxi") f.taxi = card.Taxi();
        else if (row == "rudder") f.rudder = card.RudderInClimbOut(pullAt);
        else if (row == "turn") f.steepTurn = card.SteepTurn();
        else if (row == "pushes") f.pushes = card.Pushes();
        else if (row == "taps") f.taps = card.Taps();
        else if (row == "climb") f.climb = card.Climb(pullAt);
        else if (row == "top") f.top = card.TopSpeed();
        else if (row == "landing") f.landing = card.Landing(pullAt);
        else if (row == "stall1g") f.flownStall = card.FlownStall();
        else if (row == "loop110") f.loops[0] = card.Loop(110);
        else if (row == "loop120") f.loops[1] = card.Loop(120);
        else if (row == "loop130") f.loops[2] = card.Loop(130);
        else if (row == "dive") f.dive = card.Dive();
        else if (row == "pushsteps") f.pushSteps = card.PushSteps();
        else if (row == "rturn") f.readmeTurn = card.ReadmeTurn();
        else if (row == "rland") f.readmeLanding[0] = card.ReadmeLanding(false);
        else if (row == "rlandp") f.readmeLanding[1] = card.ReadmeLanding(true);
        else if (row == "taxipace") f.taxiPace = card.TaxiPace();
        else if (row == "where") {
            std::printf("edge %d m behind\n", card.FieldEdgeBehind());
            Aircraft* a = card.Fresh();
            const Item* h = a->reference;
            std::printf("home %d %d %d type %d; start %d %d %d heading %u\n", h->x, h->y, h->z, h->TypeCode(), a->x, a->y, a->z,
                        a->heading);
            card.Done();
        }
        else if (row == "xdive") {
            Aircraft* a = card.InTheAir(5000, 95, 100);
            a->pitch = a->flightPathPitch = static_cast<uint16_t>(-13000);
            a->roll = a->bank = a->smoothedBank = static_cast<uint16_t>(-2064);
            g_FlightModel.HandOver(a);
            card.Run(500);
            card.Done();
        }
        Print(f);
    }
    for (int type : types)
        if (row.empty()) Print(flightcard::Card(type).All());
    DoneKeyboardModule();
    DoneShapesModule();
    DoneTextModule();
    return 0;
}
