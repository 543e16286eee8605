// Closing the window on every screen a career reaches, in the front end and
// in a flight: with work of a career that no save holds (or a pilot's name
// typed on the career set-up), the question stands over the screen, a no
// gives the screen back whole with the keys and a yes quits; with nothing
// at stake (a saved career, or none in play) the game quits at once,
// saving the settings. No screen freezes, and a flight stands still under
// the question and under every screen opened over it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "bfields/career.h"
#include "bfields/persons.h"
#include "brv/gamemods.h"
#include "platform/winclose.h"
#include "screens/flight/flight.h"
#include "screens/reports/c_report.h"
#include "screens/shell/campsel.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/closewin.h"
#include "screens/shell/filesel.h"
#include "screens/shell/hotspot.h"
#include "screens/shell/roster.h"
#include "screens/shell/title.h"
#include "support/flight.h"
#include "support/gamecopy.h"
#include "ui/uitools.h"

namespace closewin_test {

constexpr uint8_t kEscape = 0x01;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kTab = 0x0F;   // the accelerated map in a flight
constexpr uint8_t kM = 0x32;     // the map in a flight
constexpr uint8_t kLetter = 0x10;   // a letter of the harness's character table
constexpr uint8_t kF12 = 0x58;   // the options hub in a flight
constexpr int16_t kDisplayButton = 22680;   // the hub's display options
constexpr int kAirStart = 2;                // the quick mission that starts in the air

class CloseWindowTest : public testscreen::OnGameCopy<testflight::FlightTest> {
protected:
    CloseWindowTest() : OnGameCopy("brvclose-") {}
    void SetUp() override {
        OnGameCopy::SetUp();
        RegisterGameHooks();
    }
    void TearDown() override {
        SheetFrameStep = nullptr;
        OnGameCopy::TearDown();
    }
    ShellSheet* ShellOn(ShellState value) {
        ShellSheet* s = OpenShell();
        if (s == nullptr) return nullptr;
        s->state = static_cast<uint8_t>(value);
        s->currentFrame->Close(shell::kRedrawParent);
        RunFrames(40);
        return s;
    }
    // A career of the mode in play, as a load leaves it.
    void CareerInPlay(int mode) {
        Career(mode, 1);
        NoteCareerSaved();
    }
    static QuestionBox* Question() { return dynamic_cast<QuestionBox*>(FocusSheet); }
    // Enter on the focusable element of the sheet with the keys at x.
    void EnterOn(int16_t x) {
        Sheet* s = FocusSheet;
        UiElement* e = s != nullptr ? s->focusList : nullptr;
        while (e != nullptr && e->x != x) e = e->secondLink;
        ASSERT_NE(e, nullptr);
        s->FocusElement(e);
        Press(kEnter);
        RunFrames(5);
    }
    // A flight in the air (a quick mission's air start) while a career is
    // in play, with a screen opened over it by its key (and the display
    // options from the options hub). Time acceleration is for a flight of
    // the career far from a fight: its first mission, from its field.
    void CareerFlight(uint8_t key = 0, bool displayOptions = false) {
        if (key == kTab) {
            testflight::PrepareCampaignFlight(0);
        } else {
            testflight::PrepareQuickFlight(kAirStart);
            SetCareerInPlay(true);
        }
        NoteCareerSaved();
        Start(NewFlightSheet);
        RunFrames(5);
        const Item* player = PlayerAircraft();
        ASSERT_NE(player, nullptr);
        const int32_t x = player->x, z = player->z;
        RunFrames(10);
        if (key != kTab) {
            ASSERT_TRUE(player->x != x || player->z != z) << "the flight flies";
        }
        if (key == 0) return;
        Press(key);
        RunFrames(5);
        ASSERT_NE(FocusSheet, TopSheet) << "a screen over the flight";
        if (displayOptions) EnterOn(kDisplayButton);
    }
    // What closing the window would lose there: nothing (no career in
    // play), a career's work unless it is saved, or what the player typed
    // whether a career is saved or not.
    enum Stake { kNothing, kCareer, kTyped };
    struct Case {
        const char* screen;
        std::function<void()> reach;
        Stake stake;
    };
    // The office's question of a way out of the career with work not saved.
    void OfficeQuestion(int32_t (*press)(Sheet*, UiElement*)) {
        CareerInPlay(0);
        ShellSheet* s = ShellOn(ShellState::HotSpotMenu);
        ASSERT_NE(s, nullptr);
        g_Career.live.SetU16(career::kScore, static_cast<uint16_t>(g_Career.live.Score() + 1));
        press(s->currentFrame, nullptr);
        RunFrames(5);
        ASSERT_NE(Question(), nullptr);
    }
    // The career set-up (of game mode 1, after the campaign select).
    void CareerSetup() {
        CareerInPlay(1);
        Start(NewCampaignSelectSheet);
        ClearTree();
        Start(NewCareerSetupSheet);
        RunFrames(5);
    }
    // Every screen a player reaches, as the player reaches it.
    std::vector<Case> Screens() {
        return {
            {"the hub", [&] { CareerInPlay(0), OpenShell(); }, kCareer},
            {"the roster", [&] { CareerInPlay(0), ShellOn(ShellState::Roster); }, kCareer},
            {"the news", [&] { CareerInPlay(0), ShellOn(ShellState::EventPager); }, kCareer},
            {"the office", [&] { CareerInPlay(0), ShellOn(ShellState::HotSpotMenu); }, kCareer},
            {"the save frame", [&] { CareerInPlay(0), ShellOn(ShellState::SaveGame); }, kCareer},
            {"the load frame", [&] { CareerInPlay(0), ShellOn(ShellState::LoadGame); }, kCareer},
            {"the mission pages", [&] { CareerInPlay(0), ShellOn(ShellState::MissionPage); }, kCareer},
            {"the options from the hub", [&] { CareerInPlay(0), ShellOn(ShellState::Options); }, kCareer},
            {"the options from the roster",
             [&] {
                 CareerInPlay(0);
                 ShellSheet* s = ShellOn(ShellState::Roster);
                 ASSERT_NE(s, nullptr);
                 RosterFrame::Options(s->currentFrame, nullptr);
                 RunFrames(40);
             },
             kCareer},
            {"the control options", [&] { CareerInPlay(0), ShellOn(ShellState::ControlOptions); }, kCareer},
            {"the campaign map", [&] { CareerInPlay(0), ShellOn(ShellState::CampaignMap); }, kCareer},
            {"the local map", [&] { CareerInPlay(3), ShellOn(ShellState::CampaignMap); }, kCareer},
            {"the mission set-up", [&] { CareerInPlay(0), ShellOn(ShellState::MissionSetup); }, kCareer},
            {"the flight plan", [&] { CareerInPlay(0), ShellOn(ShellState::FlightPlan); }, kCareer},
            {"Office -> Load's question", [&] { OfficeQuestion(HotSpotMenuSheet::LoadGame); }, kCareer},
            {"Office -> New's question", [&] { OfficeQuestion(HotSpotMenuSheet::CampaignSelect); }, kCareer},
            {"a flight of the career", [&] { CareerFlight(); }, kCareer},
            {"the accelerated map of a flight", [&] { CareerFlight(kTab); }, kCareer},
            {"the map of a flight", [&] { CareerFlight(kM); }, kCareer},
            {"the options hub of a flight", [&] { CareerFlight(kF12); }, kCareer},
            {"the display options of a flight", [&] { CareerFlight(kF12, true); }, kCareer},
            {"the combat report after a flight",
             [&] {
                 testflight::PrepareCampaignFlight(0);
                 NoteCareerSaved();
                 Start(NewCombatReportSheet);
                 RunFrames(5);
             },
             kCareer},
            {"the campaign select", [&] { CareerInPlay(0), Start(NewCampaignSelectSheet), RunFrames(5); }, kNothing},
            {"the career set-up", [&] { CareerSetup(); }, kNothing},
            {"the career set-up with a name typed",
             [&] {
                 CareerSetup();
                 const std::string opened = g_Career.live.PlayerName();
                 Press(kLetter);   // the name panel opens on the letter
                 RunFrames(40);
                 ASSERT_NE(g_Career.live.PlayerName(), opened);
             },
             kTyped},
            {"the options from the title",
             [&] {
                 Start(NewTitleSheet);
                 for (UiElement* e = TopSheet->focusList; e != nullptr; e = e->secondLink)
                     if (e->y == 400) e->Press(TopSheet, e);   // Options
                 RunFrames(5);
             },
             kNothing},
        };
    }
};

TEST_F(CloseWindowTest, EveryScreenAsksWhileACareerHasWorkAndNeverFreezes) {
    for (const Case& c : Screens()) {
        for (bool unsaved : {true, false}) {
            SCOPED_TRACE(std::string(c.screen) + (unsaved ? ", work not saved" : ", saved"));
            ClearTree();
            c.reach();
            ASSERT_NE(TopSheet, nullptr);
            Sheet* screen = TopSheet;
            Sheet* keys = FocusSheet;
            auto marked = [&] { return keys != nullptr && keys->current != nullptr && (keys->current->flags & forms::kHighlightFlag); };
            const bool markedBefore = marked();
            // Saved: nothing changed since a save, counted once the screen
            // stands (the maps and the mission set-up prepare the mission
            // into the career, and the report after a flight records it).
            if (unsaved) g_Career.live.SetU16(career::kScore, static_cast<uint16_t>(g_Career.live.Score() + 1));
            else if (CareerAtStake()) NoteCareerSaved();
            platform::RequestWindowClose();   // the game takes it
            const bool asks = c.stake == kTyped || (unsaved && c.stake == kCareer);
            if (!asks) {
                EXPECT_FALSE(RunFrames(3));   // Quit: the loop ends
                EXPECT_EQ(TopSheet, nullptr);
                continue;
            }
            ASSERT_TRUE(RunFrames(3));
            ASSERT_TRUE(CloseQuestionStands());
            ASSERT_NE(Question(), nullptr);
            EXPECT_EQ(TopSheet, screen);
            // Quit's question, or the set-up's of the name typed.
            const uint16_t asked = static_cast<TextElement*>(Question()->drawnList)->text;
            EXPECT_EQ(asked, c.stake == kTyped ? carsetup::kQuitQuestion : hotspot::kQuitQuestion);
            // A flight waits under the question, over a screen it opened too
            // (the accelerated map): the player's aircraft stays where it is.
            const Item* player = PlayerAircraft();
            const int32_t x = player != nullptr ? player->x : 0, z = player != nullptr ? player->z : 0;
            ASSERT_TRUE(RunFrames(10));
            if (player != nullptr && dynamic_cast<FlightSheet*>(screen) != nullptr) {
                EXPECT_EQ(player->x, x);
                EXPECT_EQ(player->z, z);
            }
            // No: the screen as it was, with the keys.
            Press(kEscape);
            ASSERT_TRUE(RunFrames(5));
            EXPECT_FALSE(CloseQuestionStands());
            EXPECT_EQ(TopSheet, screen);
            EXPECT_EQ(FocusSheet, keys);
            EXPECT_EQ(marked(), markedBefore) << "the focused element is marked as before";
            // A second close asks again; a close while it stands changes
            // nothing; yes quits.
            platform::RequestWindowClose();
            ASSERT_TRUE(RunFrames(3));
            platform::RequestWindowClose();
            ASSERT_TRUE(RunFrames(3));
            QuestionBox* question = Question();
            ASSERT_NE(question, nullptr);
            *question->answer = 1;
            question->Close(kRedrawParent);
            EXPECT_FALSE(RunFrames(5));
            EXPECT_EQ(TopSheet, nullptr);
        }
    }
}

// The question shows over every screen of a career, the flight's included
// (the options hub, the display options, the map and the accelerated map),
// while a flight stands still under it and under every screen opened over
// it; after a no the screen is whole again, every pixel as before the
// question. The pictures of a failing case are written under the build
// tree.
TEST_F(CloseWindowTest, TheQuestionShowsOverEveryScreenAndNoLeavesItWhole) {
    // The screens that move by themselves: the flight flies; the
    // accelerated map runs the flight under it, its aircraft's marker and
    // its clock going on, and the mission set-up turns its aircraft, which
    // a few hundred pixels show.
    const auto moving = [](const Case& c) {
        const std::string name = c.screen;
        return name == "a flight of the career" || name == "the accelerated map of a flight" ||
               name == "the mission set-up";
    };
    const auto flies = [](const Case& c) { return std::string(c.screen) == "a flight of the career"; };
    const auto differing = [](const platform::Image& a, const platform::Image& b) {
        if (a.width != b.width || a.height != b.height) return a.width * a.height;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += a.Rgb(x, y) != b.Rgb(x, y) ? 1 : 0;
        return n;
    };
    for (const Case& c : Screens()) {
        if (c.stake == kNothing) continue;
        SCOPED_TRACE(c.screen);
        ClearTree();
        c.reach();
        ASSERT_NE(TopSheet, nullptr);
        g_Career.live.SetU16(career::kScore, static_cast<uint16_t>(g_Career.live.Score() + 1));
        const bool inFlight = dynamic_cast<FlightSheet*>(TopSheet) != nullptr;
        const Item* player = inFlight ? PlayerAircraft() : nullptr;
        // Where the player's aircraft is, and the flight's clock.
        const auto place = [&] {
            return player != nullptr ? std::array<int64_t, 4>{player->x, player->y, player->z, g_FrameTimer.totalTicks}
                                     : std::array<int64_t, 4>{};
        };
        const int pages = screen->PageCount + 1;
        const std::array<int64_t, 4> where = place();
        // Once it has come in (a panel slides in beside the hub's frame),
        // the screen stands as drawn.
        platform::Image before = card.ScanOut();
        for (int i = 0; i < 60; ++i) {
            RunFrames(pages);
            if (card.ScanOut() == before) break;
            before = card.ScanOut();
        }
        if (!moving(c)) {
            EXPECT_EQ(place(), where) << "the flight stands under the screen";
            RunFrames(30);
            ASSERT_TRUE(card.ScanOut() == before) << "the screen stands as drawn";
        }
        platform::RequestWindowClose();
        ASSERT_TRUE(RunFrames(pages));
        QuestionBox* question = Question();
        ASSERT_TRUE(CloseQuestionStands());
        ASSERT_NE(question, nullptr);
        const std::array<int64_t, 4> asked = place();
        // The question shows, and stays shown: its buttons are where it
        // draws them, frame after frame.
        std::vector<uint64_t> plates;
        for (UiElement* e = question->focusList; e != nullptr; e = e->secondLink) plates.push_back(PictureOf(question, e));
        const platform::Image shown = card.ScanOut();
        ASSERT_TRUE(RunFrames(30));
        EXPECT_EQ(place(), asked) << "the flight stands under the question";
        EXPECT_FALSE(shown == before) << "the question shows";
        size_t k = 0;
        for (UiElement* e = question->focusList; e != nullptr; e = e->secondLink, ++k)
            EXPECT_EQ(PictureOf(question, e), plates[k]) << "the question stays shown";
        if (HasFailure() || (card.ScanOut() == before))
            platform::WritePng(card.ScanOut(), BRV_BINARY_DIR "/closewin-asked.png");
        // No: the screen as it was.
        Press(kEscape);
        ASSERT_TRUE(RunFrames(pages));
        ASSERT_FALSE(CloseQuestionStands());
        if (flies(c)) continue;
        const platform::Image after = card.ScanOut();
        if (moving(c)) {
            const int some = after.width * after.height / 100;
            EXPECT_LT(differing(after, before), some) << "the screen is whole after a no";
            RunFrames(30);
            EXPECT_LT(differing(card.ScanOut(), before), some) << "and stays so";
        } else {
            EXPECT_TRUE(after == before) << "the screen is whole after a no";
            RunFrames(30);
            EXPECT_TRUE(card.ScanOut() == before) << "and stays so";
            EXPECT_EQ(place(), asked) << "the flight stands under the screen again";
        }
        if (HasFailure()) {
            platform::WritePng(before, BRV_BINARY_DIR "/closewin-before.png");
            platform::WritePng(after, BRV_BINARY_DIR "/closewin-after.png");
            return;
        }
    }
}

}  // namespace
