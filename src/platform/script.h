// Scripted input for headless runs (BRV_SCRIPT): a text file of input
// events at times of the virtual clock, one per line; "#" starts a comment.
//
//   <milliseconds> key <key> press|release
//   <milliseconds> pointer <across> <down>
//   <milliseconds> button <1-3> press|release
//   <milliseconds> stick <axis 0-3> <position>
//   <milliseconds> stickbutton <1-4> press|release
//   <milliseconds> pad <1-14> press|release
//   <milliseconds> close
//
// <milliseconds> counts from power-on; <key> is a set-1 make code in
// hexadecimal, extended keys with their E0 prefix in front ("1c" Enter,
// "e01c" keypad Enter, "e048" the grey up arrow, "e037" Print Screen,
// "e11d" Pause). A pointer line moves the mouse by signed mickeys, across
// and down; button 1 is the left mouse button, 2 the right, 3 the middle.
// A stick line puts a joystick axis (0 and 1 the first stick across and
// down, 2 and 3 the second) at a position from -32768 to 32767, and
// plugs the joystick into the game port; a pad line plugs the digital pad
// in instead, its buttons numbered in the order the pad sends them. A close
// line closes the window, as the window's close button does.
//
// The script is a regular file of at most kLargestScript bytes; its text
// and its events are the machine's (host memory), and they are delivered
// in time order at a cost that grows with the log of their number.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kLargestScript = std::size_t{16} << 20;

// Reads the script and schedules its events on the machine; false with a
// message when the file cannot be read, is no regular file or is larger
// than kLargestScript, or naming the line that is wrong.
bool LoadScript(const std::string& path, std::string* error);
bool LoadScriptText(std::string_view text, std::string* error);

}  // namespace platform
