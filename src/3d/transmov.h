// The movers of the transient items (movecodes 20-52, none for 43 and 49)
// and the falling wreck (movecode 7 of the mobile lists), as the movement
// dispatcher's tables call them.
#pragma once
#include <cstdint>

class MobileItem;
class MovingItem;
class SectorGrid;

namespace transmove {

// Shared by the movers: straight along the heading, under gravity and
// drag, and the ground under an item.
void Move(MovingItem* item);
void Fall(MovingItem* item, int32_t a, int32_t b);

void Smoke(MobileItem* item, SectorGrid* grid);            // 20
void Flash(MobileItem* item, SectorGrid* grid);            // 21
void Bullet(MobileItem* item, SectorGrid* grid);           // 25
void PartWreck(MobileItem* item, SectorGrid* grid);        // 26
void MarkerSmoke(MobileItem* item, SectorGrid* grid);      // 27
void RisingPuff(MobileItem* item, SectorGrid* grid);       // 28
void WreckSmoke(MobileItem* item, SectorGrid* grid);       // 29
void DebrisPuff(MobileItem* item, SectorGrid* grid);       // 30
void JitterSmoke(MobileItem* item, SectorGrid* grid);      // 31
void Runner(MobileItem* item, SectorGrid* grid);           // 32
void FallingBomb(MobileItem* item, SectorGrid* grid);      // 33
void DelayedBurst(MobileItem* item, SectorGrid* grid);     // 34
void MarkerA(MobileItem* item, SectorGrid* grid);          // 35
void FlakBurst(MobileItem* item, SectorGrid* grid);        // 36
void Splinter(MobileItem* item, SectorGrid* grid);         // 37
void Follower(MobileItem* item, SectorGrid* grid);         // 38
void SmokeFollower(MobileItem* item, SectorGrid* grid);    // 39
void FireFollower(MobileItem* item, SectorGrid* grid);     // 40
void Spark(MobileItem* item, SectorGrid* grid);            // 41
void Bomb(MobileItem* item, SectorGrid* grid);             // 42
void TrailPuff(MobileItem* item, SectorGrid* grid);        // 44
void Explosion(MobileItem* item, SectorGrid* grid);        // 45, 52
void MarkerFollower(MobileItem* item, SectorGrid* grid);   // 46
void GroundFlash(MobileItem* item, SectorGrid* grid);      // 47
void FlakShell(MobileItem* item, SectorGrid* grid);        // 48
void Debris(MobileItem* item, SectorGrid* grid);           // 50
void SmokeColumn(MobileItem* item, SectorGrid* grid);      // 51
void FallingWreck(MobileItem* item, SectorGrid* grid);     // 7

}  // namespace transmove
