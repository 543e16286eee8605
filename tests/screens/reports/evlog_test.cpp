// The event log frame and panel: the flight log merged, put in time order
// and printed by kind (small logs through the print log), the frame's
// continue and the panel's heading.
#include "screens/reports/evlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bfields/persons.h"
#include "screens/reports/c_report.h"
#include "support/shell.h"

namespace evlog_test {

using testshell::ShellTest;

constexpr TextRef kPilot = 0x0300;    // "T. Keene"
constexpr TextRef kPilot2 = 0x0301;   // "W. Marsh"
constexpr TextRef kType = 0x04E2;     // "Nieuport 17", an aircraft type's name
constexpr TextRef kTargetsHit = 0x2A88;       // "targets hit, return home"
constexpr TextRef kAttackBrokenOff = 0x2ADE;  // "attack broken off, return home"
constexpr TextRef kAttackOrder = 0x0236;      // "Attack that aircraft"
constexpr TextRef kMateShotDown = 0x1751;     // "An enemy pilot downs a squadron mate"
constexpr TextRef kRouteTarget = 0x0362;      // "Target", a route point's name
constexpr TextRef kByAMate = 0x1724;          // "target destroyed by a squadron mate"

// A time of day in hundredths of a second; ten seconds into the minute, so
// that the log's ordering bits never take it back a minute.
constexpr int32_t At(int h, int m, int s = 10) { return ((h * 60 + m) * 60 + s) * 100; }

struct Fields {
    uint8_t kind;
    int32_t time;
    uint8_t c1 = 0, c2 = 0, c3 = 0;
    TextRef t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
    uint8_t side = FlightLogEntry::kNoSide;
};

class EventLogTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Career(0, 3);
        panel = new Sheet;
        AttachSheet(nullptr, panel, screen);
    }
    void TearDown() override {
        g_BattleField.flightLog = nullptr;
        ShellTest::TearDown();
    }
    // The log, newest first as the simulation adds them.
    void Log(const std::vector<Fields>& newestFirst) {
        entries.assign(newestFirst.size(), FlightLogEntry{});
        for (size_t i = 0; i < newestFirst.size(); ++i) {
            const Fields& f = newestFirst[i];
            FlightLogEntry& e = entries[i];
            e.next = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
            e.timeStamp = f.time;
            e.level = f.kind;
            e.gains = f.c1;
            e.losses = f.c2;
            e.aircraft = f.c3;
            e.placeText = f.t1;
            e.typeText = f.t2;
            e.firstText = f.t3;
            e.secondText = f.t4;
            e.words[0] = f.t5;
            e.kind = f.side;
        }
        g_BattleField.flightLog = entries.empty() ? nullptr : &entries[0];
    }
    std::vector<std::string> Draw() {
        printed.texts.clear();
        UiElement e(560, 5440, 16480, 13760);
        DrawEventLog(panel, &e);
        return printed.Strings();
    }

    Sheet* panel = nullptr;
    std::vector<FlightLogEntry> entries;
};

TEST_F(EventLogTest, AnEmptyLogPrintsNothing) {
    Log({});
    EXPECT_TRUE(Draw().empty());
    Log({{0, At(10, 0)}});   // an entry without a kind is not shown
    EXPECT_TRUE(Draw().empty());
}

