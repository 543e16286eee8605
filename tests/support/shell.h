// Test support for the front-end shell: a career of a game mode at a
// campaign step, the shell built on it, and test sheets for the rows whose
// screens come later (frames, companions and roots that log their life).
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "screens/shell/filesel.h"
#include "screens/shell/hub.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "support/front.h"

namespace testshell {

using testsheets::LogSheet;

struct FrameCall {
    VirtualPoint position{-1, -1};
    uint8_t* state = nullptr;
};
inline FrameCall g_frameCall;

// A frame of a later screen: focusable, on its opener's window.
inline Sheet* TestFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    g_frameCall = {position, state};
    auto* frame = new LogSheet("frame");
    frame->window = parent;
    frame->AddElement(forms::kAddInitialFocus, new UiElement(0, 0, 100, 100));
    return frame;
}
inline Sheet* TestPanel() { return new LogSheet("panel"); }
inline Sheet* TestRoot() { return new LogSheet("root"); }

class ShellTest : public testfront::FrontTest {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        std::memcpy(savedRows, g_ShellRows, sizeof savedRows);
        savedLocalMap = g_LocalMapSheet;
        g_FlightSheet = nullptr;
        g_frameCall = {};
        g_Settings.secondUnitDivisor = 447;
        g_Career.localMapVisited = 0;
        screen->SetRemapBase(224);  // as the title leaves it
        // A save an earlier test made, with no hub after it, would tell
        // this test's first hub "Saved as ...".
        TakeSavedName();
    }
    void TearDown() override {
        ClearTree();
        std::memcpy(g_ShellRows, savedRows, sizeof savedRows);
        g_LocalMapSheet = savedLocalMap;
        g_FlightSheet = nullptr;
        FrontTest::TearDown();
    }

    // Every row of a later screen filled with the test sheets.
    void FillRows() {
        for (int v : {1, 3, 4, 5, 7, 11, 13}) g_ShellRows[v].frame = TestFrame;
        for (int v : {1, 3, 4, 5, 7, 13}) g_ShellRows[v].companion = TestPanel;
        for (int v : {10, 12, 20, 21, 22}) g_ShellRows[v].root = TestRoot;
        g_LocalMapSheet = TestRoot;
        g_FlightSheet = TestRoot;
    }

    // A new career of the mode, at a campaign step and variant.
    static void Career(int mode, int16_t counter = 0, int16_t variant = 0) {
        g_GameMode = static_cast<uint8_t>(mode);
        NewCareer();
        if (mode < 0 || mode > 3 || (counter == 0 && variant == 0)) return;
        CareerRecord& c = g_Career.live;
        c.SetI16(career::kCampaignCounter, counter);
        c.SetI16(career::kMissionVariant, variant);
        CareerRecord::SetMission(c, &CampaignMission(mode, counter, variant));
    }

    // The shell on the career, with its hub and its status panel in place.
    ShellSheet* OpenShell(int frames = 3) {
        Start(NewShellSheet);
        RunFrames(frames);
        return dynamic_cast<ShellSheet*>(TopSheet);
    }
    static HubFrame* Hub(ShellSheet* s) { return dynamic_cast<HubFrame*>(s->currentFrame); }

    ShellRow savedRows[shell::kStates];
    SheetFactory savedLocalMap = nullptr;
};

}  // namespace testshell
