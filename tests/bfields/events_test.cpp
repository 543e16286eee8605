// Mission events: the files of a mission step by step, the placement of
// game mode 3, adding and scheduling events from the career's budgets, the
// evaluation of the events after a flight.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "bfields/career.h"
#include "bfields/flags.h"
#include "support/bfields.h"
#include "support/random.h"

namespace events_test {

constexpr uint16_t kArea = 28351, kMission = 30977;

class EventsTest : public testbf::BattlefieldTest {
protected:
    void SetUp() override {
        BattlefieldTest::SetUp();
        saved_ = g_Career.live;
        savedMode_ = g_GameMode;
        g_Career.live = CareerRecord{};
        CareerRecord& c = g_Career.live;
        c.SetU16(career::kAreaFile, kArea);
        c.SetU16(career::kBattlefieldFile, kMission);
    }
    void TearDown() override {
        for (auto& item : items_) BattleField::uidTable[item.Uid()] = nullptr;
        for (auto& point : points_) BattleField::uidTable[point.Uid()] = nullptr;
        g_Career.live = saved_;
        g_GameMode = savedMode_;
        BattlefieldTest::TearDown();
    }
    // A static item under `uid` with a state byte.
    ShapeItem& Item(uint16_t uid, uint8_t state = 0) {
        ShapeItem& s = items_.emplace_back();
        s.SetUid(uid);
        s.SetTypeCode(item_type::kShapeItem);
        s.state = state;
        BattleField::uidTable[uid] = &s;
        return s;
    }
    // A route point under `uid`, relative to an item.
    Waypoint& Point(uint16_t uid, ::Item* relative = nullptr, Waypoint* next = nullptr) {
        Waypoint& p = points_.emplace_back();
        p.SetUid(uid);
        p.SetTypeCode(item_type::kWaypoint);
        p.reference = relative;
        p.next = next;
        p.previous = nullptr;
        BattleField::uidTable[uid] = &p;
        return p;
    }
    static CareerRecord& Career() { return g_Career.live; }
    static void SetEvent(int k, uint16_t uid, uint16_t kind, uint16_t count) { Career().Event(k).Set(uid, kind, count); }
    static void SetCounter(int32_t v) { Career().SetI32(career::kEventCounter, v); }
    static void SetBudget(int i, int32_t v) { Career().SetI32(career::kEventBudgets + 4 * i, v); }
    static void SetCandidate(int i, uint16_t uid) { Career().SetU16(career::kEventCandidates + 2 * i, uid); }
    static void SetTarget(int i, uint16_t uid) { Career().SetU16(career::kEventTargets + 2 * i, uid); }
    static void SetPlacement(int k, uint16_t uid, int32_t x, int32_t y, int32_t z) {
        const int at = career::kPlacements + career::kPlacementBytes * k;
        Career().SetU16(at, uid);
        Career().SetI32(at + 2, x);
        Career().SetI32(at + 6, y);
        Career().SetI32(at + 10, z);
    }
    static bool Flag(ResultFlag f) { return TestResultFlag(Career(), f); }

