// How a flight went, watched from the world tick: the game's own world-tick
// steps run unchanged, and after each tick the recorder looks at the
// player's aircraft and the world around it. It keeps the end reason and
// when it came, the route points the player's aircraft reached (for one
// that keeps a slot, those its flight flew to, reached within 3 km), the
// closest the enemy came (aircraft, ground units and the targets of the
// route's attack points), the enemies destroyed (by anyone, and which
// enemy aircraft the player's aircraft hit last), what the player's
// aircraft did (off the ground, highest, the ticks its weapons step
// launched bullets or bombs, destroyed), and where it was from its home
// field: when it first went more than 5 km from it, when it came back
// within 3 km, and whether it was within 3 km when the end reason came. A
// new flight (a new player's aircraft or a new start of the clock) starts
// a new record.
//
// No GoogleTest here: flyrun prints the same report.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"

namespace testflight {

inline constexpr int32_t kTicksPerSecond = 100;

// The closest an enemy of one kind came to the player's aircraft.
struct Closest {
    int32_t range = -1;   // centimetres; -1 none seen
    uint16_t uid = kNoUid;
    uint32_t at = 0;      // ticks into the flight
    bool Seen() const { return range >= 0; }
    void Take(int32_t r, uint16_t u, uint32_t t) {
        if (range >= 0 && r >= range) return;
        range = r, uid = u, at = t;
    }
};

// An enemy destroyed during the flight, by whatever hand.
struct Kill {
    uint16_t uid = kNoUid;
    uint32_t at = 0;        // ticks into the flight
    bool aircraft = false;  // an aircraft, else a ground unit
    bool byPlayer = false;  // an aircraft whose last hit came from the player's
    bool target = false;    // the target of an attack on the player's route
};

struct FlightRecord {
    uint32_t start = 0;           // the game clock at the flight's start
    uint32_t ticks = 0;           // ticks flown so far
    int32_t endReason = 0;
    uint32_t endAt = 0;           // ticks into the flight when the end reason came
    std::vector<std::pair<uint16_t, uint32_t>> reached;   // route point, ticks
    Closest aircraft, ground, target;
    std::vector<Kill> kills;
    uint32_t offGround = 0;       // when it first flew, 0 never
    int32_t highest = 0;          // above the ground, centimetres
    uint32_t launches = 0;        // ticks in which it fired its guns or dropped a bomb
    bool playerDestroyed = false;  // destroyed, falling or out of control
    // From its home field, measured across the ground from the home item:
    // over it is within kReachedRange (3 km), away beyond kAwayRange (5 km).
    bool homeKnown = false;       // the aircraft has a home field
    bool homeAtEnd = false;       // over its home field when the end reason came
    bool away = false;            // it has been away from its home field
    uint32_t awayAt = 0;          // when it first was
    uint32_t homeAt = 0;          // over its home field again after that; 0 never
    bool started = false;
    uint8_t place = 0;            // the player's formation position
    // Each second of the flight, the player's distance to its place in its
    // flight, height included (centimetres); -1 while it keeps no slot.
    std::vector<int32_t> placeRange;
    // Each second, the movecode of the aircraft the player keeps its place
    // by (its leader): its route, a fight, an attack.
    std::vector<uint8_t> leaderCode;
    // Each second, the player's own movecode: sent at an enemy, it fights.
    std::vector<uint8_t> playerCode;
    // Each second, the UID of the route point the player's flight flies to
    // (kNoUid none) and the heading its place faces: where the route turns.
    std::vector<uint16_t> flightPoint;
    std::vector<uint16_t> flightHeading;
    // Each second, how far across the ground the aircraft the place is
    // taken from is from that route point where the flight circles round
    // it, waiting or over its field to land at its route's end
    // (centimetres; -1 for any other point, or none).
    std::vector<int32_t> waitRange;
    // Each second, the UID of the aircraft the player's place is taken from
    // (kNoUid while it keeps no slot): who leads it.
    std::vector<uint16_t> placeBy;
    // Each second, how far the farthest of the player's own wingmen (those
    // whose leader it is) on their route, not in a fight of their own, is
    // from its slot by the player (centimetres); -1 with none.
    std::vector<int32_t> wingmenOff;
    // Each second, the kind of the route hint standing.
    std::vector<uint8_t> hintKind;
    // Each second, the heading from the player to the hint's point.
    std::vector<uint16_t> hintHeading;
    // Each message put in the player's message row, in the order given
    // (the steering hint's class 1 aside).
    struct Told {
        uint8_t messageClass;
        uint16_t text;
        uint32_t at;        // ticks into the flight
        int32_t x, z;       // the place it is about (0, 0 for an item)
    };
    std::vector<Told> told;
    uint8_t side = 0;

