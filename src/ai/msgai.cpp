// The sighting AI's table of the mission's aircraft.
#include "ai/msgai.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "H/acparts.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"


void KnownAircraftTable::ClearKnownAircraft() {
    for (Aircraft*& slot : slots) slot = nullptr;
    scanIndex = 0;  // a new flight's scan starts at the first slot, as the first one did
}

namespace {

Aircraft* AsAircraft(FormationItem* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}

// The members of a chain, in order, from its first.
template <typename Next>
std::vector<Aircraft*> Chain(Aircraft* first, Next next) {
    std::vector<Aircraft*> members;
    for (Aircraft* a = first; a != nullptr; a = next(a)) {
        if (members.size() == kMaxChain) FatalLine(kMsgaiLocation, kKnownFullLine);
        members.push_back(a);
    }
    return members;
}

// The first member after `from` (wrapping, `from` itself last) without an
// attacker; with none free, the first after `from` when `anyWhenNone`.
Aircraft* FirstFree(const std::vector<Aircraft*>& members, Aircraft* from, bool anyWhenNone) {
    if (members.empty()) return nullptr;
    std::size_t start = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i] == from) start = i;
    for (std::size_t k = 1; k <= members.size(); ++k) {
        Aircraft* a = members[(start + k) % members.size()];
        if (a->attacker == nullptr) return a;
    }
    return anyWhenNone ? members[(start + 1) % members.size()] : nullptr;
}

}  // namespace

void KnownAircraftTable::AddKnownAircraft(Aircraft* aircraft) {
    for (Aircraft* slot : slots)
        if (slot == aircraft) FatalLine(kMsgaiLocation, kKnownTwiceLine);
    int start = static_cast<int>(uint32_t{g_Maths.Random()} * 25 >> 14);
    int free = -1;
    for (int i = start; i >= 0 && free < 0; --i)
        if (slots[i] == nullptr) free = i;
    for (int i = kSlots - 1; i > start && free < 0; --i)
        if (slots[i] == nullptr) free = i;
    if (free < 0) FatalLine(kMsgaiLocation, kKnownFullLine);
    slots[free] = aircraft;
}

Aircraft* KnownAircraftTable::WingmanChoice(const Aircraft* aircraft, Aircraft* target) {
    if (target == nullptr) return nullptr;
    int tactic = aircraft->wingmanTactic & 7;
    if (tactic < 2) return nullptr;
    if (tactic >= 4) return target;
    Aircraft* leader = AsAircraft(target->leader);
    std::vector<Aircraft*> element =
        Chain(leader != nullptr ? leader : target, [](Aircraft* a) { return AsAircraft(a->nextWingman); });
    return FirstFree(element, target, tactic == 2);
}

Aircraft* KnownAircraftTable::LeaderChoice(const Aircraft* aircraft, Aircraft* target) {
    if (target == nullptr) return nullptr;
    int tactic = aircraft->LeaderTactic();
    if (tactic < 3) return nullptr;
    if (tactic >= 6) return target;
    Aircraft* element = AsAircraft(target->leader);
    if (element == nullptr) element = target;
    Aircraft* group = element->formationLeader != nullptr ? element->formationLeader : element;
    std::vector<Aircraft*> leaders = Chain(group, [](Aircraft* a) { return a->nextFlight; });
    return FirstFree(leaders, element, tactic != 3);
}

// --- Helpers -------------------------------------------------------------------------------