    std::deque<ShapeItem> items_;
    std::deque<Waypoint> points_;
    CareerRecord saved_;
    uint8_t savedMode_ = 0;
};

// One step of the machine: the marker it was given, the file it handed
// out and the marker it left.
struct Step {
    uint16_t in, file, out;
};

// Runs the machine to its end; each file read "builds" the UID `built`
// gives for it.
std::vector<Step> RunMachine(const std::vector<std::pair<uint16_t, uint16_t>>& built = {}) {
    std::vector<Step> steps;
    uint16_t marker = 0;
    do {
        const uint16_t in = marker;
        const uint16_t file = g_BattleField.MissionEventMachine(&marker);
        steps.push_back({in, file, marker});
        if (file != 0) {
            g_BattleField.firstUid = kNoUid;
            for (auto [f, uid] : built)
                if (f == file && g_BattleField.firstUid == kNoUid) g_BattleField.firstUid = uid;
        }
        if (steps.size() > 200) break;
    } while (marker != 0xFF00);
    return steps;
}

std::vector<Step> FilesOnly(const std::vector<Step>& steps) {
    std::vector<Step> out;
    for (const Step& s : steps)
        if (s.file != 0) out.push_back(s);
    return out;
}

TEST_F(EventsTest, ModesZeroToTwoAndModeThreeWithoutCounterGiveTwoFiles) {
    for (uint8_t mode : {0, 1, 2, 3, 5}) {
        g_GameMode = mode;
        SetEvent(0, 300, 31283, 2);  // never read: no event states
        SetCounter(3);
        const std::vector<Step> steps = RunMachine();
        ASSERT_EQ(steps.size(), 2u) << int{mode};
        EXPECT_EQ(steps[0].file, kArea);
        EXPECT_EQ(steps[0].out, 0x100);
        EXPECT_EQ(steps[1].file, kMission);
        EXPECT_EQ(steps[1].out, 0xFF00);
    }
}

TEST_F(EventsTest, ModeThreeSequence) {
    g_GameMode = 3;
    CareerRecord& c = Career();
    c.SetU16(career::kCampaignCounter, 4);
    // Event targets: 2700 (destroyed and marked), 2702 and 2690 intact.
    ShapeItem& depot = Item(2700, 0x80);
    Item(2702);
    Item(2690);
    // Event 0 rides route point 300, relative to the depot, with a next
    // point 301; event 1 is over; event 2 rides point 302 without relative.
    Waypoint& next = Point(301);
    Point(300, &depot, &next);
    Point(302);
    SetEvent(0, 300, 31287, 4);
    SetEvent(1, 555, 31287, 0);
    SetEvent(2, 302, 31288, 1);
    c.SetDestroyedTarget(0, 2700);
    c.SetDestroyedTarget(2, 2701);  // an event target not loaded yet
    c.SetDestroyedTarget(3, 1290);  // an aircraft of an earlier flight
    SetCounter(2);
    SetPlacement(0, 2702, 10, 20, 30);   // an event target
    SetPlacement(1, 3000, 40, 50, 60);   // names nothing

    // Event 0's file builds 1300, event 2's 1301, the marker 2900.
    std::vector<Step> steps = RunMachine({{31287, 1300}, {31288, 1301}, {31285, 2900}, {31283, 3400}});
    const std::vector<Step> expected = {
        {0x000, kArea, 0x200},  {0x200, 31284, 0x300}, {0x300, 31287, 0x600}, {0x601, 31288, 0x602},
        {0x400, 31285, 0x700},  {0x701, 31285, 0x702}, {0x500, 31283, 0x501}, {0x501, 31283, 0x502},
        {0x100, kMission, 0xFF00},
    };
    const std::vector<Step> files = FilesOnly(steps);
    ASSERT_EQ(files.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(files[i].in, expected[i].in) << i;
        EXPECT_EQ(files[i].file, expected[i].file) << i;
        EXPECT_EQ(files[i].out, expected[i].out) << i;
    }
    // Every state in order: 12 event steps, 16 marker steps, three attack steps.
    EXPECT_EQ(steps.size(), 3u + 12u + 1u + 16u + 3u + 1u);
    // The built units became the events' UIDs; the slot without a count
    // keeps its UID.
    EXPECT_EQ(c.Event(0).Uid(), 1300);
    EXPECT_EQ(c.Event(1).Uid(), 555);
    EXPECT_EQ(c.Event(2).Uid(), 1301);
    // The destroyed target is rebuilt over 9 units of 2 hours (bit 7
    // kept); the event target not loaded yet gets its marker too, which
    // waits for a later file to place it; the aircraft gets none. The
    // markers are kept.
    EXPECT_EQ(depot.state, 0x80 | 0x29);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.MarkerItem(i), i == 0 || i == 2 ? 2900 : 0) << i;
    // The last attack: the second intact target from the top, event 0's unit.
    EXPECT_EQ(GetGlobal(kGlobalEventTargetA), 2702);
    EXPECT_EQ(GetGlobal(kGlobalEventTargetB), 2544);  // the placement came after
    // The placement: the first position on its event target, the second free.
    EXPECT_EQ(GetGlobal(99), 0);
    EXPECT_EQ(GetGlobal(100), 20);
    EXPECT_EQ(GetGlobal(101), 0);
    EXPECT_EQ(GetGlobal(119), 4);
    EXPECT_EQ(GetGlobal(102), 40);
    EXPECT_EQ(GetGlobal(103), 50);
    EXPECT_EQ(GetGlobal(104), 60);
    EXPECT_EQ(GetGlobal(120), 5);
    EXPECT_EQ(c.PlacementUid(0), 2702);
    EXPECT_EQ(c.PlacementUid(1), 0);
}