    // In second s the player was sent at an enemy: a fight of its own.
    bool PlayerFights(size_t s) const {
        return s < playerCode.size() &&
               (playerCode[s] == movecode::kEscort || playerCode[s] == movecode::kAirCombat);
    }
    bool MetEnemy(int32_t within) const {
        auto near = [within](const Closest& c) { return c.Seen() && c.range <= within; };
        return near(aircraft) || near(ground) || near(target);
    }
};

inline std::string Seconds(uint32_t ticks) {
    char s[32];
    std::snprintf(s, sizeof s, "%u.%02u s", ticks / kTicksPerSecond, ticks % kTicksPerSecond);
    return s;
}

// Where the player's aircraft was from its home field, in lines that
// count one measure each: away (more than 5 km), back over it (within 3 km
// after that), and over it when the end reason came.
inline std::string HomeLines(const FlightRecord& r) {
    if (!r.homeKnown) return "home field: none\n";
    std::string out;
    if (!r.away)
        out = "home field: never more than 5 km from it\n";
    else if (r.homeAt == 0)
        out = "home field: more than 5 km from it at " + Seconds(r.awayAt) + ", never back within 3 km of it\n";
    else
        out = "home field: more than 5 km from it at " + Seconds(r.awayAt) + ", back within 3 km of it at " +
              Seconds(r.homeAt) + "\n";
    if (r.endReason != 0)
        out += r.homeAtEnd ? "at the end: within 3 km of its home field\n" : "at the end: 3 km or more from its home field\n";
    return out;
}

inline std::string Describe(const FlightRecord& r) {
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "the player flies side %d, %s %d of flight %d\n", r.side,
                  r.place >> 5 == 0 ? "leader" : "place", r.place >> 5, r.place & 31);
    out += line;
    if (r.endReason != 0)
        std::snprintf(line, sizeof line, "end reason %d at %s\n", r.endReason, Seconds(r.endAt).c_str());
    else
        std::snprintf(line, sizeof line, "no end reason; %s flown\n", Seconds(r.ticks).c_str());
    out += line;
    out += "route points reached:";
    if (r.reached.empty()) out += " none";
    for (const auto& [uid, t] : r.reached) {
        std::snprintf(line, sizeof line, " 0x%X at %s;", uid, Seconds(t).c_str());
        out += line;
    }
    out += "\n";
    auto closest = [&](const char* what, const Closest& c) {
        if (!c.Seen())
            std::snprintf(line, sizeof line, "closest %s: none\n", what);
        else
            std::snprintf(line, sizeof line, "closest %s: %d m (UID %u) at %s\n", what, c.range / 100, c.uid,
                          Seconds(c.at).c_str());
        out += line;
    };
    closest("enemy aircraft", r.aircraft);
    closest("enemy ground unit", r.ground);
    closest("attack target", r.target);
    std::snprintf(line, sizeof line, "guns fired or bombs dropped in %u ticks\n", r.launches);
    out += line;
    out += HomeLines(r);
    int byPlayer = 0;
    for (const Kill& k : r.kills) byPlayer += k.byPlayer;
    std::snprintf(line, sizeof line, "enemies destroyed during the flight, by anyone: %zu", r.kills.size());
    out += line;
    for (const Kill& k : r.kills) {
        const char* what = k.target ? "attack target" : k.aircraft ? "aircraft" : "ground unit";
        std::snprintf(line, sizeof line, " (%s UID %u at %s%s)", what, k.uid, Seconds(k.at).c_str(),
                      k.byPlayer ? ", the player's" : "");
        out += line;
    }
    std::snprintf(line, sizeof line, "\nof them enemy aircraft whose last hit was the player's: %d", byPlayer);
    out += line;
    out += "\n";
    if (r.offGround != 0)
        std::snprintf(line, sizeof line, "off the ground at %s, highest %d m above it%s\n", Seconds(r.offGround).c_str(),
                      r.highest / 100, r.playerDestroyed ? "; the player's aircraft was destroyed" : "");
    else
        std::snprintf(line, sizeof line, "never off the ground%s\n",
                      r.playerDestroyed ? "; the player's aircraft was destroyed" : "");
    out += line;
    return out;
}

