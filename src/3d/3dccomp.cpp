// Composites, launchers and attachment points: the walk over a composite's
// part records, the launcher records of a shape and of an item's parts,
// and their positions in the world.
#include <algorithm>

#include "3d/3dclocal.h"
#include "3d/items.h"
#include "3d/viewsel.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/maths.h"

using namespace shaperun;
using namespace shapeop;

namespace {

constexpr int kLinePosOpcode = 4719;
constexpr int kLinePosOther = 4740;
constexpr int kLineCountOpcode = 4234;
constexpr int kLineCountOther = 4249;
constexpr int kLineSlot = 5042;

constexpr uint8_t kVitalPart = 0x40;
constexpr int16_t kMarkerShapeA = 120;
constexpr int16_t kMarkerShapeB = 124;

// A fault of a shape's launcher list, told against the shape's file. The
// file is put in hand only here: the lists are read many times a tick
// (every contact point of every aircraft), and a clean read needs none.
[[noreturn]] void RefuseLauncherList(int16_t number, int line, const char* what) {
    DataFileInHand inHand(ShapeManager::FileOf(number));
    RefuseFileInHand(kWhere, line, what);
}

// The object matrix of an attitude. The last one is kept: an item's contact
// points are placed one after another at the same attitude, several times a
// step, and the matrix is the same for each.
const Matrix3& AttitudeMatrix(uint16_t h, uint16_t p, uint16_t r) {
    static struct {
        uint16_t h = 0, p = 0, r = 0;
        Matrix3 m = FixedMath::ObjectMatrix(0, 0, 0);
    } last;
    if (h != last.h || p != last.p || r != last.r) last = {h, p, r, FixedMath::ObjectMatrix(h, p, r)};
    return last.m;
}

// The launcher record at c (its kind byte), c stepped past it; null where
// the list ends. A malformed record is fatal with the caller's lines.
const uint8_t* NextLauncher(int16_t number, const ShapeHeader* shape, const uint8_t*& c, int lineOpcode,
                            int lineOther) {
    if (!shape->InCode(c)) return nullptr;  // the list ends with the code
    uint8_t op = static_cast<uint8_t>(c[0] >> 1);
    if (!ValidOpcode(op)) RefuseLauncherList(number, lineOpcode, kLauncherNoOpcode);
    if (op == kReturn || op == kEnd) return nullptr;
    if (op != kLauncher) RefuseLauncherList(number, lineOther, kLauncherOther);
    const uint8_t* record = c + 1;
    c += kLauncherBytes;
    return record;
}

}  // namespace

// `drawbetween` records take their branch when lo <= depth < hi.
ShapeInterpreter::PartWalk ShapeInterpreter::PartsOf(const ShapeHeader* shape) {
    return {shape->At(shape->MainEntry()), shape, 0};
}

// The walk ends at the first instruction that is neither, and where the
// code ends: either way the cursor stands one byte past where it ended.
bool ShapeInterpreter::NextGroupPart(PartWalk& walk, int32_t depth, GroupPart& part) {
    const uint8_t*& cursor = walk.cursor;
    for (;;) {
        if (++walk.steps > kMaxSteps) RefuseFileInHand(kWhere, kLineRunaway, kRunsOnText);
        if (!walk.shape->InCode(cursor)) {
            ++cursor;
            return false;
        }
        uint8_t op = static_cast<uint8_t>(*cursor++ >> 1);
        if (op == kDrawBetween) {
            if (depth >= Long(cursor + 2) && depth < Long(cursor + 6)) cursor += SWord(cursor);
            else cursor += kShapeOpcodes[kDrawBetween].length;
            continue;
        }
        if (op != kGroup) return false;
        part = GroupPart{SWord(cursor), Long(cursor + 2), SWord(cursor + 6), Long(cursor + 8), cursor[12]};
        cursor += kShapeOpcodes[kGroup].length;
        return true;
    }
}

