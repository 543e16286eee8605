// The career event sheet: the picture and text by game mode and result
// flags (mode 2's second list over its first, the quick missions' picture
// by aircraft type, flags outside the list), the sheet with its news frame
// and panel, continue by game mode, and golden images with the panel in.
#include "screens/reports/carevent.h"

#include <gtest/gtest.h>

#include <vector>

#include "bfields/flags.h"
#include "bfields/persons.h"
#include "screens/reports/rframes.h"
#include "screens/shell/pager.h"
#include "screens/shell/shell.h"
#include "screens/shell/title.h"
#include "support/golden.h"
#include "support/shell.h"

namespace carevent_test {

using testshell::ShellTest;

const std::string kFolder = BRV_SOURCE_DIR "/tests/screens/golden";

class CareerEventTest : public ShellTest {
protected:
    void TearDown() override {
        ClearTree();
        g_BattleField.FreeFlightLog();
        ShellTest::TearDown();
    }
    static CareerRecord& c() { return g_Career.live; }
    static void Between(int mode, int16_t counter, const std::vector<int>& flags) {
        Career(mode < 4 ? mode : 0, counter);
        g_GameMode = static_cast<uint8_t>(mode);
        ClearCareerFlags(c());
        for (int f : flags) SetResultFlag(c(), f);
    }
};

TEST_F(CareerEventTest, PictureAndTextByModeAndFlags) {
    struct Case {
        const char* name;
        int mode;
        std::vector<int> flags;
        uint8_t aircraft;
        bool found;
        int16_t picture;
        uint16_t text;
    };
    const Case cases[] = {
        {"mode 0: the earlier entry wins", 0, {55, 3}, 0, true, 25998, 908},
        {"mode 0 wounded", 0, {3}, 0, true, 25999, 1421},
        {"mode 0 success", 0, {16}, 0, true, 25997, 1440},
        {"mode 0 morale low before success", 0, {16, 12}, 0, true, 25997, 1435},
        {"mode 0 totals last", 0, {49}, 0, true, 25998, 1024},
        {"mode 0 only flags outside its list", 0, {27}, 0, false, 0, 0},
        {"mode 1 reserves", 1, {4, 5}, 0, true, 26016, 1446},
        {"mode 1 has no forty-seven", 1, {7, 11}, 0, true, 26018, 1455},
        {"mode 2: the second list replaces the first", 2, {55, 37}, 0, true, 26008, 980},
        {"mode 2: fifteen over fourteen's absence", 2, {3, 36}, 0, true, 26009, 981},
        {"mode 2 only totals", 2, {49}, 0, true, 26008, 1024},
        {"mode 2 first list", 2, {13, 29}, 0, true, 26010, 1456},
        {"mode 2 grades in their order", 2, {23, 31}, 0, true, 26008, 1852},
        {"mode 3 event targets", 3, {42, 41}, 0, true, 26001, 1482},
        {"mode 3 end reason fourteen", 3, {37, 49}, 0, true, 26002, 980},
        {"mode 5 on type 3", 5, {31, 19}, 3, true, 25998, 1852},
        {"mode 5 on type 2", 5, {49}, 2, true, 25998, 1024},
        {"mode 5 on type 0", 5, {22}, 0, true, 26008, 1495},
        {"mode 5 with nothing of its list", 5, {14}, 0, false, 0, 0},
        {"mode 4 has no list", 4, {55}, 0, false, 0, 0},
        {"mode 6 has no list", 6, {55}, 0, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Between(k.mode, 1, k.flags);
        c().FlightPlan().SetAircraftType(k.aircraft);
        CareerEventChoice choice{-7, 7};
        EXPECT_EQ(ChooseCareerEvent(c(), k.mode, choice), k.found);
        if (!k.found) {
            EXPECT_EQ(choice.picture, -7);
            continue;
        }
        EXPECT_EQ(choice.picture, k.picture);
        EXPECT_EQ(choice.text, k.text);
    }
}

TEST_F(CareerEventTest, TheSheetAndItsPanel) {
    // A flag of the list: its picture and the news text.
    Between(1, 3, {11});
    c().SetU16(career::kNewsText, 1841);
    Start(NewCareerEventSheet);
    auto* s = dynamic_cast<CareerEventSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->backgroundPicture, 26018);
    EXPECT_EQ(c().NewsText(), 1455);
    EXPECT_NE(dynamic_cast<CareerNewsFrame*>(s->openFrame), nullptr);
    RunFrames(40);
    EXPECT_NE(dynamic_cast<CareerNewsPanel*>(s->companion), nullptr);
    EXPECT_EQ(s->state, carevent::kHandled);
    EXPECT_TRUE(Printed(1455));

    // Only flags outside the list: the picture of the list's last entry
    // and the line that says there is no news, not some earlier news over
    // whatever the screen before left.
    struct Quiet {
        int mode;
        int flag;
        int16_t picture;
    };
    for (const Quiet& k : {Quiet{0, 27, 25998}, Quiet{1, 27, 26014}, Quiet{2, 40, 26008}, Quiet{3, 27, 25998},
                           Quiet{5, 14, 25998}, Quiet{4, 55, 25998}}) {
        SCOPED_TRACE(k.mode);
        ClearTree();
        printed.Clear();
        Between(k.mode, 3, {k.flag});
        c().FlightPlan().SetAircraftType(3);
        c().SetU16(career::kNewsText, 1841);
        Start(NewCareerEventSheet);
        s = dynamic_cast<CareerEventSheet*>(TopSheet);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->backgroundPicture, k.picture);
        RunFrames(40);
        EXPECT_EQ(c().NewsText(), pager::kNoNewsText);
        EXPECT_TRUE(Printed(pager::kNoNewsText));
    }
}

