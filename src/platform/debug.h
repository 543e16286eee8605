// Debugger breakpoints of the fatal path: no-ops unless a debugger is attached.
#pragma once

namespace platform {
void DebuggerBreak();
}
