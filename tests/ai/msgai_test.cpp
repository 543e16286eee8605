// The sighting AI on aircraft built by hand over flat ground: the spotting
// chance, the scan, the decisions a sighting leads to, reactions to hits
// and formations closing up after a loss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/landscap.h"
#include "3d/world.h"
#include "H/acparts.h"
#include "H/settings.h"
#include "ai/msgai.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/simfix.h"
#include "support/simworld.h"

namespace {

using testsim::NewAircraft;

class SightTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        g_BattleField.Reset();
        settings_ = g_Settings;
        g_Settings.optionSetA = 0;
        g_Settings.optionSetB = 0;
        g_FrameTimer.accelerateFlag = 0;
        g_MovementLists.currentGrid = &grid;
        type_ = ItemTypeOf(0);
        type_.engineKind = 1;
        type_.ceilings[0] = 200000;
        type_.ceilings[1] = 400000;
        squadron_.level = FlightLogEntry::kPlayerSquadron;
        enemyLog_.level = 1;
        otherSquadron_.level = 1;
    }
    void TearDown() override {
        for (uint16_t uid : uids_) BattleField::uidTable[uid] = nullptr;
        SetPlayerAircraft(nullptr);
        g_BattleField.Reset();
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_MovementLists.currentGrid = nullptr;
        g_Settings = settings_;
        SimTest::TearDown();
    }
    Aircraft* Plane(int32_t x, int32_t y, int32_t z, uint8_t side, int skill = 6) {
        Aircraft* a = NewAircraft(grid, x, y, z, 0, 300);
        a->itemType = &type_;
        a->SetSide(side);
        a->skill = static_cast<uint8_t>(skill);
        return a;
    }
    // A wingman keeping station behind `leader`, at the end of its chain.
    Aircraft* Wingman(Aircraft* leader, int32_t dx, uint8_t tactic = 4) {
        Aircraft* w = Plane(leader->x + dx, leader->y, leader->z, leader->Side());
        w->leader = leader;
        w->formationFlags = sight::kFollowing;
        w->wingmanTactic = tactic;
        Aircraft* last = leader;
        while (last->nextWingman != nullptr) last = static_cast<Aircraft*>(last->nextWingman);
        last->nextWingman = w;
        return w;
    }
    // A round of `shooter` hit `a` last: the shooter's UID in the state of
    // `a`, where a hit marks it.
    void HitBy(Aircraft* a, Item* shooter, uint16_t uid) {
        if (a->animData == nullptr) a->animData = NewAnimBlock(kStateBytes);
        shooter->SetUid(uid);
        BattleField::uidTable[uid] = shooter;
        uids_.push_back(uid);
        ItemState(a).Set16(anim::kWord91, uid);
    }
    // A squadron's leader with `wingmen` behind it 20 m apart, all of `log`,
    // and two enemies 400 m ahead of it, 200 m apart.
    struct Meeting {
        Aircraft* lead;
        std::vector<Aircraft*> wingmen;
        Aircraft* e;
        Aircraft* e2;
    };
    Meeting FlightMeetsTwoEnemies(int wingmen, FlightLogEntry* log) {
        Meeting m{Plane(0, 100000, 0, 1), {}, nullptr, nullptr};
        for (int i = 1; i <= wingmen; ++i) m.wingmen.push_back(Wingman(m.lead, -2000 * i));
        m.lead->logEntry = log;
        for (Aircraft* w : m.wingmen) w->logEntry = log;
        m.e = Plane(40000, 100000, 0, 2);
        m.e2 = Plane(40000, 100000, 20000, 2);
        m.e->logEntry = m.e2->logEntry = &enemyLog_;
        return m;
    }
    // What one case of a table leaves for the next: no player, an empty
    // table of aircraft, no items and empty movement lists.
    void EndCase() {
        SetPlayerAircraft(nullptr);
        KnownAircraftTable::ClearKnownAircraft();
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_MovementLists.currentGrid = &grid;
    }
    static bool Posted(uint8_t cls, uint16_t text) {
        for (const MessageSlot& m : g_BattleField.messages)
            if (m.messageClass == cls && m.text == text) return true;
        return false;
    }
    static int PostedCount() {
        int n = 0;
        for (const MessageSlot& m : g_BattleField.messages) n += m.messageClass != 0;
        return n;
    }

    static constexpr uint32_t kStateBytes = 128;
    SectorGrid grid;
    std::vector<uint16_t> uids_;
    SettingsRecord settings_{};
    ItemType type_;
    FlightLogEntry squadron_{};
    FlightLogEntry enemyLog_{};
    FlightLogEntry otherSquadron_{};
};

