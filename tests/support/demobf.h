// A fixture over the demo tree the build writes: the machine with its game
// and CD drives, the file manager and the shapes, the first default career
// and a fixed seed; a test loads battlefields into its grid, and Clean
// frees what they made.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "files/fileman.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "support/demodisk.h"
#include "support/fatal.h"
#include "support/files.h"

namespace testbf {

class DemoWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::ReleaseFileManager();
        testsupport::ResetDemoMachine();
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(g_FileManager.Init());
        testing::internal::GetCapturedStdout();
        InitShapesModule();
        saved_ = g_Career.live;
        savedMode_ = g_GameMode;
        aircraftType_ = GetGlobal(kGlobalAircraftType);
        SetGlobal(kGlobalAircraftType, 0);
        // The first default career: three flights of six, the player leading.
        CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes);
        g_Maths.RestoreRandomTable();
    }
    void TearDown() override {
        Clean();
        SetGlobal(kGlobalAircraftType, aircraftType_);
        g_ShapeManager.holds = 0;
        DoneShapesModule();
        g_Career.live = saved_;
        g_GameMode = savedMode_;
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        platform::TheMachine().SetExitRoutine(nullptr);
    }
    void Clean() {
        g_BattleField.FreeTriggers();
        g_BattleField.FreeRoutes();
        g_BattleField.FreeFlightLog();
        g_BattleField.Reset();
        grid_.DeleteAllItems();
        g_FlightModel.player = nullptr;
        g_ViewSelector.ownItem = nullptr;
        g_ViewSelector.followed = nullptr;  // the view followed the player into the world
        SetPlayerAircraft(nullptr);
    }

    SectorGrid grid_;
    CareerRecord saved_;
    uint8_t savedMode_ = 0;
    int32_t aircraftType_ = 0;
};

}  // namespace testbf