// How a player who turned to follow the hint `from` seconds into the flight
// came back to its place: the seconds it took to come within `margin` of
// it (-1 never), and of the `keep` seconds after that, how many it was
// within the margin.
struct Rejoin {
    int joinedAfter = -1;
    int within = 0, flown = 0;
    int32_t farthest = 0;   // the farthest from its place once joined
};
inline Rejoin RejoinOf(const FlightRecord& r, int from, int keep, int32_t margin) {
    Rejoin j;
    const int seconds = static_cast<int>(r.placeRange.size());
    for (int s = from; s < seconds && j.joinedAfter < 0; ++s)
        if (r.placeRange[s] >= 0 && r.placeRange[s] <= margin) j.joinedAfter = s - from;
    if (j.joinedAfter < 0) return j;
    for (int s = from + j.joinedAfter; s < seconds && j.flown < keep; ++s, ++j.flown) {
        if (r.placeRange[s] >= 0 && r.placeRange[s] <= margin) ++j.within;
        j.farthest = std::max(j.farthest, r.placeRange[s]);
    }
    return j;
}
// How fast a player far from its place came back: from the farthest it was
// between the seconds `from` and `to`, while that was beyond `near`, to the
// first second it was within `near` again; no seconds when it was never
// farther than that, or never came back.
struct Closing {
    int32_t from = 0;      // centimetres
    int seconds = 0;
    int32_t speed = 0;     // centimetres a second
};
inline Closing ClosingOf(const FlightRecord& r, int from, int to, int32_t near) {
    Closing c;
    const int seconds = std::min(to, static_cast<int>(r.placeRange.size()));
    int peak = -1;
    for (int s = from; s < seconds; ++s)
        if (r.placeRange[s] > near && (peak < 0 || r.placeRange[s] > r.placeRange[peak])) peak = s;
    if (peak < 0) return c;
    for (int s = peak + 1; s < static_cast<int>(r.placeRange.size()); ++s) {
        if (r.placeRange[s] < 0 || r.placeRange[s] > near) continue;
        c.from = r.placeRange[peak];
        c.seconds = s - peak;
        c.speed = (r.placeRange[peak] - r.placeRange[s]) / c.seconds;
        break;
    }
    return c;
}

