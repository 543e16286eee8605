// The sound driver settings files, DIG.INI and MDI.INI, as the sound
// configuration writes them.
#pragma once
#include "install/drvcat.h"

// Writes the file for a choice: a temporary beside the target, checked
// through its close, then put in the target's place in one step. False (the
// old file as it was, no temporary left) when anything failed.
bool WriteDriverIni(const DriverEntry* entry, const char* path);
// Saves both kinds: the file of a kind with a current choice is written, of
// a kind without one deleted. Both temporaries are written before either
// replaces its file. False when a file could not be written or an existing
// one could not be deleted.
bool SaveDriverChoices();
