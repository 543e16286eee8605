// The install program's hooks into the engine. It draws no world: it sets
// no world caches (the engine's empty ones free nothing, so an allocation
// that the file cache cannot make room for ends instead of being retried
// for ever) and no equate tables, and its world tick does nothing. Closing
// its window asks first where the player's choices would be lost.
#include "general/frametim.h"
#include "install/firstsht.h"
#include "install/instclos.h"

namespace {
// The steps of a world tick: nothing in the install program polls it, and
// each step does nothing.
WorldTickSteps g_InstallTickSteps;
}  // namespace

void InitInstallHooks() {
    SetWorldTickSteps(&g_InstallTickSteps);
    UseCloseAsking(InstallCloseAsking());
}
