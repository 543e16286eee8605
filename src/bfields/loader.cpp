// The battlefield loader's positional constructs: positions, relative
// offsets and intercepts, static items, routes and route points, and how
// an item takes its position (at once, or when the item it is relative to
// is registered).
#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/world.h"
#include "H/wrap.h"
#include "ai/gunai.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "movecode/automove.h"

namespace {

namespace sym {
inline constexpr uint8_t kRoutePoint = 28;
inline constexpr uint8_t kRef = 29;
inline constexpr uint8_t kAt = 30;
inline constexpr uint8_t kAt31 = 31;
inline constexpr uint8_t kRel = 32;
using bfsym::kBand;
using bfsym::kShape;
inline constexpr uint8_t kX = 42;
inline constexpr uint8_t kY = 43;
inline constexpr uint8_t kZ = 44;
inline constexpr uint8_t kAction = 54;
inline constexpr uint8_t kHeading = 56;
inline constexpr uint8_t kPitch = 57;
inline constexpr uint8_t kDistance = 58;
inline constexpr uint8_t kHeading59 = 59;
inline constexpr uint8_t kPitch60 = 60;
inline constexpr uint8_t kRoll = 61;
inline constexpr uint8_t kRef63 = 63;
using bfsym::kSpeed;
inline constexpr uint8_t kIntercept = 87;
inline constexpr uint8_t kPercent = 88;
}  // namespace sym

// Distances beyond these are divided before they are multiplied.
inline constexpr int32_t kRelPercentLimit = 100000;
inline constexpr int32_t kSteerPercentLimit = 1000000;
// Halve's bound on a distance before it meets a sine.
inline constexpr int32_t kHalvingLimit = 65536;

// Type codes from kPitchItem up are items with a heading and pitch, the only ones ReadRel and
// ReadAttitude take angles from.
bool HasAngles(const Item* item) { return item->TypeCode() >= item_type::kPitchItem; }

// Above the limit the distance is divided first, losing its last two digits: 50,000 at 30 gives
// 15,000, while 200,000 with limit 100,000 gives 2,000 * 30 = 60,000.
int32_t Percent(int32_t distance, int32_t percent, int32_t limit) {
    if (distance > limit) return wrap::Mul32(distance / 100, percent);
    return wrap::Mul32(distance, percent) / 100;
}

// Halves d toward zero until it is at most 65536 in magnitude; returns the
// shift that goes with the sine's 15 fraction bits.
int Halve(int32_t* d) {
    // For d = 300,000 the halvings give 150,000, 75,000 and 37,500, so the shift is 12 and Product
    // computes 37,500 * sine >> 12, the same scale as 300,000 * sine >> 15 with the low bits of d
    // dropped.
    int k = 0;
    while (*d > kHalvingLimit || *d < -kHalvingLimit) {
        *d /= 2;
        ++k;
    }
    return 15 - k;
}

// The position is the item's, measured from it.
void MeasureFrom(PositionSpec* where, uint16_t uid, Item* item) {
    where->refUid = uid;
    where->ref = item;
    LoadedPositionOf(item, &where->x, &where->y, &where->z);
    where->known = PositionSpec::kAllKnown;
}

// The 64-bit product is shifted right by shift and then cut to 32 bits.
int32_t Product(int32_t d, int16_t sine, int shift) {
    return static_cast<int32_t>(static_cast<uint32_t>(wrap::Sar64(int64_t{d} * sine, static_cast<unsigned>(shift))));
}

}  // namespace

// Waypoints give their position through WaypointPosition; every other item gives its own
// coordinates.
void LoadedPositionOf(Item* item, int32_t* x, int32_t* y, int32_t* z) {
    if (item->TypeCode() == item_type::kWaypoint) {
        WaypointPosition(static_cast<Waypoint*>(item), x, y, z);
        return;
    }
    *x = item->x;
    *y = item->y;
    *z = item->z;
}

// --- Operands ----------------------------------------------------------------------------------

