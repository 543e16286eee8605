// The install program's hooks into the engine. It draws no world: it sets
// no world caches (the engine's empty ones free nothing, so an allocation
// that the file cache cannot make room for ends instead of being retried
// for ever) and no equate tables, and its world tick does nothing.
#include "general/frametim.h"
#include "install/firstsht.h"

namespace {
// The steps of a world tick: nothing in the install program polls it, and
// each step does nothing.
WorldTickSteps g_InstallTickSteps;
}  // namespace

void InitInstallHooks() { SetWorldTickSteps(&g_InstallTickSteps); }
