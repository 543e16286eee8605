// The game records the engine base names, as the install program keeps
// them: they exist so that the engine's code runs; no installer code reads
// or writes them.
#include "H/settings.h"
#include "install/drvcat.h"
#include "install/firstsht.h"

void InitInstallGlobals() {
    // No input devices chosen, no option set.
    g_Settings = SettingsRecord{};
}

void DoneInstallGlobals() { ReleaseDriverModel(); }
