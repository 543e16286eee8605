// Formation keeping: where a formation slot lies. Only the slot geometry
// the battlefield loader places units by exists so far; steering into the
// slots comes with the rest of formation keeping.
#pragma once
#include <cstdint>

class AttitudeItem;
class FormationItem;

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
