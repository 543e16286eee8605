// The movers of the transient items and of the falling wreck. Each world
// tick a transient's lifetime runs down by 3; a transient that finds it at
// 0 ends, with its final effect where it has one. The movers move their
// item under gravity and drag, keep it on or above the ground, emit
// further effects, test bullets and bombs for hits and kill what is done.
//
// A transient's speed word is its speed over the ground: spawners give
// both speed words one value, and a bullet carries its muzzle speed there.
#include "3d/transmov.h"

#include <algorithm>
#include <cstdint>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/collide.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "H/acparts.h"
#include "H/codes.h"
#include "H/shots.h"
#include "H/wrap.h"
#include "ai/gunai.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/doserror.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/flightmd.h"

namespace {

// Passed with kLineBulletShape to FatalLine when Bullet finds a shape outside 0 to
// kMaxBulletShape; a shape of exactly 200 still passes.
constexpr char kLocation[] = "C:3d\\transite.cpp";
constexpr int kLineBulletShape = 3171;
constexpr int16_t kMaxBulletShape = 200;
using transient::kTickUnits;
// Passed as the loop count of each looped sample that Looped starts.
constexpr int32_t kLoopForever = 0;

// Bullet spawns no ground flash at its contact point when the struck item has this shape.
constexpr int16_t kNoFlashShape = 190;
using shots::kBombShape;
using shots::kSpentShape;
constexpr int16_t kRisingPuffShape = 29;
constexpr int16_t kClimbingPuffShape = 30;
constexpr int16_t kSparkShape = 37;
constexpr int16_t kFirePuffShape = 111;
// Debris of this shape bounces back up from the ground; any other debris comes to rest.
constexpr int16_t kBouncingShape = 112;
// DebrisPuff only lets puffs of this shape or above fall, and they end silently on the ground;
// lower shapes tumble and thud.
constexpr int16_t kBurningPuffs = 115;
constexpr int16_t kGlowingPuff = 119;
// MarkerFollower only follows its launcher, without sound or puffs, while the launcher has this
// shape.
constexpr int16_t kMarkerShape = 191;
// FallingWreck turns shape 128 into 39 on landing and leaves 39 alone from then on; MarkerSmoke
// emits nothing while following a 128 or 129, and an Explosion ends with wreck fire at a 129
// launcher.
constexpr int16_t kWreckShape = 128;
constexpr int16_t kBurningShape = 129;
constexpr int16_t kBurntWreck = 39;
// FlakBurst's final flash is shape 117 or 118, since R() >> 15 is 0 or 1.
constexpr int16_t kFlakFlash = 117;

// kSmokeLoop serves WreckSmoke, JitterSmoke and SmokeFollower; kFireLoop serves MarkerFollower,
// FireFollower, Explosion and the falling wreck.
constexpr int32_t kSmokeLoop = 0x7444;
constexpr int32_t kFireLoop = 0x7445;
using transient::kFireSamples;
constexpr int32_t kLandingSample = 0x745D;
constexpr int32_t kThudSample = 0x745B;
constexpr int32_t kWhistleSample = 0x743A;
constexpr int32_t kShriekSample = 58;
using transient::kDebrisSamples;
// SmokeColumn adds R() >> 14 (0 to 3) to pick one of four consecutive samples.
constexpr int32_t kCracklingSamples = 0x7414;
using transient::kExplosionSamples;
// Runner adds R() >> 15 (0 or 1) and plays the call at kCallVolume.
constexpr int32_t kCallSamples = 0x742B;
constexpr int32_t kCallVolume = 64;

// InEyeCone compares a signed 16-bit heading difference with this, so it accepts a quarter of the
// 16-bit angle range on either side of the eye's heading.
constexpr int32_t kEyeCone = 16384;
// Bomb and DelayedBurst show the full explosion only within this range of the eye; farther away
// they just flash the screen.
constexpr int32_t kNearRange = 110000;
constexpr int32_t kShakeRange = 10000;
// A falling bomb explodes once it is no more than 100 above the ground under it.
constexpr int32_t kBombClearance = 100;
// ClimbingPuff starts its puff this far above the emitter.
constexpr int32_t kPuffRise = 500;
// FallingWreck rolls d * 1092 / 10 per tick; for example, d = 2 gives 218.
constexpr int32_t kRollPerDamage = 1092;
// PartWreck turns each selected axis by this much per tick.
constexpr uint16_t kWreckTurn = 192;
// Runner's heading jitter is Scaled(10922, 16) - 5461 each tick.
constexpr int32_t kRunnerTurn = 5461;
constexpr int16_t kRunnerSpeed = 30;
// A runner that seeks a marker part slows within this horizontal range of it and stops within
// kRunnerThere.
constexpr int32_t kRunnerNear = 2000;
constexpr int32_t kRunnerThere = 200;

using movecode::kStopped;

uint16_t R() { return g_Maths.Random(); }
int32_t Scaled(int32_t n, unsigned shift) { return g_Maths.RandomScaled(n, shift); }

TransientItem* T(MobileItem* item) { return static_cast<TransientItem*>(item); }
TransientManager& M() { return g_TransientManager; }

// OnGround counts a height equal to the ground as on it; NotBelowGround lifts the item up to the
// ground and never lowers it.
int32_t Ground(const Item* item) { return g_LandscapeRenderer.GroundHeightUnder(item); }
bool OnGround(const Item* item) { return item->y <= Ground(item); }
void NotBelowGround(Item* item) { item->y = std::max(item->y, Ground(item)); }

// The counter is the 16-bit word at index 1 of the item's state; StepCounter raises it by one up
// to `most`, so with most 3 it goes 0, 1, 2, 3, 3.
uint16_t Counter(const ShapeItem* item) { return ItemState(item).U16(1); }
void SetCounter(const ShapeItem* item, int32_t v) { ItemState(item).Set16(1, wrap::U16(v)); }
void StepCounter(const ShapeItem* item, int32_t most) { SetCounter(item, std::min<int32_t>(Counter(item) + 1, most)); }

// The transient's tick count since it was made runs with its lifetime.
bool EveryNth(const TransientItem* t, int32_t n) { return (t->lifetime / kTickUnits) % n == 0; }

// The looped sound of a transient starts once; its kill releases it.
void Looped(TransientItem* t, int32_t sample) {
    // spare[0] records that the loop has started, so later ticks start no second loop.
    if (t->spare[0] != 0) return;
    t->spare[0] = 1;
    g_SoundManager.PlayLoopedSample(sample, t, kFullVolume, kLoopForever);
}

// Counts the lifetime down; false when it had run out (the caller ends).
bool LifeLeft(TransientItem* t) {
    // Worked case: lifetime 100 goes 97, 94, ..., 1, then 0 through the clamp, so it returns true
    // for 34 ticks and false on the 35th.
    if (t->lifetime <= 0) return false;
    t->lifetime = std::max(0, t->lifetime - kTickUnits);
    return true;
}

// Both speed words get the same value, wrapped to 16 bits, as the spawners set them.
void SetSpeed(MovingItem* m, int32_t speed) {
    m->speed = wrap::S16(speed);
    m->horizontalSpeed = m->speed;
}

void CopyPosition(Item* to, const Item* from, int32_t dx = 0, int32_t dy = 0, int32_t dz = 0) {
    to->x = wrap::Add32(from->x, dx);
    to->y = wrap::Add32(from->y, dy);
    to->z = wrap::Add32(from->z, dz);
}

// Whether a place lies in front of the eye (within 16384 of its heading)
// and how far it is.
bool InEyeCone(const Item* at) {
    // Only the heading of the vector from the eye to the place is used here.
    const RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(at->x, g_ViewSelector.x),
                                                   wrap::Sub32(at->y, g_ViewSelector.y),
                                                   wrap::Sub32(at->z, g_ViewSelector.z));
    // The cast to int16_t makes the difference signed, so a heading just left of the eye's comes
    // out as a small negative number instead of a value near 65535.
    const int32_t off = static_cast<int16_t>(wrap::Sub16(r.heading, g_ViewSelector.heading));
    return off > -kEyeCone && off < kEyeCone;
}
int32_t EyeRange(const Item* at) {
    return Maths::FastLength3D(wrap::Sub32(at->x, g_ViewSelector.x), wrap::Sub32(at->y, g_ViewSelector.y),
                               wrap::Sub32(at->z, g_ViewSelector.z));
}
void ScreenFlash() {
    g_FrameRenderer.flags |= FrameRenderer::kFlashBit;
    g_FrameRenderer.ResetPalette(false);
}

