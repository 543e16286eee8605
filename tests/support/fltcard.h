// The flight-test card: every manoeuvre a player flies, flown on the flight
// keys (through the machine's keyboard controller and the flight key map)
// in the first quick mission's world, for one aircraft type at a time, with
// a new game's options: take-offs at 60, 70 and 100 % throttle, a taxi turn,
// a second of rudder in the climb-out, the stall and its recovery, a steep
// turn, pushes down and the hold after them, equal taps around a throttle
// change, the climb to 10,000 ft, the level top speed and a landing on the
// home field. Each row hands back what it measured; the card's test checks
// the figures against the period's and the README's table comes from them.
// Rows that start in the air put the aircraft in level flight above its
// field first, as a mission that starts in the air does.
//
// No GoogleTest here: the fltcard program prints the card too.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "general/keyboard.h"
#include "movecode/flightmd.h"
#include "movecode/physstep.h"
#include "movecode/playctl.h"
#include "platform/kbdctrl.h"
#include "platform/machine.h"
#include "screens/flight/flightkm.h"
#include "screens/flight/flpanel.h"
#include "support/pilot.h"
#include "support/simworld.h"

namespace flightcard {

// The flight options a player may add to a new game's: the engine's
// torque, the rotary engine's precession and the propeller's swing.
inline constexpr uint16_t kRealism = 1 << 0 | 1 << 3 | 1 << 5;
// The first quick mission's battlefield: the squadron on Bellecourt-Field.
inline constexpr uint16_t kCardMission = 0x7910;
inline constexpr platform::Nanos kWorldTick = 30'000'000;  // 30 ms
inline constexpr int kTicksPerSecond = 33;                 // 33.3

// The types a player flies: the squadrons' six (a career's and the allied
// quick missions', stepped between in pairs by the mission set-up), the
// German quick missions' scout and the two raids' two-seaters.
struct CardType {
    int type;
    bool twoSeater;
    const char* flownBy;  // for the README's table
};
inline constexpr CardType kCardTypes[] = {
    {0, false, "the third campaign's squadron; the quick missions"},
    {1, false, "the fourth campaign's squadron"},
    {2, false, "the first campaign's squadron, by the mission set-up"},
    {3, false, "the first campaign's squadron"},
    {4, false, "the second campaign's squadron, by the mission set-up"},
    {5, false, "the second campaign's squadron"},
    {7, false, "the German quick missions"},
    {10, true, "the German quick missions' raid"},
    {12, true, "the allied quick missions' raid"},
};

// Units as the flight's panel shows them.
inline double Mph(int32_t speed) { return speed * 100.0 / 447.0; }
inline int16_t SpeedOfMph(double mph) { return static_cast<int16_t>(std::lround(mph * 4.47)); }
// The panel's figures as a player reads them: whole mph of the airspeed
// indicator, whole feet above the ground under the aircraft.
inline int PanelMph(const Aircraft* a) { return a->indicatedAirspeed * 100 / 447; }
inline int PanelFeet(const Aircraft* a) {
    return static_cast<int>((int64_t{a->y} - GroundAltitude::AltitudeAt(a->x, a->y, a->z)) * 100 / 3048);
}
inline double Feet(int32_t cm) { return cm / 30.48; }
inline int32_t Cm(double feet) { return static_cast<int32_t>(std::lround(feet * 30.48)); }
inline double Degrees(int32_t angle) { return angle * 360.0 / 65536.0; }
inline int32_t Angle(double degrees) { return static_cast<int32_t>(std::lround(degrees * 65536.0 / 360.0)); }
inline double Seconds(int ticks) { return ticks * 0.03; }
inline int Ticks(double seconds) { return static_cast<int>(std::lround(seconds / 0.03)); }
inline int16_t S16(uint16_t v) { return static_cast<int16_t>(v); }

// What each row measured (-1: never got there).
struct TakeOffRow {
    int throttle = 0;
    double toFifty = -1;     // s from the throttle's key to 50 mph
    double liftOff = -1;     // mph as the wheels leave the ground for good
    double seenOff = -1;     // mph the panel shows as its ALT first leaves 0, off for good
    double widestOnWheels = 0;  // deg: the widest wing angle rolling faster than 35 mph
    double toThirtyMetres = -1;  // s from the throttle's key to 30 m above the field
    bool crashed = false;
};
struct TaxiRow {
    double turned = 0;   // deg in 10 s of rudder at 40 %
    double fastest = 0;  // mph
    bool leftGround = false, crashed = false;
};
struct RudderRow {
    double swing = 0;       // deg the heading moved in the second of rudder and the half second after
    double widestBank = 0;  // deg
    double lowest = 0;      // ft above the field after the key
    double bankAfter = 0;   // deg, 20 s after the key
    double climbAfter = 0;  // ft gained from 10 s to 30 s after the key
    int endReason = 0;
    bool crashed = false;
};
struct StallRow {
    double stall = -1;        // mph: the lamps' red angle carries the weight at 1 g, the throttle closed
    double pulledRed = -1;    // mph as the first lamp turns red on the held pull from the glide
    double noseDrop = 0;      // deg the nose fell from its highest in the 6 s after both lamps red, the pull held
    double heightLost = 0;    // ft the height fell from its highest in them
    double wingDrop = 0;      // deg of bank at most in their last 3 s, the left rudder held
    double recoveredIn = -1;  // s after letting go until the lamps are quiet and the path is no steeper than 10 degrees down
    double lostInRecovery = 0;  // ft lost by then
    bool bothRed = false;
    bool inOrder = false;     // the lamps went only up to the first red, as the panel showed them
    double redFor = 0;        // s the first red showed, the pull held
};
struct SteepTurnRow {
    double circle = -1;      // s for a full circle at 60 degrees of bank
    double band = 0;         // ft between the highest and lowest point of it
    double widestWing = 0;   // deg
};
struct PushRow {
    double firstPush = 0;    // ft the first three pushes took off the height, 10.8 s after the first
    double down = -1;        // s the pushes took to come 1,500 ft down
    double fastest = 0;      // mph
    double holdBand = 0;     // ft between the highest and lowest point in the minute hands off after levelling
};
struct TapsRow {
    double turnRate = 0;  // deg/s, the heading's mean change in the minute after the taps
    double bank = 0;      // deg, a minute after the taps
};
struct ClimbRow {
    double tenThousand = -1;  // minutes from the throttle's key to 10,000 ft above the field
    double rate = 0;          // ft/min in the minute from 1,000 ft
    double speed = 0;         // mph, the mean speed of the climb
};
struct TopSpeedRow {
    double level = 0;  // mph after three minutes level at full throttle at 3,000 ft
    double heightMoved = 0;  // ft in the last minute
};
struct LandingRow {
    int endReason = 0;
    double fromStart = 0;     // ft from where it stood
    double past = 0;          // ft past where it stood along its take-off run (less: short of it)
    double touchDown = 0;     // mph as the wheels first touched
    double glide = 0;         // mph, the mean speed gliding (the path 2 degrees down or more) down to the hold-off
    bool crashed = false;
};
// The stall flown at 1 g: the throttle closed, the height held by presses
// of the Down arrow as the speed runs off.
struct FlownStallRow {
    double yellow = -1;       // mph as the first lamp turns yellow
    double orange = -1;       // mph as the first lamp turns orange
    bool warned = false;      // the stall warning sounded before the first red
    double stalled = -1;      // mph as the first lamp turns red
    double lowestQuiet = -1;  // mph: the slowest with both lamps blue
    double heightBand = 0;    // ft between the highest and lowest point before the stall
    double lostInRecovery = -1;  // ft from letting go to the lowest point, until flying level again
    double fastestInRecovery = 0;  // mph
    double recoveredIn = -1;  // s after letting go until flying level again, the lamps blue
    bool inOrder = false;     // the lamps went only up to the first red, as the panel showed them
    double redFor = 0;        // s the first red showed
};
// Down held from level flight: a loop.
struct LoopRow {
    double entry = 0;         // mph as the key went down
    double bank = 0;          // deg of bank as the key went down
    double overTop = -1;      // mph on its back at the top
    double heightOut = 0;     // ft at the bottom (the nose level again) over the entry's height
    double headingOut = 0;    // deg from the entry's heading at the bottom
    double bankAfter = 0;     // deg, 10 s after letting go at the bottom
    double turnAfter = 0;     // deg the heading moved in those 10 s
    bool crashed = false;
};
// Where the loops start: level at 110, 120 and 130 mph, and at each speed
// with the wings 2 degrees off level either way, as a player levels them
// by eye.
struct LoopEntry {
    double mph, bank;
};
inline constexpr LoopEntry kLoopEntries[] = {{110, 0}, {120, 0}, {130, 0},  {110, -2}, {110, 2},
                                             {120, -2}, {120, 2}, {130, -2}, {130, 2}};
// A held push from level flight, then the pull-out and hands off.
struct DiveRow {
    double to30 = -1;         // s from the key to 30 degrees nose-down
    double to45 = -1;         // s to 45 degrees
    double pulledAt = 0;      // mph as the pull-out began
    double sinkAfter = 0;     // ft the height fell in the minute hands off after the pull-out
    double bandAfter = 0;     // ft between the highest and lowest point in that minute
};
// Pushes of a quarter, a half and three quarters of a second, climbing
// slowly at full throttle and cruising level: the path's change each made.
struct PushStepRow {
    double slow[3] = {};      // deg, climbing at the best climbing speed
    double cruise[3] = {};    // deg, level at cruising speed
};
// A steep turn as the README flies it.
struct ReadmeTurnRow {
    double circle = -1;       // s for the full circle
    double band = 0;          // ft between the highest and lowest point of it
    double widestWing = 0;    // deg
};
// The taxi at the README's throttle.
struct TaxiPaceRow {
    double settled = 0;       // mph 30 s after the throttle opened
    double gathering = 0;     // mph gained in the last 5 s of those
    double turned = -1;       // deg in 10 s of the left rudder
    double swingAfter = 0;    // deg the heading moved in the 5 s after letting the rudder go
    double toHangars = -1;    // s to stop beside the hangars
    double back = -1;         // s to come back to where it stood
    bool leftGround = false, crashed = false;
};

struct Figures {
    int type = 0;
    TakeOffRow takeOff[3];  // 60, 70, 100 %
    TakeOffRow handsOff;    // full throttle and no pull: it flies itself off
    TaxiRow taxi;
    RudderRow rudder;
    StallRow stall;
    SteepTurnRow steepTurn;
    PushRow pushes;
    TapsRow taps;
    ClimbRow climb;
    TopSpeedRow top;
    LandingRow landing;
    FlownStallRow flownStall;
    LoopRow loops[std::size(kLoopEntries)];
    DiveRow dive;
    PushStepRow pushSteps;
    ReadmeTurnRow readmeTurn;
    LandingRow readmeLanding[2];  // from level flight, after pushes
    TaxiPaceRow taxiPace;
};

// The README's table of the types' figures as the card measured them, a
// row a type (`name` gives a type's name): every figure the README gives
// of a type.
template <class Name>
std::string FiguresTable(const std::vector<Figures>& all, Name name) {
    std::string t = "| Aircraft | Flown by | Stall (1 g, power off) | 50 mph (full throttle) | Lift-off (the pull at 58 mph) | "
                    "Lift-off (hands off) | Best climb (from 1,000 ft) | 10,000 ft | Top speed (3,000 ft) | "
                    "Loop from 120 mph: over the top | Glide (throttle closed) | Taxiing (40 %) |\n"
                    "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Figures& f : all) {
        const char* by = "";
        for (const CardType& c : kCardTypes)
            if (c.type == f.type) by = c.flownBy;
        char row[640];
        std::snprintf(row, sizeof row,
                      "| %s | %s | %.0f mph | %.0f s | %.0f mph | %.0f mph | %.0f ft/min at %.0f mph | %.1f min | %.0f mph | "
                      "%.0f mph | %.0f mph | %.0f mph |\n",
                      name(f.type).c_str(), by, f.stall.stall, f.takeOff[2].toFifty, f.takeOff[2].seenOff, f.handsOff.seenOff,
                      std::round(f.climb.rate / 10) * 10, f.climb.speed, f.climb.tenThousand, f.top.level, f.loops[1].overTop,
                      f.readmeLanding[0].glide, f.taxiPace.settled);
        t += row;
    }
    return t;
}

