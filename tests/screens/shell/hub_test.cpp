// The hub frame and the status panel: the buttons of each campaign by rank,
// event flags and mission picture, stepping the first campaign's mission
// variants, the recolouring while another sheet has the focus, the panel's
// wind, sky and briefing texts, and the golden images of each campaign.
#include "screens/shell/hub.h"

#include <gtest/gtest.h>

#include <vector>

#include "bfields/flags.h"
#include "support/golden.h"
#include "support/shell.h"
#include "ui/uitools.h"

namespace hub_test {

using testshell::ShellTest;

struct Button {
    int16_t x, y;
    bool active;   // focusable with a press
};

std::vector<Button> Buttons(HubFrame* hub) {
    std::vector<Button> out;
    for (UiElement* e = hub->drawnList; e != nullptr; e = e->firstLink) {
        if (dynamic_cast<TextElement*>(e) != nullptr) continue;   // a button's label
        bool focusable = false;
        for (UiElement* f = hub->focusList; f != nullptr; f = f->secondLink) focusable |= f == e;
        out.push_back({e->x, e->y, focusable && e->Press != UiElement::DefaultHandler});
    }
    return out;
}

class HubFrameTest : public ShellTest {};

// Every button of every campaign's hub carries its label on its plate, but
// the corner and the first campaign's mission arrows, which share one
// beneath them.
TEST_F(HubFrameTest, EveryButtonCarriesItsLabel) {
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        FillRows();
        Career(mode, 1);
        uint8_t state = 0;
        auto* hub = static_cast<HubFrame*>(NewHubFrame({20680, 0}, screen, &state));
        int labelled = 0;
        for (UiElement* e = hub->drawnList; e != nullptr; e = e->firstLink) {
            if (dynamic_cast<TextElement*>(e) != nullptr || e->w <= 720) continue;
            auto* label = dynamic_cast<TextElement*>(e->firstLink);
            ASSERT_NE(label, nullptr) << e->x << ", " << e->y;
            EXPECT_EQ(label->x, e->x + e->w / 2);
            EXPECT_GT(label->y, e->y);
            EXPECT_LT(label->y + label->h, e->y + e->h);
            ++labelled;
        }
        EXPECT_EQ(labelled, mode == 1 ? 7 : 6);
        delete hub;
    }
}

TEST_F(HubFrameTest, TheButtonsOfEachCampaign) {
    struct Case {
        int mode;
        int16_t counter;
        uint8_t rank;
        std::vector<int> flags;
        std::vector<Button> buttons;  // in the order they are added
    };
    const Button start{560, 400, true}, hotspot{3000, 9120, true}, corner{0, 0, true}, roster{2920, 4560, true};
    const Button map01{600, 8800, true}, save01{360, 6680, true}, map23{600, 6680, true}, save23{360, 4440, true};
    const Button news{3280, 7040, true}, newsOff{3280, 7040, false};
    const Case cases[] = {
        // Step 0's three variants are one mission (picture 6551).
        {0, 0, 0, {}, {{400, 4600, false}, {1520, 4600, false}, start, hotspot, corner, roster, map01, save01, newsOff}},
        {0, 1, 0, {3}, {{400, 4600, true}, {1520, 4600, true}, start, hotspot, corner, roster, map01, save01, news}},
        {0, 1, 0, {0}, {{400, 4600, true}, {1520, 4600, true}, start, hotspot, corner, roster, map01, save01, newsOff}},
        {1, 1, 0, {29}, {{600, 4440, false}, start, hotspot, corner, roster, map01, save01, news}},
        {1, 1, 1, {}, {{600, 4440, true}, start, hotspot, corner, roster, map01, save01, newsOff}},
        {2, 1, 0, {}, {start, hotspot, corner, roster, map23, save23, newsOff}},
        {3, 1, 0, {1}, {start, hotspot, corner, roster, map23, save23, news}},
        {5, 0, 0, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " step " << k.counter << " rank " << int(k.rank));
        FillRows();
        Career(k.mode, k.counter);
        g_Career.live.SetU8(career::kPlayerRank, k.rank);
        ClearEventFlags(g_Career.live);
        for (int f : k.flags) SetEventFlag(g_Career.live, f);
        uint8_t state = 0;
        auto* hub = static_cast<HubFrame*>(NewHubFrame({20680, 0}, screen, &state));
        EXPECT_EQ(hub->backgroundPicture, k.mode <= 3 ? 0x6527 + k.mode : g_Career.live.Word(career::Word::HubPicture));
        const std::vector<Button> got = Buttons(hub);
        ASSERT_EQ(got.size(), k.buttons.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, k.buttons[i].x) << i;
            EXPECT_EQ(got[i].y, k.buttons[i].y) << i;
            EXPECT_EQ(got[i].active, k.buttons[i].active) << i;
        }
        delete hub;
    }
}