// A puff that climbs away from a fire: shape 29 or 30, movecode 20.
void ClimbingPuff(TransientItem* t, SectorGrid* grid, int16_t shape) {
    // A lifetime of 100 gives 34 ticks; the pool may be full, and then no puff is made.
    TransientItem* p = M().NewTransient(t, shape, 100, 20);
    if (p == nullptr) return;
    // The puff is raised 500, aimed straight up with a random heading, given a vertical speed of
    // 400 plus a random share of up to 200, and given a slow ground speed.
    p->y = wrap::Add32(p->y, kPuffRise);
    p->pitch = kStraightUp;
    p->heading = R();
    p->vy = wrap::S16(400 + Scaled(200, 16));
    SetSpeed(p, Scaled(50, 16));
    // NewTransient links nothing into the grid, so each spawned transient needs this call to be
    // placed in a sector.
    if (grid != nullptr) grid->AddToSector(p);
}

// Restarts an emitter's parameter: the more transients live, the longer
// the wait.
int16_t EmitterWait(int32_t base) { return wrap::S16(base + M().liveCount / 16); }

// The parameter counts down by 3 per tick and the emitter fires at 0 or below; for example,
// EmitterWait(10) with 32 live gives 12, which goes 9, 6, 3, 0, so the emitter fires on the fourth
// tick.
bool EmitterDue(TransientItem* t) {
    t->parameter = wrap::S16(t->parameter - kTickUnits);
    return t->parameter <= 0;
}

