// The battlefield object: UID bands, the UID table, forward references,
// routes, item status and the reset before a mission.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "3d/world.h"
#include "ai/msgai.h"
#include "movecode/movelist.h"
#include "support/bfields.h"

namespace {

class PersonsTest : public testbf::BattlefieldTest {
protected:
    // A route point registered under `uid`; the route's owner frees it.
    static Waypoint* Point(uint16_t uid, int32_t x = 0, int32_t y = 0, int32_t z = 0) {
        auto* p = new Waypoint;
        p->SetUid(uid);
        p->x = x;
        p->y = y;
        p->z = z;
        p->next = nullptr;
        p->previous = nullptr;
        p->reference = nullptr;
        g_BattleField.RegisterItem(p);
        return p;
    }
    static void Chain(std::initializer_list<Waypoint*> points) {
        Waypoint* previous = nullptr;
        for (Waypoint* p : points) {
            if (previous != nullptr) previous->next = p;
            p->previous = previous;
            previous = p;
        }
    }
};

TEST_F(PersonsTest, NextUidHandsOutABandAndStopsBeforeTheNext) {
    for (uint16_t expected = 256; expected <= 510; ++expected) ASSERT_EQ(g_BattleField.NextUID(256), expected);
    FatalExit e = ExpectFatal([] { g_BattleField.NextUID(256); });
    EXPECT_EQ(e.location, kPersonsLocation);
    EXPECT_EQ(e.line, bfline::kBandOverflow);
    // Other bands keep their own counters; a start no band has gives none.
    EXPECT_EQ(g_BattleField.NextUID(2496), 2496);
    uint16_t before[kBandSlots];
    std::copy(std::begin(BattleField::bandCounter), std::end(BattleField::bandCounter), before);
    EXPECT_EQ(g_BattleField.NextUID(300), kNoUid);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(BattleField::bandCounter)));
    // The last band below the end marker: 3776-4094 give 318 UIDs.
    for (int i = 0; i < 318; ++i) ASSERT_EQ(g_BattleField.NextUID(3776), 3776 + i);
    EXPECT_EQ(ExpectFatal([] { g_BattleField.NextUID(3776); }).line, bfline::kBandOverflow);
}

TEST_F(PersonsTest, BandOfAUid) {
    struct Case {
        uint32_t uid;
        uint16_t band;
    } cases[] = {{2700, 2688}, {0, 0}, {4095, 4095}, {255, 0}, {256, 256}, {511, 256}, {4094, 3776},
                 {2496, 2496}, {1343, 1280}, {70000, 4095}};
    for (const Case& c : cases) EXPECT_EQ(BattleField::UIDbandOf(c.uid), c.band) << c.uid;
}

TEST_F(PersonsTest, ForwardReferencesResolveWhenTheItemComes) {
    Item* link1 = nullptr;
    Item* link2 = nullptr;
    Waypoint follower;
    follower.x = 10;
    follower.y = 20;
    follower.z = 30;
    g_BattleField.LinkByUID(&link1, 700);
    g_BattleField.LinkByUID(&link2, 700);
    g_BattleField.AddForwardRef(&follower, 700, false);
    EXPECT_EQ(link1, kUnresolvedLink);
    EXPECT_EQ(link2, kUnresolvedLink);
    EXPECT_TRUE(g_BattleField.Unresolved());

    Waypoint* target = Point(700, 1000, 2000, 3000);
    EXPECT_EQ(link1, target);
    EXPECT_EQ(link2, target);
    EXPECT_EQ(follower.x, 1010);
    EXPECT_EQ(follower.y, 2020);
    EXPECT_EQ(follower.z, 3030);
    EXPECT_FALSE(g_BattleField.Unresolved());
    // A loaded item is linked at once.
    Item* link3 = nullptr;
    g_BattleField.LinkByUID(&link3, 700);
    EXPECT_EQ(link3, target);
    EXPECT_FALSE(g_BattleField.Unresolved());
    delete target;
}

