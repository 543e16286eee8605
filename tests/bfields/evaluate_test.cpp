// The end-of-mission evaluation: each aircraft of the squadron and of the
// others, the skill gain, the score counter, morale limits, the pilots
// away, the raid date of game mode 2, the counter rules of game mode 3 and
// the result.
#include "bfields/evaluate.h"

#include <gtest/gtest.h>

#include <deque>

#include "3d/3dcom.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "movecode/movelist.h"
#include "support/bfields.h"
#include "support/random.h"

namespace {

// Each flight holds six pilot slots: Squadron packs a slot's flight into the low bits of the
// formation position and its place in the flight from bit 5 up, so slot 7 becomes flight 1, place
// 1, position 1 | 1 << 5 = 33.
constexpr int kPerFlight = 6;
constexpr uint8_t kOwnSide = 1, kEnemySide = 2;
// The expected morale of every pilot who flies is built on this aircraft morale of 150, while slot
// 5, which flies in no aircraft, keeps the roster's 100.
constexpr uint8_t kAircraftMorale = 150;
constexpr uint8_t kAircraftSkill = 6;
constexpr int16_t kRosterMorale = 100;

class EvaluateTest : public testbf::BattlefieldTest {
protected:
    // The tests write the global live career and game mode, so both are saved here and put back in
    // TearDown.
    void SetUp() override {
        BattlefieldTest::SetUp();
        saved_ = g_Career.live;
        savedMode_ = g_GameMode;
        g_GameMode = 0;
        Fresh();
    }
    // A career of two flights, no aircraft.
    void Fresh() {
        Clear();
        g_Career.live = CareerRecord{};
        CareerRecord& c = g_Career.live;
        c.FlightPlan().SetPilotsPerFlight(kPerFlight);
        c.WorkingFlightPlan().SetPilotsPerFlight(kPerFlight);
        c.FlightPlan().SetFlightCount(0, 5);
        c.FlightPlan().SetFlightCount(1, 3);
        c.SetU16(career::kReserveCount, 24);
        for (int s = 0; s < kRosterSlots; ++s) {
            c.WorkingRoster(s).SetSkill(5);
            c.WorkingRoster(s).SetMorale(kRosterMorale);
        }
        testrandom::SetNextDrawsTo(0, 48);
    }
    // Unhooks the list head and the planes' UID table entries before the deque is emptied, so no
    // global is left pointing into freed planes; the UIDs are read from the planes, so the table
    // has to be cleared first.
    void Clear() {
        g_MovementLists.aircraftList = nullptr;
        for (Aircraft& a : planes_) BattleField::uidTable[a.Uid()] = nullptr;
        planes_.clear();
        player_ = nullptr;
        SetPlayerAircraft(nullptr);
    }
    void TearDown() override {
        Clear();
        g_Career.live = saved_;
        g_GameMode = savedMode_;
        BattlefieldTest::TearDown();
    }
    // An aircraft at the end of the aircraft list.
    Aircraft& Plane(uint16_t uid, uint8_t position, uint8_t side, Aircraft* groupLeader) {
        Aircraft& a = planes_.emplace_back();
        a.SetUid(uid);
        a.formationPosition = position;
        a.leader = nullptr;
        a.nextWingman = nullptr;
        a.formationLeader = groupLeader;
        a.reference = nullptr;
        a.movecode = 0;
        a.SetSide(side);
        a.morale = kAircraftMorale;
        a.skill = kAircraftSkill;
        // The anim block is where Parts and HitBy write their fields through ItemState.
        a.animData = NewAnimBlock(anim::kAircraftSize);
        a.mobileLink = nullptr;
        BattleField::uidTable[uid] = &a;
        MobileItem** end = &g_MovementLists.aircraftList;
        while (*end != nullptr) end = &(*end)->mobileLink;
        *end = &a;
        return a;
    }
    Aircraft& Squadron(int slot) {
        const auto position = static_cast<uint8_t>(slot / kPerFlight | (slot % kPerFlight) << 5);
        // Squadron UIDs are 1152 plus the slot. Slot 0 becomes the player and the group leader of
        // every later squadron aircraft.
        Aircraft& a = Plane(static_cast<uint16_t>(1152 + slot), position, kOwnSide, slot == 0 ? nullptr : player_);
        if (slot == 0) {
            player_ = &a;
            SetPlayerAircraft(&a);
        }
        return a;
    }
    Aircraft& Enemy(uint16_t uid) { return Plane(uid, 0, kEnemySide, nullptr); }
    static void Parts(Aircraft& a, uint32_t word) { ItemState(&a).Set32(anim::kPartFields, word); }
    // Marks the hitter as 0xF000 ORed with its UID; hitter 1280 (0x500) gives 0xF500.
    static void HitBy(Aircraft& a, const Item& hitter) { ItemState(&a).Set16(anim::kWord91, 0xF000 | hitter.Uid()); }
    static PilotRecord Pilot(int slot) { return g_Career.live.WorkingRoster(slot); }
    static bool Flag(ResultFlag f) { return TestResultFlag(g_Career.live, f); }