// Takes a null transient from a full pool without linking anything.
void Link(TransientItem* t, SectorGrid* grid) {
    if (t != nullptr && grid != nullptr) grid->AddToSector(t);
}

// The hit of a bullet or bomb: the item struck, or null.
ShapeItem* Strike(TransientItem* t, Vector3& contact, int32_t& part) { return HitTest(t, contact, part); }

}  // namespace

namespace transmove {

// Pitch follows the path from the vertical and ground speeds; each tick moves 3/10 of each speed,
// and the ground step is split by the heading's sine into x and cosine into z over 32768; for
// example, speed 100 gives a step of 30. The 64-bit product keeps step times sine from
// overflowing.
void Move(MovingItem* m) {
    m->pitch = Maths::ArcTan(m->vy, m->speed);
    m->y = wrap::Add32(m->y, m->vy * 3 / 10);
    const int32_t step = m->speed * 3 / 10;
    const SinCosPair h = Maths::SinCos(m->heading);
    m->x = wrap::Add32(m->x, static_cast<int32_t>(int64_t{step} * h.sin / 32768));
    m->z = wrap::Add32(m->z, static_cast<int32_t>(int64_t{step} * h.cos / 32768));
    m->SetMoved(true);
}

// Gravity takes 2 off vy each tick. With a set, speed loses a * (speed * 3 / 4096), which
// truncates to 0 below 1366; for example, speed 2000 and a = 5 lose 5. With b set, vy loses b *
// (vy * 3 / 144), which always works against its sign: vy -300 and b = 5 gives -270. Below
// magnitude 48 it has no effect.
void Fall(MovingItem* m, int32_t a, int32_t b) {
    m->vy = wrap::S16(m->vy - 2);
    if (a != 0) SetSpeed(m, m->speed - a * (m->speed * 3 / 4096));
    if (b != 0) m->vy = wrap::S16(m->vy - b * (m->vy * 3 / 144));
    Move(m);
}

// --- Smoke, flashes and puffs -----------------------------------------------------------------

void Smoke(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    Fall(t, 5, 5);
    NotBelowGround(t);
    // The counter climbs to 3 and stays there.
    StepCounter(t, 3);
}

void Flash(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    Fall(t, 5, 5);
    NotBelowGround(t);
    // The counter runs 0 to 3; after 3 it restarts at 0 when the parameter is nonzero and holds at
    // 3 otherwise.
    if (Counter(t) <= 2) SetCounter(t, Counter(t) + 1);
    else if (t->parameter != 0) SetCounter(t, 0);
}

void RisingPuff(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    // Move overwrites pitch from the speeds, so it is saved and restored to keep the spawner's
    // pitch, such as straight up.
    const uint16_t pitch = t->pitch;
    Fall(t, 5, 5);
    t->pitch = pitch;
    // Strictly below the ground ends the puff; OnGround would also end it when exactly level with
    // the ground.
    if (t->y < Ground(t)) return M().Kill(t);
    // Every fourth tick the counter steps up to 7; from 5 on, the heading wanders by up to 1024
    // either way, and the puff ends when R() returns 32001 or more.
    if (!EveryNth(t, 4)) return;
    StepCounter(t, 7);
    if (Counter(t) < 5) return;
    t->heading = wrap::Add16(t->heading, Scaled(2048, 16) - 1024);
    if (R() >= 32001) M().Kill(t);
}

void TrailPuff(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    // Light drag with no vertical drag; the counter steps every fifth tick up to 7.
    Fall(t, 1, 0);
    if (EveryNth(t, 5)) StepCounter(t, 7);
}

void DebrisPuff(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    Fall(t, 1, 0);
    if (t->shape >= kBurningPuffs) {
        if (t->shape == kGlowingPuff) StepCounter(t, 7);
        if (OnGround(t)) M().Kill(t);
        return;
    }
    // Lower shapes tumble: roll turns by the parameter each tick and pitch by half of it; the
    // landing sound depends on whether the shape is kFirePuffShape.
    t->roll = wrap::Add16(t->roll, t->parameter);
    t->pitch = wrap::Add16(t->pitch, t->parameter / 2);
    if (!OnGround(t)) return;
    g_SoundManager.PlaySample(t->shape == kFirePuffShape ? kLandingSample : kThudSample, t, kFullVolume);
    M().Kill(t);
}

void Splinter(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    // No gravity and no drag, so a splinter flies straight at constant speeds until it is below
    // the ground.
    Move(t);
    if (t->y < Ground(t)) M().Kill(t);
}

void GroundFlash(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    NotBelowGround(t);
    // A pitch of 0 holds the flash as it is until its lifetime ends; otherwise the counter steps
    // each tick, or every third tick when roll is nonzero, and the flash ends at 6.
    if (t->pitch == 0) return;
    if (t->roll != 0 && !EveryNth(t, 3)) return;
    StepCounter(t, 6);
    if (Counter(t) >= 6) M().Kill(t);
}

// --- Emitters ---------------------------------------------------------------------------------

void MarkerSmoke(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    // A null followed item ends the emitter at once.
    if (!LifeLeft(t) || t->followed == nullptr) return M().Kill(t);
    CopyPosition(t, t->followed);
    const auto* followed = static_cast<const ShapeItem*>(t->followed);
    // The type check comes before any read of shape, which only shape items carry.
    if (t->followed->TypeCode() >= item_type::kShapeItem &&
        (followed->shape == kWreckShape || followed->shape == kBurningShape))
        return;
    if (!EmitterDue(t)) return;
    // The rising puff (movecode 28) lands within ±200 of the emitter in x and z.
    TransientItem* puff = M().NewTransient(t, kRisingPuffShape, 100, 28);
    if (puff != nullptr) {
        puff->x = wrap::Add32(puff->x, Scaled(400, 16) - 200);
        puff->z = wrap::Add32(puff->z, Scaled(400, 16) - 200);
        puff->heading = R();
        Link(puff, grid);
    }
    // A spark comes more rarely as the live count grows, and never once 256 or more transients
    // live.
    if (Scaled(256, 16) > M().liveCount) Link(M().NewTransient(t, kSparkShape, 50, 41), grid);
    // The wait here is liveCount / 16 alone; with 48 live it is 3, so the emitter fires again next
    // tick.
    t->parameter = EmitterWait(0);
}

void WreckSmoke(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    Looped(t, kSmokeLoop);
    if (!EmitterDue(t)) return;
    ClimbingPuff(t, grid, kClimbingPuffShape);
    t->parameter = EmitterWait(10);
}

void JitterSmoke(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    Looped(t, kSmokeLoop);
    if (!EmitterDue(t)) return;
    ClimbingPuff(t, grid, kRisingPuffShape);
    // The emitter itself wanders by up to ±32 in x and z after each puff.
    t->x = wrap::Add32(t->x, Scaled(64, 16) - 32);
    t->z = wrap::Add32(t->z, Scaled(64, 16) - 32);
    t->parameter = EmitterWait(10);
}

void MarkerFollower(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    if (!LifeLeft(t) || t->launcher == nullptr) return M().Kill(t);
    // The transient tracks its launcher rather than a followed item, and a null launcher ends it.
    CopyPosition(t, t->launcher);
    if (t->launcher->TypeCode() >= item_type::kShapeItem &&
        static_cast<const ShapeItem*>(t->launcher)->shape == kMarkerShape)
        return;
    Looped(t, kFireLoop);
    if (!EmitterDue(t)) return;
    ClimbingPuff(t, grid, kClimbingPuffShape);
    t->parameter = EmitterWait(10);
}

void SmokeColumn(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    if (LifeLeft(t)) {
        // The chance falls as the live count rises; from 346 live the threshold reaches 65536,
        // above any 16-bit value, so no spark is made.
        if (R() > 60000 + 16 * M().liveCount) {
            Link(M().NewTransient(t, kSparkShape, 500, 30), grid);
            g_SoundManager.PlaySample(kCracklingSamples + (R() >> 14), t, kFullVolume);
        }
        return;
    }
    // The end: the part the column stood on goes up, unless already gone.
    if (t->launcher != nullptr && t->launcher->TypeCode() >= item_type::kShapeItem) {
        auto* owner = static_cast<ShapeItem*>(t->launcher);
        int16_t shape;
        int32_t x, y, z;
        // A parameter of 255 names the whole item, using its animData and shape; any other value
        // selects a group part through GetGroupPart, which also reports that part's shape and
        // position.
        const int32_t part = t->parameter == 255 ? -1 : t->parameter;
        uint8_t* slice = part < 0 ? owner->animData : g_ShapeInterpreter.GetGroupPart(owner, part, shape, x, y, z);
        if (part < 0) shape = owner->shape;
        // Both damage bits set means the part is already destroyed, so it cannot blow up twice;
        // the bits are set before the explosion is spawned.
        if (slice != nullptr && (slice[0] & anim::kDamageMask) != anim::kDamageMask) {
            slice[0] = static_cast<uint8_t>(slice[0] | anim::kDamageMask);
            M().SpawnExplosion(t, grid, shape);
            g_SoundManager.PlaySample(kExplosionSamples + Scaled(3, 16), t, kFullVolume);
            // Three fire puffs follow, each with lifetime 300 and movecode 30.
            for (int k = 0; k < 3; ++k) Link(M().NewTransient(t, kFirePuffShape, 300, 30), grid);
        }
    }
    // The column is killed in every ending case, with or without the explosion.
    M().Kill(t);
}

// --- Followers --------------------------------------------------------------------------------

void Follower(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t) || t->followed == nullptr) return M().Kill(t);
    CopyPosition(t, t->followed);
    NotBelowGround(t);
}

