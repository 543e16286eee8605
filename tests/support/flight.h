// Test support for flights: a prepared mission flown in the flight sheet
// on the demo data, as the quick missions start one (game mode 5, mode 5's
// default record, a quick-mission entry, the mission preparation and an
// undamaged world), or a campaign's first mission (record A, the counter's
// entry). Keys go through the machine's keyboard controller and the stick
// through its game port, so the flight reads them as it does in play.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "3d/imagemap.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/meshgen.h"
#include "3d/shapes.h"
#include "3d/wtsteps.h"
#include "bfields/career.h"
#include "bfields/equates.h"
#include "bfields/globals.h"
#include "bfields/missions.h"
#include "bfields/savegame.h"
#include "movecode/aicombat.h"
#include "platform/gameport.h"
#include "platform/kbdctrl.h"
#include "screens/flight/endflt.h"
#include "screens/flight/flight.h"
#include "screens/maps/fltmap.h"
#include "screens/setup/quickmis.h"
#include "screens/shell/uigen.h"
#include "support/flyprep.h"
#include "support/shell.h"

namespace testflight {

inline constexpr platform::Nanos kMillisecond = 1'000'000;

class FlightTest : public testshell::ShellTest {
protected:
    void SetUp() override {
        driveD = BRV_BINARY_DIR "/demo/cd";  // the landscape's code tables
        ShellTest::SetUp();
        InitEquatesModule();
        InitShapesModule();
        InitImageMapModule();
        InitMeshGenModule();
        InitLStreamModule();
        InitWorldStepsModule();
        InitFlightMapModule();
        // The game starts this one too: without it the air fighting pulled
        // no wing angle at all, or whatever an earlier test left.
        InitAirCombatModule();
        savedFrames = g_FlightFrames;
        savedEvaluate = g_EvaluateMission;
        // No screen follows a flight here (so the run ends with it) unless
        // a test puts one in.
        std::copy(std::begin(g_NextRoots), std::end(g_NextRoots), std::begin(savedNextRoots));
        std::fill(std::begin(g_NextRoots), std::end(g_NextRoots), nullptr);
        g_FlightSheet = NewFlightSheet;
        g_Settings.panelMode = 3;
        g_Settings.flightScreenWidth = 640;
        g_Settings.firstUnitDivisor = 3048;
        g_Settings.secondUnitDivisor = 447;
        // The tint counters live from program start: each test starts anew.
        std::fill(std::begin(g_LandscapeRenderer.tintCounters), std::end(g_LandscapeRenderer.tintCounters), 0);
    }
    void TearDown() override {
        ClearTree();
        g_FlightFrames = savedFrames;
        g_EvaluateMission = savedEvaluate;
        std::copy(std::begin(savedNextRoots), std::end(savedNextRoots), std::begin(g_NextRoots));
        g_FlightSheet = nullptr;
        DoneAirCombatModule();
        DoneWorldStepsModule();
        DoneLStreamModule();
        DoneMeshGenModule();
        DoneImageMapModule();
        DoneShapesModule();
        ShellTest::TearDown();
    }

    // A quick mission's flight as the next root, built by the next frame.
    FlightSheet* FlyQuick(int entry = 0) {
        PrepareQuickFlight(entry);
        Start(NewFlightSheet);
        return Flight();
    }
    static FlightSheet* Flight() { return dynamic_cast<FlightSheet*>(TopSheet); }

    // A key through the keyboard controller: down now, up after `hold`.
    void Press(uint16_t key, platform::Nanos hold = 40 * kMillisecond) {
        platform::KeyboardController& k = platform::TheKeyboardController();
        const platform::Nanos now = platform::TheMachine().Now();
        k.KeyAt(now, key, true);
        k.KeyAt(now + hold, key, false);
    }
    // A key with a modifier held around it.
    void PressWith(uint16_t modifier, uint16_t key) {
        platform::KeyboardController& k = platform::TheKeyboardController();
        const platform::Nanos now = platform::TheMachine().Now();
        k.KeyAt(now, modifier, true);
        k.KeyAt(now + kMillisecond, key, true);
        k.KeyAt(now + 20 * kMillisecond, key, false);
        k.KeyAt(now + 30 * kMillisecond, modifier, false);
    }
    static void Stick(int axis, int32_t position) { platform::TheGamePort().SetAxis(axis, position); }

    FlightFrameTable savedFrames{};
    void (*savedEvaluate)() = nullptr;
    SheetFactory savedNextRoots[kNextRoots]{};
};

}  // namespace testflight