    std::deque<Aircraft> planes_;
    Aircraft* player_ = nullptr;
    CareerRecord saved_;
    uint8_t savedMode_ = 0;
};

// The expected 1750 is what the evaluation leaves of a starting score of 1000.
TEST_F(EvaluateTest, EveryAircraftOfAFight) {
    // The squadron first (so its pilots' own rows are written before the
    // credit for the others' kills), slot 7 before the slot 6 it hit.
    Aircraft& p = Squadron(0);
    Aircraft& dead = Squadron(1);
    Aircraft& heavy = Squadron(2);
    Aircraft& light = Squadron(3);
    Aircraft& shot = Squadron(4);
    Aircraft& friendFire = Squadron(7);
    Aircraft& hitByFriend = Squadron(6);
    Aircraft& spare = Squadron(8);
    // A state of 2 on a squadron aircraft shows up as days of -1 for its pilot.
    dead.state = 2;
    Parts(heavy, 0x2);
    Parts(light, 0x1);
    Aircraft& x1 = Enemy(1280);
    Aircraft& x2 = Enemy(1281);
    Aircraft& x3 = Enemy(1282);
    Aircraft& x4 = Enemy(1283);
    HitBy(shot, x1);
    HitBy(hitByFriend, friendFire);
    // x1 and x2 are brought down, crediting a kill to slot 8 and slot 0 (+12 morale each). x3 only
    // has part damage, giving dead's pilot +6. x4 is hit with no parts, giving slot 6 +1.
    x1.state = 3, HitBy(x1, spare);
    x2.state = 1, HitBy(x2, p);
    Parts(x3, 0x4), HitBy(x3, dead);
    HitBy(x4, hitByFriend);
    g_Career.live.SetU16(career::kScore, 1000);

    // 0 because the career-over bit was clear before the call.
    EXPECT_EQ(EvaluateMission(), 0);
    struct Row {
        int slot;
        int16_t morale, days, kills;
    };
    // Slot 0, for example, ends at 150 + 40 for returning untouched with a success, plus 12 for
    // x2, = 202.
    const Row rows[] = {
        {0, 150 + 40 + 12, 0, 1},  // untouched with success, then the kill of x2
        {1, 150 + 6, -1, 0},    // dead, then x3's part damage
        {2, 150 - 40, 2, 0},    // heavy part damage
        {3, 150 - 20, 2, 0},    // light part damage
        {4, 150 - 10, 0, 0},    // hit by the enemy
        {7, 150 + 40 - 12, 0, 0},// untouched; then hit its own slot 6
        {6, 150 - 10 + 1, 0, 0},// hit by a friend; x4 only hit, no parts
        {8, 150 + 40 + 12, 0, 1},  // the kill of x1
        {5, kRosterMorale, 0, 0},// flies in no aircraft
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Pilot(r.slot).Morale(), r.morale) << r.slot;
        EXPECT_EQ(Pilot(r.slot).Days(), r.days) << r.slot;
        EXPECT_EQ(Pilot(r.slot).KillCount(), r.kills) << r.slot;
        EXPECT_EQ(Pilot(r.slot).Skill(), 5) << r.slot;  // every draw 0: no gain
    }
    EXPECT_EQ(g_Career.live.Score(), 1750);
    EXPECT_FALSE(Flag(ResultFlag::PlayerKilled));
    EXPECT_FALSE(Flag(ResultFlag::CareerOver));
}

