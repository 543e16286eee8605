// Hit tests (see collide.h).
#include "3d/collide.h"

#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/codes.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "movecode/movelist.h"

namespace {

// Option set B, bit 1: the player's aircraft can be hit.
constexpr uint16_t kPlayerHittable = 0x0002;
// Aircraft on their climb-out are out of the fight and pass through everything.
using movecode::kClimbOut;
// The composites' box around their position: 20 sizes and a margin.
constexpr int32_t kCompositeSizes = 20;
constexpr int32_t kCompositeMargin = 5000;
// Box scales: ordinary movers, and bullets by the target-size setting.
constexpr int32_t kOrdinaryScale = 16;
constexpr int32_t kBulletScaleSmall = 10;
constexpr int32_t kBulletScaleMedium = 20;
constexpr int32_t kBulletScaleLarge = 30;
// Movers other than transients look a quarter tick ahead.
constexpr unsigned kOrdinaryShift = 2;
// A hit box this high or less is flat.
constexpr int16_t kFlatHeight = 1;
// Clip fractions keep 13 bits below the point.
constexpr int kFractionBits = 13;
// A part's damage bits (3 and 4 of its first state byte) take it out.
constexpr uint8_t kPartDamaged = anim::kDamageMask;

bool IsTransient(const Item* item) { return item->TypeCode() == item_type::kTransientItem; }

// The code length word before the header: an empty composite has no parts.
uint16_t CodeLength(const ShapeHeader* shape) {
    const uint8_t* length = shape->FileStart();
    return static_cast<uint16_t>(length[0] | length[1] << 8);
}

bool Skipped(const MovingItem* m, const ShapeItem* item) {
    if (item == m) return true;
    if (IsTransient(item)) return true;
    if (IsTransient(m) && static_cast<const TransientItem*>(m)->launcher == item) return true;
    if (item->TypeCode() == item_type::kAircraft &&
        static_cast<const Aircraft*>(item)->Movecode() == kClimbOut)
        return true;
    return item == g_ViewSelector.GetOwnItem() && (g_Settings.optionSetB & kPlayerHittable) == 0;
}

int32_t BoxScale(const MovingItem* m) {
    if (!IsTransient(m)) return kOrdinaryScale;
    switch (g_Settings.objectDetail) {  // the bullet target-size byte
        case 1: return kBulletScaleMedium;
        case 2: return kBulletScaleLarge;
        default: return kBulletScaleSmall;
    }
}

// One axis of a tick's travel: (v + v / 8) >> shift.
int32_t Travel(int16_t v, unsigned shift) { return wrap::Sar32(v + v / 8, shift); }

// A vector rotated by m, brought back to whole units.
Vector3 Rotated(const Matrix3& m, Vector3 v) {
    int32_t e = FixedMath::RotateScaled(m, v);
    auto back = [e](int32_t c) {
        int64_t wide = c;
        return static_cast<int32_t>(e >= 16 ? wide << (e - 16) : wrap::Sar64(wide, static_cast<unsigned>(16 - e)));
    };
    return {back(v.x), back(v.y), back(v.z)};
}

int32_t& Axis(Vector3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// Clips p0 of the segment p0-p1 to the slab -half..half of one axis; false
// when both ends lie beyond the same face.
bool ClipAxis(Vector3& p0, Vector3& p1, int a, int32_t half) {
    int32_t s = Axis(p0, a), e = Axis(p1, a);
    int32_t face;
    if (s < -half) {
        if (e < -half) return false;
        face = -half;
    } else if (s > half) {
        if (e > half) return false;
        face = half;
    } else {
        return true;
    }
    int64_t fraction = (int64_t{face} - s) * (int64_t{1} << kFractionBits) / (int64_t{e} - s);
    auto along = [fraction](int32_t from, int32_t to) {
        return static_cast<int32_t>(from + wrap::Sar64((int64_t{to} - from) * fraction, kFractionBits));
    };
    p0 = {along(p0.x, p1.x), along(p0.y, p1.y), along(p0.z, p1.z)};
    Axis(p0, a) = face;
    return true;
}

// A composite's parts in order, each swept with the item moved for the
// moment onto the part; the first part struck wins.
bool HitComposite(MovingItem* m, ShapeItem* t, Vector3& contact, int32_t& partIndex) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(t->shape);
    int32_t reach = kCompositeSizes * shape->Radius() + kCompositeMargin;
    if (std::llabs(int64_t{m->x} - t->x) > reach || std::llabs(int64_t{m->z} - t->z) > reach) return false;
    if (CodeLength(shape) <= shapefile::kCodeStart) return false;
    StateView state = ItemState(t);
    ShapeInterpreter::PartWalk cursor = ShapeInterpreter::PartsOf(shape);
    GroupPart part{};
    uint32_t at = 0;
    const int16_t ownShape = t->shape;
    const int32_t x = t->x, y = t->y, z = t->z;
    for (int32_t k = 0; g_ShapeInterpreter.NextGroupPart(cursor, 0, part); ++k) {
        uint32_t size = static_cast<uint32_t>(g_ShapeInterpreter.AnimDataSize(part.shape));
        StateView slice = state.Slice(at, size);
        at += size;
        // Without state the part counts as intact.
        if ((slice.U8(0) & kPartDamaged) != 0) continue;
        t->x = wrap::Add32(x, part.x);
        t->y = wrap::Add32(y, part.y);
        t->z = wrap::Add32(z, part.z);
        t->shape = part.shape;
        bool hit = SweepTest(m, t, contact);
        t->x = x;
        t->y = y;
        t->z = z;
        t->shape = ownShape;
        if (hit) {
            partIndex = k;
            return true;
        }
    }
    return false;
}

bool HitOne(MovingItem* m, ShapeItem* t, bool composite, Vector3& contact, int32_t& part) {
    if (t->y == 0) t->y = g_LandscapeRenderer.GroundHeightUnder(t);
    if (composite) return HitComposite(m, t, contact, part);
    if (!SweepTest(m, t, contact)) return false;
    // A destroyed shape is passed through; one without state is intact.
    if (ItemState(t).Damage() == anim::kDestroyedState) return false;
    part = -1;
    return true;
}

}  // namespace