// The turns of its flight's route a player kept its place through: each
// second from `from` on at which its flight went on to its next route
// point and, within the minute after, turned 45 degrees or more from the
// way it was going; and each second at which the aircraft the place is
// taken from, within 2 km of a point its flight circles round (where it
// waits, or over its field at its route's end), began to circle it (2 degrees a second or more, 45 degrees within the minute
// after; circling on, it is one turn until it holds its way for 10 s). A
// turn is held when the player was within `margin` of its place from 10 s
// before it to a minute after (or the record's end), allowing `slack`
// seconds beyond it but never beyond `kept`. A turn in which the hint led
// the player to the target of its flight's attack is not counted: the
// player is at its work, not at its place; nor is one in which the player
// was sent at an enemy (intercepting or in air combat), where the hint
// leads it to the enemy; nor one before the player, back from its target
// or its enemy, has come within `margin` of its place again.
struct RouteTurns {
    int turns = 0, held = 0;
    std::vector<bool> each;   // held, turn by turn
    std::vector<int> at;      // the second of each turn
    std::vector<int32_t> turned;   // how far each turned, at most (16-bit angle)
    int lastEnds = 0;         // the second the last turn's minute after it ends
    int32_t farthest = 0;     // the farthest the place was in a held turn
    std::string said;   // each turn: its second, and held or the farthest the place was
};
inline RouteTurns RouteTurnsOf(const FlightRecord& r, int from, int32_t margin, int32_t kept, int slack) {
    constexpr int kBefore = 10, kAfter = 60, kSteady = 10;
    constexpr int32_t kTurned = 8192;     // 45 degrees
    constexpr int32_t kTurning = 728;     // 4 degrees in 2 s
    constexpr int32_t kHeld = 910;        // 5 degrees
    constexpr int32_t kRound = 200000;    // 2 km
    RouteTurns t;
    const int seconds = static_cast<int>(r.flightPoint.size());
    auto off = [&r](int u, int s) { return std::abs(static_cast<int16_t>(r.flightHeading[u] - r.flightHeading[s])); };
    auto atPlace = [&r, margin](int u) { return r.placeRange[u] >= 0 && r.placeRange[u] <= margin; };
    auto circles = [&](int s) {
        return s + 1 < seconds && r.flightPoint[s] == r.flightPoint[s - 1] && r.waitRange[s] >= 0 &&
               r.waitRange[s] <= kRound && off(s + 1, s - 1) >= kTurning;
    };
    for (int s = std::max(from, 1); s < seconds; ++s) {
        const bool circling = circles(s);
        if (r.flightPoint[s] == r.flightPoint[s - 1] && !circling) continue;
        int32_t turned = 0;
        for (int u = s; u < std::min(seconds, s + kAfter); ++u) turned = std::max(turned, off(u, s - 1));
        if (turned < kTurned) continue;
        const int begun = s;
        // Round its point, on to the second the flight holds its way again.
        if (circling)
            for (int steady = 0; s + 1 < seconds && steady < kSteady; ++s) steady = off(s + 1, s) < kHeld ? steady + 1 : 0;
        const int first = std::max(from, begun - kBefore), last = std::min(seconds, begun + kAfter);
        bool attacking = false, fighting = false, back = true;
        for (int u = first; u < last; ++u) {
            attacking = attacking || r.hintKind[u] == SteeringHint::kObjective;
            fighting = fighting || r.PlayerFights(u);
        }
        for (int u = from; u < first; ++u) {
            if (r.hintKind[u] == SteeringHint::kObjective || r.PlayerFights(u)) back = false;
            else if (atPlace(u)) back = true;
        }
        const char* skipped = attacking ? "led to the target"
                              : fighting ? "in a fight"
                              : !back    ? "not yet back at its place"
                                         : nullptr;
        if (skipped != nullptr) {
            char part[80];
            std::snprintf(part, sizeof part, " %d s (%d degrees): %s;", begun, turned * 360 / 65536, skipped);
            t.said += part;
            continue;
        }
        ++t.turns;
        int beyond = 0;
        int32_t farthest = 0;
        for (int u = first; u < last; ++u) {
            farthest = std::max(farthest, r.placeRange[u]);
            beyond += !atPlace(u);
        }
        const bool held = beyond <= slack && farthest <= kept;
        t.held += held;
        if (held) t.farthest = std::max(t.farthest, farthest);
        t.each.push_back(held);
        t.at.push_back(begun);
        t.turned.push_back(turned);
        t.lastEnds = begun + kAfter;
        char part[112];
        std::snprintf(part, sizeof part, " %d s (%d degrees%s): %s, farthest %d m, %d s beyond %d m;", begun,
                      turned * 360 / 65536, circling ? ", circling" : "", held ? "held" : "lost", farthest / 100,
                      beyond, margin / 100);
        t.said += part;
    }
    return t;
}

// How often the hint turned between the place and with the flight from
// `from` on. A fight the player is sent into ends the count's run: led to
// the enemy and then back to its place, it was not turned back and forth.
inline int PlaceHintChanges(const FlightRecord& r, int from) {
    int changes = 0;
    uint8_t last = SteeringHint::kNone;
    for (size_t s = static_cast<size_t>(std::max(from, 0)); s < r.hintKind.size(); ++s) {
        if (r.PlayerFights(s)) last = SteeringHint::kNone;
        const uint8_t k = r.hintKind[s];
        if (k != SteeringHint::kPlace && k != SteeringHint::kFlight) continue;
        if (last != SteeringHint::kNone && k != last) ++changes;
        last = k;
    }
    return changes;
}

