// The game program brv.
#include <span>

#include "3d/imagemap.h"
#include "3d/lstream.h"
#include "3d/meshgen.h"
#include "3d/shapes.h"
#include "3d/wtsteps.h"
#include "bfields/equates.h"
#include "movecode/aicombat.h"
#include "general/main.h"
#include "general/modules.h"
#include "platform/startup.h"
#include "screens/maps/fltmap.h"
#include "screens/shell/video.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace {
// The game's own modules (3D world, simulation, screens), in link order.
const Module kGameModules[] = {
    {"equates", InitEquatesModule, nullptr},
    {"shapes", InitShapesModule, DoneShapesModule},
    {"imagemap", InitImageMapModule, DoneImageMapModule},
    {"meshgen", InitMeshGenModule, DoneMeshGenModule},
    {"savegame", SettingsModuleInit, nullptr},
    {"lstream", InitLStreamModule, DoneLStreamModule},
    {"wtsteps", InitWorldStepsModule, DoneWorldStepsModule},
    {"fltmap", InitFlightMapModule, nullptr},
    {"aicombat", InitAirCombatModule, nullptr},
};
}  // namespace

int main(int argc, char** argv) {
    if (!platform::PowerOn()) return 1;
    StartModules(kGameModules);
    PendingRootFactory = FirstScreen;
    return RunMain(argc, argv);
}
