// The front end's shared operations: a new career in each game mode, the
// mission handed to the simulation, the start-set choices, event-flag
// paging, the band icons, the date and time texts, and the way back to the
// front end.
#include "screens/shell/uigen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "H/wrap.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/savegame.h"
#include "general/maths.h"
#include "screens/shell/shell.h"
#include "support/front.h"
#include "text/textref.h"

namespace {

using testfront::FrontTest;

// Fixture for the front-end tests: g_FlightSheet is set to null on both sides of each test, so a
// value left by one test never reaches the next. CareerSet reads the career's current start set
// word by word, and Same compares two sets byte for byte.
class UigenTest : public FrontTest {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        g_FlightSheet = nullptr;
    }
    void TearDown() override {
        g_FlightSheet = nullptr;
        FrontTest::TearDown();
    }
    static MissionStartSet CareerSet() {
        MissionStartSet s{};
        // Reads through StartSetWord so the result can be compared with a mission table's set or
        // with an all-zero MissionStartSet{}.
        for (int i = 0; i < kStartSetWords; ++i) s.words[i] = g_Career.live.StartSetWord(i);
        return s;
    }
    static bool Same(const MissionStartSet& a, const MissionStartSet& b) {
        return std::memcmp(a.words, b.words, sizeof a.words) == 0;
    }
};

// Fills all kMaxStartSets sets whatever the count, word i of set k being 0x100 * (k + 1) + i (set
// 1, word 2 is 0x202). Each set is then distinct and non-zero, so a zero set can only come from
// the code under test. Counts of zero or below exercise its guards.
MissionEntry Entry(int16_t count) {
    MissionEntry m{};
    m.starts.count = count;
    for (int k = 0; k < kMaxStartSets; ++k)
        for (int i = 0; i < kStartSetWords; ++i) m.starts.sets[k].words[i] = static_cast<uint16_t>(0x100 * (k + 1) + i);
    return m;
}

TEST_F(UigenTest, NewCareerInEachMode) {
    // Modes 0 to 3 use CampaignMission(mode, 0, 0) as their first mission; mode 5 must leave no
    // current mission and an all-zero start set.
    for (int mode : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(mode);
        g_GameMode = static_cast<uint8_t>(mode);
        CareerRecord& c = g_Career.live;
        // The 0x5A fill means every checked field must be written by NewCareer rather than left
        // over from setup.
        std::memset(c.Data(), 0x5A, kCareerBytes);
        // The pilot-name reference is zeroed so the text NewCareer frees is not one read from the
        // 0x5A fill.
        c.SetU16(career::kPilotNameText, 0);
        // Zeroed so that the check at the end of the loop shows NewCareer wrote the stamp.
        g_DeadWorld.stamp = 0;
        NewCareer();
        for (int i = 0; i < kListPilots; ++i) {
            EXPECT_EQ(c.Wounded(i).Days(), -1);
            EXPECT_EQ(c.Dead(i).Days(), 0);
        }
        EXPECT_EQ(c.CampaignCounter(), 0);
        EXPECT_EQ(c.MissionVariant(), 0);
        if (mode == 5) {
            EXPECT_EQ(c.CurrentMission(), nullptr);
            EXPECT_TRUE(Same(CareerSet(), MissionStartSet{}));
            continue;
        }
        const MissionEntry& first = CampaignMission(mode, 0, 0);
        EXPECT_EQ(c.CurrentMission(), &first);
        EXPECT_EQ(c.ProposedMission(), mode == 1 ? &first : nullptr);
        bool oneOfThem = false;
        // The start set is drawn at random, so the test only requires it to equal one of the first
        // mission's sets.
        for (int k = 0; k < first.starts.count; ++k) oneOfThem |= Same(CareerSet(), first.starts.sets[k]);
        EXPECT_TRUE(oneOfThem);
        // The stamp is the sum of the mission date and the mission time.
        EXPECT_EQ(g_DeadWorld.stamp, c.MissionDate() + c.MissionTime());
    }
}