TEST_F(EventsTest, EventGlobalsAndAttackSteps) {
    g_GameMode = 3;
    CareerRecord& c = Career();
    ShapeItem& depot = Item(2700);
    Item(2690);
    Waypoint& next = Point(301);
    Point(300, &depot, &next);
    Point(777);
    SetEvent(0, 300, 31287, 4);
    SetEvent(5, 777, 31288, 2);
    SetEvent(6, 310, 31288, 2);   // a route point not loaded yet
    SetEvent(7, 1290, 31288, 2);  // an aircraft of an earlier flight: no item
    // Event 0: its relative item is an event target: global 50 the next point.
    uint16_t marker = 0x300;
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 31287);
    EXPECT_EQ(GetGlobal(kGlobalEventUid), 300);
    EXPECT_EQ(GetGlobal(kGlobalEventParameter), 4);
    EXPECT_EQ(GetGlobal(kGlobalEventRouteTarget), 301);
    // Event 5 names no route point: global 50 = global 49.
    marker = 0x604;
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 31288);
    EXPECT_EQ(GetGlobal(kGlobalEventUid), 777);
    EXPECT_EQ(GetGlobal(kGlobalEventParameter), 2);
    EXPECT_EQ(GetGlobal(kGlobalEventRouteTarget), 777);
    // An event naming a route point not loaded yet is handed out: its file
    // waits for a later file to define the point.
    g_BattleField.firstUid = 1300;  // what event 5's file built
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 31288);
    EXPECT_EQ(marker, 0x606);
    EXPECT_EQ(c.Event(5).Uid(), 1300);
    EXPECT_EQ(GetGlobal(kGlobalEventUid), 310);
    EXPECT_EQ(GetGlobal(kGlobalEventRouteTarget), 310);
    // One naming an aircraft no file defines builds nothing and keeps its UID.
    g_BattleField.firstUid = 0;  // event 6's file built nothing
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 0);
    EXPECT_EQ(c.Event(6).Uid(), 310);
    EXPECT_EQ(GetGlobal(kGlobalEventUid), 1290);
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 0);
    EXPECT_EQ(c.Event(7).Uid(), 1290);
    c.Event(5).Set(777, 31288, 2);
    SetEvent(6, 0, 0, 0);
    SetEvent(7, 0, 0, 0);
    // Without a mission file the point's next is not taken.
    c.SetU16(career::kBattlefieldFile, 0);
    marker = 0x300;
    g_BattleField.MissionEventMachine(&marker);
    EXPECT_EQ(GetGlobal(kGlobalEventRouteTarget), 300);
    c.SetU16(career::kBattlefieldFile, kMission);

    // Attack steps: the event at or below the step, else the last with a count.
    struct Case {
        int step;
        int32_t counter;
        uint16_t file, a, b;
    };
    const Case cases[] = {
        {0, 3, 31283, 2700, 300},  // event 0
        {1, 3, 31283, 2690, 300},  // still event 0 (slot 1 empty)
        {2, 3, 31283, 2700, 300},  // the walk starts again at the top
        {3, 3, 0, 0, 0},           // the counter is reached
    };
    for (const Case& k : cases) {
        SetCounter(k.counter);
        SetGlobal(kGlobalEventTargetA, 0);
        SetGlobal(kGlobalEventTargetB, 0);
        marker = static_cast<uint16_t>(0x500 + k.step);
        EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), k.file) << k.step;
        EXPECT_EQ(marker, k.file != 0 ? 0x500 + k.step + 1 : 0x100) << k.step;
        EXPECT_EQ(GetGlobal(kGlobalEventTargetA), k.a) << k.step;
        EXPECT_EQ(GetGlobal(kGlobalEventTargetB), k.b) << k.step;
    }
    // Event 0 over: the last slot with a count stands in.
    SetEvent(0, 300, 31287, 0);
    SetCounter(3);
    marker = 0x500;
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 31283);
    EXPECT_EQ(GetGlobal(kGlobalEventTargetB), 777);
    // The event's UID a route point not loaded yet: that point; an
    // aircraft no file defines: the target itself.
    SetEvent(5, 310, 31288, 2);
    marker = 0x500;
    g_BattleField.MissionEventMachine(&marker);
    EXPECT_EQ(GetGlobal(kGlobalEventTargetB), 310);
    SetEvent(5, 1290, 31288, 2);
    marker = 0x500;
    g_BattleField.MissionEventMachine(&marker);
    EXPECT_EQ(GetGlobal(kGlobalEventTargetB), 2700);
    // No event with a count: the target itself.
    SetEvent(5, 777, 31288, 0);
    marker = 0x500;
    g_BattleField.MissionEventMachine(&marker);
    EXPECT_EQ(GetGlobal(kGlobalEventTargetB), 2700);
    // Every event target damaged: no attack, on to the placement.
    depot.state = 3;
    BattleField::uidTable[2690]->state = 1;
    marker = 0x500;
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 0);
    EXPECT_EQ(marker, 0x100);
    // Without a mission file, no attack either.
    depot.state = 0;
    c.SetU16(career::kBattlefieldFile, 0);
    marker = 0x500;
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 0);
    EXPECT_EQ(marker, 0x100);
}

