/*
 * Powers the machine on. The settings come from the environment and the current folder and are
 * checked against the host's paths. They then set the heap limit and reset the machine, with the
 * host's clock for the sdl backend and a virtual clock for the others. Only the headless backend
 * gets a power-off watch and a script.
 */
#include "platform/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/heap.h"
#include "platform/hostview.h"
#include "platform/machine.h"
#include "platform/script.h"

namespace platform {

bool PowerOn() {
    std::error_code ec;
    // Because the error_code overload is used, a failing current_path gives an empty folder
    // instead of throwing.
    std::string folder = std::filesystem::current_path(ec).string();
    std::string error;
    MachineSettings s = ReadMachineSettings([](const char* n) -> const char* { return std::getenv(n); },
                                            folder, &error);
    if (!error.empty() || !CheckHostPaths(s, &error)) {
        std::fprintf(stderr, "machine: %s\n", error.c_str());
        return false;
    }
    SetHeapLimit(static_cast<std::size_t>(s.memoryMB) << 20);
    Machine::InstallPowerSwitch();
    TheMachine().Reset(s, s.backend == Backend::Sdl ? ClockKind::Host : ClockKind::Virtual);
    if (s.backend == Backend::Headless && s.powerOffSeconds > 0) Machine::WatchPowerOffTime(s.powerOffSeconds);
    AttachHostDisplay(s);
    if (s.backend == Backend::Headless && !s.script.empty() && !LoadScript(s.script, &error)) {
        std::fprintf(stderr, "machine: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
