// The simulation tests' fixture: the demo's installed game and disc on
// drives C: and D:, its shapes, the first default career (three flights of
// six, the player leading), a fixed seed and a harness world; fatal
// reports throw. Battlefields a test writes are compiled by the data
// builder; golden traces live in tests/movecode/golden.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "3d/shapes.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "movecode/aicombat.h"
#include "support/demodisk.h"
#include "support/bfields.h"
#include "support/fatal.h"
#include "support/golden.h"
#include "support/files.h"
#include "support/simworld.h"

namespace testsim {

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::ReleaseFileManager();
        testsupport::ResetDemoMachine();
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(g_FileManager.Init());
        testing::internal::GetCapturedStdout();
        InitShapesModule();
        saved_ = g_Career.live;
        savedMode_ = g_GameMode;
        g_GameMode = 0;
        CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes);
        g_Maths.RestoreRandomTable();
        // The game's own options: the flight model reads them, and a test
        // before may have left others.
        g_Settings = SettingsRecord{};
        world = std::make_unique<SimWorld>();
    }
    void TearDown() override {
        // A test that starts the air fighting's module for its own
        // flight must not leave its pull limit to the next.
        DoneAirCombatModule();
        world.reset();
        g_FlightModel.ClearPlayer();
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
    // Loads the demo's area file (the home field, UID 50h), then a
    // battlefield from source.
    void LoadSource(const std::string& source) {
        world->LoadFile(testsim::kDemoAreaFile);
        world->AppendBytes(testbf::Compiled(source));
    }

    // The text compared with tests/movecode/golden/<name>.txt, or written there.
    static void CheckGolden(const std::string& name, const std::string& text) {
        testgolden::CheckFile(text, BRV_SOURCE_DIR "/tests/movecode/golden/" + name + ".txt");
    }

    std::unique_ptr<SimWorld> world;
    CareerRecord saved_;
    uint8_t savedMode_ = 0;
};

}  // namespace testsim
