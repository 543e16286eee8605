// Powers the machine on for a program: reads the machine's settings from the
// environment and resets the machine with the clock its backend needs.
#pragma once

namespace platform {

// Returns false (after a line on standard error) when a setting is malformed.
bool PowerOn();

}  // namespace platform
