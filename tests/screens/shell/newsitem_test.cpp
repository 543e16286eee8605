// The news items of the event pager, through the print log: each kind's
// text and parameters by game mode, kill count, score and date; kinds
// without a text print nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bfields/missions.h"
#include "screens/shell/pager.h"
#include "screens/shell/uigen.h"
#include "support/shell.h"

namespace newsitem_test {

using testshell::ShellTest;

// Storage for the one entry of the dated table; once Dated runs, every pointer of all four mode
// arrays points here, so any lookup through the installed tables lands on this entry.
MissionEntry g_entries[1];
const MissionEntry* g_mode0[kMode0Pointers];
const MissionEntry* g_mode1[kMode1Pointers];
const MissionEntry* g_mode2[kMode2Pointers];
const MissionEntry* g_mode3[kMode3Pointers];
// The dated table set pairs the one-entry array (count 1) with the four pointer arrays and their
// sizes; Dated installs it, and TearDown and each case of the first test remove it again.
const MissionTableSet kDated = {g_entries, 1, {g_mode0, g_mode1, g_mode2, g_mode3},
                                {kMode0Pointers, kMode1Pointers, kMode2Pointers, kMode3Pointers}};

class NewsItemTest : public ShellTest {
protected:
    // Uninstalls the mission tables before the base teardown, so the one-entry table never
    // outlives the test that installed it.
    void TearDown() override {
        InstallMissionTables(nullptr);
        ShellTest::TearDown();
    }
    // Shorthand for the live career record that every case reads and writes.
    static CareerRecord& c() { return g_Career.live; }
    // What the kind prints, or nothing.
    std::vector<std::string> Item(int kind) {
        // Clearing the log first means the returned strings are only this kind's lines.
        printed.Clear();
        // A bare sheet on the screen window is enough as the drawing target.
        Sheet sheet;
        sheet.window = screen;
        // The element is null; the first coordinate comes back as the text's x and the last as its
        // box's y, as the first test checks.
        DrawNewsItem(&sheet, nullptr, kind, 100, 200, 12000, 9000);
        return printed.Strings();
    }
    // The current mission dated `date` (a one-entry table).
    static void Dated(int32_t date) {
        // Resetting the entry first drops any fields left by an earlier call, so only the date
        // differs from a default entry.
        g_entries[0] = MissionEntry{};
        g_entries[0].date = date;
        g_entries[0].starts.count = 1;
        // Filling all four mode arrays makes the lookup land on this entry whatever game mode the
        // career was made in.
        std::fill(std::begin(g_mode0), std::end(g_mode0), &g_entries[0]);
        std::fill(std::begin(g_mode1), std::end(g_mode1), &g_entries[0]);
        std::fill(std::begin(g_mode2), std::end(g_mode2), &g_entries[0]);
        std::fill(std::begin(g_mode3), std::end(g_mode3), &g_entries[0]);
        InstallMissionTables(&kDated);
        c().SetCurrentMission(&g_entries[0]);
    }
    // The kill count lives on the roster entry at the player's slot, not on the career itself.
    static void SetKills(int16_t k) { c().Roster(c().PlayerSlot()).SetKillCount(k); }
};

TEST_F(NewsItemTest, KindsByModeKillsScoreAndDate) {
    struct Case {
        const char* name;
        int mode;
        int kind;
        int16_t kills;
        uint16_t score;
        int32_t date;   // 0: the demo's mission
        std::string text;   // empty: nothing printed
    };
    const std::string offensive = "Day %d of the offensive: your tally is ";
    // The cases sit on both sides of each threshold: mode 0 turns at 53 kills, mode 1 at 26, and
    // mode 2's score is modest at 27000, good at exactly 30000 and best at 30001; kind 12 moves
    // its bands with the date, so 34 kills is close on one date while 38 is ahead on a later one.
    const Case cases[] = {
        {"11, mode 0, 52 kills", 0, 11, 52, 0, 0, "The campaign nears its end: 53 kills are asked of you, and you have 52."},
        {"11, mode 0, 53 kills", 0, 11, 53, 0, 0, "The campaign nears its end, and your tally is all headquarters asked."},
        {"11, mode 1, 25 kills", 1, 11, 25, 0, 0, "The campaign nears its end: you have 25 kills of the 26 asked of you."},
        {"11, mode 1, 26 kills", 1, 11, 26, 0, 0, "The campaign nears its end, and your tally is all headquarters asked."},
        {"11, mode 2, 27000", 2, 11, 0, 27000, 0, "The campaign nears its end. Your record is a modest one."},
        {"11, mode 2, 30000", 2, 11, 0, 30000, 0, "The campaign nears its end. Your record is a good one."},
        {"11, mode 2, 30001", 2, 11, 0, 30001, 0, "The campaign nears its end. Your record stands among the very best."},
        {"11, mode 3", 3, 11, 99, 40000, 0, ""},
        {"12, 6 May, 46 kills", 0, 12, 46, 0, 515721600, "Day 5 of the offensive: your tally is ahead of what is asked."},
        {"12, 6 May, 34 kills", 0, 12, 34, 0, 515721600, "Day 5 of the offensive: your tally is close to what is asked."},
        {"12, 6 May, 33 kills", 0, 12, 33, 0, 515721600, "Day 5 of the offensive: your tally is well short of what is asked."},
        {"12, 12 May, 38 kills", 0, 12, 38, 0, 516240000, "Day 11 of the offensive: your tally is ahead of what is asked."},
        {"12, 12 May, 37 kills", 0, 12, 37, 0, 516240000, "Day 11 of the offensive: your tally is close to what is asked."},
        {"12, 24 May, 24 kills", 0, 12, 24, 0, 517276800, "Day 23 of the offensive: your tally is ahead of what is asked."},
        {"12, 24 May, 23 kills", 0, 12, 23, 0, 517276800, "Day 23 of the offensive: your tally is close to what is asked."},
        {"12, a day before May", 0, 12, 0, 0, 515289600 - 86400, "Day -1 of the offensive: your tally is well short of what is asked."},
        {"13", 1, 13, 0, 0, 0, "The May tally is met: six kills and more."},
        {"28", 2, 28, 0, 0, 0, "A new best for one flight in your first weeks with the squadron."},
        {"0", 0, 0, 0, 0, 0, ""},
        {"25", 0, 25, 0, 0, 0, ""},
        {"29", 0, 29, 0, 0, 0, ""},
        {"200", 0, 200, 0, 0, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Dropping the tables at the top of each case keeps a date installed by an earlier case
        // out of a case whose date is 0.
        InstallMissionTables(nullptr);
        Career(k.mode, 1);
        // Date 0 leaves the career's own default mission current.
        if (k.date != 0) Dated(k.date);
        SetKills(k.kills);
        c().SetU16(career::kScore, k.score);
        const std::vector<std::string> got = Item(k.kind);
        // An empty expected text means the kind must print no line at all, not an empty line.
        if (k.text.empty()) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], k.text);
        // The line is placed from the arguments given in Item: x from the first coordinate, the
        // box's y from the last.
        EXPECT_EQ(printed.texts[0].position.x, 100);
        EXPECT_EQ(printed.texts[0].box.y, 9000);
    }
}