TEST_F(EventsTest, PlacementOnAnItemOutsideTheTargets) {
    g_GameMode = 3;
    Item(1500);
    SetPlacement(0, 1500, 1, 2, 3);
    SetPlacement(1, 0, 4, 5, 6);
    uint16_t marker = 0x100;
    EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), kMission);
    EXPECT_EQ(GetGlobal(kGlobalEventTargetA), 1500);
    EXPECT_EQ(GetGlobal(99), 0);
    EXPECT_EQ(GetGlobal(100), 2);
    EXPECT_EQ(GetGlobal(119), 12);
    EXPECT_EQ(GetGlobal(kGlobalEventTargetB), 2544);
    EXPECT_EQ(GetGlobal(102), 4);
    EXPECT_EQ(GetGlobal(120), 5);
}

TEST_F(EventsTest, AddMissionEventFailsWhenFullOrEveryCandidateIsNamed) {
    for (int i = 0; i < 4; ++i) SetCandidate(i, static_cast<uint16_t>(400 + i));
    // Random start: 0x8000 / 0x4000 - 1 = 1, so candidate 2 is tried first.
    testrandom::SetNextDraws({0x8000});
    ASSERT_TRUE(g_BattleField.AddMissionEvent(31287, 4));
    EXPECT_EQ(Career().Event(0).Uid(), 402);
    EXPECT_EQ(Career().Event(0).Kind(), 31287);
    EXPECT_EQ(Career().Event(0).Parameter(), 4);
    // Candidate 2 named: the next one, wrapping after 3.
    SetCandidate(3, 402);
    testrandom::SetNextDraws({0xFFFF});  // start 2: tries 3, 0
    ASSERT_TRUE(g_BattleField.AddMissionEvent(31288, 1));
    EXPECT_EQ(Career().Event(1).Uid(), 400);
    // Every candidate named by some slot.
    SetEvent(2, 401, 31287, 4);
    SetEvent(3, 403, 31287, 0);  // a slot without a count still names one
    SetCandidate(3, 403);
    EXPECT_FALSE(g_BattleField.AddMissionEvent(31287, 4));
    EXPECT_EQ(Career().Event(4).Parameter(), 0);
    // All twelve slots in use.
    SetCandidate(0, 500);
    for (int k = 0; k < 12; ++k) SetEvent(k, static_cast<uint16_t>(600 + k), 31287, 1);
    EXPECT_FALSE(g_BattleField.AddMissionEvent(31287, 4));
}

