// The stand-in machine over the demo tree the build writes: its game folder
// as drive C, its disc as drive D, on the virtual clock.
#pragma once

#include <filesystem>

#include "platform/machine.h"

namespace testsupport {

inline void ResetDemoMachine() {
    const std::filesystem::path demo = std::filesystem::path(BRV_BINARY_DIR) / "demo";
    platform::MachineSettings s;
    s.drives[2] = (demo / "game").string();
    s.drives[3] = (demo / "cd").string();
    s.cdLetter = 'D';
    platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
}

}  // namespace testsupport
