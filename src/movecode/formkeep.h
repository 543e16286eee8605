// Formation keeping: where a formation slot lies, how an aircraft steers
// into its slot, when it counts as in position (and then copies its
// reference's motion), and the player's two formation commands.
#pragma once
#include "movecode/movekit.h"
#include <cstdint>

class Aircraft;
class AttitudeItem;
class FormationItem;
class GroundItem;

// Formation flags: the aircraft is in its slot and copies its reference's
// motion.
inline constexpr uint8_t kInPosition = 0x80;

struct SlotPoint {
    int32_t x;
    int32_t y;
    int32_t z;
    uint16_t heading;  // the slot's own heading (types 9-11), else the reference's
};

// The slot of row `row` (1-7) of formation type `type` in the row table,
// relative to the reference item.
SlotPoint RowSlot(const AttitudeItem* reference, int type, int row);

// A ground unit's slot: the row rule with the unit's formation type,
// relative to its leader, standing on the ground.
SlotPoint GroundFormationSlot(const FormationItem* unit);

// The formation type held in bits 0-6 of a formation flags byte (signed).
int FormationTypeOf(const FormationItem* unit);

// An aircraft's slot: a flight leader (position 0) 2000 above the
// formation leader; a row (bits 5-7) by the row table relative to its
// leader; a column by the column table relative to the formation leader.
SlotPoint FormationSlot(const Aircraft* aircraft);
// The item the aircraft's slot is measured from: its formation leader, or
// for a row its own leader (the other where the first is missing).
const AttitudeItem* SlotReference(const Aircraft* aircraft);
// The same with formation type 12, a flight leader 1000 to the side of the
// formation leader: where the loader lines aircraft up.
SlotPoint FormationSlotFixed(const Aircraft* aircraft);

// The mover of wingmen on a route and of movecode 6.
void FormationKeeping(Aircraft* aircraft);
// Movecode 6 for a ground unit with a leader: it drives to its slot behind
// the leader and then keeps it, moving as the leader moves.
void GroundKeeping(GroundItem* unit);
// In position: the reference's motion copied.
void LockedFormation(Aircraft* aircraft);
// The speed towards the slot `steering` measures.
bool FormationSpeed(Aircraft* aircraft, const Steering& steering);
// Onto the slot `steering` measures, at the reference's attitude.
void SlotSnap(Aircraft* aircraft, const Aircraft* reference, const Steering& steering);
// The player's keys: the whole formation home, and out of the fight.
void OrderHome(Aircraft* aircraft);
void OrderBreakOff(Aircraft* aircraft);