TEST_F(EvaluateTest, ThePlayersOwnAircraft) {
    struct Case {
        uint8_t state;
        uint32_t parts;
        bool destroyed;  // brought down with its repair count left at 0
        bool withSuccess;
        ResultFlag flag;
        bool flagSet;
        int16_t morale;
    };
    const Case cases[] = {
        {2, 0, false, false, ResultFlag::PlayerKilled, true, 150},             // lost, not dead
        {0, 0xFFFF, true, false, ResultFlag::PlayerKilled, true, 150},         // crashed
        {0, 0x8, false, false, ResultFlag::PlayerWounded, true, 110},          // heavily damaged
        {0, 0x100, false, false, ResultFlag::PlayerWounded, false, 130},       // light: no days
        {0, 0, false, false, ResultFlag::PlayerKilled, false, 150},            // untouched
        {0, 0, false, true, ResultFlag::PlayerKilled, false, 196},             // success, and its hit on x
    };
    // The last case ends at 196 = 150 + 40 for success + 6 for the light part damage (0x1) it
    // dealt x, the same +6 as x3 gave in the first test.
    for (const Case& k : cases) {
        Fresh();
        Aircraft& p = Squadron(0);
        p.state = k.state;
        p.SetDestroyed(k.destroyed);
        Parts(p, k.parts);
        if (k.withSuccess) {
            Aircraft& x = Enemy(1280);
            Parts(x, 0x1);
            HitBy(x, p);
        }
        EvaluateMission();
        EXPECT_EQ(Flag(k.flag), k.flagSet) << int{k.state} << " " << k.parts;
        EXPECT_EQ(Pilot(0).Days(), 0);
        EXPECT_EQ(Pilot(0).Morale(), k.morale) << int{k.state} << " " << k.parts;
    }
}

// The return value reports the career-over bit (43) as it stood before the call: the first call
// sets it and returns 0, the second sees it already set and returns 1.
TEST_F(EvaluateTest, ResultAndFlagFortyThree) {
    Aircraft& p = Squadron(0);
    p.state = 1;
    EXPECT_EQ(EvaluateMission(), 0);  // bit 43 was clear
    EXPECT_TRUE(Flag(ResultFlag::PlayerKilled));
    EXPECT_TRUE(Flag(ResultFlag::CareerOver));
    EXPECT_EQ(EvaluateMission(), 1);
    // None of the bits that end a career: 0, bit 43 left alone.
    ClearResultFlags(g_Career.live);
    p.state = 0;
    EXPECT_EQ(EvaluateMission(), 0);
    EXPECT_FALSE(Flag(ResultFlag::CareerOver));
    // The objective item of the player's aircraft damaged: bit 0.
    ShapeItem target;
    target.state = 4;
    p.reference = &target;
    EXPECT_EQ(EvaluateMission(), 0);
    EXPECT_TRUE(Flag(ResultFlag::LinkedItemDamaged));
    EXPECT_TRUE(Flag(ResultFlag::CareerOver));
    p.reference = nullptr;
}

TEST_F(EvaluateTest, SkillGainAndScoreAndMoraleLimits) {
    Aircraft& p = Squadron(0);
    struct Gain {
        uint8_t skill, morale;
        uint16_t draw;
        uint32_t gain;
    };
    // Skill 15 or above never gains. Skill 0 at morale 255 with the top draw gains 14; at morale 0
    // it gains nothing. Skill 10, morale 128, draw 0x8000 gains 1.
    const Gain gains[] = {
        {15, 255, 0xFFFF, 0}, {0, 255, 0xFFFF, 14}, {0, 0, 0xFFFF, 0}, {10, 128, 0x8000, 1},
        {20, 255, 0xFFFF, 0},  // a skill above 15 from a saved game gains nothing
    };
    for (const Gain& g : gains) {
        Pilot(3).SetSkill(g.skill);
        p.morale = g.morale;
        testrandom::SetNextDraws({g.draw});
        EXPECT_EQ(SkillGain(&p, 3), g.gain) << int{g.skill};
    }
    struct Score {
        uint16_t before;
        int32_t points;
        uint16_t after;
    };
    // Only sums of 65536 and more become 0xFFFE; 65535 itself stays; a
    // penalty larger than the score leaves 0.
    const Score scores[] = {{65000, 750, 0xFFFE}, {64000, 750, 64750}, {1000, -2000, 0},
                            {64785, 750, 0xFFFF}, {64786, 750, 0xFFFE}, {0xFFFF, 0, 0xFFFF}};
    for (const Score& s : scores) {
        g_Career.live.SetU16(career::kScore, s.before);
        AddScore(s.points);
        EXPECT_EQ(g_Career.live.Score(), s.after) << s.before;
    }
    // Slot morale clamps to 0..255, so slot 2 ends at 0, which the squadron check below uses as
    // its base.
    Pilot(2).SetMorale(250);
    AdjustMorale(2, 40);
    EXPECT_EQ(Pilot(2).Morale(), 255);
    AdjustMorale(2, -300);
    EXPECT_EQ(Pilot(2).Morale(), 0);
    // Slots outside the roster are ignored, and nothing below shows a change from them.
    AdjustMorale(24, 10);   // no such slot
    AdjustMorale(-1, 10);
    // The squadron's flights: five of flight 0, three of flight 1.
    AdjustSquadronMorale(10);
    for (int s = 0; s < kRosterSlots; ++s) {
        const bool flies = s < 5 || (s >= 6 && s < 9);
        const int16_t base = s == 2 ? 0 : kRosterMorale;
        EXPECT_EQ(Pilot(s).Morale(), flies ? base + 10 : base) << s;
    }
}

