/*
 * Stops the process under a debugger on the fatal path. DebuggerBreak reads the TracerPid line of
 * /proc/self/status and raises SIGTRAP only when that number is non-zero and the switch that
 * SetDebuggerBreaks sets is on.
 */
#include "platform/debug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool g_breaks = true;

bool DebuggerAttached() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // Any non-zero tracer process number means some process is tracing this one.
            attached = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

}  // namespace

void DebuggerBreak() {
    if (g_breaks && DebuggerAttached()) std::raise(SIGTRAP);
}

void SetDebuggerBreaks(bool on) { g_breaks = on; }

}  // namespace platform