// The copy of the default record zeroes the pilot-name reference: its text
// is freed first, so new careers do not fill the text page.
TEST_F(UigenTest, NewCareerFreesThePilotNameText) {
    g_GameMode = 0;
    TextManager& t = *g_TextManager;
    uint16_t page = kOwnPermanentPage;
    // A TextRef addresses a slot by its low byte, so one page has at most 256 slots; 300 names
    // would exceed that if none were freed.
    for (int n = 0; n < 300; ++n) {
        NewCareer();
        const TextRef name = t.MakePermanent(&page, t.StringText("R. Brown"));
        g_Career.live.SetU16(career::kPilotNameText, name);
    }
    const TextRef last = g_Career.live.PilotNameText();
    NewCareer();
    EXPECT_EQ(g_Career.live.PilotNameText(), 0);
    // The high byte of the reference selects the block and the low byte the slot, so ref 0x1203 is
    // slot 3 of block 0x12. A null slot means the text was freed.
    const auto* held = reinterpret_cast<const TextPage*>(t.blocks[last >> 8]);
    EXPECT_EQ(held->texts[last & 0xFF], nullptr);
}

TEST_F(UigenTest, PrepareMissionHandsTheMissionOver) {
    struct Case {
        int16_t sky;
        int32_t cloudBase;
    };
    // The expected value for sky code -32768 is computed with wrap::Mul32, so the test follows the
    // code's 32-bit product at that extreme.
    const Case cases[] = {{0, 152400}, {1, 304800}, {2, 152400}, {3, 304800}, {4, 457200}, {-32768, wrap::Mul32(-32767, 152400)}};
    for (int mode : {0, 1, 2, 3}) {
        g_GameMode = static_cast<uint8_t>(mode);
        NewCareer();
        CareerRecord& c = g_Career.live;
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " sky " << k.sky);
            c.SetI16(career::kSkyCode, k.sky);
            // Zeroed so the next checks show PrepareMission takes the battlefield from the current
            // mission.
            c.SetU16(career::kBattlefieldFile, 0);
            // Changes roster slot 3, so the working-roster comparison below shows the change was
            // copied over.
            c.Roster(3).SetSkill(9);
            // Zeroed so the comparisons show PrepareMission filled in the snapshot.
            std::memset(g_Career.snapshot.Data(), 0, kCareerBytes);
            PrepareMission();
            EXPECT_EQ(GetGlobal(uigen::kGlobalCloudBase), k.cloudBase);
            EXPECT_EQ(c.BattlefieldFile(), c.CurrentMission()->battlefield);
            // Globals 46 onward carry the career's start-set words, one each.
            for (int i = 0; i < kMissionTargets; ++i) EXPECT_EQ(GetGlobal(46 + i), c.StartSetWord(i));
            EXPECT_EQ(GetGlobal(52), c.HomePoint());
            EXPECT_EQ(GetGlobal(78), 0);
            EXPECT_EQ(GetGlobal(79), 15);
            // Globals 24 and 25 swap their values 2 and 1 between modes 0 and 3 and modes 1 and 2.
            EXPECT_EQ(GetGlobal(24), mode == 0 || mode == 3 ? 2 : 1);
            EXPECT_EQ(GetGlobal(25), mode == 0 || mode == 3 ? 1 : 2);
            // The snapshot is taken before the working roster is refreshed.
            EXPECT_EQ(std::memcmp(g_Career.snapshot.Data(), c.Data(), career::kWorkingRoster), 0);
            // The bytes between the two compared ranges are left out because they change after the
            // snapshot is taken.
            EXPECT_EQ(std::memcmp(g_Career.snapshot.Data() + career::kStartSet, c.Data() + career::kStartSet,
                                  kCareerBytes - career::kStartSet), 0);
            EXPECT_EQ(std::memcmp(c.Data() + career::kWorkingRoster, c.Data() + career::kRoster,
                                  kRosterSlots * kPilotBytes), 0);
        }
    }
}

// Each campaign's pilots (the roster and the reserve) bear names of the
// side its squadron flies: no surname stands on both sides.
TEST_F(UigenTest, PilotNamesAreOfTheSquadronsSide) {
    // emplace keeps the first game mode seen for a surname, so a repeat on the same side is
    // harmless.
    std::map<int32_t, std::map<std::string, int>> sides;   // side: surname, game mode
    for (int mode : {0, 1, 2, 3}) {
        g_GameMode = static_cast<uint8_t>(mode);
        NewCareer();
        PrepareMission();
        CareerRecord& c = g_Career.live;
        auto& names = sides[GetGlobal(uigen::kGlobalPlayerSide)];
        auto take = [&](PilotRecord p) {
            const std::string name = g_TextManager->GetString(p.Name());   // "A. Oakes"
            const size_t initial = name.find(". ");
            ASSERT_NE(initial, std::string::npos) << name;
            names.emplace(name.substr(initial + 2), mode);
        };
        for (int slot = 0; slot < kRosterSlots; ++slot) take(c.Roster(slot));
        for (int i = 0; i < kReservePilots; ++i) take(c.Reserve(i));
    }
    // The four campaigns must fall on exactly two sides.
    ASSERT_EQ(sides.size(), 2u);
    const auto& first = sides.begin()->second;
    for (const auto& [surname, mode] : std::next(sides.begin())->second)
        EXPECT_EQ(first.count(surname), 0u) << surname << " of game mode " << mode << " flies on both sides";
}