namespace {

bool IsAircraft(const Item* item) { return item != nullptr && item->TypeCode() == item_type::kAircraft; }
Aircraft* AircraftOf(Item* item) { return IsAircraft(item) ? static_cast<Aircraft*>(item) : nullptr; }

bool Following(const Aircraft* a) { return (a->formationFlags & sight::kFollowing) != 0; }
void StopFollowing(Aircraft* a) { a->formationFlags = static_cast<uint8_t>(a->formationFlags & ~sight::kFollowing); }
bool InCombat(const Aircraft* a) { return a->Movecode() == sight::kAirCombat && a->target != nullptr; }
bool IsWingman(const Aircraft* a) { return a->leader != nullptr; }
bool IsGroupLeader(const Aircraft* a) { return a->leader == nullptr && a->formationLeader == nullptr; }
bool IsPlayer(const Item* a) { return a != nullptr && a == PlayerAircraft(); }
bool InSquadron(const Aircraft* a) {
    return a != nullptr && a->logEntry != nullptr && a->logEntry->level == FlightLogEntry::kPlayerSquadron;
}
uint8_t EngineKind(const Aircraft* a) { return a->itemType != nullptr ? a->itemType->engineKind : 0; }
Aircraft* LeaderOf(const Aircraft* a) { return AircraftOf(a->leader); }
Aircraft* NextWingman(const Aircraft* a) { return AircraftOf(a->nextWingman); }
// The leader an aircraft answers to: its element's leader, else its group's.
Aircraft* Superior(const Aircraft* a) {
    Aircraft* l = LeaderOf(a);
    return l != nullptr ? l : a->formationLeader;
}
// The aircraft the attacker link of `t` names, when `t` is an aircraft.
Aircraft* AttackerOf(Item* t) {
    Aircraft* a = AircraftOf(t);
    return a != nullptr ? AircraftOf(a->attacker) : nullptr;
}

// 16-bit angle difference taken as signed, made positive.
int32_t AngleApart(uint16_t a, uint16_t b) { return std::abs(int32_t{static_cast<int16_t>(a - b)}); }

// Scales a chance by a 16-bit factor; 64-bit, as factors pass 65536.
int32_t Scale(int32_t p, int64_t factor) { return static_cast<int32_t>(int64_t{p} * factor >> 16); }

// Radio tunes play for a group leader or the player's aircraft.
void Tune(const Aircraft* n, int32_t tune) {
    if (IsGroupLeader(n) || IsPlayer(n)) g_SoundManager.PlayTune(tune, 127, 500);
}

// Why time acceleration ended, told with the end itself (the map's own
// words, "Time acceleration ends", said no more than that).
inline constexpr uint8_t kEndsClass = 7;
inline constexpr uint16_t kEnemySeenText = 0x1700;
inline constexpr uint16_t kFightText = 0x1701;

// Of two aircraft in a fight, the one the player's side fights (none
// between two of a side).
Item* TheEnemy(Aircraft* n, Aircraft* t) {
    const Aircraft* p = AircraftOf(PlayerAircraft());
    if (n->Side() == t->Side()) return nullptr;
    return p != nullptr && n->Side() == p->Side() ? t : n;
}

// Control back to the player; while time acceleration ran, the message
// row says why (`why`; 0 where another message says it), and where the
// enemy that ended it is.
void HandToPlayer(uint16_t why, Item* enemy) {
    if (g_FrameTimer.accelerateFlag != 0 && why != 0) {
        if (enemy != nullptr) g_BattleField.PostMessage(6, 0, enemy);
        g_BattleField.PostMessage(kEndsClass, why, nullptr);
    }
    g_FrameTimer.SetAccelerate(0);
    g_FlightModel.SetMode(FlightModel::kManual);
}

int32_t CloudLayer() { return g_LandscapeRenderer.cloudBase; }

int32_t RangeTo(const Item* from, const Item* to) {
    return RangeAndBearing(from, to->x, to->y, to->z).range;
}

// Every aircraft of the formation `a` flies in: each element of the group,
// leader then wingmen.
std::vector<Aircraft*> Formation(Aircraft* a) {
    Aircraft* element = LeaderOf(a) != nullptr ? LeaderOf(a) : a;
    Aircraft* group = element->formationLeader != nullptr ? element->formationLeader : element;
    std::vector<Aircraft*> all;
    for (Aircraft* e = group; e != nullptr; e = e->nextFlight)
        for (Aircraft* w = e; w != nullptr; w = NextWingman(w)) {
            if (all.size() == kMaxChain) return all;
            all.push_back(w);
        }
    return all;
}

// The aircraft itself and the wingmen that keep station behind it.
int32_t WithFollowers(const Aircraft* a) {
    int32_t n = 1;
    for (Aircraft* w = NextWingman(a); w != nullptr && Following(w) && n < int32_t{kMaxChain}; w = NextWingman(w)) ++n;
    return n;
}

int32_t CountFormation(const Aircraft* x, int32_t wingmanSize) {
    if (IsWingman(x) && !Following(x)) return wingmanSize;
    const Aircraft* a = LeaderOf(x) != nullptr ? LeaderOf(x) : x;
    if (a->formationLeader != nullptr && !Following(a)) return WithFollowers(a);
    const Aircraft* start = a->formationLeader != nullptr ? a->formationLeader : a;
    int32_t n = WithFollowers(start);
    std::size_t steps = 0;
    for (const Aircraft* e = start->nextFlight; e != nullptr && ++steps < kMaxChain; e = e->nextFlight)
        if (Following(e)) n += WithFollowers(e);
    return n;
}

// The player keeps a slot in a flight: its place is taken from a leader.
bool PlayerInASlot(const Aircraft* n) {
    return IsPlayer(n) && (n->leader != nullptr || n->formationLeader != nullptr);
}

// The attacker link a new attack sets, unless the target's attacker already
// targets it or the attacker is the player.
void ClaimTarget(Aircraft* n, Item* t) {
    Aircraft* target = AircraftOf(t);
    if (target == nullptr || IsPlayer(n)) return;
    Aircraft* old = AircraftOf(target->attacker);
    if (old != nullptr && old->target == target) return;
    target->attacker = n;
}

// An enemy formation out of reach is said once: each of the squadron
// that sighted it again, and it said afresh after every "Aircraft in the
// distance", told it to the player over and over while nothing changed.
// Another pass of the flight along its route tells it anew.
inline constexpr uint16_t kOutOfReachText = 516;
void TellOutOfReach(Aircraft* n, Aircraft* e, bool playerOnly) {
    if (!(playerOnly ? IsPlayer(n) : InSquadron(n))) return;
    if (g_BattleField.FirstTelling(Formation(e).front(), kOutOfReachText))
        g_BattleField.PostMessage(7, kOutOfReachText, e);
}
void NoAttack(Aircraft* n, Aircraft* e) { TellOutOfReach(n, e, false); }
// Words the squadron's fight beginning ends: an enemy out of reach, and
// a fight left ("Leaving the fight" stood beside the next "Engaging the
// enemy").
struct Said {
    uint8_t messageClass;
    uint16_t text;
};
inline constexpr uint16_t kLeavingText = 937;
inline constexpr Said kEndedByAFight[] = {{7, kOutOfReachText}, {8, kLeavingText}};
void WithdrawEndedByAFight() {
    for (const Said& said : kEndedByAFight)
        for (const MessageSlot& m : g_BattleField.messages)
            if (m.messageClass == said.messageClass) {
                if (m.text == said.text) g_BattleField.RemoveMessages(said.messageClass);
                break;
            }
}

// The flight-log levels of a sighting: by the player's squadron, and
// between two others.
constexpr uint8_t kLogSighted = 3;
constexpr uint8_t kLogSeenByOthers = 2;

inline constexpr uint16_t kEnemyInSightText = 0x1730;
// "Aircraft in the distance" is said once a group, as its first sighting
// is: said at each look of each of the squadron, it came to the front of
// the row every few seconds while the group stood off.
inline constexpr uint16_t kDistanceText = 514;
// "Friendly aircraft in sight" too: a friendly group standing off was said
// four times in 6 s, each time with its tune.
inline constexpr uint16_t kFriendsInSightText = 517;

// What a pilot sees goes into the flight log: by the player's squadron as
// sighted, between two others at the level below. An enemy group the log
// takes as sighted for the first time is told on the message row too, where
// nothing else tells it: the distant look says "Aircraft in the distance"
// (`told`), a near one might say nothing at all.
void LogSighting(Aircraft* n, Aircraft* a, bool told) {
    if (InSquadron(a)) return;
    FlightLogEntry* entry = a->logEntry;
    const bool first = InSquadron(n) && entry != nullptr && entry->level < kLogSighted;
    g_BattleField.LogEvent(entry, 0, InSquadron(n) ? kLogSighted : kLogSeenByOthers);
    if (first && !told && a->Side() != n->Side()) g_BattleField.PostMessage(7, kEnemyInSightText, a);
}

void EnemyTune(Aircraft* n, Aircraft* e) {
    if (!InSquadron(n)) return;
    Tune(n, e->target != nullptr ? 29463 : EngineKind(e) <= 1 ? 29451 : 29454);
}

// The flight `n` flies in has done its work and flies home: its own route,
// or its group leader's, has passed the goal.
bool FlightGoesHome(const Aircraft* n) {
    const Aircraft* element = LeaderOf(n) != nullptr ? LeaderOf(n) : n;
    const Aircraft* group = element->formationLeader != nullptr ? element->formationLeader : element;
    return PastGoal(n->waypoint) || PastGoal(group->waypoint);
}

// The enemy is after one of the formation `n` flies in.
bool AfterTheFormation(Aircraft* n, Aircraft* e) {
    const Aircraft* t = AircraftOf(e->target);
    if (t == nullptr) return false;
    for (Aircraft* m : Formation(n))
        if (m == t) return true;
    return false;
}

// The player's squadron on its way home, its work done, lets an enemy go
// that lies beyond the climbing range (where a pilot weighs the odds before
// an attack at all) and is after none of its formation: it still fights one
// that comes at it or comes close. Sent at enemies 3 km off, a flight
// going home turned away from home for minutes, and the player with it.
bool LetsItGoOnTheWayHome(Aircraft* n, Aircraft* e) {
    return InSquadron(n) && RangeTo(n, e) > sight::kClimbRange && FlightGoesHome(n) && !AfterTheFormation(n, e);
}

// The player gave up the enemy, not closing on it (its route check keeps
// count): it is not sent at it again unless that enemy comes after the
// player, or after another of its formation within where a fight begins
// (500 m). Sent again at its leader's next look, it turned back after an
// enemy it could not catch; and one after a squadron mate far above it
// would have sent it back and forth between that enemy and its place.
bool GivenUpByPlayer(Aircraft* n, Aircraft* e) {
    return IsPlayer(n) && e == g_BattleField.playerChase.givenUp && e->target != n &&
           !(AfterTheFormation(n, e) && RangeTo(n, e) <= sight::kEngageRange);
}

bool NearTheFlight(const Aircraft* player, const Aircraft* e);

// The words not yet said of any aircraft of the formation `a` flies in;
// every one of it is marked as told of. Marked by its leader alone, a
// formation whose leader was lost was told of again by the next of it.
bool FirstTellingOfFormation(Aircraft* a, uint16_t words) {
    bool first = true;
    for (Aircraft* m : Formation(a)) first = g_BattleField.FirstTelling(m, words) && first;
    return first;
}

// The player in a slot told to leave an enemy that had drawn it out of its
// flight's fight is not sent at it again while that enemy is not after it
// and still out of that fight (more than 3 km from its leader, or the
// player more than 4 km from the leader): sent again by its leader's next
// order, it was called back seconds later, and its hint went back and
// forth between the enemy and its place.
bool LeftByPlayer(Aircraft* n, Aircraft* e) {
    return PlayerInASlot(n) && e == g_BattleField.playerChase.left && e->target != n && !NearTheFlight(n, e);
}

// The player on its attack run (the hint on the target of its flight's
// attack, or a player in a slot that has not left that attack, its hint
// cleared a moment as a fight ended) is not sent at an enemy unless it is
// after the player, or after another of its formation within where a
// fight begins (500 m): sent off so 836 ft short of a road it was
// strafing, it left the run for an enemy over a mile off; and for one
// 5,900 ft off and 3,400 ft above it that was after a squadron mate, which
// it climbed after for over two minutes while its flight finished the
// attack.
bool OnItsAttackRun(Aircraft* n, Aircraft* e) {
    if (!IsPlayer(n) || e->target == n) return false;
    const bool onRun = g_BattleField.steering.kind == SteeringHint::kObjective || OnFlightsAttack(n);
    return onRun && !(AfterTheFormation(n, e) && RangeTo(n, e) <= sight::kEngageRange);
}

// The player in a slot whose flight goes home is sent at no enemy beyond
// where a fight begins (500 m) that is after none of its formation: it
// flies home in its place, and fights what comes at its flight. Sent after
// "targets hit, return home" at enemies 3,700-5,800 ft off that it never
// closed on, it was left 8,000 ft from its flight. An enemy it already
// fights or was sent at stays its fight, on that fight's own terms; one
// that is its aim by its distant look alone (seen kilometres off before,
// neither sent at nor fought) is not: taken for its fight, it let the
// order send the player at any enemy it had once seen, however far.
bool KeepsItsPlaceOnTheWayHome(Aircraft* n, Aircraft* e) {
    const bool itsFight =
        n->target == e && (n->Movecode() == sight::kFormationAttack || n->Movecode() == sight::kAirCombat);
    return PlayerInASlot(n) && !itsFight && RangeTo(n, e) > sight::kEngageRange && FlightGoesHome(n) &&
           !AfterTheFormation(n, e);
}

// The player flying as a wingman is sent by its flight's orders, or taken
// into its leader's fight, only at an enemy within 2 km (6,600 ft) of it,
// or one after it: from farther it must gain more than 10 m/s (20 mph) on
// the enemy to be within 500 m in two and a half minutes, and a chase that
// does not close so is given up. An enemy it already fights, or was
// sent at, stays its fight on that fight's terms. A player leading an
// element leads it into its fight, its wingmen with it. Just called back
// from one chase, a wingman was sent at an enemy 7,339 ft off, beyond its
// flight.
inline constexpr int32_t kWingmansReach = 200000;
bool BeyondThePlayer(Aircraft* n, Aircraft* e) {
    const bool itsFight =
        n->target == e && (n->Movecode() == sight::kFormationAttack || n->Movecode() == sight::kAirCombat);
    return IsPlayer(n) && n->leader != nullptr && !itsFight && e->target != n && RangeTo(n, e) > kWingmansReach;
}

// The player in a slot is sent at, or taken into a fight with, no enemy
// that is not after it and that it would be called back from: one out of
// its flight's fight (more than 3 km from its leader, or the player more
// than 4 km from it), left at once, or, its flight going home, out of it
// within half a minute as it and that leader fly now; any while its flight waits for it, as the
// flight goes on its way without it once it is sent (its leader turned
// from its wait the moment the player was sent at an enemy 2.7 km from
// it, and the player was told to leave that enemy 10 s later); or one
// that would still be more than 600 m above it after half a minute's
// climb at its type's best, a chase given up at the end of that half
// minute. Sent at an enemy 2,855 ft
// above it on its way home, the player was told 31 s later that the enemy
// got away, its hint turning from the enemy back to its place; sent at one
// 4.5 km from its leader, it was told to leave it the next moment.
inline constexpr int32_t kChaseSeconds = 30;
int32_t HalfMinutesClimb(const Aircraft* n) {
    if (n->itemType == nullptr) return 0;
    const int64_t sine = std::max<int16_t>(Maths::SinCos(n->itemType->climbAngle).sin, 0);
    return static_cast<int32_t>(int64_t{n->itemType->climbSpeed} * 10 * kChaseSeconds * sine / 32768);
}
// Where an aircraft will be in half a minute flying on as it flies now.
struct Place {
    int64_t x, y, z;
};
Place InHalfAMinute(const Aircraft* a) {
    const SinCosPair h = Maths::SinCos(a->heading);
    const SinCosPair p = Maths::SinCos(a->pitch);
    const int64_t way = int64_t{a->speed} * 10 * kChaseSeconds;   // speed in tenths of a metre a second
    const int64_t across = way * p.cos / 32768;
    return {a->x + across * h.sin / 32768, a->y + way * p.sin / 32768, a->z + across * h.cos / 32768};
}
// The player's flight goes home, and the enemy will be out of its fight
// (more than 3 km from the player's leader) in half a minute, the two
// flying on as they fly now: the leader on its way home from it, or the
// enemy flying off. A leader in a fight of its own turns with it and stays
// by it. Sent at an enemy behind its flight on the way home, 3,200 ft off,
// the player was told to leave it 25 s later, 4,700 ft from it and 5,500 ft
// from its place.
bool DrawsOutOfTheFight(const Aircraft* n, const Aircraft* e) {
    const Aircraft* lead = Superior(n);
    if (lead == nullptr || lead->Movecode() == sight::kFormationAttack || lead->Movecode() == sight::kAirCombat ||
        !FlightGoesHome(n))
        return false;
    const Place l = InHalfAMinute(lead), t = InHalfAMinute(e);
    const int64_t dx = t.x - l.x, dy = t.y - l.y, dz = t.z - l.z;
    const int64_t far = sight::kNearRange;
    if (std::abs(dx) >= far || std::abs(dy) >= far || std::abs(dz) >= far) return true;
    return dx * dx + dy * dy + dz * dz >= int64_t{sight::kNearRange} * sight::kNearRange;
}
bool OutOfThePlayersReach(Aircraft* n, Aircraft* e) {
    const bool itsFight =
        n->target == e && (n->Movecode() == sight::kFormationAttack || n->Movecode() == sight::kAirCombat);
    if (!PlayerInASlot(n) || itsFight || e->target == n) return false;
    return wrap::Sub32(e->y, n->y) > sight::kOutClimbed + HalfMinutesClimb(n) || !NearTheFlight(n, e) ||
           g_BattleField.playerWaitedFor || DrawsOutOfTheFight(n, e);
}

bool LetsItGo(Aircraft* n, Aircraft* e) {
    return LetsItGoOnTheWayHome(n, e) || GivenUpByPlayer(n, e) || LeftByPlayer(n, e) || OnItsAttackRun(n, e) ||
           KeepsItsPlaceOnTheWayHome(n, e) || BeyondThePlayer(n, e) || OutOfThePlayersReach(n, e);
}

}  // namespace

