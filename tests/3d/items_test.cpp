// The item classes: type codes, the bits of the first four bytes, copying
// and the ownership of the shape state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "3d/items.h"
#include "3d/transite.h"
#include "3d/world.h"
#include "platform/heap.h"
#include "support/fatal.h"

namespace items_test {

using ItemTest = MachineTest;

TEST_F(ItemTest, EachConstructorLeavesItsOwnTypeCode) {
    struct Case {
        const char* name;
        std::function<Item*()> make;
        uint8_t code;
    };
    const Case cases[] = {
        {"Item", [] { return new Item; }, 0},
        {"Waypoint", [] { return new Waypoint; }, 1},
        {"ShapeItem", [] { return new ShapeItem; }, 2},
        {"HeadingItem", [] { return new HeadingItem; }, 3},
        {"PitchItem", [] { return new PitchItem; }, 4},
        {"AttitudeItem", [] { return new AttitudeItem; }, 5},
        {"MovingItem", [] { return new MovingItem; }, 6},
        {"MobileItem", [] { return new MobileItem; }, 7},
        {"TransientItem", [] { return new TransientItem; }, 8},
        {"GroundItem", [] { return new GroundItem; }, 10},
        {"AirItem", [] { return new AirItem; }, 11},
        {"Aircraft", [] { return new Aircraft; }, 12},
    };
    for (const Case& c : cases) {
        Item* item = c.make();
        EXPECT_EQ(item->TypeCode(), c.code) << c.name;
        EXPECT_EQ(item->Uid(), 0) << c.name;
        EXPECT_EQ(item->uidWord, 0) << c.name;
        EXPECT_EQ(item->ClassFlags(), 0) << c.name;
        EXPECT_EQ(item->state, 0) << c.name;
        // Type codes rise with the class levels, so from ShapeItem's code upward the object is at
        // least a ShapeItem and the static_cast to read its shape fields holds; likewise, from
        // MobileItem's code upward the object has a waypoint.
        if (c.code >= item_type::kShapeItem) {
            auto* s = static_cast<ShapeItem*>(item);
            EXPECT_EQ(s->animData, nullptr) << c.name;
            EXPECT_EQ(s->sectorLink, nullptr) << c.name;
        }
        if (c.code >= item_type::kMobileItem) {
            EXPECT_EQ(static_cast<MobileItem*>(item)->waypoint, nullptr) << c.name;
        }
        // The object goes back through the deleter that chooses by type code, the same path
        // DeleteItemByTypeCode exercises below.
        SectorGrid::DeleteItem(item);
    }
}

// uidWord keeps a 12-bit uid in its low bits and four flags above: moved and hold add 0x5000 to
// 0xABC, destroyed and the fourth flag with moved cleared give 0xEABC, and SetUid(kNoUid) rewrites
// only the low twelve bits to 0xFFF.
TEST_F(ItemTest, FirstFourBytesKeepTheirBits) {
    Item item;
    item.SetUid(0xABC);
    item.SetMoved(true);
    item.SetHold(true);
    EXPECT_EQ(item.uidWord, 0x5ABC);
    item.SetDestroyed(true);
    item.SetFourthFlag(true);
    item.SetMoved(false);
    EXPECT_EQ(item.uidWord, 0xEABC);
    item.SetUid(kNoUid);
    EXPECT_EQ(item.uidWord, 0xEFFF);
    EXPECT_TRUE(item.Destroyed() && item.Hold() && item.FourthFlag() && !item.Moved());

    // flagsType holds the type code from bit 3 up and the class flags below: code 12 with class
    // flag 1 gives (12 << 3) | 2 = 98, and class flag 0 alone reads back as 1.
    item.SetClassFlag(1, true);
    item.SetTypeCode(item_type::kAircraft);
    EXPECT_EQ(item.flagsType, (12 << 3) | 2);
    item.SetClassFlag(1, false);
    item.SetClassFlag(0, true);
    EXPECT_EQ(item.ClassFlags(), 1);
    EXPECT_EQ(item.TypeCode(), 12);

    // Count 21 (0x15) stays in the low bits, unit 2 shows as 0x40, and bit 7 sits on top, so the
    // three set independently into 0xD5.
    item.SetRepairCount(21);
    item.SetRepairUnit(2);
    item.SetStateBit7(true);
    EXPECT_EQ(item.state, 0x80 | 0x40 | 21);
    EXPECT_EQ(item.RepairCount(), 21);
    EXPECT_EQ(item.RepairUnit(), 2);

    // Side 2 takes the top two bits (0x80); SetMovecode keeps only the low six bits of 0x7F, so
    // the byte becomes 0xBF and reads back 0x3F.
    MobileItem m;
    m.movecode = 0;
    m.SetSide(2);
    m.SetMovecode(0x7F);
    EXPECT_EQ(m.movecode, 0xBF);
    EXPECT_EQ(m.Movecode(), 0x3F);
    EXPECT_EQ(m.Side(), 2);
}

// A copy takes every field but clears bit 7 of state (0xFF becomes 0x7F) and starts with no shape
// state of its own.
TEST_F(ItemTest, CopyKeepsStateButNotBit7NorTheShapeState) {
    AttitudeItem source;
    source.uidWord = 0xF123;
    source.flagsType = static_cast<uint8_t>(source.flagsType | 7);
    source.state = 0xFF;
    source.x = -5;
    source.y = 6;
    source.z = 1 << 30;
    source.shape = 130;
    source.heading = 0x1234;
    source.pitch = 0x8000;
    source.roll = 0xFFFF;
    source.animData = NewAnimBlock(113);
    source.animData[112] = 0x5A;
    {
        AttitudeItem copy(source);
        EXPECT_EQ(copy.uidWord, 0xF123);
        EXPECT_EQ(copy.flagsType, source.flagsType);
        EXPECT_EQ(copy.TypeCode(), item_type::kAttitudeItem);
        EXPECT_EQ(copy.state, 0x7F);
        EXPECT_EQ(copy.x, -5);
        EXPECT_EQ(copy.z, 1 << 30);
        EXPECT_EQ(copy.shape, 130);
        EXPECT_EQ(copy.heading, 0x1234);
        EXPECT_EQ(copy.pitch, 0x8000);
        EXPECT_EQ(copy.roll, 0xFFFF);
        EXPECT_EQ(copy.animData, nullptr);  // the source keeps sole ownership
    }
    // The copy is gone; the source's block is whole.
    EXPECT_EQ(AnimBlockSize(source.animData), 113u);
    EXPECT_EQ(source.animData[112], 0x5A);
}

// A block is zero-filled and records its own length; a null block reports length 0 and may be
// freed.
TEST_F(ItemTest, ShapeStateBlocksKnowTheirLength) {
    uint8_t* block = NewAnimBlock(95);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(AnimBlockSize(block), 95u);
    for (int i = 0; i < 95; ++i) EXPECT_EQ(block[i], 0) << i;
    FreeAnimBlock(block);
    EXPECT_EQ(AnimBlockSize(nullptr), 0u);
    FreeAnimBlock(nullptr);
}

// Seen through the heap: the destructor gives the shape state back (an
// item's fields are not read once it is gone).
TEST_F(ItemTest, DestructorFreesShapeStateOnlyFromShapeLevelsOn) {
    auto* item = new PitchItem;
    const std::size_t withoutState = platform::HeapInUse();
    item->animData = NewAnimBlock(200);
    ASSERT_GT(platform::HeapInUse(), withoutState);
    // The destructor runs on its own and the storage is released afterwards, so the heap can be
    // measured between the two steps without touching a destroyed object.
    item->~PitchItem();
    EXPECT_EQ(platform::HeapInUse(), withoutState);
    ::operator delete(static_cast<void*>(item));

    // On a route point the same word is the next link: the point it names
    // is not freed with it.
    auto* second = new Waypoint;
    second->next = nullptr;
    const std::size_t held = platform::HeapInUse();
    {
        Waypoint first;
        first.next = second;
    }
    EXPECT_EQ(platform::HeapInUse(), held);
    SectorGrid::DeleteItem(second);
}

// Each TransientItem constructor bumps g_TransientItemCount; Reset zeroes both that count and the
// manager's liveCount.
TEST_F(ItemTest, TransientsCountThemselves) {
    g_TransientManager.Reset();
    TransientItem a, b;
    EXPECT_EQ(g_TransientItemCount, 2);
    g_TransientManager.liveCount = 5;
    g_TransientManager.Reset();
    EXPECT_EQ(g_TransientItemCount, 0);
    EXPECT_EQ(g_TransientManager.liveCount, 0);
}

TEST_F(ItemTest, DeleterByTypeCode) {
    // A route point keeps the point its link names.
    auto* first = new Waypoint;
    auto* second = new Waypoint;
    first->next = second;
    second->next = nullptr;
    second->time = 360000;
    // Deleting the first point leaves the second one alive, so its time can still be read.
    SectorGrid::DeleteItem(first);
    EXPECT_EQ(second->time, 360000);
    SectorGrid::DeleteItem(second);

    // The view object and unknown codes are left alone (these live on the stack).
    MobileItem view;
    view.SetTypeCode(item_type::kViewSelector);
    // The deleter leaves these objects in place, so they can stay on the stack.
    SectorGrid::DeleteItem(&view);
    EXPECT_EQ(view.TypeCode(), item_type::kViewSelector);
    for (uint8_t code : {13, 20, 31}) {
        ShapeItem odd;
        odd.SetTypeCode(code);
        odd.animData = nullptr;
        SectorGrid::DeleteItem(&odd);
        // ShapeItem's code is put back before the object's own destructor runs at the end of the
        // loop body.
        odd.SetTypeCode(item_type::kShapeItem);
    }

    // A base record raised in place goes back through its own allocation,
    // with its shape state.
    for (uint8_t code : {3, 8, 10, 12}) {
        auto* temp = new ShapeItem;
        temp->animData = NewAnimBlock(64);
        // The object was allocated as a ShapeItem but is deleted under a higher level's code; the
        // deleter has to release it through the allocation it came from, shape state included.
        temp->SetTypeCode(code);
        SectorGrid::DeleteItem(temp);
    }
}

}  // namespace
