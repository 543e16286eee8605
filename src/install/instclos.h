// Closing the install program's window: the program ends with the status
// it has come to, as its own ways out end it. While closing would lose
// what the player chose (a folder or size of an installation not yet
// copied, a copy under way, drivers OK has not saved, a choice being made)
// it asks first; a no leaves the sheet as it was.
#pragma once
#include "ui/closeask.h"

CloseAsking InstallCloseAsking();