void KnownAircraftTable::RemoveKnownAircraft(Aircraft* aircraft) {
    for (Aircraft*& slot : slots)
        if (slot == aircraft) slot = nullptr;
}

// --- Who sees whom ------------------------------------------------------------------------

bool KnownAircraftTable::CanSee(Aircraft* n, Aircraft* a) {
    bool seen = false;
    if (a->Destroyed() || (IsWingman(a) && Following(a))) {
        seen = false;
    } else if (n->Side() != a->Side() && IsWingman(a) && InCombat(a)) {
        seen = true;
    } else if (n->Side() == a->Side() && InCombat(n)) {
        seen = true;
    } else {
        Aircraft* hunter = AircraftOf(a->attacker);
        // The player in a slot keeps the enemy it was sent at, though another
        // of its side attacks it, while it holds that fight: hidden, its target
        // was dropped at its next look, it fell back to its place, and the
        // next order sent it at the enemy again.
        bool busy = hunter != nullptr && hunter->target == a &&
                    (hunter->Movecode() == sight::kFormationAttack || hunter->Movecode() == sight::kAirCombat) &&
                    !(n->target == a && n->Movecode() == sight::kFormationAttack && HoldsItsFight(n));
        bool near = std::abs(int64_t{a->x} - n->x) < sight::kSightRange &&
                    std::abs(int64_t{a->z} - n->z) < sight::kSightRange;
        bool sameLayer = (n->y > CloudLayer()) == (a->y > CloudLayer());
        seen = !busy && near && sameLayer && RangeTo(n, a) < sight::kSightRange;
    }
    if (!seen && n->target == a) n->target = nullptr;
    return seen;
}