void SmokeFollower(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t) || t->followed == nullptr) return M().Kill(t);
    // The smoke sits at a fixed offset of (-50, 30, 70) from the followed item.
    CopyPosition(t, t->followed, -50, 30, 70);
    NotBelowGround(t);
    Looped(t, kSmokeLoop);
}

void FireFollower(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t) || t->followed == nullptr) return M().Kill(t);
    CopyPosition(t, t->followed);
    NotBelowGround(t);
    Looped(t, kFireLoop);
}

void MarkerA(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    // Either the end of its lifetime or the loss of its followed item ends the marker, with a
    // debris sample and an explosion flash.
    if (LifeLeft(t) && t->followed != nullptr) {
        CopyPosition(t, t->followed);
        return;
    }
    g_SoundManager.PlaySample(kDebrisSamples + Scaled(5, 16), t, kFullVolume);
    M().SpawnExplosionFlash(t, grid);
    M().Kill(t);
}

// The push vector rides in the attitude fields.
void Explosion(MobileItem* item, SectorGrid* grid) {
    // heading, pitch and roll are read as signed 16-bit offsets from the launcher. At the end, a
    // launcher of shape 129 gets wreck fire spawned on it.
    TransientItem* t = T(item);
    if (!LifeLeft(t)) {
        auto* launcher = static_cast<ShapeItem*>(t->launcher);
        if (launcher != nullptr && launcher->TypeCode() >= item_type::kShapeItem && launcher->shape == kBurningShape)
            M().SpawnWreckFire(launcher, grid);
        return M().Kill(t);
    }
    Looped(t, kFireLoop);
    // Without a launcher the explosion stays where it was made.
    if (t->launcher != nullptr)
        CopyPosition(t, t->launcher, static_cast<int16_t>(t->heading), static_cast<int16_t>(t->pitch),
                     static_cast<int16_t>(t->roll));
    NotBelowGround(t);
    StepCounter(t, 7);
}

