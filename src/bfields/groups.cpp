// The battlefield loader's groups: ground units in groups, each unit made
// from one definition block read again for every member with its own
// selector, standing in formation behind the group's first unit.
#include "3d/world.h"
#include "H/wrap.h"
#include "ai/gunai.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "movecode/automove.h"
#include "movecode/formkeep.h"
#include "movecode/movelist.h"

namespace {

namespace sym {
inline constexpr uint8_t kUnitBlock = 26;
using bfsym::kPosition;
using bfsym::kAttitude;
using bfsym::kLeader;
using bfsym::kCount;
inline constexpr uint8_t kIgnored = 37;
using bfsym::kBand;
using bfsym::kSide;
using bfsym::kShape;
using bfsym::kItemType;
using bfsym::kFormation;
using bfsym::kMovecode;
using bfsym::kUid;
using bfsym::kSpeed;
}  // namespace sym

inline constexpr int16_t kGroundSpeed = 50;

// Selectors run 1 to 32 and wrap: 31 gives 32, and 32 gives (32 & 31) + 1 = 1, so in a group of 40
// the 33rd follower reads the block with selector 1 again.
uint8_t NextSelector(uint8_t selector) { return static_cast<uint8_t>((selector & 31) + 1); }

// Bit 7 of the flags is kept; the type takes the low 7 bits.
void SetFormationType(FormationItem* unit, uint8_t type) {
    unit->formationFlags = static_cast<uint8_t>((unit->formationFlags & 0x80) | (type & 0x7F));
}

// Null when the UID names no loaded item or one that is not a waypoint, so an unloaded route
// leaves the unit without a waypoint.
Waypoint* RoutePoint(uint16_t uid) {
    Item* item = BattleField::ItemByUID(uid);
    return item != nullptr && item->TypeCode() == item_type::kWaypoint ? static_cast<Waypoint*>(item) : nullptr;
}

}  // namespace

// Every member starts from these values: pitch and roll kNotGiven mark angles that no attitude
// element set, which AimGroundUnit fills in later.
void ClearGroupMember(FormationItem* m, int16_t speed) {
    m->x = m->y = m->z = 0;
    m->shape = 0;
    m->heading = kEast;
    m->pitch = m->roll = kNotGiven;
    m->vx = m->vy = m->vz = 0;
    m->horizontalSpeed = 0;
    m->speed = speed;
    m->mobileLink = nullptr;
    m->waypoint = nullptr;
    m->movecode = 0;
    m->formationPosition = 0;
    m->leader = nullptr;
    m->nextWingman = nullptr;
    m->itemType = nullptr;
    m->formationFlags = 0;
    m->formationFlags2 = 0;
    m->thinkDelay = 0;
    m->steering = 0;
}

// Elements are handled in file order, and the unit block uses the count, formation, route and
// position read before it, so those must come first in the group.
void BattleField::ReadGroundGroup(BfCursor& at) {
    NestingGuard guard(*this);
    GroundGroupDef group;
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        case bfsym::kRoute: group.route = ReadRoute(at); break;
        case sym::kPosition: ReadPosition(at, &group.position, kNoSelector); break;
        case sym::kCount: group.count = Evaluate(at, kNoSelector); break;
        case sym::kFormation: {
            int32_t type = Evaluate(at, kNoSelector);
            if (type < 0 || type >= kFormationTypes) BattlefieldFatal(bfline::kFormationRange);
            group.formation = static_cast<uint8_t>(type);
            break;
        }
        // The block is read once for the first unit with selector 0, then the cursor is rewound to
        // it for each further member with the next selector, each chained behind the unit made
        // just before; at the end the cursor jumps to where the first reading stopped. A count of
        // zero or less skips the block and makes no unit.
        case sym::kUnitBlock: {
            if (group.count <= 0) {
                SkipValue(at);
                break;
            }
            const uint8_t* block = at.at;
            GroundItem* unit = MakeGroundLeader(at, group);
            const uint8_t* after = at.at;
            uint8_t selector = 0;
            for (int32_t m = 1; m < group.count; ++m) {
                selector = NextSelector(selector);
                at.at = block;
                unit = MakeGroundFollower(at, selector, unit, group);
            }
            at.at = after;
            break;
        }
        default: BattlefieldFatal(bfline::kGroundGroupSymbol);
        }
    }
}

