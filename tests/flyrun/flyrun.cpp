// flyrun: the game's start-up and main loop with a mission's flight as the
// first root, for a person to fly one without the screens before it.
//
//   flyrun [mission] [--scenario n] [--pilot] [--rejoin [degrees]] [--gentle] [--report] [--hints] [--fights n]
//          [--minutes n] [game arguments]
//
// The mission is a quick-mission number (default 0; flown in scenario n,
// by default the first of its half of the list), or c<mode>.<step>.<choice>
// for a campaign's mission at that step (choice: the step's column in game
// mode 0), prepared as the quick missions and the shell prepare them; after
// the flight the game's own screens follow (the combat report, the campaign
// flow, the next mission). In a window where there is a display; headless
// with BRV_BACKEND=headless, BRV_SCRIPT, BRV_POWER_OFF and BRV_SCREEN_OUT as
// for the game. --pilot flies the scripted pilot of the every-mission test on
// the flight keys; --rejoin flies it turned away from its way (by 135
// degrees to the right, or the degrees given) for a minute after lift-off
// (or the start) at full throttle and then by the route hint (at 80 % with
// its flight, 60 % when the hint tells it to slow down), as a new player
// who has lost its flight, and the report says
// how it came back to its place and kept it through the route's turns;
// --gentle has it bank on the hint as a new player reads its turn (four
// fifths of a degree of bank for a degree of turn, at most 35 degrees),
// and alone has it follow the hint from the start;
// --report prints, when the program ends, how each flight
// went: its end reason and when it came, the route points reached (for a
// player in a slot, those its flight reached with it within 3 km), the
// closest enemy aircraft, ground unit and attack target, the enemies
// destroyed by anyone (the route's attack targets among them, and which
// the player's aircraft hit last), where the player's own wingmen (it
// leads a flight) on their route were from their slots every 20 s, and how
// far it went from its home field and was from it at the end (the
// recorder's Describe, tests/support/flightrec.h), what the message row
// said (when, each message's class and text number), and for a player in a
// flight how far it was from its place every 20 s, and the UID and
// movecode of the aircraft its place is kept by. --hints prints, each
// second of a flight in which the player keeps a slot, the route hint (its
// kind and the heading to its point, its way with the flight), the
// player's heading and distance from its place (ahead along the way, to
// its right, above), where its flight holds on over its leader's fight
// (while it does), the UID, heading and
// movecode of the aircraft its place is kept by and how far that one is from its
// own station (for one that keeps a slot), and the heading and movecode of
// that one's own leader, and the enemy the player is after (range, height
// above it, movecode); each second, too, how far the player's own
// wingmen (it leads a flight) are from their slots by it, and their
// movecodes (for a player who keeps no slot, with its own movecode
// alone); and at the end where the hint swung with the flight, more than
// 30 degrees out and back within 10 s, the player at its place. --fights n
// prints, every n seconds, a line for each aircraft in an air fight or
// closing on an enemy (its movecode, manoeuvre and phase, morale, skill,
// speed and height, its target's range and height above it, and the
// bullets it has fired so far): which fights come to shots. --minutes n
// ends the program once
// the first flight has flown n minutes of its clock, or a few seconds after
// its end reason came.
//
//   BRV_BACKEND=headless BRV_POWER_OFF=300 flyrun 3 --pilot --report
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "3d/items.h"
#include "H/shots.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "brv/gamemods.h"
#include "general/main.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/formkeep.h"
#include "movecode/playrout.h"
#include "platform/startup.h"
#include "screens/flight/flight.h"
#include "screens/maps/fltmap.h"
#include "support/flightrec.h"
#include "support/flyprep.h"
#include "support/pilot.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace {
struct Choice {
    int entry = 0;              // quick mission
    int scenario = -1;          // its scenario; -1 the first of its half
    int mode = -1, step = 0, variant = 0;  // a campaign's mission when mode >= 0
    bool pilot = false;
    bool report = false;
    bool rejoin = false;        // the pilot flies turned away a minute, then the hint
    bool hints = false;         // each second's hint and whom the place is kept by
    bool gentle = false;        // the pilot banks as a new player reads the hint's turn
    int fights = 0;             // --fights: seconds between the lines of every fight; 0 none
    int turnAway = 135;         // degrees to the right
    int minutes = 0;            // the first flight's longest run; 0 no limit
};
Choice g_choice;
// Made once the game's world-tick steps are in place (the modules start
// inside the main loop's start-up), so that it wraps them.
std::unique_ptr<testflight::FlightRecorder> g_recorder;
constexpr int kStraightSeconds = 60;   // --rejoin: straight on after lift-off
constexpr int kKeepSeconds = 300;      // and then at its place
constexpr int kCruiseThrottle = flightkey::kThrottle10 + 2 * 7;  // 80 %: with its flight
constexpr int kSlowThrottle = flightkey::kThrottle10 + 2 * 5;    // 60 %: told to slow down
constexpr int32_t kKeptRange = 80000;  // 800 m: a turn's place kept, never farther
constexpr int kTurnSlack = 10;         // seconds beyond the margin a turn may take
testflight::ScriptedPilot g_pilot;
constexpr int32_t kSwing = 5461;       // 30 degrees: --hints, a swing of the hint with the flight

