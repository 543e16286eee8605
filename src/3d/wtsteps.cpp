// The game's steps of a world tick: the landscape streamer reads its next
// record first, then the simulation steps follow as they come.
#include "3d/wtsteps.h"

#include "3d/lstream.h"
#include "3d/transite.h"
#include "ai/gunai.h"
#include "ai/msgai.h"
#include "general/frametim.h"
#include "movecode/damaged.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"

namespace {

// Each override forwards one world-tick step to its game module, handing the movement lists'
// current grid to the steps that need one.
class GameTickSteps : public WorldTickSteps {
public:
    void StreamLandscapeTick() override { g_LandscapeStreamer.StreamLandscapeTick(); }
    void ScanSightings() override { KnownAircraftTable::ScanSightings(); }
    void MoveMobileItems() override { ::MoveMobileItems(g_MovementLists.currentGrid); }
    void MoveTransientItems() override { ::MoveTransientItems(g_MovementLists.currentGrid); }
    void GunTick() override {
        if (g_GunList != nullptr) g_GunList->GunTick();
    }
    // The flight model's grid is set before Tick so the tick works on the same grid as the movers.
    void FlightModelTick() override {
        g_FlightModel.grid = g_MovementLists.currentGrid;
        g_FlightModel.Tick();
    }
    // The end check follows the collision step, so a collision in this tick can end the flight.
    void PlayerCollisionTick() override {
        g_TransientManager.PlayerCollisionTick();
        EndIfPlayerDown();
    }
    void PlayerWeaponsTick() override {
        g_TransientManager.PlayerWeaponsTick(g_FlightModel.player, g_MovementLists.currentGrid);
    }
};

GameTickSteps g_GameTickSteps;

}  // namespace

// Registers the single instance; DoneWorldStepsModule clears the registration with nullptr.
void InitWorldStepsModule() { SetWorldTickSteps(&g_GameTickSteps); }

void DoneWorldStepsModule() { SetWorldTickSteps(nullptr); }