TEST_F(SightTest, ChanceByRangeSunAnglesAndFormation) {
    struct Range {
        int32_t r, p;
    };
    for (Range c : std::vector<Range>{{0, 65536}, {50000, 63898}, {100000, 62250}, {200000, 32750},
                                      {300000, 3277}, {400000, 1639}, {500000, 0}, {900000, 0}})
        EXPECT_EQ(KnownAircraftTable::RangeChance(c.r), c.p) << c.r;

    // Neutral angles: the line of sight 10 degrees off the nose the best way,
    // the other aircraft crossing it at right angles.
    const uint16_t best = static_cast<uint16_t>(-1820);
    struct Case {
        const char* name;
        sight::SpotGeometry g;
        int32_t p;
    };
    const uint16_t lowNose = static_cast<uint16_t>(0x1000 - 1820);
    const std::vector<Case> cases = {
        {"formation of 8", {50000, 0, 0, 0, best, 0x4000, 0x4000, false, 0, 0, 8}, 58012},
        {"formation of 1", {50000, 0, 0, 0, best, 0x4000, 0x4000, false, 0, 0, 1}, 49140},
        {"formation of 9", {50000, 0, 0, 0, best, 0x4000, 0x4000, false, 0, 0, 9}, 58163},
        // The factor passes 65536 from 20 aircraft on: no 32-bit wrap.
        {"formation of 24 close by", {0, 0, 0, 0, best, 0x4000, 0x4000, false, 0, 0, 24}, 69480},
        {"into the sun", {50000, 0x2000, 0x1000, 0x2000, lowNose, 0x6000, 0x5000, true, 0x2000, 0x1000, 8}, 5800},
        {"sun seen from below the cloud", {50000, 0x2000, 0x1000, 0x2000, lowNose, 0x6000, 0x5000, false, 0x2000,
                                           0x1000, 8}, 58012},
        {"sun 15 degrees off", {50000, 0x2000, 0x1000, 0x2000, lowNose, 0x6000, 0x5000, true, 0x2000 + 2730, 0x1000,
                                8}, 44959},
        {"behind the spotter", {50000, 0, 0, 0x8000, best, 0x4000, 0x4000, false, 0, 0, 8}, 14549},
        {"level with the nose", {50000, 0, 0, 0, 0, 0x4000, 0x4000, false, 0, 0, 8}, 55424},
        {"head on", {50000, 0, 0, 0, best, 0x8000, 0, false, 0, 0, 8}, 29006},
        {"400000 away", {400000, 0, 0, 0, best, 0x4000, 0x4000, false, 0, 0, 8}, 1488},
        {"500000 away", {500000, 0, 0, 0, best, 0x4000, 0x4000, false, 0, 0, 8}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KnownAircraftTable::SpotChance(c.g), c.p) << c.name;
    // Straight into the sun leaves about a tenth.
    EXPECT_NEAR(5800.0 / 58012.0, 0.1, 0.005);

    // The draw: p x (skill + 2) / 17 against a random word.
    struct Draw {
        int32_t p;
        int skill;
        uint16_t draw;
        bool wins;
    };
    for (Draw d : std::vector<Draw>{{17000, 0, 2000, true}, {17000, 0, 2001, false}, {17000, 15, 17000, true},
                                    {17000, 15, 17001, false}, {69480, 15, 65535, true}, {0, 15, 0, true},
                                    {0, 15, 1, false}}) {
        testrandom::SetNextDraws({d.draw});
        EXPECT_EQ(KnownAircraftTable::WinsDraw(d.p, d.skill), d.wins) << d.p << " " << d.skill << " " << d.draw;
    }
}

TEST_F(SightTest, SeeingNeedsRangeTheSameCloudSideAndAFreeTarget) {
    const int32_t cloud = g_LandscapeRenderer.cloudBase;
    g_LandscapeRenderer.cloudBase = 150000;
    Aircraft* n = Plane(0, 100000, 0, 1);
    Aircraft* a = Plane(200000, 100000, 0, 2);
    EXPECT_TRUE(KnownAircraftTable::CanSee(n, a));
    a->x = 520000;
    n->target = a;
    EXPECT_FALSE(KnownAircraftTable::CanSee(n, a));
    EXPECT_EQ(n->target, nullptr);  // a target out of sight is forgotten
    a->x = 200000;
    a->y = 160000;  // across the cloud layer
    EXPECT_FALSE(KnownAircraftTable::CanSee(n, a));
    g_LandscapeRenderer.cloudBase = cloud;
    a->y = 100000;
    a->SetDestroyed(true);
    EXPECT_FALSE(KnownAircraftTable::CanSee(n, a));
    a->SetDestroyed(false);
    // Someone else already fights it.
    Aircraft* hunter = Plane(210000, 100000, 0, 1);
    hunter->SetMovecode(sight::kAirCombat);
    hunter->target = a;
    a->attacker = hunter;
    EXPECT_FALSE(KnownAircraftTable::CanSee(n, a));
    // A target is spotted at once; another costs a draw.
    a->attacker = nullptr;
    n->target = a;
    EXPECT_TRUE(KnownAircraftTable::CanSpot(n, a));
}

// The player keeping a slot in its flight goes for an enemy it sees only
// with its flight: while another of its formation attacks an enemy near
// the flight, or when the enemy is after the player. Sent off by its own
// look alone, its hint led it kilometres from its place after an enemy its
// flight let pass. A computer pilot in the same slot goes as before.
TEST_F(SightTest, ThePlayerInASlotGoesForAnEnemyOnlyWithItsFlight) {
    struct Case {
        const char* name;
        bool player;
        bool flightAttacks;     // its other wingman attacks another enemy
        bool afterThePlayer;    // the enemy has the player for its target
        int32_t enemyFromLeader;
        bool sent;
    };
    const Case cases[] = {
        {"its flight on its route", true, false, false, 150000, false},
        {"its flight attacking", true, true, false, 150000, true},
        {"the enemy after it", true, false, true, 150000, true},
        {"its flight attacking, the enemy away from it", true, true, false, 350000, false},
        {"a computer pilot, its flight on its route", false, false, false, 150000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Aircraft* lead = Plane(0, 100000, 0, 1);
        Aircraft* n = Wingman(lead, -2000);
        Aircraft* other = Wingman(lead, 2000);
        n->formationFlags = 0;   // the player flies its place itself
        if (k.player) SetPlayerAircraft(n);
        Aircraft* e = Plane(0, 100000, k.enemyFromLeader, 2);
        n->z = k.enemyFromLeader - 150000;
        if (k.afterThePlayer) e->target = n;
        if (k.flightAttacks) {
            other->target = Plane(0, 100000, -100000, 2);
            other->SetMovecode(sight::kFormationAttack);
        }
        KnownAircraftTable::EnemySighted(n, e);
        EXPECT_EQ(n->Movecode() == sight::kFormationAttack && n->target == e, k.sent);
        EndCase();
    }
}

// The player leading an element that sees an enemy wingman goes for that
// formation's leader, as a leader does, unless it gave that leader up:
// then for the wingman it saw. Only the wingman was weighed: a leader it
// had given up would be taken from it at its next route check.
TEST_F(SightTest, ThePlayerLeadingAnElementIsSentAtNoLeaderItGaveUp) {
    for (bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "their leader given up" : "their leader not given up");
        Aircraft* lead = Plane(0, 100000, 0, 1);
        Aircraft* n = Plane(-20000, 100000, 0, 1);   // the player leads the second element
        n->formationLeader = lead;
        n->formationPosition = 1;
        lead->nextFlight = n;
        lead->logEntry = n->logEntry = &squadron_;
        SetPlayerAircraft(n);
        Aircraft* theirs = Plane(0, 100000, 120000, 2);
        Aircraft* e = Wingman(theirs, 2000);
        theirs->logEntry = e->logEntry = &enemyLog_;
        e->target = n;   // after the player: its to go for
        if (givenUp) g_BattleField.playerChase.givenUp = theirs;
        KnownAircraftTable::EnemySighted(n, e);
        EXPECT_EQ(n->Movecode(), sight::kFormationAttack);
        EXPECT_EQ(n->target, givenUp ? e : theirs);
        g_BattleField.playerChase = BattleField::PlayerChase{};
        EndCase();
    }
}

// The player sent again at an enemy it had given up, because that enemy
// came after it, takes it up afresh: the enemy turning from it a moment
// later does not take it from the player. Held to the old refusal, the
// player was told to leave it 0.7 s after "Attack that aircraft".
TEST_F(SightTest, ThePlayerSentAgainAtAnEnemyItGaveUpHoldsIt) {
    Aircraft* lead = Plane(0, 100000, 0, 1);
    Aircraft* n = Wingman(lead, -2000);
    n->formationFlags = 0;   // the player flies its place itself
    lead->logEntry = n->logEntry = &squadron_;
    SetPlayerAircraft(n);
    Aircraft* e = Plane(0, 100000, 120000, 2);
    e->logEntry = &enemyLog_;
    g_BattleField.playerChase.givenUp = e;
    e->target = n;
    KnownAircraftTable::WingmanAttack(n, e);
    ASSERT_EQ(n->target, e);
    e->target = nullptr;
    EXPECT_TRUE(KnownAircraftTable::HoldsItsFight(n));
    g_BattleField.playerChase = BattleField::PlayerChase{};
    EndCase();
}

// An enemy another of the side already attacks is hidden from the rest,
// but not from the player in a slot sent at it while the enemy is in its
// flight's fight (within 3 km of its leader, the player within 4 km):
// dropped, the player fell back to its place at its next look, the order
// came again, and its hint went back and forth between the enemy and its
// place. Drawn farther from its leader, the enemy away from the flight,
// leading a flight of its own, or a computer pilot, it loses sight of it
// as before.
TEST_F(SightTest, ThePlayerSentAtAnAttackedEnemyKeepsItInItsFlightsFight) {
    struct Case {
        const char* name;
        bool player;
        bool inASlot;
        int32_t fromLeader;    // the player, aside
        int32_t enemyAhead;    // of the player and its leader
        bool kept;
    };
    const Case cases[] = {
        {"the player sent at it", true, true, 2000, 250000, true},
        {"the player drawn 4 km from its leader", true, true, 410000, 250000, false},
        {"the player, the enemy 3 km from its leader", true, true, 2000, 320000, false},
        {"the player leading its own flight", true, false, 2000, 250000, false},
        {"a computer pilot sent at it", false, true, 2000, 250000, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Aircraft* lead = Plane(0, 100000, 0, 1);
        Aircraft* n = Wingman(lead, -k.fromLeader);
        n->formationFlags = 0;
        if (!k.inASlot) {
            lead->nextWingman = nullptr;
            n->leader = nullptr;
        }
        if (k.player) SetPlayerAircraft(n);
        Aircraft* e = Plane(-k.fromLeader, 100000, k.enemyAhead, 2);
        Aircraft* hunter = Plane(0, 100000, k.enemyAhead - 10000, 1);
        KnownAircraftTable::AttackOrder(hunter, e);
        ASSERT_EQ(e->attacker, hunter);
        n->target = e;
        n->SetMovecode(sight::kFormationAttack);
        EXPECT_EQ(KnownAircraftTable::CanSee(n, e), k.kept);
        EXPECT_EQ(n->target, k.kept ? e : nullptr);
        EndCase();
    }
}

TEST_F(SightTest, LowSkillSightsLater) {
    // Two spotters that differ only in skill, behind the same target at
    // 150000, each from the same generator state.
    int64_t sum0 = 0, sum15 = 0;
    for (uint16_t heading = 0; heading < 0xF000; heading = static_cast<uint16_t>(heading + 0x1800)) {
        int looks[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            g_Maths.RestoreRandomTable();
            Aircraft* n = Plane(0, 100000, 0, 1, s == 0 ? 0 : 15);
            Aircraft* t = Plane(150000, 100000, 0, 2);
            const Steering to = RangeAndBearing(n, t->x, t->y, t->z);
            n->heading = to.heading;
            n->pitch = static_cast<uint16_t>(to.pitch - 1820);
            t->heading = static_cast<uint16_t>(to.heading + heading);
            while (looks[s] < 5000 && !KnownAircraftTable::CanSpot(n, t)) ++looks[s];
        }
        EXPECT_LE(looks[1], looks[0]) << heading;
        sum0 += looks[0];
        sum15 += looks[1];
    }
    EXPECT_LT(sum15, sum0);
}

TEST_F(SightTest, TableFillsAndScansOneAircraftATick) {
    KnownAircraftTable::ClearKnownAircraft();
    std::vector<Aircraft*> all;
    for (int i = 0; i < KnownAircraftTable::kSlots; ++i) {
        all.push_back(Plane(i * 1000, 100000, 0, 1));
        KnownAircraftTable::AddKnownAircraft(all.back());
    }
    FatalExit twice = ExpectFatal([&] { KnownAircraftTable::AddKnownAircraft(all[5]); });
    EXPECT_EQ(twice.line, 104);
    EXPECT_EQ(twice.location, kMsgaiLocation);
    Aircraft* extra = Plane(0, 100000, 50000, 1);
    FatalExit full = ExpectFatal([&] { KnownAircraftTable::AddKnownAircraft(extra); });
    EXPECT_EQ(full.line, 114);
    KnownAircraftTable::scanIndex = 0;
    for (int t = 0; t < KnownAircraftTable::kSlots; ++t) {
        EXPECT_EQ(KnownAircraftTable::scanIndex, t);
        KnownAircraftTable::ScanSightings();
    }
    EXPECT_EQ(KnownAircraftTable::scanIndex, 0);  // a full cycle: 100 world ticks
    KnownAircraftTable::RemoveKnownAircraft(all[3]);
    KnownAircraftTable::AddKnownAircraft(extra);  // the freed slot takes it
    KnownAircraftTable::ClearKnownAircraft();
}

TEST_F(SightTest, DecisionsOnSightingAnEnemy) {
    struct Case {
        const char* name;
        int32_t range;
        uint8_t tactics;
        int32_t enemyHeight;
        int enemyWingmen;
        bool spotterIsWingman;
        bool reportBit;
        bool leaderBusy;
        bool result;
        uint8_t movecode;      // the spotter's afterwards
        uint16_t text;         // a message posted (0: none)
        bool wingmenAttack;    // the spotter's own wingmen were ordered in
    };
    const std::vector<Case> cases = {
        {"close: engage", 40000, 1, 100000, 0, false, false, false, true, 55, 554, false},
        {"report to a free leader", 100000, 1, 100000, 0, true, true, false, true, 6, 0, false},
        {"leader busy: no report, attack", 100000, 1, 100000, 0, true, true, true, true, 53, 0, false},
        {"mid range wingman attacks", 100000, 1, 100000, 0, true, false, false, true, 53, 0, false},
        {"mid range leader orders in", 100000, 3, 100000, 0, false, false, false, true, 53, 0, true},
        {"far, tactics 3", 250000, 3, 100000, 0, false, false, false, false, 0, 516, false},
        {"far, tactics 1, under first ceiling", 250000, 1, 150000, 0, false, false, false, true, 53, 0, true},
        {"far, tactics 1, over first ceiling", 250000, 1, 250000, 0, false, false, false, false, 0, 516, false},
        {"far, tactics 0, under second ceiling", 250000, 0, 350000, 0, false, false, false, true, 53, 0, true},
        {"far, tactics 0, over second ceiling", 250000, 0, 450000, 0, false, false, false, false, 0, 516, false},
        {"far, tactics 1, outnumbered", 250000, 1, 150000, 4, false, false, false, false, 0, 516, false},
        {"far, tactics 2, outnumbered all the same", 250000, 2, 150000, 4, false, false, false, true, 53, 0, true},
        {"far, tactics 2, over first ceiling", 250000, 2, 250000, 0, false, false, false, false, 0, 516, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        g_BattleField.ForgetTold();
        Aircraft* lead = Plane(0, 100000, 0, 1);
        lead->logEntry = &squadron_;
        Aircraft* own1 = Wingman(lead, -2000);
        Aircraft* own2 = Wingman(lead, -4000);
        own1->logEntry = own2->logEntry = &squadron_;
        if (c.leaderBusy) lead->target = own2;  // anything
        Aircraft* n = c.spotterIsWingman ? own1 : lead;
        n->tactics = c.tactics;
        if (c.reportBit) n->skill = static_cast<uint8_t>(n->skill | sight::kReportBit);
        Aircraft* e = Plane(n->x + c.range, c.enemyHeight, 0, 2);
        e->logEntry = &enemyLog_;
        for (int i = 0; i < c.enemyWingmen; ++i) Wingman(e, 2000 * (i + 1));
        bool result = KnownAircraftTable::EnemySighted(n, e);
        EXPECT_EQ(result, c.result);
        if (c.movecode != 0) {
            EXPECT_EQ(n->Movecode(), c.movecode);
            EXPECT_EQ(n->target, e);
        } else {
            EXPECT_LT(n->Movecode(), sight::kFormationAttack);
        }
        if (c.movecode == 53 || c.movecode == 55) { EXPECT_EQ(e->attacker, n); }
        if (c.text != 0) EXPECT_TRUE(Posted(c.text == 554 ? 4 : 7, c.text));
        else EXPECT_EQ(PostedCount(), 0);
        if (c.wingmenAttack) {
            EXPECT_EQ(own1->Movecode(), sight::kFormationAttack);
            EXPECT_EQ(own2->Movecode(), sight::kFormationAttack);
            EXPECT_EQ(own1->target, e);  // wingman tactic 4: the leader's choice itself
            EXPECT_EQ(own1->formationFlags & sight::kFollowing, 0);
        }
        EndCase();
    }
}

// An enemy formation out of reach is said once, whoever of the squadron
// sights it again and whichever of its aircraft, and though "Aircraft in
// the distance" came between; another formation is said. Before, each
// sighting said it afresh: 8 times in 45 s on a campaign's first mission.
TEST_F(SightTest, OutOfReachIsSaidOncePerEnemyFormation) {
    Aircraft* lead = Plane(0, 100000, 0, 1);
    Aircraft* own = Wingman(lead, -2000);
    Aircraft* enemy = Plane(250000, 100000, 0, 2);
    Aircraft* enemyWingman = Wingman(enemy, 2000);
    Aircraft* another = Plane(-250000, 100000, 0, 2);
    for (Aircraft* a : {lead, own}) {
        a->logEntry = &squadron_;
        a->tactics = 3;   // attacks nothing out of reach
    }
    for (Aircraft* a : {enemy, enemyWingman, another}) a->logEntry = &enemyLog_;
    struct Step {
        const char* name;
        Aircraft* spotter;
        Aircraft* seen;
        bool distant;   // "Aircraft in the distance" is said first
        bool said;
    } steps[] = {{"first sighting", lead, enemy, false, true},
                 {"the same again", lead, enemy, false, false},
                 {"again after the distance's words", lead, enemy, true, false},
                 {"its wingman, by another of the squadron", own, enemyWingman, true, false},
                 {"another formation", lead, another, true, true}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        if (st.distant) KnownAircraftTable::DistantSighted(st.spotter, st.seen);
        g_BattleField.newMessage = 0;
        EXPECT_FALSE(KnownAircraftTable::EnemySighted(st.spotter, st.seen));
        const bool shown = g_BattleField.messages[0].messageClass == 7 && g_BattleField.messages[0].text == 516;
        EXPECT_EQ(shown && g_BattleField.newMessage != 0, st.said);
    }
}

// "Aircraft in the distance" and "Friendly aircraft in sight" are said
// once a group, as its first sighting is: a later look at it, by any of the
// squadron and at any of its aircraft, neither says it again nor brings it
// back to the front of the row over what was said since; another group is
// said. Before, each look said it afresh and put it first every few
// seconds: a friendly group 3 km off four times in 6 s on the first
// campaign's first mission.
TEST_F(SightTest, DistantAircraftAreSaidOncePerGroup) {
    constexpr uint16_t kPointReached = 0x2D00;   // any report said since
    struct Sighting {
        const char* name;
        uint8_t side;   // of the aircraft seen
        uint16_t words;
        bool (*look)(Aircraft*, Aircraft*);
    } const sightings[] = {{"aircraft in the distance", 2, 514, KnownAircraftTable::DistantSighted},
                           {"friendly aircraft in sight", 1, 517, KnownAircraftTable::FriendSighted}};
    for (const Sighting& s : sightings) {
        SCOPED_TRACE(s.name);
        g_BattleField.Reset();
        Aircraft* lead = Plane(0, 100000, 0, 1);
        Aircraft* own = Wingman(lead, -2000);
        for (Aircraft* a : {lead, own}) a->logEntry = &squadron_;
        Aircraft* seen = Plane(400000, 100000, 0, s.side);
        Aircraft* seenWingman = Wingman(seen, 2000);
        Aircraft* another = Plane(-400000, 100000, 0, s.side);
        FlightLogEntry seenLog{}, anotherLog{};
        seenLog.level = anotherLog.level = 1;
        for (Aircraft* a : {seen, seenWingman}) a->logEntry = &seenLog;
        another->logEntry = &anotherLog;
        struct Step {
            const char* name;
            Aircraft* spotter;
            Aircraft* seen;
            bool said;
        } steps[] = {{"first sighting", lead, seen, true},
                     {"the same again", lead, seen, false},
                     {"its wingman, by another of the squadron", own, seenWingman, false},
                     {"another group", lead, another, true},
                     {"the first group once more", own, seen, false}};
        for (const Step& st : steps) {
            SCOPED_TRACE(st.name);
            g_BattleField.PostMessageAt(2, kPointReached, 0, 0, 0);
            g_BattleField.newMessage = 0;
            EXPECT_FALSE(s.look(st.spotter, st.seen));
            const MessageSlot& front = g_BattleField.messages[0];
            EXPECT_EQ(front.messageClass == 7 && front.text == s.words && front.subject == st.seen, st.said);
            if (!st.said) EXPECT_EQ(g_BattleField.newMessage, 0);
        }
        EndCase();
    }
}

// The player's squadron on its way home, its route past its goal, lets an
// enemy go that lies beyond the climbing range (1.85 km) and is after none
// of it, and sends no element (the player's either) at one that far; it
// still fights one that comes at it or comes close. Before its goal, or
// another side's flight, attacks as before. Before, a flight going home
// after its work sent its elements, the player's too, at enemies 2-6 km
// off.
TEST_F(SightTest, AFlightGoingHomeFightsOnlyWhatComesAtIt) {
    struct Case {
        const char* name;
        bool pastGoal;
        bool squadron;
        bool playerLeadsElement;
        int32_t enemyAhead;    // of the squadron's leader; its second element 2 km behind it
        bool afterTheFlight;   // the enemy has the leader's wingman for its target
        bool leaderSent;
        bool elementSent;
    };
    const Case cases[] = {
        {"on its way home, an enemy 2.7 km off", true, true, false, 274000, false, false, false},
        {"on its way home, the player's element", true, true, true, 274000, false, false, false},
        {"on its way home, that enemy after the flight", true, true, true, 274000, true, true, true},
        {"on its way home, an enemy 1.5 km from the leader", true, true, true, 150000, false, true, false},
        {"before its goal", false, true, true, 274000, false, true, true},
        {"another side's flight on its way home", true, false, false, 274000, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waypoint* goal = testsim::NewPoint(0, 100000, 500000, 19);
        Waypoint* home = testsim::NewPoint(0, 100000, -500000, 25, goal);
        Aircraft* lead = Plane(0, 100000, 0, 1);
        lead->tactics = 2;
        Aircraft* w = Wingman(lead, -2000);
        Aircraft* el = Plane(0, 100000, -200000, 1, 0x66);   // leader tactic 6: the leader's choice itself
        el->formationLeader = lead;
        el->formationPosition = 1;
        lead->nextFlight = el;
        Aircraft* elWing = Wingman(el, -2000);
        for (Aircraft* a : {lead, w, el, elWing}) {
            if (c.squadron) a->logEntry = &squadron_;
            a->waypoint = c.pastGoal ? home : goal;
        }
        if (c.playerLeadsElement) SetPlayerAircraft(el);
        Aircraft* e = Plane(0, 100000, c.enemyAhead, 2);
        e->logEntry = &enemyLog_;
        if (c.afterTheFlight) e->target = w;
        KnownAircraftTable::EnemySighted(lead, e);
        EXPECT_EQ(lead->Movecode() == sight::kFormationAttack && lead->target == e, c.leaderSent);
        EXPECT_EQ(el->Movecode() == sight::kFormationAttack && el->target == e, c.elementSent);
        EXPECT_EQ(elWing->Movecode() == sight::kFormationAttack, c.elementSent);
        if (!c.leaderSent) EXPECT_EQ(lead->target, nullptr) << "the enemy is not its aim either";
        EndCase();
        delete home;
        delete goal;
    }
    // Seen beyond 3 km, a far enemy is no aim of one of the squadron on its
    // way home whose attack has lost its enemy: taken, it flew at it.
    for (bool pastGoal : {true, false}) {
        SCOPED_TRACE(pastGoal ? "a far enemy on the way home" : "a far enemy before the goal");
        Waypoint* goal = testsim::NewPoint(0, 100000, 500000, 19);
        Waypoint* home = testsim::NewPoint(0, 100000, -500000, 25, goal);
        Aircraft* n = Plane(0, 100000, 0, 1);
        n->logEntry = &squadron_;
        n->waypoint = pastGoal ? home : goal;
        n->SetMovecode(sight::kFormationAttack);
        Aircraft* e = Plane(0, 100000, 350000, 2);
        e->logEntry = &enemyLog_;
        KnownAircraftTable::DistantSighted(n, e);
        EXPECT_EQ(n->target, pastGoal ? nullptr : e);
        EndCase();
        delete home;
        delete goal;
    }
}

// The player in a slot, sent at an enemy before its flight turned home,
// gives it up once the flight goes home unless the enemy is after it or
// within the climbing range (1.85 km); before the goal it keeps it as its
// flight's fight. Before, the hint led the player on at an enemy 12,000 ft
// off for a minute after "Report: targets hit, return home". On its attack
// run (the hint on its flight's target, or its flight's attack not left by
// it, the hint cleared a moment as a fight ended),
// the player gives up an enemy that is not after it, unless that one is
// after another of its formation within 500 m: sent at one 836 ft short
// of the road it strafed, it left the run; sent on the run at one 5,900 ft
// off and 3,400 ft above it that was after a squadron mate, it climbed
// after it for over two minutes. An attack it has left holds it no more.
TEST_F(SightTest, ThePlayerSentAtAnEnemyGivesItUpOnceItsFlightGoesHome) {
    enum Run { kNoAttack, kOnTheTarget, kHintCleared, kLeft };
    struct Case {
        const char* name;
        bool pastGoal;
        int32_t enemyAhead;   // of the player and its leader
        bool afterThePlayer;
        bool afterTheLeader;
        Run run;              // the player's part in its flight's attack
        bool held;
    };
    const Case cases[] = {
        {"its flight going home, the enemy 2.7 km off", true, 274000, false, false, kNoAttack, false},
        {"its flight going home, the enemy after the player", true, 274000, true, false, kNoAttack, true},
        {"its flight going home, the enemy 1.5 km off", true, 150000, false, false, kNoAttack, true},
        {"before its goal", false, 274000, false, false, kNoAttack, true},
        {"on its attack run, the enemy 1.5 km off", false, 150000, false, false, kOnTheTarget, false},
        {"on its attack run, the enemy 400 m off", false, 40000, false, false, kOnTheTarget, false},
        {"on its attack run, the enemy after the player", false, 150000, true, false, kOnTheTarget, true},
        {"on its attack run, the enemy 1.5 km off after its leader", false, 150000, false, true, kOnTheTarget, false},
        {"on its attack run, the enemy 400 m off after its leader", false, 40000, false, true, kOnTheTarget, true},
        {"its hint cleared on its attack, the enemy 1.5 km off", false, 150000, false, false, kHintCleared, false},
        {"its hint cleared on its attack, the enemy after the player", false, 150000, true, false, kHintCleared, true},
        {"the attack left, the enemy 1.5 km off", false, 150000, false, false, kLeft, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waypoint* goal = testsim::NewPoint(0, 100000, 500000, c.run == kNoAttack ? 19 : 10);
        Waypoint* home = testsim::NewPoint(0, 100000, -500000, 25, goal);
        ShapeItem road;
        road.shape = 41;
        if (c.run != kNoAttack) goal->reference = &road;
        Aircraft* lead = Plane(0, 100000, 0, 1);
        Aircraft* n = Wingman(lead, -2000);
        n->formationFlags = 0;
        for (Aircraft* a : {lead, n}) {
            a->logEntry = &squadron_;
            a->waypoint = c.pastGoal ? home : goal;
        }
        SetPlayerAircraft(n);
        Aircraft* e = Plane(-2000, 100000, c.enemyAhead, 2);
        if (c.afterThePlayer) e->target = n;
        if (c.afterTheLeader) e->target = lead;
        n->target = e;
        n->SetMovecode(sight::kFormationAttack);
        // On the target the hint leads to it; cleared (a fight over), it is
        // yet to; left, it leads to the player's place and keeps the attack
        // it left.
        SteeringHint& hint = g_BattleField.steering;
        hint.kind = c.run == kOnTheTarget ? SteeringHint::kObjective
                    : c.run == kHintCleared ? SteeringHint::kNone
                                            : SteeringHint::kPlace;
        if (c.run == kOnTheTarget || c.run == kLeft) hint.attack = &road;
        EXPECT_EQ(KnownAircraftTable::HoldsItsFight(n), c.held);
        g_BattleField.steering = SteeringHint{};
        goal->reference = nullptr;
        EndCase();
        delete home;
        delete goal;
    }
}

// The player in a slot of a flight going home ("targets hit, return home")
// is sent by its leader's order at no enemy beyond where a fight begins
// (500 m) that is after none of its formation; the leader itself still
// goes for one within the climbing range. Before its goal, or with the
// enemy after its formation, the player goes with its leader. Sent after
// enemies 3,700-5,800 ft off that it never closed on, it was left 8,000 ft
// from its flight. An enemy the player saw in the distance before (its aim
// by the look alone, neither sent at nor fought) is no fight it already
// has: so taken, the order sent it on the way home at any far enemy it
// had once seen.
TEST_F(SightTest, ThePlayerGoingHomeInASlotIsSentAtNoFarEnemy) {
    struct Case {
        const char* name;
        bool pastGoal;
        int32_t enemyAhead;   // of the leader and the player
        bool afterTheFlight;  // the enemy has the leader for its target
        bool seenBefore;      // the player's aim already, by its distant look
        bool playerSent;
    };
    const Case cases[] = {
        {"going home, the enemy 3,700 ft off", true, 113000, false, false, false},
        {"going home, the enemy 5,800 ft off", true, 177000, false, false, false},
        {"going home, the enemy 3,700 ft off, seen before", true, 113000, false, true, false},
        {"going home, the enemy after the leader", true, 113000, true, false, true},
        {"before its goal, the enemy 3,700 ft off", false, 113000, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waypoint* goal = testsim::NewPoint(0, 100000, 500000, 19);
        Waypoint* home = testsim::NewPoint(0, 100000, -500000, 25, goal);
        Aircraft* lead = Plane(0, 100000, 0, 1);
        lead->tactics = 2;
        Aircraft* n = Wingman(lead, -2000);
        for (Aircraft* a : {lead, n}) {
            a->logEntry = &squadron_;
            a->waypoint = c.pastGoal ? home : goal;
        }
        SetPlayerAircraft(n);
        Aircraft* e = Plane(0, 100000, c.enemyAhead, 2);
        e->logEntry = &enemyLog_;
        if (c.afterTheFlight) e->target = lead;
        if (c.seenBefore) n->target = e;
        KnownAircraftTable::EnemySighted(lead, e);
        EXPECT_EQ(lead->target, e) << "the leader goes for it";
        EXPECT_EQ(n->Movecode() == sight::kFormationAttack && n->target == e, c.playerSent);
        EndCase();
        delete home;
        delete goal;
    }
}

// The player flying as a wingman is sent by its leader's order at no enemy
// more than 2 km (6,600 ft) from it unless that enemy is after it; the
// leader itself still goes. Just called back from a chase, the player was
// sent at an enemy 7,339 ft off that it could not close on. Nor at one it
// would be called back from: out of its flight's fight (more than 3 km
// from its leader), or more than 600 m above it after half a minute's
// climb (here 26 m/s at 13 degrees, 175 m). Sent on its way home at an
// enemy 4,000 ft off and 2,855 ft above it, it was told 31 s later that
// the enemy got away.
TEST_F(SightTest, ThePlayerInASlotIsSentAtNoEnemyFarFromIt) {
    type_.climbSpeed = 259;
    type_.climbAngle = 2367;
    struct Case {
        const char* name;
        int32_t enemyAhead;    // of the leader
        int32_t above;         // the enemy above the flight
        int32_t playerAhead;   // of its leader
        bool afterThePlayer;
        bool playerSent;
    };
    const Case cases[] = {
        {"the enemy 3,700 ft off", 113000, 0, 0, false, true},
        {"the enemy 6,400 ft off", 195000, 0, 0, false, true},
        {"the enemy 7,339 ft off", 223700, 0, 0, false, false},
        {"the enemy 7,339 ft off, after the player", 223700, 0, 0, true, true},
        {"the enemy 3,700 ft off, 1,600 ft above", 113000, 50000, 0, false, true},
        {"the enemy 3,700 ft off, 2,500 ft above", 113000, 76000, 0, false, true},
        {"the enemy 3,700 ft off, 2,855 ft above", 113000, 87000, 0, false, false},
        {"the enemy 3,700 ft off, 2,855 ft above, after the player", 113000, 87000, 0, true, true},
        {"the player 1.5 km ahead, the enemy 3.2 km from its leader", 320000, 0, 150000, false, false},
        {"the player 1.5 km ahead, the enemy 2.8 km from its leader", 280000, 0, 150000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waypoint* goal = testsim::NewPoint(0, 100000, 500000, 19);
        Aircraft* lead = Plane(0, 100000, 0, 1);
        lead->tactics = 2;
        Aircraft* n = Wingman(lead, -2000);
        for (Aircraft* a : {lead, n}) {
            a->logEntry = &squadron_;
            a->waypoint = goal;
        }
        n->z = c.playerAhead;
        SetPlayerAircraft(n);
        Aircraft* e = Plane(0, 100000 + c.above, c.enemyAhead, 2);
        e->logEntry = &enemyLog_;
        if (c.afterThePlayer) e->target = n;
        KnownAircraftTable::EnemySighted(lead, e);
        EXPECT_EQ(lead->target, e) << "the leader goes for it";
        EXPECT_EQ(n->Movecode() == sight::kFormationAttack && n->target == e, c.playerSent);
        EndCase();
        delete goal;
    }
    // Taken into its leader's fight by its own look, the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("the leader's fight: ") + c.name);
        KnownAircraftTable::ClearKnownAircraft();
        Aircraft* lead = Plane(0, 100000, 0, 1);
        Aircraft* n = Wingman(lead, -2000);
        n->formationFlags = 0;   // the player flies its place itself
        lead->logEntry = n->logEntry = &squadron_;
        n->z = c.playerAhead;
        SetPlayerAircraft(n);
        Aircraft* e = Plane(0, 100000 + c.above, c.enemyAhead, 2);
        e->logEntry = &enemyLog_;
        if (c.afterThePlayer) e->target = n;
        lead->target = e;
        lead->SetMovecode(sight::kAirCombat);
        KnownAircraftTable::slots[0] = n;
        KnownAircraftTable::scanIndex = 0;
        KnownAircraftTable::ScanSightings();
        EXPECT_EQ(n->Movecode() == sight::kAirCombat && n->target == e, c.playerSent);
        EndCase();
    }
}

// The player in a slot, its flight going home, goes with its flight's
// fight at no enemy (not after it) that the fight would not hold half a
// minute: one its flight leaves behind, or one flying off, that will be
// more than 3 km from its leader by then as the two fly now; nor at any
// while its flight waits for it, as the flight goes on without waiting
// once the player is sent. An order given is still held half a minute
// later, the flight and the enemy flown on so. Before, the player going
// home was sent at an enemy behind its flight and told to leave it 25 s
// later, 4,700 ft from it; and one its flight waited for was sent at an
// enemy 2.7 km from its leader, which turned from its wait to go on, and
// was told to leave it 10 s later.
TEST_F(SightTest, ThePlayerInASlotIsSentAtNoEnemyItsFlightLeavesBehind) {
    constexpr uint16_t kAhead = 0;
    constexpr uint16_t kBack = 0x8000;
    struct Case {
        const char* name;
        bool goingHome;
        int32_t enemyAhead;    // of the leader and the player
        uint16_t enemyHeading;
        bool afterThePlayer;   // else after the leader's other wingman, whose fight it is
        bool waitedFor;
        bool playerSent;
    };
    const Case cases[] = {
        {"going home, the enemy 1 km behind, flying off", true, -100000, kBack, false, false, false},
        {"going home, the enemy 1.5 km behind, flying off", true, -150000, kBack, false, false, false},
        {"going home, the enemy 1 km behind, following", true, -100000, kAhead, false, false, true},
        {"going home, the enemy 1 km behind, flying off after the player", true, -100000, kBack, true, false, true},
        {"going home, the enemy 1.5 km ahead, coming on", true, 150000, kBack, false, false, true},
        {"before its goal, the enemy 1 km ahead", false, 100000, kAhead, false, false, true},
        {"its flight waiting for it, the enemy 1 km ahead", false, 100000, kAhead, false, true, false},
        {"its flight waiting for it, the enemy after the player", false, 100000, kAhead, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waypoint* goal = testsim::NewPoint(0, 100000, 500000, 19);
        Waypoint* home = testsim::NewPoint(0, 100000, -500000, 25, goal);
        Aircraft* lead = Plane(0, 100000, 0, 1);
        Aircraft* n = Wingman(lead, -2000);
        Aircraft* mate = Wingman(lead, 2000);
        n->formationFlags = 0;   // the player flies its place itself
        for (Aircraft* a : {lead, n, mate}) {
            a->logEntry = &squadron_;
            a->waypoint = c.goingHome ? home : goal;
            a->heading = kAhead;
            a->speed = 450;   // 45 m/s
        }
        SetPlayerAircraft(n);
        g_BattleField.playerWaitedFor = c.waitedFor;
        Aircraft* e = Plane(0, 100000, c.enemyAhead, 2);
        e->logEntry = &enemyLog_;
        e->heading = c.enemyHeading;
        e->speed = 450;
        e->target = c.afterThePlayer ? n : mate;
        mate->target = e;
        mate->SetMovecode(sight::kFormationAttack);
        KnownAircraftTable::EnemySighted(n, e);
        const bool sent = n->Movecode() == sight::kFormationAttack && n->target == e;
        EXPECT_EQ(sent, c.playerSent);
        if (sent) {
            // Half a minute on, the leader and the player on their way, the
            // enemy on its own.
            for (Aircraft* a : {lead, n, e}) a->z += (a->heading == kAhead ? 1 : -1) * a->speed * 10 * 30;
            EXPECT_TRUE(KnownAircraftTable::HoldsItsFight(n)) << "called back half a minute later";
        }
        g_BattleField.playerWaitedFor = false;
        EndCase();
        delete home;
        delete goal;
    }
}

// A squadron still on its field when its leader sights the enemy: the
// wingman in its take-off and the one standing take no order; the one in
// the air does.
TEST_F(SightTest, NoAttackOrderOnTheField) {
    Aircraft* lead = Plane(0, 100000, 0, 1);
    lead->tactics = 3;
    Aircraft* rolling = Wingman(lead, -2000);
    Aircraft* standing = Wingman(lead, -4000);
    Aircraft* flying = Wingman(lead, -6000);
    rolling->SetMovecode(sight::kTakeOff);
    standing->speed = 0;
    Aircraft* e = Plane(100000, 100000, 0, 2);
    e->logEntry = &enemyLog_;
    ASSERT_TRUE(KnownAircraftTable::EnemySighted(lead, e));
    EXPECT_EQ(lead->Movecode(), sight::kFormationAttack);
    EXPECT_EQ(rolling->Movecode(), sight::kTakeOff);
    EXPECT_EQ(rolling->target, nullptr);
    EXPECT_LT(standing->Movecode(), sight::kFormationAttack);
    EXPECT_EQ(standing->target, nullptr);
    EXPECT_EQ(flying->Movecode(), sight::kFormationAttack);
}

TEST_F(SightTest, FriendAttackAndDistantSightings) {
    // A friend with a free target hands it on.
    Aircraft* n = Plane(0, 100000, 0, 1);
    n->logEntry = &squadron_;
    Aircraft* f = Plane(100000, 100000, 0, 1);
    Aircraft* t = Plane(150000, 100000, 0, 2);
    f->target = t;
    EXPECT_FALSE(KnownAircraftTable::FriendSighted(n, f));
    EXPECT_EQ(n->target, t);
    EXPECT_TRUE(Posted(7, 515));
    // A friend far off, not of the squadron, is logged and announced.
    g_BattleField.RemoveMessages(0);
    FlightLogEntry friendLog{};
    friendLog.level = 1;
    f->target = nullptr;
    f->logEntry = &friendLog;
    f->x = 280000;
    KnownAircraftTable::FriendSighted(n, f);
    EXPECT_TRUE(Posted(7, 517));
    EXPECT_EQ(friendLog.level, 3);

    // Formation attack: only a leader, only a free enemy, only close by.
    n->target = nullptr;
    n->SetMovecode(sight::kFormationAttack);
    t->x = 120000;
    EXPECT_FALSE(KnownAircraftTable::AttackSighted(n, t));
    EXPECT_EQ(n->target, nullptr);
    t->x = 40000;
    t->attacker = f;
    KnownAircraftTable::AttackSighted(n, t);
    EXPECT_EQ(n->target, nullptr);
    t->attacker = nullptr;
    KnownAircraftTable::AttackSighted(n, t);
    EXPECT_EQ(n->target, t);
    EXPECT_EQ(n->Movecode(), sight::kAirCombat);

    // Distant: an enemy becomes the target of a spotter without one.
    g_BattleField.RemoveMessages(0);
    Aircraft* m = Plane(0, 100000, 100000, 1);
    m->logEntry = &squadron_;
    Aircraft* d = Plane(400000, 100000, 100000, 2);
    d->logEntry = &enemyLog_;
    EXPECT_FALSE(KnownAircraftTable::DistantSighted(m, d));
    EXPECT_EQ(m->target, d);
    EXPECT_TRUE(Posted(7, 514));
    EXPECT_EQ(enemyLog_.level, 3);
}

// "Aircraft in the distance" is said once of a formation, whichever of it
// is seen: after its leader was lost, the next of it seen far off was told
// of again. Another formation is told of.
TEST_F(SightTest, AircraftInTheDistanceIsSaidOnceOfAFormation) {
    constexpr uint16_t kDistance = 514;
    Aircraft* m = Plane(0, 100000, 0, 1);
    m->logEntry = &squadron_;
    Aircraft* lead = Plane(400000, 100000, 0, 2);
    Aircraft* wing = Wingman(lead, -2000);
    Aircraft* other = Plane(-400000, 100000, 0, 2);
    for (Aircraft* e : {lead, wing, other}) e->logEntry = &enemyLog_;
    KnownAircraftTable::DistantSighted(m, lead);
    EXPECT_TRUE(Posted(7, kDistance));
    struct Step {
        const char* name;
        Aircraft* seen;
        bool loseItsLeader;
        bool told;
    } steps[] = {{"its wingman", wing, false, false},
                 {"its wingman, its leader lost", wing, true, false},
                 {"another formation", other, false, true}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        g_BattleField.RemoveMessages(0);
        m->target = nullptr;
        if (st.loseItsLeader) KnownAircraftTable::RemoveFromFormations(lead);
        KnownAircraftTable::DistantSighted(m, st.seen);
        EXPECT_EQ(Posted(7, kDistance), st.told);
    }
}

// What a scan spots goes into the flight log at every range: an enemy the
// player's squadron sees (the player's own aircraft too, whatever its
// type's engine kind) is sighted, level 3; one a close look engages stands
// higher; one that two others' pilots see, level 2. Only a computer pilot
// whose type's engine kind is 0 looks at nothing. What the log takes as
// sighted the message row tells, once: "Aircraft in the distance" far off,
// "Enemy aircraft in sight" nearer, where nothing else said it.
TEST_F(SightTest, EverySightingIsLogged) {
    enum Spotter : uint8_t { Player, Squadron, Other };
    constexpr uint16_t kInSight = 0x1730, kDistance = 514;
    struct Case {
        const char* name;
        Spotter spotter;
        uint8_t engineKind;
        int32_t range;
        uint8_t level;   // the enemy's log entry afterwards
        uint16_t row;    // the row's words of the sighting (class 7), 0 none
    };
    const std::vector<Case> cases = {
        {"the player passes an enemy at 1,902 ft", Player, 1, 58000, 3, kInSight},
        {"the player, a type of engine kind 0", Player, 0, 58000, 3, kInSight},
        {"the player, engine kind 0, the enemy far off", Player, 0, 400000, 3, kInSight},
        {"a squadron pilot, mid range", Squadron, 1, 100000, 3, kInSight},
        {"a squadron pilot, far off", Squadron, 1, 400000, 3, kDistance},
        {"a squadron pilot, close: engaged", Squadron, 1, 40000, 5, kInSight},
        {"a squadron pilot of engine kind 0", Squadron, 0, 58000, 1, 0},
        {"a pilot of another squadron", Other, 1, 58000, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        KnownAircraftTable::ClearKnownAircraft();
        type_.engineKind = c.engineKind;
        FlightLogEntry otherLog{};
        otherLog.level = 1;
        enemyLog_.level = 1;
        Aircraft* n = Plane(0, 100000, 0, 1, 15);
        n->logEntry = c.spotter == Other ? &otherLog : &squadron_;
        if (c.spotter == Player) SetPlayerAircraft(n);
        Aircraft* e = Plane(c.range, 100000, 0, 2);
        e->logEntry = &enemyLog_;
        n->heading = RangeAndBearing(n, e->x, e->y, e->z).heading;   // straight at it
        KnownAircraftTable::slots[0] = n;
        KnownAircraftTable::slots[1] = e;
        KnownAircraftTable::scanIndex = 0;
        testrandom::SetNextDraws({0, 0, 0, 0});   // a draw of 0 always spots
        KnownAircraftTable::ScanSightings();
        EXPECT_EQ(enemyLog_.level, c.level);
        EXPECT_EQ(Posted(7, kInSight), c.row == kInSight);
        EXPECT_EQ(Posted(7, kDistance), c.row == kDistance);
        // Seen again, it is not told again.
        g_BattleField.RemoveMessages(0);
        KnownAircraftTable::scanIndex = 0;
        testrandom::SetNextDraws({0, 0, 0, 0});
        KnownAircraftTable::ScanSightings();
        EXPECT_FALSE(Posted(7, kInSight));
        EndCase();
    }
}

TEST_F(SightTest, ReactingToHitsAndLeavingTheFlight) {
    Aircraft* a = Plane(0, 100000, 0, 1);
    Aircraft* b = Plane(10000, 100000, 0, 1);
    struct Case {
        uint16_t draw;
        bool reacts;
    };
    for (Case c : std::vector<Case>{{4095, true}, {4096, false}, {0, true}, {65535, false}}) {
        a->SetMovecode(0);
        a->target = nullptr;
        testrandom::SetNextDraws({c.draw});
        KnownAircraftTable::ReactToHit(a, b);  // a friend's hit
        EXPECT_EQ(a->target == b, c.reacts) << c.draw;
    }
    Aircraft* e = Plane(10000, 100000, 5000, 2);
    a->SetMovecode(0);
    a->target = nullptr;
    KnownAircraftTable::ReactToHit(a, e);  // an enemy's: always
    EXPECT_EQ(a->target, e);
    EXPECT_EQ(a->Movecode(), sight::kAirCombat);

    // Leaving the flight.
    EXPECT_TRUE(KnownAircraftTable::MayLeaveFlight());  // no player
    Aircraft* p = Plane(0, 100000, 900000, 1);
    SetPlayerAircraft(p);
    g_BattleField.RemoveMessages(0);
    EXPECT_FALSE(KnownAircraftTable::MayLeaveFlight());
    EXPECT_TRUE(Posted(6, 1037));
    Waypoint* w = testsim::NewPoint(0, 100000, 0, 0);
    p->waypoint = w;
    EXPECT_TRUE(KnownAircraftTable::MayLeaveFlight());
    e->z = 1200000;  // a fight within 400000 of the player
    g_BattleField.RemoveMessages(0);
    e->SetMovecode(sight::kAirCombat);
    e->target = p;
    EXPECT_FALSE(KnownAircraftTable::MayLeaveFlight());
    EXPECT_TRUE(Posted(6, 0));
    e->z = 5000;
    acpart::SetPart(p->animData, static_cast<uint32_t>(AnimBlockSize(p->animData)), acpart::kEngine, 1);
    EXPECT_FALSE(KnownAircraftTable::MayLeaveFlight());
    p->waypoint = nullptr;
    delete w;
}

// The player hit: "We are under fire!" names the one that fired, and
// nothing beside it says "New target". An enemy becomes its target; one of
// its own side (the chance a computer pilot has of turning on it) does
// not. Before, a player after no enemy read "New target" beside "We are
// under fire!", and one hit by a squadron mate was led at it as "the
// enemy".
TEST_F(SightTest, ThePlayerHitHearsWhoFiresAndTurnsOnlyOnAnEnemy) {
    struct Case {
        const char* name;
        uint8_t firesSide;
        bool afterAnotherEnemy;
        bool turnsOnIt;
    };
    const Case cases[] = {
        {"an enemy, the player after none", 2, false, true},
        {"an enemy, the player after another", 2, true, true},
        {"a squadron mate", 1, false, false},
        {"a squadron mate, the player after an enemy", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.Reset();
        Aircraft* p = Plane(0, 100000, 0, 1);
        p->logEntry = &squadron_;
        SetPlayerAircraft(p);
        Aircraft* other = Plane(0, 100000, 150000, 2);
        if (c.afterAnotherEnemy) {
            p->target = other;
            p->SetMovecode(sight::kFormationAttack);
        }
        Aircraft* b = Plane(0, 100000, -10000, c.firesSide);
        if (c.firesSide == p->Side()) testrandom::SetNextDraws({0});   // the hit a computer pilot turns on
        KnownAircraftTable::ReactToHit(p, b);
        EXPECT_TRUE(Posted(4, 561)) << "under fire";
        EXPECT_EQ(p->target == b, c.turnsOnIt);
        if (!c.turnsOnIt) EXPECT_EQ(p->target, c.afterAnotherEnemy ? other : nullptr);
        EXPECT_FALSE(Posted(6, 955)) << "New target";
        EndCase();
    }
}

TEST_F(SightTest, FormationsCloseUpAfterALoss) {
    // Group leader L with wingmen W1, W2; element leader E with wingman W3.
    Aircraft* l = Plane(0, 100000, 0, 1);
    Aircraft* w1 = Wingman(l, -2000);
    Aircraft* w2 = Wingman(l, -4000);
    Aircraft* e = Plane(0, 100000, -5000, 1);
    e->formationLeader = l;
    l->nextFlight = e;
    Aircraft* w3 = Wingman(e, -2000);
    w3->formationLeader = l;
    l->formationPosition = 0;
    w1->formationPosition = 1;
    Aircraft* enemy = Plane(50000, 100000, 0, 2);
    enemy->target = l;
    l->attacker = enemy;
    enemy->attacker = l;
    KnownAircraftTable::RemoveFromFormations(l);
    EXPECT_EQ(w1->leader, nullptr);
    EXPECT_EQ(w1->formationLeader, nullptr);
    EXPECT_EQ(w1->formationPosition, 0);
    EXPECT_EQ(w1->nextWingman, w2);
    EXPECT_EQ(w1->nextFlight, e);
    EXPECT_EQ(w2->leader, w1);
    EXPECT_EQ(e->formationLeader, w1);
    EXPECT_EQ(w3->formationLeader, w1);
    EXPECT_EQ(enemy->target, nullptr);
    EXPECT_EQ(enemy->attacker, nullptr);
    EXPECT_EQ(PostedCount(), 0) << "another squadron's new leader is not the player's to hear";

    // The player taking over gets 552.
    g_BattleField.RemoveMessages(0);
    SetPlayerAircraft(w2);
    KnownAircraftTable::RemoveFromFormations(w1);
    EXPECT_TRUE(Posted(8, 552));
    EXPECT_EQ(w2->leader, nullptr);
    EXPECT_EQ(w2->nextFlight, e);
    EXPECT_EQ(e->formationLeader, w2);
    SetPlayerAircraft(nullptr);

    // A wingman in the middle of a chain: its neighbours join up.
    Aircraft* a = Plane(0, 0, 200000, 2);
    Aircraft* b = Wingman(a, 1000);
    Aircraft* c = Wingman(a, 2000);
    b->shape = 130;
    c->shape = 64;
    KnownAircraftTable::DropLostAircraft(b);
    EXPECT_EQ(a->nextWingman, c);
    EXPECT_EQ(b->Movecode(), 1);
    EXPECT_EQ(c->Movecode(), 1);  // shapes 63-66 follow it down
}

// The player's squadron hears how its leader was lost in the message that
// a new leader (or the player) takes the flight, the newest, which the
// message row shows: by what, from the ground under it or the last round
// that hit it; only "down" when nothing hit it. Told apart, the loss stood
// under the new leader, unseen; "shot down" stood for an enemy ordered at
// it from afar, and "down" for its own side's rounds.
TEST_F(SightTest, TheSquadronHearsHowItsLeaderWasLost) {
    enum Hit { kNone, kEnemyAircraft, kOwnAircraft, kGroundGun };
    struct Case {
        const char* name;
        int32_t height;
        Hit hit;
        bool orderedAt;     // an enemy far off has it for its attack
        bool playerNext;
        uint16_t said;
    } cases[] = {{"on the ground", 100, kEnemyAircraft, false, false, 0x1703},
                 {"shot down by an enemy aircraft", 100000, kEnemyAircraft, false, false, 0x1704},
                 {"in the air, hit by nothing", 100000, kNone, false, false, 0x1705},
                 {"hit by nothing, an enemy ordered at it", 100000, kNone, true, false, 0x1705},
                 {"by ground fire", 100000, kGroundGun, false, false, 0x1720},
                 {"by its own side", 100000, kOwnAircraft, true, false, 0x1722},
                 {"on the ground, the player next", 100, kNone, false, true, 0x1706},
                 {"shot down, the player next", 100000, kEnemyAircraft, false, true, 0x1707},
                 {"in the air, the player next", 100000, kNone, false, true, 0x1708},
                 {"by ground fire, the player next", 100000, kGroundGun, false, true, 0x1721},
                 {"by its own side, the player next", 100000, kOwnAircraft, false, true, 0x1723}};
    uint16_t uid = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        Aircraft* l = Plane(0, c.height, 0, 1);
        l->logEntry = &squadron_;
        Aircraft* w = Wingman(l, -2000);
        w->logEntry = &squadron_;
        if (c.playerNext) SetPlayerAircraft(w);
        Aircraft* enemy = Plane(500000, 100000, 0, 2);
        if (c.orderedAt) l->attacker = enemy;
        if (c.hit == kEnemyAircraft) HitBy(l, enemy, ++uid);
        if (c.hit == kOwnAircraft) HitBy(l, Plane(0, 100000, -5000, 1), ++uid);
        if (c.hit == kGroundGun) HitBy(l, testsim::NewGroundUnit(grid, 0, 0, 0), ++uid);
        KnownAircraftTable::RemoveFromFormations(l);
        EXPECT_EQ(g_BattleField.messages[0].messageClass, 8);
        EXPECT_EQ(g_BattleField.messages[0].text, c.said);
        EXPECT_EQ(g_BattleField.messages[1].messageClass, 0) << "one message";
        SetPlayerAircraft(nullptr);
    }
}

// The leader of the player's own flight lost in a squadron: the player
// hears how, and who leads the flight now (itself, or the next wingman),
// in one message; another flight's loss changes nothing for it and is not
// said, nor is the loss of a wingman ahead of the player in its flight,
// which leads nothing (before, the player behind it heard "you lead the
// flight now").
TEST_F(SightTest, ThePlayerHearsItsFlightLeaderLost) {
    enum Player { kSecond, kThird, kOtherFlight };
    struct Case {
        const char* name;
        Player player;
        bool wingmanLost;  // the flight's second, not its leader
        uint16_t said;     // the one message of the loss and who leads now; 0 none
    } cases[] = {{"the player steps up", kSecond, false, 0x1707},   // "An enemy pilot downs our leader: you lead the flight now"
                 {"its wingman steps up", kThird, false, 0x1704},   // "...: a new leader takes the flight"
                 // A loss that leads no one new is told as a squadron
                 // mate's: "An enemy pilot downs a squadron mate".
                 {"another flight's leader", kOtherFlight, false, 0x1751},
                 {"the wingman ahead of the player", kThird, true, 0x1751}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        // Squadron leader L with wingman W; flight leader E with wingmen
        // E2, E3.
        Aircraft* l = Plane(0, 100000, 0, 1);
        Aircraft* w = Wingman(l, -2000);
        Aircraft* e = Plane(0, 100000, -5000, 1);
        e->formationLeader = l;
        e->formationPosition = 1;
        l->nextFlight = e;
        Aircraft* e2 = Wingman(e, -2000);
        Aircraft* e3 = Wingman(e, -4000);
        for (Aircraft* a : {l, w, e, e2, e3}) a->logEntry = &squadron_;
        e2->formationLeader = e3->formationLeader = l;
        SetPlayerAircraft(c.player == kSecond ? e2 : c.player == kThird ? e3 : w);
        Aircraft* lost = c.wingmanLost ? e2 : e;
        lost->attacker = Plane(50000, 100000, 0, 2);
        HitBy(lost, lost->attacker, 300);
        KnownAircraftTable::RemoveFromFormations(lost);
        if (!c.wingmanLost) EXPECT_EQ(e2->formationPosition, 1) << "the next wingman leads the flight";
        else EXPECT_EQ(e3->leader, e) << "its leader still leads it";
        if (c.said == 0) {
            EXPECT_EQ(PostedCount(), 0);
        } else {
            EXPECT_EQ(PostedCount(), 1);
            EXPECT_EQ(g_BattleField.messages[0].text, c.said);
        }
        SetPlayerAircraft(nullptr);
    }
}

// Every aircraft of the player's squadron lost is told on the row, and by
// what, not only its leaders (the log counted each one brought down while
// the row said nothing of it); another squadron's, the enemy's and the
// player's own are not told as a squadron mate's.
TEST_F(SightTest, EverySquadronLossIsTold) {
    enum Hit { kNone, kEnemyAircraft, kOwnAircraft, kGroundGun };
    enum Whose { kMate, kOtherSquadron, kEnemy, kThePlayer };
    struct Case {
        const char* name;
        Whose whose;
        int32_t height;
        Hit hit;
        uint16_t said;   // 0: nothing
    } cases[] = {{"a mate shot down", kMate, 100000, kEnemyAircraft, 0x1751},
                 {"a mate crashed", kMate, 100, kNone, 0x1750},
                 {"a mate down, hit by nothing", kMate, 100000, kNone, 0x1752},
                 {"a mate downed by ground fire", kMate, 100000, kGroundGun, 0x1753},
                 {"a mate downed by its own side", kMate, 100000, kOwnAircraft, 0x1754},
                 {"another squadron's wingman", kOtherSquadron, 100000, kEnemyAircraft, 0},
                 {"an enemy wingman", kEnemy, 100000, kOwnAircraft, 0},
                 {"the player itself", kThePlayer, 100000, kEnemyAircraft, 0}};
    uint16_t uid = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        const uint8_t side = c.whose == kEnemy ? 2 : 1;
        Aircraft* l = Plane(0, c.height, 0, side);
        Aircraft* lost = Wingman(l, -2000);
        lost->y = c.height;
        Aircraft* last = Wingman(l, -4000);
        for (Aircraft* a : {l, lost, last}) a->logEntry = c.whose == kMate || c.whose == kThePlayer ? &squadron_ : &enemyLog_;
        SetPlayerAircraft(c.whose == kThePlayer ? lost : Plane(0, 100000, 300000, 1));
        if (c.hit == kEnemyAircraft) HitBy(lost, Plane(500000, 100000, 0, 3 - side), ++uid);
        if (c.hit == kOwnAircraft) HitBy(lost, Plane(0, 100000, -5000, side), ++uid);
        if (c.hit == kGroundGun) HitBy(lost, testsim::NewGroundUnit(grid, 0, 0, 0), ++uid);
        KnownAircraftTable::RemoveFromFormations(lost);
        if (c.said == 0) {
            EXPECT_EQ(PostedCount(), 0);
        } else {
            EXPECT_EQ(PostedCount(), 1);
            EXPECT_EQ(g_BattleField.messages[0].messageClass, 8);
            EXPECT_EQ(g_BattleField.messages[0].text, c.said);
        }
        SetPlayerAircraft(nullptr);
    }
}

// An order to the player leaves the row once it no longer holds: "Attack
// that aircraft" and "New target" once the player is after no enemy
// aircraft (down, given up, called back), "Engaging the enemy" once none
// of the squadron fights. Other words of their classes stay. Before,
// "Attack that aircraft" stood for minutes over a chase long over. What
// the enemy it went for was doing ("The enemy is on patrol") leaves with
// the fight: it stood to the end of the flight. An enemy the player only
// aims at by its distant look is no fight it is after: so taken, "New
// target" stood three minutes after the player had left that enemy, and
// "Leave that enemy" went at once.
TEST_F(SightTest, OrdersLeaveTheRowWhenTheyEnd) {
    enum Change { kNothing, kTargetDropped, kTargetDown, kOtherTarget, kMateFights, kNoneFights, kBackInPlace, kAimOnly };
    struct Case {
        const char* name;
        uint8_t messageClass;
        uint16_t text;
        Change change;
        bool stays;
    } cases[] = {{"attack: still after it", 3, 566, kNothing, true},
                 {"attack: given up", 3, 566, kTargetDropped, false},
                 {"attack: the enemy down", 3, 566, kTargetDown, false},
                 // Turned to another enemy ("New target"), the player is
                 // still on its attack, and led at "the enemy".
                 {"attack: another enemy", 3, 566, kOtherTarget, true},
                 {"new target: still after it", 6, 955, kNothing, true},
                 {"new target: the enemy down", 6, 955, kTargetDown, false},
                 {"new target: called back", 6, 955, kTargetDropped, false},
                 // An enemy it aims at by its distant look alone, neither
                 // sent at nor fought, is not a fight it is after.
                 {"new target: its aim by its look alone", 6, 955, kAimOnly, false},
                 {"the enemy on patrol: still after it", 5, 519, kNothing, true},
                 {"the enemy on patrol: called back", 5, 519, kTargetDropped, false},
                 {"the bearing of a fight (class 6, no words)", 6, 0, kTargetDropped, true},
                 {"engaging: a mate fights on", 4, 554, kMateFights, true},
                 {"engaging: none fights", 4, 554, kNoneFights, false},
                 {"under fire (class 4): none fights", 4, 561, kNoneFights, true},
                 // Back to the place: ended once the player is sent at an
                 // enemy again (it stood beside the next attack order).
                 {"getting away: sent at an enemy again", 7, 0x1740, kNothing, false},
                 {"getting away: back to its place", 7, 0x1740, kTargetDropped, true},
                 {"leave that enemy: sent at another", 7, 0x1741, kOtherTarget, false},
                 {"leave that enemy: back to its place", 7, 0x1741, kTargetDropped, true},
                 {"leave that enemy: another its aim by its look alone", 7, 0x1741, kAimOnly, true},
                 // The leading player's "getting away: lead on along the
                 // route" ends as it is sent at an enemy again.
                 {"getting away, leading: sent at an enemy again", 7, 0x1744, kNothing, false},
                 {"getting away, leading: on along its route", 7, 0x1744, kTargetDropped, true},
                 // So does "The flight goes home: let that enemy go".
                 {"going home, leading: sent at an enemy again", 7, 0x1745, kNothing, false},
                 {"going home, leading: on along its route", 7, 0x1745, kTargetDropped, true},
                 // ... and once the player is back in its place (the hint
                 // with its flight): it stood 130 s after.
                 {"getting away: back in its place", 7, 0x1740, kBackInPlace, false},
                 {"leave that enemy: back in its place", 7, 0x1741, kBackInPlace, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        Aircraft* p = Plane(0, 100000, 0, 1);
        Aircraft* mate = Plane(0, 100000, -5000, 1);
        p->logEntry = mate->logEntry = &squadron_;
        Aircraft* e = Plane(100000, 100000, 0, 2);
        Aircraft* e2 = Plane(100000, 100000, 50000, 2);
        SetPlayerAircraft(p);
        p->target = e;
        p->SetMovecode(sight::kAirCombat);
        g_BattleField.PostMessage(c.messageClass, c.text, e);
        // Other words on the row stay (in another class than the order's).
        const uint8_t otherClass = c.messageClass == 7 ? 2 : 7;
        const uint16_t otherText = c.messageClass == 7 ? 0x1724 : 514;
        g_BattleField.PostMessage(otherClass, otherText, e2);
        switch (c.change) {
        case kNothing: break;
        case kTargetDropped: p->target = nullptr, p->SetMovecode(0); break;
        case kTargetDown: e->SetDestroyed(true); break;
        case kOtherTarget: p->target = e2; break;
        case kMateFights:
            p->target = nullptr, p->SetMovecode(0);
            mate->target = e2, mate->SetMovecode(sight::kAirCombat);
            break;
        case kNoneFights: p->target = nullptr, p->SetMovecode(0); break;
        case kAimOnly: p->target = e2, p->SetMovecode(0); break;
        case kBackInPlace:
            p->target = nullptr, p->SetMovecode(0);
            g_BattleField.steering.kind = SteeringHint::kFlight;
            break;
        }
        KnownAircraftTable::WithdrawEndedOrders(p);
        g_BattleField.steering.kind = SteeringHint::kNone;
        EXPECT_EQ(Posted(c.messageClass, c.text), c.stays);
        EXPECT_TRUE(Posted(otherClass, otherText));
        for (Aircraft* a : {p, mate, e, e2}) a->SetDestroyed(true), a->SetMovecode(0);
        SetPlayerAircraft(nullptr);
    }
}

// "Engaging the enemy" is said, and logged, once as the squadron's fight
// begins, whichever way it begins: a close sighting, the flight sent in by
// its leader's attack order closing on its enemy (before: not a word), a
// squadron mate hit. Not when one of the squadron already fights, nor for
// another squadron; the player hit hears "We are under fire!" instead.
TEST_F(SightTest, EngagingTheEnemyIsSaidOnceAsTheFightBegins) {
    constexpr uint16_t kEngaging = 554, kUnderFire = 561;
    enum How { kSighting, kByOrders, kMateFights, kOtherSquadron, kPlayerHit, kMateHit };
    struct Case {
        const char* name;
        How how;
        bool said;
    } cases[] = {{"a close sighting", kSighting, true},
                 {"the flight's attack order closes on the enemy", kByOrders, true},
                 {"a squadron mate already fights", kMateFights, false},
                 {"another squadron's fight", kOtherSquadron, false},
                 {"the player hit", kPlayerHit, false},
                 {"a squadron mate hit", kMateHit, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        g_BattleField.FreeFlightLog();
        const Meeting m = FlightMeetsTwoEnemies(2, c.how == kOtherSquadron ? &otherSquadron_ : &squadron_);
        Aircraft *lead = m.lead, *own1 = m.wingmen[0], *own2 = m.wingmen[1], *e = m.e, *e2 = m.e2;
        switch (c.how) {
        case kSighting:
        case kOtherSquadron: KnownAircraftTable::EnemySighted(lead, e); break;
        case kByOrders:
            // Sent in from farther off, the flight closes and every one of
            // it goes into the fight as its escort's move does.
            KnownAircraftTable::AttackOrder(lead, e);
            KnownAircraftTable::AttackOrder(own1, e2);
            ASSERT_EQ(lead->Movecode(), sight::kFormationAttack);
            for (Aircraft* a : {lead, own1}) KnownAircraftTable::Engage(a, static_cast<Aircraft*>(a->target));
            break;
        case kMateFights:
            own2->target = e2;
            own2->SetMovecode(sight::kAirCombat);
            KnownAircraftTable::EnemySighted(lead, e);
            break;
        case kPlayerHit:
            SetPlayerAircraft(lead);
            KnownAircraftTable::ReactToHit(lead, e);
            EXPECT_TRUE(Posted(4, kUnderFire));
            break;
        case kMateHit: KnownAircraftTable::ReactToHit(own1, e); break;
        }
        EXPECT_EQ(Posted(4, kEngaging), c.said);
        int logged = 0;
        for (const FlightLogEntry* l = g_BattleField.flightLog; l != nullptr; l = l->next)
            logged += l->level == FlightLogEntry::kSaid && l->firstText == kEngaging;
        EXPECT_EQ(logged, c.said ? 1 : 0) << "the log holds it as often as the row said it";
        EndCase();
    }
    g_BattleField.FreeFlightLog();
}

// A fight that stops a moment and goes on (its leader down, a new enemy
// taken up seconds later) is the fight the row already told: "Engaging the
// enemy" is not said again within a minute of its saying. Before, it came
// again and again, five times in 70 s, once 3 s after the last.
TEST_F(SightTest, EngagingTheEnemyIsNotSaidAgainWithinAMinute) {
    constexpr uint16_t kEngaging = 554;
    const struct {
        const char* name;
        uint32_t later;   // ticks after the first fight's start
        bool said;        // the second start tells it
    } cases[] = {{"3 s later", 300, false}, {"59 s later", 5900, false}, {"a minute later", 6000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        g_BattleField.FreeFlightLog();
        g_FrameTimer.totalTicks = 100000;
        Aircraft* lead = Plane(0, 100000, 0, 1);
        Aircraft* own = Plane(0, 100000, -4000, 1);
        for (Aircraft* a : {lead, own}) a->logEntry = &squadron_;
        Aircraft* e = Plane(40000, 100000, 0, 2);
        Aircraft* e2 = Plane(40000, 100000, -4000, 2);
        e->logEntry = e2->logEntry = &enemyLog_;
        KnownAircraftTable::EnemySighted(lead, e);
        ASSERT_TRUE(Posted(4, kEngaging));
        // The fight stops: none of the squadron fights, and the words go.
        lead->SetDestroyed(true);
        lead->SetMovecode(0);
        g_BattleField.RemoveMessages(4);
        g_FrameTimer.totalTicks += c.later;
        KnownAircraftTable::EnemySighted(own, e2);
        EXPECT_EQ(own->target, e2);
        EXPECT_EQ(Posted(4, kEngaging), c.said);
        EndCase();
    }
    g_FrameTimer.totalTicks = 0;
    g_BattleField.FreeFlightLog();
}

// "Enemy out of the squadron's reach: no attack" and "Leaving the fight" no
// longer hold once the squadron's fight begins, told or not (taken up again
// within a minute of its telling): they stood on the row beside "Engaging
// the enemy" and "New target". A fight one of the squadron already fights,
// another squadron's fight, and other words of their classes leave them as
// they were.
TEST_F(SightTest, WordsAFightEndsLeaveTheRowAsTheSquadronsFightBegins) {
    constexpr uint16_t kOutOfReach = 516, kEnemyInSight = 0x1730, kLeaving = 937, kMateLost = 0x1750;
    enum How { kSighting, kSaidLately, kMateFights, kOtherSquadron };
    struct Case {
        const char* name;
        How how;
        uint8_t messageClass;   // the words on the row before
        uint16_t before;
        bool stays;
    } cases[] = {{"out of reach: a close sighting", kSighting, 7, kOutOfReach, false},
                 {"out of reach: a fight again within a minute, not told", kSaidLately, 7, kOutOfReach, false},
                 {"out of reach: a squadron mate already fights", kMateFights, 7, kOutOfReach, true},
                 {"out of reach: another squadron's fight", kOtherSquadron, 7, kOutOfReach, true},
                 {"an enemy in sight", kSighting, 7, kEnemyInSight, true},
                 {"leaving the fight: a close sighting", kSighting, 8, kLeaving, false},
                 {"leaving the fight: a squadron mate already fights", kMateFights, 8, kLeaving, true},
                 {"a squadron mate lost", kSighting, 8, kMateLost, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        g_BattleField.FreeFlightLog();
        const Meeting m = FlightMeetsTwoEnemies(1, c.how == kOtherSquadron ? &otherSquadron_ : &squadron_);
        Aircraft *lead = m.lead, *own = m.wingmen[0], *e = m.e, *e2 = m.e2;
        Aircraft* far = Plane(400000, 100000, 0, 2);
        far->logEntry = &enemyLog_;
        if (c.how == kSaidLately) g_BattleField.LogWords(554);
        if (c.how == kMateFights) own->target = e2, own->SetMovecode(sight::kAirCombat);
        g_BattleField.PostMessage(c.messageClass, c.before, far);
        KnownAircraftTable::EnemySighted(lead, e);
        ASSERT_EQ(lead->target, e);
        EXPECT_EQ(Posted(c.messageClass, c.before), c.stays);
        EndCase();
    }
    g_BattleField.FreeFlightLog();
}

// The player sent from one enemy to another hears "New target": "Attack
// that aircraft" again was no news while it stood on the row, and the hint
// turned to the other enemy without a word. Its first order, or one after
// its enemy is down, is "Attack that aircraft".
TEST_F(SightTest, ThePlayerSentAtAnotherEnemyHearsNewTarget) {
    constexpr uint16_t kAttack = 566, kNewTarget = 955;
    enum Before { kNone, kAnother, kAnotherDown, kTheSame };
    struct Case {
        const char* name;
        Before before;
        uint8_t messageClass;   // of the words for the order
        uint16_t text;
    } cases[] = {{"the first order", kNone, 3, kAttack},
                 {"after another enemy", kAnother, 6, kNewTarget},
                 {"its enemy down", kAnotherDown, 3, kAttack},
                 {"the same enemy again", kTheSame, 3, kAttack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        g_BattleField.FreeFlightLog();
        Aircraft* p = Plane(0, 100000, 0, 1);
        p->logEntry = &squadron_;
        SetPlayerAircraft(p);
        Aircraft* e1 = Plane(150000, 100000, 0, 2);
        Aircraft* e2 = Plane(80000, 100000, 20000, 2);
        e1->logEntry = e2->logEntry = &enemyLog_;
        if (c.before != kNone) {
            KnownAircraftTable::AttackOrder(p, c.before == kTheSame ? e2 : e1);
            ASSERT_TRUE(Posted(3, kAttack));
        }
        if (c.before == kAnotherDown) e1->SetDestroyed(true);
        // The player leading its flight at e1 sees e2, nearer, free.
        if (c.before == kAnother) KnownAircraftTable::AttackSighted(p, e2);
        else KnownAircraftTable::AttackOrder(p, e2);
        EXPECT_EQ(p->target, e2);
        ASSERT_EQ(g_BattleField.messages[0].messageClass, c.messageClass);
        EXPECT_EQ(g_BattleField.messages[0].text, c.text);
        EXPECT_EQ(g_BattleField.messages[0].subject, e2);
        std::vector<uint16_t> logged;
        for (const FlightLogEntry* l = g_BattleField.flightLog; l != nullptr; l = l->next)
            if (l->level == FlightLogEntry::kSaid) logged.insert(logged.begin(), l->firstText);
        const std::vector<uint16_t> expected =
            c.before == kAnother ? std::vector<uint16_t>{kAttack, kNewTarget} : std::vector<uint16_t>{kAttack};
        EXPECT_EQ(logged, expected);
        EndCase();
    }
    g_BattleField.FreeFlightLog();
}

// Time acceleration that a fight ends says why, and where the enemy is;
// a hit on the player says it itself; without acceleration nothing more
// is said.
TEST_F(SightTest, TimeAccelerationEndsWithItsReason) {
    Aircraft* p = Plane(0, 100000, 0, 1);
    p->logEntry = &squadron_;
    SetPlayerAircraft(p);
    Aircraft* e = Plane(60000, 100000, 0, 2);
    g_FrameTimer.accelerateFlag = 1;
    KnownAircraftTable::Engage(e, p);
    EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
    EXPECT_EQ(g_BattleField.messages[0].messageClass, 7);
    EXPECT_EQ(g_BattleField.messages[0].text, 0x1701);
    EXPECT_EQ(g_BattleField.messages[1].messageClass, 6);
    EXPECT_EQ(g_BattleField.messages[1].subject, e) << "the enemy's bearing";
    g_BattleField.RemoveMessages(0);
    g_FrameTimer.accelerateFlag = 1;
    KnownAircraftTable::ReactToHit(p, e);
    EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
    EXPECT_TRUE(Posted(4, 561)) << "\"We are under fire!\" says why itself";
    EXPECT_FALSE(Posted(7, 0x1701));
    g_BattleField.RemoveMessages(0);
    KnownAircraftTable::Engage(e, p);
    EXPECT_FALSE(Posted(7, 0x1701)) << "no acceleration to end";
}

// A hit turns the player on the enemy that fired: the row says "We are under
// fire!" and nothing more of it, and the log the same. It had said "New
// target" beside it, or, hit by the enemy it was after, "The enemy is on
// patrol" of an enemy shooting at it. A "New target" of the enemy it was
// after before goes with the aim.
TEST_F(SightTest, ThePlayerHitHearsOnlyThatItIsUnderFire) {
    constexpr uint16_t kUnderFire = 561, kNewTarget = 955, kAttack = 566, kOnPatrol = 519;
    enum Before { kNoEnemy, kSentAtAnother, kAfterAnother, kAfterTheOneFiring };
    struct Case {
        const char* name;
        Before before;
        std::vector<uint16_t> logged;   // the words said, in order
    } cases[] = {{"after no enemy", kNoEnemy, {kUnderFire}},
                 {"sent at another enemy", kSentAtAnother, {kAttack, kUnderFire}},
                 {"turned to another enemy", kAfterAnother, {kAttack, kNewTarget, kUnderFire}},
                 {"fighting the enemy that fires, on patrol", kAfterTheOneFiring, {kAttack, kUnderFire}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.RemoveMessages(0);
        g_BattleField.FreeFlightLog();
        Aircraft* p = Plane(0, 100000, 0, 1);
        p->logEntry = &squadron_;
        SetPlayerAircraft(p);
        Aircraft* e1 = Plane(150000, 100000, 0, 2);
        Aircraft* e2 = Plane(30000, 100000, 20000, 2);
        Aircraft* e3 = Plane(90000, 100000, -20000, 2);
        e1->logEntry = e2->logEntry = e3->logEntry = &enemyLog_;
        e2->waypoint = testsim::NewPoint(0, 100000, 500000, 6);   // a patrol's point
        if (c.before == kSentAtAnother || c.before == kAfterAnother) KnownAircraftTable::AttackOrder(p, e1);
        if (c.before == kAfterAnother) KnownAircraftTable::AttackOrder(p, e3);
        if (c.before == kAfterTheOneFiring) KnownAircraftTable::AttackOrder(p, e2);
        testrandom::SetNextDraws({0});
        KnownAircraftTable::ReactToHit(p, e2);
        EXPECT_EQ(p->target, e2);
        EXPECT_TRUE(Posted(4, kUnderFire));
        EXPECT_FALSE(Posted(6, kNewTarget)) << "\"New target\" beside \"We are under fire!\"";
        EXPECT_FALSE(Posted(5, kOnPatrol)) << "\"The enemy is on patrol\" of the enemy firing";
        std::vector<uint16_t> logged;
        for (const FlightLogEntry* l = g_BattleField.flightLog; l != nullptr; l = l->next)
            if (l->level == FlightLogEntry::kSaid) logged.insert(logged.begin(), l->firstText);
        EXPECT_EQ(logged, c.logged);
        EndCase();
    }
    g_BattleField.FreeFlightLog();
}

TEST_F(SightTest, ReturningHomeInsertsAPointAboveTheHomeItem) {
    auto chain = [](Waypoint* first) {
        std::vector<Waypoint*> all;
        for (Waypoint* w = first; w != nullptr; w = w->next) all.push_back(w);
        return all;
    };
    auto drop = [&](Waypoint* first) {
        for (Waypoint* w : chain(first)) delete w;
    };
    Aircraft* home = Plane(0, 0, -300000, 1);
    {
        // Between the current point and the one before it.
        Aircraft* p = Plane(0, 100000, 0, 1);
        Aircraft* w1 = Wingman(p, -2000);
        SetPlayerAircraft(p);
        Waypoint* a = testsim::NewPoint(0, 100000, 100000, 0);
        Waypoint* b = testsim::NewPoint(0, 100000, 200000, 0, a);
        b->SetUid(77);
        p->waypoint = w1->waypoint = b;
        KnownAircraftTable::ReturnHome(home);
        Waypoint* h = a->next;
        ASSERT_NE(h, b);
        EXPECT_EQ(h->previous, a);
        EXPECT_EQ(h->next, b);
        EXPECT_EQ(b->previous, h);
        EXPECT_EQ(p->waypoint, h);
        EXPECT_EQ(w1->waypoint, h);
        EXPECT_EQ(p->Movecode(), sight::kReturning);
        EXPECT_EQ(h->reference, home);
        EXPECT_EQ(h->y, 400000);
        EXPECT_EQ(h->x, 0);
        EXPECT_EQ(h->rangeValue, 250000);
        EXPECT_EQ(h->action, 13);
        EXPECT_NE(h->uidWord & 0x2000, 0);
        // Already returning: nothing more.
        KnownAircraftTable::ReturnHome(home);
        EXPECT_EQ(chain(a).size(), 3u);
        drop(a);
    }
    {
        // The first point of a route: its content moves into the new record.
        Aircraft* p = Plane(0, 100000, 50000, 1);
        Wingman(p, -2000);
        SetPlayerAircraft(p);
        Waypoint* c = testsim::NewPoint(5, 100000, 300000, 7);
        c->SetUid(78);
        p->waypoint = c;
        KnownAircraftTable::ReturnHome(home);
        ASSERT_NE(c->next, nullptr);
        EXPECT_EQ(p->waypoint, c);
        EXPECT_EQ(c->reference, home);
        EXPECT_EQ(c->action, 13);
        EXPECT_EQ(c->Uid(), 78);
        EXPECT_EQ(c->next->action, 7);
        EXPECT_EQ(c->next->x, 5);
        EXPECT_EQ(c->next->previous, c);

        // Relative to the home already: a damaged home hands on to its
        // next wingman, and without one it stays.
        p->SetMovecode(0);
        Aircraft* next = Plane(0, 0, -310000, 1);
        home->nextWingman = next;
        KnownAircraftTable::ReturnHome(home);
        EXPECT_EQ(c->reference, home);  // not damaged
        home->SetDestroyed(true);
        KnownAircraftTable::ReturnHome(home);
        EXPECT_EQ(c->reference, next);
        c->reference = home;
        home->nextWingman = nullptr;
        KnownAircraftTable::ReturnHome(home);
        EXPECT_EQ(c->reference, home);
        EXPECT_EQ(chain(c).size(), 2u);
        drop(c);
    }
    {
        // A player without wingmen gets no way home.
        Aircraft* p = Plane(0, 100000, 90000, 1);
        SetPlayerAircraft(p);
        Waypoint* d = testsim::NewPoint(0, 100000, 300000, 0);
        p->waypoint = d;
        KnownAircraftTable::ReturnHome(home);
        EXPECT_EQ(d->next, nullptr);
        EXPECT_NE(p->Movecode(), sight::kReturning);
        drop(d);
    }
    SetPlayerAircraft(nullptr);
}

}  // namespace