// The n-th record of the shape's launcher list (its kind byte), or null
// when the list is missing or ends first; a malformed list is fatal with
// the caller's lines.
const uint8_t* ShapeInterpreter::LauncherRecord(int16_t number, ShapeHeader* shape, int32_t n, int lineOpcode,
                                                int lineOther) {
    if (shape->LauncherList() == 0) return nullptr;
    const uint8_t* c = shape->At(shape->LauncherList());
    for (int32_t k = 0;; ++k) {
        const uint8_t* record = NextLauncher(number, shape, c, lineOpcode, lineOther);
        if (record == nullptr || k == n) return record;
    }
}

int32_t ShapeInterpreter::LauncherCount(int16_t number) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    if (shape->LauncherList() == 0) return 0;
    int32_t k = 0;
    for (const uint8_t* c = shape->At(shape->LauncherList()); shape->InCode(c); c += kLauncherBytes, ++k) {
        uint8_t op = static_cast<uint8_t>(c[0] >> 1);
        if (!ValidOpcode(op)) RefuseLauncherList(number, kLineCountOpcode, kLauncherNoOpcode);
        if (op == kReturn || op == kEnd) return k;
        if (op != kLauncher) RefuseLauncherList(number, kLineCountOther, kLauncherOther);
    }
    return k;  // the list ends with the code
}

// For a composite: the first launcher of its n-th part that has a list.
const uint8_t* ShapeInterpreter::GetLauncherPos(int16_t number, int32_t n) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    if (shape->ShapeClass() != kShapeComposite) return LauncherRecord(number, shape, n, kLinePosOpcode, kLinePosOther);
    if (shape->ShapeType() <= 1) AnimDataSize(number);
    if (CodeLength(shape) <= shapefile::kCodeStart) return nullptr;
    PartWalk cursor = PartsOf(shape);
    GroupPart part{};
    for (int32_t k = 0; NextGroupPart(cursor, 0, part);) {
        ShapeHeader* p = PartShape(part.shape);
        if (p->LauncherList() == 0) continue;
        if (k++ == n) return LauncherRecord(part.shape, p, 0, kLinePosOpcode, kLinePosOther);
    }
    return nullptr;
}

// The item's position plus the launcher's offset (in the shape's units,
// raised by its class shift) turned by the item's attitude, plus the part's
// offset when given.
void ShapeInterpreter::LauncherPosition(const ShapeItem* item, const uint8_t* record, int32_t shift, int32_t& x,
                                        int32_t& y, int32_t& z, const Vector3* partOffset) {
    x = item->x;
    y = item->y;
    z = item->z;
    if (record != nullptr) {
        uint8_t code = item->TypeCode();
        uint16_t h = code >= item_type::kHeadingItem ? static_cast<const HeadingItem*>(item)->heading : 0;
        uint16_t p = code >= item_type::kPitchItem ? static_cast<const PitchItem*>(item)->pitch : 0;
        uint16_t r = code >= item_type::kAttitudeItem ? static_cast<const AttitudeItem*>(item)->roll : 0;
        unsigned s = static_cast<unsigned>(shift);
        Vector3 v{wrap::Shl32(SWord(record + 1), s), wrap::Shl32(SWord(record + 3), s), wrap::Shl32(SWord(record + 5), s)};
        int32_t e = FixedMath::RotateScaled(AttitudeMatrix(h, p, r), v);
        x = wrap::Add32(x, ShiftBy(v.x, kFixedShift - e));
        y = wrap::Add32(y, ShiftBy(v.y, kFixedShift - e));
        z = wrap::Add32(z, ShiftBy(v.z, kFixedShift - e));
    }
    if (partOffset != nullptr) {
        x = wrap::Add32(x, partOffset->x);
        y = wrap::Add32(y, partOffset->y);
        z = wrap::Add32(z, partOffset->z);
    }
}

namespace {

int32_t ClassShift(const ShapeHeader* shape) { return 2 * std::min<int32_t>(shape->ShapeClass(), 2); }

// The shape whose launchers stand for the item: the player's aircraft in
// the cockpit (or the sight) view uses its cockpit shape.
int16_t LauncherShapeOf(const ShapeItem* item) {
    if (item->TypeCode() != item_type::kAircraft || item != g_ViewSelector.GetOwnItem()) return item->shape;
    const ItemType* type = static_cast<const Aircraft*>(item)->itemType;
    if (type == nullptr) return item->shape;
    if (g_ViewSelector.IsCockpitView())
        return static_cast<int16_t>(type->cockpitShapes[g_ViewSelector.viewMode == ViewSelector::kCockpitMode1 ? 0 : 1]);
    if (g_ViewSelector.viewMode == ViewSelector::kSightMode) return static_cast<int16_t>(type->cockpitShapes[0]);
    return item->shape;
}

}  // namespace