TEST_F(EventLogTest, LinesByKind) {
    struct Case {
        Fields entry;
        std::vector<std::string> lines;
    };
    const int32_t t = At(9, 41);
    const Case cases[] = {
        // The counts stand after the names: one form for every number.
        {{1, t, 0, 0, 1}, {"Other aircraft in the air: 1."}},
        {{1, t, 0, 0, 2}, {"Other aircraft in the air: 2."}},
        {{2, t, 0, 0, 2, kPilot}, {"Other aircraft in the air near T. Keene: 2."}},
        {{3, t, 0, 0, 3, 0, kType}, {"Nieuport 17: 3 sighted by our flight."}},
        {{4, t, 0, 0, 1, kPilot, kType}, {"Nieuport 17 near T. Keene: 1 in a fight."}},
        {{5, t, 0, 0, 1, 0, kType}, {"Nieuport 17: 1 attacked by our flight."}},
        {{6, t, 0, 0, 2, 0, kType}, {"Nieuport 17: 2 fired on by our flight."}},
        {{7, t, 0, 0, 2, kPilot, kType}, {"Nieuport 17 near T. Keene: 2 hit by our flight."}},
        {{8, t, 2, 0, 3, 0, kType}, {"Nieuport 17: 3 in the fight, 2 brought down by them."}},
        {{8, t, 5, 1, 3, kPilot, kType, 0, kPilot2, kPilot},
         {"Nieuport 17 near T. Keene: 3 in the fight, 3 brought down by them.", "1 of them shot down.",
          "Confirmed by W. Marsh.", "Witnessed by T. Keene."}},
        // A group that lost one and brought none down says only that it
        // fought, and what it lost.
        {{8, t, 0, 1, 2, 0, kType}, {"Nieuport 17: 2 in the fight.", "1 of them shot down."}},
        {{8, t, 0, 0, 3, kPilot, kType}, {"Nieuport 17 near T. Keene: 3 in the fight."}},
        {{9, t}, {"The flight began in the air."}},
        {{9, t, 0, 2, 0, 0, 0, kPilot}, {"Took off from T. Keene.", "2 aircraft turned back."}},
        // The player's own events, one entry each (the flight model, the
        // hit effects and the flight's quit key log them at these levels).
        {{10, t}, {"Our aircraft scraped the ground."}},
        {{11, t}, {"Our aircraft crashed."}},
        {{11, t, 0, 1}, {"Our aircraft crashed.", "You were killed."}},
        {{12, t}, {"The flight was left before its end."}},
        {{13, t}, {"Our aircraft made a hard landing."}},
        {{14, t}, {"Our aircraft landed away from the aerodrome."}},
        {{15, t}, {"Our aircraft landed at the aerodrome."}},
        {{16, t}, {"Our aircraft was brought down."}},
        {{16, t, 0, 1}, {"Our aircraft was brought down.", "You were killed."}},
        {{17, t}, {"An objective was hit."}},
        {{18, t, 3, 3}, {"Heavy losses among our troops.", "Heavy losses among the enemy's troops."}},
        {{18, t, 2, 2}, {}},
        {{19, t, 1}, {"The objective was achieved."}},
        {{19, t, 0}, {"The objective was not achieved."}},
        {{20, t, 1, 1}, {"One of our ground units was destroyed.", "One enemy ground unit was destroyed."}},
        {{20, t, 4, 2}, {"2 of our ground units were destroyed.", "4 enemy ground units were destroyed."}},
        // The mission's own end over home, told once the flight has ended.
        {{21, t}, {"The flight's work was done, and it came home."}},
        {{22, t}, {"The flight came home with its work undone."}},
        // The player's bombs: those that hit (count 1) of those dropped (3).
        {{23, t, 2, 0, 4}, {"Our bombs: 4 dropped, 2 hit."}},
        {{23, t, 0, 0, 4}, {"Our bombs: 4 dropped, none hit anything."}},
        {{24, t, 4, 2}, {}},
        // A report of the flight's goal, in the message row's words.
        {{24, t, 0, 0, 0, 0, 0, kTargetsHit}, {"Report: targets hit, return home"}},
        // A point known by its place on the route, and where it lies.
        {{24, t, 0, 0, 0, 0, 0, 0x1711, 0x2D06, 0x1763}, {"Report: route point 2, north-east of Valmoraine"}},
        {{24, t, 0, 0, 0, 0, 0, 0x1711, 0x2D06, 0x1761}, {"Report: route point 2, over Valmoraine"}},
        // Words the message row said (an order, a loss), as it said them.
        {{25, t, 0, 0, 0, 0, 0, kAttackOrder}, {"Attack that aircraft"}},
        {{25, t, 0, 0, 0, 0, 0, kMateShotDown}, {"An enemy pilot downs a squadron mate"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.entry.kind) << " " << (k.lines.empty() ? "" : k.lines[0]));
        Log({k.entry});
        std::vector<std::string> expected = {"09:41"};
        expected.insert(expected.end(), k.lines.begin(), k.lines.end());
        EXPECT_EQ(Draw(), expected);
    }
}