int Degrees(uint16_t angle) { return angle * 360 / 65536; }
int SignedDegrees(uint16_t angle) { return static_cast<int16_t>(angle) * 360 / 65536; }

// --hints: the player's own wingmen (it leads a flight), how far each is
// from its slot by the player, its movecode, the bearing of its slot and
// its own heading and speed.
void PrintWingmen(const Aircraft* a) {
    int n = 0, shown = 0;
    for (const FormationItem* w = a->nextWingman; w != nullptr && n < 8; w = w->nextWingman, ++n) {
        if (w->TypeCode() != item_type::kAircraft || w->leader != a) continue;
        const auto* m = static_cast<const Aircraft*>(w);
        const SlotPoint s = FormationSlot(m);
        const RangeAngles off =
            Maths::RangeHeadingPitch(wrap::Sub32(s.x, m->x), wrap::Sub32(s.y, m->y), wrap::Sub32(s.z, m->z));
        std::printf("%s UID %u %d m off its slot code %d (slot at %03d, %+d m up, flying %03d %d m/s)",
                    shown++ == 0 ? " | wingmen" : ",", m->Uid(), off.range / 100, m->Movecode(), Degrees(off.heading),
                    wrap::Sub32(s.y, m->y) / 100, Degrees(m->heading), m->speed / 10);
    }
}