int32_t KnownAircraftTable::RangeChance(int32_t range) {
    int64_t r = range;
    int64_t p = r < 100000   ? 65536 - r * 3277 / 100000
                : r < 300000 ? 62250 - (r - 100000) * 59000 / 200000
                             : 3277 - (r - 300000) * 3277 / 200000;
    return p > 0 ? static_cast<int32_t>(p) : 0;
}

int32_t KnownAircraftTable::SpotChance(const sight::SpotGeometry& g) {
    int32_t q = RangeChance(g.range);
    if (q == 0) return 0;
    if (g.aboveCloud) {
        int32_t h = AngleApart(g.pitch, g.sunPitch) + AngleApart(g.heading, g.sunHeading);
        if (h < 3641) q = Scale(q, int64_t{h} * 59000 / 3641 + 6553);
    }
    q = Scale(q, 65536 - int64_t{AngleApart(g.heading, g.ownHeading)} * 49100 / 32768);
    q = Scale(q, 65536 - int64_t{AngleApart(g.pitch, static_cast<uint16_t>(g.ownPitch + 1820))} * 32768 / 20389);
    int32_t w = std::abs(AngleApart(g.heading, g.otherHeading) - 0x4000);
    int32_t v = std::abs(AngleApart(g.pitch, g.otherPitch) - 0x4000);
    q = Scale(q, 65536 - w - v);
    int32_t n = g.formation;
    q = Scale(q, n < 9 ? 49100 + 1300 * int64_t{n} : 59000 + 655 * int64_t{n - 8});
    return std::max(q, 0);
}

bool KnownAircraftTable::WinsDraw(int32_t p, int skill) {
    return int64_t{p} * (skill + 2) / 17 >= g_Maths.Random();
}

bool KnownAircraftTable::CanSpot(Aircraft* n, Aircraft* a) {
    if (!CanSee(n, a)) return false;
    if (n->target == a) return true;
    const Steering to = RangeAndBearing(n, a->x, a->y, a->z);
    sight::SpotGeometry g{to.range, to.heading, to.pitch, n->heading, n->pitch,
                          a->heading, a->pitch, n->y > CloudLayer(), g_FrameTimer.sunHeading,
                          g_FrameTimer.sunPitch, FormationSize(a)};
    return WinsDraw(SpotChance(g), n->Skill());
}

int32_t KnownAircraftTable::FormationSize(const Aircraft* x) { return CountFormation(x, enemiesSeen); }
int32_t KnownAircraftTable::OwnFormationSize(const Aircraft* x) { return CountFormation(x, 1); }

void KnownAircraftTable::ScanSightings() {
    Aircraft* n = slots[scanIndex];
    scanIndex = scanIndex == kSlots - 1 ? 0 : scanIndex + 1;
    enemiesSeen = 0;
    if (n == nullptr || n->Destroyed() || (IsWingman(n) && Following(n)) || BadlyDamaged(n) || InCombat(n)) return;
    // A type of engine kind 0 takes no part in the fighting; the player
    // flying one still looks, and what it sees goes into the flight log.
    const bool reacts = EngineKind(n) != 0;
    if (!reacts && !IsPlayer(n)) return;
    Aircraft* leader = LeaderOf(n);
    if (reacts && leader != nullptr && InCombat(leader)) {
        Aircraft* t = AircraftOf(leader->target);
        if (t != nullptr)
            for (Aircraft* m : Formation(t))
                if (m != n && m->attacker == nullptr && !m->Destroyed() && RangeTo(n, m) <= sight::kNearRange &&
                    !GivenUpByPlayer(n, m) && !LeftByPlayer(n, m) && !BeyondThePlayer(n, m) &&
                    !OutOfThePlayersReach(n, m)) {
                    Engage(n, m);
                    return;
                }
    }
    int start = static_cast<int>(uint32_t{g_Maths.Random()} * kSlots >> 16);
    for (int k = 0; k < kSlots; ++k) {
        Aircraft* a = slots[(start - k + kSlots) % kSlots];
        if (a == nullptr || a == n || !CanSpot(n, a)) continue;
        const bool enemy = a->Side() != n->Side();
        bool told = false;   // the end of time acceleration tells of it
        if (enemy && n->target != a) {
            ++enemiesSeen;
            if (reacts && (g_Settings.optionSetB & 8) != 0) {
                told = g_FrameTimer.accelerateFlag != 0;
                HandToPlayer(kEnemySeenText, a);
            }
        }
        int32_t r = RangeTo(n, a);
        // An enemy seen is logged however near it is, not only once it is
        // far off (the distant reaction logs it as well) or fought.
        if (enemy) LogSighting(n, a, told || (reacts && r > sight::kNearRange));
        if (!reacts) continue;
        bool done = false;
        if (r > sight::kNearRange) done = DistantSighted(n, a);
        else if (a->Side() == n->Side()) done = FriendSighted(n, a);
        else if (a->Side() == 0 || a->Side() == 3) done = false;
        else if (n->Movecode() == sight::kFormationAttack) AttackSighted(n, a);
        else done = EnemySighted(n, a);
        if (done) return;
    }
}