// Other aircraft in the air say whose they are, by the squadron's side
// (ours, or the enemy's, which the flight never sighted), and of what type,
// so that a group nobody saw is not read as a count of one that was; the
// squadron's entry tells the side even when its line is hidden (the player
// never left the ground). Without a squadron's entry, the plain words. Two
// reports a moment apart are both told.
TEST_F(EventLogTest, OtherAircraftSayWhoseTheyAre) {
    const int32_t t = At(9, 41);
    constexpr int32_t kHidden = static_cast<int32_t>(evlog::kEndMarker);
    struct Case {
        Fields entry;
        int32_t sortie;   // the squadron's time stamp
        std::string line;
    };
    const Case cases[] = {
        {{1, t, 0, 0, 2, 0, kType, 0, 0, 0, 1}, At(9, 30), "Nieuport 17: 2 of ours in the air."},
        {{1, t, 0, 0, 2, 0, kType, 0, 0, 0, 2}, At(9, 30),
         "Nieuport 17: 2 of the enemy's, unseen."},
        {{2, t, 0, 0, 3, kPilot, kType, 0, 0, 0, 1}, At(9, 30), "Nieuport 17 near T. Keene: 3 of ours in the air."},
        {{2, t, 0, 0, 3, kPilot, kType, 0, 0, 0, 2}, At(9, 30),
         "Nieuport 17 near T. Keene: 3 of the enemy's, unseen."},
        {{1, t, 0, 0, 2, 0, kType, 0, 0, 0, 1}, kHidden, "Nieuport 17: 2 of ours in the air."},
        {{1, t, 0, 0, 4, 0, kType, 0, 0, 0, 2}, kHidden,
         "Nieuport 17: 4 of the enemy's, unseen."},
        // Sighted: ours say so; the enemy's keep the plain words.
        {{3, t, 0, 0, 2, 0, kType, 0, 0, 0, 1}, At(9, 30), "Nieuport 17: 2 of ours sighted by our flight."},
        {{3, t, 0, 0, 2, kPilot, kType, 0, 0, 0, 1}, At(9, 30),
         "Nieuport 17 near T. Keene: 2 of ours sighted by our flight."},
        {{3, t, 0, 0, 4, 0, kType, 0, 0, 0, 2}, At(9, 30), "Nieuport 17: 4 sighted by our flight."},
        {{3, t, 0, 0, 2, 0, kType, 0, 0, 0, 1}, kHidden, "Nieuport 17: 2 of ours sighted by our flight."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Log({c.entry, {9, c.sortie, 0, 0, 0, 0, 0, 0, 0, 0, 1}});
        const std::vector<std::string> lines = Draw();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << testing::PrintToString(lines);
        EXPECT_EQ(lines.size(), c.sortie == kHidden ? 2u : 4u) << testing::PrintToString(lines);
    }
    Log({{24, At(9, 42), 0, 0, 0, 0, 0, kTargetsHit}, {24, At(9, 41), 0, 0, 0, 0, 0, kAttackBrokenOff}});
    const std::vector<std::string> lines = Draw();
    for (const char* report : {"Report: targets hit, return home", "Report: attack broken off, return home"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), report), lines.end()) << testing::PrintToString(lines);
}

