// Closing the window on every screen a career reaches, in the front end and
// in a flight: with work of a career that no save holds, Quit's question
// stands over the screen, a no gives the screen back with the keys and a
// yes quits; with nothing at stake (a saved career, or none in play) the
// game quits at once, saving the settings. No screen freezes.
#include <gtest/gtest.h>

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
#include "screens/shell/roster.h"
#include "screens/shell/title.h"
#include "support/flight.h"
#include "support/gamecopy.h"
#include "ui/uitools.h"

namespace {

constexpr uint8_t kEscape = 0x01;
constexpr uint8_t kTab = 0x0F;   // the accelerated map in a flight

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
};

TEST_F(CloseWindowTest, EveryScreenAsksWhileACareerHasWorkAndNeverFreezes) {
    struct Case {
        const char* screen;
        std::function<void()> reach;
        bool career;   // a career is in play there
    };
    const Case cases[] = {
        {"the hub", [&] { CareerInPlay(0), OpenShell(); }, true},
        {"the roster", [&] { CareerInPlay(0), ShellOn(ShellState::Roster); }, true},
        {"the news", [&] { CareerInPlay(0), ShellOn(ShellState::EventPager); }, true},
        {"the office", [&] { CareerInPlay(0), ShellOn(ShellState::HotSpotMenu); }, true},
        {"the save frame", [&] { CareerInPlay(0), ShellOn(ShellState::SaveGame); }, true},
        {"the load frame", [&] { CareerInPlay(0), ShellOn(ShellState::LoadGame); }, true},
        {"the mission pages", [&] { CareerInPlay(0), ShellOn(ShellState::MissionPage); }, true},
        {"the options from the hub", [&] { CareerInPlay(0), ShellOn(ShellState::Options); }, true},
        {"the options from the roster",
         [&] {
             CareerInPlay(0);
             ShellSheet* s = ShellOn(ShellState::Roster);
             ASSERT_NE(s, nullptr);
             RosterFrame::Options(s->currentFrame, nullptr);
             RunFrames(40);
         },
         true},
        {"the control options", [&] { CareerInPlay(0), ShellOn(ShellState::ControlOptions); }, true},
        {"the campaign map", [&] { CareerInPlay(0), ShellOn(ShellState::CampaignMap); }, true},
        {"the local map", [&] { CareerInPlay(3), ShellOn(ShellState::CampaignMap); }, true},
        {"the mission set-up", [&] { CareerInPlay(0), ShellOn(ShellState::MissionSetup); }, true},
        {"the flight plan", [&] { CareerInPlay(0), ShellOn(ShellState::FlightPlan); }, true},
        {"a flight of the career",
         [&] {
             testflight::PrepareCampaignFlight(0);
             NoteCareerSaved();
             Start(NewFlightSheet);
             RunFrames(5);
         },
         true},
        {"the accelerated map of a flight",
         [&] {
             testflight::PrepareCampaignFlight(0);
             NoteCareerSaved();
             Start(NewFlightSheet);
             RunFrames(5);
             Press(kTab);
             RunFrames(5);
         },
         true},
        {"the combat report after a flight",
         [&] {
             testflight::PrepareCampaignFlight(0);
             NoteCareerSaved();
             Start(NewCombatReportSheet);
             RunFrames(5);
         },
         true},
        {"the campaign select", [&] { CareerInPlay(0), Start(NewCampaignSelectSheet), RunFrames(5); }, false},
        {"the career set-up",
         [&] {
             CareerInPlay(1);
             Start(NewCampaignSelectSheet);
             ClearTree();
             Start(NewCareerSetupSheet);
             RunFrames(5);
         },
         false},
        {"the options from the title",
         [&] {
             Start(NewTitleSheet);
             for (UiElement* e = TopSheet->focusList; e != nullptr; e = e->secondLink)
                 if (e->y == 400) e->Press(TopSheet, e);   // Options
             RunFrames(5);
         },
         false},
    };
    for (const Case& c : cases) {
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
            const bool asks = unsaved && c.career;
            if (!asks) {
                EXPECT_FALSE(RunFrames(3));   // Quit: the loop ends
                EXPECT_EQ(TopSheet, nullptr);
                continue;
            }
            ASSERT_TRUE(RunFrames(3));
            ASSERT_TRUE(CloseQuestionStands());
            ASSERT_NE(Question(), nullptr);
            EXPECT_EQ(TopSheet, screen);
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

}  // namespace