// --hints: one line for the second just begun.
void PrintHint(const Aircraft* a, const testflight::FlightRecord& r) {
    static uint32_t printed = ~0u;
    const uint32_t second = r.ticks / testflight::kTicksPerSecond;
    if (!r.started || second == printed) return;
    printed = second;
    // A player who keeps no slot: its own movecode and its wingmen.
    if (!KeepsSlot(a)) {
        std::printf("%4u s: leading, player %03d %3d m/s code %d", second, Degrees(a->heading), a->speed / 10,
                    a->Movecode());
        PrintWingmen(a);
        std::printf("\n");
        return;
    }
    const SteeringHint& h = g_BattleField.steering;
    const SlotPoint slot = PlayerPlace(a);
    const uint16_t aim = Maths::RangeHeadingPitch(wrap::Sub32(h.x, a->x), 0, wrap::Sub32(h.z, a->z)).heading;
    const int32_t place =
        Maths::RangeHeadingPitch(wrap::Sub32(slot.x, a->x), wrap::Sub32(slot.y, a->y), wrap::Sub32(slot.z, a->z)).range;
    const Waypoint* point = FlightRoutePoint(a);
    // Where the place lies along the hint's way from the player, and to its right.
    const SinCosPair w = Maths::SinCos(h.way);
    const int64_t px = wrap::Sub32(slot.x, a->x), pz = wrap::Sub32(slot.z, a->z);
    const int ahead = static_cast<int>((px * w.sin + pz * w.cos) >> 15) / 100;
    const int right = static_cast<int>((px * w.cos - pz * w.sin) >> 15) / 100;
    std::printf("%4u s: hint %d to %03d (way %03d%s%s), player %03d bank %4d %3d m/s, place %5d m (%+d ahead %+d right "
                "%+d m up) code %d%s, "
                "flight to 0x%X", second, h.kind, Degrees(aim), Degrees(h.way), h.joining ? ", joining" : "",
                h.slowDown ? ", slow down" : "", Degrees(a->heading), SignedDegrees(a->roll), a->speed / 10, place / 100,
                ahead, right, wrap::Sub32(slot.y, a->y) / 100, a->Movecode(), a->waypoint == nullptr ? " no point" : "",
                point != nullptr ? point->Uid() : kNoUid);
    // Its leader in a fight, where the flight holds on: its heading and
    // speed, and how far it is from that leader.
    if (h.hold.on) {
        const AttitudeItem* g = SlotReference(a);
        std::printf(" | held over the fight %03d %d m/s, %d m from it", Degrees(h.hold.heading), h.hold.speed / 10,
                    Maths::RangeHeadingPitch(wrap::Sub32(g->x, h.hold.x), wrap::Sub32(g->y, h.hold.y),
                                             wrap::Sub32(g->z, h.hold.z))
                            .range /
                        100);
    }
    const auto* by = static_cast<const MobileItem*>(SlotReference(a));
    if (by != a) {
        std::printf(" | kept by UID %u %03d bank %4d pitch %3d %3d m/s code %2d", by->Uid(), Degrees(by->heading),
                    SignedDegrees(by->roll), SignedDegrees(by->pitch), by->speed / 10, by->Movecode());
        const auto* keeper = by->TypeCode() == item_type::kAircraft ? static_cast<const Aircraft*>(by) : nullptr;
        if (keeper != nullptr && KeepsSlot(keeper)) {
            const SlotPoint station = FormationSlot(keeper);
            const int32_t off = Maths::RangeHeadingPitch(wrap::Sub32(station.x, by->x), wrap::Sub32(station.y, by->y),
                                                         wrap::Sub32(station.z, by->z))
                                    .range;
            const auto* its = static_cast<const MobileItem*>(SlotReference(keeper));
            // Where the station lies along its heading, to its right and above.
            const SinCosPair sh = Maths::SinCos(station.heading);
            const int64_t dx = wrap::Sub32(station.x, by->x), dz = wrap::Sub32(station.z, by->z);
            std::printf(", %d m off its station (%d ahead, %d right, %d up) | its leader %03d bank %4d code %2d %3d m/s",
                        off / 100, static_cast<int>((dx * sh.sin + dz * sh.cos) >> 15) / 100,
                        static_cast<int>((dx * sh.cos - dz * sh.sin) >> 15) / 100, wrap::Sub32(station.y, by->y) / 100,
                        Degrees(its->heading), SignedDegrees(its->roll), its->Movecode(), its->speed / 10);
        }
    }
    // The enemy the player is after: how far off, how far above it, and
    // whom that enemy is after.
    if (a->target != nullptr && a->target->TypeCode() == item_type::kAircraft) {
        const auto* e = static_cast<const Aircraft*>(a->target);
        const int32_t range =
            Maths::RangeHeadingPitch(wrap::Sub32(e->x, a->x), wrap::Sub32(e->y, a->y), wrap::Sub32(e->z, a->z)).range;
        std::printf(" | enemy UID %u %d m (%+d m up) code %d%s", e->Uid(), range / 100, wrap::Sub32(e->y, a->y) / 100,
                    e->Movecode(), e->target == a ? ", after the player" : "");
    }
    PrintWingmen(a);
    std::printf("\n");
    std::fflush(stdout);
}

