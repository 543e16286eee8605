// Quick missions: the scenario list and the mission list on the demo data,
// the career each scenario sets up, the descriptions, the way back, and
// the start of a mission with its sides.
#include "screens/setup/quickmis.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>

#include "bfields/globals.h"
#include "bfields/missions.h"
#include "bfields/savegame.h"
#include "gallery/focus.h"
#include "screens/shell/title.h"
#include "support/golden.h"
#include "support/shell.h"

namespace {

using testshell::ShellTest;

class QuickTest : public ShellTest {
protected:
    // The scenario list, then scenario i chosen.
    MissionListSheet* Choose(int scenario) {
        Start(NewScenarioList);
        auto* list = dynamic_cast<ScenarioListSheet*>(TopSheet);
        EXPECT_NE(list, nullptr);
        if (list == nullptr) return nullptr;
        ChooseScenario(list, scenario);
        RunFrames(2);
        return dynamic_cast<MissionListSheet*>(TopSheet);
    }
    static std::vector<UiElement*> Buttons(Sheet* sheet) {
        std::vector<UiElement*> out;
        for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink) out.push_back(e);
        std::reverse(out.begin(), out.end());  // in the order they were added
        return out;
    }
};

TEST_F(QuickTest, EachScenarioTakesItsSideAndHalf) {
    struct Case {
        int scenario;
        uint16_t baseUid, homePoint;
        uint16_t pictures[3];
        int32_t player, enemy;
        int first;
    };
    const Case cases[] = {
        {0, 3169, 2561, {0x6516, 0x651C, 0x6540}, 1, 2, 0}, {1, 3169, 2561, {0x6516, 0x651C, 0x6540}, 1, 2, 0},
        {2, 3006, 2588, {0x6513, 0x651B, 0x653D}, 2, 1, 8}, {3, 3006, 2588, {0x6513, 0x651B, 0x653D}, 2, 1, 8},
        {4, 3169, 2561, {0x6516, 0x651C, 0x6540}, 1, 2, 0}, {5, 3169, 2561, {0x6516, 0x651C, 0x6540}, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ClearTree();
        g_GameMode = 1;
        MissionListSheet* list = Choose(c.scenario);
        ASSERT_NE(list, nullptr);
        const CareerRecord& career = g_Career.live;
        EXPECT_EQ(g_GameMode, kQuickMissionMode);
        EXPECT_EQ(career.Data()[quickmis::kScenarioByte], c.scenario);
        EXPECT_EQ(career.BaseUid(), c.baseUid);
        EXPECT_EQ(career.HomePoint(), c.homePoint);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ByteView(const_cast<uint8_t*>(career.Data())).U16(quickmis::kSidePictures + 2 * i), c.pictures[i]);
        EXPECT_EQ(GetGlobal(uigen::kGlobalPlayerSide), c.player);
        EXPECT_EQ(GetGlobal(uigen::kGlobalEnemySide), c.enemy);
        // Eight missions of the half, then back; the first's description shows.
        std::vector<UiElement*> buttons = Buttons(list);
        ASSERT_EQ(buttons.size(), 9u);
        auto* fresh = static_cast<MissionListSheet*>(NewMissionList());
        EXPECT_EQ(fresh->description, QuickMission(c.first).description);
        delete fresh;
        // The sides survive the preparation of the flight; the battlefield
        // is told the scenario.
        StartQuickMission(list, c.first);
        EXPECT_EQ(GetGlobal(uigen::kGlobalPlayerSide), c.player);
        EXPECT_EQ(GetGlobal(uigen::kGlobalEnemySide), c.enemy);
        EXPECT_EQ(GetGlobal(uigen::kGlobalQuickScenario), c.scenario);
    }
}

// The sixteen missions the lists offer are each their own: a battlefield
// of its own each, the eight of a half in the list's order of names
// (601, 603, 605, 609, 607, 611, 613, 615) and at the hours those names
// tell (the dawn patrol before 06:00, the evening sweep after 19:00).
TEST_F(QuickTest, EveryMissionOfTheListsIsItsOwn) {
    const uint16_t names[8] = {601, 603, 605, 609, 607, 611, 613, 615};
    std::set<uint16_t> fields;
    for (int e = 0; e < 16; ++e) {
        SCOPED_TRACE(e);
        const MissionEntry& m = QuickMission(e);
        EXPECT_TRUE(fields.insert(m.battlefield).second) << std::hex << m.battlefield;
        EXPECT_EQ(m.title, names[e % 8]);
        EXPECT_EQ(m.description, names[e % 8] + 1);
    }
    EXPECT_LT(QuickMission(0).time, 6 * 3600);
    EXPECT_LT(QuickMission(8).time, 6 * 3600);
    EXPECT_GT(QuickMission(6).time, 19 * 3600);
    EXPECT_GT(QuickMission(14).time, 19 * 3600);
}

