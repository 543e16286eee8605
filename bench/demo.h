// The demo's installed game on C: and its disc on D:, with the file system,
// a screen record and the shapes, over the game globals as the program
// starts them. A benchmark that reads the demo data starts it and gives it
// all back at its end (Demo), so that every benchmark runs alone or after
// any other, in one process.
#pragma once
#include "3d/shapes.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "support/fmfree.h"
#include "support/fresh.h"

namespace benchdemo {

inline void StartDemo() {
    testfresh::FreshGlobals();
    platform::MachineSettings settings;
    settings.drives[2] = BRV_BINARY_DIR "/demo/game";
    settings.drives[3] = BRV_BINARY_DIR "/demo/cd";
    settings.cdLetter = 'D';
    platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
    InitFileManModule();
    g_ScreenRecord = new ScreenRecord;
    g_FileManager.Init();
    InitShapesModule();
}

// Everything StartDemo made given back, so the next benchmark starts clean.
// The screen record goes first: its fonts hold pieces of the file cache.
inline void StopDemo() {
    delete g_ScreenRecord;
    g_ScreenRecord = nullptr;
    DoneShapesModule();
    testfiles::ReleaseFileManager();
    DoneFileManModule();
}

// The demo for as long as a benchmark runs.
struct Demo {
    Demo() { StartDemo(); }
    ~Demo() { StopDemo(); }
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;
};

}  // namespace benchdemo
