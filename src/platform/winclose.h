// Closing the window: the program's routine may ask the player first.
#pragma once
#include <functional>

namespace platform {

// The routine says whether the program will ask first (true: the program
// goes on and asks); without one, or when it does not ask, the program
// ends as if the machine were switched off. A machine reset forgets it.
void SetWindowCloseRoutine(std::function<bool()> routine);
// What closing the window does (the sdl backend's close event).
void RequestWindowClose();

}  // namespace platform