// One type on the card: a world of the first quick mission for each row,
// the player's aircraft of that type flown on the keys.
class Card {
public:
    explicit Card(int type) : type_(type) {}
    struct Place {
        int32_t x, y, z;
    };

    // --- The world and the keys ---------------------------------------------------
    // A fresh world: the mission loaded, the player on its field at rest.
    Aircraft* Fresh() {
        for (int k = 0; k < kKeySlots; ++k) held_[k] = 0;
        g_Career.live.FlightPlan().SetAircraftType(static_cast<uint8_t>(type_));
        world_ = std::make_unique<testsim::SimWorld>();
        world_->landscapeGround = true;
        world_->SetOptions(option::kSetADefaults, option::kSetBDefaults);
        world_->LoadMission(kCardMission);
        world_->script = [](int32_t) { platform::TheMachine().Advance(kWorldTick); };
        world_->PlayerSteps(collisions);
        g_ControlRamps = kStartingRamps;
        Aircraft* a = g_FlightModel.player;
        start_ = {a->x, a->y, a->z};
        startHeading_ = a->heading;
        field_ = Ground(a);
        return a;
    }
    void Done() {
        ReleaseAll();
        Step();
        world_.reset();
        g_FlightModel.ClearPlayer();
    }
    Aircraft* Player() const { return g_FlightModel.player; }
    static int32_t Ground(const Aircraft* a) { return GroundAltitude::AltitudeAt(a->x, a->y, a->z); }
    int32_t Above() const { return Player()->y - field_; }
    void Step() {
        world_->Step();
        if (trace) Trace();
    }
    // With collisions on, the player's aircraft strikes what it meets, as
    // in a flight (the world tick's collision and weapons steps).
    bool collisions = false;
    // With trace on, each world tick prints a line of the player's state.
    bool trace = false;
    void Trace() const {
        const Aircraft* a = Player();
        const FlightWork w = physics::Forces(a);  // the forces the next step starts from
        std::printf("%6d h %6.0f ft hd %6.1f p %5.1f b %6.1f path %5.1f aoa %5.1f wl %5.1f wr %5.1f slip %5.1f %5.1f mph vy %5.1f thr %3d "
                    "el %6d ai %6d ru %6d trim %6d q %5d r %5d p %5d held %5.1f off %5.1f ad %5.1f%s T %d D %d F %d TD %d L %d W %d n %d\n",
                    world_->ticks, Feet(Above()), Degrees(a->heading), Degrees(S16(a->pitch)), Degrees(S16(a->bank)),
                    Degrees(S16(a->flightPathPitch)), Degrees(S16(a->angleOfAttack)), Degrees(S16(a->wingAngles[0])),
                    Degrees(S16(a->wingAngles[1])), Degrees(S16(a->sideslip)), Mph(a->speed), a->vy / 10.0, a->throttle,
                    a->elevator, a->aileron, a->rudderInput, g_FlightModel.trimMoment, a->rates[0], a->rates[1],
                    a->rates[2], Degrees(g_FlightModel.trimPath), Degrees(g_FlightModel.trimPathOffset / 256),
                    Degrees(g_FlightModel.trimAoa / 256), OnWheels() ? " wheels" : "", w.thrust, w.drag.totalDrag,
                    w.drag.formDrag, w.tail.tailplaneDrag, w.wings.totalLift, a->weight, a->loadFactor);
    }
    void Run(int ticks) {
        for (int i = 0; i < ticks; ++i) Step();
    }
    // A key down or up; one key a control at a time (the other of its pair
    // is let go first).
    void Hold(int code, bool down) {
        int& held = held_[Slot(code)];
        if (down == (held == code)) return;
        if (down && held != 0) Key(held, false);
        if (down || held == code) Key(code, down);
        held = down ? code : 0;
    }
    // A key pressed for a number of world ticks, then let go.
    void Press(int code, int ticks) {
        Hold(code, true);
        Run(ticks);
        Hold(code, false);
    }
    void Tap(int code) { Press(code, 1); }
    void ReleaseAll() {
        for (int k = 0; k < kKeySlots; ++k)
            if (held_[k] != 0) Hold(held_[k], false);
    }
    bool OnWheels() const { return (Player()->flightFlags & physics::kOnGround) != 0; }
    bool Crashed() const {
        return Player()->Destroyed() || g_FlightModel.mode == FlightModel::kLocked ||
               testsim::SimWorld::EndReason() == 6;
    }
    double Widest() const {
        return Degrees(std::max(std::abs(S16(Player()->wingAngles[0])), std::abs(S16(Player()->wingAngles[1]))));
    }
    // The panel's stall lamps, from the two values the flight model hands
    // the panel for them: red beyond the type's limit.
    int LampColourOf(int wing) const {
        return LampColour(g_ViewSelector.flightValues[wing], Player()->itemType->panelLimit);
    }
    int Red() const { return (LampColourOf(0) == flpanel::kLampOver) + (LampColourOf(1) == flpanel::kLampOver); }
    bool Quiet() const { return LampColourOf(0) == flpanel::kLampQuiet && LampColourOf(1) == flpanel::kLampQuiet; }
    static int ThrottleKey(int percent) {
        return percent >= 100 ? flightkey::kThrottleFull : flightkey::kThrottle10 + 2 * (percent / 10 - 1);
    }