uint16_t BattleField::ReadUid(BfCursor& at, uint8_t selector) {
    // Accepts 0 to kNoUid; kNoUid itself passes, and callers take it as no UID given.
    int32_t v = Evaluate(at, selector);
    if (v < 0 || v > kNoUid) BattlefieldFatal(bfline::kUidRange);
    return static_cast<uint16_t>(v);
}

uint16_t BattleField::ReadBand(BfCursor& at, uint8_t selector) {
    int32_t v = Evaluate(at, selector);
    // A band is only a value equal to one of the first kBandStarts - 1 entries of kBandTable; it
    // is returned unchanged.
    for (int i = 0; i < kBandStarts - 1; ++i)
        if (kBandTable[i] == v) return static_cast<uint16_t>(v);
    BattlefieldFatal(bfline::kNotABand);
}

void BattleField::RegisterNew(Item* item) {
    // A second item with a UID that is already registered stops the load.
    if (ItemByUID(item->Uid()) != nullptr) BattlefieldFatal(bfline::kUidTwice);
    RegisterItem(item);
}

void BattleField::WantShape(int32_t shape) {
    // Shapes 1 to 1022 only; shape n sets bit n & 31 of word n >> 5, so shape 70 sets bit 6 of
    // word 2.
    if (shape < 1 || shape > 1022) BattlefieldFatal(bfline::kShapeRange);
    wantedBits[shape >> 5] |= 1u << (shape & 31);
}

// --- Positions ----------------------------------------------------------------------------------

void BattleField::ReadPosition(BfCursor& at, PositionSpec* where, uint8_t selector) {
    // Elements apply in order onto the same spec, so later ones override earlier ones: a loaded
    // reference replaces all three coordinates, and an X, Y or Z element after it sets that
    // coordinate outright.
    NestingGuard guard(*this);
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        case sym::kRef:
        case sym::kRef63: {
            uint16_t uid = ReadUid(at, selector);
            Item* item = ItemByUID(uid);
            // A reference to an item not yet loaded leaves nothing known but keeps its UID, which
            // lets SetItemPosition defer the item until that UID is registered.
            if (item != nullptr) {
                MeasureFrom(where, uid, item);
            } else {
                where->refUid = uid;
                where->ref = nullptr;
                where->x = where->y = where->z = 0;
                where->known = 0;
            }
            break;
        }
        case sym::kAt:
        // A nested position writes into the same spec.
        case sym::kAt31: ReadPosition(at, where, selector); break;
        case sym::kRel: ReadRel(at, where, selector); break;
        case sym::kX: where->x = Evaluate(at, selector); where->known |= PositionSpec::kKnownX; break;
        case sym::kY: where->y = Evaluate(at, selector); where->known |= PositionSpec::kKnownY; break;
        case sym::kZ: where->z = Evaluate(at, selector); where->known |= PositionSpec::kKnownZ; break;
        default: BattlefieldFatal(bfline::kPositionSymbol);
        }
    }
}

