// The per-item shape state: its size and start values by shape type, the
// copies the draw tree takes of it, the player's larger block, and the
// smoke trails whose slots it holds.
//
// Every item with a shape owns a block of shape state whose size and start
// values follow from its shape type; a composite's block is its parts'
// blocks one after the other, in the order of the part records.
#include <algorithm>
#include <cstring>
#include <new>

#include "3d/3dclocal.h"
#include "3d/items.h"
#include "bfields/itemtype.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/maths.h"

using namespace shaperun;
using namespace shapeop;

namespace {

constexpr int kLineTooManyLaunchers = 4448;
constexpr int kLineOneLauncher = 4459;
constexpr int kLineLaunchOpcode = 4616;
constexpr int kLineFifthWeapon = 4660;
constexpr int kLineLaunchOther = 4667;
constexpr int kLineNotAircraft = 6244;

using launcher::kBombWeight;
constexpr uint16_t kTrailLife = 40;
constexpr uint16_t kWord91Kept = 0xF000;
constexpr uint8_t kStartRounds15 = 200;
constexpr uint16_t kStartFallDelay = 10;
constexpr uint16_t kBreakChance = 60000;

}  // namespace

StateView ItemState(const ShapeItem* item) {
    if (item == nullptr || item->animData == nullptr) return {};
    return {item->animData, AnimBlockSize(item->animData)};
}

// A part is drawn as a single shape: a composite part (which might even
// name its own composite) would never end.
ShapeHeader* ShapeInterpreter::PartShape(int16_t number) {
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    if (shape->ShapeClass() == kShapeComposite)
        RefuseDataFile(kWhere, kLineComposite, ShapeManager::FileOf(number),
                       "it is a composite, where a single shape is wanted (a part of a composite)");
    return shape;
}

int32_t ShapeInterpreter::AnimDataSize(int16_t number) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    if (shape->ShapeClass() != kShapeComposite) return TypeEntry(shape->ShapeType()).size;
    if (shape->ShapeType() > 1) return shape->ShapeType();
    DataFileInHand inHand(ShapeManager::FileOf(number));  // a walk over its parts that runs on
    return CompositeSize(shape);
}

// The sum of the parts' sizes, kept in the header's type word when it fits
// there; the launcher word then marks where the part list ends when a part
// has launchers.
int32_t ShapeInterpreter::CompositeSize(ShapeHeader* shape) {
    if (CodeLength(shape) <= shapefile::kCodeStart) return 0;
    PartWalk cursor = PartsOf(shape);
    GroupPart part{};
    int32_t sum = 0;
    bool launchers = false;
    while (NextGroupPart(cursor, 0, part)) {
        ShapeHeader* p = PartShape(part.shape);
        sum += TypeEntry(p->ShapeType()).size;
        if (p->LauncherList() != 0) launchers = true;
    }
    if (launchers) shape->SetLauncherList(static_cast<uint16_t>(cursor.cursor - 1 - shape->Bytes()));
    if (sum <= UINT16_MAX) shape->SetShapeType(static_cast<uint16_t>(sum));
    return sum;
}

int32_t ShapeInterpreter::NewAnimData(ShapeItem* item, int32_t count) {
    ShapeHold hold;
    int32_t size = AnimDataSize(item->shape);
    item->ReleaseAnimData();
    item->animData = NewAnimBlock(static_cast<uint32_t>(size));
    InitAnimData(item, count);
    return size;
}