    // The aircraft put in level flight at a height above its field, at a
    // speed and throttle, its attitude the one that carries it there: a
    // mission that starts in the air. It flies 5 s hands off before the row.
    // `back` metres behind the place it stood, along its heading there.
    Aircraft* InTheAir(double feet, double mph, int throttle, int32_t back = 0, double settle = 5, double bank = 0) {
        Aircraft* a = Fresh();
        if (back != 0) {
            const int32_t sector = SectorGrid::SectorOf(a);
            a->x -= static_cast<int32_t>(std::lround(back * 100.0 * std::sin(a->heading * 2 * M_PI / 65536)));
            a->z -= static_cast<int32_t>(std::lround(back * 100.0 * std::cos(a->heading * 2 * M_PI / 65536)));
            world_->grid.RemoveFromSector(a, sector);
            world_->grid.AddToSector(a);
        }
        a->y = field_ + Cm(feet);
        a->speed = SpeedOfMph(mph);
        a->roll = a->bank = a->smoothedBank = static_cast<uint16_t>(Angle(bank));
        a->flightPathPitch = 0;
        a->flightFlags = 0;
        a->thinkDelay = 0;
        a->throttle = static_cast<uint8_t>(throttle);
        a->angleOfAttack = static_cast<uint16_t>(LevelAngle(a));
        a->pitch = static_cast<uint16_t>(S16(a->angleOfAttack) - a->itemType->wingIncidence);
        g_FlightModel.HandOver(a);
        a->flightPathPitch = 0;  // the hand-over takes the pitch for the path
        g_FlightModel.leftGround = true;
        if (throttle < 100) Tap(ThrottleKey(throttle));
        else Tap(flightkey::kThrottleFull);
        Run(Ticks(settle));
        return a;
    }
    // The aircraft put on its wheels at a place, rolling on its heading at
    // a speed with its tail up and the throttle closed, as after a
    // touch-down: a landing's roll-out.
    Aircraft* RollingAt(Place at, uint16_t heading, double mph) {
        Aircraft* a = Fresh();
        const int32_t sector = SectorGrid::SectorOf(a);
        a->x = at.x, a->z = at.z;
        world_->grid.RemoveFromSector(a, sector);
        world_->grid.AddToSector(a);
        a->heading = a->track = heading;
        uint16_t pitch = 0, roll = 0;
        GroundAltitude::SettleOnGround(a, pitch, roll);
        a->pitch = a->flightPathPitch = pitch;
        a->roll = a->bank = a->smoothedBank = roll;
        a->speed = SpeedOfMph(mph);
        a->airspeed100 = a->speed * 100;
        a->throttle = 0;
        a->flightFlags = physics::kOnGround;
        a->thinkDelay = 50;
        g_FlightModel.leftGround = true;
        return a;
    }
    // The angle of attack that carries the weight at the aircraft's speed
    // and height.
    static int32_t LevelAngle(Aircraft* a) {
        g_FlightModel.restingHeight = 0;
        a->sideslip = 0;
        a->aileron = a->elevator = a->rudderInput = 0;
        for (int32_t& sum : a->accumulators) sum = 0;
        for (int16_t& rate : a->rates) rate = 0;
        a->airspeed100 = a->speed * 100;
        g_FlightModel.FuelAndWeight(a);
        for (int32_t aoa = 0; aoa <= a->itemType->panelLimit + 8; aoa += 8) {
            a->angleOfAttack = static_cast<uint16_t>(aoa);
            if (physics::Wings(a, physics::AirData(a)).totalLift >= a->weight) return aoa;
        }
        return a->itemType->panelLimit + 16;
    }

