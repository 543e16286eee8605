/*
 * Builds the game's side of start-up. GameModules hands out a fixed table of the game's modules
 * for StartModules. Each module has a start function, and most also have a stop function.
 * RegisterGameHooks installs one cache object and the game's equate tables and close-asking
 * handler. The cache object forwards each of the engine's world-cache calls to the game's
 * landscape streamer, shape manager, image-map cache or polygon renderer.
 */
#include "brv/gamemods.h"

#include "3d/imagemap.h"
#include "3d/lstream.h"
#include "3d/meshgen.h"
#include "3d/shapes.h"
#include "3d/wtsteps.h"
#include "3d/polyren.h"
#include "bfields/equates.h"
#include "files/wcaches.h"
#include "movecode/aicombat.h"
#include "screens/maps/fltmap.h"
#include "screens/shell/closewin.h"
#include "text/textref.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace {

// A null stop function means the module has nothing to undo when the modules stop.
const Module kGameModules[] = {
    {"equates", InitEquatesModule, nullptr},
    {"shapes", InitShapesModule, DoneShapesModule},
    {"imagemap", InitImageMapModule, DoneImageMapModule},
    {"meshgen", InitMeshGenModule, DoneMeshGenModule},
    {"settings", SettingsModuleInit, nullptr},
    {"lstream", InitLStreamModule, DoneLStreamModule},
    {"wtsteps", InitWorldStepsModule, DoneWorldStepsModule},
    {"fltmap", InitFlightMapModule, nullptr},
    {"aicombat", InitAirCombatModule, nullptr},
};

class GameCaches final : public WorldCaches {
public:
    bool PurgeLandscape(bool oneLevel) override { return g_LandscapeStreamer.PurgeBlocks(oneLevel); }
    void FreeShapes() override { g_ShapeManager.FreeAll(); }
    void FreeImageMaps() override { g_ImageMapCache.FreeAll(); }
    const uint8_t* ImageMap(int32_t number, int32_t noParser) override {
        return g_ImageMapCache.GetImageMap(number, noParser);
    }
    void FreeRasterBuffer() override { g_PolygonRenderer.FreeBuffer(); }
    LoadParser ShapeParser() override { return &ShapeManager::FixupShape; }
};

// One static instance lives for the whole program, so the pointer handed to SetWorldCaches stays
// valid.
GameCaches g_GameCaches;

}  // namespace

std::span<const Module> GameModules() { return kGameModules; }

void RegisterGameHooks() {
    SetWorldCaches(&g_GameCaches);
    SetEquateTables(GameEquateTables());
    UseCloseAsking(GameCloseAsking());
}
