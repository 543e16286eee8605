// The movers by movecode. A movecode without a mover leaves its item where
// it is. The movers of take-off and landing, ground vehicles, damaged
// aircraft, attacks, escorts and air combat join this table with their own
// modules; the transient movers join the transient table likewise.
#include "3d/items.h"
#include "3d/transite.h"
#include "movecode/aicombat.h"
#include "movecode/airfield.h"
#include "movecode/automove.h"
#include "movecode/manoeuvr.h"
#include "movecode/convoy.h"
#include "movecode/movelist.h"

namespace {

void Route(MobileItem* item, SectorGrid*) { FollowRoute(item); }
void Transit(MobileItem* item, SectorGrid*) { LevelTransit(item); }
void Column(MobileItem* item, SectorGrid*) { GroundConvoy(item); }
void Airborne(MobileItem* item, SectorGrid*) { TakeOff(item); }
void Land(MobileItem* item, SectorGrid*) { LandingMove(item); }
// Only transients are walked through the transient table.
void Lifetime(MobileItem* item, SectorGrid*) { g_TransientManager.MoveLifetime(static_cast<TransientItem*>(item)); }

}  // namespace

// Movecodes 4, 8, 9, 11-14, 16 and 53-55 move aircraft only.
MoverEntry g_Movers[kMovecodes] = {
    {Route, false},    // 0 route following
    {nullptr, false},  // 1 stopped for good
    {nullptr, false},  // 2
    {Transit, false},  // 3 level transit
    {Airborne, true},  // 4 take-off
    {Column, false},    // 5 ground vehicle on its route
    {Route, false},    // 6 formation keeping
    {nullptr, false},  // 7 falling wreck
    {nullptr, true},   // 8 the player's climb-out
    {nullptr, true},   // 9 going down out of control
    {nullptr, false},  // 10
    {FullModelCombat, true},  // 11 full flight model
    {nullptr, true},   // 12 running out on the ground
    {nullptr, true},   // 13 tipping over
    {nullptr, true},   // 14 bombing run
    {nullptr, false},  // 15
    {nullptr, true},   // 16 ground attack
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},  // 17-35
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},          // 36-52
    {nullptr, true},   // 53 escort and interception
    {Land, true},      // 54 landing
    {AirCombatMove, true},  // 55 air combat
    {}, {}, {}, {}, {}, {}, {}, {},                                              // 56-63
};

// Movecodes 22-24: a lifetime counted down (following the launcher, or
// cut short when the list is crowded, or ended at once).
Mover g_TransientMovers[kMovecodes] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 0-10
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 11-21
    Lifetime, Lifetime, Lifetime,                                                                      // 22-24
};