// The swings of the hint "with the flight" from `from` on, the player
// within `margin` of its place: its heading turned more than `out` from
// where it stood and came back within 10 degrees of it within 10 s, the
// hint with the flight and the player at its place all the while. Each:
// " 412-418 s (47 degrees: 120 134 ... 122);", with the hint's heading
// each second.
inline std::string HintSwings(const FlightRecord& r, int from, int32_t margin, int32_t out) {
    constexpr int kBackWithin = 10;
    constexpr int32_t kBack = 1820;   // 10 degrees
    const int seconds = static_cast<int>(r.hintHeading.size());
    auto inPlace = [&](int s) {
        return r.hintKind[s] == SteeringHint::kFlight && r.placeRange[s] >= 0 && r.placeRange[s] <= margin;
    };
    auto off = [&](int s, int u) { return std::abs(static_cast<int16_t>(r.hintHeading[u] - r.hintHeading[s])); };
    std::string said;
    for (int s = std::max(from, 0); s < seconds; ++s) {
        if (!inPlace(s)) continue;
        int32_t farthest = 0;
        int back = -1;
        for (int u = s + 1; u < std::min(seconds, s + kBackWithin + 1) && inPlace(u); ++u) {
            if (farthest > out && off(s, u) <= kBack) {
                back = u;
                break;
            }
            farthest = std::max(farthest, off(s, u));
        }
        if (back < 0) continue;
        char part[64];
        std::snprintf(part, sizeof part, " %d-%d s (%d degrees:", s, back, farthest * 360 / 65536);
        said += part;
        for (int u = s; u <= back; ++u) said += " " + std::to_string(r.hintHeading[u] * 360 / 65536);
        said += ");";
        s = back;
    }
    return said;
}

// The distance to the place every `every` seconds from `from` on, with the
// movecode of the aircraft the place is taken from, and that aircraft's
// UID where it is another than before, for a failure's message:
// " 30 s: 1234 m (UID 1283, movecode 0);" ... " 50 s: 98 m (movecode 16);".
inline std::string PlaceTrack(const FlightRecord& r, int from, int every) {
    std::string out;
    char part[80];
    uint16_t by = kNoUid;
    for (int s = from; s < static_cast<int>(r.placeRange.size()); s += every) {
        if (r.placeBy[s] != by)
            std::snprintf(part, sizeof part, " %d s: %d m (UID %u, movecode %d);", s, r.placeRange[s] / 100,
                          r.placeBy[s], r.leaderCode[s]);
        else
            std::snprintf(part, sizeof part, " %d s: %d m (movecode %d);", s, r.placeRange[s] / 100, r.leaderCode[s]);
        by = r.placeBy[s];
        out += part;
    }
    return out;
}

// Where the player's own wingmen on their route were from their slots by
// it, every `every` seconds from `from` ("-" with none on its route).
inline std::string WingmenTrack(const FlightRecord& r, int from, int every) {
    std::string out;
    char part[40];
    for (int s = from; s < static_cast<int>(r.wingmenOff.size()); s += every) {
        if (r.wingmenOff[s] < 0) std::snprintf(part, sizeof part, " %d s: -;", s);
        else std::snprintf(part, sizeof part, " %d s: %d m;", s, r.wingmenOff[s] / 100);
        out += part;
    }
    return out;
}

// Wraps the world-tick steps that are in place when it is made and puts
// them back when it goes.
class FlightRecorder : public WorldTickSteps {
public:
    FlightRecorder() { inner_ = SetWorldTickSteps(this); }
    ~FlightRecorder() override { SetWorldTickSteps(inner_); }
    FlightRecorder(const FlightRecorder&) = delete;
    FlightRecorder& operator=(const FlightRecorder&) = delete;

    // Called before each world tick with the player's aircraft (keys).
    std::function<void(Aircraft* player, const FlightRecord& record)> beforeTick;