// Fills the unit from the block as evaluated with this selector and returns whether the block
// named a leader.
bool BattleField::ReadGroundUnit(BfCursor& at, uint8_t selector, GroundItem* unit) {
    NestingGuard guard(*this);
    uint16_t uid = kNoUid, band = kNoUid, leader = kNoUid;
    int32_t side = 0, type = 0, shape = 0, movecode = 0;
    bool hasLeader = false;
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        case sym::kAttitude: ReadAttitude(at, selector, &unit->heading, &unit->pitch, &unit->roll); break;
        case sym::kLeader:
            leader = ReadUid(at, selector);
            hasLeader = true;
            break;
        case sym::kIgnored: Evaluate(at, selector); break;
        case sym::kBand: band = ReadBand(at, selector); break;
        case sym::kSide: side = Evaluate(at, selector); break;
        case sym::kShape: shape = Evaluate(at, selector); break;
        case sym::kItemType: type = Evaluate(at, selector); break;
        case sym::kMovecode: movecode = Evaluate(at, selector); break;
        case sym::kUid: uid = ReadUid(at, selector); break;
        // Only the selector-0 reading attaches the trigger, so a group's trigger belongs to its
        // first unit and the other members step over it.
        case bfsym::kTrigger:
            if (selector == 0)
                ReadTrigger(at, unit);
            else
                SkipValue(at);
            break;
        case sym::kSpeed: unit->speed = wrap::S16(Evaluate(at, selector)); break;
        default: BattlefieldFatal(bfline::kGroundFormSymbol);
        }
    }
    if (type < 0 || type > kLastItemType) BattlefieldFatal(bfline::kItemTypeRange);
    if (movecode < 0 || movecode > kLastMovecode) BattlefieldFatal(bfline::kMovecodeRange);
    // With no band given, side values whose low two bits are 1 (1, 5, ...) go to one ground band
    // and all other sides to the other.
    if (band == kNoUid) band = (side & 3) == 1 ? kBandGroundSide1 : kBandGroundOther;
    if (uid == kNoUid) uid = NextUID(band);
    unit->SetUid(uid);
    unit->SetSide(static_cast<uint8_t>(side));
    unit->itemType = &ItemTypeOf(type);
    // Shape 0, given or left unset, means the item type's own shape.
    if (shape == 0) shape = unit->itemType->shape;
    WantShape(shape);
    unit->shape = static_cast<int16_t>(shape);
    unit->SetMovecode(static_cast<uint8_t>(movecode));
    unit->thinkDelay = 0;
    // A leader is needed at once: it must be loaded already.
    unit->leader = nullptr;
    if (hasLeader) {
        Item* item = ItemByUID(leader);
        if (item == nullptr || item->TypeCode() != item_type::kGroundItem) BattlefieldFatal(bfline::kLeaderNotLoaded);
        unit->leader = static_cast<GroundItem*>(item);
    }
    unit->nextWingman = nullptr;
    return hasLeader;
}

