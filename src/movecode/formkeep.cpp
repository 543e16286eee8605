// Formation slot geometry.
#include "movecode/formkeep.h"

#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/wrap.h"
#include "bfields/formtab.h"
#include "general/maths.h"
#include "movecode/automove.h"

namespace {

// d x sine, Q15, rounded.
int32_t Scale(int32_t d, int16_t sine) {
    return static_cast<int32_t>(static_cast<uint32_t>(wrap::Sar64(int64_t{d} * sine + 0x4000, 15)));
}

int32_t RandomSpread(int32_t half) {
    return static_cast<int32_t>(g_Maths.Random() % static_cast<uint32_t>(2 * half + 1)) - half;
}

}  // namespace

int FormationTypeOf(const FormationItem* unit) { return wrap::S8(unit->formationFlags << 1) >> 1; }

SlotPoint RowSlot(const AttitudeItem* r, int type, int row) {
    FormationSlotRecord rec = FormationSlotOf(FormationTableKind::Row, type, row - 1);
    uint16_t a = static_cast<uint16_t>(r->heading + rec.bearing);
    SinCosPair sc = Maths::SinCosCoarse(a);
    int32_t ds = Scale(rec.distance, sc.sin), dc = Scale(rec.distance, sc.cos);
    SlotPoint p{wrap::Add32(r->x, ds), wrap::Add32(r->y, rec.height), wrap::Add32(r->z, dc), r->heading};
    switch (type) {
    case 11:
        p.y = r->y;
        p.z = wrap::Sub32(p.z, rec.distance);
        p.heading = a;
        break;
    case 10:
        p.z = wrap::Sub32(wrap::Sub32(r->z, rec.distance), dc);
        p.heading = static_cast<uint16_t>(a - 0x8000);
        break;
    case 9:
        p.x = wrap::Add32(r->x, RandomSpread(25000));
        p.y = wrap::Add32(r->y, 900 * (row - 1));
        p.z = wrap::Add32(r->z, RandomSpread(25000));
        p.heading = static_cast<uint16_t>(3641 * (g_Maths.Random() % 32));
        break;
    default: break;
    }
    return p;
}

SlotPoint GroundFormationSlot(const FormationItem* unit) {
    int row = unit->formationPosition >> 5;
    const FormationItem* leader = unit->leader;
    // Row 0 (a ninth member: the position byte wrapped) has no record; it
    // stands on its leader.
    SlotPoint p = row == 0 ? SlotPoint{leader->x, leader->y, leader->z, leader->heading}
                           : RowSlot(leader, FormationTypeOf(unit), row);
    p.y = GroundAltitude::AltitudeAt(p.x, p.y, p.z);
    return p;
}

namespace {

inline constexpr int32_t kAboveLeader = 2000;
inline constexpr int32_t kBesideLeader = 1000;
inline constexpr int kLineUpType = 12;
inline constexpr int kRowShift = 5;
inline constexpr uint8_t kColumnMask = 31;

// A column record: the default rule relative to the formation leader.
SlotPoint ColumnSlot(const AttitudeItem* r, int type, int column) {
    FormationSlotRecord rec = FormationSlotOf(FormationTableKind::Column, type, column);
    SinCosPair sc = Maths::SinCosCoarse(static_cast<uint16_t>(r->heading + rec.bearing));
    return {wrap::Add32(r->x, Scale(rec.distance, sc.sin)), wrap::Add32(r->y, rec.height),
            wrap::Add32(r->z, Scale(rec.distance, sc.cos)), r->heading};
}

// The item a slot is measured from; a member whose link is missing stands
// by the other link, or by itself.
const AttitudeItem* Either(const AttitudeItem* first, const AttitudeItem* second, const AttitudeItem* self) {
    return first != nullptr ? first : second != nullptr ? second : self;
}

SlotPoint Slot(const Aircraft* a, int type, bool fixed) {
    const AttitudeItem* formation = Either(a->formationLeader, a->leader, a);
    SlotPoint p;
    if (a->formationPosition == 0) {
        p = {formation->x, formation->y, formation->z, formation->heading};
        if (fixed) {
            // To the right of the formation leader's heading.
            SinCosPair sc = Maths::SinCosCoarse(formation->heading);
            p.x = wrap::Add32(p.x, Scale(kBesideLeader, sc.cos));
            p.z = wrap::Sub32(p.z, Scale(kBesideLeader, sc.sin));
        } else {
            p.y = wrap::Add32(p.y, kAboveLeader);
        }
    } else if ((a->formationPosition >> kRowShift) != 0) {
        p = RowSlot(Either(a->leader, a->formationLeader, a), type, a->formationPosition >> kRowShift);
    } else {
        p = ColumnSlot(formation, type, a->formationPosition & kColumnMask);
    }
    g_Steering.targetX = p.x;
    g_Steering.targetY = p.y;
    g_Steering.targetZ = p.z;
    return p;
}

}  // namespace

SlotPoint FormationSlot(const Aircraft* aircraft) { return Slot(aircraft, FormationTypeOf(aircraft), false); }

SlotPoint FormationSlotFixed(const Aircraft* aircraft) { return Slot(aircraft, kLineUpType, true); }