    // --- The rows ------------------------------------------------------------------
    static constexpr double kNeverPulled = 1000;   // mph: no pull on the take-off run
    static constexpr double kReadmePull = 58;      // mph: the README's pull on the take-off run
    // From rest on the field: the throttle's key, hands off, a half-second
    // pull on the Down arrow at `pullAt` mph (once more each 5 s while still
    // on the wheels), hands off again for up to 90 s.
    TakeOffRow TakeOff(int percent, double pullAt) {
        TakeOffRow r;
        r.throttle = percent;
        Aircraft* a = Fresh();
        Run(Ticks(1));
        Tap(ThrottleKey(percent));
        int lastPull = -1000;
        double leftAt = -1, seenAt = -1;
        for (int t = 1; t <= Ticks(90); ++t) {
            const bool wheels = OnWheels();
            if (r.toFifty < 0 && Mph(a->speed) >= 50) r.toFifty = Seconds(t);
            if (wheels && Mph(a->speed) >= 35) r.widestOnWheels = std::max(r.widestOnWheels, Widest());
            if (wheels && Mph(a->speed) >= pullAt && t - lastPull > Ticks(5)) {
                lastPull = t;
                Hold(flightkey::kElevatorDown, true);
            }
            if (t - lastPull == Ticks(0.5)) Hold(flightkey::kElevatorDown, false);
            Step();
            // The lift-off: the wheels leave the ground for good.
            if (wheels && !OnWheels()) leftAt = Mph(a->speed);
            if (OnWheels()) leftAt = seenAt = -1;
            // What a player sees: the aircraft skims the grass a moment
            // before ALT leaves 0, gathering speed the while.
            if (leftAt > 0 && seenAt < 0 && PanelFeet(a) >= 1) seenAt = PanelMph(a);
            if (r.liftOff < 0 && leftAt > 0 && Above() > 300) r.liftOff = leftAt, r.seenOff = seenAt;
            if (r.toThirtyMetres < 0 && Above() >= 3000) r.toThirtyMetres = Seconds(t);
            if (Crashed()) {
                r.crashed = true;
                break;
            }
            if (r.toThirtyMetres >= 0) break;
        }
        Done();
        return r;
    }
    // From rest: 40 % and the left rudder (keypad 0) held for 10 s.
    TaxiRow Taxi() {
        TaxiRow r;
        Aircraft* a = Fresh();
        Run(Ticks(1));
        Tap(ThrottleKey(40));
        Run(Ticks(2));
        const uint16_t from = a->heading;
        Hold(flightkey::kRudderLeft, true);
        for (int t = 0; t < Ticks(10); ++t) {
            Step();
            r.fastest = std::max(r.fastest, Mph(a->speed));
            r.leftGround = r.leftGround || Above() > 300;
            r.crashed = r.crashed || Crashed();
        }
        r.turned = std::abs(Degrees(S16(a->heading - from)));
        Done();
        return r;
    }
    // A take-off at full throttle, hands off once off the ground; at 156 ft
    // the left rudder held for a second, then a minute hands off.
    RudderRow RudderInClimbOut(double pullAt) {
        RudderRow r;
        Aircraft* a = Fresh();
        Run(Ticks(1));
        Tap(flightkey::kThrottleFull);
        if (!LiftOff(pullAt) || !RunUntil(Ticks(60), [&] { return Above() >= Cm(156); })) {
            r.crashed = Crashed();
            Done();
            return r;
        }
        const uint16_t from = a->heading;
        r.lowest = Feet(Above());
        Hold(flightkey::kRudderLeft, true);
        for (int t = 0; t < Ticks(61); ++t) {
            if (t == Ticks(1)) Hold(flightkey::kRudderLeft, false);
            Step();
            if (t <= Ticks(1.5)) r.swing = std::max(r.swing, std::abs(Degrees(S16(a->heading - from))));
            r.widestBank = std::max(r.widestBank, std::abs(Degrees(S16(a->bank))));
            r.lowest = std::min(r.lowest, Feet(Above()));
            if (t == Ticks(10)) r.climbAfter = -Feet(Above());
            if (t == Ticks(20)) r.bankAfter = std::abs(Degrees(S16(a->bank)));
            if (t == Ticks(30)) r.climbAfter += Feet(Above());
            if (Crashed()) break;
        }
        r.crashed = Crashed();
        r.endReason = testsim::SimWorld::EndReason();
        Done();
        return r;
    }
    // At 3,000 ft: the throttle closed and 15 s hands off, the aircraft
    // gliding at its safe speed; then the Down arrow held until both lamps
    // are red, and for 6 s more, the last 3 with the left rudder; then let
    // go.
    StallRow Stall() {
        StallRow r;
        const ItemType& t = ItemTypeOf(type_);
        Aircraft* a = InTheAir(3000, Mph(t.cruiseSpeed), 70);
        r.stall = Mph(StallSpeed(a));
        Tap(flightkey::kThrottleCut);
        Run(Ticks(15));
        Hold(flightkey::kElevatorDown, true);
        LampWatch watch;
        for (int i = 0; i < Ticks(10) && Red() < 2; ++i) {
            Step();
            watch.See(Lamp());
            if (r.pulledRed < 0 && Red() > 0) r.pulledRed = Mph(a->speed);
        }
        r.bothRed = Red() == 2;
        // The nose's fall from its highest and the height's from its
        // highest, in the 6 s the pull is held on; the left rudder held
        // too for the last 3 s, and a wing drops.
        int32_t highest = S16(a->pitch), top = a->y;
        for (int i = 0; i < Ticks(6); ++i) {
            Hold(flightkey::kRudderLeft, i >= Ticks(3));
            Step();
            watch.See(Lamp());
            highest = std::max<int32_t>(highest, S16(a->pitch));
            top = std::max(top, a->y);
            r.noseDrop = std::max(r.noseDrop, Degrees(highest - S16(a->pitch)));
            r.heightLost = std::max(r.heightLost, Feet(top - a->y));
            if (i >= Ticks(3)) r.wingDrop = std::max(r.wingDrop, std::abs(Degrees(S16(a->bank))));
        }
        r.inOrder = watch.InOrder();
        r.redFor = watch.RedFor();
        Hold(flightkey::kRudderLeft, false);
        Hold(flightkey::kElevatorDown, false);
        const int32_t letGo = a->y;
        for (int i = 0; i < Ticks(30) && r.recoveredIn < 0 && !Crashed(); ++i) {
            Step();
            if (Quiet() && S16(a->flightPathPitch) > -Angle(10)) {
                r.recoveredIn = Seconds(i);
                r.lostInRecovery = Feet(letGo - a->y);
            }
        }
        Done();
        return r;
    }
    // The speed (x 10 cm/s) at which the wings at the lamps' red angle carry
    // the weight in level flight with the throttle closed, at the
    // aircraft's height: the stall at 1 g.
    double StallMph() const { return Mph(StallSpeed(Player())); }
    static int32_t StallSpeed(const Aircraft* flying) {
        Aircraft probe = *flying;
        probe.throttle = 0;
        int32_t low = SpeedOfMph(20), high = SpeedOfMph(150);
        while (high - low > 1) {
            const int32_t mid = (low + high) / 2;
            probe.speed = static_cast<int16_t>(mid);
            if (LevelAngle(&probe) >= probe.itemType->panelLimit) low = mid;
            else high = mid;
        }
        return high;
    }
    // At 3,000 ft at full throttle: rolled to 60 degrees of bank by the
    // Left arrow, held there by taps, the height held by taps on the Down
    // and Up arrows, for a full circle.
    SteepTurnRow SteepTurn() {
        SteepTurnRow r;
        const ItemType& t = ItemTypeOf(type_);
        Aircraft* a = InTheAir(3000, Mph(t.cruiseSpeed), 100);
        const int32_t height = a->y;
        int32_t high = a->y, low = a->y;
        int32_t turned = 0;
        uint16_t last = a->heading;
        const int32_t bank = -Angle(60);
        for (int i = 0; i < Ticks(120); ++i) {
            const int32_t b = S16(a->bank);
            Hold(flightkey::kAileronLeft, b > bank + Angle(3));
            Hold(flightkey::kAileronRight, b < bank - Angle(3));
            const int32_t error = height - a->y - a->vy * 10;  // a third of a second ahead
            Hold(flightkey::kElevatorDown, error > Cm(20) && i % 10 < 2);
            Hold(flightkey::kElevatorUp, error < -Cm(20) && i % 10 < 2);
            Step();
            turned += std::abs(S16(a->heading - last));
            last = a->heading;
            if (std::abs(b - bank) < Angle(10)) {
                high = std::max(high, a->y), low = std::min(low, a->y);
                r.widestWing = std::max(r.widestWing, Widest());
            }
            if (turned >= 65536 + Angle(60)) {  // the circle and the roll into it
                r.circle = Seconds(i);
                break;
            }
            if (Crashed()) break;
        }
        r.band = Feet(high - low);
        Done();
        return r;
    }
    // At 3,000 ft, at cruising speed and full throttle: a quarter-second push
    // on the Up arrow every 3.6 s while the aircraft sinks slower than
    // 900 ft/min, until 1,500 ft down; then, each time the nose has
    // settled, while the height still moves more than a foot a second
    // (until it has not twice running), a press on the Down arrow (on the
    // Up arrow when it climbs), the longer the faster it moves; then a
    // minute hands off.
    PushRow Pushes() {
        PushRow r;
        const ItemType& t = ItemTypeOf(type_);
        Aircraft* a = InTheAir(3000, Mph(t.cruiseSpeed), 100);
        const int32_t start = a->y;
        const int i = PushDown(a, start - Cm(1500), &r.fastest, &r.firstPush);
        if (a->y <= start - Cm(1500)) r.down = Seconds(i);
        LevelOff(a, &r.fastest);
        int32_t high = a->y, low = a->y;
        for (int k = 0; k < Ticks(60); ++k) {
            Step();
            high = std::max(high, a->y), low = std::min(low, a->y);
        }
        r.holdBand = Feet(high - low);
        Done();
        return r;
    }
    // The README's way down: a quarter-second push on the Up arrow every
    // 3.6 s while the aircraft sinks slower than 900 ft/min, until `floor`
    // (4 minutes at most). The ticks it took; the fastest speed, and the
    // height the first three pushes took off 10.8 s after the first.
    int PushDown(Aircraft* a, int32_t floor, double* fastest, double* firstPush = nullptr) {
        const int32_t start = a->y;
        constexpr int16_t kSinking = 46;  // 900 ft/min, in the vertical speed's units
        bool pushing = false;
        int i = 0;
        for (; i < Ticks(240) && a->y > floor && !Crashed(); ++i) {
            if (i % 120 == 0) pushing = a->vy > -kSinking;
            Hold(flightkey::kElevatorUp, pushing && i % 120 < 8);
            Step();
            *fastest = std::max(*fastest, Mph(a->speed));
            if (i == 360 && firstPush != nullptr) *firstPush = Feet(start - a->y);
        }
        Hold(flightkey::kElevatorUp, false);
        return i;
    }
    // The README's levelling: each time the nose has settled, while the
    // height still moves more than a foot a second (until it has not twice
    // running), a press on the Down arrow (on the Up arrow when it climbs),
    // the longer the faster it moves.
    void LevelOff(Aircraft* a, double* fastest) {
        for (int s = 0, level = 0; s < 40 && level < 2 && !Crashed(); ++s) {
            Settle(a);  // the path settles on what the press set
            const int32_t before = a->y;
            Run(33);
            *fastest = std::max(*fastest, Mph(a->speed));
            const int32_t fell = before - a->y;
            if (std::abs(fell) <= 30) {  // within a foot a second of level, twice running
                ++level;
                continue;
            }
            level = 0;
            const int32_t rate = std::abs(fell);
            const int ticks = rate > Cm(20) ? 8 : rate > Cm(8) ? 5 : rate > Cm(3) ? 3 : 2;
            Press(fell > 0 ? flightkey::kElevatorDown : flightkey::kElevatorUp, ticks);
        }
    }
    // Waits, a second at least and up to 5 s, until the path moves less
    // than a tenth of a degree in a third of a second, as a player watches
    // the nose settle.
    void Settle(const Aircraft* a) {
        for (int k = 0; k < Ticks(5); k += 10) {
            const int32_t path = S16(a->flightPathPitch);
            Run(10);
            if (k >= 30 && std::abs(S16(a->flightPathPitch) - path) < 18) return;
        }
    }
    // At 3,000 ft, cruising at 70 %, with the engine's torque, the
    // propeller's swing and the rotary's precession on: a 0.2 s tap on the
    // Left arrow, 90 % a moment later, and a 0.2 s tap on the Right arrow;
    // then a minute hands off.
    TapsRow Taps() {
        TapsRow r;
        const ItemType& t = ItemTypeOf(type_);
        Aircraft* a = InTheAir(3000, Mph(t.cruiseSpeed), 70);
        g_Settings.optionSetA |= kRealism;
        Press(flightkey::kAileronLeft, Ticks(0.2));
        Run(2);
        Tap(ThrottleKey(90));
        Run(Ticks(0.5));
        Press(flightkey::kAileronRight, Ticks(0.2));
        Run(Ticks(5));
        int32_t turned = 0;
        uint16_t last = a->heading;
        for (int i = 0; i < Ticks(60); ++i) {
            Step();
            turned += S16(a->heading - last);
            last = a->heading;
        }
        r.turnRate = std::abs(Degrees(turned)) / 60.0;
        r.bank = std::abs(Degrees(S16(a->bank)));
        Done();
        return r;
    }
    // From rest at full throttle: off the ground, then nose up by the Down
    // arrow to a climb at the type's best climbing speed, held there by taps.
    ClimbRow Climb(double pullAt) {
        ClimbRow r;
        Aircraft* a = Fresh();
        Run(Ticks(1));
        Tap(flightkey::kThrottleFull);
        const int32_t started = world_->ticks;
        if (!LiftOff(pullAt)) {
            Done();
            return r;
        }
        const int16_t best = BestClimb(a);
        double speeds = 0;
        int n = 0, fromThousand = -1;
        int32_t thousand = 0;
        for (int i = 0; i < Ticks(40 * 60) && Above() < Cm(10000); ++i) {
            if (fromThousand < 0 && Above() >= Cm(1000)) fromThousand = i, thousand = a->y;
            if (fromThousand >= 0 && i == fromThousand + Ticks(60)) r.rate = Feet(a->y - thousand);
            // Nose up while faster than the climbing speed, down while slower.
            const int32_t error = a->speed - best;
            Hold(flightkey::kElevatorDown, Above() > Cm(100) && error > 4 && i % 10 < 2);
            Hold(flightkey::kElevatorUp, error < -4 && i % 10 < 2);
            Step();
            speeds += Mph(a->speed);
            ++n;
            if (Crashed()) break;
        }
        if (Above() >= Cm(10000)) r.tenThousand = Seconds(world_->ticks - started) / 60.0;
        r.speed = n > 0 ? speeds / n : 0;
        Done();
        return r;
    }
    // At 3,000 ft at full throttle: three minutes level by taps on the
    // Down and Up arrows.
    TopSpeedRow TopSpeed() {
        TopSpeedRow r;
        const ItemType& t = ItemTypeOf(type_);
        Aircraft* a = InTheAir(3000, Mph(t.cruiseSpeed), 100);
        const int32_t height = a->y;
        int32_t minuteAgo = a->y;
        for (int i = 0; i < Ticks(180); ++i) {
            const int32_t error = height - a->y - a->vy * 10;
            Hold(flightkey::kElevatorDown, error > Cm(30) && i % 15 < 2);
            Hold(flightkey::kElevatorUp, error < -Cm(30) && i % 15 < 2);
            Step();
            if (i == Ticks(120)) minuteAgo = a->y;
        }
        r.level = Mph(a->speed);
        r.heightMoved = Feet(a->y - minuteAgo);
        Done();
        return r;
    }
    // A hop: off the ground at full throttle, then the throttle closed and
    // a half-second push; hands off down to 10 ft over the field, where the
    // Down arrow is held while the aircraft sinks faster than 1 ft/s (a
    // flare that holds it off the ground as the speed bleeds); on the
    // wheels within 5 mph of the stall the Down arrow held (the tail down on
    // its skid) until the aircraft stops. The stop's check ends the flight.
    LandingRow Landing(double pullAt) {
        LandingRow r;
        Aircraft* a = Fresh();
        Run(Ticks(1));
        Tap(flightkey::kThrottleFull);
        if (LiftOff(pullAt)) {
            Tap(flightkey::kThrottleCut);
            Press(flightkey::kElevatorUp, Ticks(0.5));
            const double slow = StallMph() + 5;
            for (int i = 0; i < Ticks(240) && testsim::SimWorld::EndReason() == 0 && !Crashed(); ++i) {
                const bool low = a->y - Ground(a) < Cm(10);
                const bool flare = low && !OnWheels() && a->vy < -3;
                const bool tailDown = OnWheels() && Mph(a->speed) < slow;
                Hold(flightkey::kElevatorDown, flare || tailDown);
                Step();
            }
        }
        r.endReason = testsim::SimWorld::EndReason();
        r.crashed = Crashed();
        r.fromStart = Feet(static_cast<int32_t>(std::hypot(double(a->x - start_.x), double(a->z - start_.z))));
        Done();
        return r;
    }