void BattleField::ReadRel(BfCursor& at, PositionSpec* where, uint8_t selector) {
    // Heading and pitch add up over the elements, references included: a reference at heading
    // 0x4000 and a heading element of 0x1000 give 0x5000. A reference sets neither given flag, and
    // the first one becomes the origin only when the spec has no known coordinates and no
    // reference yet.
    NestingGuard guard(*this);
    uint16_t heading = 0, pitch = 0;
    bool headingGiven = false, pitchGiven = false;
    int32_t distance = 0;
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        case sym::kRef:
        case sym::kRef63: {
            uint16_t uid = ReadUid(at, selector);
            Item* item = ItemByUID(uid);
            if (item == nullptr || !HasAngles(item)) BattlefieldFatal(bfline::kRelReference);
            auto* a = static_cast<PitchItem*>(item);
            heading = static_cast<uint16_t>(heading + a->heading);
            pitch = static_cast<uint16_t>(pitch + a->pitch);
            if (where->known == 0 && where->refUid == kNoUid) MeasureFrom(where, uid, item);
            break;
        }
        // X, Y and Z here are offsets added to what the spec already holds.
        case sym::kX: where->x = wrap::Add32(where->x, Evaluate(at, selector)); break;
        case sym::kY: where->y = wrap::Add32(where->y, Evaluate(at, selector)); break;
        case sym::kZ: where->z = wrap::Add32(where->z, Evaluate(at, selector)); break;
        case sym::kHeading:
            heading = static_cast<uint16_t>(heading + Evaluate(at, selector));
            headingGiven = true;
            break;
        case sym::kPitch:
        case sym::kPitch60:
            pitch = static_cast<uint16_t>(pitch + Evaluate(at, selector));
            pitchGiven = true;
            break;
        case sym::kDistance: distance = Evaluate(at, selector); break;
        // Scales the distance read so far, so the distance element must come before it.
        case sym::kPercent: distance = Percent(distance, Evaluate(at, selector), kRelPercentLimit); break;
        // An intercept replaces the distance and both angles, discarding earlier heading and pitch
        // elements, but sets neither given flag.
        case sym::kIntercept: {
            RangeAngles r = ReadIntercept(at, selector);
            distance = r.range;
            heading = r.heading;
            pitch = r.pitch;
            break;
        }
        default: BattlefieldFatal(bfline::kRelSymbol);
        }
    }
    // With neither angle element given the distance is never applied, even if a reference or
    // intercept supplied angles.
    if (!headingGiven && !pitchGiven) return;
    int32_t d = distance;
    int shift = Halve(&d);
    // Pitch splits the distance into a vertical part (sine, added to y) and a horizontal part
    // (cosine), halved again before heading splits it into x (sine) and z (cosine). Without a
    // pitch element the whole distance is horizontal; without a heading element the horizontal
    // part is dropped.
    if (pitchGiven) {
        SinCosPair sc = Maths::SinCosCoarse(pitch);
        where->y = wrap::Add32(where->y, Product(d, sc.sin, shift));
        d = Product(d, sc.cos, shift);
        shift = Halve(&d);
    }
    if (headingGiven) {
        SinCosPair sc = Maths::SinCosCoarse(heading);
        where->x = wrap::Add32(where->x, Product(d, sc.sin, shift));
        where->z = wrap::Add32(where->z, Product(d, sc.cos, shift));
    }
}

// Exactly two elements, each a reference or a position; the result is the range and angles from
// the first end to the second. Both ends must be resolved, or both be unloaded references to the
// same UID.
RangeAngles BattleField::ReadIntercept(BfCursor& at, uint8_t selector) {
    NestingGuard guard(*this);
    if (ReadCount(at) != 2) BattlefieldFatal(bfline::kInterceptCount);
    PositionSpec ends[2];
    for (int i = 0; i < 2; ++i) {
        PositionSpec& e = ends[i];
        switch (at.Byte()) {
        case sym::kRef:
        case sym::kRef63: {
            e.refUid = ReadUid(at, selector);
            e.ref = ItemByUID(e.refUid);
            if (e.ref != nullptr) {
                LoadedPositionOf(e.ref, &e.x, &e.y, &e.z);
                e.known = PositionSpec::kAllKnown;
            }
            break;
        }
        case sym::kAt: ReadPosition(at, &e, selector); break;
        // The end that is wrong picks the fatal line.
        default: BattlefieldFatal(i == 0 ? bfline::kInterceptFirst : bfline::kInterceptSecond);
        }
    }
    bool bothKnown = ends[0].Resolved() && ends[1].Resolved();
    bool sameUnloaded = !ends[0].Resolved() && !ends[1].Resolved() && ends[0].refUid != kNoUid &&
                        ends[0].refUid == ends[1].refUid;
    if (!bothKnown && !sameUnloaded) BattlefieldFatal(bfline::kInterceptUnresolved);
    return Maths::RangeHeadingPitch(wrap::Sub32(ends[1].x, ends[0].x), wrap::Sub32(ends[1].y, ends[0].y),
                                    wrap::Sub32(ends[1].z, ends[0].z));
}