// --fights: the bullets each aircraft has fired (a bullet is counted the
// first tick it stands in the transient list), and every `fights` seconds
// a line for each aircraft in a fight or closing on an enemy: its side,
// movecode, manoeuvre and phase, morale and skill, its speed, and its
// target's UID, range and height above it, with the bullets fired so far.
void PrintFights(const testflight::FlightRecord& r) {
    static std::set<const TransientItem*> seen;
    static std::map<const Item*, int> fired;
    std::set<const TransientItem*> now;
    for (const TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink) {
        now.insert(t);
        if (t->shape == shots::kBulletShape && t->launcher != nullptr && !seen.contains(t))
            ++fired[t->launcher];
    }
    seen = std::move(now);
    static uint32_t printed = ~0u;
    const uint32_t second = r.ticks / testflight::kTicksPerSecond;
    if (!r.started || second % static_cast<uint32_t>(g_choice.fights) != 0 || second == printed) return;
    printed = second;
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        const uint8_t code = m->Movecode();
        if (m->Destroyed() || (code != movecode::kEscort && code != movecode::kAirCombat && code != movecode::kFullModel))
            continue;
        const auto* a = static_cast<const Aircraft*>(m);
        std::printf("%4u s: UID %u side %d code %d man %d/%d mor %d sk %d %3d m/s y %d m", second, a->Uid(),
                    a->Side(), code, a->manoeuvre >> 2, a->phase & 7, a->morale, a->Skill(), a->speed / 10, a->y / 100);
        if (a->target != nullptr) {
            const Item* e = a->target;
            const int32_t range = Maths::RangeHeadingPitch(wrap::Sub32(e->x, a->x), wrap::Sub32(e->y, a->y),
                                                           wrap::Sub32(e->z, a->z))
                                      .range;
            std::printf(" -> UID %u %d m (%+d m up)", e->Uid(), range / 100, wrap::Sub32(e->y, a->y) / 100);
        }
        std::printf(" fired %d%s\n", fired[a], a == g_FlightModel.player ? " (player)" : "");
    }
    std::fflush(stdout);
}

// The first flight's time is up, or its end came a moment ago.
bool RunOver(const testflight::FlightRecord& r) {
    constexpr uint32_t kAfterEnd = 5 * testflight::kTicksPerSecond;
    const uint32_t limit = static_cast<uint32_t>(g_choice.minutes) * 60 * testflight::kTicksPerSecond;
    return r.ticks >= limit || (r.endReason != 0 && r.ticks >= r.endAt + kAfterEnd);
}

Sheet* FirstFlight() {
    LoadSettings();
    if (g_choice.mode >= 0)
        testflight::PrepareCampaignFlight(g_choice.mode, g_choice.step, g_choice.variant);
    else
        testflight::PrepareQuickFlight(g_choice.entry, g_choice.scenario);
    if (g_choice.pilot || g_choice.report || g_choice.hints || g_choice.fights > 0 || g_choice.minutes > 0) {
        g_recorder = std::make_unique<testflight::FlightRecorder>();
        g_recorder->beforeTick = [](Aircraft* a, const testflight::FlightRecord& r) {
            if (g_choice.minutes > 0 && r.started && RunOver(r)) std::exit(0);
            if (g_choice.pilot) g_pilot.Tick(a);
            if (g_choice.hints) PrintHint(a, r);
            if (g_choice.fights > 0) PrintFights(r);
        };
    }
    if (g_choice.rejoin) {
        g_pilot.FollowHintAfterStraight(testflight::ScriptedPilot::kThrottleFull, kStraightSeconds, kCruiseThrottle,
                                        static_cast<uint16_t>(g_choice.turnAway * 65536 / 360));
        g_pilot.SlowsDownWhenTold(kSlowThrottle);
    }
    // --gentle alone: the hint from the start, as a player who reads it
    // from lift-off.
    if (g_choice.gentle && !g_choice.rejoin) {
        g_pilot.FollowHintAfterStraight(testflight::ScriptedPilot::kThrottleFull, 0, kCruiseThrottle);
        g_pilot.SlowsDownWhenTold(kSlowThrottle);
    }
    if (g_choice.gentle) g_pilot.BanksGently();
    return NewFlightSheet();
}