// Entries logged moments apart print in the order they were logged, as the
// row said them, whether or not their stamps fall in the same 1.28 s; two
// logged at the same tick, the older first. Words said twice in two minutes
// stay two lines.
TEST_F(EventLogTest, EntriesKeepTheOrderTheyWereLoggedIn) {
    const int32_t t = At(9, 41, 10);   // 24 ticks into its 1.28 s
    struct Case {
        const char* what;
        std::vector<Fields> newestFirst;
        std::vector<std::string> lines;   // without the times
    };
    const Case cases[] = {
        {"a report, then a target's end by a mate 0.7 s later",
         {{24, t + 70, 0, 0, 0, 0, 0, kByAMate}, {24, t, 0, 0, 0, 0, 0, kRouteTarget}},
         {"Report: Target", "Report: target destroyed by a squadron mate"}},
        {"an order, then a loss at the same tick",
         {{25, t, 0, 0, 0, 0, 0, kMateShotDown}, {25, t, 0, 0, 0, 0, 0, kAttackOrder}},
         {"Attack that aircraft", "An enemy pilot downs a squadron mate"}},
        {"a group raised to its fight after a report, made before it",
         {{24, t + 20, 0, 0, 0, 0, 0, kTargetsHit}, {5, t + 40, 0, 0, 2, 0, kType}},
         {"Report: targets hit, return home", "Nieuport 17: 2 attacked by our flight."}},
        {"the same order twice, a minute apart",
         {{25, t + 6100, 0, 0, 0, 0, 0, kAttackOrder}, {25, t, 0, 0, 0, 0, 0, kAttackOrder}},
         {"Attack that aircraft", "Attack that aircraft"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log(c.newestFirst);
        std::vector<std::string> lines;
        for (const std::string& l : Draw())
            if (l.size() != 5 || l[2] != ':') lines.push_back(l);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(EventLogTest, RepeatedEventsMergeIntoOneBlock) {
    Log({{3, At(10, 5), 0, 0, 1, 0, kType}, {3, At(10, 3), 0, 0, 2, 0, kType}, {3, At(10, 0, 10), 0, 0, 4, 0, kType}});
    EXPECT_EQ(Draw(), (std::vector<std::string>{"10:05", "Nieuport 17: 7 sighted by our flight."}));
    EXPECT_EQ(entries[0].aircraft, 7);
    // Drawn again, the log looks the same.
    EXPECT_EQ(Draw(), (std::vector<std::string>{"10:05", "Nieuport 17: 7 sighted by our flight."}));
}

TEST_F(EventLogTest, OtherTypesAndKindsStayApart) {
    Log({{3, At(10, 5), 0, 0, 1, 0, kType}, {3, At(10, 4), 0, 0, 2, 0, kPilot}, {4, At(10, 3), 0, 0, 4, 0, kType}});
    EXPECT_EQ(Draw(), (std::vector<std::string>{"10:03", "Nieuport 17: 4 in a fight.", "10:04", "T. Keene: 2 sighted by our flight.",
                                                "10:05", "Nieuport 17: 1 sighted by our flight."}));
}

// An entry merged away takes nobody in: a later event it alone would have
// swallowed is still shown.
TEST_F(EventLogTest, AMergedEntryHidesNothing) {
    const int32_t newest = 3623392;         // its low 16 bits 18912
    const int32_t oldest = newest - 45536;  // low 16 bits 38912, as the hidden marker's
    Log({{3, newest, 0, 0, 1, 0, kType}, {3, newest - 100, 0, 0, 1, 0, kType}, {3, oldest, 0, 0, 5, 0, kType}});
    const std::vector<std::string> lines = Draw();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Nieuport 17: 5 sighted by our flight.");
    EXPECT_EQ(lines[3], "Nieuport 17: 2 sighted by our flight.");
}

TEST_F(EventLogTest, TheNewestSortieComesFirst) {
    Log({{10, At(10, 40)}, {9, At(10, 30)}, {11, At(10, 10)}, {10, At(10, 0), 0, 0, 0, 0, kType}});
    EXPECT_EQ(Draw(), (std::vector<std::string>{"10:00", "The flight began in the air.", "10:00", "Our aircraft scraped the ground.",
                                                "10:10", "Our aircraft crashed.", "10:40",
                                                "Our aircraft scraped the ground."}));
    EXPECT_EQ(static_cast<uint32_t>(entries[1].timeStamp), static_cast<uint32_t>(entries[3].timeStamp) - 1);
}

// Entries at the very start of the mission (the sortie's, and a crash
// just after): the ordering bits and the sortie's place before the first
// entry take a second or so off their stamps, but no time shown lies
// before the start.
TEST_F(EventLogTest, NoTimeShownLiesBeforeTheMissionsStart) {
    const int32_t start = g_Career.live.MissionTime();
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d:%02d", start / 3600, start / 60 % 60);
    Log({{11, start * 100 + 30}, {9, start * 100}});
    const std::vector<std::string> lines = Draw();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], shown);
    EXPECT_EQ(lines[2], shown);
}

TEST_F(EventLogTest, SortieNearbyChangesKinds12And13) {
    Log({{13, At(10, 1), 0, 0, 0, 0, 0, kPilot}, {12, At(10, 0, 30), 0, 0, 0, 0, kType, kPilot}, {9, At(10, 0)}});
    EXPECT_EQ(Draw(), (std::vector<std::string>{"10:00", "The flight began in the air.", "10:00", "The flight formed up over the aerodrome.",
                                                "10:01", "The flight formed up over the aerodrome."}));
    Log({{13, At(10, 5), 0, 0, 0, 0, 0, kPilot}, {12, At(10, 0, 30)}, {9, At(10, 0)}});
    EXPECT_EQ(Draw(), (std::vector<std::string>{"10:00", "The flight began in the air.", "10:00", "The flight was left before its end.",
                                                "10:05", "Our aircraft made a hard landing."}));
}

TEST_F(EventLogTest, Kind16EndsTheLog) {
    Log({{10, At(10, 25), 0, 0, 0, 0, kType}, {16, At(10, 20)}, {11, At(10, 10)}});
    EXPECT_EQ(Draw(), (std::vector<std::string>{"10:10", "Our aircraft crashed.", "10:20",
                                                "Our aircraft was brought down."}));
}

// Every line the printer draws, where it lies, and the texts it had to
// cut or leave out.
struct LineWatch : PrintWatch {
    LineWatch() { g_PrintWatch = this; }
    ~LineWatch() override { g_PrintWatch = nullptr; }
    void Line(Window&, const char*, const TextLine& line, const VirtualRect& cell, const VirtualRect&) override {
        if (line.characters > 0) cells.push_back(cell);
    }
    void Misfit(Window&, const char*, const VirtualRect&, const char*) override { ++misfits; }
    std::vector<VirtualRect> cells;
    int misfits = 0;
};

// A page of entries, one line each, wider than the text column (a fight
// near a place: two lines and a third), or both by turns: every line reads
// clear of the others, and the log prints whole entries down to the
// paper's foot and stops there. Before, an entry's second line was printed
// half a line below its first, over it, and the page ran on to 18240,
// under the screen's foot.
TEST_F(EventLogTest, EveryLineReadsClearDownToThePapersFoot) {
    constexpr TextRef kMarcy = 0x2D00;   // "the bridge at Marcy"
    constexpr int kEntries = 40;
    enum Lines { kOneLine, kWrapped, kByTurns };
    for (const Lines lines : {kOneLine, kWrapped, kByTurns}) {
        SCOPED_TRACE(lines == kOneLine ? "one line" : lines == kWrapped ? "wrapped" : "by turns");
        std::vector<Fields> many;
        for (int i = 0; i < kEntries; ++i) {
            // Each of its own type, so that none merges into another.
            const auto type = static_cast<TextRef>(kType + i % 14);
            const int32_t time = At(11, 0) - i * 100;
            const bool wide = lines == kWrapped || (lines == kByTurns && i % 2 == 0);
            if (wide) many.push_back({8, time, 2, 1, 3, kMarcy, type});
            else many.push_back({10, time, 0, 0, 0, 0, static_cast<TextRef>(0x0100 + i)});
        }
        Log(many);
        LineWatch watch;
        Draw();
        EXPECT_EQ(watch.misfits, 0);
        int32_t lowest = 0;
        for (size_t i = 0; i < watch.cells.size(); ++i) {
            const VirtualRect& a = watch.cells[i];
            lowest = std::max(lowest, a.y + a.height);
            for (size_t j = 0; j < i; ++j) {
                const VirtualRect& b = watch.cells[j];
                const bool across = a.x < b.x + b.width && b.x < a.x + a.width;
                const bool down = a.y < b.y + b.height && b.y < a.y + a.height;
                EXPECT_FALSE(across && down) << "a line at " << a.y << " over one at " << b.y;
            }
        }
        EXPECT_LE(lowest, evlog::kPaperFoot);
        // The page is used: no room is left for another line's entry.
        EXPECT_GT(lowest, evlog::kPaperFoot - 3 * 320);
        int blocks = 0;
        for (const PrintedText& p : printed.texts) blocks += p.text.size() == 5 && p.text[2] == ':';
        EXPECT_GT(blocks, 3);
        EXPECT_LT(blocks, kEntries);
    }
}

TEST_F(EventLogTest, AClaimNeverCountsMoreThanItsAircraft) {
    Log({{8, At(9, 0), 5, 0, 3, 0, kType}});
    EXPECT_EQ(Draw(), (std::vector<std::string>{"09:00", "Nieuport 17: 3 in the fight, 3 brought down by them."}));
    EXPECT_EQ(entries[0].gains, 3);
}

// A log longer than the paper goes on over pages: each page but the last
// ends with the line that more follows, Next (Enter) turns to the entries
// after the last one shown, and on the last page Next goes on from the
// report. Every entry shows on one page. Before, the log stopped at the
// paper's foot and the entries below it were never shown.
TEST_F(EventLogTest, NextTurnsALongLogsPagesAndThenGoesOn) {
    constexpr int kEntries = 40;
    std::vector<Fields> many;   // words the row said, each its own: none merges
    for (int i = 0; i < kEntries; ++i)
        many.push_back({FlightLogEntry::kSaid, At(11, 0) - i * 100, 0, 0, 0, 0, 0, static_cast<TextRef>(kPilot + i)});
    Log(many);
    std::vector<std::string> names;
    for (int i = 0; i < kEntries; ++i) names.emplace_back(g_TextManager->GetString(static_cast<TextRef>(kPilot + i)));
    ClearTree();
    Start(NewCombatReportSheet);
    RunFrames(60);
    std::vector<int> shown(kEntries, 0);   // on how many pages each entry shows
    std::vector<bool> more;                // each page ends with the line that more follows
    for (int page = 0; page < 5; ++page) {
        ASSERT_NE(dynamic_cast<EventLogFrame*>(FocusSheet), nullptr) << "the log has gone after page " << page;
        std::vector<bool> onPage(kEntries, false);
        for (const std::string& line : printed.Strings())
            for (int i = 0; i < kEntries; ++i) onPage[i] = onPage[i] || line == names[i];
        for (int i = 0; i < kEntries; ++i) shown[i] += onPage[i];
        more.push_back(Printed(evlog::kMoreLine));
        printed.texts.clear();
        Key(testfront::kEnter);
        RunFrames(5);
        if (!more.back()) break;
    }
    EXPECT_EQ(dynamic_cast<EventLogFrame*>(FocusSheet), nullptr) << "Next on the last page leaves the log standing";
    ASSERT_GE(more.size(), 2u);
    for (size_t p = 0; p < more.size(); ++p) EXPECT_EQ(more[p], p + 1 < more.size()) << "page " << p + 1;
    for (int i = 0; i < kEntries; ++i) EXPECT_EQ(shown[i], 1) << names[i];
}

TEST_F(EventLogTest, TheFrameAndThePanel) {
    uint8_t state = report::kOpenPanel;
    Sheet* frame = NewEventLogFrame(report::kFramePlace, screen, &state);
    EXPECT_EQ(frame->backgroundPicture, static_cast<int16_t>(g_Career.live.Word(career::Word::EventLogFramePicture)));
    ASSERT_NE(frame->focusList, nullptr);
    EXPECT_EQ(frame->focusList->x, 3160);
    EXPECT_EQ(frame->focusList->y, 8920);
    AttachSheet(panel, frame, screen);
    EventLogFrame::Continue(frame, frame->focusList);
    EXPECT_EQ(state, report::kContinue);

    Sheet* p = NewEventLogPanel();
    AttachSheet(panel, p, screen);
    EXPECT_EQ(p->backgroundPicture, static_cast<int16_t>(g_Career.live.Word(career::Word::ReportPanelPicture)));
    printed.texts.clear();
    EventLogPanel::DrawHeading(p, p->drawnList);
    EXPECT_EQ(printed.Strings(), std::vector<std::string>{"Events of the flight"});
}

}  // namespace
