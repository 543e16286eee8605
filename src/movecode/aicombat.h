// Air combat: the mover of an aircraft that the sighting AI has engaged.
// While no manoeuvre runs the pilot chooses one from its morale, skill,
// attack style and the geometry between it and its target; the manoeuvre
// then runs to its end and the choice is made again. Aircraft fighting the
// player use the full flight model, all others the kinematic executor.
// Every executor ends with gunnery.
#pragma once
#include <cstdint>

class Aircraft;
class Item;
class MobileItem;
class SectorGrid;
struct Steering;

// The aircraft an item is, or null.
Aircraft* AircraftTarget(Item* item);

// Beyond this range of its target a pilot breaks off the fight.
inline constexpr int32_t kBreakOffRange = 250000;
inline constexpr int32_t kGunRange = 19999;  // the guns fire within it (cm)
// A pilot whose fight has come to no burst of its guns in this many world
// ticks (a minute), nor nearer its target at a pace that would bring it
// within its guns' reach in two more, turns away at its next choice.
inline constexpr int16_t kTicksWithoutShot = 60 * 100 / 3;

// The attacking and defending bits of the second flags byte.
inline constexpr uint8_t kDefending = 0x40;
inline constexpr uint8_t kAttacking = 0x80;

// Geometry against the target (`to` holds the range and bearing to it);
// angles in 16-bit units.
bool TargetAstern(const Aircraft* a, const Steering& to, int32_t angle);
bool OnTargetsTail(const Aircraft* a, const Steering& to, int32_t angle);
bool TargetHeadingAtUs(const Aircraft* a, const Steering& to, int32_t angle);
bool TargetAhead(const Aircraft* a, const Steering& to, int32_t angle);

void AirCombatMove(MobileItem* item, SectorGrid* grid);
// The tactic choice measures the target into `to` (the tick's steering
// record); the rules read the range and bearing there.
void ChooseManoeuvre(Aircraft* a, Steering& to);
bool BreakOffTest(Aircraft* a, const Steering& to);
bool FightGoesNowhere(const Aircraft* a, const Steering& to);
void Retreat(Aircraft* a, const Steering& to);
void OffensiveChoice(Aircraft* a, const Steering& to);
bool OffensiveTactic(Aircraft* a, int entry, const Steering& to);
void DefensiveChoice(Aircraft* a, const Steering& to);
bool DefensiveTactic(Aircraft* a, int entry, const Steering& to);
void SimpleCombat(Aircraft* a);
void Gunnery(Aircraft* a, bool kinematic);
void FireGuns(Aircraft* a);
// Leaves the fight: route following, no manoeuvre.
void Disengage(Aircraft* a);

// The pursuit laws of manoeuvres 6, 21, 22 and 27, aimed at the target;
// `height` is the aim's lowest height for a climb.
// The aim is measured into `s`.
void PursueTarget(Aircraft* a, int32_t height, Steering& s);
void KinematicPursue(Aircraft* a, int32_t height, Steering& s);

// The angle of attack above which the manoeuvres stop pulling; set by the
// module's initialiser.
extern int32_t g_PullLimit;
void InitAirCombatModule();
// The pull limit back at its value before the start-up.
void DoneAirCombatModule();