TEST_F(PersonsTest, ForwardReferenceTreeOfManyShapes) {
    // Ascending, descending and interleaved UIDs with repeats; every link is
    // filled once its item comes, in any order, and the tree ends empty.
    std::vector<uint16_t> uids;
    for (int i = 1; i <= 3000; ++i) uids.push_back(static_cast<uint16_t>(i));            // a chain thousands deep
    for (int i = 3000; i >= 2000; --i) uids.push_back(static_cast<uint16_t>(i));          // and back down
    for (int i = 0; i < 500; ++i) uids.push_back(static_cast<uint16_t>(1 + (i * 7919) % 4000));
    std::vector<Item*> links(uids.size(), nullptr);
    for (size_t i = 0; i < uids.size(); ++i) g_BattleField.LinkByUID(&links[i], uids[i]);
    std::vector<std::unique_ptr<Waypoint>> items;
    for (int uid = 4000; uid >= 1; uid -= 2) items.emplace_back(Point(static_cast<uint16_t>(uid)));
    for (int uid = 1; uid <= 4000; uid += 2) items.emplace_back(Point(static_cast<uint16_t>(uid)));
    EXPECT_FALSE(g_BattleField.Unresolved());
    for (size_t i = 0; i < uids.size(); ++i) {
        ASSERT_NE(links[i], kUnresolvedLink) << i;
        EXPECT_EQ(links[i]->Uid(), uids[i]);
    }
    for (auto& p : items) BattleField::uidTable[p->Uid()] = nullptr;
    // A tree left behind by a load that stopped is freed by the next reset.
    Item* left = nullptr;
    for (int i = 1; i <= 4000; ++i) g_BattleField.LinkByUID(&left, static_cast<uint16_t>(i));
    g_BattleField.Reset();
    EXPECT_FALSE(g_BattleField.Unresolved());
}

TEST_F(PersonsTest, ForwardReferenceToUidZeroIsFatal) {
    Item* link = nullptr;
    EXPECT_EQ(ExpectFatal([&] { g_BattleField.LinkByUID(&link, 0); }).line, bfline::kForwardRefZero);
    Waypoint w;
    EXPECT_EQ(ExpectFatal([&] { g_BattleField.AddForwardRef(&w, 0, true); }).line, bfline::kForwardRefZero);
    EXPECT_FALSE(g_BattleField.Unresolved());
}

TEST_F(PersonsTest, ForwardReferenceWithGridLinksTheItem) {
    SectorGrid grid;
    g_BattleField.grid = &grid;
    ShapeItem house;
    house.x = 5;
    house.y = 0;
    house.z = 5;
    g_BattleField.AddForwardRef(&house, 900, true);
    EXPECT_EQ(grid.GetSector(SectorGrid::SectorOf(&house)), nullptr);
    Waypoint* anchor = Point(900, 0x300000);
    EXPECT_EQ(house.x, 0x300005);
    EXPECT_EQ(grid.GetSector(SectorGrid::SectorOf(&house)), &house);
    grid.RemoveItem(&house);
    g_BattleField.grid = nullptr;
    delete anchor;
}

TEST_F(PersonsTest, StatusQueriesByUid) {
    ShapeItem item;
    item.SetUid(2500);
    item.SetTypeCode(item_type::kShapeItem);
    item.state = 0x80 | 0x40 | 0x03;  // bit 7, repair unit 2, repair count 3
    g_BattleField.RegisterItem(&item);
    EXPECT_EQ(BattleField::UIDStatus(2500), (0xC3 << 8) | item.flagsType);
    EXPECT_EQ(BattleField::SetUIDStatus(2500, 0x1F00), (0xC3 << 8) | item.flagsType);
    EXPECT_EQ(item.RepairCount(), 31);
    EXPECT_EQ(item.RepairUnit(), 0);
    EXPECT_TRUE(item.StateBit7());
    // UIDs without an item, and UIDs beyond the table, touch nothing.
    for (uint32_t uid : {2501u, 4095u, 4096u, 65535u}) {
        EXPECT_EQ(BattleField::ItemByUID(uid), nullptr) << uid;
        EXPECT_EQ(BattleField::UIDStatus(uid), 0) << uid;
        EXPECT_EQ(BattleField::SetUIDStatus(uid, 0x1F00), 0) << uid;
    }
    // An item carrying UID 4095 is not entered anywhere.
    ShapeItem none;
    none.SetUid(kNoUid);
    g_BattleField.RegisterItem(&none);
    EXPECT_EQ(BattleField::ItemByUID(kNoUid), nullptr);
    BattleField::uidTable[2500] = nullptr;
}