// --- What a pilot does about it -----------------------------------------------------------

bool KnownAircraftTable::EnemySighted(Aircraft* n, Aircraft* e) {
    EnemyTune(n, e);
    g_BattleField.RunTriggers(g_MovementLists.currentGrid, e, n);
    // The player who keeps a slot goes for an enemy with its flight, not by
    // its own look alone: sent off so, its hint led it kilometres from its
    // place after an enemy its flight let pass.
    if (PlayerInASlot(n) && !InFlightsFight(n, e)) return false;
    if (LetsItGo(n, e)) return false;
    int32_t r = RangeTo(n, e);
    if (r > sight::kEngageRange && (n->skill & sight::kReportBit) != 0 && IsWingman(n)) {
        Aircraft* boss = Superior(n);
        if (boss != nullptr && boss->target == nullptr && boss->Movecode() != sight::kAirCombat) {
            n->SetMovecode(sight::kReport);
            n->target = e;
            return true;
        }
        TellOutOfReach(n, e, true);
    }
    if (r > sight::kClimbRange) {
        if (n->Movecode() != sight::kAirCombat) n->target = e;
        const int32_t* ceilings = n->itemType->ceilings;
        switch (n->tactics & 3) {
        case 0:
        case 1: {
            int32_t ceiling = ceilings[(n->tactics & 3) == 1 ? 0 : 1];
            if (e->y > ceiling || OwnFormationSize(n) < FormationSize(e)) {
                NoAttack(n, e);
                return false;
            }
            break;
        }
        case 2:
            if (e->y > ceilings[0]) {
                NoAttack(n, e);
                return false;
            }
            break;
        default: NoAttack(n, e); return false;
        }
    }
    if (r < sight::kEngageRange) {
        Engage(n, e);
        for (Aircraft* m : Formation(n)) StopFollowing(m);
        return true;
    }
    if (IsWingman(n)) {
        AttackOrder(n, e);
        return true;
    }
    // A leader goes for the leader of the enemy formation it saw. The player
    // leading an element goes for it only where it may: the enemy it saw
    // was weighed, not that leader, and one it had given up or left would
    // be taken from it at its next route check, with "Leave that enemy".
    Aircraft* theirLeader = e;
    if (IsWingman(e) && Following(e)) theirLeader = LeaderOf(e);
    else if (Following(e) && e->formationLeader != nullptr) theirLeader = e->formationLeader;
    if (!(IsPlayer(n) && LetsItGo(n, theirLeader))) e = theirLeader;
    AttackOrder(n, e);
    Aircraft* current = e;
    std::size_t steps = 0;
    for (Aircraft* w = NextWingman(n); w != nullptr && ++steps < kMaxChain; w = NextWingman(w))
        current = WingmanAttack(w, current);
    if (IsGroupLeader(n))
        for (Aircraft* el = n->nextFlight; el != nullptr && ++steps < 2 * kMaxChain; el = el->nextFlight)
            current = ElementLeaderAttack(el, current);
    return true;
}

bool KnownAircraftTable::FriendSighted(Aircraft* n, Aircraft* f) {
    if (f->target != nullptr && AttackerOf(f->target) == nullptr) {
        if (!InSquadron(f)) g_BattleField.PostToFlight(n, 7, 515, n);
        if (n->target == nullptr && n->Movecode() < sight::kFormationAttack) n->target = f->target;
        return false;
    }
    if (RangeTo(n, f) > 250000 && InSquadron(n) && !InSquadron(f)) {
        g_BattleField.LogEvent(f->logEntry, 0, 3);
        if (FirstTellingOfFormation(f, kFriendsInSightText)) {
            g_BattleField.PostMessage(7, kFriendsInSightText, f);
            Tune(n, 29468);
        }
    }
    return false;
}

bool KnownAircraftTable::AttackSighted(Aircraft* n, Aircraft* e) {
    if (IsWingman(n) || e->attacker != nullptr) return false;
    int32_t r = RangeTo(n, e);
    if (r > 99999) return false;
    if (r >= sight::kEngageRange && n->target != nullptr && RangeTo(n, n->target) < 100000) return false;
    return EnemySighted(n, e);
}

bool KnownAircraftTable::DistantSighted(Aircraft* n, Aircraft* a) {
    bool enemy = a->Side() != n->Side();
    if (enemy && n->target == nullptr && !LetsItGo(n, a)) n->target = a;
    LogSighting(n, a, true);
    if (InSquadron(n) && !InSquadron(a) && FirstTellingOfFormation(a, kDistanceText)) {
        g_BattleField.PostMessage(7, kDistanceText, a);
        Tune(n, 29452);
    }
    return false;
}

namespace {
const MessageSlot* SlotOf(uint8_t messageClass) {
    for (const MessageSlot& m : g_BattleField.messages)
        if (m.messageClass == messageClass) return &m;
    return nullptr;
}

// The orders that stand on the row while they hold, by class.
inline constexpr uint8_t kAttackClass = 3;
inline constexpr uint16_t kAttackText = 566;
inline constexpr uint8_t kNewTargetClass = 6;
inline constexpr uint16_t kNewTargetText = 955;
inline constexpr uint8_t kFightClass = 4;
inline constexpr uint16_t kEngagingText = 554;
inline constexpr int32_t kEngagingTune = 29456;

// An aircraft of the player's squadron fights in the air.
bool SquadronInCombat() {
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        const Aircraft* a = AircraftOf(m);
        if (a != nullptr && InSquadron(a) && !a->Destroyed() && InCombat(a)) return true;
    }
    return false;
}
}  // namespace

