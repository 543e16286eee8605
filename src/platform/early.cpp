// The power switch from the program's first instruction. The host loads
// the programs' libraries before main (a few: those of the window, the
// sound and the videos are opened when first needed, hostlib.h): a SIGINT,
// SIGTERM or SIGHUP in that time would end the program by the signal. A program that asks for
// it (main calls PressEarlySwitch) notes such a signal from before its
// libraries' start-up code and presses the switch with it once the machine
// is on; test programs, which do not, keep the host's default.
#include "platform/startup.h"

#include <csignal>
#include <initializer_list>

namespace platform {
namespace {

volatile std::sig_atomic_t g_earlySignal = 0;

extern "C" void NoteEarlySignal(int signal) { g_earlySignal = signal; }

void CatchEarly(int, char**, char**) {
    struct sigaction action {};
    action.sa_handler = NoteEarlySignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Run by the host's loader before any library's start-up code.
[[gnu::section(".preinit_array"), gnu::used]] void (*kCatchEarly)(int, char**, char**) = CatchEarly;

}  // namespace

void PressEarlySwitch() {
    if (g_earlySignal != 0) std::raise(g_earlySignal);
}

}  // namespace platform