// Game mode 2's mission of 25 April flies the battlefield the campaign
// flow chose through result flags 32 and 33.
TEST_F(UigenTest, TheAprilMissionFollowsTheFlags) {
    MissionEntry april = Entry(1);
    april.date = uigen::kAprilMissionDate;
    april.battlefield = 0x7901;
    CareerRecord& c = g_Career.live;
    // With no result flags set, mode 2 keeps the table's battlefield.
    ClearResultFlags(c);
    EXPECT_EQ(MissionBattlefield(april, 2, c), 0x7901);
    SetResultFlag(c, ResultFlag::AprilMissionLow);
    EXPECT_EQ(MissionBattlefield(april, 2, c), 30744);
    EXPECT_EQ(MissionBattlefield(april, 1, c), 0x7901);  // other campaigns keep the table's
    ClearResultFlag(c, ResultFlag::AprilMissionLow);
    SetResultFlag(c, ResultFlag::AprilMissionHigh);
    EXPECT_EQ(MissionBattlefield(april, 2, c), 30745);
    // One step of 86400 moves the date off kAprilMissionDate, so the table's value returns even
    // with the flag still set.
    april.date += 86400;
    EXPECT_EQ(MissionBattlefield(april, 2, c), 0x7901);
}

TEST_F(UigenTest, StartSetChoices) {
    const MissionEntry one = Entry(1), three = Entry(3), none = Entry(0), hostile = Entry(-2);
    for (uint16_t r : {0, 0x5555, 0xFFFF}) EXPECT_TRUE(Same(ChooseStartSet(one, r), one.starts.sets[0])) << r;
    // The index is (count * r) >> 16: 3 * 0x5555 = 0xFFFF gives 0, 3 * 0x5556 = 0x10002 gives 1,
    // and 3 * 0xFFFF = 0x2FFFD gives 2.
    EXPECT_TRUE(Same(ChooseStartSet(three, 0x5555), three.starts.sets[0]));
    EXPECT_TRUE(Same(ChooseStartSet(three, 0x5556), three.starts.sets[1]));
    EXPECT_TRUE(Same(ChooseStartSet(three, 0xFFFF), three.starts.sets[2]));
    // A mission without a start set reads none and divides by nothing.
    EXPECT_TRUE(Same(ChooseStartSet(none, 0xFFFF), MissionStartSet{}));
    EXPECT_TRUE(Same(ChooseStartSet(hostile, 0xFFFF), MissionStartSet{}));
    EXPECT_TRUE(Same(StartSetAt(none, 5), MissionStartSet{}));
    // 4 mod 3 selects set 1.
    EXPECT_TRUE(Same(StartSetAt(three, 4), three.starts.sets[1]));
    EXPECT_TRUE(Same(StartSetAt(three, -1), three.starts.sets[0]));  // 65535 mod 3
    EXPECT_TRUE(Same(StartSetAt(one, 7), one.starts.sets[0]));
}

// The draw of a career's next start set: the index (count x r) >> 16 of one
// number of the generator, never the count, and the set at it. A mission
// without start sets takes its number too, and gives index 0 and zeros.
TEST_F(UigenTest, TheStartSetDrawnFollowsTheGenerator) {
    CareerRecord& career = g_Career.live;
    for (int16_t count : {1, 2, 3, 0, -2}) {
        SCOPED_TRACE(count);
        const MissionEntry mission = Entry(count);
        // Restoring the table before recording and again before drawing makes DrawStartSet take
        // exactly the numbers recorded in draws.
        g_Maths.RestoreRandomTable();
        uint16_t draws[40];
        for (uint16_t& r : draws) r = g_Maths.Random();
        g_Maths.RestoreRandomTable();
        for (uint16_t r : draws) {
            const auto before = g_Maths.drawCount;
            DrawStartSet(career, mission);
            // The cast to uint16_t keeps the difference right when drawCount wraps. One draw is
            // taken even when count is zero or below.
            EXPECT_EQ(static_cast<uint16_t>(g_Maths.drawCount - before), 1);
            const int16_t index = career.StartSetIndex();
            if (count <= 0) {
                EXPECT_EQ(index, 0);
                EXPECT_TRUE(Same(CareerSet(), MissionStartSet{}));
                continue;
            }
            // For example, count 3 with r 0x8000 gives 0x18000 >> 16 = 1.
            EXPECT_EQ(index, static_cast<int16_t>((count * r) >> 16)) << r;
            EXPECT_LT(index, count);
            EXPECT_TRUE(Same(CareerSet(), mission.starts.sets[index]));
        }
    }
    // Restored so later tests see the random table from its start.
    g_Maths.RestoreRandomTable();
}