TEST_F(EvaluateTest, PilotSlotsOutsideTheRosterAreNeverWritten) {
    Squadron(0);
    g_Career.live.FlightPlan().SetPilotsPerFlight(8);
    // With eight pilots per flight, flight 3 place 1 maps to 3 x 8 + 1 = 25, so PilotSlot gives -1
    // and the downed aircraft leaves every slot's days at 0.
    Aircraft& far = Plane(1170, 3 | 1 << 5, kOwnSide, player_);  // 3 x 8 + 1 = 25
    Aircraft& odd = Plane(1171, 5, kOwnSide, player_);            // a fifth flight
    far.state = odd.state = 1;
    EXPECT_EQ(PilotSlot(&far), -1);
    EXPECT_EQ(PilotSlot(&odd), -1);
    EvaluateMission();
    for (int s = 1; s < kRosterSlots; ++s) EXPECT_EQ(Pilot(s).Days(), 0) << s;
}

TEST_F(EvaluateTest, PilotsAwayOverTheLimit) {
    Squadron(0);
    // Against a reserve of 2, the slots away are 4 (3 days) and 9 (-1), and the player's slot 0 is
    // skipped, so two away sets no flag; slot 10 makes three and sets the flag.
    g_Career.live.SetU16(career::kReserveCount, 2);
    g_Career.live.SetU16(career::kPlayerSlot, 0);
    Pilot(0).SetDays(5);  // the player's slot does not count
    Pilot(4).SetDays(3);
    Pilot(9).SetDays(-1);
    EvaluateMission();
    EXPECT_FALSE(Flag(ResultFlag::LossesNotReplaced));
    Pilot(10).SetDays(1);
    EXPECT_EQ(EvaluateMission(), 0);
    EXPECT_TRUE(Flag(ResultFlag::LossesNotReplaced));
    EXPECT_TRUE(Flag(ResultFlag::CareerOver));
}

TEST_F(EvaluateTest, TheRaidDateOfGameModeTwo) {
    struct Case {
        uint8_t mode;
        int32_t date;
        uint8_t state;   // of the one raid target
        bool present;
        ResultFlag flag;
        bool set;
    };
    // Only game mode 2 with exactly this date checks UID 3720: standing gives TargetsSurvived,
    // while state 3 or absent from the table gives TargetsAllDestroyed. A date one greater, or
    // mode 1, sets neither.
    const Case cases[] = {
        {2, 546307200, 0, true, ResultFlag::TargetsSurvived, true},
        {2, 546307200, 3, true, ResultFlag::TargetsAllDestroyed, true},
        {2, 546307200, 0, false, ResultFlag::TargetsAllDestroyed, true},
        {2, 546307201, 0, true, ResultFlag::TargetsSurvived, false},
        {1, 546307200, 0, true, ResultFlag::TargetsSurvived, false},
    };
    for (const Case& k : cases) {
        ClearResultFlags(g_Career.live);
        g_GameMode = k.mode;
        g_Career.live.SetI32(career::kMissionDate, k.date);
        ShapeItem target;
        target.SetUid(3720);
        target.state = k.state;
        if (k.present) BattleField::uidTable[3720] = &target;
        EvaluateMission();
        EXPECT_EQ(Flag(k.flag), k.set) << int{k.mode} << " " << k.date << " " << int{k.state};
        BattleField::uidTable[3720] = nullptr;
    }
}