TEST_F(EventsTest, SchedulersByBudgetAndDraws) {
    for (int i = 0; i < 4; ++i) SetCandidate(i, static_cast<uint16_t>(400 + i));
    // Both steering items intact: an event for each pass; the budget drops
    // by 3600 and (draw x 225) >> 13.
    Item(3326);
    Item(3327);
    SetBudget(0, 7000);
    testrandom::SetNextDraws({0, 0x1000, 0x4000, 0x8000});  // start, spend, start, spend
    g_BattleField.ScheduleMissionEvents();
    EXPECT_EQ(Career().Event(0).Uid(), 400);
    EXPECT_EQ(Career().Event(1).Uid(), 401);
    EXPECT_EQ(Career().Event(1).Kind(), 31287);
    EXPECT_EQ(Career().EventBudget(0), 7000 - 3600 - (0x1000 * 225 >> 13) - 3600 - (0x8000 * 225 >> 13));
    // One steering item damaged: k = 4, an event only when 4 x draw > 0x2FFFF.
    BattleField::uidTable[3327]->state = 2;
    SetEvent(0, 0, 0, 0);
    SetEvent(1, 0, 0, 0);
    SetBudget(0, 1);
    testrandom::SetNextDraws({0xBFFF, 0});
    g_BattleField.ScheduleMissionEvents();
    EXPECT_EQ(Career().Event(0).Parameter(), 0);
    SetBudget(0, 1);
    testrandom::SetNextDraws({0xC000, 0, 0});
    g_BattleField.ScheduleMissionEvents();
    EXPECT_EQ(Career().Event(0).Parameter(), 4);
    // Enough events of the kind: the scheduling stops at once.
    for (int k = 0; k < 8; ++k) SetEvent(k, static_cast<uint16_t>(600 + k), 31287, 1);
    SetBudget(0, 5000);
    g_BattleField.ScheduleMissionEvents();
    EXPECT_EQ(Career().EventBudget(0), 5000);

    // A damage event: k = 4 needs 4 x draw of 0x30000 or more.
    for (int k = 0; k < 12; ++k) SetEvent(k, 0, 0, 0);
    SetBudget(1, 100);
    testrandom::SetNextDraws({0xBFFF});
    EXPECT_FALSE(g_BattleField.ScheduleDamageEvent());
    testrandom::SetNextDraws({0xC000, 0, 0x2000});
    EXPECT_TRUE(g_BattleField.ScheduleDamageEvent());
    EXPECT_EQ(Career().Event(0).Kind(), 31288);
    EXPECT_EQ(Career().Event(0).Parameter(), 1);
    EXPECT_EQ(Career().EventBudget(1), 100 - 3600 - (0x2000 * 225 >> 12));
    // No budget left.
    EXPECT_FALSE(g_BattleField.ScheduleDamageEvent());
    // Six damage events already.
    SetBudget(1, 100);
    for (int k = 0; k < 6; ++k) SetEvent(k, static_cast<uint16_t>(600 + k), 31288, 1);
    testrandom::SetNextDraws({0xFFFF, 0, 0});
    EXPECT_FALSE(g_BattleField.ScheduleDamageEvent());
}

TEST_F(EventsTest, DamageEventsForBadlyDamagedTargets) {
    for (int i = 0; i < 4; ++i) SetCandidate(i, static_cast<uint16_t>(400 + i));
    Item(3326);
    Item(3327);
    Item(2700, 7);
    Item(2710, 6);  // not above 6
    Item(2720, 31);
    SetBudget(0, 1);
    SetBudget(1, 10000);
    testrandom::SetNextDraws({0, 0, 0, 0});
    g_BattleField.ScheduleDamageEvents();
    EXPECT_EQ(Career().Event(0).Kind(), 31288);
    EXPECT_EQ(Career().Event(1).Kind(), 31288);
    EXPECT_EQ(Career().Event(2).Parameter(), 0);
    // Without the first budget nothing is scheduled.
    for (int k = 0; k < 12; ++k) SetEvent(k, 0, 0, 0);
    SetBudget(0, 0);
    g_BattleField.ScheduleDamageEvents();
    EXPECT_EQ(Career().Event(0).Parameter(), 0);
}

