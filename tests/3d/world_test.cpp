// The sector grid: sector numbers on the torus, the lists, the reach test
// and deleting the world.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "3d/items.h"
#include "3d/transite.h"
#include "3d/world.h"
#include "support/fatal.h"

namespace {

class SectorGridTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        grid = std::make_unique<SectorGrid>();
    }
    void TearDown() override {
        // DeleteAllItems frees whatever is still linked when each test ends, so a test deletes
        // only the items it has taken out of the grid itself, as the list test does with b.
        grid->DeleteAllItems();
        MachineTest::TearDown();
    }
    ShapeItem* Place(int32_t x, int32_t z, uint16_t uid) {
        auto* item = new ShapeItem;
        item->x = x;
        item->y = 0;
        item->z = z;
        item->SetUid(uid);
        grid->AddToSector(item);
        return item;
    }
    std::vector<uint16_t> Uids(int32_t sector) {
        std::vector<uint16_t> uids;
        // Walks the sector's list from its head along sectorLink, so the UIDs come out newest
        // first.
        for (ShapeItem* i = grid->GetSector(sector); i != nullptr; i = i->sectorLink) uids.push_back(i->Uid());
        return uids;
    }
    std::unique_ptr<SectorGrid> grid;
};

// Sectors are 1<<20 units wide on a 32 by 32 grid numbered x + 32 z, so coordinates wrap every
// 1<<25; the shift rounds down, so -(1<<20)-1 gives -2, which wraps to sector 30.
TEST_F(SectorGridTest, SectorNumbersWrapOnTheTorus) {
    struct Case {
        int32_t x, z;
        int32_t sector;
    } const cases[] = {
        {5, 5, 0},
        {(1 << 25) + 5, 5, 0},
        {-1, 0, 31},
        {0, -1, 31 * 32},
        {1 << 20, 3 << 20, 1 + 3 * 32},
        {(1 << 20) - 1, 0, 0},
        {INT32_MIN, INT32_MIN, 0},
        {INT32_MAX, INT32_MAX, 1023},
        {-(1 << 20), 0, 31},
        {-(1 << 20) - 1, 0, 30},
    };
    for (const Case& c : cases) {
        Item item;
        item.x = c.x;
        item.z = c.z;
        EXPECT_EQ(SectorGrid::SectorOf(&item), c.sector) << c.x << "," << c.z;
    }
    // SectorNumber takes sector coordinates and wraps them the same way: 33 becomes 1 and -1
    // becomes 31, giving 1 + 31 * 32 = 993.
    EXPECT_EQ(SectorGrid::SectorNumber(33, -1), 1 + 31 * 32);
    Item a, b;
    a.x = (1 << 25) + 5;
    b.x = 5;
    a.z = b.z = 0;
    EXPECT_EQ(SectorGrid::SectorX(&a), SectorGrid::SectorX(&b));
}

TEST_F(SectorGridTest, ListsLinkAtTheHeadAndUnlinkAnywhere) {
    ShapeItem* a = Place(10, 10, 1);
    ShapeItem* b = Place(20, 20, 2);
    ShapeItem* c = Place(30, 30, 3);
    Place(5 << 20, 0, 4);
    // Each AddToSector links at the head, hence the reverse order; x = 5<<20 lands in sector 5.
    EXPECT_EQ(Uids(0), (std::vector<uint16_t>{3, 2, 1}));
    EXPECT_EQ(Uids(5), (std::vector<uint16_t>{4}));

    grid->RemoveItem(c);  // the head: its successor becomes the head
    EXPECT_EQ(Uids(0), (std::vector<uint16_t>{2, 1}));
    grid->AddToSector(c);
    grid->RemoveItem(b);  // the middle: its predecessor is relinked
    EXPECT_EQ(Uids(0), (std::vector<uint16_t>{3, 1}));
    delete b;

    // The movement dispatcher removes an item from the sector it had.
    a->x = 7 << 20;
    // The old sector is passed explicitly because x already points at sector 7, where a is not yet
    // listed.
    grid->RemoveFromSector(a, 0);
    grid->AddToSector(a);
    EXPECT_EQ(Uids(0), (std::vector<uint16_t>{3}));
    EXPECT_EQ(Uids(7), (std::vector<uint16_t>{1}));
}

