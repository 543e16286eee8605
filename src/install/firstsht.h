// The install program's start: its own modules and its first root sheet.
#pragma once
#include <span>

#include "general/modules.h"
#include "ui/forms.h"

// File 0 of directory 3: the DIR.DIR of base directory 3, which the disc's
// ROOTS.DIR leaves without a path.
inline constexpr uint16_t kBaseThreeDirDir = 0x0300;

// The first root-sheet factory: from here on an allocation that cannot be
// met gives null; then the install sheet when the program runs from the
// distribution disc, else the sound configuration.
Sheet* ChooseFirstSheet();
// True when the path of file 0x0300 is "dir.dir" (without regard to case).
bool RunsFromDisc();

// The install program's own modules, in link order.
std::span<const Module> InstallModules();
void InitInstallHooks();     // its world tick
void InitInstallGlobals();   // the game records the engine base names
void DoneInstallGlobals();   // and the sound configuration's model