TEST_F(EventsTest, EvaluationOfTheEvents) {
    CareerRecord& c = Career();
    ShapeItem& damaged = Item(2700, 0x03);
    ShapeItem& guard = Item(1350);  // band 1344, intact
    Waypoint& p1 = Point(310, &damaged);
    Waypoint& p2 = Point(311, &guard);
    // A damage event whose unit heads for the damaged target; a flight of
    // three of which one is down, at the guarded point.
    Aircraft a, b, w;
    a.SetUid(1300);
    a.waypoint = &p1;
    a.nextWingman = nullptr;
    b.SetUid(1301);
    b.waypoint = &p2;
    b.nextWingman = &w;
    w.nextWingman = nullptr;
    w.state = 1;
    BattleField::uidTable[1300] = &a;
    BattleField::uidTable[1301] = &b;
    SetEvent(0, 1300, 31288, 1);
    SetEvent(1, 1301, 31287, 4);
    SetEvent(2, 1302, 31287, 3);   // names nothing: kept
    SetEvent(3, 1301, 31288, 0);   // no count: not evaluated
    for (int d = 0; d < 16; ++d) c.SetDestroyedTarget(d, 0);
    c.SetDestroyedTarget(0, 2701);
    SetTarget(2, 311);
    g_BattleField.EvaluateMissionEvents();
    EXPECT_EQ(c.Event(0).Uid(), 310);
    EXPECT_EQ(c.Event(0).Parameter(), 1);
    EXPECT_EQ(c.Event(1).Uid(), 311);
    EXPECT_EQ(c.Event(1).Parameter(), 1);
    EXPECT_EQ(c.Event(2).Uid(), 1302);
    EXPECT_EQ(c.Event(2).Parameter(), 3);
    EXPECT_EQ(c.Event(3).Uid(), 1301);
    EXPECT_EQ(c.DestroyedTarget(0), 2701);
    EXPECT_EQ(c.DestroyedTarget(1), 2700);
    EXPECT_TRUE(Flag(ResultFlag::EventTypeIntact));
    EXPECT_TRUE(Flag(ResultFlag::EventTargetsMet));
    EXPECT_FALSE(Flag(ResultFlag::EventItemsDamaged));
    // Again: the target is not entered twice.
    SetEvent(0, 1300, 31288, 1);
    g_BattleField.EvaluateMissionEvents();
    EXPECT_EQ(c.DestroyedTarget(2), 0);
    // A full list takes nothing more.
    for (int d = 0; d < 16; ++d) c.SetDestroyedTarget(d, static_cast<uint16_t>(2800 + d));
    SetEvent(0, 1300, 31288, 1);
    g_BattleField.EvaluateMissionEvents();
    for (int d = 0; d < 16; ++d) EXPECT_EQ(c.DestroyedTarget(d), 2800 + d);
    // Without a mission file no target is entered.
    for (int d = 0; d < 16; ++d) c.SetDestroyedTarget(d, 0);
    c.SetU16(career::kBattlefieldFile, 0);
    SetEvent(0, 1300, 31288, 1);
    g_BattleField.EvaluateMissionEvents();
    EXPECT_EQ(c.DestroyedTarget(0), 0);

    // The alarm items: repair unit 0 and a count of 1-7.
    struct Alarm {
        uint8_t state;
        bool flag;
    };
    const Alarm alarms[] = {{0x00, false}, {0x01, true}, {0x07, true}, {0x08, false}, {0x21, false}};
    for (const Alarm& k : alarms) {
        ClearResultFlags(c);
        Item(1402, k.state);
        g_BattleField.EvaluateMissionEvents();
        EXPECT_EQ(Flag(ResultFlag::EventItemsDamaged), k.flag) << int{k.state};
        BattleField::uidTable[1402] = nullptr;
    }
    BattleField::uidTable[1300] = BattleField::uidTable[1301] = nullptr;
}

}  // namespace
