// The game's hooks, registered before main: linked into the programs that
// run the game's modules without the game's start-up (the test program, the
// benchmarks, the fuzz targets), so that they meet the engine as the game
// sets it up.
#include "brv/gamemods.h"

namespace {
[[maybe_unused]] const bool g_Registered = (RegisterGameHooks(), true);
}  // namespace