void KnownAircraftTable::Engage(Aircraft* n, Aircraft* t, bool tellFlight) {
    // No aircraft fights itself: an aircraft that is its own target flies
    // on straight in air combat for good, and holds its formation there.
    if (t == n) return;
    // The squadron's fight begins with the first of it in air combat,
    // however it came there: said only of a fight begun by a sighting,
    // a flight sent in by its leader's attack order closed on its enemy
    // without a word. A fight taken up again within a minute of its telling
    // (its leader down, a new enemy seconds later) is the one told: told
    // again, the words came five times in 70 s.
    const bool squadronsFightStarts = InSquadron(n) && t->Side() != n->Side() && !SquadronInCombat();
    const bool fightBegins = tellFlight && squadronsFightStarts && !g_BattleField.SaidLately(kEngagingText);
    // An enemy out of reach, or a fight left, no longer holds once the
    // squadron fights: they stood beside "Engaging the enemy" and "New target".
    if (squadronsFightStarts) WithdrawEndedByAFight();
    Aircraft* previous = AircraftOf(n->target);
    if (previous != nullptr && previous->attacker == n) previous->attacker = nullptr;
    if (IsPlayer(n) && !tellFlight) {
        // Hit: "We are under fire!" says it. "New target" beside it, or
        // "The enemy is on patrol" of an enemy shooting at the player, told
        // one event twice, the second time wrongly; a "New target" of the
        // enemy it was after goes, as that is its aim no longer.
        const MessageSlot* said = SlotOf(kNewTargetClass);
        if (n->target != t && said != nullptr && said->text == kNewTargetText) g_BattleField.RemoveMessages(kNewTargetClass);
    } else if (IsPlayer(n)) {
        if (n->target != t) {
            g_BattleField.PostMessage(kNewTargetClass, kNewTargetText, t);
        } else {
            if (t->logEntry != nullptr && t->logEntry->firstText != 0) g_SoundManager.PlayTune(29470, 127, 500);
            uint8_t kind = t->waypoint != nullptr ? t->waypoint->action : 0;
            uint16_t text = kind == 6 ? 519 : kind == 7 ? 520 : kind == 10 ? 522 : kind == 13 ? 523 : 0;
            if (text != 0) g_BattleField.PostMessage(5, text, t);
        }
    }
    StopFollowing(n);
    n->thinkDelay = 0;
    if (n->target != t || n->Movecode() != sight::kAirCombat) n->ticksWithoutShot = 0;
    n->target = t;
    n->SetMovecode(sight::kAirCombat);
    n->manoeuvre = static_cast<uint8_t>(n->manoeuvre & 3);
    ClaimTarget(n, t);
    HandToPlayer(kFightText, TheEnemy(n, t));
    if (InSquadron(n) && !InSquadron(t)) g_BattleField.LogEvent(t->logEntry, 0, 5);
    else if (t->Side() != n->Side() && !InSquadron(n)) g_BattleField.LogEvent(t->logEntry, 0, 4);
    if (fightBegins) {
        g_BattleField.PostToFlight(n, kFightClass, kEngagingText, t);
        g_SoundManager.PlayTune(kEngagingTune, 127, 500);
    }
}

void KnownAircraftTable::AttackOrder(Aircraft* n, Aircraft* t) {
    // An aircraft still taking off, or standing on its field, takes its
    // order once in the air: sent at the enemy across the field it would
    // run into the aircraft lined up beside it.
    if (n->Movecode() == sight::kTakeOff || n->speed == 0) return;
    // The player sent from one enemy to another: "Attack that aircraft"
    // again was no news while the order stood on the row, and the hint
    // turned to the other enemy without a word.
    const Aircraft* before = AircraftOf(n->target);
    const bool anotherEnemy = IsPlayer(n) && before != nullptr && before != t && !before->Destroyed() &&
                              before->Side() != n->Side() &&
                              (n->Movecode() == sight::kFormationAttack || n->Movecode() == sight::kAirCombat);
    n->target = t;
    // Sent at an enemy it had given up or left (that enemy came after it),
    // the player takes it up afresh: held to the old refusal, it was told to
    // leave it 0.7 s later, as the enemy turned from it.
    if (IsPlayer(n)) {
        BattleField::PlayerChase& c = g_BattleField.playerChase;
        if (c.givenUp == t) c.givenUp = nullptr;
        if (c.left == t) c.left = nullptr;
    }
    StopFollowing(n);
    n->thinkDelay = 0;
    n->SetMovecode(sight::kFormationAttack);
    n->manoeuvre = static_cast<uint8_t>(n->manoeuvre & 3);
    ClaimTarget(n, t);
    if (anotherEnemy) g_BattleField.PostToPlayer(n, kNewTargetClass, kNewTargetText, t);
    else g_BattleField.PostToPlayer(n, kAttackClass, kAttackText, t);
}

void KnownAircraftTable::Disengage(Aircraft* n) {
    Aircraft* t = AircraftOf(n->target);
    if (t != nullptr && t->attacker == n) t->attacker = nullptr;
    n->target = nullptr;
    n->SetMovecode(0);
}

Aircraft* KnownAircraftTable::WingmanAttack(Aircraft* w, Aircraft* current) {
    StopFollowing(w);
    if (BadlyDamaged(w) || EngineKind(w) == 0 || w->Movecode() > 52) return current;
    Aircraft* choice = WingmanChoice(w, current);
    if (choice == nullptr || LetsItGo(w, choice)) return current;
    AttackOrder(w, choice);
    return choice;
}

Aircraft* KnownAircraftTable::ElementLeaderAttack(Aircraft* e, Aircraft* current) {
    if (e->Movecode() < sight::kFormationAttack && e->LeaderTactic() != 0) {
        StopFollowing(e);
        Aircraft* choice = LeaderChoice(e, current);
        if (choice != nullptr && !BadlyDamaged(e) && EngineKind(e) != 0 && !LetsItGo(e, choice)) {
            AttackOrder(e, choice);
            current = choice;
        }
    }
    std::size_t steps = 0;
    for (Aircraft* w = NextWingman(e); w != nullptr && ++steps < kMaxChain; w = NextWingman(w))
        current = WingmanAttack(w, current);
    return current;
}

namespace {
// How far from its leader a member of a formation still fights with it.
constexpr int32_t kFlightsFightReach = 400000;

// The player and the enemy `e` are in its flight's fight: the enemy within
// 3 km of the player's leader, the player within 4 km of it. Farther, an
// enemy has drawn the player out of the fight (and would draw it out
// again).
bool NearTheFlight(const Aircraft* player, const Aircraft* e) {
    const Aircraft* lead = Superior(player);
    return lead == nullptr || (RangeTo(player, lead) < kFlightsFightReach && RangeTo(lead, e) < sight::kNearRange);
}

// Another aircraft of the player's formation attacks or fights an enemy
// aircraft.
bool FlightAttacks(Aircraft* player) {
    for (Aircraft* m : Formation(player)) {
        const Aircraft* t = AircraftOf(m->target);
        if (m != player && !m->Destroyed() && t != nullptr && t->Side() != m->Side() &&
            (m->Movecode() == sight::kFormationAttack || m->Movecode() == sight::kAirCombat))
            return true;
    }
    return false;
}
}  // namespace

bool KnownAircraftTable::InFlightsFight(Aircraft* player, Aircraft* e) {
    if (e == nullptr) return false;
    if (e->target == player) return true;
    return NearTheFlight(player, e) && FlightAttacks(player);
}

bool KnownAircraftTable::HoldsItsFight(Aircraft* player) {
    Aircraft* t = AircraftOf(player->target);
    if (!PlayerInASlot(player) || t == nullptr || t->Destroyed()) return false;
    // Its flight turned home, the player gives up an enemy its flight lets
    // go: kept, the hint led it on at an enemy 12,000 ft off, away from home.
    // So it does one it gave up, not closing on it.
    if (LetsItGo(player, t)) return false;
    return t->target == player || NearTheFlight(player, t);
}

bool KnownAircraftTable::LetsItGoHome(Aircraft* n) {
    Aircraft* t = AircraftOf(n->target);
    if (t == nullptr || !LetsItGoOnTheWayHome(n, t)) return false;
    Disengage(n);
    return true;
}