// The first unit of a group: if its block names a leader it joins that leader's formation like any
// follower; otherwise it heads a new formation at the group's position.
GroundItem* BattleField::MakeGroundLeader(BfCursor& at, const GroundGroupDef& group) {
    Held<GroundItem> unit(new GroundItem);
    ClearGroupMember(unit.get(), kGroundSpeed);
    bool hasLeader = ReadGroundUnit(at, 0, unit.get());
    if (hasLeader) {
        FormationItem* leader = unit->leader;
        JoinGroundFormation(unit.get(), leader, group);
        return unit.Release();
    }
    // Registered before positioning; the first item the load registers sets firstUid.
    RegisterNew(unit.get());
    if (firstUid == kNoUid) firstUid = unit->Uid();
    unit->waypoint = RoutePoint(group.route);
    unit->formationPosition = 0;
    SetFormationType(unit.get(), group.formation);
    // A copy, since SetItemPosition may rewrite its height and the group is passed as const.
    PositionSpec where = group.position;
    SetItemPosition(unit.get(), &where, true);
    GroundItem* placed = unit.Release();
    // Aimed after placement, so the angle toward its first route point is taken from its final
    // position.
    if (placed->pitch == kNotGiven) AimGroundUnit(placed);
    AddToGroundList(placed);
    JoinGunList(placed);
    return placed;
}

GroundItem* BattleField::MakeGroundFollower(BfCursor& at, uint8_t selector, GroundItem* previous,
                                            const GroundGroupDef& group) {
    Held<GroundItem> unit(new GroundItem);
    ClearGroupMember(unit.get(), kGroundSpeed);
    ReadGroundUnit(at, selector, unit.get());
    JoinGroundFormation(unit.get(), previous, group);
    return unit.Release();
}

// Appends the unit at the end of the formation that other belongs to: with kMemberStep as s, the
// head sits at position 0 and followers get s, 2s, 3s and so on.
void BattleField::JoinGroundFormation(GroundItem* unit, FormationItem* other, const GroundGroupDef& group) {
    if (other->leader != nullptr) other = other->leader;
    FormationItem* last = other;
    // A chain longer than kMaxChain is fatal, which also ends the walk on a looped chain.
    for (int steps = 0; last->nextWingman != nullptr; ++steps) {
        if (steps == kMaxChain) BattlefieldFatal(bfline::kLeaderNotLoaded);
        last = last->nextWingman;
    }
    last->nextWingman = unit;
    // Every member points at the head, not at the wingman in front of it.
    unit->leader = last->leader != nullptr ? last->leader : last;
    unit->formationPosition = static_cast<uint8_t>(last->formationPosition + kMemberStep);
    // A definition block with a fixed UID: the others take the band's next.
    if (ItemByUID(unit->Uid()) != nullptr) unit->SetUid(NextUID(UIDbandOf(unit->Uid())));
    RegisterNew(unit);
    unit->waypoint = RoutePoint(group.route);
    SetFormationType(unit, group.formation);
    // Followers copy the head's angles here, before GroundSlot places them.
    if (unit->pitch == kNotGiven) AimGroundUnit(unit);
    // Followers never use the group position: their place comes from the formation slot.
    GroundSlot(unit);
    AddToGroundList(unit);
    JoinGunList(unit);
}

// All three coordinates are marked known, so the position is applied at once and never waits on a
// reference.
void BattleField::GroundSlot(GroundItem* unit) {
    SlotPoint slot = GroundFormationSlot(unit);
    PositionSpec where;
    where.x = slot.x;
    where.y = slot.y;
    where.z = slot.z;
    where.known = PositionSpec::kAllKnown;
    SetItemPosition(unit, &where, true);
}

// Roll defaults to 0. A member behind the head takes the head's heading and pitch; otherwise the
// unit faces its first route point, and with no route keeps the angles it has.
void BattleField::AimGroundUnit(GroundItem* unit) {
    if (unit->roll == kNotGiven) unit->roll = 0;
    if (unit->formationPosition != 0 && unit->leader != nullptr) {
        unit->pitch = unit->leader->pitch;
        unit->heading = unit->leader->heading;
        return;
    }
    Waypoint* first = unit->waypoint;
    if (first == nullptr) return;
    int32_t x, y, z;
    WaypointPosition(first, &x, &y, &z);
    RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(x, unit->x), wrap::Sub32(y, unit->y), wrap::Sub32(z, unit->z));
    unit->heading = r.heading;
    unit->pitch = r.pitch;
}