bool SweepTest(MovingItem* m, ShapeItem* t, Vector3& contact) {
    const unsigned shift = IsTransient(m) ? 0 : kOrdinaryShift;
    Vector3 p0{wrap::Sub32(m->x, t->x), wrap::Sub32(m->y, t->y), wrap::Sub32(m->z, t->z)};
    Vector3 p1{p0.x + Travel(m->vx, shift), p0.y + Travel(m->vy, shift), p0.z + Travel(m->vz, shift)};
    if (t->TypeCode() >= item_type::kMobileItem) {
        const auto* mover = static_cast<const MovingItem*>(t);
        p1 = {p1.x - Travel(mover->vx, shift), p1.y - Travel(mover->vy, shift), p1.z - Travel(mover->vz, shift)};
    }

    ShapeHold hold;
    const int32_t l = BoxScale(m);
    const ShapeHeader* own = g_ShapeManager.GetShape(m->shape);
    const int32_t o = (own->BoxX() + own->BoxY()) / 4;
    const ShapeHeader* box = g_ShapeManager.GetShape(t->shape);
    // A shape without height (a mark on the ground, a runway, the empty
    // shape) is rolled and flown over, never struck: every mover's own size
    // would otherwise give it a box as high as the mover.
    if (box->BoxY() <= kFlatHeight) return false;
    const int32_t half[3] = {l * (o + box->BoxX()), l * (o + box->BoxY()), l * (o + box->BoxZ())};
    const int32_t r = l * (o + box->Radius());

    for (int a = 0; a < 3; ++a) {
        int32_t s = Axis(p0, a), e = Axis(p1, a);
        if ((s < -r && e < -r) || (s > r && e > r)) return false;
    }

    // Into the target's frame: the inverse of the rotation its shape is
    // drawn with.
    const bool turned = t->TypeCode() >= item_type::kAttitudeItem;
    uint16_t h = 0, p = 0, rl = 0;
    if (turned) {
        const auto* a = static_cast<const AttitudeItem*>(t);
        h = a->heading;
        p = a->pitch;
        rl = a->roll;
        const Matrix3 into = FixedMath::EyeMatrix(wrap::U16(-h), wrap::U16(-p), wrap::U16(-rl));
        p0 = Rotated(into, p0);
        p1 = Rotated(into, p1);
    }

    static constexpr int kOrder[3] = {1, 0, 2};  // y, then x, then z
    for (int a : kOrder)
        if (!ClipAxis(p0, p1, a, half[a])) return false;
    if (std::abs(p0.y) > half[1] || std::abs(p0.x) > half[0]) return false;

    if (turned) p0 = Rotated(FixedMath::EyeMatrixTransposed(wrap::U16(-h), wrap::U16(-p), wrap::U16(-rl)), p0);
    contact = {wrap::Add32(p0.x, t->x), wrap::Add32(p0.y, t->y), wrap::Add32(p0.z, t->z)};
    return true;
}

ShapeItem* HitTest(MovingItem* moving, Vector3& contact, int32_t& part) {
    part = -1;
    SectorGrid* grid = g_MovementLists.currentGrid;
    if (grid == nullptr) return nullptr;
    const int32_t sx = SectorGrid::SectorX(moving), sz = SectorGrid::SectorZ(moving);
    const int32_t own = SectorGrid::SectorNumber(sx, sz);
    for (int32_t x = sx - 1; x <= sx + 1; ++x)
        for (int32_t z = sz - 1; z <= sz + 1; ++z) {
            const int32_t sector = SectorGrid::SectorNumber(x, z);
            for (ShapeItem* item = grid->GetSector(sector); item != nullptr; item = item->sectorLink) {
                if (Skipped(moving, item)) continue;
                bool composite = g_ShapeManager.GetShape(item->shape)->ShapeClass() == kShapeComposite;
                if (sector != own && !composite) continue;
                if (HitOne(moving, item, composite, contact, part)) return item;
            }
        }
    return nullptr;
}