    void StreamLandscapeTick() override { inner_->StreamLandscapeTick(); }
    void ScanSightings() override {
        if (beforeTick && g_FlightModel.player != nullptr) beforeTick(g_FlightModel.player, record);
        inner_->ScanSightings();
    }
    void MoveMobileItems() override { inner_->MoveMobileItems(); }
    void MoveTransientItems() override { inner_->MoveTransientItems(); }
    void GunTick() override { inner_->GunTick(); }
    void FlightModelTick() override { inner_->FlightModelTick(); }
    void PlayerCollisionTick() override { inner_->PlayerCollisionTick(); }
    void PlayerWeaponsTick() override {
        const TransientItem* before = g_MovementLists.transientList;
        inner_->PlayerWeaponsTick();
        Look(LaunchedSince(before));
    }

    // The flights recorded, oldest first; the last is the one flying now.
    std::vector<FlightRecord> flights;
    FlightRecord record;

private:
    // Whether the weapons step launched anything from the player's aircraft:
    // what it adds stands in front of the transient list.
    static bool LaunchedSince(const TransientItem* before) {
        for (const TransientItem* t = g_MovementLists.transientList; t != nullptr && t != before; t = t->transientLink)
            if (t->launcher != nullptr && t->launcher == g_FlightModel.player) return true;
        return false;
    }
    void Look(bool launched) {
        Aircraft* p = g_FlightModel.player;
        if (p == nullptr) return;
        if (!record.started || g_FlightModel.flightStart != record.start || p != player_) NewFlight(p);
        const uint32_t t = g_FrameTimer.totalTicks - record.start;
        record.ticks = t;
        if (launched) ++record.launches;
        const int32_t reason = GetGlobal(kGlobalFlightEndReason);
        if (reason != 0 && record.endReason == 0) {
            record.endReason = reason, record.endAt = t;
            record.homeAtEnd = OverHome(p);
        }
        // The flight's last word on how it ended (a crash's end stays).
        if (reason != 0) record.endReason = reason;
        // A player who keeps a slot reaches the points its flight flies to:
        // its own route point stands still while it flies from the field
        // with the take-off's movecode.
        Waypoint* const point = KeepsSlot(p) ? FlightRoutePoint(p) : p->waypoint;
        if (point != waypoint_) {
            if (waypoint_ != nullptr && Arrived(waypoint_, p)) record.reached.emplace_back(waypoint_->Uid(), t);
            waypoint_ = point;
        }
        const int32_t above = p->y - GroundAltitude::AltitudeAt(p->x, p->y, p->z);
        if (g_FlightModel.leftGround && record.offGround == 0) record.offGround = t;
        if (above > record.highest) record.highest = above;
        const uint8_t code = p->Movecode();
        if (p->Destroyed() || code == movecode::kFallingWreck || code == movecode::kOutOfControl)
            record.playerDestroyed = true;
        LookHome(p, t);
        LookAtEnemies(p, t);
        LookAtMessages(t);
        while (record.placeRange.size() <= t / kTicksPerSecond) {
            record.placeRange.push_back(PlaceRange(p));
            const AttitudeItem* lead = KeepsSlot(p) ? SlotReference(p) : nullptr;
            record.leaderCode.push_back(lead != nullptr && lead != p ? static_cast<const MobileItem*>(lead)->Movecode() : 0);
            record.placeBy.push_back(lead != nullptr && lead != p ? lead->Uid() : kNoUid);
            record.playerCode.push_back(code);
            const Waypoint* point = FlightRoutePoint(p);
            record.flightPoint.push_back(point != nullptr ? point->Uid() : kNoUid);
            record.flightHeading.push_back(lead != nullptr ? lead->heading : p->heading);
            int32_t waitRange = -1;
            int32_t x, z;
            if (point != nullptr && (point->action == wpaction::kWait || point->action == wpaction::kLand) &&
                PointAcross(point, &x, &z)) {
                const Item* by = lead != nullptr ? static_cast<const Item*>(lead) : p;
                waitRange = Maths::RangeHeadingPitch(wrap::Sub32(x, by->x), 0, wrap::Sub32(z, by->z)).range;
            }
            record.waitRange.push_back(waitRange);
            record.wingmenOff.push_back(WingmenOff(p));
            record.hintKind.push_back(g_BattleField.steering.kind);
            const SteeringHint& hint = g_BattleField.steering;
            record.hintHeading.push_back(
                Maths::RangeHeadingPitch(wrap::Sub32(hint.x, p->x), 0, wrap::Sub32(hint.z, p->z)).heading);
        }
        flights.back() = record;
    }
    // A message is given at the head of the row and pushes the others down
    // (one of its class, or the oldest, leaves it): those given since the
    // last look stand above the longest tail of the row that the last look
    // saw, in its order.
    struct Shown {
        uint8_t messageClass = 0;
        uint16_t text = 0;
        const Item* subject = nullptr;
        int32_t x = 0, y = 0, z = 0;
        bool operator==(const Shown&) const = default;
    };
    void LookAtMessages(uint32_t t) {
        std::vector<Shown> row;
        for (const MessageSlot& m : g_BattleField.messages) {
            if (m.messageClass == 0 || m.messageClass == 1) continue;
            const bool place = m.subject == &m.item;
            row.push_back({m.messageClass, m.text, place ? nullptr : m.subject, place ? m.item.x : 0,
                           place ? m.item.y : 0, place ? m.item.z : 0});
        }
        size_t given = 0;
        auto inOrder = [this, &row](size_t from) {
            size_t j = 0;
            for (size_t i = from; i < row.size(); ++i, ++j) {
                while (j < row_.size() && !(row_[j] == row[i])) ++j;
                if (j == row_.size()) return false;
            }
            return true;
        };
        while (given < row.size() && !inOrder(given)) ++given;
        for (size_t i = given; i-- > 0;) record.told.push_back({row[i].messageClass, row[i].text, t, row[i].x, row[i].z});
        row_ = std::move(row);
    }
    // A route point counts as reached when the aircraft came within a
    // generous radius of it (a point passed by an order counts as not).
    static bool Arrived(Waypoint* w, const Aircraft* p) {
        int32_t x, y, z;
        WaypointPosition(w, &x, &y, &z);
        const RangeAngles r = Maths::RangeHeadingPitch(x - p->x, y - p->y, z - p->z);
        return r.range < kReachedRange;
    }
    // Where a route point lies across the ground, read without resolving
    // its height (the game does that when it flies there, with the ground
    // under it loaded): each point of its chain lies relative to the next,
    // the last to an item or to nothing. False for a point not placed yet.
    static bool PointAcross(const Waypoint* w, int32_t* x, int32_t* z) {
        constexpr int kLongestChain = 64;
        *x = *z = 0;
        if (w == nullptr) return false;
        for (int n = 0; w != nullptr; ++n) {
            const Item* ref = w->reference;
            if (n == kLongestChain || ref == kUnresolvedLink) return false;
            *x = wrap::Add32(*x, w->x), *z = wrap::Add32(*z, w->z);
            if (ref != nullptr && ref->TypeCode() != item_type::kWaypoint) {
                *x = wrap::Add32(*x, ref->x), *z = wrap::Add32(*z, ref->z);
                return true;
            }
            w = static_cast<const Waypoint*>(ref);
        }
        return true;
    }
    static int32_t WingmenOff(const Aircraft* p) {
        int32_t farthest = -1;
        int n = 0;
        for (const FormationItem* w = p->nextWingman; w != nullptr && n < 8; w = w->nextWingman, ++n) {
            if (w->TypeCode() != item_type::kAircraft || w->leader != p || w->Destroyed() ||
                w->Movecode() != movecode::kRoute)
                continue;
            const SlotPoint slot = FormationSlot(static_cast<const Aircraft*>(w));
            farthest = std::max(farthest, Maths::RangeHeadingPitch(slot.x - w->x, slot.y - w->y, slot.z - w->z).range);
        }
        return farthest;
    }
    // The place the hint leads to: over its leader's fight, where the
    // flight holds on.
    static int32_t PlaceRange(const Aircraft* p) {
        if (!KeepsSlot(p)) return -1;
        const SlotPoint slot = PlayerPlace(p);
        return Maths::RangeHeadingPitch(slot.x - p->x, slot.y - p->y, slot.z - p->z).range;
    }
    static bool OverHome(const Aircraft* p) {
        const Item* home = p->reference;
        if (home == nullptr || home == kUnresolvedLink) return false;
        return Maths::RangeHeadingPitch(home->x - p->x, 0, home->z - p->z).range < kReachedRange;
    }
    // Over its home field (within the reach of a route point) once it has
    // been away from it.
    void LookHome(const Aircraft* p, uint32_t t) {
        const Item* home = p->reference;
        if (home == nullptr || home == kUnresolvedLink || record.homeAt != 0) return;
        record.homeKnown = true;
        const int32_t r = Maths::RangeHeadingPitch(home->x - p->x, 0, home->z - p->z).range;
        if (r > kAwayRange && !record.away) record.away = true, record.awayAt = t;
        if (record.away && r < kReachedRange) record.homeAt = t;
    }
    void LookAtEnemies(Aircraft* p, uint32_t t) {
        const uint8_t side = p->Side();
        auto range = [p](const Item* i) {
            return Maths::RangeHeadingPitch(i->x - p->x, i->y - p->y, i->z - p->z).range;
        };
        auto enemy = [side](const MobileItem* m) { return m->Side() != side && (m->Side() == 1 || m->Side() == 2); };
        // The route's attack targets (a building or a ground unit) count as
        // the enemies they are: "Target destroyed" is a kill too.
        for (const Item* target : targets_)
            if (target->Destroyed() && destroyed_.insert(target).second)
                record.kills.push_back({target->Uid(), t, false, false, true});
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
            if (!enemy(m)) continue;
            Watch(m, t, true);
            if (!m->Destroyed()) record.aircraft.Take(range(m), m->Uid(), t);
        }
        for (MobileItem* m = g_MovementLists.groundList; m != nullptr; m = m->mobileLink) {
            if (!enemy(m)) continue;
            Watch(m, t, false);
            if (!m->Destroyed()) record.ground.Take(range(m), m->Uid(), t);
        }
        for (Waypoint* w = p->waypoint; w != nullptr; w = w->next) {
            Item* target = w->reference;
            if (target == nullptr || target == kUnresolvedLink || w->action < kFirstAttack || w->action > kLastAttack)
                continue;
            // Along the ground: a bomber meets its target passing over it
            // at its bombing height.
            record.target.Take(Maths::RangeHeadingPitch(target->x - p->x, 0, target->z - p->z).range, target->Uid(), t);
            // One down before it was met is no kill of this flight.
            if (targets_.insert(target).second && target->Destroyed()) destroyed_.insert(target);
        }
    }
    // A kill is the player's when the aircraft's last hit was: its state
    // keeps the shooter's UID in the low 12 bits of word 91.
    void Watch(const MobileItem* m, uint32_t t, bool aircraft) {
        if (!m->Destroyed() || !destroyed_.insert(m).second) return;
        const uint16_t hitter = aircraft ? ItemState(m).U16(anim::kWord91) & kNoUid : kNoUid;
        record.kills.push_back({m->Uid(), t, aircraft, hitter != kNoUid && hitter == (player_->Uid() & kNoUid)});
    }
    void NewFlight(Aircraft* p) {
        record = FlightRecord{};
        record.started = true;
        record.start = g_FlightModel.flightStart;
        record.place = p->formationPosition;
        record.side = p->Side();
        player_ = p;
        waypoint_ = KeepsSlot(p) ? FlightRoutePoint(p) : p->waypoint;
        destroyed_.clear();
        targets_.clear();
        row_.clear();
        // What was down before the flight began is no kill of it.
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink)
            if (m->Destroyed()) destroyed_.insert(m);
        for (MobileItem* m = g_MovementLists.groundList; m != nullptr; m = m->mobileLink)
            if (m->Destroyed()) destroyed_.insert(m);
        flights.push_back(record);
    }

    static constexpr int32_t kReachedRange = 300000;
    static constexpr int32_t kAwayRange = 500000;
    static constexpr uint8_t kFirstAttack = 8, kLastAttack = 13;
    WorldTickSteps* inner_ = nullptr;
    const Aircraft* player_ = nullptr;
    Waypoint* waypoint_ = nullptr;
    std::set<const Item*> destroyed_;
    std::set<const Item*> targets_;   // the attack targets met on the route
    std::vector<Shown> row_;
};

}  // namespace testflight
