// The hit test: the skip rules, destroyed shapes and damaged parts, the
// box scales, paths that miss the box faces, a turned target and the nine
// sectors searched. The shapes are written byte by byte with known boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <type_traits>

#include "3d/3dcom.h"
#include "3d/collide.h"
#include "3d/fixmath.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "movecode/movelist.h"
#include "support/shapes.h"

namespace collide_test {

using namespace testshapes;

constexpr int kTargetShape = 2;     // box 50 x 40 x 30, size 100
constexpr int kMoverShape = 3;      // no box of its own
constexpr int kCompositeShape = 4;  // two target parts, 3000 apart along x
constexpr int32_t kBase = (5 << 20) + 400000;
constexpr int32_t kHeight = 30000;

Bytes PartRecord(int shape, int32_t x, int y, int32_t z) {
    return Op(12, Cat({W({shape}), Bytes{static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                                         static_cast<uint8_t>(x >> 16), static_cast<uint8_t>(x >> 24)},
                       W({y}),
                       Bytes{static_cast<uint8_t>(z), static_cast<uint8_t>(z >> 8), static_cast<uint8_t>(z >> 16),
                             static_cast<uint8_t>(z >> 24)},
                       Bytes{0}}));
}

// A shape whose header carries the given box words.
Bytes BoxShape(const Bytes& code, int classByte, int radius, int bx, int by, int bz) {
    Header h;
    h.classByte = classByte;
    h.radius = radius;
    Bytes b = Shape(code, h);
    for (int k = 0; k < 3; ++k) {
        int v = k == 0 ? bx : k == 1 ? by : bz;
        b[static_cast<size_t>(10 + 2 * k)] = static_cast<uint8_t>(v);
        b[static_cast<size_t>(11 + 2 * k)] = static_cast<uint8_t>(v >> 8);
    }
    return b;
}

class HitTestTest : public ShapeFilesTest {
protected:
    void SetUp() override {
        ShapeFilesTest::SetUp();
        WriteShape(kTargetShape, BoxShape(Op(6), 0, 100, 50, 40, 30));
        WriteShape(kMoverShape, BoxShape(Op(6), 0, 1, 0, 0, 0));
        WriteShape(kCompositeShape, BoxShape(Cat({PartRecord(kTargetShape, 0, 0, 0),
                                                  PartRecord(kTargetShape, 3000, 0, 0), Op(6)}),
                                             3 << 6, 10, 0, 0, 0));
        g_Settings = SettingsRecord{};
        g_ViewSelector.ownItem = nullptr;
        g_MovementLists.currentGrid = &grid;
        transients = g_TransientItemCount;
    }
    void TearDown() override {
        grid.DeleteAllItems();
        g_MovementLists.currentGrid = nullptr;
        g_ViewSelector.ownItem = nullptr;
        g_Settings = SettingsRecord{};
        g_TransientItemCount = transients;
        ShapeFilesTest::TearDown();
    }

    template <typename T>
    T* Add(int16_t shape, int32_t x, int32_t y, int32_t z) {
        auto* item = new T;
        item->shape = shape;
        item->x = x;
        item->y = y;
        item->z = z;
        if constexpr (std::is_base_of_v<HeadingItem, T>) static_cast<HeadingItem*>(item)->heading = 0;
        if constexpr (std::is_base_of_v<PitchItem, T>) static_cast<PitchItem*>(item)->pitch = 0;
        if constexpr (std::is_base_of_v<AttitudeItem, T>) static_cast<AttitudeItem*>(item)->roll = 0;
        if constexpr (std::is_base_of_v<MovingItem, T>) {
            auto* m = static_cast<MovingItem*>(item);
            m->vx = m->vy = m->vz = 0;
        }
        if constexpr (std::is_base_of_v<MobileItem, T>) static_cast<MobileItem*>(item)->movecode = 0;
        grid.AddToSector(item);
        return item;
    }
    // A mover that is in no grid list.
    template <typename T>
    T Mover(int32_t x, int32_t y, int32_t z, int16_t vx, int16_t vy, int16_t vz) {
        T m;
        m.shape = kMoverShape;
        m.x = x;
        m.y = y;
        m.z = z;
        m.heading = m.pitch = m.roll = 0;
        m.vx = vx;
        m.vy = vy;
        m.vz = vz;
        m.movecode = 0;
        return m;
    }
    ShapeItem* Hit(MovingItem& m, Vector3* at = nullptr, int32_t* partOut = nullptr) {
        Vector3 contact{};
        int32_t part = 99;
        ShapeItem* hit = HitTest(&m, contact, part);
        if (at != nullptr) *at = contact;
        if (partOut != nullptr) *partOut = part;
        return hit;
    }

