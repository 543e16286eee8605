// The game's steps of a world tick: the landscape streamer reads its next
// record first, then the simulation steps follow as they come.
#include "3d/wtsteps.h"

#include "3d/lstream.h"
#include "general/frametim.h"

namespace {

class GameTickSteps : public WorldTickSteps {
public:
    void StreamLandscapeTick() override { g_LandscapeStreamer.StreamLandscapeTick(); }
};

GameTickSteps g_GameTickSteps;

}  // namespace

void InitWorldStepsModule() { SetWorldTickSteps(&g_GameTickSteps); }

void DoneWorldStepsModule() { SetWorldTickSteps(nullptr); }
