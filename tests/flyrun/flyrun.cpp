// flyrun: the game's start-up and main loop with a quick mission's flight
// as the first root, for a person to fly one without the screens before it.
//
//   flyrun [entry] [game arguments]
//
// The entry is a quick-mission number (default 0). In a window where there
// is a display; headless with BRV_BACKEND=headless, BRV_SCRIPT and
// BRV_SCREEN_OUT as for the game.
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "3d/imagemap.h"
#include "3d/lstream.h"
#include "3d/meshgen.h"
#include "3d/shapes.h"
#include "3d/wtsteps.h"
#include "bfields/equates.h"
#include "general/main.h"
#include "general/modules.h"
#include "platform/startup.h"
#include "support/flyprep.h"
#include "ui/flight.h"
#include "ui/fltmap.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace {
// The game's own modules, as the game starts them.
const Module kGameModules[] = {
    {"equates", InitEquatesModule, nullptr},
    {"shapes", InitShapesModule, DoneShapesModule},
    {"imagemap", InitImageMapModule, DoneImageMapModule},
    {"meshgen", InitMeshGenModule, DoneMeshGenModule},
    {"savegame", SettingsModuleInit, nullptr},
    {"lstream", InitLStreamModule, DoneLStreamModule},
    {"wtsteps", InitWorldStepsModule, DoneWorldStepsModule},
    {"fltmap", InitFlightMapModule, nullptr},
};

int g_entry = 0;

Sheet* FirstFlight() {
    LoadSettings();
    testflight::PrepareQuickFlight(g_entry);
    return NewFlightSheet();
}

bool IsNumber(const char* s) {
    if (*s == '\0') return false;
    for (; *s != '\0'; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    if (args.size() > 1 && IsNumber(args[1])) {
        g_entry = std::atoi(args[1]);
        args.erase(args.begin() + 1);
    }
    if (!platform::PowerOn()) return 1;
    StartModules(kGameModules);
    PendingRootFactory = FirstFlight;
    return RunMain(static_cast<int>(args.size()), args.data());
}
