// The view object: target keys and searches, the notice byte, mode keys,
// zoom and turn limits, the kill and death views, the padlock, pass-by,
// the arrow towards a target, the edge push-back and the fatal stops.
#include <gtest/gtest.h>

#include <vector>

#include "3d/3dcode.h"
#include "3d/fixmath.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "movecode/movelist.h"
#include "support/fatal.h"
#include "support/viewarea.h"

namespace viewsel_test {

namespace key = flightkey;

constexpr int32_t kBase = (5 << 20) + 400000;
constexpr int32_t kHeight = 100000;

class ViewTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        InitKeyboardModule();
        CentreLandscapeAreaOn(kBase, kBase);
        g_Settings = SettingsRecord{};
        g_MovementLists.Clear();
        g_MovementLists.currentGrid = nullptr;
        for (MessageSlot& slot : g_BattleField.messages) {
            slot.messageClass = 0;
            slot.subject = nullptr;
        }
        g_FrameTimer.frameTicks = 3;
        own = Plane(kBase, kHeight, kBase, 1);
        view.AttachToPlayer(own);
    }
    void TearDown() override {
        for (Aircraft* a : planes) delete a;
        g_MovementLists.Clear();
        g_LandscapeStreamer = LandscapeStreamer{};
        g_FrameRenderer.compassRequest = 0;
        g_FrameTimer.frameTicks = 0;
        g_Settings = SettingsRecord{};
        DoneKeyboardModule();
        MachineTest::TearDown();
    }

    // An aircraft of a side on the aircraft list (shape 0: no shape file read).
    Aircraft* Plane(int32_t x, int32_t y, int32_t z, uint8_t side) {
        auto* a = new Aircraft;
        a->shape = 0;
        a->x = x;
        a->y = y;
        a->z = z;
        a->heading = a->pitch = a->roll = 0;
        a->vx = a->vy = a->vz = 0;
        a->movecode = 0;
        a->SetSide(side);
        a->waypoint = nullptr;
        a->leader = nullptr;
        a->mobileLink = g_MovementLists.aircraftList;
        g_MovementLists.aircraftList = a;
        planes.push_back(a);
        return a;
    }
    void Press(const std::vector<int>& keys) {
        for (int k : keys) g_KeyboardHandler->SetKeyCode(k, false, true);
        view.UpdateView();
    }
    void Hold(int key) { g_KeyboardHandler->SetKeyCode(key, true, false); }
    void Release(int key) { g_KeyboardHandler->SetKeyCode(key, false, false); }

    std::vector<Aircraft*> planes;
    Aircraft* own = nullptr;
    ViewSelector view;
};

// The target-1 key finds the nearest enemy within 436,864 units, else
// leaves no target and notice 6.
TEST_F(ViewTest, EnemyTargetWithinTheViewRangeOnly) {
    Aircraft* far = Plane(kBase + 436864, kHeight, kBase, 2);
    Plane(kBase + 1000, kHeight, kBase, 1);  // a friend nearer
    Press({key::kEnemyView});
    EXPECT_EQ(view.target, nullptr);
    EXPECT_EQ(view.viewTarg, 0);
    EXPECT_EQ(view.notice, 6);
    far->x = kBase + 400000;
    Press({key::kEnemyView});
    EXPECT_EQ(view.target, far);
    EXPECT_EQ(view.viewTarg, 1);
    EXPECT_EQ(view.notice, 1);
    EXPECT_NEAR(view.targetRange, 400000, 400000 / 16);
    EXPECT_EQ(view.targetBearing, 0x4000);
    // A destroyed target is left for the next one: none here.
    far->SetDestroyed(true);
    view.found[1] = far;
    Press({key::kEnemyView});
    EXPECT_EQ(view.notice, 6);
}