// --- Soldiers, debris and wrecks ---------------------------------------------------------------

void Runner(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    auto* goal = static_cast<ShapeItem*>(t->followed);
    // A lost or destroyed goal stops the runner, but it lives on until its lifetime ends.
    if (goal == nullptr || goal->Destroyed()) {
        SetSpeed(t, 0);
        return;
    }
    // Class flag 1, set on arrival, keeps the runner standing from then on.
    if (t->ClassFlag(1)) return;  // there
    if (t->speed == 0) SetSpeed(t, kRunnerSpeed);
    // With class flag 0 set, the runner turns to the nearest marker part of its goal and measures
    // the horizontal range only. Inside 2000 each tick cuts the speed to 3/4, with 5 as the least:
    // 30, 22, 16, 12, 9, 6, 5.
    if (t->ClassFlag(0)) {
        int32_t gx, gy, gz;
        uint16_t heading = t->heading;
        if (g_ShapeInterpreter.NearestMarkerPart(goal, t->x, t->y, t->z, gx, gy, gz, heading)) {
            const int32_t range = Maths::FastLength3D(wrap::Sub32(gx, t->x), 0, wrap::Sub32(gz, t->z));
            t->heading = heading;
            if (range < kRunnerThere) {
                t->SetClassFlag(1, true);
                SetSpeed(t, 0);
                return;
            }
            if (range < kRunnerNear) SetSpeed(t, std::max(5, t->speed * 3 / 4));
        }
    }
    // The random turn of ±5461 applies even after aiming at a marker.
    t->heading = wrap::Add16(t->heading, Scaled(2 * kRunnerTurn, 16) - kRunnerTurn);
    t->vy = 0;
    Move(t);
    // vy is zeroed before Move and the height is set to the ground after it, so the runner keeps
    // to the terrain.
    t->y = Ground(t);
    if (R() > 65000) g_SoundManager.PlaySample(kCallSamples + (R() >> 15), t, kCallVolume);
}