// Until the screens of their states exist the buttons take no press.
TEST_F(HubFrameTest, ButtonsOfEmptyRowsDoNothing) {
    Career(0, 1);
    uint8_t state = 0;
    auto* hub = static_cast<HubFrame*>(NewHubFrame({20680, 0}, screen, &state));
    int pressable = 0;
    for (UiElement* e = hub->focusList; e != nullptr; e = e->secondLink)
        pressable += e->Press != UiElement::DefaultHandler;
    // previous and next, the hot-spot menu, the skip-flight corner, the map,
    // the roster and the save screen
    EXPECT_EQ(pressable, 7);
    delete hub;
}

TEST_F(HubFrameTest, SteppingTheVariantsWrapsAndTakesTheStoredStartSet) {
    FillRows();
    Career(0, 1, 2);
    CareerRecord& c = g_Career.live;
    c.SetI16(career::kStartSetIndex, 4);
    ShellSheet* s = OpenShell(25);
    ASSERT_NE(s, nullptr);
    HubFrame* hub = Hub(s);
    struct Step {
        bool next;
        int16_t variant;
    };
    for (const Step& k : {Step{true, 0}, Step{false, 2}, Step{false, 1}}) {
        (k.next ? HubFrame::NextMission : HubFrame::PreviousMission)(hub, nullptr);
        EXPECT_EQ(c.MissionVariant(), k.variant);
        const MissionEntry& m = MissionFor(0, 1, k.variant);
        EXPECT_EQ(c.CurrentMission(), &m);
        const MissionStartSet& set = m.starts.sets[4 % m.starts.count];
        for (int i = 0; i < kStartSetWords; ++i) EXPECT_EQ(c.StartSetWord(i), set.words[i]);
        EXPECT_EQ(s->state, static_cast<uint8_t>(ShellState::Hub));
        RunFrames(40);
        EXPECT_EQ(Hub(s), hub) << "the frame stays open";
        auto* panel = dynamic_cast<StatusPanel*>(s->companion);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->titleIndex, k.variant);
    }
}

// The first campaign's title names a step's choices the first, second and
// third mission of the day: their times follow that order on every step
// that offers three.
TEST_F(HubFrameTest, TheFirstCampaignsChoicesComeInTheOrderOfTheDay) {
    for (int step = 0; step < CampaignSteps(0); ++step) {
        const MissionEntry* m[kMode0Choices] = {&MissionFor(0, step, 0), &MissionFor(0, step, 1), &MissionFor(0, step, 2)};
        if (m[0] == m[1]) continue;   // one entry as all three choices
        SCOPED_TRACE(step);
        EXPECT_LT(m[0]->time, m[1]->time);
        EXPECT_LT(m[1]->time, m[2]->time);
    }
}

// The second campaign's Choose plate before the rank that opens it stands
// dimmed and the keys pass it by, as the roster's closed plates; the
// squadron's page says why under the briefing. Open, or in another
// campaign, nothing is said.
TEST_F(HubFrameTest, AClosedMissionChoiceSaysWhy) {
    for (int mode = 0; mode < kCampaignModes; ++mode)
        for (uint8_t rank : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " rank " << int(rank));
            ClearTree();
            Career(mode, 3);
            g_Career.live.SetU8(career::kPlayerRank, rank);
            printed.texts.clear();
            ShellSheet* s = OpenShell(30);
            ASSERT_NE(s, nullptr);
            bool stop = false;
            for (UiElement* e = Hub(s)->focusList; e != nullptr; e = e->secondLink)
                stop |= e->x == 600 && e->y == 4440 && KeysReach(Hub(s), e);
            const bool closed = mode == 1 && rank == 0;
            EXPECT_EQ(stop, mode == 1 && !closed);
            EXPECT_EQ(Printed(hub::kChoiceClosedText), closed);
        }
}

// While another sheet has the focus every working button is recoloured.
TEST_F(HubFrameTest, ButtonsAreRecolouredWithoutTheFocus) {
    FillRows();
    Career(0, 1);
    ShellSheet* s = OpenShell(25);
    ASSERT_NE(s, nullptr);
    HubFrame* hub = Hub(s);
    UiElement* startButton = nullptr;
    for (UiElement* e = hub->focusList; e != nullptr; e = e->secondLink)
        if (e->x == 560 && e->y == 400) startButton = e;
    ASSERT_NE(startButton, nullptr);
    const ScreenRecord& r = *screen;
    // A pixel of the button's art: the frame stands at x 517 pixels.
    auto pixel = [&] { return r.DrawBase[30 * r.Pitch + 517 + 30]; };
    hub->redrawState = 0;
    FocusSheet = hub;
    HubFrame::DrawButton(hub, startButton);
    const uint8_t plain = pixel();
    FocusSheet = s;
    HubFrame::DrawButton(hub, startButton);
    EXPECT_EQ(pixel(), 48 + (plain & 15)) << int(plain);
    FocusSheet = hub;
}