    // --- The rows a player flies by the README's words --------------------------
    // The worst of the two lamps as the panel shows them: blue, yellow,
    // orange, red as 0-3.
    int Lamp() const {
        auto rank = [this](int wing) {
            const int32_t c = LampColourOf(wing);
            return c == flpanel::kLampOver ? 3 : c == flpanel::kLampAt ? 2 : c == flpanel::kLampNear ? 1 : 0;
        };
        return std::max(rank(0), rank(1));
    }
    // The lamps watched tick by tick as a player watches them: whether they
    // only went up until the first red (never back to a colour below one
    // they had shown), and how long that red showed.
    struct LampWatch {
        int highest = 0;
        bool fellBack = false, redOver = false;
        int redTicks = 0;
        void See(int lamp) {
            if (highest < 3 && lamp < highest) fellBack = true;
            if (highest == 3 && lamp < 3) redOver = true;
            if (lamp == 3 && !redOver) ++redTicks;
            highest = std::max(highest, lamp);
        }
        bool InOrder() const { return highest == 3 && !fellBack; }
        double RedFor() const { return Seconds(redTicks); }
    };
    static constexpr uint8_t kAlertBits = 0x70;  // the view's alert field: 3 while the stall warning sounds
    static bool Warning() { return (g_ViewSelector.state & kAlertBits) == 0x30; }
    // The height held by presses of the Down arrow: 0.1 s every 0.3 s while
    // the height a third of a second ahead is below `height`.
    void HoldHeight(const Aircraft* a, int32_t height, int i) {
        const int32_t error = height - a->y - a->vy * 10;
        Hold(flightkey::kElevatorDown, error > 0 && i % 10 < 3);
    }
    // At 3,000 ft cruising at 70 %: the throttle closed and the nose held up
    // by presses of the Down arrow whenever the height falls, as the speed
    // runs off, until a lamp turns red; then let go until it flies level
    // again with the lamps blue.
    FlownStallRow FlownStall() {
        FlownStallRow r;
        const ItemType& t = ItemTypeOf(type_);
        Aircraft* a = InTheAir(3000, Mph(t.cruiseSpeed), 70);
        Tap(flightkey::kThrottleCut);
        const int32_t height = a->y;
        int32_t high = a->y, low = a->y;
        g_ViewSelector.state = static_cast<uint8_t>(g_ViewSelector.state & ~kAlertBits);
        LampWatch watch;
        for (int i = 0; i < Ticks(120) && Lamp() < 3 && !Crashed(); ++i) {
            HoldHeight(a, height, i);
            Step();
            high = std::max(high, a->y), low = std::min(low, a->y);
            const int lamp = Lamp();
            watch.See(lamp);
            if (lamp == 0) r.lowestQuiet = Mph(a->speed);
            if (r.yellow < 0 && lamp == 1) r.yellow = Mph(a->speed);
            if (r.orange < 0 && lamp == 2) r.orange = Mph(a->speed);
            if (lamp < 3 && Warning()) r.warned = true;
        }
        r.heightBand = Feet(high - low);
        if (Lamp() < 3) {
            Done();
            return r;
        }
        r.stalled = Mph(a->speed);
        Hold(flightkey::kElevatorDown, false);
        const int32_t letGo = a->y;
        int32_t lowest = a->y;
        bool steep = false;
        for (int i = 0; i < Ticks(30) && !Crashed(); ++i) {
            Step();
            watch.See(Lamp());
            lowest = std::min(lowest, a->y);
            r.fastestInRecovery = std::max(r.fastestInRecovery, Mph(a->speed));
            const int32_t path = S16(a->flightPathPitch);
            steep = steep || path < -Angle(10);
            if (Quiet() && steep && path >= -Angle(10)) {
                r.recoveredIn = Seconds(i);
                break;
            }
        }
        r.lostInRecovery = Feet(letGo - lowest);
        r.inOrder = watch.InOrder();
        r.redFor = watch.RedFor();
        Done();
        return r;
    }
    // At 3,000 ft at full throttle, level at `mph`: the Down arrow held over
    // the top and down the back until the nose is level again, then 10 s
    // hands off.
    LoopRow Loop(double mph, double bank = 0) {
        LoopRow r;
        Aircraft* a = InTheAir(3000, mph, 100, 0, 0.3, bank);
        r.entry = Mph(a->speed);
        r.bank = Degrees(S16(a->bank));
        const int32_t height = a->y;
        const uint16_t heading = a->heading;
        Hold(flightkey::kElevatorDown, true);
        bool inverted = false, diving = false, out = false;
        for (int i = 0; i < Ticks(40) && !out && !Crashed(); ++i) {
            Step();
            const bool onBack = std::abs(S16(a->bank)) > Angle(90);
            if (onBack) inverted = true;
            if (onBack && r.overTop < 0 && S16(a->pitch) <= 0) r.overTop = Mph(a->speed);
            if (inverted && !onBack && S16(a->pitch) < 0) diving = true;
            out = diving && S16(a->pitch) >= 0;
        }
        Hold(flightkey::kElevatorDown, false);
        if (out) {
            r.heightOut = Feet(a->y - height);
            r.headingOut = std::abs(Degrees(S16(a->heading - heading)));
            int32_t turned = 0;
            uint16_t last = a->heading;
            for (int i = 0; i < Ticks(10) && !Crashed(); ++i) {
                Step();
                turned += S16(a->heading - last);
                last = a->heading;
            }
            r.bankAfter = std::abs(Degrees(S16(a->bank)));
            r.turnAfter = std::abs(Degrees(turned));
        }
        r.crashed = !out || Crashed();
        Done();
        return r;
    }
    // At 5,000 ft level at 80 mph (50 %): the Up arrow held until the nose
    // is 45 degrees down (10 s at most); hands off down to 130 mph; the
    // Down arrow held until the nose is level; then a minute hands off.
    DiveRow Dive() {
        DiveRow r;
        Aircraft* a = InTheAir(5000, 80, 50);
        Hold(flightkey::kElevatorUp, true);
        for (int i = 1; i <= Ticks(10) && r.to45 < 0; ++i) {
            Step();
            if (r.to30 < 0 && S16(a->pitch) <= -Angle(30)) r.to30 = Seconds(i);
            if (S16(a->pitch) <= -Angle(45)) r.to45 = Seconds(i);
        }
        Hold(flightkey::kElevatorUp, false);
        RunUntil(Ticks(30), [&] { return Mph(a->speed) >= 130; });
        r.pulledAt = Mph(a->speed);
        Hold(flightkey::kElevatorDown, true);
        RunUntil(Ticks(15), [&] { return S16(a->pitch) >= 0; });
        Hold(flightkey::kElevatorDown, false);
        const int32_t from = a->y;
        int32_t high = a->y, low = a->y;
        for (int i = 0; i < Ticks(60) && !Crashed(); ++i) {
            Step();
            high = std::max(high, a->y), low = std::min(low, a->y);
        }
        r.sinkAfter = Feet(from - a->y);
        r.bandAfter = Feet(high - low);
        Done();
        return r;
    }
    // The path's change 5 s after a push of `ticks`: climbing slowly at full
    // throttle (from 70 mph a press of the Down arrow, then 3 s hands off),
    // or level at cruising speed.
    double PushStep(bool slow, int ticks) {
        const ItemType& t = ItemTypeOf(type_);
        Aircraft* a = InTheAir(3000, slow ? 70 : Mph(t.cruiseSpeed), slow ? 100 : 70);
        if (slow) {
            Press(flightkey::kElevatorDown, Ticks(0.3));
            Run(Ticks(3));
        }
        const int32_t before = S16(a->flightPathPitch);
        Press(flightkey::kElevatorUp, ticks);
        Run(Ticks(5));
        const double change = Degrees(before - S16(a->flightPathPitch));
        Done();
        return change;
    }
    PushStepRow PushSteps() {
        PushStepRow r;
        const int lengths[3] = {Ticks(0.25), Ticks(0.5), Ticks(0.75)};
        for (int i = 0; i < 3; ++i) {
            r.slow[i] = PushStep(true, lengths[i]);
            r.cruise[i] = PushStep(false, lengths[i]);
        }
        return r;
    }
    // At 3,000 ft at cruising speed and full throttle, as the README says:
    // the Left arrow held until the bank reaches 60 degrees, then hands off
    // but for a press of the Down arrow (0.1 s) each second the height is
    // 30 ft below the entry's, for a full circle.
    ReadmeTurnRow ReadmeTurn() {
        ReadmeTurnRow r;
        const ItemType& t = ItemTypeOf(type_);
        Aircraft* a = InTheAir(3000, Mph(t.cruiseSpeed), 100);
        const int32_t height = a->y;
        int32_t high = a->y, low = a->y, turned = 0;
        uint16_t last = a->heading;
        Hold(flightkey::kAileronLeft, true);
        for (int i = 0; i < Ticks(120) && !Crashed(); ++i) {
            if (S16(a->bank) + a->rates[2] * 2 <= -Angle(60)) Hold(flightkey::kAileronLeft, false);
            Hold(flightkey::kElevatorDown, height - a->y > Cm(30) && i % 33 < 3);
            Step();
            turned += std::abs(S16(a->heading - last));
            last = a->heading;
            high = std::max(high, a->y), low = std::min(low, a->y);
            r.widestWing = std::max(r.widestWing, Widest());
            if (turned >= 65536) {
                r.circle = Seconds(i);
                break;
            }
        }
        r.band = Feet(high - low);
        Done();
        return r;
    }
    // The README's landing, onto the field the aircraft stood on, lined up
    // with its take-off run: from level flight at 500 ft a mile short of the
    // field's edge at cruising throttle, or from 1,500 ft three miles short,
    // come down to 500 ft by the README's pushes and levelled first. The throttle
    // closed and a push on the Up arrow into the glide; hands off down to
    // 20 ft; there the hold-off, the Down arrow pressed while it sinks; on
    // the wheels the Down arrow held until it stops. The stop's check ends
    // the flight.
    static constexpr double kHoldOffFeet = 20;
    LandingRow ReadmeLanding(bool afterPushes) {
        LandingRow r;
        const ItemType& t = ItemTypeOf(type_);
        const int32_t edge = FieldEdgeBehind();
        Aircraft* a = InTheAir(afterPushes ? 1500 : 500, Mph(t.cruiseSpeed), 70, edge + (afterPushes ? 8047 : 1609));
        double fastest = 0;
        if (afterPushes) {
            // Down by the pushes at full throttle, levelled, and on at cruising
            // throttle to a mile short of the field.
            Tap(flightkey::kThrottleFull);
            PushDown(a, field_ + Cm(600), &fastest);
            LevelOff(a, &fastest);
            Tap(ThrottleKey(70));
            const Place mile = BehindStart(edge + 1609);
            RunUntil(Ticks(240), [&] { return AlongRun(a, mile) >= 0; });
        }
        Tap(flightkey::kThrottleCut);
        double gliding = 0;
        int glided = 0;
        bool heldOff = false;
        for (int i = 0; i < Ticks(240) && testsim::SimWorld::EndReason() == 0 && !Crashed(); ++i) {
            const bool low = a->y - Ground(a) < Cm(kHoldOffFeet);
            heldOff = heldOff || low;
            if (OnWheels()) Hold(flightkey::kElevatorDown, true);
            else Hold(flightkey::kElevatorDown, low && a->vy < -3 && i % 10 < 3);
            Step();
            if (r.touchDown == 0 && OnWheels()) r.touchDown = Mph(a->speed);
            if (!heldOff && S16(a->flightPathPitch) <= -Angle(2)) gliding += Mph(a->speed), ++glided;
        }
        r.glide = glided > 0 ? gliding / glided : 0;
        r.endReason = testsim::SimWorld::EndReason();
        r.crashed = Crashed();
        r.fromStart = Feet(static_cast<int32_t>(std::hypot(double(a->x - start_.x), double(a->z - start_.z))));
        r.past = Feet(static_cast<int32_t>(AlongRun(a, start_)));
        Done();
        return r;
    }