// Kinds 1, 2, 3, 6 and 8 name pilots through text refs the career stores; the same ref serves as
// the returned pilot and the fallen leader.
TEST_F(NewsItemTest, KindsOfPilotsRanksAndNotices) {
    Career(0, 1);
    c().SetI16(career::kLastReturnedId, 0x300);
    c().SetI16(career::kChangedPilotId, 0x301);
    c().SetI16(career::kFallenLeaderId, 0x300);
    // The expected names come from the text manager, so the checks follow whatever strings are
    // loaded.
    const std::string keene = g_TextManager->GetString(0x300);
    const std::string marsh = g_TextManager->GetString(0x301);
    EXPECT_EQ(Item(1), std::vector<std::string>{keene + " is back from hospital and flies with the squadron again."});
    EXPECT_EQ(Item(2), std::vector<std::string>{marsh + " has joined the squadron."});
    EXPECT_EQ(Item(3), std::vector<std::string>{"An ace has been posted away; " + marsh + " takes his place."});
    EXPECT_EQ(Item(6), std::vector<std::string>{keene + ", who led the flight, was killed. You take his place."});
    EXPECT_EQ(Item(8), std::vector<std::string>{keene + ", who led the flight, was wounded. You take his place."});
    struct Rank {
        uint8_t rank;
        const char* promotion;
        const char* command;
    };
    // Rank 9 is expected to print exactly what rank 4 prints, for both the promotion and the
    // command kind.
    for (const Rank& r : {Rank{0, "You hold the rank of second lieutenant.",
                               "You take command of the flight as a second lieutenant."},
                          Rank{4, "You have been promoted to colonel.", "You take command of the wing as a colonel."},
                          Rank{9, "You have been promoted to colonel.", "You take command of the wing as a colonel."}}) {
        SCOPED_TRACE(r.rank);
        c().SetU8(career::kPlayerRank, r.rank);
        EXPECT_EQ(Item(5), std::vector<std::string>{r.promotion});
        EXPECT_EQ(Item(7), std::vector<std::string>{r.command});
    }
    // A mission's notice: that its orders have come (the orders themselves,
    // its briefing, stand on the squadron's page, not on the news page), and
    // nothing without one.
    const MissionEntry* m = c().CurrentMission();
    // The mission must exist and carry a title, or the check that the notice differs from the
    // title would prove nothing.
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->title, 0);
    const std::vector<std::string> notice = Item(4);
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_NE(notice[0], g_TextManager->GetString(m->title));
    // Kind 4 prints the shared new-orders text, not the mission's own title.
    EXPECT_EQ(notice[0], g_TextManager->GetString(uigen::kNewOrdersText));
    EXPECT_NE(notice[0].find("New orders"), std::string::npos) << notice[0];
    // The dated entry, reset with MissionEntry{}, is expected to give kind 4 nothing to print.
    Dated(515721600);
    EXPECT_TRUE(Item(4).empty());
}

