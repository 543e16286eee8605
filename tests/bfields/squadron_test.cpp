// The squadron's changes after a flight, on the default careers: the
// casualties by rank and reserve, the dead and wounded lists (full ones
// included), the wounded's recovery, transfers by morale, promotion by
// score and the date gates, the training score, the morale average and
// the next step's date.
#include "bfields/squadron.h"

#include <gtest/gtest.h>

#include <vector>

#include "bfields/flags.h"
#include "support/shell.h"

namespace squadron_test {

using testshell::ShellTest;

// Dates and recovery steps are counted in seconds. TheWoundedRecover passes multiples of this, and
// 3600 there still counts as one whole day.
constexpr int32_t kDay = 86400;

// All tests share one career record, g_Career.live. Each test starts from Reset's roster, and the
// table-driven tests call Reset again for every case because each case changes that same record.
class SquadronTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Reset();
    }
    // Names record where a pilot came from, so a later Name() check shows who moved. Roster slot s
    // holds 100 + s, reserve entry i holds 300 + i and transfer entry i holds 400 + i. For
    // example, 311 is the top of the full reserve and 407 the top of the transfer pool.
    static void Reset() {
        Career(0, 3);
        ClearCareerFlags(c());
        // Every pilot fit and known by his slot; the player at slot 2.
        for (int s = 0; s < kRosterSlots; ++s) {
            c().Roster(s).SetName(static_cast<uint16_t>(100 + s));
            c().Roster(s).SetDays(0);
            // Ten kills on every roster pilot sets them apart from the reserve (0 kills) and the
            // transfer pool (20). It also lets TransferInPushesTheNoviceOntoTheReserve make one
            // slot the lowest scorer by giving it a single kill.
            c().Roster(s).SetKillCount(10);
        }
        for (int i = 0; i < kReservePool; ++i) {
            c().ReservePool(i).SetName(static_cast<uint16_t>(300 + i));
            c().ReservePool(i).SetKillCount(0);
            c().ReservePool(i).SetDays(0);
        }
        for (int i = 0; i < kTransferPool; ++i) {
            c().TransferPool(i).SetName(static_cast<uint16_t>(400 + i));
            c().TransferPool(i).SetKillCount(20);
        }
        SetWord(career::kPlayerSlot, 2);
        SetWord(career::kHomeSlot, 2);
        // Both pools start full, so the first replacement comes from index kReservePool - 1 and a
        // transfer in from kTransferPool - 1.
        SetWord(career::kReserveCount, kReservePool);
        SetWord(career::kTransferCount, kTransferPool);
        SetWord(career::kLastReturnedId, 0);
        // Rank 3 is a rank at which casualties are processed; in the first table, rank 2 loses
        // nobody.
        SetRank(3);
    }
    static CareerRecord& c() { return g_Career.live; }
    // Narrows v to a signed 16-bit value before storing it. Every word the tests write here
    // (slots, counts, morale, counters) fits.
    static void SetWord(int at, int v) { c().SetI16(at, static_cast<int16_t>(v)); }
    static void SetRank(int r) { c().SetU8(career::kPlayerRank, static_cast<uint8_t>(r)); }
    // Counts entries by their Days() value. A dead record holds -1, and a wounded record is any
    // entry not holding -1. So the wounded count is right only if empty wounded entries hold -1.
    static int Listed(bool dead) {
        int n = 0;
        for (int i = 0; i < kListPilots; ++i) n += dead ? c().Dead(i).Days() == -1 : c().Wounded(i).Days() != -1;
        return n;
    }
    // Writes straight into the wounded list at index i and leaves the roster and the flags alone.
    static void Wound(int i, uint16_t id, int16_t days) {
        c().Wounded(i).SetName(id);
        c().Wounded(i).SetDays(days);
    }
    // A career without a current mission, dated as given.
    static void Date(int32_t date) {
        // The mission date is a 32-bit field, unlike the 16-bit words that SetWord writes.
        c().SetCurrentMission(nullptr);
        c().SetI32(career::kMissionDate, date);
    }
};