void PartWreck(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    // The parameter holds three 2-bit fields: bits 0-1 for roll, 2-3 for heading and 4-5 for
    // pitch; 1 adds 192 and 2 subtracts it. For example, 0x19 gives roll +192, heading -192 and
    // pitch +192.
    auto turn = [&](uint16_t& angle, int shift) {
        const int field = t->parameter >> shift & 3;
        if (field == 1) angle = wrap::Add16(angle, kWreckTurn);
        else if (field == 2) angle = wrap::Sub16(angle, kWreckTurn);
    };
    turn(t->roll, 0);
    turn(t->heading, 2);
    // Pitch is restored after Fall so that the tumble, not the flight path, sets it.
    const uint16_t pitch = t->pitch;
    Fall(t, 1, 1);
    t->pitch = pitch;
    turn(t->pitch, 4);
    if (OnGround(t)) M().Kill(t);
}

void Debris(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    Fall(t, 1, 0);
    if (!OnGround(t)) return;
    // Bouncing debris is set 50 above the ground with a new upward vy of at least 50, and its
    // counter cycles 0 to 3. Other debris rests, and its counter flips between 0 and 1 on each
    // tick it lands again.
    if (t->shape == kBouncingShape) {
        t->y = wrap::Add32(Ground(t), 50);
        t->vy = wrap::S16(50 + Scaled(100, 16));
        SetCounter(t, (Counter(t) + 1) & 3);
    } else {
        t->y = Ground(t);
        t->vy = 0;
        SetSpeed(t, 0);
        SetCounter(t, (Counter(t) + 1) & 1);
    }
}

// --- Bullets, bombs and shells ----------------------------------------------------------------