void ShapeInterpreter::InitAnimData(ShapeItem* item, int32_t count) {
    StateView state = ItemState(item);
    if (state.p == nullptr) return;
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(item->shape);
    if (shape->ShapeClass() != kShapeComposite) {
        int32_t load = InitPartState(item->shape, state.p, static_cast<int32_t>(state.n), count);
        if (load != 0 && item->TypeCode() == item_type::kAircraft) static_cast<Aircraft*>(item)->load = wrap::S16(load);
        return;
    }
    AnimDataSize(item->shape);
    bool launchers = false;
    uint32_t at = 0;
    GroupPart part{};
    PartWalk cursor = PartsOf(shape);
    while (CodeLength(shape) > shapefile::kCodeStart && NextGroupPart(cursor, 0, part)) {
        uint32_t size = TypeEntry(PartShape(part.shape)->ShapeType()).size;
        StateView slice = state.Slice(at, size);
        if (slice.p != nullptr) InitPartState(part.shape, slice.p, static_cast<int32_t>(slice.n), count);
        if (LauncherCount(part.shape) > 0) launchers = true;
        at += size;
    }
    shape->SetFlagBit(launchers);
}

int32_t ShapeInterpreter::InitPartState(int16_t number, uint8_t* state, int32_t room, int32_t count) {
    ShapeHold hold;
    ShapeHeader* shape = PartShape(number);
    DataFileInHand inHand(ShapeManager::FileOf(number));  // its launcher list's faults
    uint16_t type = shape->ShapeType();
    const AnimTypeEntry& entry = TypeEntry(type);
    StateView v{state, static_cast<uint32_t>(std::clamp<int32_t>(room, 0, entry.size))};
    int32_t load = 0;
    v.Set8(0, entry.byte0);
    switch (type) {
        case 1:
            InitLaunchers(shape, v, type, count, load);
            v.Set16(anim::kPartFields, 0);
            v.Set16(anim::kWord77, 0);
            v.Set8(anim::kTrailSlot, 0);
            v.Set16(anim::kWord91, v.U16(anim::kWord91) & kWord91Kept);
            break;
        case 5: v.Set16(anim::kWord108, 0); break;
        case 4:
        case 11:
        case 12:
        case 17: v.Set16(1, 0); break;
        case 6:
        case 16: v.Set8(1, 0); break;
        case 7: v.Set16(1, number == kRunnersShape || g_Maths.Random() > kBreakChance ? 0 : 1); break;
        case 8:
            v.Set8(1, 0);
            v.Set32(2, 0);
            v.Set16(6, kStartFallDelay);
            v.Set16(8, 0);
            break;
        case 10:
        case 13:
        case 14: InitLaunchers(shape, v, type, count, load); break;
        case 15:
            v.Set8(1, kStartRounds15);
            v.Set8(2, 0);
            break;
        default: break;
    }
    return load;
}

// The launcher list is checked whole and the count held against the
// type's slots before any slot is written.
void ShapeInterpreter::InitLaunchers(ShapeHeader* shape, const StateView& v, uint16_t type, int32_t count,
                                     int32_t& load) {
    int32_t k = 0;
    const uint8_t* list = shape->LauncherList() != 0 ? shape->At(shape->LauncherList()) : nullptr;
    for (const uint8_t* c = list; c != nullptr && shape->InCode(c); c += kLauncherBytes, ++k) {
        uint8_t op = static_cast<uint8_t>(c[0] >> 1);
        if (!ValidOpcode(op)) RefuseFileInHand(kWhere, kLineLaunchOpcode, kLauncherNoOpcode);
        if (op == kReturn || op == kEnd) break;
        if (op != kLauncher) RefuseFileInHand(kWhere, kLineLaunchOther, kLauncherOther);
        if (k >= anim::kSlotCount && HighKind(c[1]) != launcher::kContact && HighKind(c[1]) != launcher::kAttachment)
            RefuseFileInHand(kWhere, kLineFifthWeapon,
                             Formatted("its launcher list names a weapon past the %d slots", anim::kSlotCount));
    }
    if (type == 10 && k != 1)
        RefuseFileInHand(kWhere, kLineOneLauncher, Formatted("it is a gun (type 10) of %d launchers, not one", k));
    // Types 13 and 14 take two records. A type-14 state has room for one
    // slot: its second record is counted but gets none, so as a contact or
    // attachment point it serves whole, and as a weapon it has no rounds.
    if ((type == 13 || type == 14) && k > 2)
        RefuseFileInHand(kWhere, kLineTooManyLaunchers,
                         Formatted("it is of type %u with %d launchers, more than two", type, k));
    for (int32_t i = 0; i < std::min(k, anim::kSlotCount); ++i) {
        const uint8_t* record = list + i * kLauncherBytes;
        uint32_t slot = static_cast<uint32_t>(anim::kFirstSlot + anim::kSlotSize * i);
        uint8_t kind = record[1];
        v.Set8(slot + anim::kSlotKind, kind);
        for (const LauncherRounds& r : kLauncherRounds) {
            if (r.kind != kind) continue;
            v.Set16(slot + anim::kSlotWordA, 0);
            v.Set16(slot + anim::kSlotWordB, 0);
            uint16_t rounds = r.rounds;
            if (kind == launcher::kBombs) {
                rounds = wrap::U16(count);
                load = wrap::Mul32(count, kBombWeight);
            }
            v.Set16(slot + anim::kSlotRounds, rounds);
        }
        v.Set16(slot + anim::kSlotLast, 0);
    }
    v.Set8(0, static_cast<uint8_t>(v.U8(0) | std::min<int32_t>(k, anim::kLauncherCountMask)));
}

