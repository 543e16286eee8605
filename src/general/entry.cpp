// The game program brv.
#include <span>

#include "general/main.h"
#include "general/modules.h"
#include "platform/startup.h"

namespace {
// The game's own modules (3D world, simulation, screens), in link order.
const Module* const kGameModules = nullptr;
}  // namespace

int main(int argc, char** argv) {
    if (!platform::PowerOn()) return 1;
    StartModules(std::span<const Module>(kGameModules, 0));
    return RunMain(argc, argv);
}