void Bullet(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    if (t->shape < 0 || t->shape > kMaxBulletShape) FatalLine(kLocation, kLineBulletShape);
    if (!LifeLeft(t)) return M().Kill(t);
    // Lifetime drops by 3, and 3 and 4 share no factor, so the test runs every fourth tick; for
    // example, from 60 it runs at 48, 36, 24, 12 and 0.
    if (t->lifetime % 4 == 0) {
        // On the ground the bullet is set to ground level with lifetime 0, so the next tick kills
        // it.
        if (OnGround(t)) {
            t->y = Ground(t);
            t->lifetime = 0;
            M().SpawnGunHitPuff(t, grid);
            return;
        }
        Vector3 contact{};
        int32_t part = -1;
        // A bullet whose state holds nonzero damage makes no hit test.
        ShapeItem* hit = ItemState(t).Damage() == 0 ? Strike(t, contact, part) : nullptr;
        if (hit != nullptr) {
            // The position is moved to the contact point so that the flash and the damage act
            // there, then restored.
            const int32_t x = t->x, y = t->y, z = t->z;
            t->x = contact.x;
            t->y = contact.y;
            t->z = contact.z;
            if (hit->shape != kNoFlashShape) M().SpawnGroundFlash(t, grid);
            M().DamageAircraft(hit, t, grid, part);
            t->x = x;
            t->y = y;
            t->z = z;
            // Lifetime 0 ends the bullet on the next tick; the return also skips this tick's Move.
            t->lifetime = 0;
            return;
        }
    }
    Move(t);
}

// The parameter holds the lifetime below which a bomb-shaped item starts its whistle.
void BombWhistle(TransientItem* t) {
    if (t->shape == kBombShape && t->lifetime < t->parameter)
        g_SoundManager.PlaySampleOnce(kWhistleSample, t, kFullVolume, kWhistleSample, kWhistleSample);
}

void FireSample(TransientItem* t) { g_SoundManager.PlaySample(kFireSamples + Scaled(3, 16), t, kFullVolume); }

void Spark(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    Fall(t, 1, 0);
    BombWhistle(t);
    if (!OnGround(t)) return;
    // Only a bomb-shaped spark plays the fire sample on landing.
    if (t->shape == kBombShape) FireSample(t);
    M().Kill(t);
}

// A bomb spent: it stays, still, as an invisible shape 53 until its life
// ends.
void Stop(TransientItem* t) {
    t->vx = t->vy = t->vz = 0;
    SetSpeed(t, 0);
}
void Spent(TransientItem* t) {
    t->shape = kSpentShape;
    Stop(t);
}

void Bomb(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    // A spent bomb sits still until LifeLeft ends it.
    if (t->shape == kSpentShape) return;
    Fall(t, 1, 0);
    BombWhistle(t);
    const int32_t ground = Ground(t);
    // The hit test runs every fourth tick, and only while the bomb is above the ground or still
    // rising.
    if (t->lifetime % 4 == 0 && (t->y > ground || t->vy > 0)) {
        Vector3 contact{};
        int32_t part = -1;
        if (ShapeItem* hit = Strike(t, contact, part)) {
            // It strikes as a bomb, stopped where it struck: the hit
            // effects know a bomb by its shape (a gun pit it breaks shows
            // a crater). Then it is spent.
            g_SoundManager.StopSample(kShriekSample, t);
            t->x = contact.x;
            t->y = contact.y;
            t->z = contact.z;
            Stop(t);
            FireSample(t);
            M().DamageAircraft(hit, t, grid, part);
            // A hit by the player's own bomb is logged to the battlefield.
            if (t->launcher != nullptr && t->launcher == PlayerAircraft()) g_BattleField.LogPlayerBombs(0, 1);
            t->shape = kSpentShape;
            return;
        }
    }
    // Above the clearance the bomb keeps falling. Near the ground a bomb shape spawns the big
    // explosion, other shapes in view and near spawn a flash and a fire puff, and anything else
    // flashes the screen; every case ends spent.
    if (t->y > wrap::Add32(ground, kBombClearance)) return;
    if (t->shape == kBombShape) {
        M().SpawnBigExplosion(t, grid);
    } else if (InEyeCone(t) && EyeRange(t) < kNearRange) {
        M().SpawnExplosionFlash(t, grid);
        M().SpawnFirePuff(t, grid);
    } else {
        ScreenFlash();
    }
    Spent(t);
}

