// Scripted input for headless runs (BRV_SCRIPT): a text file of input
// events at times of the virtual clock, one per line; "#" starts a comment.
//
//   <milliseconds> key <key> press|release
//
// <milliseconds> counts from power-on; <key> is a set-1 make code in
// hexadecimal, extended keys with their E0 prefix in front ("1c" Enter,
// "e01c" keypad Enter, "e048" the grey up arrow, "e037" Print Screen,
// "e11d" Pause).
#pragma once
#include <string>

namespace platform {

// Reads the script and schedules its events on the machine; false with a
// message naming the line when the file cannot be read or a line is wrong.
bool LoadScript(const std::string& path, std::string* error);
bool LoadScriptText(const std::string& text, std::string* error);

}  // namespace platform