void KnownAircraftTable::ReactToHit(Item* hit, Item* by) {
    Aircraft* a = AircraftOf(hit);
    Aircraft* b = AircraftOf(by);
    if (a == nullptr || b == nullptr || a->Destroyed()) return;
    Aircraft* hunter = AircraftOf(a->attacker);
    bool fighting = a->Movecode() == sight::kAirCombat && hunter != nullptr && hunter->target == a;
    if ((fighting || a->Side() == b->Side()) && g_Maths.Random() > 4095) return;
    if (!IsPlayer(a)) {
        Engage(a, b);
        return;
    }
    g_BattleField.PostMessage(4, 561, b);
    HandToPlayer(0, nullptr);
    // The player hit by one of its own side takes it for no enemy: taken,
    // the hint would lead it at a squadron mate as "the enemy", with "New
    // target" on the row.
    if (a->Side() == b->Side()) return;
    Engage(a, b, false);
}

namespace {

// The player is still after an enemy aircraft: the one the order named,
// or another its sight turned it to ("New target"; the hint still leads
// it at "the enemy"), sent at it or fighting it. An enemy that is its aim
// by its distant look alone is not: taken for its fight, "New target"
// stood three minutes after the player was told to leave that enemy, and
// "Leave that enemy" went from the row at once.
bool StillAfterAnEnemy(const Aircraft* p) {
    const Aircraft* t = AircraftOf(p->target);
    return t != nullptr && !t->Destroyed() && t->Side() != p->Side() &&
           (p->Movecode() == sight::kFormationAttack || p->Movecode() == sight::kAirCombat);
}

bool SquadronFights() {
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        const Aircraft* a = AircraftOf(m);
        if (a != nullptr && InSquadron(a) && !a->Destroyed() && a->target != nullptr &&
            (a->Movecode() == sight::kAirCombat || a->Movecode() == sight::kFormationAttack))
            return true;
    }
    return false;
}

bool NoLongerAfterAnEnemy(const Aircraft* p) { return !StillAfterAnEnemy(p); }
// Sent back to its place, the player is there again (the hint says it is
// with its flight), or is after an enemy again.
bool BackOrAfterAnEnemy(const Aircraft* p) {
    return StillAfterAnEnemy(p) || g_BattleField.steering.kind == SteeringHint::kFlight;
}
bool NoneFights(const Aircraft*) { return !SquadronFights(); }

// The orders on the row and when each has ended. "Back to your place" (a
// chase given up, an enemy left) ends as the player is back in its place,
// or sent at an enemy again: it stood beside the next "Attack that
// aircraft", and on the row for minutes after the player was back.
inline constexpr uint8_t kBackClass = 7;
inline constexpr uint8_t kDoingClass = 5;
struct StandingOrder {
    uint8_t messageClass;
    uint16_t text;
    bool (*ended)(const Aircraft* player);
};
inline constexpr StandingOrder kStandingOrders[] = {
    {kAttackClass, kAttackText, NoLongerAfterAnEnemy},
    {kNewTargetClass, kNewTargetText, NoLongerAfterAnEnemy},
    {kFightClass, kEngagingText, NoneFights},
    {kBackClass, 0x1740, BackOrAfterAnEnemy},   // "The enemy is getting away: back to your place"
    {kBackClass, 0x1741, BackOrAfterAnEnemy},   // "Leave that enemy: back to your place in the flight"
    {kBackClass, 0x1744, StillAfterAnEnemy},    // "The enemy is getting away: lead on along the route"
    {kBackClass, 0x1745, StillAfterAnEnemy},    // "The flight goes home: let that enemy go"
    // What the enemy the player went for was doing ("The enemy is on
    // patrol"): it stood to the end of the flight.
    {kDoingClass, 519, NoLongerAfterAnEnemy},
    {kDoingClass, 520, NoLongerAfterAnEnemy},
    {kDoingClass, 522, NoLongerAfterAnEnemy},
    {kDoingClass, 523, NoLongerAfterAnEnemy},
};
}  // namespace

void KnownAircraftTable::WithdrawEndedOrders(const Aircraft* p) {
    if (p == nullptr) return;
    for (const StandingOrder& o : kStandingOrders) {
        const MessageSlot* m = SlotOf(o.messageClass);
        if (m != nullptr && m->text == o.text && o.ended(p)) g_BattleField.RemoveMessages(o.messageClass);
    }
}

namespace {
// Why time acceleration is refused, told above the bearing of the fight.
inline constexpr uint8_t kRefusalClass = 7;
inline constexpr uint16_t kFightNearText = 0x2A8E;
inline constexpr uint16_t kDamagedText = 0x2A8F;
}  // namespace

bool KnownAircraftTable::MayLeaveFlight() {
    Aircraft* p = AircraftOf(PlayerAircraft());
    if (p == nullptr) return true;
    if (p->waypoint == nullptr) {
        g_BattleField.PostMessage(6, 1037, p->reference);
        return false;
    }
    for (int bit = acpart::kFirstPart; bit <= acpart::kLastPart; bit += acpart::kPartStep) {
        if (PartState(p, bit) != 0) {
            g_BattleField.PostMessage(kRefusalClass, kDamagedText, nullptr);
            return false;
        }
    }
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        Aircraft* a = AircraftOf(m);
        if (a == nullptr || a == p || !InCombat(a)) continue;
        if (std::abs(int64_t{a->x} - p->x) >= 400000 || std::abs(int64_t{a->z} - p->z) >= 400000 ||
            RangeTo(p, a) >= 400000)
            continue;
        g_BattleField.PostMessage(6, 0, a->Side() == p->Side() ? a->target : a);
        g_BattleField.PostMessage(kRefusalClass, kFightNearText, nullptr);
        return false;
    }
    return true;
}

// --- Losses -------------------------------------------------------------------------------

namespace {
// How a leader of the player's squadron was lost and who leads now, told in
// one message of the new leader's class: the row shows the newest message
// alone, so a loss told apart went unseen. The first text of each set says
// a new leader takes the flight, the second that the player leads it now,
// the third the loss of a squadron mate who led no one.
struct LossWords {
    uint16_t newLeader, playerLeads, mate;
};
inline constexpr LossWords kCrashed{0x1703, 0x1706, 0x1750};     // on the ground
inline constexpr LossWords kShotDown{0x1704, 0x1707, 0x1751};    // by an enemy aircraft
inline constexpr LossWords kDown{0x1705, 0x1708, 0x1752};        // in the air, hit by nothing known
inline constexpr LossWords kGroundFire{0x1720, 0x1721, 0x1753};
inline constexpr LossWords kOwnSide{0x1722, 0x1723, 0x1754};     // by an aircraft of its own side
inline constexpr int32_t kOnTheGround = 500;   // 5 m
inline constexpr uint16_t kShooterMask = 0x0FFF;

// The leader of the element the player flies in: its loss changes whom
// the player keeps its place by, as a group leader's does. A wingman ahead
// of the player in the element leads no one: its loss only moves the
// player up a slot.
bool LeadsPlayer(const Aircraft* x) {
    if (IsWingman(x)) return false;
    std::size_t steps = 0;
    for (const Aircraft* w = NextWingman(x); w != nullptr && ++steps < kMaxChain; w = NextWingman(w))
        if (IsPlayer(w)) return true;
    return false;
}

// What hit the aircraft last (a round marks its shooter's UID in the
// aircraft's state); null when nothing did, or no item has that UID now.
Item* LastHitBy(const Aircraft* x) {
    const uint16_t uid = ItemState(x).U16(anim::kWord91) & kShooterMask;
    return uid == 0 || uid == kNoUid ? nullptr : BattleField::ItemByUID(uid);
}

// By what the aircraft was lost: the ground under it, else the last round
// that hit it (an enemy aircraft's, one of its own side's, or the guns on
// the ground); hit by nothing, it is only down.
LossWords LossCause(const Aircraft* x) {
    if (wrap::Sub32(x->y, GroundAltitude::AltitudeAt(x->x, x->y, x->z)) < kOnTheGround) return kCrashed;
    Item* by = LastHitBy(x);
    if (by == nullptr) return kDown;
    const Aircraft* a = AircraftOf(by);
    if (a == nullptr) return kGroundFire;
    return a->Side() != x->Side() ? kShotDown : kOwnSide;
}

uint16_t HowLost(const Aircraft* x, bool playerLeads) {
    const LossWords w = LossCause(x);
    return playerLeads ? w.playerLeads : w.newLeader;
}
}  // namespace

