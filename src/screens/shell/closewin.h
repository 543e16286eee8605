// Closing the window. The game ends as Quit ends it (the settings saved);
// while a career has work that no save holds, it first asks Quit's
// question, over whatever screen is in front: the shell and every frame
// opened from it, the maps, the options, the set-up screens, the reports
// and a flight, which stands still under it. On the career set-up it asks
// once the pilot's name has been typed. A yes quits; a no leaves the
// screen as it was.
#pragma once
#include "ui/closeask.h"

// The game's way of answering the window's close.
CloseAsking GameCloseAsking();
