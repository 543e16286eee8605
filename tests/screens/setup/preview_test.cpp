// The 3D view sheet inside the mission set-up: the preview world paused,
// the appearance values on the model's shape variables, the camera closing
// in to its nearest, and nothing of the world left after leaving.
#include "screens/setup/preview.h"

#include <gtest/gtest.h>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "ai/gunai.h"
#include "general/frametim.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "screens/setup/missetup.h"
#include "support/golden.h"
#include "support/shell.h"

namespace {

class PreviewTest : public testshell::ShellTest {
protected:
    void SetUp() override {
        driveD = BRV_BINARY_DIR "/demo/cd";  // the landscape's code tables
        ShellTest::SetUp();
        InitShapesModule();
        InitImageMapModule();
        g_PreviewSheet = NewPreviewSheet;
        Fresh();
    }
    // The shape clock, the frame time and the eye as the program starts
    // them: the camera glides from where the eye last was, and animated
    // parts follow the shape clock.
    static void Fresh() {
        g_ShapeInterpreter.ticks = 0;
        g_FrameTimer.frameTicks = 0;
        ViewSelector& v = g_ViewSelector;
        v.x = v.y = v.z = 0;
        v.heading = v.pitch = v.roll = 0;
        v.wantedHeading = v.wantedPitch = v.wantedRoll = 0;
    }
    void TearDown() override {
        ClearTree();
        g_PreviewSheet = nullptr;
        DoneImageMapModule();
        DoneShapesModule();
        ShellTest::TearDown();
    }
};

TEST_F(PreviewTest, TheModelTurnsAloneAndTheWorldGoesWithTheSheet) {
    FillRows();
    Career(0);
    g_Career.live.SetI16(career::kPlayerSlot, 0);
    SectorGrid flightGrid;
    GunList flightGuns(&flightGrid);  // a flight's guns, as the set-up may find them
    Start(NewMissionSetupSheet);
    RunFrames(2);
    auto* s = dynamic_cast<MissionSetupSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    auto* p = dynamic_cast<PreviewSheet*>(s->firstChild);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->backgroundPicture, 0x65BA);
    EXPECT_EQ(g_FrameTimer.pauseFlag, 1);
    EXPECT_EQ(GroundAltitude::groundStreaming, 1);  // the world is loaded: the window holds
    EXPECT_EQ(g_GunList, nullptr);                  // no gun aims at the model
    Aircraft* own = g_ViewSelector.GetOwnItem();
    ASSERT_NE(own, nullptr);
    const int32_t x = own->x, y = own->y, z = own->z;
    // The camera closes in to the nearest distance and stays there (the
    // sheet loop leaves the frame time as the flight last set it).
    g_FrameTimer.frameTicks = 16;
    int frames = 0;
    int32_t last = g_ViewSelector.camera.distance;
    for (; frames < 5000 && g_ViewSelector.camera.distance > missetup::kNearest; ++frames) {
        RunFrames(1);
        ASSERT_LE(g_ViewSelector.camera.distance, last);
        last = g_ViewSelector.camera.distance;
    }
    RunFrames(20);
    EXPECT_EQ(g_ViewSelector.camera.distance, missetup::kNearest);
    EXPECT_EQ(own->x, x);
    EXPECT_EQ(own->y, y);
    EXPECT_EQ(own->z, z);
    // A value shows on the model in the next frame.
    s->values[0] = 5;
    s->values[5] = 2;
    RunFrames(1);
    auto* item = static_cast<ShapeItem*>(own);
    ASSERT_NE(item->animData, nullptr);
    EXPECT_EQ(item->animData[preview::kFirstVariableByte], 5);
    EXPECT_EQ(item->animData[preview::kFirstVariableByte + 5], 2);
    // The aircraft button: another shape, the same values.
    UiElement* aircraft = nullptr;
    for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
        if (e->x == 23560 && e->y == 520) aircraft = e;
    ASSERT_NE(aircraft, nullptr);
    aircraft->Press(s, aircraft);
    RunFrames(2);
    // Leaving (with nothing changed, so without a question) frees the world.
    s->LoadValues(g_MissionSetup.currentSlot);
    s->aircraftType = g_Career.live.FlightPlan().AircraftType();
    MissionSetupSheet::Leave(s, nullptr);
    RunFrames(3);
    EXPECT_EQ(dynamic_cast<MissionSetupSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_FrameTimer.pauseFlag, 0);
    EXPECT_EQ(GroundAltitude::sectorGrid, nullptr);
    EXPECT_EQ(g_MovementLists.currentGrid, nullptr);
    EXPECT_EQ(g_FrameRenderer.grid, nullptr);
    EXPECT_EQ(g_ViewSelector.GetOwnItem(), nullptr);
    EXPECT_EQ(g_FlightModel.player, nullptr);
}

// Every value row sets a part of the demo aircraft: a step up on any row
// changes the model on the screen (the camera held where it stands).
TEST_F(PreviewTest, EveryRowChangesTheModel) {
    Career(0);
    g_Career.live.SetI16(career::kPlayerSlot, 0);
    Start(NewMissionSetupSheet);
    auto* s = dynamic_cast<MissionSetupSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    RunFrames(20);   // the camera backs off to its start
    auto plain = [&] {
        for (int32_t& v : s->values) v = 0;
        g_FrameTimer.frameTicks = 0;
        RunFrames(2);
        return ScreenChecksum();
    };
    const uint32_t none = plain();
    ASSERT_EQ(plain(), none) << "the picture holds still";
    for (int row = 0; row < missetup::kValues; ++row) {
        SCOPED_TRACE(row);
        plain();
        int pressed = 0;
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if (e->Press == MissionSetupSheet::ValueUp && static_cast<SetupElement*>(e)->number == row) {
                e->Press(s, e);
                ++pressed;
            }
        ASSERT_EQ(pressed, 1);
        g_FrameTimer.frameTicks = 0;
        RunFrames(2);
        EXPECT_NE(ScreenChecksum(), none);
    }
}

// Golden images, with the camera where the set-up starts it (closed in to
// the nearest distance the camera stands inside the model): the set-up
// itself, after two aircraft presses, with the question box open over
// dimmed buttons, in game mode 6, and with the first three rows' colours
// on the model.
TEST_F(PreviewTest, TheSetUpLooksAsItDid) {
    struct Case {
        const char* golden;
        int mode;
        int aircraftPresses;
        bool question;
        bool colours;
    };
    const Case cases[] = {{"missetup_start", 0, 0, false, false},
                          {"missetup_aircraft", 0, 2, false, false},
                          {"missetup_question", 0, 0, true, false},
                          {"missetup_mode6", 6, 0, false, false},
                          {"missetup_colours", 0, 0, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        Fresh();
        Career(k.mode);
        g_Career.live.SetI16(career::kPlayerSlot, 0);
        Start(NewMissionSetupSheet);
        auto* s = dynamic_cast<MissionSetupSheet*>(TopSheet);
        ASSERT_NE(s, nullptr);
        g_FrameTimer.frameTicks = 0;  // the camera stays at its start
        for (int n = 0; n < k.aircraftPresses; ++n) MissionSetupSheet::NextAircraftType(s, nullptr);
        if (k.colours) {  // the demo aircraft's fuselage, tail and propeller rows
            s->values[4] = 2;
            s->values[0] = 4;
            s->values[1] = 2;
        }
        if (k.question) {
            s->values[0] = (s->values[0] + 1) % 8;
            MissionSetupSheet::NextPilot(s, nullptr);
        }
        RunFrames(3);
        testgolden::Check(k.golden);
    }
}

}  // namespace