uint8_t* ShapeInterpreter::SnapshotAnimData(const ShapeItem* item, int32_t offset, int16_t shape) {
    int32_t size = AnimDataSize(shape);
    uint8_t* copy = NewAnimBlock(static_cast<uint32_t>(size));
    if (copy == nullptr) return nullptr;
    StateView from = ItemState(item).Slice(static_cast<uint32_t>(std::max(offset, 0)), static_cast<uint32_t>(size));
    if (from.p != nullptr) std::memcpy(copy, from.p, from.n);
    return copy;
}

// An aircraft whose shape is not of type 1 has a shorter block: only what
// it holds is copied.
void ShapeInterpreter::MakePlayerAnim(ShapeItem* item) {
    if (item == nullptr) return;
    uint8_t* block = NewAnimBlock(anim::kPlayerSize);
    if (block == nullptr) return;
    StateView old = ItemState(item);
    block[0] = anim::kKindAircraft;
    if (old.p != nullptr) std::memcpy(block, old.p, std::min<uint32_t>(old.n, anim::kAircraftSize));
    StateView v{block, anim::kPlayerSize};
    v.Set16(anim::kWord108, 0);
    v.Set8(anim::kBlinkEnable, v.U8(anim::kBlinkEnable) & ~1u);
    item->ReleaseAnimData();
    item->animData = block;
}

void ShapeInterpreter::StopTrail(ShapeItem* item) {
    StateView state = ItemState(item);
    if (state.p == nullptr) return;
    if (item->TypeCode() != item_type::kAircraft) FatalLine(kWhere, kLineNotAircraft);
    FreeTrail(state.U8(anim::kTrailSlot));
    state.Set8(anim::kTrailSlot, 0);
}

void ShapeInterpreter::FreeTrail(int32_t slot) {
    if (slot < 1 || slot >= kTrailSlots) return;
    TrailPoint* p = trails[slot];
    trails[slot] = nullptr;
    while (p != nullptr) {
        TrailPoint* older = p->next;
        delete p;
        p = older;
    }
}

// Every point ages by a drawing; the first older point to run out goes with
// all behind it. An empty list simply starts with the new point.
void ShapeInterpreter::GrowTrail(int32_t slot, int32_t x, int32_t y, int32_t z) {
    TrailPoint*& head = trails[slot];
    if (head != nullptr) {
        --head->life;
        for (TrailPoint* prev = head; prev->next != nullptr; prev = prev->next) {
            TrailPoint* p = prev->next;
            if (--p->life != 0) continue;
            prev->next = nullptr;
            while (p != nullptr) {
                TrailPoint* older = p->next;
                delete p;
                p = older;
            }
            break;
        }
    }
    auto* point = new (std::nothrow) TrailPoint{x, y, z, head, kTrailLife, 0};
    if (point != nullptr) head = point;
}