// At rank 2 casualties are dropped. At rank 3 each dead pilot goes on the dead list and each
// wounded one on the wounded list, and both are replaced from the reserve. Flag 8 comes with
// deaths and 9 with a wound. Flags 5 and 4 come when the reserve ends below seven or below three,
// and 6 only in the three-dead case. With an empty reserve nobody is listed, yet the slots still
// end fit.
TEST_F(SquadronTest, CasualtiesByRankAndReserve) {
    struct Casualty {
        int slot;
        int16_t days;
        int16_t kills;
    };
    struct Case {
        const char* name;
        int rank;
        int reserve;
        std::vector<Casualty> casualties;
        int dead, wounded, reserveAfter;
        std::vector<int> flags;      // result flags set, of 4, 5, 6, 8, 9
    };
    const Case cases[] = {
        {"rank 2 loses nobody", 2, 12, {{7, -1, 0}, {8, -1, 0}, {9, -1, 12}}, 0, 0, 12, {}},
        {"rank 3 loses three", 3, 12, {{7, -1, 0}, {8, -1, 0}, {9, -1, 12}}, 3, 0, 9, {6, 8}},
        {"one wounded", 3, 12, {{7, 4, 0}}, 0, 1, 11, {9}},
        {"reserve 7 falls below seven", 3, 7, {{7, -1, 0}}, 1, 0, 6, {5, 8}},
        {"reserve 3 falls below three", 3, 3, {{7, -1, 0}}, 1, 0, 2, {4, 8}},
        {"no reserve: the dead stay", 3, 0, {{7, -1, 0}, {8, 3, 0}}, 0, 0, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Reset restores the names and the full reserve. Without it, the previous case's
        // replacements and list entries would carry into this one.
        Reset();
        SetRank(k.rank);
        SetWord(career::kReserveCount, k.reserve);
        for (const Casualty& x : k.casualties) {
            c().Roster(x.slot).SetDays(x.days);
            c().Roster(x.slot).SetKillCount(x.kills);
        }
        ProcessCasualties();
        EXPECT_EQ(Listed(true), k.dead);
        EXPECT_EQ(Listed(false), k.wounded);
        EXPECT_EQ(c().ReserveCount(), k.reserveAfter);
        // Checks each flag both ways, so an extra flag the case does not list fails just as a
        // missing one does.
        for (int f : {4, 5, 6, 8, 9})
            EXPECT_EQ(TestResultFlag(c(), f), std::find(k.flags.begin(), k.flags.end(), f) != k.flags.end()) << f;
        // Every slot holds a fit pilot afterwards.
        for (int s = 0; s < kRosterSlots; ++s) EXPECT_EQ(c().Roster(s).Days(), 0) << s;
        EXPECT_EQ(c().Roster(2).Name(), 102);   // the player never leaves
    }
}

// Slot 7 is dead and slot 9 wounded for six days. Slot 7 is filled first with the top reserve
// pilot, 311, and slot 9 gets the next one, 310. The vacated top reserve entry is marked -1, and
// the wounded record keeps its six days.
TEST_F(SquadronTest, ReplacementsComeFromTheTopOfTheReserve) {
    c().Roster(7).SetDays(-1);
    c().Roster(9).SetDays(6);
    ProcessCasualties();
    EXPECT_EQ(c().Roster(7).Name(), 311);
    EXPECT_EQ(c().Roster(9).Name(), 310);
    EXPECT_EQ(c().ReservePool(11).Days(), -1);
    EXPECT_EQ(c().Dead(0).Name(), 107);
    EXPECT_EQ(c().LastDeadIndex(), 0);
    EXPECT_EQ(c().Wounded(0).Name(), 109);
    EXPECT_EQ(c().Wounded(0).Days(), 6);
}

// At rank 0, on exactly kDoomDate, the pilot named kDoomedPilot in slot 0 dies. The player's
// record moves into slot 0, with the player and home slots updated, and his rank rises to 1. His
// old slot 2 is refilled from the reserve like any other vacancy.
TEST_F(SquadronTest, TheDoomedPilotFallsAndThePlayerTakesHisSlot) {
    SetRank(0);
    c().Roster(0).SetName(squadron::kDoomedPilot);
    Date(squadron::kDoomDate);
    ProcessCasualties();
    EXPECT_EQ(c().Dead(0).Name(), squadron::kDoomedPilot);
    EXPECT_EQ(c().Roster(0).Name(), 102);          // the player's record
    EXPECT_EQ(c().PlayerSlot(), 0);
    EXPECT_EQ(c().HomeSlot(), 0);                  // the home slot follows him
    EXPECT_EQ(c().Rank(), 1);
    EXPECT_TRUE(TestEventFlag(c(), EventFlag::LeaderKilled));
    EXPECT_TRUE(TestEventFlag(c(), EventFlag::PlayerTookCommand));
    EXPECT_EQ(c().Roster(2).Name(), 311);          // the replacement in his former slot
    EXPECT_EQ(c().ReserveCount(), 11);
    // The day before, he flies on.
    Reset();
    SetRank(0);
    c().Roster(0).SetName(squadron::kDoomedPilot);
    // The gate compares the raw date value: one less than kDoomDate leaves the pilot flying.
    Date(squadron::kDoomDate - 1);
    ProcessCasualties();
    EXPECT_EQ(c().Roster(0).Name(), squadron::kDoomedPilot);
    EXPECT_EQ(Listed(true), 0);
}

// AddToDeadList on a full list shifts entries 1 to 19 down by one and drops the oldest, 500. It
// then writes slot 7's pilot at index 19, which LastDeadIndex reports.
TEST_F(SquadronTest, FullListsMakeRoomInsteadOfStopping) {
    // Twenty dead: the longest dead leaves, the new one is record 19.
    for (int i = 0; i < kListPilots; ++i) {
        c().Dead(i).SetName(static_cast<uint16_t>(500 + i));
        c().Dead(i).SetDays(-1);
    }
    AddToDeadList(7);
    EXPECT_EQ(c().Dead(0).Name(), 501);
    EXPECT_EQ(c().Dead(18).Name(), 519);
    EXPECT_EQ(c().Dead(19).Name(), 107);
    EXPECT_EQ(c().Dead(19).Days(), -1);
    EXPECT_EQ(c().LastDeadIndex(), 19);

    // Twenty wounded: the longest wounded goes back to the reserve first.
    for (int i = 0; i < kListPilots; ++i) Wound(i, static_cast<uint16_t>(600 + i), 10);
    // With the wounded list full and five in the reserve, slot 8's wound forces the longest
    // wounded, 600, onto the reserve. As the top reserve entry he refills slot 8 at once, so the
    // reserve count ends where it began, at 5.
    SetWord(career::kReserveCount, 5);
    c().Roster(8).SetDays(4);
    ProcessCasualties();
    EXPECT_EQ(c().Wounded(0).Name(), 601);
    EXPECT_EQ(c().Wounded(18).Name(), 619);
    EXPECT_EQ(c().Wounded(19).Name(), 108);
    EXPECT_EQ(c().LastReturnedId(), 600);
    EXPECT_TRUE(TestEventFlag(c(), EventFlag::PilotReturned));
    EXPECT_EQ(c().Roster(8).Name(), 600);          // back at once as the replacement
    EXPECT_EQ(c().Roster(8).Days(), 0);
    EXPECT_EQ(c().ReserveCount(), 5);
}

// Each RecoverWounded call takes its elapsed seconds as days off every wounded record, with at
// least one day per call. Records reaching zero or below leave the list, which closes up. They are
// appended to the reserve in list order with Days 0, and LastReturnedId names the last one
// appended. For example, {1, 5, 1, 1} after one day leaves {4} and returns 700, 702 and 703.
TEST_F(SquadronTest, TheWoundedRecover) {
    struct Case {
        const char* name;
        std::vector<int16_t> days;       // the list, ids 700 on
        std::vector<int32_t> elapsed;    // one call each
        std::vector<int16_t> daysAfter;  // the list afterwards
        std::vector<uint16_t> returned;  // onto the reserve, in order
        int lastReturned;
    };
    const Case cases[] = {
        {"three days over two steps of two", {3}, {2 * kDay}, {1}, {}, 0},
        {"three days over two steps of two, second", {3}, {2 * kDay, 2 * kDay}, {}, {700}, 700},
        {"three healed at once", {1, 5, 1, 1}, {kDay}, {4}, {700, 702, 703}, 703},
        {"less than a day counts one", {2}, {3600}, {1}, {}, 0},
        {"an earlier date counts one", {3}, {-3 * kDay}, {2}, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        // Five pilots in the reserve, so returned pilots land at index 5 onward, below capacity.
        SetWord(career::kReserveCount, 5);
        // PilotWounded is set beforehand so the last check can show it is cleared once the list
        // empties and kept while anyone is still wounded.
        SetResultFlag(c(), ResultFlag::PilotWounded);
        for (size_t i = 0; i < k.days.size(); ++i) Wound(static_cast<int>(i), static_cast<uint16_t>(700 + i), k.days[i]);
        for (int32_t t : k.elapsed) RecoverWounded(t);
        // ASSERT rather than EXPECT, because the loops below index by these sizes.
        ASSERT_EQ(Listed(false), static_cast<int>(k.daysAfter.size()));
        for (size_t i = 0; i < k.daysAfter.size(); ++i) EXPECT_EQ(c().Wounded(static_cast<int>(i)).Days(), k.daysAfter[i]);
        ASSERT_EQ(c().ReserveCount(), 5 + static_cast<int>(k.returned.size()));
        for (size_t i = 0; i < k.returned.size(); ++i) {
            EXPECT_EQ(c().ReservePool(5 + static_cast<int>(i)).Name(), k.returned[i]);
            EXPECT_EQ(c().ReservePool(5 + static_cast<int>(i)).Days(), 0);
        }
        EXPECT_EQ(c().LastReturnedId(), k.lastReturned);
        EXPECT_EQ(TestEventFlag(c(), EventFlag::PilotReturned), !k.returned.empty());
        EXPECT_EQ(TestResultFlag(c(), ResultFlag::PilotWounded), !k.daysAfter.empty());
    }
}

// The counter rises on each call, and a move is judged on the new value. A counter of 3 reaches
// four: at morale 210 that brings in a transfer, at morale 70 it sends out an ace, and either way
// the counter resets to 0. At 190 with the counter reaching five, nothing moves and the counter
// just rises. With morale 30 and no reserve, nobody leaves and the counter ends at 0.
TEST_F(SquadronTest, TransfersByMoraleAndCounter) {
    struct Case {
        const char* name;
        int morale, counterBefore, reserve;
        int counterAfter;
        bool in, out;
    };
    const Case cases[] = {
        {"210 at four transfers in", 210, 3, 12, 0, true, false},
        {"210 at three does nothing", 210, 2, 12, 3, false, false},
        {"70 at four transfers out", 70, 3, 12, 0, false, true},
        {"190 at five does neither", 190, 4, 12, 5, false, false},
        {"30 with no reserve: the ace stays", 30, 0, 0, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        SetWord(career::kSquadronMorale, k.morale);
        SetWord(career::kTransferCounter, k.counterBefore);
        SetWord(career::kReserveCount, k.reserve);
        // One novice (slot 20) among aces, one ace (slot 21) among novices.
        for (int s = 0; s < kRosterSlots; ++s) c().Roster(s).SetKillCount(k.morale >= 180 ? 10 : 0);
        c().Roster(20).SetKillCount(0);
        c().Roster(21).SetKillCount(9);
        PersonnelChanges();
        EXPECT_EQ(c().TransferCounter(), k.counterAfter);
        EXPECT_EQ(TestEventFlag(c(), EventFlag::PilotTransferredIn), k.in);
        EXPECT_EQ(TestEventFlag(c(), EventFlag::AceTransferredOut), k.out);
        // A transfer in puts the top transfer-pool pilot, 407, in the novice's slot and records
        // him as the changed pilot. With the reserve full at 12, the pushed-out novice does not
        // displace reserve entry 11.
        if (k.in) {
            EXPECT_EQ(c().Roster(20).Name(), 407);
            EXPECT_EQ(c().ChangedPilotId(), 407);
            EXPECT_EQ(c().TransferCount(), 7);
            EXPECT_EQ(c().ReservePool(k.reserve - 1).Name(), 311);   // a full reserve keeps its pilots
        }
        // A transfer out fills the ace's slot from the top of the reserve, leaving one fewer
        // reserve pilot.
        if (k.out) {
            EXPECT_EQ(c().Roster(21).Name(), 311);
            EXPECT_EQ(c().ReserveCount(), 11);
        }
        if (!k.out) {
            EXPECT_EQ(c().Roster(21).Name(), 121);
        }
        // Checked in every case, including the no-reserve one, where a transfer out has nothing to
        // draw from.
        EXPECT_GE(c().ReserveCount(), 0);
    }
}

// Slot 23's single kill makes it the lowest scorer. With room in a four-pilot reserve, the novice
// is appended at index 4, and the taken transfer-pool entry 7 is marked -1.
TEST_F(SquadronTest, TransferInPushesTheNoviceOntoTheReserve) {
    SetWord(career::kSquadronMorale, 250);
    SetWord(career::kReserveCount, 4);
    c().Roster(23).SetKillCount(1);
    PersonnelChanges();
    EXPECT_EQ(c().ReserveCount(), 5);
    EXPECT_EQ(c().ReservePool(4).Name(), 123);
    EXPECT_EQ(c().Roster(23).Name(), 407);
    EXPECT_EQ(c().TransferPool(7).Days(), -1);
}

// The table gives thresholds of 5000, 8000 and 12000 for ranks 1, 2 and 3, with the score cut back
// to the threshold on promotion (5600 becomes 5000). Flags 17 and 18 mark reaching ranks 2 and 3.
// In mode 1 the date also moves the score: 5200 falls to 4250 before one gate date, and 4800 rises
// to 5000 on another. Mode 2 raises 100 to 5000 on one date only. Rank 9 is not promoted at 60000.
TEST_F(SquadronTest, PromotionByScoreAndTheDateGates) {
    struct Case {
        const char* name;
        int mode, rank;
        uint16_t score;
        int32_t date;
        uint16_t scoreAfter;
        int rankAfter;
        std::vector<int> flags;   // of 17 and 18
    };
    const Case cases[] = {
        {"mode 1, 5200 before 23 April", 1, 0, 5200, 546134400 - kDay, 4250, 0, {}},
        {"mode 1, 4800 on 17 May", 1, 0, 4800, 548208000, 5000, 1, {}},
        {"mode 1, second rank", 1, 1, 8100, 550454400, 8000, 2, {17}},
        {"mode 1, third rank", 1, 2, 12500, 558576000, 12000, 3, {18}},
        {"mode 2, 10 March raises to 5000", 2, 0, 100, 542332800, 5000, 1, {}},
        {"mode 2, the day after keeps the score", 2, 0, 100, 542332800 + kDay, 100, 0, {}},
        {"mode 0, points above the threshold dropped", 0, 0, 5600, 0, 5000, 1, {}},
        {"rank 9 counts as 4", 0, 9, 60000, 0, 60000, 9, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        g_GameMode = static_cast<uint8_t>(k.mode);
        SetRank(k.rank);
        // The player sits in slot 8, so a promotion's move into slot 0 shows: slot 0 then holds
        // his record, 108, instead of 100.
        SetWord(career::kPlayerSlot, 8);
        SetWord(career::kHomeSlot, 8);
        // The score is an unsigned 16-bit field, written with SetU16 so that 60000 fits.
        c().SetU16(career::kScore, k.score);
        Date(k.date);
        PromoteByScore();
        EXPECT_EQ(c().Score(), k.scoreAfter);
        EXPECT_EQ(c().Rank(), k.rankAfter);
        // The Promotion event is expected exactly when the rank changes.
        const bool promoted = k.rankAfter != k.rank;
        EXPECT_EQ(TestEventFlag(c(), EventFlag::Promotion), promoted);
        for (int f : {17, 18})
            EXPECT_EQ(TestResultFlag(c(), f), std::find(k.flags.begin(), k.flags.end(), f) != k.flags.end()) << f;
        // Ranks 1-3 lead from slot 0.
        EXPECT_EQ(c().PlayerSlot(), promoted ? 0 : 8);
        EXPECT_EQ(c().Roster(0).Name(), promoted ? 108 : 100);
    }
}

// AdjustScoreByResult moves the score by the result flags and bounds it. 4000 with no flags ends
// at 3000, and 200 under flag 19 ends at 0. Flags 23 and 19 pull opposite ways: 2900 rises to 3000
// under 23, and 1000 falls to 700 with both.
TEST_F(SquadronTest, TheTrainingScore) {
    struct Case {
        uint16_t score;
        std::vector<int> flags;
        uint16_t after;
    };
    const Case cases[] = {
        {2900, {23}, 3000}, {200, {19}, 0}, {1000, {23, 19}, 700}, {1000, {26, 25}, 0}, {1000, {}, 1000}, {4000, {}, 3000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.score);
        // This table does not call Reset between cases, so the previous case's flags must be
        // cleared here.
        ClearResultFlags(c());
        for (int f : k.flags) SetResultFlag(c(), f);
        c().SetU16(career::kScore, k.score);
        AdjustScoreByResult();
        EXPECT_EQ(c().Score(), k.after);
    }
}

// When pilots fly in groups, SquadronMorale sets the squadron morale to the working roster's
// level, uniform here. It raises flag 10 at 240 and flag 12 at 80 and at 0. Flag 11 is added when
// morale rose from 170, flag 13 when it fell from 90, and 100 raises none.
TEST_F(SquadronTest, TheMoraleAverage) {
    struct Case {
        int working, squadron, groupSize;
        int moraleAfter;
        std::vector<int> flags;   // of 10-13
    };
    const Case cases[] = {
        {240, 239, 6, 240, {10}},
        {240, 170, 6, 240, {10, 11}},
        {80, 81, 6, 80, {12}},
        {0, 90, 6, 0, {12, 13}},
        {100, 100, 6, 100, {}},
        {250, 10, 0, 77, {}},   // no groups: the morale stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.working << " " << k.squadron << " " << k.groupSize);
        ClearResultFlags(c());
        // Seeded to 77 so the group-size-0 case can show that the old value survives.
        SetWord(career::kSquadronMorale, 77);
        // Pilots per flight is the group size; 0 means no groups.
        c().FlightPlan().SetPilotsPerFlight(static_cast<int16_t>(k.groupSize));
        for (int s = 0; s < kRosterSlots; ++s) {
            c().WorkingRoster(s).SetMorale(static_cast<int16_t>(k.working));
            c().Roster(s).SetMorale(static_cast<int16_t>(k.squadron));
        }
        SquadronMorale();
        EXPECT_EQ(c().SquadronMorale(), k.moraleAfter);
        for (int f : {10, 11, 12, 13})
            EXPECT_EQ(TestResultFlag(c(), f), std::find(k.flags.begin(), k.flags.end(), f) != k.flags.end()) << f;
    }
}

// With mission variant 1, mode 0 expects the date of MissionFor(0, 4, 1) and mode 1 that of
// MissionFor(1, 4, 0). So the stored variant appears only in the mode 0 expectation.
TEST_F(SquadronTest, TheNextStepsDate) {
    c().SetI16(career::kMissionVariant, 1);
    EXPECT_EQ(NextStepMissionDate(), MissionFor(0, 4, 1).date);
    g_GameMode = 1;
    EXPECT_EQ(NextStepMissionDate(), MissionFor(1, 4, 0).date);
}

}  // namespace
