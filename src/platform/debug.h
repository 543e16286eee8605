// Debugger breakpoints of the fatal path: no-ops unless a debugger is attached.
#pragma once

namespace platform {
void DebuggerBreak();
// Whether DebuggerBreak looks for a debugger at all (on from the start). A
// fuzz target turns it off: there a fatal report is an input's clean end,
// thousands a second, never a place to stop.
void SetDebuggerBreaks(bool on);
}