void KnownAircraftTable::RemoveFromFormations(Aircraft* x) {
    if (IsPlayer(x)) HandToPlayer(0, nullptr);
    Aircraft* s = NextWingman(x) != nullptr ? NextWingman(x) : x->nextFlight;
    bool toldAsLeader = false;
    if (s != nullptr) {
        if ((IsGroupLeader(x) || LeadsPlayer(x)) && !IsPlayer(x)) {
            int32_t px = x->x, py = x->y, pz = x->z;
            // The squadron hears how its leader was lost with the new
            // leader, so that the new leader does not come out of nowhere.
            // Another squadron's new leader, friend's or enemy's, is not
            // the player's to hear: told without whose flight it was, it
            // read as a change in the player's own.
            toldAsLeader = InSquadron(x);
            if (InSquadron(x)) g_BattleField.PostMessageAt(8, HowLost(x, IsPlayer(s)), px, py, pz);
            else if (IsPlayer(s)) g_BattleField.PostMessageAt(8, 552, px, py, pz);
        }
        s->formationPosition = x->formationPosition;
        if (s == NextWingman(x)) {
            // The wingman steps up: it leads the element where X did.
            s->leader = x->leader;
            s->nextFlight = x->nextFlight;
            s->formationLeader = x->formationLeader;
        }
    }
    // Every other aircraft of the squadron lost is told too, and by what:
    // the log counted each one brought down while the row told only the
    // leaders.
    if (InSquadron(x) && !IsPlayer(x) && !toldAsLeader) g_BattleField.PostMessageAt(8, LossCause(x).mate, x->x, x->y, x->z);
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        Aircraft* a = AircraftOf(m);
        if (a == nullptr || a == x) continue;
        if (a->leader == x) a->leader = a == s ? nullptr : s;
        if (a->formationLeader == x) a->formationLeader = a == s ? nullptr : s;
        if (a->nextWingman == x) a->nextWingman = s == x->nextWingman ? s : nullptr;
        if (a->nextFlight == x) a->nextFlight = s;
        if (a->target == x) a->target = nullptr;
        if (a->attacker == x) a->attacker = nullptr;
    }
    if (s != nullptr && s->leader == s) s->leader = nullptr;
    // X leaves the chains but keeps its own leader links: the evaluation
    // still finds a lost wingman in its squadron and its pilot's fate.
    x->nextWingman = nullptr;
    x->nextFlight = nullptr;
    x->target = x->attacker = nullptr;
}

void KnownAircraftTable::DropLostAircraft(FormationItem* item) {
    item->SetMovecode(1);
    FormationItem* next = item->nextWingman;
    auto unlink = [&](MobileItem* list) {
        for (MobileItem* m = list; m != nullptr; m = m->mobileLink) {
            if (m->TypeCode() < item_type::kGroundItem) continue;
            auto* f = static_cast<FormationItem*>(m);
            if (f->nextWingman == item) f->nextWingman = next;
        }
    };
    unlink(g_MovementLists.aircraftList);
    unlink(g_MovementLists.groundList);
    std::size_t steps = 0;
    for (FormationItem* f = next; f != nullptr && ++steps < kMaxChain; f = f->nextWingman)
        if (f->shape >= 63 && f->shape <= 66) f->SetMovecode(1);
    item->nextWingman = nullptr;
}

// --- The way home -------------------------------------------------------------------------

namespace {

bool Damaged(Item* h) {
    if (h->Destroyed()) return true;
    Aircraft* a = AircraftOf(h);
    if (a == nullptr) return false;
    for (int bit = acpart::kFirstPart; bit <= acpart::kLastPart; bit += acpart::kPartStep)
        if (PartState(a, bit) != 0) return true;
    return false;
}

constexpr int32_t kHomeHeight = 400000;
constexpr int32_t kWayHomeRadius = 250000;  // the arrival radius of the way home's point
constexpr uint8_t kHomeAction = 13;

}  // namespace

void KnownAircraftTable::ReturnHome(Item* home) {
    if (home == nullptr) return;
    if (home->TypeCode() >= item_type::kGroundItem) {
        auto* f = static_cast<FormationItem*>(home);
        if (f->leader != nullptr) home = f->leader;
    }
    Aircraft* p = AircraftOf(PlayerAircraft());
    if (p == nullptr || p->leader != nullptr || p->nextWingman == nullptr || p->Movecode() == sight::kReturning)
        return;
    Waypoint* old = p->waypoint;
    if (old == nullptr) return;
    if (old->reference == home) {
        // A damaged home hands over to its next wingman; without one it stays.
        if (Damaged(home) && home->TypeCode() >= item_type::kGroundItem) {
            FormationItem* next = static_cast<FormationItem*>(home)->nextWingman;
            if (next != nullptr) old->reference = next;
        }
        return;
    }
    auto* fresh = new Waypoint;
    Waypoint* point = fresh;  // the record that becomes the way home
    if (old->previous != nullptr) {
        fresh->previous = old->previous;
        fresh->next = old;
        old->previous->next = fresh;
        old->previous = fresh;
        for (Aircraft* a = p; a != nullptr; a = NextWingman(a))
            if (a->waypoint == old) a->waypoint = fresh;
        fresh->uidWord = kNoUid;
    } else {
        // The first point of a route keeps its place (and its UID): its
        // content moves on into the new record, and it becomes the way home.
        fresh->uidWord = old->uidWord;
        fresh->x = old->x, fresh->y = old->y, fresh->z = old->z;
        fresh->desiredSpeed = old->desiredSpeed;
        fresh->time = old->time;
        fresh->action = old->action;
        fresh->rangeValue = old->rangeValue;
        fresh->reference = old->reference;
        fresh->next = old->next;
        fresh->previous = old;
        if (old->next != nullptr) old->next->previous = fresh;
        old->next = fresh;
        point = old;
    }
    point->uidWord = static_cast<uint16_t>((point->uidWord & 0x0FFF) | kNotAnnounced);
    point->x = point->z = 0;
    point->y = kHomeHeight;
    point->rangeValue = kWayHomeRadius;
    point->desiredSpeed = 0;
    point->time = 0;
    point->action = kHomeAction;
    point->reference = home;
    p->SetMovecode(sight::kReturning);
}