void BattleField::ReadAttitude(BfCursor& at, uint8_t selector, uint16_t* heading, uint16_t* pitch,
                               uint16_t* roll) {
    // All three angles start at 0 and each element sets its own outright; a reference or intercept
    // sets only the base added to heading and pitch elements read after it, so it must come first.
    // Roll takes no base.
    NestingGuard guard(*this);
    uint16_t baseHeading = 0, basePitch = 0;
    *heading = *pitch = *roll = 0;
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        case sym::kRef: {
            Item* item = ItemByUID(ReadUid(at, selector));
            if (item == nullptr || !HasAngles(item)) BattlefieldFatal(bfline::kAttitudeReference);
            baseHeading = static_cast<PitchItem*>(item)->heading;
            basePitch = static_cast<PitchItem*>(item)->pitch;
            break;
        }
        case sym::kHeading:
        case sym::kHeading59: *heading = static_cast<uint16_t>(baseHeading + Evaluate(at, selector)); break;
        case sym::kPitch60: *pitch = static_cast<uint16_t>(basePitch + Evaluate(at, selector)); break;
        case sym::kRoll: *roll = static_cast<uint16_t>(Evaluate(at, selector)); break;
        case sym::kIntercept: {
            RangeAngles r = ReadIntercept(at, selector);
            baseHeading = r.heading;
            basePitch = r.pitch;
            break;
        }
        default: BattlefieldFatal(bfline::kAttitudeSymbol);
        }
    }
}

// Returns true only when the item was placed at once with a height given as -1 to -600.
bool BattleField::SetItemPosition(Item* item, PositionSpec* where, bool linkToGrid) {
    item->x = where->x;
    item->y = where->y;
    item->z = where->z;
    uint16_t ref = where->refUid & Item::kUidMask;
    // Waypoints never join the grid; an unresolved one with a reference waits for it, and one
    // without a reference keeps the coordinates given.
    if (item->TypeCode() == item_type::kWaypoint) {
        if (!where->Resolved() && ref != kNoUid) AddForwardRef(item, ref, false);
        return false;
    }
    // Any other item with an unresolved position needs a reference; it takes its place when that
    // item is registered and, with linkToGrid, is put in awaitingGrid until then.
    if (!where->Resolved()) {
        if (ref == kNoUid) BattlefieldFatal(bfline::kUnresolvedPosition);
        AddForwardRef(item, ref, linkToGrid);
        if (linkToGrid) awaitingGrid.insert(item);
        return false;
    }
    // The ground's height is read before the grid links the item: a read
    // that stops the load leaves the item with its reader alone.
    const int32_t given = where->y;
    // A negative height is measured up from the ground: with ground altitude 1,000 and y = -50,
    // the item stands at 1,050.
    if (given < 0) {
        where->y = wrap::Sub32(GroundAltitude::AltitudeAt(item->x, item->y, item->z), given);
        item->y = where->y;
    }
    if (linkToGrid && grid != nullptr) grid->AddToSector(static_cast<ShapeItem*>(item));
    return given < 0 && given >= -600;
}

// --- Static items ------------------------------------------------------------------------------

void BattleField::ReadItemList(BfCursor& at) {
    NestingGuard guard(*this);
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        // Every element of the list must be a static item.
        if (at.Byte() != bfsym::kStaticItem) BattlefieldFatal(bfline::kItemListElement);
        ReadStaticItem(at);
    }
}

