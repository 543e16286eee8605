// The demo's installed game on C: and its disc on D:, started once for
// every benchmark of the process that reads the demo data.
#pragma once
#include "3d/shapes.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "support/fmfree.h"

namespace benchdemo {

inline void StartDemo() {
    if (g_ScreenRecord != nullptr) return;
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
inline void StopDemo() {
    testfiles::ReleaseFileManager();
    DoneFileManModule();
    delete g_ScreenRecord;
    g_ScreenRecord = nullptr;
}

}  // namespace benchdemo