uint8_t* ShapeInterpreter::LauncherWorldPos(ShapeItem* item, int32_t filter, int32_t n, int32_t& x, int32_t& y,
                                            int32_t& z) {
    x = item->x;
    y = item->y;
    z = item->z;
    ShapeHold hold;
    int16_t number = LauncherShapeOf(item);
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    StateView state = ItemState(item);
    Vector3 offset{};
    const Vector3* partOffset = nullptr;
    if (shape->ShapeClass() == kShapeComposite) {
        if (!shape->FlagBit() || CodeLength(shape) <= shapefile::kCodeStart) return nullptr;
        PartWalk cursor = PartsOf(shape);
        GroupPart part{};
        ShapeHeader* chosen = nullptr;
        uint32_t at = 0;
        for (int32_t k = 0; chosen == nullptr && NextGroupPart(cursor, 0, part);) {
            ShapeHeader* p = PartShape(part.shape);
            uint32_t size = TypeEntry(p->ShapeType()).size;
            StateView slice = state.Slice(at, size);
            at += size;
            const uint8_t* first = LauncherRecord(part.shape, p, 0, kLinePosOpcode, kLinePosOther);
            if (first == nullptr || slice.p == nullptr || slice.Damage() != 0) continue;
            if (HighKind(first[0]) == launcher::kContact) continue;
            if (filter != launcher::kAnyKind && HighKind(first[0]) != filter) continue;
            if (k++ != n) continue;
            chosen = p;
            number = part.shape;
            state = slice;
            offset = Vector3{part.x, part.y, part.z};
        }
        if (chosen == nullptr) return nullptr;
        shape = chosen;
        partOffset = &offset;
        n = 0;
    }
    const uint8_t* record = nullptr;
    uint8_t* result = nullptr;
    if (n >= 0 && n < (state.U8(0) & anim::kLauncherCountMask) && state.Damage() == 0)
        record = LauncherRecord(number, shape, n, kLinePosOpcode, kLinePosOther);
    if (record != nullptr && HighKind(record[0]) != launcher::kContact && HighKind(record[0]) != launcher::kAttachment) {
        if (n >= anim::kSlotCount) FatalLine(kWhere, kLineSlot);
        uint32_t slot = static_cast<uint32_t>(anim::kFirstSlot + anim::kSlotSize * n);
        if (state.Has(slot, anim::kSlotSize)) result = state.p + slot;
        if (result != nullptr && filter != launcher::kAnyKind && HighKind(result[anim::kSlotKind]) != filter) {
            return nullptr;  // the position stays the item's
        }
        if (result == nullptr) record = nullptr;
    }
    LauncherPosition(item, record, ClassShift(shape), x, y, z, partOffset);
    return result;
}

void ShapeInterpreter::ContactPointPos(ShapeItem* item, int32_t n, int32_t& x, int32_t& y, int32_t& z) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(item->shape);
    // One walk over the list to the n-th contact point (every step reads
    // every contact point of every aircraft).
    const uint8_t* record = nullptr;
    if (n >= 0 && shape->LauncherList() != 0) {
        const uint8_t* c = shape->At(shape->LauncherList());
        for (int32_t k = 0; (record = NextLauncher(item->shape, shape, c, kLinePosOpcode, kLinePosOther)) != nullptr;)
            if (HighKind(record[0]) == launcher::kContact && k++ == n) break;
    }
    LauncherPosition(item, record, ClassShift(shape), x, y, z, nullptr);
}