    SectorGrid grid;
    int32_t transients = 0;
};

// An ordinary mover flying along +z at 3200 (900 units a tick) that ends
// the tick inside the target's box (half extents 800 x 640 x 480) is
// stopped on the near face; a bullet passing through its own launcher is not.
TEST_F(HitTestTest, ContactOnTheNearFaceAndTheLauncherIsPassed) {
    ShapeItem* target = Add<ShapeItem>(kTargetShape, kBase, kHeight, kBase);
    auto m = Mover<MobileItem>(kBase + 100, kHeight + 50, kBase - 1000, 0, 0, 3200);
    Vector3 at{};
    int32_t part = 0;
    EXPECT_EQ(Hit(m, &at, &part), target);
    EXPECT_EQ(part, -1);
    EXPECT_NEAR(at.x, kBase + 100, 2);
    EXPECT_NEAR(at.y, kHeight + 50, 2);
    EXPECT_EQ(at.z, kBase - 480);

    // A bullet looks a whole tick ahead (scale 10: half extents 500 x 400 x 300).
    auto bullet = Mover<TransientItem>(kBase, kHeight, kBase - 2000, 0, 0, 3200);
    bullet.launcher = nullptr;
    EXPECT_EQ(Hit(bullet, &at), target);
    EXPECT_EQ(at.z, kBase - 300);
    bullet.launcher = target;
    EXPECT_EQ(Hit(bullet), nullptr);
    // Transients are never struck.
    Add<TransientItem>(kTargetShape, kBase + 100, kHeight + 50, kBase - 900);
    EXPECT_EQ(Hit(m), target);
}

// Two movers close to the box whose paths do not cross its faces in this
// tick: beside it, running away from it, and stopping short of it.
TEST_F(HitTestTest, PathsThatMissTheFacesDoNotCollide) {
    Add<ShapeItem>(kTargetShape, kBase, kHeight, kBase);
    struct Row {
        const char* name;
        int32_t dx, dy, dz;
        int16_t vx, vy, vz;
    };
    const Row rows[] = {
        {"beside, along z", 850, 0, -1000, 0, 0, 3200},
        {"above, along x", -1500, 700, 0, 3200, 0, 0},
        {"away from it", 0, 0, -600, 0, 0, -3200},
        {"short of it", 0, 0, -1500, 0, 0, 2000},
    };
    for (const Row& r : rows) {
        auto m = Mover<MobileItem>(kBase + r.dx, kHeight + r.dy, kBase + r.dz, r.vx, r.vy, r.vz);
        EXPECT_EQ(Hit(m), nullptr) << r.name;
    }
}

// The target box scales with the bullet-size setting for transient movers
// (10 for 0 and 3, 20 for 1, 30 for 2) and is 16 for every other mover: a
// path along z at x offsets just inside and outside each scaled half width.
TEST_F(HitTestTest, BoxScaleBySetting) {
    Add<ShapeItem>(kTargetShape, kBase, kHeight, kBase);
    struct Row {
        bool transient;
        uint8_t setting;
        int32_t halfWidth;  // scale x 50
    };
    const Row rows[] = {{true, 0, 500}, {true, 1, 1000}, {true, 2, 1500}, {true, 3, 500}, {false, 0, 800}, {false, 2, 800}};
    for (const Row& r : rows) {
        g_Settings.objectDetail = r.setting;
        for (int32_t off : {r.halfWidth - 10, r.halfWidth + 10}) {
            bool hit;
            if (r.transient) {
                auto b = Mover<TransientItem>(kBase + off, kHeight, kBase - 3000, 0, 0, 3200);
                b.launcher = nullptr;
                hit = Hit(b) != nullptr;
            } else {
                auto m = Mover<MobileItem>(kBase + off, kHeight, kBase - 1200, 0, 0, 3200);
                hit = Hit(m) != nullptr;
            }
            EXPECT_EQ(hit, off < r.halfWidth) << "setting " << int(r.setting) << " transient " << r.transient
                                              << " offset " << off;
        }
    }
}

// Destroyed single shapes are passed through; items without shape state
// count as intact.
TEST_F(HitTestTest, DestroyedShapesArePassedAndStatelessOnesAreHit) {
    ShapeItem* target = Add<ShapeItem>(kTargetShape, kBase, kHeight, kBase);
    auto m = Mover<MobileItem>(kBase, kHeight, kBase - 1000, 0, 0, 3200);
    ASSERT_EQ(target->animData, nullptr);
    EXPECT_EQ(Hit(m), target);
    target->animData = NewAnimBlock(1);
    target->animData[0] = 0x08;  // damaged, still standing
    EXPECT_EQ(Hit(m), target);
    target->animData[0] = 0x18;  // destroyed
    EXPECT_EQ(Hit(m), nullptr);
}

// A shape without height (box height 0 or 1: a mark on the ground, a
// runway, the empty shape) is rolled over, never struck, however wide its
// box; one unit higher and the same path strikes it.
TEST_F(HitTestTest, ShapesWithoutHeightAreRolledOver) {
    for (int height : {0, 1, 2}) {
        SCOPED_TRACE(height);
        const int16_t shape = static_cast<int16_t>(5 + height);
        WriteShape(shape, BoxShape(Op(6), 0, 3000, 2500, height, 2500));
        ShapeItem* mark = Add<ShapeItem>(shape, kBase, kHeight, kBase);
        auto m = Mover<MobileItem>(kBase, kHeight, kBase - 1000, 0, 0, 3200);
        EXPECT_EQ(Hit(m), height <= 1 ? nullptr : mark);
        grid.DeleteAllItems();
    }
}

// The parts of a composite: a damaged part (bit 3 or bit 4) is passed while
// the part behind it is struck, with its index; without state every part
// is intact.
TEST_F(HitTestTest, DamagedPartsArePassedWithThePartIndexOfTheOneStruck) {
    ShapeItem* composite = Add<ShapeItem>(kCompositeShape, kBase, kHeight, kBase);
    // Along +x through both parts (part 0 at the origin, part 1 at 3000).
    auto m = Mover<MobileItem>(kBase - 1000, kHeight, kBase, 3200, 0, 0);
    auto far = Mover<MobileItem>(kBase + 2000, kHeight, kBase, 3200, 0, 0);
    int32_t part = 0;
    Vector3 at{};
    EXPECT_EQ(Hit(m, &at, &part), composite);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(at.x, kBase - 800);
    EXPECT_EQ(Hit(far, &at, &part), composite);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(at.x, kBase + 3000 - 800);

    composite->animData = NewAnimBlock(2);
    for (uint8_t damage : {0x08, 0x10}) {
        composite->animData[0] = damage;
        EXPECT_EQ(Hit(m), nullptr) << int(damage);
        EXPECT_EQ(Hit(far, nullptr, &part), composite);
        EXPECT_EQ(part, 1);
    }
    composite->animData[0] = 0;
    composite->animData[1] = 0x18;
    EXPECT_EQ(Hit(far), nullptr);
    EXPECT_EQ(Hit(m, nullptr, &part), composite);
    EXPECT_EQ(part, 0);
    // The item is back where it was, with its own shape.
    EXPECT_EQ(composite->x, kBase);
    EXPECT_EQ(composite->shape, kCompositeShape);
}

// The player's aircraft only while bit 1 of option set B is set; aircraft
// of movecode 8 never.
TEST_F(HitTestTest, PlayerAndOutOfFightAircraft) {
    auto* own = Add<Aircraft>(kTargetShape, kBase, kHeight, kBase);
    g_ViewSelector.ownItem = own;
    auto m = Mover<MobileItem>(kBase, kHeight, kBase - 1000, 0, 0, 3200);
    EXPECT_EQ(Hit(m), nullptr);
    g_Settings.optionSetB = 0x0002;
    EXPECT_EQ(Hit(m), own);
    own->SetMovecode(8);
    EXPECT_EQ(Hit(m), nullptr);
}

// A target turned by a quarter (heading 0x4000): its z extent (480) now
// lies along world x and its x extent (800) along world z.
TEST_F(HitTestTest, TurnedTargetIsStruckOnItsOwnFaces) {
    auto* target = Add<AttitudeItem>(kTargetShape, kBase, kHeight, kBase);
    target->heading = 0x4000;
    Vector3 at{};
    auto alongX = Mover<MobileItem>(kBase - 1000, kHeight, kBase, 3200, 0, 0);
    EXPECT_EQ(Hit(alongX, &at), target);
    EXPECT_NEAR(at.x, kBase - 480, 2);
    EXPECT_NEAR(at.z, kBase, 2);
    auto alongZ = Mover<MobileItem>(kBase, kHeight, kBase - 1200, 0, 0, 3200);
    EXPECT_EQ(Hit(alongZ, &at), target);
    EXPECT_NEAR(at.z, kBase - 800, 2);
    // Beside its turned box: between 480 and 800 from the centre along x.
    auto beside = Mover<MobileItem>(kBase + 600, kHeight, kBase - 1200, 0, 0, 3200);
    EXPECT_EQ(Hit(beside), nullptr);
}

// The hit box lies in the target's own frame, the one its shape is drawn
// in (ObjectMatrix(h, p, r), which also places its launchers): a path
// across the box near the end of its long x axis as drawn strikes it; the
// same path turned the other way, where EyeMatrix(h, p, r) in place of
// EyeMatrix(-h, -p, -r) would put the box, passes beside it. The paths run
// along the box's y axis (a turned heading) or its z axis (a roll).
TEST_F(HitTestTest, TheHitBoxStandsWhereTheShapeIsDrawn) {
    struct Case {
        uint16_t h, r;
        Vector3 tip, along;
    } cases[] = {{0x3000, 0, {780, 0, 0}, {0, 1, 0}},
                 {0xD000, 0, {780, 0, 0}, {0, 1, 0}},
                 {0, 0x1C00, {700, 0, 0}, {0, 0, 1}},
                 {0, 0xE400, {700, 0, 0}, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.r);
        auto* target = Add<AttitudeItem>(kTargetShape, kBase, kHeight, kBase);
        target->heading = c.h;
        target->roll = c.r;
        for (bool mirrored : {false, true}) {
            const Matrix3 m = mirrored ? FixedMath::ObjectMatrix(wrap::U16(-c.h), 0, wrap::U16(-c.r))
                                       : FixedMath::ObjectMatrix(c.h, 0, c.r);
            // From 700 on one side of the long axis to 200 on the other.
            const Vector3 from = FixedMath::Transform(
                m, {c.tip.x + 700 * c.along.x, c.tip.y + 700 * c.along.y, c.tip.z + 700 * c.along.z});
            const Vector3 v = FixedMath::Transform(m, {-3200 * c.along.x, -3200 * c.along.y, -3200 * c.along.z});
            auto across = Mover<MobileItem>(kBase + from.x, kHeight + from.y, kBase + from.z, static_cast<int16_t>(v.x),
                                            static_cast<int16_t>(v.y), static_cast<int16_t>(v.z));
            EXPECT_EQ(Hit(across), mirrored ? nullptr : target) << (mirrored ? "mirrored" : "drawn");
        }
        grid.RemoveItem(target);
        SectorGrid::DeleteItem(target);
    }
}

// In the neighbouring sectors only composites are looked at; a target of
// altitude 0 settles on the ground first.
TEST_F(HitTestTest, NeighbouringSectorsHoldOnlyComposites) {
    constexpr int32_t kBorder = 6 << 20;
    ShapeItem* single = Add<ShapeItem>(kTargetShape, kBorder + 100, kHeight, kBase);
    auto m = Mover<MobileItem>(kBorder - 1000, kHeight, kBase, 3200, 0, 0);
    EXPECT_EQ(Hit(m), nullptr);
    grid.RemoveItem(single);
    SectorGrid::DeleteItem(single);
    ShapeItem* composite = Add<ShapeItem>(kCompositeShape, kBorder + 100, kHeight, kBase);
    int32_t part = -1;
    EXPECT_EQ(Hit(m, nullptr, &part), composite);
    EXPECT_EQ(part, 0);

    ShapeItem* low = Add<ShapeItem>(kTargetShape, kBase, 0, kBase - 200000);
    auto ground = Mover<MobileItem>(kBase, 100, kBase - 201000, 0, 0, 3200);
    EXPECT_EQ(Hit(ground), low);
    EXPECT_EQ(low->y, 0);  // the demo-free ground stands at 0
}

}  // namespace