TEST_F(SectorGridTest, RemovingAnItemNotInTheListIsFatal) {
    ShapeItem* listed = Place(0, 0, 1);
    ShapeItem stray;
    stray.x = stray.y = stray.z = 0;
    // The stray item maps to a sector that is not empty but does not hold it.
    FatalExit notFound = ExpectFatal([&] { grid->RemoveItem(&stray); });
    EXPECT_EQ(notFound.output, "ERROR! C:3d\\world.cpp163 \n");
    // Sector 9 holds nothing, so this removal fails at a different check from the stray one.
    FatalExit empty = ExpectFatal([&] { grid->RemoveFromSector(listed, 9); });
    EXPECT_EQ(empty.output, "ERROR! C:3d\\world.cpp140 \n");
    EXPECT_EQ(empty.line, 140);
}

// An item is in reach when x and z each lie within 1<<24 of the view's, boundary included; the
// difference is taken exactly, so the two ends of the int32 range are 2^32 - 1 apart, not 1.
TEST_F(SectorGridTest, ReachIsTwoToThe24Inclusive) {
    struct Case {
        int32_t vx, vz, x, z;
        bool in;
    } const cases[] = {
        {0, 0, 1 << 24, 0, true},
        {0, 0, (1 << 24) + 1, 0, false},
        {0, 0, 0, -(1 << 24), true},
        {0, 0, 0, -(1 << 24) - 1, false},
        {INT32_MIN, 0, INT32_MAX, 0, false},  // never wraps round
        {INT32_MAX, INT32_MAX, INT32_MAX - (1 << 24), INT32_MAX, true},
        {INT32_MIN, INT32_MIN, INT32_MIN + (1 << 24), INT32_MIN + (1 << 24), true},
    };
    for (const Case& c : cases) {
        Item view, item;
        view.x = c.vx;
        view.z = c.vz;
        item.x = c.x;
        item.z = c.z;
        EXPECT_EQ(SectorGrid::InReach(&item, &view), c.in) << c.vx << " " << c.x << " " << c.z;
    }
}

TEST_F(SectorGridTest, DeleteAllItemsFreesEverythingButTheView) {
    // Reset starts the transient count at zero, so the smoke below brings it to exactly one.
    g_TransientManager.Reset();
    for (int i = 0; i < 40; ++i) {
        ShapeItem* item = Place((i * 7919) << 12, (i * 104729) << 8, static_cast<uint16_t>(i));
        item->animData = NewAnimBlock(static_cast<uint32_t>(20 + i));
    }
    auto* plane = new Aircraft;
    plane->x = plane->y = plane->z = 123;
    plane->animData = NewAnimBlock(113);
    grid->AddToSector(plane);
    auto* smoke = new TransientItem;
    smoke->x = smoke->y = smoke->z = -50;
    grid->AddToSector(smoke);
    MobileItem view;  // the one static view object
    view.SetTypeCode(item_type::kViewSelector);
    view.x = view.y = view.z = 123;
    view.animData = nullptr;
    // The view lives on the stack, so DeleteAllItems must empty its sector without freeing it.
    grid->AddToSector(&view);
    EXPECT_EQ(g_TransientItemCount, 1);

    grid->DeleteAllItems();
    for (int s = 0; s < SectorGrid::kSectors; ++s) EXPECT_EQ(grid->GetSector(s), nullptr) << s;
    EXPECT_EQ(g_TransientItemCount, 0);
    EXPECT_EQ(view.TypeCode(), item_type::kViewSelector);  // still there
}

// EnsureAnimData gives each item the state of its shape, so its test
// lives with the shape state's (tests/3d/animdata_test.cpp).

}  // namespace