TEST_F(CareerEventTest, ContinueByGameMode) {
    struct Case {
        int mode;
        bool shell;   // else the title
    };
    for (const Case& k : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, true}, Case{5, false}, Case{4, false}}) {
        SCOPED_TRACE(k.mode);
        ClearTree();
        Between(k.mode, 3, {});
        Start(NewCareerEventSheet);
        auto* s = dynamic_cast<CareerEventSheet*>(TopSheet);
        ASSERT_NE(s, nullptr);
        RunFrames(5);
        ASSERT_NE(s->openFrame, nullptr);
        CareerNewsFrame::Continue(s->openFrame, nullptr);
        RunFrames(2);
        EXPECT_EQ(dynamic_cast<ShellSheet*>(TopSheet) != nullptr, k.shell);
        EXPECT_EQ(dynamic_cast<TitleSheet*>(TopSheet) != nullptr, !k.shell);
    }
}

// The first and fourth campaigns' evening picture stands behind news of
// either mood: "Morale is sinking in the mess." and "The whole squadron
// scored today." It shows the squadron's day over, its machines down and
// none in the sky; a machine flying home in the sunset, the day's work
// done, stood behind the sinking morale. Looked for above the news panel,
// left of the continue plate: no dark outline in the sky.
TEST_F(CareerEventTest, TheEveningOfEitherMoodHasNoMachineInTheSky) {
    struct Case {
        const char* name;
        int mode;
        int flag;
    } cases[] = {{"first campaign, morale sinking", 0, 12},
                 {"first campaign, the whole squadron scored", 0, 16},
                 {"fourth campaign, morale sinking", 3, 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearTree();
        Between(k.mode, 3, {k.flag});
        Start(NewCareerEventSheet);
        RunFrames(60);
        const platform::Image& shot = platform::TheVideoCard().ScanOut();
        int dark = 0;
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 520; ++x) {
                const uint32_t p = shot.Rgb(x, y);
                dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 130;
            }
        EXPECT_EQ(dark, 0) << "dark pixels in the sky";
    }
}

// The sheet with its panel slid in. The quick missions' pictures come
// with the campaign end's sheets; these cases show the sheet over the
// pictures of its own lists. A quick mission's grade has the log's word
// on the flight's end under it, unless the grade itself says that the
// flight was left.
TEST_F(CareerEventTest, GoldenImages) {
    struct Case {
        int mode;
        int flag;
        uint8_t end;   // the level of the log's closing entry; 0 none
        const char* golden;
    };
    for (const Case& k : {Case{0, 12, 0, "event0"}, Case{1, 11, 0, "event1"},
                          Case{5, 31, FlightLogEntry::kLeftEarly, "event5"},
                          Case{5, 22, FlightLogEntry::kHomeWorkDone, "event5home"},
                          Case{0, 27, 0, "event0-outside"}}) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        Between(k.mode, 3, {k.flag});
        g_BattleField.FreeFlightLog();
        if (k.end != 0) g_BattleField.LogPlayerEvent(k.end);
        if (k.mode == 5) c().FlightPlan().SetAircraftType(3);  // the end picture 25998
        Start(NewCareerEventSheet);
        RunFrames(60);
        testgolden::CheckImage(platform::TheVideoCard().ScanOut(), k.golden, kFolder);
    }
    g_BattleField.FreeFlightLog();
}

}  // namespace
