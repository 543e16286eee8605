// The sighting AI: the table of the mission's aircraft, who sees whom (one
// spotter a world tick), what a computer pilot does about what it sees
// (report, attack, order its formation to attack, or stay on course), how
// it reacts to being hit, and how formations close up when an aircraft is
// lost.
#pragma once
#include <cstdint>

#include "H/codes.h"

class Aircraft;
class FormationItem;
class Item;

inline constexpr char kMsgaiLocation[] = "C:ai\\msgai.cpp";
inline constexpr int kKnownTwiceLine = 104;
inline constexpr int kKnownFullLine = 114;

namespace sight {
inline constexpr uint8_t kReport = movecode::kKeeping;       // fly to the reported target
inline constexpr uint8_t kReturning = movecode::kGunAttack;  // the player's flight on its way home
inline constexpr uint8_t kFormationAttack = movecode::kEscort;
using movecode::kTakeOff;
using movecode::kAirCombat;
inline constexpr uint8_t kFollowing = 0x80;      // formation flags: keeps station behind a leader
inline constexpr uint8_t kReportBit = 0x80;      // skill byte
inline constexpr int32_t kNearRange = 300000;    // friends and enemies closer than this are reacted to
inline constexpr int32_t kSightRange = 500000;
inline constexpr int32_t kEngageRange = 50000;
inline constexpr int32_t kClimbRange = 185196;   // beyond it the type's ceilings and the odds decide
// The player in a slot gives up the chase of an enemy that stays this much
// above it (600 m, two minutes' climb), and is sent at none so high.
inline constexpr int32_t kOutClimbed = 60000;

// What a spotter sees of another aircraft: the line of sight, both
// attitudes, the sun and the size of the other's formation.
struct SpotGeometry {
    int32_t range;
    uint16_t heading, pitch;              // of the line of sight
    uint16_t ownHeading, ownPitch;        // the spotter's
    uint16_t otherHeading, otherPitch;    // the other aircraft's
    bool aboveCloud;                      // the spotter flies above the cloud layer
    uint16_t sunHeading, sunPitch;
    int32_t formation;                    // aircraft in the other's formation
};
}  // namespace sight

class KnownAircraftTable {
public:
    static constexpr int kSlots = 100;

    // Empties the 100 slots (before a mission is loaded).
    static void ClearKnownAircraft();
    // Puts the aircraft in a free slot, searching down from a random start
    // and then down from the last slot.
    static void AddKnownAircraft(Aircraft* aircraft);
    static void RemoveKnownAircraft(Aircraft* aircraft);

    // The world-tick step: one aircraft of the table looks at all others.
    static void ScanSightings();
    static bool CanSee(Aircraft* n, Aircraft* a);
    static bool CanSpot(Aircraft* n, Aircraft* a);
    // The chance a look finds an aircraft at that range, before the sun,
    // the angles and the formation's size are counted.
    static int32_t RangeChance(int32_t range);
    // The chance (a 16-bit fraction) that a look finds the other aircraft.
    static int32_t SpotChance(const sight::SpotGeometry& g);
    // The draw a chance must win: p x (skill + 2) / 17 at least a random word.
    static bool WinsDraw(int32_t p, int skill);
    static int32_t FormationSize(const Aircraft* x);
    static int32_t OwnFormationSize(const Aircraft* x);

    // The reactions; true ends the scan.
    static bool EnemySighted(Aircraft* n, Aircraft* e);
    static bool FriendSighted(Aircraft* n, Aircraft* f);
    static bool AttackSighted(Aircraft* n, Aircraft* e);
    static bool DistantSighted(Aircraft* n, Aircraft* a);
    // Into air combat with `t`. The first of the player's squadron to go
    // into a fight with an enemy, by its own sighting, its leader's attack
    // order, its escort's closing or a hit, says "Engaging the enemy" unless
    // `tellFlight` is false (the player hit: "We are under fire!" says it).
    // The player is told "New target" of an enemy it was not after unless
    // `tellNewTarget` is false (hit while after no enemy: those words name it).
    static void Engage(Aircraft* n, Aircraft* t, bool tellFlight = true, bool tellNewTarget = true);
    // Sent at `t` in a formation attack. The player is told "Attack that
    // aircraft", or "New target" when it was after another enemy already.
    static void AttackOrder(Aircraft* n, Aircraft* t);
    // Back to the route: the target is dropped (and its attacker link, when
    // that is this aircraft) and the movecode becomes 0.
    static void Disengage(Aircraft* n);

    // The target an aircraft takes from `target`'s formation, by its
    // wingman tactic (a wingman) or its leader tactic (an element leader);
    // null for none.
    static Aircraft* WingmanChoice(const Aircraft* aircraft, Aircraft* target);
    static Aircraft* LeaderChoice(const Aircraft* aircraft, Aircraft* target);
    // A wingman's (an element's) share of an attack order; the target the
    // next one chooses from.
    static Aircraft* WingmanAttack(Aircraft* w, Aircraft* current);
    static Aircraft* ElementLeaderAttack(Aircraft* e, Aircraft* current);

    // The player who keeps a slot in a flight fights with its flight: an
    // enemy `e` is its to go for when `e` is after the player, or while
    // another of its formation attacks or fights an enemy, `e` lies within
    // 3 km of the player's leader and the player within 4 km of it.
    static bool InFlightsFight(Aircraft* player, Aircraft* e);
    // The player who keeps a slot holds on to the enemy it was sent at or
    // fights, its target, while that enemy is up and after the player, or
    // within 3 km of the player's leader with the player within 4 km of it;
    // once its flight goes home, not one farther than the climbing range
    // that is after none of its formation, and never one it gave up, not
    // closing on it.
    static bool HoldsItsFight(Aircraft* player);
    // An aircraft of the player's squadron whose flight goes home drops the
    // enemy it goes for when that one lies beyond the climbing range and is
    // after none of its formation, and is back on its route; true then.
    static bool LetsItGoHome(Aircraft* n);

    static void ReactToHit(Item* a, Item* b);
    // Takes orders off the message row once they no longer hold (each tick
    // of the player's aircraft): "Attack that aircraft" and "New target"
    // once the player is after no enemy aircraft (it is down, given up, or
    // the player called back), "Engaging the enemy" once none of the
    // squadron fights.
    static void WithdrawEndedOrders(const Aircraft* player);
    // Asked before the player ends a flight.
    static bool MayLeaveFlight();
    // An aircraft leaves the mission: its successor takes its place.
    static void RemoveFromFormations(Aircraft* x);
    // A destroyed item leaves its chain and stops.
    static void DropLostAircraft(FormationItem* item);

    // Gives the player's formation a point 400000 above its home item, ahead
    // of its current one.
    static void ReturnHome(Item* home);

    // The table lives in the flight object's state.
    static Aircraft* (&slots)[kSlots];
    static int32_t& scanIndex;   // 0-99, cyclic
    static int32_t& enemiesSeen; // in the current scan
};