void BattleField::ReadStaticItem(BfCursor& at) {
    NestingGuard guard(*this);
    Held<ShapeItem> item(new ShapeItem);
    item->x = item->y = item->z = 0;
    item->shape = 0;
    PositionSpec where, aim;
    uint16_t band = kBandStaticItems, uid = kNoUid, heading = 0;
    int32_t shape = 0;
    bool headingGiven = false, aimed = false, triggered = false;
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        // The aim point is only used to derive the heading.
        case sym::kRef:
            at.Byte();  // the aim's own position symbol
            ReadPosition(at, &aim, kNoSelector);
            aimed = true;
            break;
        case sym::kAt: ReadPosition(at, &where, kNoSelector); break;
        case sym::kBand: band = ReadBand(at, kNoSelector); break;
        case sym::kShape: shape = Evaluate(at, kNoSelector); break;
        case sym::kHeading:
        case sym::kHeading59:
            heading = static_cast<uint16_t>(Evaluate(at, kNoSelector));
            headingGiven = true;
            break;
        case sym::kRef63: uid = ReadUid(at, kNoSelector); break;
        case bfsym::kTrigger:
            ReadTrigger(at, item.get());
            triggered = true;
            break;
        default: BattlefieldFatal(bfline::kStaticSymbol);
        }
    }
    // The heading comes from the line to the aim point, which needs both positions resolved, or
    // both unresolved with the same reference; a line straight up gives no heading, so any heading
    // element read before stays.
    if (aimed) {
        bool same = !where.Resolved() && !aim.Resolved() && where.refUid == aim.refUid;
        if (!(where.Resolved() && aim.Resolved()) && !same) BattlefieldFatal(bfline::kUnresolvedAim);
        RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(aim.x, where.x), wrap::Sub32(aim.y, where.y),
                                                 wrap::Sub32(aim.z, where.z));
        if (r.pitch != kStraightUp) {
            heading = r.heading;
            headingGiven = true;
        }
    }
    if (uid == kNoUid) uid = NextUID(band);
    // A static item must name a shape; there is no default.
    if (shape == 0) BattlefieldFatal(bfline::kNoShape);
    WantShape(shape);
    item->SetUid(uid);
    item->shape = static_cast<int16_t>(shape);
    // The heading lives in the shape state of shapes that turn.
    if (headingGiven && g_ShapeInterpreter.NewAnimData(item.get(), 0) == 3) {
        // Low byte in animData[1], high byte in animData[2].
        item->animData[1] = static_cast<uint8_t>(heading);
        item->animData[2] = static_cast<uint8_t>(heading >> 8);
    }
    // From here the grid or the list of items awaiting their reference
    // owns the item.
    SetItemPosition(item.get(), &where, true);
    ShapeItem* placed = item.Release();
    RegisterNew(placed);
    if (firstUid == kNoUid) firstUid = uid;
    // Loaded during a flight: its proximity trigger joins the flight's
    // rings, as the gun list took those of the mission's start.
    if (triggered && g_GunList != nullptr) g_GunList->Add(placed);
}

// --- Routes ---------------------------------------------------------------------------------------

uint16_t BattleField::ReadRoute(BfCursor& at) {
    NestingGuard guard(*this);
    uint8_t next = at.Peek();
    // A route given by reference returns that UID without building any points.
    if (next == sym::kRef63 || next == sym::kRef) {
        at.Byte();
        return ReadUid(at, kNoSelector);
    }
    // previous tracks the last point linked so far, so each new point is chained after it.
    uint16_t first = kNoUid, previous = kNoUid;
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        case sym::kRoutePoint: previous = ReadRoutePoint(at, previous); break;
        // A nested route is linked after the point before it, then its chain is followed to its
        // last point, and a route point read right after it continues from there.
        case bfsym::kRoute: {
            uint16_t nested = ReadRoute(at);
            Item* nestedFirst = ItemByUID(nested);
            auto* prev = static_cast<Waypoint*>(ItemByUID(previous));
            if (prev != nullptr && nestedFirst != nullptr && nestedFirst->TypeCode() == item_type::kWaypoint)
                prev->next = static_cast<Waypoint*>(nestedFirst);
            if (first == kNoUid) first = nested;
            // On from the nested route's last point.
            auto* last = static_cast<Waypoint*>(nestedFirst);
            if (last != nullptr && last->TypeCode() == item_type::kWaypoint) {
                // Bounded by kUidCount steps, so a looped chain cannot stop the walk from ending.
                for (int steps = 0; last->next != nullptr && steps < kUidCount; ++steps) last = last->next;
                previous = last->Uid();
            }
            previous = ReadRoutePoint(at, previous);
            break;
        }
        default: BattlefieldFatal(bfline::kRouteElement);
        }
        // Set after the first element only: a route that opens with a point is added here; one
        // that opens with a nested route takes that route's start as first and is not added here.
        if (first == kNoUid) {
            first = previous;
            AddRoute(first);  // the route's points are freed with it from here on
        }
    }
    return first;
}

