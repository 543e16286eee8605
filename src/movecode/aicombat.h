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

// The aircraft an item is, or null.
Aircraft* AircraftTarget(Item* item);

// Beyond this range of its target a pilot breaks off the fight.
inline constexpr int32_t kBreakOffRange = 250000;

// The attacking and defending bits of the second flags byte.
inline constexpr uint8_t kDefending = 0x40;
inline constexpr uint8_t kAttacking = 0x80;

// Geometry against the target (the steering values hold the range and
// bearing to it); angles in 16-bit units.
bool TargetAstern(const Aircraft* a, int32_t angle);
bool OnTargetsTail(const Aircraft* a, int32_t angle);
bool TargetHeadingAtUs(const Aircraft* a, int32_t angle);
bool TargetAhead(const Aircraft* a, int32_t angle);

void AirCombatMove(MobileItem* item, SectorGrid* grid);
void ChooseManoeuvre(Aircraft* a);
bool BreakOffTest(Aircraft* a);
void Retreat(Aircraft* a);
void OffensiveChoice(Aircraft* a);
bool OffensiveTactic(Aircraft* a, int entry);
void DefensiveChoice(Aircraft* a);
bool DefensiveTactic(Aircraft* a, int entry);
void SimpleCombat(Aircraft* a);
void Gunnery(Aircraft* a, bool kinematic);
void FireGuns(Aircraft* a);
// Leaves the fight: route following, no manoeuvre.
void Disengage(Aircraft* a);

// The pursuit laws of manoeuvres 6, 21, 22 and 27, aimed at the target;
// `height` is the aim's lowest height for a climb.
void PursueTarget(Aircraft* a, int32_t height);
void KinematicPursue(Aircraft* a, int32_t height);

// The angle of attack above which the manoeuvres stop pulling; set by the
// module's initialiser.
extern int32_t g_PullLimit;
void InitAirCombatModule();
// The pull limit back at its value before the start-up.
void DoneAirCombatModule();