// The next-enemy key cycles outwards by distance and starts again from the
// nearest; the friendly key finds the own side.
TEST_F(ViewTest, NextAircraftCyclesOutwards) {
    Aircraft* a = Plane(kBase + 3000, kHeight, kBase, 2);
    Aircraft* b = Plane(kBase, kHeight, kBase + 9000, 2);
    Aircraft* c = Plane(kBase - 6000, kHeight, kBase, 2);
    Aircraft* mate = Plane(kBase + 500, kHeight, kBase + 500, 1);
    const Item* expected[] = {a, c, b, a};
    for (const Item* e : expected) {
        Press({key::kEnemyView});
        EXPECT_EQ(view.target, e);
    }
    Press({key::kFriendView});
    EXPECT_EQ(view.target, mate);
    // The anew key goes back to the nearest enemy.
    Press({key::kEnemyView});
    Press({key::kNearestEnemy});
    EXPECT_EQ(view.target, a);
    // Enter toggles between target 1 and none.
    Press({key::kEnemyToggle});
    EXPECT_EQ(view.viewTarg, 0);
    Press({key::kEnemyToggle});
    EXPECT_EQ(view.viewTarg, 1);
}

// Restricted targeting counts only aircraft the own aircraft follows within
// 45 degrees of their flight direction.
TEST_F(ViewTest, RestrictedTargetingCountsOnlyAircraftAhead) {
    g_Settings.optionSetB = 0x0010;
    Aircraft* e = Plane(kBase, kHeight, kBase + 5000, 2);  // flying along +z, ahead of us
    e->heading = 0x8000;                                    // coming towards us
    Press({key::kEnemyView});
    EXPECT_EQ(view.target, nullptr);
    e->heading = 0;
    Press({key::kEnemyView});
    EXPECT_EQ(view.target, e);
}

// The candidate's own frame is the one its shape is drawn in: its nose
// points along ObjectMatrix(h, p, r) x (0, 0, 1). The search turns the
// world into that frame with EyeMatrix(-h, -p, -r), the transpose of that
// rotation, so an aircraft flying with the own aircraft behind its drawn
// nose counts, and one whose mirrored nose (the frame of EyeMatrix(h, p,
// r)) points at the own aircraft does not.
TEST_F(ViewTest, RestrictedTargetingLooksAlongTheCandidatesDrawnNose) {
    g_Settings.optionSetB = 0x0010;
    struct Case {
        uint16_t h, p, r;
    } cases[] = {{0x3000, 0, 0}, {0xD000, 0, 0}, {0x3000, 0x1000, 0x0800}, {0x6000, 0xF000, 0x3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.p << " " << c.r);
        for (bool mirrored : {false, true}) {
            const Matrix3 m = mirrored ? FixedMath::ObjectMatrix(wrap::U16(-c.h), wrap::U16(-c.p), wrap::U16(-c.r))
                                       : FixedMath::ObjectMatrix(c.h, c.p, c.r);
            const Vector3 nose = FixedMath::Transform(m, {0, 0, 8000});
            Aircraft* e = Plane(kBase + nose.x, kHeight + nose.y, kBase + nose.z, 2);
            e->heading = c.h;
            e->pitch = c.p;
            e->roll = c.r;
            view.found[1] = nullptr;
            view.target = nullptr;
            Press({key::kNearestEnemy});
            EXPECT_EQ(view.target, mirrored ? nullptr : e) << (mirrored ? "mirrored" : "drawn");
            e->SetDestroyed(true);  // out of the next search
        }
    }
}