    // The point `back` metres behind the place the aircraft stood, along its
    // heading there, and how far an aircraft is past a point along that
    // heading (cm).
    Place BehindStart(int32_t back) const {
        const double run = startHeading_ * 2 * M_PI / 65536;
        return Place{start_.x - static_cast<int32_t>(std::lround(back * 100.0 * std::sin(run))), start_.y,
                     start_.z - static_cast<int32_t>(std::lround(back * 100.0 * std::cos(run)))};
    }
    int64_t AlongRun(const Aircraft* a, Place p) const {
        const double run = startHeading_ * 2 * M_PI / 65536;
        return std::llround((a->x - p.x) * std::sin(run) + (a->z - p.z) * std::cos(run));
    }
    // The heading of the home item: none unless it is an item with one.
    static uint16_t HomeHeading(const Item* home) {
        return home->TypeCode() >= item_type::kHeadingItem ? static_cast<const HeadingItem*>(home)->heading : 0;
    }
    // How far behind the place the aircraft stood, along its heading there,
    // the home field's edge lies (metres): the aerodrome's grounds are its
    // shape's box, 16 world units a box unit, turned by its heading.
    int32_t FieldEdgeBehind() {
        const Aircraft* a = Fresh();
        const auto* home = static_cast<const ShapeItem*>(a->reference);
        ShapeHold hold;
        const ShapeHeader* shape = g_ShapeManager.GetShape(home->shape);
        const double halfAcross = shape->BoxX() * 16.0, halfAlong = shape->BoxZ() * 16.0;
        const double h = HomeHeading(home) * 2 * M_PI / 65536, run = a->heading * 2 * M_PI / 65536;
        int32_t back = 0;
        for (;; back += 10) {
            const double dx = a->x - back * 100.0 * std::sin(run) - home->x;
            const double dz = a->z - back * 100.0 * std::cos(run) - home->z;
            const double along = dx * std::sin(h) + dz * std::cos(h), across = dx * std::cos(h) - dz * std::sin(h);
            if (std::abs(along) > halfAlong || std::abs(across) > halfAcross || back > 5000) break;
        }
        Done();
        return back;
    }
    // The README's taxiing throttle.
    static constexpr int kTaxiThrottle = 40;
    // From rest: the taxiing throttle for 30 s, then the left rudder held
    // for 10 s and let go.
    TaxiPaceRow TaxiPace() {
        TaxiPaceRow r;
        Aircraft* a = Fresh();
        Run(Ticks(1));
        Tap(ThrottleKey(kTaxiThrottle));
        double before = 0;
        for (int i = 1; i <= Ticks(30); ++i) {
            Step();
            if (i == Ticks(25)) before = Mph(a->speed);
            r.leftGround = r.leftGround || Above() > 300;
        }
        r.settled = Mph(a->speed);
        r.gathering = r.settled - before;
        int32_t turned = 0;
        uint16_t last = a->heading;
        Hold(flightkey::kRudderLeft, true);
        for (int i = 0; i < Ticks(10); ++i) {
            Step();
            turned += S16(a->heading - last);
            last = a->heading;
        }
        r.turned = std::abs(Degrees(turned));
        Hold(flightkey::kRudderLeft, false);
        turned = 0;
        for (int i = 0; i < Ticks(5); ++i) {
            Step();
            turned += S16(a->heading - last);
            last = a->heading;
        }
        r.swingAfter = std::abs(Degrees(turned));
        r.crashed = Crashed();
        Done();
        // To the hangars and back to where it stood.
        a = Fresh();
        Run(Ticks(1));
        const Place hangar = Hangar(a);
        const Place stood = start_;
        r.toHangars = TaxiTo(a, hangar, Ticks(180), &r.leftGround);
        if (r.toHangars >= 0) r.back = TaxiTo(a, stood, Ticks(180), &r.leftGround);
        r.crashed = r.crashed || Crashed();
        Done();
        return r;
    }
    // Every row.
    Figures All() {
        Figures f;
        f.type = type_;
        f.stall = Stall();
        const double pullAt = kReadmePull;
        const int throttles[3] = {60, 70, 100};
        for (int i = 0; i < 3; ++i) f.takeOff[i] = TakeOff(throttles[i], pullAt);
        f.handsOff = TakeOff(100, kNeverPulled);
        f.taxi = Taxi();
        f.rudder = RudderInClimbOut(pullAt);
        f.steepTurn = SteepTurn();
        f.pushes = Pushes();
        f.taps = Taps();
        f.climb = Climb(pullAt);
        f.top = TopSpeed();
        f.landing = Landing(pullAt);
        f.flownStall = FlownStall();
        for (size_t i = 0; i < std::size(kLoopEntries); ++i) f.loops[i] = Loop(kLoopEntries[i].mph, kLoopEntries[i].bank);
        f.dive = Dive();
        f.pushSteps = PushSteps();
        f.readmeTurn = ReadmeTurn();
        f.readmeLanding[0] = ReadmeLanding(false);
        f.readmeLanding[1] = ReadmeLanding(true);
        f.taxiPace = TaxiPace();
        return f;
    }