// How the player of --rejoin came back to its place once it followed the
// hint: how long it took to come within the hint's margin, how much of the
// five minutes after that it stayed within it, and the route's turns it
// kept its place through after that (within the margin but for 10 s, never
// beyond 800 m).
void PrintRejoin(const testflight::FlightRecord& r) {
    if (r.placeRange.empty() || r.placeRange.back() < 0) {
        std::printf("keeps no place in a flight\n");
        return;
    }
    const int from = static_cast<int>(r.offGround / testflight::kTicksPerSecond) + kStraightSeconds;
    const testflight::Rejoin j = testflight::RejoinOf(r, from, kKeepSeconds, kHintMargin);
    if (j.joinedAfter < 0)
        std::printf("never back at its place after %d s straight on\n", kStraightSeconds);
    else
        std::printf("back at its place %d s after it turned to the hint, within 500 m of it %d s of the %d s after\n",
                    j.joinedAfter, j.within, j.flown);
    if (j.joinedAfter >= 0) {
        const testflight::RouteTurns t =
            testflight::RouteTurnsOf(r, from + j.joinedAfter, kHintMargin, kKeptRange, kTurnSlack);
        std::printf("kept its place through %d of the route's %d turns after:%s\n", t.held, t.turns, t.said.c_str());
        if (t.held > 0) std::printf("the farthest from its place in a turn it held: %d m\n", t.farthest / 100);
    }
    std::printf("from its place:%s\n", testflight::PlaceTrack(r, 0, 20).c_str());
}

// Power-off ends the program through exit(), so the report is printed from
// an exit handler.
void PrintReport() {
    if (g_recorder == nullptr) return;
    int n = 0;
    for (const testflight::FlightRecord& r : g_recorder->flights) {
        std::printf("\nflight %d:\n", ++n);
        if (g_choice.report) {
            std::printf("%s", testflight::Describe(r).c_str());
            std::printf("the message row said:");
            for (const testflight::FlightRecord::Told& t : r.told)
                std::printf(" %s class %u text %04X;", testflight::Seconds(t.at).c_str(), t.messageClass, t.text);
            std::printf("\n");
            if (std::any_of(r.wingmenOff.begin(), r.wingmenOff.end(), [](int32_t d) { return d >= 0; }))
                std::printf("its wingmen on their route from their slots:%s\n",
                            testflight::WingmenTrack(r, 0, 20).c_str());
            if (g_choice.rejoin) PrintRejoin(r);
            // A player on its own keys: how far it kept from its place.
            else if (!r.placeRange.empty() && r.placeRange.back() >= 0)
                std::printf("from its place:%s\n", testflight::PlaceTrack(r, 0, 20).c_str());
        }
        if (g_choice.hints)
            std::printf("the hint swung with the flight:%s\n", testflight::HintSwings(r, 0, kHintMargin, kSwing).c_str());
    }
    std::fflush(stdout);
}

bool IsNumber(const char* s) {
    if (*s == '\0') return false;
    for (; *s != '\0'; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// c<mode>.<step>.<choice>
bool CampaignMission(const std::string& a, Choice* c) {
    if (a.size() < 2 || a[0] != 'c') return false;
    return std::sscanf(a.c_str() + 1, "%d.%d.%d", &c->mode, &c->step, &c->variant) >= 2 && c->mode >= 0 &&
           c->mode <= 3;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i == 1 && IsNumber(argv[i])) g_choice.entry = std::atoi(argv[i]);
        else if (i == 1 && CampaignMission(a, &g_choice)) continue;
        else if (a == "--pilot") g_choice.pilot = true;
        else if (a == "--rejoin") {
            g_choice.pilot = g_choice.rejoin = true;
            if (i + 1 < argc && IsNumber(argv[i + 1])) g_choice.turnAway = std::atoi(argv[++i]);
        }
        else if (a == "--gentle") g_choice.pilot = g_choice.gentle = true;
        else if (a == "--report") g_choice.report = true;
        else if (a == "--hints") g_choice.hints = true;
        else if (a == "--fights" && i + 1 < argc) g_choice.fights = std::atoi(argv[++i]);
        else if (a == "--scenario" && i + 1 < argc) g_choice.scenario = std::atoi(argv[++i]);
        else if (a == "--minutes" && i + 1 < argc) g_choice.minutes = std::atoi(argv[++i]);
        else args.push_back(argv[i]);
    }
    if (g_choice.report || g_choice.hints) std::atexit(PrintReport);
    if (!platform::PowerOn()) return 1;
    RegisterGameHooks();
    StartModules(GameModules());
    PendingRootFactory = FirstFlight;
    const int status = RunMain(static_cast<int>(args.size()), args.data());
    std::exit(status);
}