// Builds one point chained after previous, or links a named existing point; returns its UID either
// way.
uint16_t BattleField::ReadRoutePoint(BfCursor& at, uint16_t previous) {
    NestingGuard guard(*this);
    auto* prev = static_cast<Waypoint*>(ItemByUID(previous));
    if (prev != nullptr && prev->TypeCode() != item_type::kWaypoint) prev = nullptr;
    // A named point is linked after the previous one, not built; a UID naming nothing or a
    // non-waypoint is still returned, unlinked.
    if (at.Peek() == sym::kRef63) {
        at.Byte();
        uint16_t uid = ReadUid(at, kNoSelector);
        Item* named = ItemByUID(uid);
        if (named != nullptr && named->TypeCode() == item_type::kWaypoint) {
            auto* point = static_cast<Waypoint*>(named);
            if (prev != nullptr) prev->next = point;
            point->previous = prev;
        }
        return uid;
    }
    Held<Waypoint> point(new Waypoint);
    point->x = point->y = point->z = 0;
    point->next = point->previous = nullptr;
    point->desiredSpeed = 0;
    point->time = 0;
    point->action = 0;
    point->rangeValue = 0;
    point->reference = nullptr;
    PositionSpec where;
    uint16_t uid = kNoUid, relative = kNoUid;
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        // The point's reference item, linked by UID so it may be loaded later.
        case sym::kRef: relative = ReadUid(at, kNoSelector); break;
        case sym::kAt: ReadPosition(at, &where, kNoSelector); break;
        case sym::kAction: point->action = static_cast<uint8_t>(Evaluate(at, kNoSelector)); break;
        // Distance and percent share rangeValue; a percent is stored negated and turned into a
        // distance once the point's position is known, and whichever element comes last wins.
        case sym::kDistance: point->rangeValue = Evaluate(at, kNoSelector); break;
        case sym::kRef63: uid = ReadUid(at, kNoSelector); break;
        case bfsym::kTrigger:
            ReadTrigger(at, point.get());
            point->SetDestroyed(true);  // bit 13: arrival not yet announced
            break;
        case bfsym::kDelay: point->time = ReadTime(at); break;
        case sym::kSpeed: point->desiredSpeed = wrap::S16(Evaluate(at, kNoSelector)); break;
        case sym::kPercent: point->rangeValue = wrap::Neg32(Evaluate(at, kNoSelector)); break;
        default: BattlefieldFatal(bfline::kRoutePointSymbol);
        }
    }
    if (uid == kNoUid) uid = NextUID(kBandRoutePoints);
    point->SetUid(uid);
    SetItemPosition(point.get(), &where, false);
    if (relative != kNoUid) LinkByUID(&point->reference, relative);
    // With the previous point 10,000 away, a percent of 25 gives 2,500; with no previous point the
    // value is 0.
    if (point->rangeValue < 0) {
        int32_t p = wrap::Neg32(point->rangeValue);
        point->rangeValue = 0;
        if (prev != nullptr) {
            RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(point->x, prev->x), wrap::Sub32(point->y, prev->y),
                                                     wrap::Sub32(point->z, prev->z));
            point->rangeValue = Percent(r.range, p, kSteerPercentLimit);
        }
    }
    // Registered before it is linked into the chain, so a duplicate UID stops the load before prev
    // changes.
    RegisterNew(point.get());
    Waypoint* placed = point.Release();
    if (prev != nullptr) prev->next = placed;
    placed->previous = prev;
    placed->next = nullptr;
    return uid;
}