// Walks the item's composite parts at depth 0 with each part's slice of
// the item's state; the visitor returns true to stop.
template <typename Visit>
bool ShapeInterpreter::WalkParts(ShapeItem* item, Visit visit) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(item->shape);
    if (shape->ShapeClass() != kShapeComposite || CodeLength(shape) <= shapefile::kCodeStart) return false;
    StateView state = ItemState(item);
    PartWalk cursor = PartsOf(shape);
    GroupPart part{};
    uint32_t at = 0;
    for (int32_t k = 0; NextGroupPart(cursor, 0, part); ++k) {
        uint32_t size = TypeEntry(PartShape(part.shape)->ShapeType()).size;
        if (visit(k, part, state.Slice(at, size))) return true;
        at += size;
    }
    return false;
}

uint8_t* ShapeInterpreter::GetGroupPart(ShapeItem* item, int32_t n, int16_t& shape, int32_t& x, int32_t& y,
                                        int32_t& z) {
    shape = item->shape;
    x = item->x;
    y = item->y;
    z = item->z;
    ShapeHold hold;
    if (g_ShapeManager.GetShape(item->shape)->ShapeClass() != kShapeComposite) return item->animData;
    uint8_t* found = nullptr;
    WalkParts(item, [&](int32_t k, const GroupPart& part, const StateView& slice) {
        if (k != n) return false;
        shape = part.shape;
        x = wrap::Add32(x, part.x);
        y = wrap::Add32(y, part.y);
        z = wrap::Add32(z, part.z);
        found = slice.p;
        return true;
    });
    return found;
}

// A composite: the offset of its n-th vital part still standing. A ground
// unit: the offset to the n-th unit still standing of the unit and the
// units following it. Any other item stands at its own position.
bool ShapeInterpreter::LivePartOffset(ShapeItem* item, int32_t n, int32_t& x, int32_t& y, int32_t& z) {
    x = y = z = 0;
    ShapeHold hold;
    if (g_ShapeManager.GetShape(item->shape)->ShapeClass() == kShapeComposite) {
        int32_t k = 0;
        return WalkParts(item, [&](int32_t, const GroupPart& part, const StateView& slice) {
            if ((part.flags & kVitalPart) == 0 || slice.Damage() == anim::kDestroyedState || k++ != n) return false;
            x = part.x;
            y = part.y;
            z = part.z;
            return true;
        });
    }
    if (item->TypeCode() != item_type::kGroundItem) return item->RepairCount() == 0;
    int32_t k = 0;
    int32_t steps = 0;
    for (const FormationItem* f = static_cast<const FormationItem*>(item); f != nullptr && steps < kMaxChain;
         f = f->nextWingman, ++steps) {
        if (f->RepairCount() != 0 || k++ != n) continue;
        x = wrap::Sub32(f->x, item->x);
        y = wrap::Sub32(f->y, item->y);
        z = wrap::Sub32(f->z, item->z);
        return true;
    }
    return false;
}

bool ShapeInterpreter::NearestMarkerPart(ShapeItem* item, int32_t px, int32_t py, int32_t pz, int32_t& x, int32_t& y,
                                         int32_t& z, uint16_t& heading) {
    bool found = false;
    int32_t best = 0;
    WalkParts(item, [&](int32_t, const GroupPart& part, const StateView&) {
        if (part.shape != kMarkerShapeA && part.shape != kMarkerShapeB) return false;
        int32_t wx = wrap::Add32(item->x, part.x), wy = wrap::Add32(item->y, part.y), wz = wrap::Add32(item->z, part.z);
        RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(wx, px), wrap::Sub32(wy, py), wrap::Sub32(wz, pz));
        if (found && r.range >= best) return false;
        found = true;
        best = r.range;
        x = wx;
        y = wy;
        z = wz;
        heading = r.heading;
        return false;
    });
    return found;
}

int32_t ShapeInterpreter::VitalPartsDestroyed(ShapeItem* item) {
    int32_t vital = 0;
    bool standing = false;
    WalkParts(item, [&](int32_t, const GroupPart& part, const StateView& slice) {
        if ((part.flags & kVitalPart) == 0) return false;
        ++vital;
        if (slice.Damage() != anim::kDestroyedState) standing = true;
        return false;
    });
    return standing ? 0 : vital;
}