TEST_F(EvaluateTest, TheCounterOfGameModeThree) {
    g_GameMode = 3;
    Aircraft& p = Squadron(0);
    struct Case {
        int32_t before;
        bool endItemDamaged;
        int kills;
        int32_t after;
    };
    // Worked pairs of counter before and after: 0 gives 2, 3 gives 5, 4 gives 5, 8 stays 8; a
    // damaged item at UID 3167 takes 5 to 1; four kills take 7 to 6; six kills take 5 or 2 to 4;
    // -5 gives -3.
    const Case cases[] = {
        {0, false, 0, 2}, {3, false, 0, 5}, {4, false, 0, 5}, {8, false, 0, 8}, {5, true, 0, 1},
        {7, false, 4, 6}, {5, false, 6, 4}, {2, false, 6, 4}, {-5, false, 0, -3},
    };
    ShapeItem endItem;
    endItem.SetUid(3167);
    endItem.state = 1;
    for (const Case& k : cases) {
        g_Career.live.SetI32(career::kEventCounter, k.before);
        BattleField::uidTable[3167] = k.endItemDamaged ? &endItem : nullptr;
        // keep counts the squadron plane already on the list, so the cleanup walks to the last
        // kept plane, cuts the list there and drops the kills' UID entries and planes.
        const size_t keep = planes_.size();
        for (int i = 0; i < k.kills; ++i) {
            Aircraft& x = Enemy(static_cast<uint16_t>(1290 + i));
            x.state = 1;
            HitBy(x, p);
        }
        EvaluateMission();
        EXPECT_EQ(g_Career.live.EventCounter(), k.after) << k.before << " " << k.kills;
        // Take the kills off the list again.
        MobileItem* m = g_MovementLists.aircraftList;
        for (size_t i = 1; i < keep; ++i) m = m->mobileLink;
        m->mobileLink = nullptr;
        for (int i = 0; i < k.kills; ++i) BattleField::uidTable[1290 + i] = nullptr;
        while (planes_.size() > keep) planes_.pop_back();
    }
    BattleField::uidTable[3167] = nullptr;
    // The markers: a damaged marker frees its destroyed-target entry; every
    // marker is cleared.
    ShapeItem burnt, standing;
    burnt.SetUid(2900), burnt.state = 2;
    standing.SetUid(2901);
    BattleField::uidTable[2900] = &burnt;
    BattleField::uidTable[2901] = &standing;
    g_Career.live.SetDestroyedTarget(0, 2700);
    g_Career.live.SetDestroyedTarget(1, 2701);
    g_Career.live.SetU16(career::kMarkerItems, 2900);
    g_Career.live.SetU16(career::kMarkerItems + 2, 2901);
    EvaluateMission();
    EXPECT_EQ(g_Career.live.DestroyedTarget(0), 0);
    EXPECT_EQ(g_Career.live.DestroyedTarget(1), 2701);
    EXPECT_EQ(g_Career.live.MarkerItem(0), 0);
    EXPECT_EQ(g_Career.live.MarkerItem(1), 0);
    BattleField::uidTable[2900] = BattleField::uidTable[2901] = nullptr;
}

TEST_F(EvaluateTest, FlagsOfTheFlightScreensAndSpecialMissions) {
    Squadron(0);
    // Flags 45 and 48 raise, 46 and 47 lower every flying pilot's morale.
    struct Case {
        std::vector<int> flags;
        int32_t morale;  // of slot 1, flying
        uint16_t score;
    };
    // Each raising or lowering flag moves slot 1 by 20, so 45, 48 and 47 together give a net +20.
    // Flag 55 takes the score from 1000 to 3000 and flag 54 takes it to 0.
    const Case cases[] = {
        {{45}, kRosterMorale + 20, 1000}, {{46}, kRosterMorale - 20, 1000}, {{45, 48, 47}, kRosterMorale + 20, 1000},
        {{55}, kRosterMorale, 3000},      {{54}, kRosterMorale, 0},
    };
    for (const Case& k : cases) {
        ClearResultFlags(g_Career.live);
        Pilot(1).SetMorale(kRosterMorale);
        g_Career.live.SetU16(career::kScore, 1000);
        for (int f : k.flags) SetResultFlag(g_Career.live, f);
        EvaluateMission();
        EXPECT_EQ(Pilot(1).Morale(), k.morale) << k.flags[0];
        EXPECT_EQ(g_Career.live.Score(), k.score) << k.flags[0];
    }
}

}  // namespace