    // A place on the home aerodrome: metres across and along its axis from
    // its middle.
    static Place OnTheField(const Aircraft* a, double across, double along) {
        const Item* home = a->reference;
        const double h = HomeHeading(home) * 2 * M_PI / 65536;
        across *= 100, along *= 100;
        return Place{home->x + static_cast<int32_t>(std::lround(across * std::cos(h) + along * std::sin(h))), home->y,
                     home->z + static_cast<int32_t>(std::lround(along * std::cos(h) - across * std::sin(h)))};
    }
    // Where the first of the home field's two hangars stands: the
    // aerodrome's shape places it 150 m across and 400 m along the
    // aerodrome's axis from its middle.
    static Place Hangar(const Aircraft* a) { return OnTheField(a, -150, 400); }
    // Taxies to within 50 m of a place on a throttle (the taxiing one
    // unless given), steering by the rudder keys (held while the nose is
    // more than 3 degrees off it), and stops there, the throttle closed and
    // the Down arrow held. The seconds it took, -1 when it did not get
    // there; `hop` receives the most the aircraft rose above the ground
    // under it (cm).
    double TaxiTo(Aircraft* a, Place to, int limit, bool* leftGround, int throttle = kTaxiThrottle, int32_t* hop = nullptr) {
        Tap(ThrottleKey(throttle));
        bool there = false;
        for (int i = 0; i < limit && !Crashed(); ++i) {
            const double dx = to.x - a->x, dz = to.z - a->z;
            const int32_t off = S16(static_cast<uint16_t>(std::lround(std::atan2(dx, dz) * 65536 / (2 * M_PI))) - a->heading);
            if (!there && std::hypot(dx, dz) < 5000) {
                there = true;
                Tap(flightkey::kThrottleCut);
            }
            Hold(flightkey::kRudderLeft, !there && off < -Angle(3));
            Hold(flightkey::kRudderRight, !there && off > Angle(3));
            Hold(flightkey::kElevatorDown, there);
            Step();
            *leftGround = *leftGround || Above() > 300;
            if (hop != nullptr) *hop = std::max(*hop, a->y - Ground(a));
            if (there && a->speed == 0) {
                ReleaseAll();
                return Seconds(i);
            }
        }
        ReleaseAll();
        return -1;
    }

private:
    // Off the ground on the take-off's pull: true once 5 m up.
    bool LiftOff(double pullAt) {
        int lastPull = -1000;
        for (int t = 0; t < Ticks(60); ++t) {
            if (Above() >= 500 && !OnWheels()) {
                Hold(flightkey::kElevatorDown, false);
                return true;
            }
            if (OnWheels() && Mph(Player()->speed) >= pullAt && t - lastPull > Ticks(5)) {
                lastPull = t;
                Hold(flightkey::kElevatorDown, true);
            }
            if (t - lastPull == Ticks(0.5)) Hold(flightkey::kElevatorDown, false);
            Step();
            if (Crashed()) return false;
        }
        return false;
    }
    template <class F>
    bool RunUntil(int ticks, F done) {
        for (int i = 0; i < ticks; ++i) {
            if (done()) return true;
            Step();
            if (Crashed()) return false;
        }
        return done();
    }
public:
    // The speed of the best climb: where the thrust beats the drag of level
    // flight by the most, at full throttle at the aircraft's height.
    static int16_t BestClimb(Aircraft* a) {
        const int16_t speed = a->speed;
        const uint16_t aoa = a->angleOfAttack;
        const uint8_t throttle = a->throttle;
        const int32_t air100 = a->airspeed100;
        int16_t best = speed;
        int64_t most = INT64_MIN;
        Aircraft probe = *a;
        for (int16_t v = SpeedOfMph(45); v <= SpeedOfMph(110); v += 4) {
            probe.speed = v;
            probe.throttle = 100;
            probe.angleOfAttack = static_cast<uint16_t>(LevelAngle(&probe));
            const FlightWork w = physics::Forces(&probe);
            const int64_t excess = (int64_t{w.thrust} - w.drag.totalDrag) * v;
            if (excess > most) most = excess, best = v;
        }
        a->speed = speed, a->angleOfAttack = aoa, a->throttle = throttle, a->airspeed100 = air100;
        return best;
    }
    // What the forces give in level flight at full throttle at a speed and
    // the aircraft's height: thrust less drag, in weight units.
    static int32_t Excess(const Aircraft* a, int16_t v, uint8_t throttle = 100) {
        Aircraft probe = *a;
        probe.speed = v;
        probe.throttle = throttle;
        probe.angleOfAttack = static_cast<uint16_t>(LevelAngle(&probe));
        const FlightWork w = physics::Forces(&probe);
        return w.thrust - w.drag.totalDrag;
    }

private:
    static constexpr int kKeySlots = 4;
    static int Slot(int code) {
        switch (code) {
        case flightkey::kElevatorDown: case flightkey::kElevatorUp: return 0;
        case flightkey::kAileronLeft: case flightkey::kAileronRight: return 1;
        case flightkey::kRudderLeft: case flightkey::kRudderRight: return 2;
        default: return 3;
        }
    }
    static void Key(int code, bool down) {
        platform::TheKeyboardController().KeyAt(platform::TheMachine().Now(), testflight::ScriptedPilot::KeyOf(code),
                                                down);
    }

    int type_;
    std::unique_ptr<testsim::SimWorld> world_;
    int held_[kKeySlots] = {};
    Place start_{};
    uint16_t startHeading_ = 0;
    int32_t field_ = 0;
};

}  // namespace flightcard
