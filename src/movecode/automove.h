// Automatic movement: route following. An item steers towards its current
// route point, arrives when it comes within the point's range, and then the
// point's triggers run and its action applies to the item and every member
// of its formation.
#pragma once
#include <cstdint>
#include <optional>

#include "movecode/movekit.h"

class Aircraft;
class FormationItem;
class Item;
class MobileItem;
class Waypoint;

inline constexpr char kAutomoveLocation[] = "C:movecode\\automove";
inline constexpr int kNoWaypointLine = 2586;
// A chain of points relative to points longer than this is a cycle.
inline constexpr int kMaxWaypointChain = 256;
inline constexpr int kMaxWalk = 4096;  // members of a formation; more is a cycle
inline constexpr uint16_t kNotAnnounced = 0x2000;  // UID word bit 13 of a route point
// The player's route check's margin beyond a route point's range: the
// point counts as reached, and the hint to it stands, within it.
inline constexpr int32_t kHintMargin = 50000;

// The world position of a route point: its offset added to the position of
// the point or item it is relative to. Heights below the ground are turned
// into heights above it once, in the stored records.
void WaypointPosition(Waypoint* waypoint, int32_t* x, int32_t* y, int32_t* z);

// Range, heading and pitch from the item to the point, the point as the
// target (with no arrival radius of its own).
Steering RangeAndBearing(const Item* item, int32_t x, int32_t y, int32_t z);

// The steepest climb at which the item's type still reaches the speed.
int32_t ClimbAngleFor(const FormationItem* item, int32_t speed);

// Action codes of a route point.
namespace wpaction {
inline constexpr uint8_t kEndOfRoute = 3;
inline constexpr uint8_t kAttackEnd = 5;
inline constexpr uint8_t kHold = 6;
inline constexpr uint8_t kHold2 = 7;
inline constexpr uint8_t kRunStart = 14;
inline constexpr uint8_t kWait = 15;
inline constexpr uint8_t kFirstOnly = 16;
inline constexpr uint8_t kJump = 21;
inline constexpr uint8_t kSkipAttack = 23;
inline constexpr uint8_t kNothing = 24;
inline constexpr uint8_t kLand = 25;
}  // namespace wpaction
// The actions that start an attack on the point's reference item.
bool IsAttack(uint8_t action);
// The route has passed its goal (patrol over, targets hit, escort over or
// lost): a point before `point` on it is one of those, and the way on leads
// home.
bool PastGoal(const Waypoint* point);
// The route's goal point over the attack's target itself (its report
// "targets hit, return home"): the point is past no goal, the next past
// one, and it stands on the target.
bool GoalOverTarget(const Waypoint* point, const Item* target);
// A group leader of the player's squadron (not the player) whose attack
// point's target is hit moves on past the point, in a fight or a chase
// too, and past the goal over the target after it; while the player's own
// route still goes for that target it waits for the player to move on
// first (who hears of the fall a moment before the goal).
void MoveOnPastDownTarget(Aircraft* leader);

// The movers of movecodes 0 and 6, and of movecode 3.
void FollowRoute(MobileItem* item);
void LevelTransit(MobileItem* item);
// Where an item steers for a route point: the point's place (with the
// item's group reference where the point has no reference of its own) and
// its arrival radius; for no point, above the item's home. False when there
// is neither point nor home. It changes nothing.
struct RouteTarget {
    int32_t x = 0, y = 0, z = 0;
    int32_t rangeValue = 0;
};
bool RoutePointTarget(const FormationItem* item, const Waypoint* point, RouteTarget* target);
// What the item steers by for its route: its route point (or the point
// above its home) with the arrival radius, measured; none when the item has
// neither route point nor home item.
std::optional<Steering> WaypointTarget(const FormationItem* item);
void ArriveAtWaypoint(FormationItem* item);
// Takes "The target is ahead" off the row once the player is no longer
// led to that target (each tick of the player's aircraft).
void WithdrawTargetAhead(const Aircraft* player);
void ApplyWaypointAction(FormationItem* item, uint8_t movecode, Waypoint* waypoint, uint8_t action);
uint16_t WaypointName(const Waypoint* waypoint);
// The name a route report gives a point: its own, or, for one without a
// name of its own, its place on the route ("route point 3"), so that the
// player hears which point was reached; a target on a route of several is
// told by its order among them ("the second target").
uint16_t ReportedName(const Waypoint* waypoint);
// The words that the target of an attack point is ahead: on a route of
// several targets, which of them ("The second target is ahead").
uint16_t TargetAheadText(const Waypoint* waypoint);
// The words of a point known only by its place on the route ("route point
// 2"): its report says where it lies besides.
bool NumberedPoint(uint16_t words);
// The words of a point its report names by where it lies as well: one known
// by its place on the route, and one called by a name its kind gives many
// points of a route alike ("Report: Target" said which target no more than
// "Report: Route point" said which point).
bool ReportedWhereItLies(uint16_t words);
void AdvanceWaypoint(MobileItem* item);
// Short of fuel: less than the reserve (hundredths of a second) and the way
// home at cruising speed, scaled by the type's range fuel factor; never
// without a home item.
bool LowFuel(const Aircraft* aircraft, int32_t reserve);
// The item a route ends at: an aircraft's reference item; none for others.
Item* HomeItem(const FormationItem* item);