void FallingBomb(MobileItem* item, SectorGrid*) {
    TransientItem* t = T(item);
    if (!LifeLeft(t)) return M().Kill(t);
    // A fast fall is clamped to vy -150 and moves with heavier drag (a = 5, b = 3); otherwise the
    // bomb takes only light horizontal drag.
    if (t->vy < -150) {
        t->vy = -150;
        Fall(t, 5, 3);
    } else {
        Fall(t, 1, 0);
    }
    if (OnGround(t)) M().Kill(t);
}

void DelayedBurst(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    // The launcher's state word at index 1 counts down by 3 per tick alongside the burst's
    // lifetime, floored at 0.
    if (t->launcher != nullptr && t->launcher->TypeCode() >= item_type::kShapeItem) {
        StateView s = ItemState(static_cast<ShapeItem*>(t->launcher));
        s.Set16(1, wrap::U16(std::max(0, s.I16(1) - kTickUnits)));
    }
    if (LifeLeft(t)) return;
    // The flash needs the eye cone; range alone decides between fire smoke and a screen flash.
    if (InEyeCone(t)) M().SpawnExplosionFlash(t, grid);
    if (EyeRange(t) < kNearRange) {
        M().SpawnFireSmoke(t, grid);
        g_SoundManager.PlaySample(kFireSamples + Scaled(3, 16), t, kFullVolume);
    } else {
        ScreenFlash();
    }
    M().Kill(t);
}

void FlakBurst(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    if (LifeLeft(t)) {
        // The burst moves only while its speed is positive; otherwise it hangs in place.
        if (t->speed > 0) Fall(t, 1, 0);
        return;
    }
    M().SpawnGroundFlash(t, grid, static_cast<int16_t>(kFlakFlash + (R() >> 15)));
    // The views have no camera shake: a burst within 10000 of the eye
    // shows as any other.
    (void)kShakeRange;
    M().Kill(t);
}

void FlakShell(MobileItem* item, SectorGrid* grid) {
    TransientItem* t = T(item);
    if (LifeLeft(t)) {
        Fall(t, 0, 0);
        // A shell on the ground that is no longer rising gets lifetime 0 and bursts on the next
        // tick.
        if (OnGround(t) && t->vy < 1) t->lifetime = 0;
        return;
    }
    // The gun list, when present, is warned before the flak bursts are spawned.
    if (g_GunList != nullptr) g_GunList->BurstWarning(t);
    M().SpawnFlakBursts(t, grid);
    M().Kill(t);
}

// --- The falling wreck ---------------------------------------------------------------------------

void FallingWreck(MobileItem* item, SectorGrid* grid) {
    // FallingWreck moves the item itself, not a transient, so it has no lifetime; shape 39 marks
    // it as finished.
    if (item->shape == kBurntWreck) return;
    if (!OnGround(item)) {
        Fall(item, 1, 0);
        const StateView s = ItemState(item);
        const uint32_t word = acpart::DamageWord(s.p, s.n);
        // The roll rate is states 0 plus 2 minus 4 minus 6 from the damage word; for example, 3,
        // 0, 1 and 0 give d = 2.
        const int32_t d = acpart::PartState(word, 0) + acpart::PartState(word, 2) - acpart::PartState(word, 4) -
                          acpart::PartState(word, 6);
        item->roll = wrap::Add16(item->roll, d * kRollPerDamage / 10);
        g_SoundManager.PlaySampleOnce(kFireLoop, item, kFullVolume, kFireLoop, kFireLoop);
        // The ground test is repeated after the move, so a wreck that lands this tick settles at
        // once.
        if (!OnGround(item)) return;
    }
    item->vx = item->vy = item->vz = 0;
    SetSpeed(item, 0);
    item->y = Ground(item);
    // Shape 128 becomes the burnt wreck with its attitude levelled; any other shape is stopped
    // through its movecode.
    if (item->shape == kWreckShape) {
        item->shape = kBurntWreck;
        item->pitch = 0;
        item->roll = 0;
    } else {
        item->SetMovecode(kStopped);  // a wreck of another shape lies still
    }
    // For the player the crash also silences the engine, locks the flight model, sets the end
    // reason and starts the death view.
    if (item == PlayerAircraft()) {
        g_SoundManager.StopEngineSound();
        g_FlightModel.SetMode(FlightModel::kLocked);
        SetGlobal(kGlobalFlightEndReason, kEndCrashed);
        g_ViewSelector.StartDeathView(1);
    }
    M().SpawnWreckFire(item, grid);
}

}  // namespace transmove
