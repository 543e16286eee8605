// Loaded careers: hostile bytes as a saved game's file, loaded by the file
// selectors' own load (the file read, the mode byte, the load check and the
// trial of the next mission) into the live career of a game started as the
// game starts (its modules, screen, sound, fonts and input devices), then
// read by what reads a loaded career: the front-end shell with its hub and
// status panel, each frame and panel it opens, the roots it switches to
// (the campaign map or the local map, the mission set-up, the flight plan,
// the skipped flight's campaign flow), a few frames each; then the
// mission's preparation, its world loaded as the flight sheet loads it,
// and the evaluation that ends a flight.
//
// The load refuses a damaged career by its file's name and goes on: a
// fatal report anywhere in the load (the check, the trial) or after the
// career loaded (a screen that stopped on a word the load let through) is
// a finding, reported with the report it gave.
//
// A fatal report deletes the screen record under the sheets, and the
// program would end there. So the report ends the input as the program's
// end would, without unwinding: the sheets are let go without their
// destructors (which would reach the deleted record), what they held goes
// back to the file cache, and the screen is made again.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/lstream.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "bfields/career.h"
#include "bfields/evaluate.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "bfields/savegame.h"
#include "brv/gamemods.h"
#include "files/fileman.h"
#include "fuzz/harness.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/main.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "movecode/aicombat.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "screens/maps/fltmap.h"
#include "screens/shell/filesel.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace {

constexpr platform::Nanos kFrameTime = 30'000'000;  // three timer ticks
// What the sheets of a stopped input keep is never given back: a machine
// with more memory than the default (BRV_MEMORY_MB) lets a long run go on.
constexpr std::size_t kMemory = std::size_t{1024} << 20;
constexpr int kShellFrames = 2;  // the hub, then the status panel queued
constexpr int kViewFrames = 3;
// The shell's states that open a frame of their own and a companion panel,
// each in the game modes whose hub opens it (any: -1): the mission choice
// and its pages are the second campaign's alone.
struct TourFrame {
    ShellState state;
    int mode;
};
constexpr TourFrame kFrames[] = {{ShellState::EventPager, -1},   {ShellState::Roster, -1},
                                 {ShellState::HotSpotMenu, -1},  {ShellState::MissionChoice, 1},
                                 {ShellState::MissionPage, 1},   {ShellState::Hub, -1}};
// Those that switch the root.
constexpr ShellState kRoots[] = {ShellState::CampaignMap, ShellState::MissionSetup, ShellState::FlightPlan,
                                 ShellState::SkipFlight};

// Where the input stands as a saved game's file.
constexpr char kCareerFile[] = "C:\\CAREER.SAV";

SettingsRecord g_StartSettings;
SectorGrid g_World;
std::jmp_buf g_Stopped;

[[noreturn]] void Stop(int) { std::longjmp(g_Stopped, 1); }

void NewScreen() {
    g_ScreenRecord = new ScreenRecord;
    VideoMode mode{g_GetSet.width, g_GetSet.height, g_GetSet.depth};
    g_ScreenRecord->Initialise(mode);
    LoadStartupFonts();
}

void StartGame() {
    fuzz::Start();
    platform::SetHeapLimit(kMemory);
    platform::TheMachine().SetExitRoutine(Stop);
    // The module start below installs the file manager's memory handler
    // again: the first one goes, or the two would call each other.
    DoneFileManModule();
    // Their teardowns run at exit, before the machine goes.
    StartModules(GameModules());
    delete g_ScreenRecord;
    g_ScreenRecord = nullptr;
    GetSet::StartUp(g_GetSet);
    LoadStartupFonts();
    StartInputDevices();
    LoadSettings();
    g_StartSettings = g_Settings;
}

// As the main loop runs its frames, without waiting for the timer.
void RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
        platform::TheMachine().Advance(kFrameTime);
        g_FrameTimer.frameBase = g_FrameTimer.tickCount - 3;
        RunSheetFrame(g_ScreenRecord);
    }
}

// Every sheet goes, queued ones included.
void ClearSheets() {
    Sheet* child = PendingChild;
    Sheet* closing = PendingClose;
    PendingChild = PendingParent = PendingClose = nullptr;
    PendingRootFactory = nullptr;
    delete child;
    if (closing != nullptr && !Sheet::InTree(closing, TopSheet)) delete closing;
    SheetPhase = 1;
    while (TopSheet != nullptr) delete TopSheet;
    SheetPhase = 0;
    delete PendingChild;
    PendingChild = PendingParent = PendingClose = nullptr;
}

