// The install program.
#include <span>

#include "general/main.h"
#include "general/modules.h"
#include "platform/startup.h"
#include "ui/forms.h"

namespace {
// The install program's own modules, in link order.
const Module* const kInstallModules = nullptr;
}  // namespace

int main(int argc, char** argv) {
    if (!platform::PowerOn()) return 1;
    StartModules(std::span<const Module>(kInstallModules, 0));
    // The install and sound configuration sheets are not part of the
    // program yet: the first frame makes no root sheet and the program ends.
    PendingRootFactory = NoNextSheet;
    return RunMain(argc, argv);
}
