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
#include <memory>
#include <string>
#include <vector>

#include "3d/grndalt.h"
#include "3d/items.h"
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
    bool crashed = false;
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
};

// The README's table of the types' figures as the card measured them, a
// row a type (`name` gives a type's name).
template <class Name>
std::string FiguresTable(const std::vector<Figures>& all, Name name) {
    std::string t = "| Aircraft | Flown by | Stall (1 g, power off) | Lift-off | Top speed (3,000 ft) | Climb (from 1,000 ft) | "
                    "10,000 ft |\n|---|---|---|---|---|---|---|\n";
    for (const Figures& f : all) {
        const char* by = "";
        for (const CardType& c : kCardTypes)
            if (c.type == f.type) by = c.flownBy;
        char row[512];
        std::snprintf(row, sizeof row, "| %s | %s | %.0f mph | %.0f mph | %.0f mph | %.0f ft/min | %.1f min |\n",
                      name(f.type).c_str(), by, f.stall.stall, f.takeOff[2].liftOff, f.top.level,
                      std::round(f.climb.rate / 10) * 10, f.climb.tenThousand);
        t += row;
    }
    return t;
}

// One type on the card: a world of the first quick mission for each row,
// the player's aircraft of that type flown on the keys.
class Card {
public:
    explicit Card(int type) : type_(type) {}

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
        g_ControlRamps = kStartingRamps;
        Aircraft* a = g_FlightModel.player;
        start_ = {a->x, a->y, a->z};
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
    // With trace on, each world tick prints a line of the player's state.
    bool trace = false;
    void Trace() const {
        const Aircraft* a = Player();
        std::printf("%6d h %6.0f ft hd %6.1f p %5.1f b %6.1f path %5.1f aoa %5.1f wl %5.1f wr %5.1f slip %5.1f %5.1f mph vy %5.1f thr %3d "
                    "el %6d ai %6d ru %6d trim %6d q %5d r %5d p %5d held %5.1f off %5.1f ad %5.1f%s\n",
                    world_->ticks, Feet(Above()), Degrees(a->heading), Degrees(S16(a->pitch)), Degrees(S16(a->bank)),
                    Degrees(S16(a->flightPathPitch)), Degrees(S16(a->angleOfAttack)), Degrees(S16(a->wingAngles[0])),
                    Degrees(S16(a->wingAngles[1])), Degrees(S16(a->sideslip)), Mph(a->speed), a->vy / 10.0, a->throttle,
                    a->elevator, a->aileron, a->rudderInput, g_FlightModel.trimMoment, a->rates[0], a->rates[1],
                    a->rates[2], Degrees(g_FlightModel.trimPath), Degrees(g_FlightModel.trimPathOffset / 256),
                    Degrees(g_FlightModel.trimAoa / 256), OnWheels() ? " wheels" : "");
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
    // The panel's stall lamps: red beyond the type's limit.
    int Red() const {
        const uint16_t limit = Player()->itemType->panelLimit;
        return (LampColour(S16(Player()->wingAngles[0]), limit) == flpanel::kLampOver) +
               (LampColour(S16(Player()->wingAngles[1]), limit) == flpanel::kLampOver);
    }
    bool Quiet() const {
        const uint16_t limit = Player()->itemType->panelLimit;
        return LampColour(S16(Player()->wingAngles[0]), limit) == flpanel::kLampQuiet &&
               LampColour(S16(Player()->wingAngles[1]), limit) == flpanel::kLampQuiet;
    }
    static int ThrottleKey(int percent) {
        return percent >= 100 ? flightkey::kThrottleFull : flightkey::kThrottle10 + 2 * (percent / 10 - 1);
    }

    // The aircraft put in level flight at a height above its field, at a
    // speed and throttle, its attitude the one that carries it there: a
    // mission that starts in the air. It flies 5 s hands off before the row.
    Aircraft* InTheAir(double feet, double mph, int throttle) {
        Aircraft* a = Fresh();
        a->y = field_ + Cm(feet);
        a->speed = SpeedOfMph(mph);
        a->roll = a->bank = a->smoothedBank = 0;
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
        Run(Ticks(5));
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
            physics::AirData(a);
            physics::Thrust(a);
            physics::Wings(a);
            if (g_FlightModel.work.totalLift >= a->weight) return aoa;
        }
        return a->itemType->panelLimit + 16;
    }

    // --- The rows ------------------------------------------------------------------
    static constexpr double kNeverPulled = 1000;   // mph: no pull on the take-off run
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
        double leftAt = -1;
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
            if (OnWheels()) leftAt = -1;
            if (r.liftOff < 0 && leftAt > 0 && Above() > 300) r.liftOff = leftAt;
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
        for (int i = 0; i < Ticks(10) && Red() < 2; ++i) {
            Step();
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
            highest = std::max<int32_t>(highest, S16(a->pitch));
            top = std::max(top, a->y);
            r.noseDrop = std::max(r.noseDrop, Degrees(highest - S16(a->pitch)));
            r.heightLost = std::max(r.heightLost, Feet(top - a->y));
            if (i >= Ticks(3)) r.wingDrop = std::max(r.wingDrop, std::abs(Degrees(S16(a->bank))));
        }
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
        constexpr int16_t kSinking = 46;  // 900 ft/min, in the vertical speed's units
        bool pushing = false;
        int i = 0;
        for (; i < Ticks(240) && a->y > start - Cm(1500); ++i) {
            if (i % 120 == 0) pushing = a->vy > -kSinking;
            Hold(flightkey::kElevatorUp, pushing && i % 120 < 8);
            Step();
            r.fastest = std::max(r.fastest, Mph(a->speed));
            if (i == 360) r.firstPush = Feet(start - a->y);
        }
        Hold(flightkey::kElevatorUp, false);
        if (a->y <= start - Cm(1500)) r.down = Seconds(i);
        for (int s = 0, level = 0; s < 40 && level < 2; ++s) {
            Settle(a);  // the path settles on what the press set
            const int32_t before = a->y;
            Run(33);
            r.fastest = std::max(r.fastest, Mph(a->speed));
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
        int32_t high = a->y, low = a->y;
        for (int k = 0; k < Ticks(60); ++k) {
            Step();
            high = std::max(high, a->y), low = std::min(low, a->y);
        }
        r.holdBand = Feet(high - low);
        Done();
        return r;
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

    // Every row.
    Figures All() {
        Figures f;
        f.type = type_;
        f.stall = Stall();
        const double pullAt = f.stall.stall > 0 ? std::round(f.stall.stall) + 7 : 55;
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
        return f;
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
            physics::AirData(&probe);
            physics::Thrust(&probe);
            physics::Wings(&probe);
            physics::Drag(&probe);
            const int64_t excess = (int64_t{g_FlightModel.work.thrust} - g_FlightModel.work.totalDrag) * v;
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
        physics::AirData(&probe);
        physics::Thrust(&probe);
        physics::Wings(&probe);
        physics::Drag(&probe);
        return g_FlightModel.work.thrust - g_FlightModel.work.totalDrag;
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

    struct Place {
        int32_t x, y, z;
    };
    int type_;
    std::unique_ptr<testsim::SimWorld> world_;
    int held_[kKeySlots] = {};
    Place start_{};
    int32_t field_ = 0;
};

}  // namespace flightcard