TEST_F(PersonsTest, FlightStatusOfAFormation) {
    ShapeItem relative;
    relative.SetUid(2700);
    relative.state = 0x05;
    g_BattleField.RegisterItem(&relative);
    Waypoint* point = Point(300);
    point->reference = &relative;
    Aircraft a, b, c;
    a.SetUid(1152);
    a.waypoint = point;
    a.nextWingman = &b;
    b.nextWingman = &c;
    c.nextWingman = nullptr;
    b.state = 2;  // damaged
    g_BattleField.RegisterItem(&a);
    uint16_t pointUid = 0, relativeUid = 0;
    int32_t count = 0;
    EXPECT_EQ(BattleField::FlightStatus(1152, &pointUid, &relativeUid, &count), 0x0500 | relative.flagsType);
    EXPECT_EQ(pointUid, 300);
    EXPECT_EQ(relativeUid, 2700);
    EXPECT_EQ(count, 2);
    // Without a relative item: the point's status and no relative UID.
    point->reference = nullptr;
    EXPECT_EQ(BattleField::FlightStatus(1152, &pointUid, &relativeUid, &count), point->flagsType);
    EXPECT_EQ(relativeUid, kNoUid);
    // A wingman chain that closes on itself ends.
    c.nextWingman = &a;
    EXPECT_EQ(BattleField::FlightStatus(1152, &pointUid, &relativeUid, &count), point->flagsType);
    EXPECT_EQ(count, 2);
    // No such UID: nothing written.
    pointUid = 1;
    EXPECT_EQ(BattleField::FlightStatus(1153, &pointUid, &relativeUid, &count), 0);
    EXPECT_EQ(pointUid, 1);
    BattleField::uidTable[2700] = nullptr;
    BattleField::uidTable[1152] = nullptr;
    delete point;
}

TEST_F(PersonsTest, FreeRoutesDeletesEveryPointOnce) {
    // A route with a nested route linked into its chain, a route named
    // again by the reference form, a circular route, and a route whose UID
    // now names an item that is no route point.
    Waypoint* a1 = Point(256);
    Waypoint* b1 = Point(257);
    Waypoint* b2 = Point(258);
    Waypoint* a2 = Point(259);
    Chain({a1, b1, b2, a2});
    g_BattleField.AddRoute(257);  // the nested route
    g_BattleField.AddRoute(256);
    g_BattleField.AddRoute(256);  // shared
    Waypoint* c1 = Point(260);
    Waypoint* c2 = Point(261);
    Chain({c1, c2});
    c2->next = c1;
    g_BattleField.AddRoute(260);
    ShapeItem house;
    house.SetUid(2496);
    house.SetTypeCode(item_type::kShapeItem);
    g_BattleField.RegisterItem(&house);
    g_BattleField.AddRoute(2496);
    g_BattleField.AddRoute(4000);  // no item at all

    g_BattleField.FreeRoutes();
    EXPECT_EQ(g_BattleField.routeList, nullptr);
    for (uint16_t uid = 256; uid <= 261; ++uid) EXPECT_EQ(BattleField::ItemByUID(uid), nullptr) << uid;
    EXPECT_EQ(BattleField::ItemByUID(2496), &house);
    BattleField::uidTable[2496] = nullptr;
    g_BattleField.FreeRoutes();  // nothing left to free
}

TEST_F(PersonsTest, ResetPreparesAMission) {
    for (int i = 0; i < 20; ++i) g_BattleField.NextUID(1152);
    ShapeItem item;
    item.SetUid(2496);
    g_BattleField.RegisterItem(&item);
    g_BattleField.PostMessage(3, 100, nullptr);
    g_BattleField.flightLog = new FlightLogEntry{nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, {0, 0}};
    g_BattleField.flightLog = new FlightLogEntry{g_BattleField.flightLog, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, {0, 0}};
    MobileItem mobile;
    g_MovementLists.aircraftList = &mobile;
    g_MovementLists.groundList = &mobile;
    KnownAircraftTable::slots[7] = reinterpret_cast<Aircraft*>(&mobile);
    g_BattleField.pendingFile = 0x7A33;

    g_BattleField.Reset();
    EXPECT_EQ(g_BattleField.NextUID(1152), 1152);
    EXPECT_EQ(BattleField::ItemByUID(2496), nullptr);
    for (const MessageSlot& s : g_BattleField.messages) EXPECT_EQ(s.messageClass, 0);
    EXPECT_EQ(g_BattleField.flightLog, nullptr);
    EXPECT_EQ(g_MovementLists.aircraftList, nullptr);
    EXPECT_EQ(g_MovementLists.groundList, nullptr);
    EXPECT_EQ(g_MovementLists.transientList, nullptr);
    EXPECT_EQ(KnownAircraftTable::slots[7], nullptr);
    EXPECT_EQ(g_BattleField.pendingFile, 0);
    // The two slots after the end marker now hold 4095.
    EXPECT_EQ(BattleField::bandStart[28], kNoUid);
    EXPECT_EQ(BattleField::bandStart[29], kNoUid);
}

}  // namespace