TEST_F(HubFrameTest, WindAndSky) {
    Career(0, 1);
    CareerRecord& c = g_Career.live;
    Sheet* sheet = new Sheet;
    AttachSheet(nullptr, sheet, screen);
    UiElement e(0, 0, 12000, 800);
    struct Case {
        int16_t speed;
        uint16_t heading;
        const char* text;
    };
    const Case cases[] = {{21, 0, "Wind: calm"},
                          {22, 0, "Wind:  4 mph from the north"},
                          {224, 0x4000, "Wind: 50 mph from the east"},
                          {224, 0xDFFF, "Wind: 50 mph from the west"},
                          {224, 0xE000, "Wind: 50 mph from the north-west"}};
    for (const Case& k : cases) {
        c.SetI16(career::kWindSpeed, k.speed);
        c.SetU16(career::kWindHeading, k.heading);
        printed.texts.clear();
        StatusPanel::DrawWind(sheet, &e);
        ASSERT_EQ(printed.texts.size(), 1u);
        EXPECT_EQ(printed.texts[0].text, k.text);
    }
    const char* skies[] = {"Sky: clear", "Sky: fair", "Sky: broken cloud", "Sky: overcast", "Sky: low cloud"};
    for (int16_t sky = 0; sky < 5; ++sky) {
        c.SetI16(career::kSkyCode, sky);
        printed.texts.clear();
        StatusPanel::DrawSky(sheet, &e);
        ASSERT_EQ(printed.texts.size(), 1u);
        EXPECT_EQ(printed.texts[0].text, skies[sky]);
    }
}

// Outside the four campaigns the panel prints nothing.
TEST_F(HubFrameTest, ThePanelPrintsNothingOutsideTheCampaigns) {
    Career(0, 1);
    Sheet* sheet = new StatusPanel;
    AttachSheet(nullptr, sheet, screen);
    g_GameMode = kQuickMissionMode;
    printed.texts.clear();
    for (UiElement* e = sheet->drawnList; e != nullptr; e = e->firstLink) e->Draw(sheet, e);
    EXPECT_TRUE(printed.texts.empty());
    g_GameMode = 0;
    for (UiElement* e = sheet->drawnList; e != nullptr; e = e->firstLink) e->Draw(sheet, e);
    EXPECT_EQ(printed.texts.size(), 6u);
}

// The fourth campaign's local-map mission: text 1021 once the map was
// looked at; making another mission current clears the byte.
TEST_F(HubFrameTest, TheFourthCampaignsBriefingAfterTheLocalMap) {
    Career(3, 14);
    const MissionEntry* m = g_Career.live.CurrentMission();
    ASSERT_EQ(m->description, hub::kLocalMapNotice);
    Sheet* sheet = new Sheet;
    AttachSheet(nullptr, sheet, screen);
    UiElement e(3400, 5440, 16480, 13760);
    for (uint8_t visited : {0, 1}) {
        g_Career.localMapVisited = visited;
        printed.texts.clear();
        StatusPanel::DrawBriefing(sheet, &e);
        ASSERT_EQ(printed.texts.size(), 1u);
        EXPECT_EQ(printed.texts[0].ref == hub::kVisitedText, visited == 1);
    }
    CareerRecord::SetMission(g_Career.live, &CampaignMission(3, 13, 0));
    EXPECT_EQ(g_Career.localMapVisited, 0);
}

// Every mission a career of the four campaigns can come to, each of the
// first campaign's three choices of a step too, has words under its
// heading: the briefing prints one text, and the text is not empty.
TEST_F(HubFrameTest, EveryCampaignMissionHasABriefing) {
    struct Place {
        int16_t x, y, w, h;
    };
    const Place places[2] = {{0, 0, 13560, 12440}, {3400, 5440, 16480, 13760}};
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        const int choices = mode == 0 ? kMode0Choices : 1;
        for (int16_t step = 0; step < kEndStep[mode]; ++step) {
            for (int16_t choice = 0; choice < choices; ++choice) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " step " << step << " choice " << choice);
                Career(mode, step, choice);
                Sheet* sheet = new Sheet;
                AttachSheet(nullptr, sheet, screen);
                const Place& p = places[mode == 0 ? 0 : 1];
                UiElement e(p.x, p.y, p.w, p.h);
                printed.texts.clear();
                StatusPanel::DrawBriefing(sheet, &e);
                EXPECT_EQ(printed.texts.size(), 1u);
                if (!printed.texts.empty()) { EXPECT_GT(printed.texts[0].text.size(), 40u) << printed.texts[0].text; }
                ClearTree();
            }
        }
    }
}

TEST_F(HubFrameTest, TheShellOfEachCampaignLooksAsItDid) {
    struct Case {
        int mode;
        int16_t counter;
        const char* golden;
    };
    const Case cases[] = {{0, 0, "shell0first"}, {0, 3, "shell0"}, {1, 3, "shell1"}, {2, 3, "shell2"}, {3, 3, "shell3"},
                          {1, 2, "shell1balloons"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        Career(k.mode, k.counter);
        ClearEventFlags(g_Career.live);
        SetEventFlag(g_Career.live, 2);
        ShellSheet* s = OpenShell(30);
        ASSERT_NE(s, nullptr);
        testgolden::Check(k.golden);
    }
}

}  // namespace
