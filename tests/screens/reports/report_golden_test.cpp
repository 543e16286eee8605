// Golden images of the reports: the combat report with its event log
// panel slid in (a campaign and a quick mission), and the mission outcome,
// career news and message frames beside their panels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bfields/flags.h"
#include "bfields/persons.h"
#include "screens/reports/c_report.h"
#include "screens/reports/rframes.h"
#include "support/golden.h"
#include "support/shell.h"
#include "ui/uitools.h"

namespace report_golden_test {

using testshell::ShellTest;

const std::string kFolder = BRV_SOURCE_DIR "/tests/screens/golden";

void Golden(const std::string& name) { testgolden::CheckImage(platform::TheVideoCard().ScanOut(), name, kFolder); }

// An owner of a report frame and its panel, as the career event sheet and
// the outcome and end sheets will be: the frame at the right-hand column,
// the panel sliding in beside it.
FrameFactory g_frame = nullptr;
SheetFactory g_panel = nullptr;

class Owner : public Sheet {
public:
    Owner() {
        backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::ReportPicture));
        window = static_cast<Window*>(g_ScreenRecord);
        ChildSheet(g_frame({20680, 0}, window, &state));
        AddElement(forms::kAddDrawn | forms::kAddEveryPass, (new UiElement(560, 5440, 16480, 11360))->SetDraw(Slide));
    }
    ~Owner() override {
        if (panel != nullptr && Sheet::InTree(panel, TopSheet)) panel->window = nullptr;
        delete panelWindow;
    }
    static int32_t Slide(Sheet* sheet, UiElement* area) {
        auto* o = static_cast<Owner*>(sheet);
        if (o->panel == nullptr && !o->opened && PendingChild == nullptr) {
            o->panel = g_panel();
            o->panel->window = o->panelWindow = new Window;
            o->NextChildSheet(o->panel);
            o->opened = true;
        }
        if (o->panelWindow != nullptr) SlidePanel(o, area, o->panelWindow, &o->slide, &o->panel, &o->state, true);
        return 0;
    }
    uint8_t state = 0;
    int32_t slide = 0;
    bool opened = false;
    Sheet* panel = nullptr;
    Window* panelWindow = nullptr;
};
Sheet* NewOwner() { return new Owner; }

class ReportGoldenTest : public ShellTest {
protected:
    void TearDown() override {
        ClearTree();
        g_BattleField.flightLog = nullptr;
        ShellTest::TearDown();
    }
    std::vector<FlightLogEntry> entries;
};

TEST_F(ReportGoldenTest, TheCombatReport) {
    struct Case {
        int mode;
        const char* golden;
    };
    for (const Case& k : {Case{0, "report0"}, Case{5, "report5"}}) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        Career(k.mode, k.mode == 5 ? 0 : 3);
        ClearCareerFlags(g_Career.live);
        std::strcpy(g_Career.live.PlayerName(), "J. Bradley");
        CopyRoster(g_Career.live.Data() + career::kWorkingRoster, g_Career.live.Data() + career::kRoster);
        PilotRecord player = g_Career.live.WorkingRoster(g_Career.live.PlayerSlot());
        player.SetKillCount(static_cast<int16_t>(player.KillCount() + 2));
        entries.assign(3, FlightLogEntry{});
        const int32_t times[3] = {3661000, 3631000, 3601000};   // 10:10, 10:05, 10:00
        // Took off, fought two Nieuports and shot both down, landed at home.
        const uint8_t kinds[3] = {15, 8, 9};
        for (int i = 0; i < 3; ++i) {
            entries[i].next = i < 2 ? &entries[i + 1] : nullptr;
            entries[i].timeStamp = times[i];
            entries[i].level = kinds[i];
            entries[i].aircraft = 2;
            entries[i].typeText = 0x04E2;   // "Nieuport 17"
        }
        entries[1].losses = 2;
        entries[2].firstText = 0x2D04;   // the home field, which it took off from
        g_BattleField.flightLog = &entries[0];
        Start(NewCombatReportSheet);
        RunFrames(60);
        ASSERT_NE(dynamic_cast<CombatReportSheet*>(TopSheet), nullptr);
        Golden(k.golden);
    }
}

TEST_F(ReportGoldenTest, TheReportFrames) {
    struct Case {
        FrameFactory frame;
        SheetFactory panel;
        uint16_t news;
        std::vector<int> flags;
        const char* golden;
        int16_t step = 3;   // of the career, kept before the flight
    };
    const Case cases[] = {
        {NewMissionOutcomeFrame, NewMissionOutcomePanel, 0, {1}, "outcome"},
        // After the first mission the continue starts the career again.
        {NewMissionOutcomeFrame, NewMissionOutcomePanel, 0, {1}, "outcome-first", 0},
        {NewCareerNewsFrame, NewCareerNewsPanel, 1850, {}, "news"},
        {NewMessageFrame, NewMessagePanel, 1427, {}, "message"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        Career(0, k.step);
        CareerRecord::CopyFrom(g_Career.snapshot, g_Career.live.Data(), kCareerBytes);
        ClearCareerFlags(g_Career.live);
        for (int f : k.flags) SetResultFlag(g_Career.live, f);
        g_Career.live.SetU16(career::kNewsText, k.news);
        g_frame = k.frame;
        g_panel = k.panel;
        Start(NewOwner);
        RunFrames(60);
        ASSERT_NE(dynamic_cast<Owner*>(TopSheet), nullptr);
        Golden(k.golden);
    }
}

}  // namespace
