// The movers by movecode. A movecode without a mover leaves its item where
// it is. The movers of take-off and landing, ground vehicles, damaged
// aircraft, attacks, escorts and air combat join this table with their own
// modules; the transient movers join the transient table likewise.
#include "3d/items.h"
#include "3d/transite.h"
#include "3d/transmov.h"
#include "movecode/aicombat.h"
#include "movecode/airfield.h"
#include "movecode/attack.h"
#include "movecode/automove.h"
#include "movecode/manoeuvr.h"
#include "movecode/convoy.h"
#include "movecode/damaged.h"
#include "movecode/escort.h"
#include "movecode/movelist.h"

namespace {

void Route(MobileItem* item, SectorGrid*) { FollowRoute(item); }
void Transit(MobileItem* item, SectorGrid*) { LevelTransit(item); }
void Column(MobileItem* item, SectorGrid*) { GroundConvoy(item); }
void Airborne(MobileItem* item, SectorGrid*) { TakeOff(item); }
void Land(MobileItem* item, SectorGrid*) { LandingMove(item); }
void ClimbOut(MobileItem* item, SectorGrid*) { PlayerClimbOut(item); }
void Descent(MobileItem* item, SectorGrid*) { DamagedDescent(item); }
void Rollout(MobileItem* item, SectorGrid*) { RunOut(item); }
void Tip(MobileItem* item, SectorGrid*) { TipOver(item); }
void Bombing(MobileItem* item, SectorGrid*) { BombingRun(item); }
void Strafing(MobileItem* item, SectorGrid*) { GroundAttack(item); }
void Escort(MobileItem* item, SectorGrid*) { EscortMove(item); }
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
    {transmove::FallingWreck, false},  // 7 falling wreck
    {ClimbOut, true},  // 8 the player's climb-out
    {Descent, true},   // 9 going down out of control
    {nullptr, false},  // 10
    {FullModelCombat, true},  // 11 full flight model
    {Rollout, true},   // 12 running out on the ground
    {Tip, true},       // 13 tipping over
    {Bombing, true},   // 14 bombing run
    {nullptr, false},  // 15
    {Strafing, true},  // 16 ground attack
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},  // 17-35
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},          // 36-52
    {Escort, true},    // 53 escort and interception
    {Land, true},      // 54 landing
    {AirCombatMove, true},  // 55 air combat
    {}, {}, {}, {}, {}, {}, {}, {},                                              // 56-63
};

// Movecodes 22-24: a lifetime counted down (following the launcher, or
// cut short when the list is crowded, or ended at once).
Mover g_TransientMovers[kMovecodes] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 0-10
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 11-19
    transmove::Smoke,           // 20 smoke
    transmove::Flash,           // 21 flash
    Lifetime, Lifetime, Lifetime,  // 22-24
    transmove::Bullet,          // 25 bullet
    transmove::PartWreck,       // 26 part wreck
    transmove::MarkerSmoke,     // 27 marker smoke
    transmove::RisingPuff,      // 28 rising puff
    transmove::WreckSmoke,      // 29 wreck smoke
    transmove::DebrisPuff,      // 30 debris and fire puffs
    transmove::JitterSmoke,     // 31 jittering smoke
    transmove::Runner,          // 32 running soldier
    transmove::FallingBomb,     // 33 falling bomb
    transmove::DelayedBurst,    // 34 delayed burst
    transmove::MarkerA,         // 35 attached marker A
    transmove::FlakBurst,       // 36 flak burst
    transmove::Splinter,        // 37 splinter
    transmove::Follower,        // 38 follower
    transmove::SmokeFollower,   // 39 smoking follower
    transmove::FireFollower,    // 40 burning follower
    transmove::Spark,           // 41 spark or salvo bomb
    transmove::Bomb,            // 42 bomb
    nullptr,                    // 43 stays
    transmove::TrailPuff,       // 44 trail puff
    transmove::Explosion,       // 45 explosion
    transmove::MarkerFollower,  // 46 marker-following smoke
    transmove::GroundFlash,     // 47 ground flash
    transmove::FlakShell,       // 48 flak shell
    nullptr,                    // 49 stays
    transmove::Debris,          // 50 debris
    transmove::SmokeColumn,     // 51 smoke column
    transmove::Explosion,       // 52 explosion following its launcher
};
