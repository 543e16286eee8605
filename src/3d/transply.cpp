// The player's aircraft in the world tick: its guns fire while the fire
// control is held and its bombs drop on the bomb control; then it is
// tested against the items near it, and a collision damages both sides.
#include <algorithm>
#include <cstdint>

#include "3d/3dcom.h"
#include "3d/collide.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "H/codes.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "H/shots.h"
#include "H/wrap.h"
#include "bfields/persons.h"
#include "general/comms.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "hardware/miles.h"
#include "movecode/movelist.h"

namespace {

using movecode::kClimbOut;
using transient::kDamagedBits;
constexpr uint8_t kGunKind = 0;         // launcher kind 0x0N: a gun
using shots::kBulletShape;
constexpr uint32_t kFiringByte = 112;  // bit 0: the guns are firing
constexpr uint8_t kFiringBit = 0x01;
constexpr uint32_t kGunStateByte = 95;  // cleared when a gun reloads or runs dry

using option::kLimitedAmmo;
// Option set B, bit 1: with it clear, Collide never tests the player's aircraft against anything.
constexpr uint16_t kCollisions = 0x02;

constexpr int32_t kDryGunSample = 0x7437;
constexpr int32_t kDryGunVolume = 42;
constexpr int32_t kAllDrySample = 0x7439;
constexpr int32_t kAllDryVolume = 64;
constexpr int32_t kAllDryTune = 0x730D;
constexpr int32_t kCrashTune = 0x731F;

// A hit shape of this type is deadly, just as another aircraft is, so Collide skips the blow and
// destroys the player outright.
constexpr uint16_t kLethalShapeType = 8;
using transient::kLogCreated;
// Logged on the new flight-log entry right after kLogCreated, so a deadly collision adds two
// events to one entry.
constexpr uint8_t kLogCollision = 16;
constexpr int32_t kCollisionEvent = 1;

// Both helpers report false when there is no keyboard handler, so the weapons tick then neither
// fires nor drops bombs.
bool KeyHit(int code) { return g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyHit(code); }
bool KeyDown(int code) { return g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyDown(code); }

// Only bit 0 of the firing byte changes; the byte's other bits keep their values.
void SetFiring(ShapeItem* a, bool on) {
    StateView s = ItemState(a);
    const uint8_t b = s.U8(kFiringByte);
    s.Set8(kFiringByte, static_cast<uint8_t>(on ? b | kFiringBit : b & ~kFiringBit));
}

// The trigger pressed: dry guns click and reload; with every gun dry the
// pilot hears it. No shot leaves in this tick.
void TriggerPressed(TransientManager& m, Aircraft* a) {
    StateView s = ItemState(a);
    bool anyLoaded = false;
    for (int32_t n = 0; n < anim::kSlotCount; ++n) {
        int32_t x, y, z;
        uint8_t* slot = g_ShapeInterpreter.LauncherWorldPos(a, kGunKind, n, x, y, z);
        if (slot == nullptr) continue;
        StateView gun{slot, anim::kSlotSize};
        if (gun.U16(anim::kSlotRounds) != 0) {
            anyLoaded = true;
            continue;
        }
        g_SoundManager.PlaySample(kDryGunSample, a, kDryGunVolume);
        // A dry gun gets slot word A set to 1 and clears the gun-state byte; loaded guns are only
        // counted.
        gun.Set16(anim::kSlotWordA, 1);
        s.Set8(kGunStateByte, 0);
    }
    if (!anyLoaded) {
        g_SoundManager.PlaySample(kAllDrySample, a, kAllDryVolume);
        g_SoundManager.PlayTune(kAllDryTune, kTuneVolume, kTuneFade);
        s.Set8(kGunStateByte, 0);
        SetFiring(a, false);
    }
    // The delay starts at a full interval, so holding the trigger waits that long before the first
    // volley.
    a->gunDelay = m.gunInterval;
}

void Volley(TransientManager& m, Aircraft* a, SectorGrid* grid) {
    // Rounds are spent by every other aircraft, but by the player only under the limited-ammo
    // option.
    const bool counts = a != PlayerAircraft() || (g_Settings.optionSetB & kLimitedAmmo) != 0;
    for (int32_t n = 0; n < anim::kSlotCount; ++n) {
        int32_t x, y, z;
        uint8_t* slot = g_ShapeInterpreter.LauncherWorldPos(a, kGunKind, n, x, y, z);
        if (slot == nullptr) continue;
        StateView gun{slot, anim::kSlotSize};
        const uint16_t rounds = gun.U16(anim::kSlotRounds);
        if (rounds == 0) {
            SetFiring(a, false);
            continue;
        }
        m.GunSound(a);
        // A launch is sent only when SpawnBullet pushed a new item onto the head of the transient
        // list; a head that did not change means no bullet was made.
        TransientItem* head = g_MovementLists.transientList;
        m.SpawnBullet(a, grid, kBulletShape, x, y, z);
        if (g_MovementLists.transientList != head) Comms().SendLaunch(g_MovementLists.transientList);
        SetFiring(a, true);
        // The rounds here are never 0, because an empty gun is skipped above, so the count cannot
        // wrap.
        if (counts) gun.Set16(anim::kSlotRounds, static_cast<uint16_t>(rounds - 1));
    }
}

Aircraft* AircraftOf(Item* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}

}  // namespace