// After a fatal report: the sheets are let go, what they held goes back
// to the file cache, and the screen record is made again.
void LetGo() {
    TopSheet = FocusSheet = PendingChild = PendingParent = PendingClose = nullptr;
    PendingRootFactory = nullptr;
    SheetPhase = 0;
    fuzz::ReleaseHeld();
    if (g_ScreenRecord == nullptr) NewScreen();
}

ShellSheet* OpenShell() {
    ClearSheets();
    PendingRootFactory = NewShellSheet;
    RunFrames(kShellFrames);
    return dynamic_cast<ShellSheet*>(TopSheet);
}

// The buttons of the shell's frames: the state written and the frame
// closed.
void Leave(ShellSheet* shell, ShellState state) {
    shell->state = static_cast<uint8_t>(state);
    if (shell->currentFrame != nullptr) shell->currentFrame->Close(shell::kRedrawParent);
    RunFrames(kViewFrames);
}

// One shell through the frames (each closes the one before), then a shell
// for each root.
void Tour() {
    OpenShell();
    for (const TourFrame& frame : kFrames) {
        if (frame.mode >= 0 && frame.mode != g_GameMode) continue;
        auto* shell = dynamic_cast<ShellSheet*>(TopSheet);
        if (shell == nullptr) return;
        Leave(shell, frame.state);
    }
    for (ShellState state : kRoots) {
        ShellSheet* shell = OpenShell();
        if (shell == nullptr) return;
        Leave(shell, state);
        RunFrames(kViewFrames);
    }
    ClearSheets();
}

// The flight sheet's set-up as far as the world, then the evaluation of
// its end.
void Fly() {
    CareerRecord& career = g_Career.live;
    PrepareMission();
    SetGlobal(kGlobalFlightEndReason, 0);
    ClearResultFlags(career);
    g_FlightModel.player = nullptr;
    SetGlobal(kGlobalAircraftType, career.FlightPlan().AircraftType());
    const int32_t start = career.CurrentMission() != nullptr ? career.MissionTime() : 0;
    g_FrameTimer.totalTicks = static_cast<uint32_t>(start) * 100u;
    GroundAltitude::groundStreaming = 0;
    g_BattleField.LoadMissionBattlefields(&g_World);
    g_FlightModel.grid = &g_World;
    GroundAltitude::SetSectorGrid(&g_World);
    g_MovementLists.currentGrid = &g_World;
    g_ShapeManager.LoadWantedShapes();
    g_World.EnsureAnimData();
    ClearResultFlags(career);
    ClearEventFlags(career);
    EvaluateMission();
}

// What the flight sheet's end takes down.
void Land() {
    g_ShapeManager.FreeAll();
    g_ImageMapCache.FreeAll();
    g_BattleField.FreeTriggers();
    g_BattleField.FreeRoutes();
    g_BattleField.FreeFlightLog();
    g_BattleField.Reset();
    g_World.DeleteAllItems();
    GroundAltitude::SetSectorGrid(nullptr);
    g_MovementLists.currentGrid = nullptr;
    g_FlightModel.grid = nullptr;
    g_BattleField.grid = nullptr;
    g_FlightModel.player = nullptr;
    g_ViewSelector.ownItem = nullptr;
    g_ViewSelector.followed = nullptr;
    SetPlayerAircraft(nullptr);
}

template <typename Body>
void Run(Body&& body) {
    if (setjmp(g_Stopped) == 0) body();
    else LetGo();
}

[[noreturn]] void Finding(const char* stage) {
    std::fprintf(stderr, "a saved career stopped the game in %s:\n%s\n", stage,
                 g_ErrorReporter.LastReport().output.c_str());
    std::abort();
}

// A career that stops the game: in its load, which refuses what it cannot
// take, or later, where the load let it through.
template <typename Body>
void RunLoaded(const char* stage, Body&& body) {
    if (setjmp(g_Stopped) == 0) {
        body();
        return;
    }
    Finding(stage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (StartGame(), true);
    (void)started;
    // Each input starts from the same settings and the same random numbers.
    g_Settings = g_StartSettings;
    g_Maths.RestoreRandomTable();
    bool loaded = false;
    fuzz::Plant(kCareerFile, data, size);
    RunLoaded("the load", [&] { loaded = LoadCareerFile(kCareerFile); });
    if (!loaded) return 0;
    g_Career.localMapVisited = 0;
    RunLoaded("the front end", Tour);
    ClearSheets();
    RunLoaded("the flight's preparation", Fly);
    Run(Land);
    return 0;
}
