// The install program.
#include <span>

#include "general/main.h"
#include "general/modules.h"
#include "platform/startup.h"

namespace {
// The install program's own modules, in link order.
const Module* const kInstallModules = nullptr;
}  // namespace

int main(int argc, char** argv) {
    if (!platform::PowerOn()) return 1;
    StartModules(std::span<const Module>(kInstallModules, 0));
    return RunMain(argc, argv);
}