TEST_F(QuickTest, DescriptionsFollowTheFocusAndBackShowsTextOne) {
    MissionListSheet* list = Choose(0);
    ASSERT_NE(list, nullptr);
    std::vector<UiElement*> buttons = Buttons(list);
    ASSERT_EQ(buttons.size(), 9u);
    const uint16_t expected[8] = {602, 604, 606, 610, 608, 612, 614, 616};
    for (int k = 0; k < 8; ++k) {
        list->FocusElement(buttons[static_cast<size_t>(k)]);
        EXPECT_EQ(list->description, expected[k]) << k;
    }
    list->FocusElement(buttons[8]);
    EXPECT_EQ(list->description, quickmis::kNoDescription);
    list->descriptionBox->Draw(list, list->descriptionBox);
    EXPECT_TRUE(Printed(quickmis::kNoDescription));
    // The way back says where it leads; the title's quit keeps its words.
    list->Redraw(4, nullptr);
    RunFrames(1);
    auto shown = [&](uint16_t text) {
        const std::string words = g_TextManager->GetString(text);
        for (const PrintedText& p : printed.texts)
            if (p.text == words) return true;
        return false;
    };
    EXPECT_TRUE(shown(quickmis::kBackText));
    EXPECT_FALSE(shown(1148));
}

TEST_F(QuickTest, BackFromEitherListKeepsTheQuickMissionCareer) {
    MissionListSheet* list = Choose(3);
    ASSERT_NE(list, nullptr);
    Buttons(list).back()->Press(list, Buttons(list).back());
    RunFrames(2);
    EXPECT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_GameMode, kQuickMissionMode);
    EXPECT_EQ(g_Career.live.Data()[quickmis::kScenarioByte], 3);
    TopSheet->SwitchRoot(NewScenarioList);
    RunFrames(2);
    Sheet* scenarios = TopSheet;
    ASSERT_NE(dynamic_cast<ScenarioListSheet*>(scenarios), nullptr);
    ASSERT_EQ(Buttons(scenarios).size(), 7u);
    Buttons(scenarios).back()->Press(scenarios, Buttons(scenarios).back());
    RunFrames(2);
    EXPECT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_GameMode, kQuickMissionMode);
}

// The second mission of either half puts the player in slot 1; the world
// starts undamaged and the flight follows.
TEST_F(QuickTest, StartingAMissionPreparesItAndFlies) {
    for (int scenario : {0, 2}) {
        SCOPED_TRACE(scenario);
        ClearTree();
        MissionListSheet* list = Choose(scenario);
        ASSERT_NE(list, nullptr);
        const int first = scenario == 2 ? 8 : 0;
        for (int k = 0; k < 8; ++k) {
            // Some damage left over from before.
            ResetDeadWorld(g_DeadWorld);
            g_DeadWorld.chunks[0][0] = 0x55;
            g_DeadWorld.chunks[3] = std::make_unique<uint8_t[]>(kDeadWorldChunkBytes);
            StartQuickMission(list, first + k);
            const CareerRecord& career = g_Career.live;
            EXPECT_EQ(career.CurrentMission(), &QuickMission(first + k));
            const int16_t slot = QuickMission(first + k).description == 604 ? 1 : 0;
            EXPECT_EQ(career.PlayerSlot(), slot) << k;
            EXPECT_EQ(career.HomeSlot(), slot) << k;
            EXPECT_EQ(career.BattlefieldFile(), QuickMission(first + k).battlefield);
            EXPECT_EQ(g_DeadWorld.chunks[0][0], 0);
            EXPECT_EQ(g_DeadWorld.chunks[3], nullptr);
        }
        g_FlightSheet = testshell::TestRoot;
        StartQuickMission(list, first);
        RunFrames(1);
        EXPECT_NE(dynamic_cast<testsheets::LogSheet*>(TopSheet), nullptr);
        g_FlightSheet = nullptr;
    }
}

TEST_F(QuickTest, ChoosingAScenarioFreesTheOldPilotName) {
    Career(0);
    uint16_t page = kPilotNamePage;
    const TextRef old = g_TextManager->MakePermanent(&page, g_TextManager->StringText("Old"));
    g_Career.live.SetU16(career::kPilotNameText, old);
    MissionListSheet* list = Choose(1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(g_Career.live.PilotNameText(), 0);
    // The slot is free again: the next permanent text takes it.
    page = kPilotNamePage;
    EXPECT_EQ(g_TextManager->MakePermanent(&page, g_TextManager->StringText("New")), old);
}

// The focus walked down the missions by the keys: each button shows the
// whole focus ring round it, which the description box, redrawn as the
// focus moves, leaves whole.
TEST_F(QuickTest, EachFocusedButtonShowsItsWholeRing) {
    MissionListSheet* list = Choose(0);
    ASSERT_NE(list, nullptr);
    UseDemoKeys();
    std::vector<UiElement*> buttons = Buttons(list);
    ASSERT_EQ(buttons.size(), 9u);
    for (size_t k = 0; k < buttons.size(); ++k) {
        SCOPED_TRACE(k);
        if (k > 0) Key(testfront::kDown);
        RunFrames(3);
        ASSERT_EQ(list->current, buttons[k]);
        const UiElement* b = buttons[k];
        // The ring stands a pixel inside the button's edge.
        const gallery::PixelRect ring{b->x / 40 + 1, b->y / 40 + 1, (b->x + b->w) / 40 - 1, (b->y + b->h) / 40 - 1};
        EXPECT_TRUE(gallery::RingedForGood(platform::TheVideoCard().ScanOut(), ring));
    }
}

TEST_F(QuickTest, TheListsLookAsTheyDid) {
    Start(NewScenarioList);
    RunFrames(2);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "quick-scenarios", testgolden::kFolder,
                           "selectors.txt");
    ChooseScenario(TopSheet, 2);
    RunFrames(3);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "quick-missions", testgolden::kFolder,
                           "selectors.txt");
}

}  // namespace
