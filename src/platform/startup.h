// Powers the machine on for a program: reads the machine's settings from the
// environment and resets the machine with the clock its backend needs.
#pragma once

namespace platform {

// Returns false (after a line on standard error) when a setting is malformed.
bool PowerOn();

// A power-switch signal that came before PowerOn installed the machine's
// handlers presses the switch now (platform/early.cpp). Only the programs
// call it: it links the early catch into them alone.
void PressEarlySwitch();

}  // namespace platform