void TransientManager::PlayerWeaponsTick(Aircraft* a, SectorGrid* grid) {
    // A missing aircraft, one on the climb-out movecode, or one with any damaged bit set in state
    // byte 0 neither fires nor bombs.
    if (a == nullptr || a->Movecode() == kClimbOut || (ItemState(a).U8(0) & kDamagedBits) != 0) return;
    if (KeyHit(flightkey::kBomb)) BombRelease(a, grid);
    // A fresh trigger press only runs TriggerPressed; the volleys come on later ticks while the
    // control stays held.
    if (KeyHit(flightkey::kGuns)) {
        TriggerPressed(*this, a);
        return;
    }
    // A burst still running keeps firing after the control is released, until burstCounter reaches
    // 0.
    if (!KeyDown(flightkey::kGuns) && burstCounter == 0) {
        a->gunDelay = 0;
        SetFiring(a, false);
        return;
    }
    // The delay drops by 3 each tick. With an interval of 9, the values run 6, 3, 0 and then -3,
    // so the volley comes on the fourth tick and the delay goes back to 9.
    a->gunDelay = wrap::S16(a->gunDelay - 3);
    if (a->gunDelay >= 0) return;
    a->gunDelay = gunInterval;
    Volley(*this, a, grid);
    if (burstCounter > 0) --burstCounter;
}

// --- Collision --------------------------------------------------------------------------------

namespace {

void LogCollision() {
    auto* entry = new FlightLogEntry{};
    entry->kind = FlightLogEntry::kNoSide;
    entry->next = g_BattleField.flightLog;
    g_BattleField.flightLog = entry;
    g_BattleField.LogEvent(entry, 0, kLogCreated);
    g_BattleField.LogEvent(entry, 0, kLogCollision);
}

// The blow of shape s on the player's shape: its strength times its size
// over the player's size. A player shape of size 0 counts as size 1.
int32_t Blow(int16_t s, int16_t own) {
    // The floor of 1 keeps the division defined. For example, strength 100 and radius 50 against
    // an own radius of 200 gives 100*16*50/(16*200) = 25.
    const int64_t size = std::max<int64_t>(1, g_ShapeManager.GetShape(own)->Radius());
    const int64_t g = int64_t{g_ShapeManager.ShapeStrength(s)} * 16 * g_ShapeManager.GetShape(s)->Radius() / (16 * size);
    return static_cast<int32_t>(std::min<int64_t>(g, INT32_MAX));
}

void Collide(TransientManager& m) {
    Aircraft* p = AircraftOf(PlayerAircraft());
    SectorGrid* grid = g_MovementLists.currentGrid;
    if (p == nullptr || grid == nullptr) return;
    // There is no test while the player is already destroyed or while time is accelerated.
    if ((g_Settings.optionSetB & kCollisions) == 0 || p->Destroyed() || g_FrameTimer.accelerateFlag != 0) return;
    Vector3 contact{};
    int32_t part = -1;
    ShapeItem* hit = HitTest(p, contact, part);
    if (hit == nullptr) return;
    Comms().SendItemEvent(p, 0, kCollisionEvent, 0);
    int16_t s = hit->shape;
    // When GetGroupPart gives no part, s goes back to the hit item's own shape.
    if (part >= 0) {
        int32_t x, y, z;
        if (g_ShapeInterpreter.GetGroupPart(hit, part, s, x, y, z) == nullptr) s = hit->shape;
    }
    const bool deadly = hit->TypeCode() == item_type::kAircraft ||
                        g_ShapeManager.GetShape(s)->ShapeType() == kLethalShapeType;
    const int32_t g = deadly ? 0 : Blow(s, p->shape);
    // A survivable blow is one no greater than the player's own shape strength; a blow of 25
    // against strength 20 is lethal.
    const bool lethal = deadly || g_ShapeManager.ShapeStrength(p->shape) < g;
    if (lethal) {
        // The death view gets kind 2 for a deadly collision and kind 1 for a blow that is too
        // strong.
        g_ViewSelector.StartDeathView(deadly ? 2 : 1);
        g_SoundManager.PlayTune(kCrashTune, kTuneVolume, kTuneFade);
        m.DestroyItem(p, grid, TransientManager::kWholeItem, nullptr, true);
    } else {
        // A blow the aircraft survives damages a part, as a hit would.
        m.DamageParts(p, grid, false, hit, false);
    }
    if (deadly) LogCollision();
    const int32_t at[3] = {contact.x, contact.y, contact.z};
    // The hit item is destroyed in every case, at the hit part and the contact point.
    m.DestroyItem(hit, grid, part, at, true);
    // A deadly collision (g is 0) or a blow equal to the speed stops the aircraft. Otherwise the
    // speed drops by g, with 0 as the floor: 300 less 25 gives 275.
    if (g == 0 || p->speed == g) p->speed = 0;
    else p->speed = wrap::S16(std::max(0, p->speed - g));
}

}  // namespace

void TransientManager::PlayerCollisionTick() {
    const uint8_t kept = g_Settings.objectDetail;  // the bullet target-size byte
    // The byte is 0 only while Collide runs, and the user's value is put back afterwards.
    g_Settings.objectDetail = 0;
    Collide(*this);
    g_Settings.objectDetail = kept;
}