// NextEventFlag looks strictly above the index and PreviousEventFlag strictly below it. A hit
// moves the index onto the found flag; a miss leaves the index as it was, for example flag 0 is
// not found when paging forward from 0.
TEST_F(UigenTest, EventFlagPaging) {
    struct Case {
        std::vector<int> flags;
        bool next;
        uint8_t from;
        bool found;
        uint8_t after;
    };
    const Case cases[] = {
        {{29}, true, 28, true, 29},      {{29}, true, 29, false, 29},  {{0}, true, 0, false, 0},
        {{3, 12}, true, 0, true, 3},     {{3, 12}, true, 3, true, 12}, {{0, 3}, false, 5, true, 3},
        {{0, 3}, false, 3, true, 0},     {{5}, false, 0, false, 0},    {{}, false, 29, false, 29},
    };
    for (const Case& k : cases) {
        ClearEventFlags(g_Career.live);
        for (int f : k.flags) SetEventFlag(g_Career.live, f);
        uint8_t index = k.from;
        EXPECT_EQ(k.next ? NextEventFlag(index) : PreviousEventFlag(index), k.found) << int(k.from);
        EXPECT_EQ(index, k.after) << int(k.from);
    }
}

TEST_F(UigenTest, IconsOfTheBands) {
    struct Case {
        uint16_t band, icon;
    };
    // Only these four bands give icons; neighbouring values such as 1537 give 0.
    for (const Case& k : {Case{1536, 26}, Case{3776, 13}, Case{640, 14}, Case{3456, 25}, Case{0, 0}, Case{256, 0},
                          Case{3520, 0}, Case{1537, 0}})
        EXPECT_EQ(IconForBand(k.band), k.icon) << k.band;
}

TEST_F(UigenTest, DateAndTimeTexts) {
    g_GameMode = 0;
    NewCareer();
    // The sheet is attached to the screen so the draw calls print into the captured printed.texts.
    Sheet* sheet = new Sheet;
    AttachSheet(nullptr, sheet, screen);
    UiElement e(0, 0, 12000, 800);
    CareerRecord& c = g_Career.live;
    struct Case {
        int16_t divisor;
        int32_t date;
        const char* text;
    };
    // 1 May 1917, 22 June 1918, 13 March 1917 at midnight.
    const Case cases[] = {{3048, 515289600, " 1st May 1917"}, {3048, 551318400, "22nd June 1918"},
                          {3048, 511056000, "13th March 1917"}, {10000, 515289600, " 1. May 1917"}};
    for (const Case& k : cases) {
        // Divisor 3048 gives English ordinals ("1st", "22nd"), while 10000 gives the "1." form.
        // Single-digit days are padded with a leading space.
        g_Settings.firstUnitDivisor = k.divisor;
        c.SetI32(career::kMissionDate, k.date);
        printed.texts.clear();
        DrawMissionDate(sheet, &e);
        ASSERT_EQ(printed.texts.size(), 1u);
        EXPECT_EQ(printed.texts[0].text, k.text);
        EXPECT_EQ(printed.texts[0].style, 0x8020);
    }
    printed.texts.clear();
    DrawMissionTime(sheet, &e);  // the mission's time of day, 6:00
    ASSERT_EQ(printed.texts.size(), 1u);
    // The time is zero-padded to two digits for the hour.
    EXPECT_EQ(printed.texts[0].text, "06:00");
}

TEST_F(UigenTest, ReturnToFrontEndByMode) {
    for (int mode : {6, 0}) {
        g_GameMode = static_cast<uint8_t>(mode);
        NewCareer();
        Sheet* sheet = new Sheet;
        AttachSheet(nullptr, sheet, screen);
        ReturnToFrontEnd(sheet);
        RunFrames(1);
        // In mode 6 the sheet stays on top, so ClearTree removes it before the mode 0 round. In
        // mode 0 a ShellSheet replaces it after one frame.
        if (mode == 6) {
            EXPECT_EQ(TopSheet, sheet);  // nothing switches
            ClearTree();
        } else {
            EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
        }
    }
}

}  // namespace
