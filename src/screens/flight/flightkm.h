// The flight key map: the key codes of the 3D flight view, installed with
// KeyboardHandler::SetKeyMap whenever the 3D view takes the keyboard.
#pragma once
#include "general/keyboard.h"

// Ended by a record with scan code 0.
extern const KeyMapEntry kFlightKeyMap[];
// The limit the flight screens pass with it: the end record decides.
inline constexpr int kFlightKeyMapLimit = 1000;