// The notice byte each key sequence leaves.
TEST_F(ViewTest, NoticeByteAfterKeySequences) {
    struct Row {
        const char* name;
        uint8_t mode;
        bool enemies;
        bool killOn;
        std::vector<std::vector<int>> frames;
        uint8_t notice;
    };
    const Row rows[] = {
        {"target changed", 1, true, false, {{key::kEnemyView}}, 1},
        {"mode changed", 1, false, false, {{key::kOrbitView}}, 1},
        {"kill view on", 1, false, false, {{key::kKillView}}, 2},
        {"kill view off", 1, false, true, {{key::kKillView}}, 3},
        {"target key in an outside mode", 5, true, false, {{key::kEnemyView}}, 4},
        {"nothing changed in the cockpit", 1, false, false, {{key::kTargetKept}}, 5},
        {"nothing found", 1, false, false, {{key::kEnemyView}}, 6},
        {"the same mode again outside", 3, false, false, {{key::kOrbitView}}, 7},
        // A target key that leaves the target as it was says so outside too.
        {"target kept outside", 3, false, false, {{key::kTargetKept}}, 5},
        {"the same friend searched anew outside", 3, false, false, {{key::kFriendView}, {key::kNearestFriend}}, 5},
        {"moved on to another target", 1, true, false, {{key::kEnemyView}, {key::kEnemyView}}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (Aircraft* a : planes)
            if (a != own) a->SetSide(r.enemies ? 2 : 1);
        if (planes.size() == 1) {
            Plane(kBase + 2000, kHeight, kBase, 2);
            Plane(kBase + 4000, kHeight, kBase, 2);
            for (Aircraft* a : planes)
                if (a != own) a->SetSide(r.enemies ? 2 : 1);
        }
        view.AttachToPlayer(own);
        view.found[1] = nullptr;
        view.InstallMode(r.mode);
        view.killOption = r.killOn ? 1 : 0;
        view.notice = 0xFF;
        for (const auto& keys : r.frames) Press(keys);
        EXPECT_EQ(view.notice, r.notice);
    }
    // No key: the byte keeps its value.
    view.notice = 6;
    view.UpdateView();
    EXPECT_EQ(view.notice, 6);
}

// A player who keeps a slot in its flight sees first, of the friends, the
// aircraft its place is taken from (its leader, 1 km ahead; for a player
// leading a flight of its own, the squadron's leader its flight's slot is
// kept by), not the nearest friend (its own wingman behind it); pressed
// again, the friends by their range; searched anew, the place's aircraft
// again. One that keeps no slot sees the nearest friend.
TEST_F(ViewTest, TheFriendViewShowsFirstWhomThePlayerFollows) {
    Aircraft* wingman = Plane(kBase, kHeight, kBase - 3000, 1);
    Aircraft* leader = Plane(kBase + 20000, kHeight, kBase + 100000, 1);
    for (const bool ownFlight : {false, true}) {
        SCOPED_TRACE(ownFlight ? "leading a flight in the squadron" : "in a slot of its leader's flight");
        if (ownFlight) own->formationLeader = leader;
        else own->leader = leader;
        own->formationPosition = ownFlight ? 1 : 32;
        view.AttachToPlayer(own);
        Press({key::kFriendView});
        EXPECT_EQ(view.target, leader);
        Press({key::kFriendView});
        EXPECT_EQ(view.target, wingman);
        Press({key::kNearestFriend});
        EXPECT_EQ(view.target, leader);
        own->leader = own->formationLeader = nullptr;
        own->formationPosition = 0;
        Press({key::kNearestFriend});
        EXPECT_EQ(view.target, wingman);
    }
}

// The aircraft the place was taken from is lost and its successor takes
// the flight: the friend view shows the successor, whom the place is taken
// from now, whether the player looks at friends still or comes back to
// them from the enemies; before, it showed the nearest friend (the
// player's own wingman behind it).
TEST_F(ViewTest, TheFriendViewShowsTheNewLeaderOnceTheOldIsLost) {
    for (const bool stillOnFriends : {true, false}) {
        SCOPED_TRACE(stillOnFriends ? "F2 again" : "F2 after the enemy view");
        Aircraft* wingman = Plane(kBase, kHeight, kBase - 3000, 1);
        Aircraft* leader = Plane(kBase + 20000, kHeight, kBase + 100000, 1);
        Aircraft* successor = Plane(kBase - 30000, kHeight, kBase + 90000, 1);
        Plane(kBase + 5000, kHeight, kBase + 200000, 2);
        own->leader = leader;
        own->formationPosition = 32;
        view.AttachToPlayer(own);
        Press({key::kFriendView});
        ASSERT_EQ(view.target, leader);
        if (!stillOnFriends) Press({key::kEnemyView});
        leader->SetDestroyed(true);
        own->leader = successor;
        Press({key::kFriendView});
        EXPECT_EQ(view.target, successor);
        EXPECT_NE(view.target, wingman);
        own->leader = nullptr;
        own->formationPosition = 0;
    }
}

// The player leads a flight of its own, its place by the squadron's
// leader, whom the friend view shows. The leader is lost (falling, not yet
// down) and its wingman leads the squadron: the view moves to the new
// leader, with no key pressed and after the enemy view too. It stayed on
// the lost leader as it fell, 5,000-10,800 ft off, to the end.
TEST_F(ViewTest, TheFriendViewMovesToTheNewSquadronLeaderAsTheOldIsLost) {
    for (const bool throughEnemies : {false, true}) {
        SCOPED_TRACE(throughEnemies ? "back from the enemy view" : "no key pressed");
        Aircraft* leader = Plane(kBase + 20000, kHeight, kBase + 100000, 1);
        Aircraft* successor = Plane(kBase - 30000, kHeight, kBase + 90000, 1);
        Aircraft* wingman = Plane(kBase, kHeight, kBase - 3000, 1);
        Plane(kBase + 5000, kHeight, kBase + 200000, 2);
        for (Aircraft* a : {leader, successor, wingman, own}) {
            a->formationLeader = a->nextFlight = nullptr, a->nextWingman = nullptr;
            a->formationPosition = 0;
        }
        leader->nextWingman = successor, leader->nextFlight = own;
        successor->leader = leader, successor->formationPosition = 32;
        own->formationLeader = leader, own->formationPosition = 1;
        own->nextWingman = wingman, wingman->leader = own, wingman->formationPosition = 32;
        Press({key::kFriendView});
        ASSERT_EQ(view.target, leader);
        if (throughEnemies) Press({key::kEnemyView});
        // The loss's links: the wingman steps up to lead the squadron.
        successor->leader = nullptr, successor->formationPosition = 0, successor->nextFlight = own;
        own->formationLeader = successor;
        Press(throughEnemies ? std::vector<int>{key::kFriendView} : std::vector<int>{});
        EXPECT_EQ(view.target, successor);
        EXPECT_EQ(view.viewTarg, ViewSelector::kFriendTarget);
        own->formationLeader = nullptr, own->formationPosition = 0, own->nextWingman = nullptr;
        view.AttachToPlayer(own);
    }
}

TEST_F(ViewTest, ModeKeys) {
    struct Row {
        uint8_t from;
        int key;
        uint8_t to;
    };
    const Row rows[] = {
        {0, key::kViewCycle, 2},     {2, key::kViewCycle, 0},   {1, key::kViewCycle, 3},
        {3, key::kViewCycle, 1},     {5, key::kViewCycle, 1},   {9, key::kViewCycle, 1},
        {3, key::kFixedView, 5},     {5, key::kFixedView, 6},   {6, key::kFixedView, 5},
        {1, key::kPassByView, 7},    {7, key::kPassByView, 8},  {8, key::kPassByView, 7},
        {3, key::kCockpitUpView, 1}, {1, key::kOrbitView, 3},   {1, key::kSightView, 9},
    };
    for (const Row& r : rows) {
        view.InstallMode(r.from);
        Press({r.key});
        EXPECT_EQ(view.viewMode, r.to) << int(r.from) << " key " << r.key;
        EXPECT_EQ(view.followed, own);
    }
    // The cockpit flag: set by 0 and 1, cleared by 2, 3 and 8, kept by the rest.
    view.InstallMode(1);
    view.InstallMode(5);
    EXPECT_EQ(view.cockpitFlag, 1);
    view.InstallMode(8);
    EXPECT_EQ(view.cockpitFlag, 0);
    view.InstallMode(9);
    EXPECT_EQ(view.cockpitFlag, 0);
}

// Zooming stays within the distance limits: 160 and 0x30000, or the
// preview's 8 and 0x10000.
TEST_F(ViewTest, ZoomLimits) {
    struct Row {
        bool preview;
        uint8_t moves;
        int32_t limit;
    };
    const Row rows[] = {
        {false, 0x02, 160}, {false, 0x82, 160}, {false, 0x81, 0x30000},
        {true, 0x82, 8},    {true, 0x81, 0x10000},
    };
    for (const Row& r : rows) {
        view.AttachToPlayer(own);
        view.InstallMode(3);
        if (r.preview) view.SetDistanceLimits(8, 0x10000);
        view.SetCameraMoves(r.moves);
        for (int frame = 0; frame < 3000; ++frame) r.preview ? view.UpdatePreview() : view.UpdateView();
        EXPECT_EQ(view.camera.distance, r.limit) << int(r.moves);
        view.ClearCameraMoves(0xFF);
    }
    // A held key zooms the same way; the reset key restores the preset.
    view.AttachToPlayer(own);
    view.InstallMode(3);
    Hold(key::kCameraFarther);
    for (int frame = 0; frame < 50; ++frame) view.UpdateView();
    Release(key::kCameraFarther);
    EXPECT_GT(view.camera.distance, 2000);
    Hold(key::kCameraReset);
    view.UpdateView();
    Release(key::kCameraReset);
    EXPECT_EQ(view.camera.distance, 2000);
}

TEST_F(ViewTest, TurnStepAndOffsetLimits) {
    struct Row {
        uint16_t ticks;
        uint8_t moves;
        int32_t step;
    };
    const Row rows[] = {{0, 0x20, 183}, {0, 0xA0, 183 * 16}, {3, 0x20, 196}, {3, 0xA0, 196 * 16}, {10, 0x20, 655}};
    for (const Row& r : rows) {
        g_FrameTimer.frameTicks = r.ticks;
        view.CopyTicks();
        EXPECT_EQ(view.TurnStep(r.moves), r.step) << r.ticks;
    }
    // Held turn keys stop at the offset limits; outside modes turn the other way.
    g_FrameTimer.frameTicks = 3;
    view.InstallMode(1);
    Hold(key::kCameraFast6);  // fast turn up
    for (int frame = 0; frame < 100; ++frame) view.UpdateView();
    EXPECT_EQ(view.camera.heading, 0x6000);
    Release(key::kCameraFast6);
    Hold(key::kCameraFast8);  // fast pitch up
    for (int frame = 0; frame < 100; ++frame) view.UpdateView();
    EXPECT_EQ(view.camera.pitch, 4551);
    Release(key::kCameraFast8);
    view.InstallMode(3);
    int16_t before = view.camera.heading;
    Hold(key::kCamera6);
    view.UpdateView();
    Release(key::kCamera6);
    EXPECT_EQ(view.camera.heading, before - 196);
}

// The kill view: with the option off the countdown runs but the view stays;
// with it on the marker is orbited until the countdown ends.
TEST_F(ViewTest, KillView) {
    Aircraft* victim = Plane(kBase + 5000, kHeight - 3000, kBase, 2);
    g_FrameTimer.frameTicks = 100;
    view.ShowKill(victim);
    EXPECT_EQ(view.killMarker.shape, 191);
    EXPECT_EQ(view.killCountdown, 1000);
    EXPECT_EQ(view.presets[ViewSelector::kOutsidePreset].now.distance, 12500);
    view.UpdateView();
    EXPECT_EQ(view.killCountdown, 900);
    EXPECT_EQ(view.viewMode, 1);
    EXPECT_EQ(view.followed, own);
    for (int frame = 0; frame < 9; ++frame) view.UpdateView();
    EXPECT_EQ(view.killMarker.shape, 0);
    EXPECT_EQ(view.viewMode, 1);

    view.killOption = 1;
    view.ShowKill(victim);
    view.UpdateView();
    EXPECT_EQ(view.viewMode, 3);
    EXPECT_EQ(view.followed, &view.killMarker);
    EXPECT_EQ(view.camera.distance, 12500);
    // A second kill while one is shown starts nothing.
    view.killMarker.x = 0;
    view.ShowKill(own);
    EXPECT_EQ(view.killMarker.x, 0);
    for (int frame = 0; frame < 9; ++frame) view.UpdateView();
    EXPECT_EQ(view.viewMode, 1);
    EXPECT_EQ(view.followed, own);
    EXPECT_EQ(view.killMarker.shape, 0);
    EXPECT_EQ(view.x, own->x);
}

// The message-subject search: five tries over the slots from the one after
// the last used.
TEST_F(ViewTest, MessageSubjects) {
    EXPECT_EQ(view.NextSubject(), nullptr);
    Press({key::kSubjectView});
    EXPECT_EQ(view.notice, 6);
    Aircraft* a = Plane(kBase + 100, kHeight, kBase, 2);
    Aircraft* b = Plane(kBase + 200, kHeight, kBase, 2);
    g_BattleField.messages[3].messageClass = 1;
    g_BattleField.messages[3].subject = a;
    g_BattleField.messages[0].messageClass = 2;
    g_BattleField.messages[0].subject = b;
    g_BattleField.messages[1].messageClass = 2;  // no subject
    view.messageCursor = 0;
    EXPECT_EQ(view.NextSubject(), a);
    EXPECT_EQ(view.NextSubject(), b);
    EXPECT_EQ(view.NextSubject(), a);
    Press({key::kSubjectView});
    EXPECT_EQ(view.target, b);
    EXPECT_EQ(view.viewTarg, 5);
}

// A camera whose pitch passes 0x4000 turns over.
TEST_F(ViewTest, CameraTurnsOverPastStraightUp) {
    view.smoothing = 0;
    view.InstallMode(3);
    view.Place({kBase, kHeight, kBase}, 0x1000, 0x5000, 0x0200, 0);
    EXPECT_EQ(view.pitch, 0x3000);  // -0x5000 - 0x8000
    EXPECT_EQ(view.heading, 0x9000);
    EXPECT_EQ(view.roll, 0x8200);
    view.Place({kBase, kHeight, kBase}, 0x1000, 0x3000, 0, 0);
    EXPECT_EQ(view.pitch, 0x3000);
    EXPECT_EQ(view.heading, 0x1000);
    // The glide moves towards the wanted angle without passing it.
    view.smoothing = 1;
    view.ticks = 3;
    view.Place({kBase, kHeight, kBase}, 0x2000, 0x3000, 0, 0);
    EXPECT_GT(view.heading, 0x1000);
    EXPECT_LT(view.heading, 0x2000);
    for (int frame = 0; frame < 40; ++frame) view.Place({kBase, kHeight, kBase}, 0x2000, 0x3000, 0, 0);
    EXPECT_EQ(view.heading, 0x2000);
}

TEST_F(ViewTest, PadlockSectors) {
    struct Row {
        int16_t bearing, elevation;
        int sector;
    };
    const Row rows[] = {
        {0, 0, 0},         {5461, 6372, 0},    {-5461, -6372, 0}, {5462, 0, 1},      {-5462, 0, 2},
        {0, 6373, 3},      {6000, 7000, 4},    {-6000, 7000, 5},  {0, -6373, 6},     {6000, -7000, 7},
        {-6000, -7000, 8},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ViewSelector::PadlockSector(r.bearing, r.elevation), r.sector) << r.bearing << " " << r.elevation;
}

// The padlock looks at the target within the head's reach and drops it
// under restricted targeting once it leaves the sector ahead.
TEST_F(ViewTest, PadlockFollowsAndDrops) {
    Aircraft* e = Plane(kBase + 5000, kHeight + 2000, kBase + 5000, 2);  // ahead right, above
    Press({key::kEnemyView});
    view.InstallMode(0);
    for (int frame = 0; frame < 40; ++frame) view.UpdateView();
    EXPECT_EQ(view.viewMode, 0);
    EXPECT_NEAR(view.headBearing, 0x2000, 909);
    EXPECT_GT(view.headElevation, 0);
    // Behind: the head stays where it was.
    int16_t bearing = view.headBearing;
    e->z = kBase - 5000;
    view.UpdateView();
    EXPECT_EQ(view.headBearing, bearing);
    // Restricted targeting drops a target that is not ahead.
    g_Settings.optionSetB = 0x0010;
    view.UpdateView();
    EXPECT_EQ(view.target, nullptr);
    EXPECT_EQ(view.viewTarg, 0);
    EXPECT_EQ(view.viewMode, 1);
}

TEST_F(ViewTest, DeathView) {
    struct Row {
        const char* name;
        uint8_t mode;
        int32_t distance;
        int kind;
        uint8_t mode2;
        uint8_t state;
    };
    const Row rows[] = {
        {"cockpit 0", 1, 0, 0, 3, 2},      {"cockpit 1", 0, 0, 1, 3, 4},     {"cockpit 2", 1, 0, 2, 3, 8},
        {"sight", 9, 0, 0, 3, 2},          {"near 0", 5, 3000, 0, 3, 3},     {"near 1", 2, 3000, 1, 3, 4},
        {"near 2", 8, 3000, 2, 3, 0},      {"far", 5, 6500, 0, 5, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        view.AttachToPlayer(own);
        view.InstallMode(r.mode);
        view.camera.distance = r.distance;
        view.StartDeathView(r.kind);
        EXPECT_EQ(view.viewMode, r.mode2);
        EXPECT_EQ(view.deathState, r.state);
        if (r.state != 0) {
            EXPECT_EQ(view.preset, &view.presets[ViewSelector::kOutsidePreset]);
            // A second start changes nothing.
            view.StartDeathView(2);
            EXPECT_EQ(view.deathState, r.state);
        }
    }
    // The death view zooms out and circles by itself, the zoom step divided
    // by the state.
    view.AttachToPlayer(own);
    view.StartDeathView(2);
    int32_t d = view.camera.distance;
    int16_t h = view.camera.heading;
    g_FrameTimer.frameTicks = 3;
    view.UpdateView();
    int32_t step = ((d - 160) * 3 + 2) >> 6;
    EXPECT_EQ(view.camera.distance, d + step / 8);
    EXPECT_NE(view.camera.heading, h);
}

// Pass-by: the camera waits ahead of the path; once the item is more than
// 8192 units from it the view follows the flight path (mode 8).
TEST_F(ViewTest, PassBySwitchesToFlightPath) {
    own->vz = 3000;
    view.InstallMode(7);
    view.UpdateView();
    Vector3 point = view.passPoint;
    EXPECT_GT(point.z, own->z + 3000);
    int frames = 0;
    while (view.viewMode == 7 && frames < 200) {
        own->z += 1000;
        view.UpdateView();
        ++frames;
    }
    EXPECT_EQ(view.viewMode, 8);
    EXPECT_GT(own->z - point.z, 8192 - 2000);
    EXPECT_LT(view.z, own->z);  // behind the item along its velocity
}

// The arrow towards a target outside the view: the octant clockwise from
// straight up; 0 inside the 90-degree pyramid or without a target.
TEST_F(ViewTest, ArrowDirection) {
    view.x = kBase;
    view.y = kHeight;
    view.z = kBase;
    view.heading = view.pitch = view.roll = 0;  // looking along +z
    Aircraft* t = Plane(0, 0, 0, 2);
    struct Row {
        int32_t dx, dy, dz;
        uint8_t arrow;
    };
    const Row rows[] = {
        {0, 0, 5000, 0},        {4000, 4000, 5000, 0},  {0, 9000, 1000, 1},     {7000, 7000, 1000, 2},
        {9000, 0, 1000, 3},     {7000, -7000, 1000, 4}, {0, -9000, 1000, 5},    {-7000, -7000, 1000, 6},
        {-9000, 0, 1000, 7},    {-7000, 7000, 1000, 8}, {6000, 100, 5000, 3},   {-100, 100, -5000, 8},
    };
    view.target = t;
    for (const Row& r : rows) {
        t->x = kBase + r.dx;
        t->y = kHeight + r.dy;
        t->z = kBase + r.dz;
        view.ComputeArrow();
        EXPECT_EQ(view.arrow, r.arrow) << r.dx << " " << r.dy << " " << r.dz;
    }
    view.target = nullptr;
    view.ComputeArrow();
    EXPECT_EQ(view.arrow, 0);
}

// The edge push-back moves the followed item by a block; one linked in the
// current grid moves to its new sector's list, the kill marker only moves.
TEST_F(ViewTest, PushBackKeepsTheGridSound) {
    SectorGrid grid;
    g_MovementLists.currentGrid = &grid;
    auto* item = new Aircraft;
    item->shape = 0;
    item->x = (6 << 20) - 0x10000;
    item->y = kHeight;
    item->z = kBase;
    grid.AddToSector(item);
    int32_t before = SectorGrid::SectorOf(item);
    view.followed = item;
    view.ApplyPush(0x20000, 0);
    EXPECT_EQ(item->x, (6 << 20) + 0x10000);
    EXPECT_NE(SectorGrid::SectorOf(item), before);
    EXPECT_EQ(grid.GetSector(before), nullptr);
    EXPECT_EQ(grid.GetSector(SectorGrid::SectorOf(item)), item);
    grid.RemoveItem(item);  // would stop the program were the list stale
    delete item;

    view.killMarker.x = (6 << 20) - 0x10000;
    view.followed = &view.killMarker;
    view.ApplyPush(0x20000, -0x20000);
    EXPECT_EQ(view.killMarker.x, (6 << 20) + 0x10000);
    g_MovementLists.currentGrid = nullptr;
}

TEST_F(ViewTest, FatalStops) {
    for (uint32_t uid = 0; uid < 8; ++uid) BattleField::uidTable[uid] = nullptr;
    struct Row {
        const char* name;
        ViewRequest request;
        int line;
    };
    ViewRequest target, mode, item, tracked;
    target.viewTarg = 6;
    mode.viewMode = 10;
    item.viewMode = 3;
    item.itemUid = 5;
    tracked.viewMode = 3;
    tracked.targetUid = 6;
    const Row rows[] = {{"target", target, 449}, {"mode", mode, 496}, {"item", item, 514}, {"tracked", tracked, 518}};
    for (const Row& r : rows) {
        FatalExit e = ExpectFatal([&] { view.SetView(r.request, 1); });
        EXPECT_EQ(e.location, "C:3d\\viewsel.cpp") << r.name;
        EXPECT_EQ(e.line, r.line) << r.name;
    }
    // A pending request runs at the next update.
    view.AttachToPlayer(own);
    view.pending = item;
    EXPECT_EQ(ExpectFatal([&] { view.UpdateView(); }).line, 514);
    EXPECT_EQ(view.pending.itemUid, 0);
    ViewSelector fresh;
    EXPECT_EQ(ExpectFatal([&] { fresh.UpdateView(); }).output, "ERROR! C:3d\\viewsel.cpp2792 \n");
}

// A request with a tracked item follows it at the requested distance and
// offsets; the preset's own offsets are reset first.
TEST_F(ViewTest, SetViewFollowsTrackedItems) {
    Aircraft* other = Plane(kBase + 9000, kHeight, kBase, 2);
    Aircraft* aim = Plane(kBase, kHeight, kBase + 9000, 2);
    BattleField::uidTable[7] = other;
    BattleField::uidTable[6] = aim;
    view.presets[3].now.heading = 0x1234;
    ViewRequest r;
    r.viewMode = 3;
    r.itemUid = 7;
    r.targetUid = 6;
    r.distance = 4000;
    r.heading = 0x100;
    view.pending = r;
    view.UpdateView();
    BattleField::uidTable[7] = nullptr;
    BattleField::uidTable[6] = nullptr;
    EXPECT_EQ(view.followed, other);
    EXPECT_EQ(view.target, aim);
    EXPECT_EQ(view.camera.distance, 4000);
    EXPECT_EQ(view.camera.heading, 0x1100);
    EXPECT_EQ(view.pending.itemUid, 0);
}

}  // namespace