// The news page of a day: the item the generator builds for the page's
// code, or, where it has none, a line that says so; at its foot, what the
// frame's plates do and why they are dimmed.
TEST_F(NewsItemTest, APageWithoutNewsSaysSo) {
    // The line each page without news is expected to show.
    const std::string none = g_TextManager->GetString(pager::kNoNewsText);
    struct Case {
        const char* name;
        int mode;
        int code;
        // Dated cases install the one-entry mission, which the previous test shows has no notice.
        bool dated;   // the current mission has no notice
        bool news;
    };
    const Case cases[] = {{"no code set", 0, 0, false, false},
                          {"a mission with a notice", 0, 4, false, true},
                          {"a mission without one", 0, 4, true, false},
                          {"the near end in game mode 3", 3, 11, false, false},
                          {"training passed", 1, 9, false, true},
                          {"a code no event sets", 2, 26, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InstallMissionTables(nullptr);
        Career(k.mode, 1);
        if (k.dated) Dated(515721600);
        // HasNewsItem must agree with whether the panel prints news for the same code.
        EXPECT_EQ(HasNewsItem(k.code), k.news);
        // The code is set before the panel is built, since the panel is only constructed after it.
        g_CurrentEventCode = static_cast<int8_t>(k.code);
        EventCaptionPanel panel;
        panel.window = screen;
        printed.Clear();
        // Draws every element in the order of the drawn list, following firstLink.
        for (UiElement* e = panel.drawnList; e != nullptr; e = e->firstLink) e->Draw(&panel, e);
        const std::vector<std::string> lines = printed.Strings();
        ASSERT_EQ(lines.size(), 3u) << "the heading, one line of news and the foot";
        // The middle line is the no-news text exactly when the code has no item, so a real item
        // must never read the same.
        EXPECT_EQ(lines[1] == none, !k.news) << lines[1];
        EXPECT_EQ(lines[2], g_TextManager->GetString(pager::kPlatesGuideText));
    }
}

// A mission's notice is what the status panel's briefing prints of it:
// orders a player can read, not the mission's bare name.
TEST_F(NewsItemTest, EveryCampaignMissionsNoticeReadsAsOrders) {
    // Walks every campaign mission: mode 0 has kMode0Choices variants per step, every other mode
    // one.
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        for (int16_t step = 0; step < CampaignSteps(mode); ++step) {
            for (int16_t variant = 0; variant < (mode == 0 ? kMode0Choices : 1); ++variant) {
                const MissionEntry& m = CampaignMission(mode, step, variant);
                // A title of 0 means the mission has no notice, so there is nothing to judge.
                if (m.title == 0) continue;
                const std::string notice = g_TextManager->GetString(m.title);
                // Words are counted as spaces plus one, so a notice of "Escort the bombers home."
                // counts four and fails the at-least-eight rule.
                const auto words = std::count(notice.begin(), notice.end(), ' ') + 1;
                EXPECT_GE(words, 8) << "mode " << mode << " step " << step << " variant " << variant << ": " << notice;
                EXPECT_EQ(notice.back(), '.') << notice;
            }
        }
    }
}

// An escort's notice and description speak of the aircraft the squadron
// escorts on its battlefield, if of any: the first campaign's bomber
// escort was briefed as the two-seaters' photographing escort.
TEST_F(NewsItemTest, EveryEscortIsBriefedForTheAircraftItEscorts) {
    struct Case {
        uint16_t battlefield;
        const char* escorted;
        const char* not_escorted;
    } cases[] = {{0x7902, "bombers", "two-seaters"},
                 {0x7928, "bombers", "two-seaters"},
                 {0x7923, "two-seaters", "bombers"},
                 {0x7927, "two-seaters", "bombers"},
                 {0x792C, "two-seaters", "bombers"}};
    // Each battlefield case walks the same missions as the previous test, counting the ones flown
    // there.
    for (const Case& c : cases) {
        int flown = 0;
        for (int mode = 0; mode < kCampaignModes; ++mode) {
            for (int16_t step = 0; step < CampaignSteps(mode); ++step) {
                for (int16_t variant = 0; variant < (mode == 0 ? kMode0Choices : 1); ++variant) {
                    const MissionEntry& m = CampaignMission(mode, step, variant);
                    if (m.battlefield != c.battlefield) continue;
                    ++flown;
                    for (TextRef t : {m.title, m.description}) {
                        // A zero ref is no text and is skipped rather than looked up.
                        if (t == 0) continue;
                        const std::string words = g_TextManager->GetString(t);
                        SCOPED_TRACE(testing::Message() << "mode " << mode << " step " << step << " variant "
                                                        << variant << ": " << words);
                        // Neither the notice nor the description may mention the aircraft kind the
                        // battlefield's escort does not protect.
                        EXPECT_EQ(words.find(c.not_escorted), std::string::npos) << "escorting " << c.escorted;
                    }
                }
            }
        }
        // Requires at least one mission on the battlefield, so a case cannot pass without checking
        // any text; the code prints in hex on failure.
        EXPECT_GT(flown, 0) << std::hex << c.battlefield;
    }
}

}  // namespace
