// The gun AI: the rings of guns and trigger items, and the service that
// turns a gun, leads its target and fires.
#include "ai/gunai.h"

#include <cstdint>

#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/transite.h"
#include "3d/world.h"
#include "H/angles.h"
#include "H/codes.h"
#include "ai/guntab.h"
#include "H/acparts.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "H/wrap.h"
#include "hardware/miles.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"

ItemRing::~ItemRing() {
    if (current == nullptr) return;
    Block* b = current->next;
    current->next = nullptr;
    while (b != nullptr) {
        Block* next = b->next;
        delete b;
        b = next;
    }
}

int ItemRing::FirstFree(const Block* b) {
    for (int i = 0; i < kBlockSlots; ++i)
        if (b->items[i] == nullptr) return i;
    return -1;
}

// From a random index between the first free one and the end, down to a
// free slot (the first free one at the latest).
void ItemRing::PutAtRandom(Block* b, Item* item, int a) {
    int i = a + static_cast<int>(uint32_t{g_Maths.Random()} * static_cast<uint32_t>(kBlockSlots - a) >> 16);
    while (b->items[i] != nullptr) --i;
    b->items[i] = item;
}

void ItemRing::Add(Item* item) {
    if (current != nullptr) {
        Block* b = current;
        do {
            int a = FirstFree(b);
            if (a >= 0) {
                current = b;
                PutAtRandom(b, item, a);
                return;
            }
            b = b->next;
        } while (b != current);
    }
    Block* fresh = new Block{};
    if (current == nullptr) {
        fresh->next = fresh;
    } else {
        fresh->next = current->next;
        current->next = fresh;
    }
    current = fresh;
    position = 0;
    fresh->items[g_Maths.Random() >> 12] = item;
}

bool ItemRing::Remove(Item* item) {
    if (current == nullptr) return false;
    Block* b = current;
    do {
        for (Item*& slot : b->items) {
            if (slot != item) continue;
            slot = nullptr;
            current = b;
            bool empty = true;
            for (Item* other : b->items) empty = empty && other == nullptr;
            if (empty && b->next != b) {
                Block* before = b;
                while (before->next != b) before = before->next;
                before->next = b->next;
                delete b;
                current = before;
                position = 0;
            }
            return true;
        }
        b = b->next;
    } while (b != current);
    return false;
}

bool ItemRing::Contains(const Item* item) const {
    if (current == nullptr) return false;
    const Block* b = current;
    do {
        for (const Item* slot : b->items)
            if (slot == item) return true;
        b = b->next;
    } while (b != current);
    return false;
}

// A ring that has never held an item counts its service position as one
// empty block would: the awake ring of a new flight moves on and wakes the
// sleeping guns before any of them is awake.
bool ItemRing::Advance() {
    if (++position < kBlockSlots) return false;
    position = 0;
    if (current != nullptr) current = current->next;
    return true;
}

int ItemRing::Blocks() const {
    if (current == nullptr) return 0;
    int n = 0;
    const Block* b = current;
    do {
        ++n;
        b = b->next;
    } while (b != current);
    return n;
}

int ItemRing::Count() const {
    if (current == nullptr) return 0;
    int n = 0;
    const Block* b = current;
    do {
        for (const Item* slot : b->items) n += slot != nullptr;
        b = b->next;
    } while (b != current);
    return n;
}

// --- The gun list ----------------------------------------------------------------------------


namespace {

constexpr uint8_t kTriggerStatic = item_type::kShapeItem;
constexpr uint8_t kTriggerMobile = item_type::kMobileItem;
constexpr int32_t kUnknownRange = 1000000;  // an item without a gun looks this far
constexpr uint8_t kGunKindMask = 0xF0;       // launcher kinds 0x20-0x2F are guns
constexpr uint8_t kGunKinds = 0x20;

bool IsShapeItem(const Item* item) { return item != nullptr && item->TypeCode() >= item_type::kShapeItem; }

// Intact items of another side than `side` within `range` of `at` in x and
// in z, of the gun type's target class: aircraft, ground units or the items
// of the rings.
template <typename Visit>
void ForCandidates(const GunList& list, uint8_t targetClass, uint8_t side, Visit visit) {
    auto walk = [&](MobileItem* m) {
        for (; m != nullptr; m = m->mobileLink)
            if (!m->Destroyed() && m->Side() != side && visit(m)) return true;
        return false;
    };
    if (targetClass == 1) {
        walk(g_MovementLists.aircraftList);
        return;
    }
    if (targetClass == 2) {
        walk(g_MovementLists.groundList);
        return;
    }
    for (const ItemRing* ring : {&list.awake, &list.sleeping}) {
        const ItemRing::Block* b = ring->current;
        if (b == nullptr) continue;
        do {
            for (Item* item : b->items) {
                if (!IsShapeItem(item) || item->Destroyed()) continue;
                const GunType* t = FirstGunType(static_cast<ShapeItem*>(item));
                if (t != nullptr && t->side != side && visit(item)) return;  // no gun: no candidate
            }
            b = b->next;
        } while (b != ring->current);
    }
}

bool WithinXZ(const Item* a, int32_t x, int32_t z, int32_t range) {
    return std::abs(int64_t{a->x} - x) < range && std::abs(int64_t{a->z} - z) < range;
}

bool Within(const Item* a, const Item* b, int32_t range) { return WithinXZ(a, b->x, b->z, range); }

}  // namespace

uint8_t FirstLauncherKind(const ShapeItem* item) {
    if (item->shape < 0) return 0;
    const uint8_t* record = g_ShapeInterpreter.GetLauncherPos(item->shape, 0);
    return record != nullptr ? record[0] : 0;
}

const GunType* FirstGunType(const ShapeItem* item) { return GunTypeOf(FirstLauncherKind(item)); }

void JoinGunList(ShapeItem* item) {
    if (g_GunList == nullptr || (FirstLauncherKind(item) & kGunKindMask) != kGunKinds) return;
    g_GunList->Add(item);
}

GunList::GunList(SectorGrid* grid) : self(this) {
    for (int32_t n = 0; n < SectorGrid::kSectors; ++n)
        for (ShapeItem* item = grid->GetSector(n); item != nullptr; item = item->sectorLink)
            if (item->TypeCode() >= item_type::kShapeItem && FirstGunType(item) != nullptr) sleeping.Add(item);
    for (Trigger* t = BattleField::TriggerList(); t != nullptr; t = t->next) {
        Item* s = t->subject;
        if (s == nullptr || (s->TypeCode() != kTriggerStatic && s->TypeCode() != kTriggerMobile)) continue;
        if (!sleeping.Contains(s)) sleeping.Add(s);
    }
    g_GunList = this;
}

GunList::~GunList() {
    if (g_GunList == this) g_GunList = nullptr;
}

void GunList::Wake() {
    sleeping.Advance();
    Item* item = sleeping.Current();
    if (!IsShapeItem(item)) return;
    auto* shaped = static_cast<ShapeItem*>(item);
    const GunType* t = FirstGunType(shaped);
    uint8_t targetClass = t != nullptr ? t->targetClass : 1;
    uint8_t side = t != nullptr ? t->side : static_cast<uint8_t>(GetGlobal(kGlobalGunAiFirst));
    int32_t range = (t != nullptr ? t->detectionRange : kUnknownRange) + kWakeMargin;
    bool near = false;
    ForCandidates(*this, targetClass, side, [&](Item* c) { return near = c != item && Within(c, item, range); });
    if (!near) return;
    if (shaped->animData == nullptr) g_ShapeInterpreter.NewAnimData(shaped, 0);
    sleeping.Remove(item);
    awake.Add(item);
}

void GunList::GunTick() {
    if (awake.Advance())
        for (int i = 0; i < 3; ++i) Wake();
    Item* item = awake.Current();
    if (!IsShapeItem(item)) return;
    auto* shaped = static_cast<ShapeItem*>(item);
    if (shaped->y == 0) shaped->y = GroundAltitude::AltitudeAt(shaped->x, 0, shaped->z);
    if (FirstGunType(shaped) == nullptr) {
        // A proximity trigger: aircraft of a side other than global 25's
        // within range fire it; then it leaves both rings for good.
        const uint8_t watched = static_cast<uint8_t>(GetGlobal(kGlobalGunAiFirst));
        bool fired = false;
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
            if (m->Side() == watched || m->Destroyed()) continue;
            if (RangeAndBearing(item, m->x, m->y, m->z).range >= kTriggerRange) continue;
            g_BattleField.RunTriggers(g_MovementLists.currentGrid, item, m);
            fired = true;
        }
        if (fired) {
            awake.Remove(item);
            sleeping.Remove(item);
        }
        return;
    }
    if (ServiceGun(shaped)) return;
    awake.Remove(item);
    sleeping.Add(item);
}

// --- The launcher service ---------------------------------------------------------------------

namespace {

// The gun AI's words of a launcher slot: after the heading and the
// elevation, the reload count and the target's UID.
constexpr int kSlotReload = anim::kSlotWordA;
constexpr int kSlotTarget = anim::kSlotWordB;
constexpr uint16_t kNoTarget = 0;
constexpr int kMaxLaunchers = 16;   // composites count their parts' launchers
constexpr int16_t kReloadStep = 48;  // a service's share of the reload
constexpr int32_t kWindowMargin = 10000;
constexpr int32_t kArcBelow = 1820;   // a held target's arcs reach this far below the offset
constexpr int32_t kArcBeyond = 3641;  // and this much beyond the arc
constexpr int32_t kTimeMargin = 100;  // a held target is kept to the time limit + this
constexpr int32_t kFireMargin = 30;   // shots go out below the time limit - this
constexpr int32_t kLookChance = 6553; // of 65536: about one look in ten takes the target
constexpr int32_t kGunVolume = 128;
using angles::kQuarterTurn;
constexpr int32_t kFastestRate = 34382;
using movecode::kAirCombat;

int32_t CloudLayer() { return g_LandscapeRenderer.cloudBase; }

// A gun on a unit or an aircraft aims relative to its carrier.
const MobileItem* CarrierOf(const ShapeItem* gun) {
    return gun->TypeCode() >= item_type::kGroundItem ? static_cast<const MobileItem*>(gun) : nullptr;
}

bool FightingAircraft(const Item* item) {
    if (item->TypeCode() != item_type::kAircraft) return false;
    auto* a = static_cast<const Aircraft*>(item);
    return a->Movecode() == kAirCombat && a->target != nullptr;
}

bool Moving(const Item* item) {
    return item->TypeCode() >= item_type::kMovingItem && item->TypeCode() != item_type::kViewSelector;
}

// Destroyed, or any part of its shape state (or of an aircraft's damage
// word) not intact.
bool TargetDamaged(const ShapeItem* target) {
    if (target->Destroyed()) return true;
    StateView state{target->animData, AnimBlockSize(target->animData)};
    if ((state.U8(0) & anim::kDamageMask) != 0) return true;
    return target->TypeCode() == item_type::kAircraft && state.I32(acpart::kDamageWordOffset) != 0;
}

// (angle - offset) within the arc, the arc widened by `below` under the
// offset and `beyond` over its end.
bool WithinArc(uint16_t angle, uint16_t offset, uint16_t arc, int32_t below, int32_t beyond) {
    return int32_t{wrap::U16(angle - offset + below)} < int32_t{arc} + beyond;
}

// A gun at the fastest rate or above turns as far as a quarter turn a tick.
int32_t TraverseStep(uint16_t rate) { return rate < kFastestRate ? rate * 122 / 256 : kQuarterTurn; }

// Turns an angle toward the wanted one by at most a step; true when it was
// within the step and is now on.
bool Turn(StateView slot, int at, uint16_t wanted, int32_t step) {
    const int32_t off = static_cast<int16_t>(wrap::U16(wanted - slot.U16(at)));
    if (std::abs(off) <= step) {
        slot.Set16(at, wanted);
        return true;
    }
    slot.Set16(at, wrap::U16(slot.U16(at) + (off < 0 ? -step : step)));
    return false;
}

struct Velocity {
    int32_t x, y, z;
};

// A speed along a heading and a pitch.
Velocity Along(int32_t speed, uint16_t heading, uint16_t pitch) {
    SinCosPair h = Maths::SinCos(heading);
    SinCosPair p = Maths::SinCos(pitch);
    int32_t horizontal = speed * p.cos >> 15;
    return {horizontal * h.sin >> 15, speed * p.sin >> 15, horizontal * h.cos >> 15};
}

}  // namespace

// A launcher of a gun as its service sees it.
struct GunList::Launcher {
    ShapeItem* gun;
    StateView slot;
    const GunType* type;
    int32_t x, y, z;  // in the world
};

// Each of the gun's launchers engages its target or looks for one; true
// when the gun stays awake.
bool GunList::ServiceGun(ShapeItem* gun) {
    if (FirstGunType(gun)->accelLevel == 0 && g_FrameTimer.accelerateFlag != 0) return false;
    bool keepAwake = false;
    for (int32_t n = 0; n < kMaxLaunchers; ++n) {
        Launcher l{gun, {}, nullptr, 0, 0, 0};
        uint8_t* slot = g_ShapeInterpreter.LauncherWorldPos(gun, launcher::kAnyKind, n, l.x, l.y, l.z);
        if (slot == nullptr || (l.type = GunTypeOf(slot[anim::kSlotKind])) == nullptr) continue;
        l.slot = StateView{slot, static_cast<uint32_t>(anim::kSlotSize)};
        keepAwake |= l.slot.U16(kSlotTarget) != kNoTarget ? Engage(l) : Look(l);
    }
    return keepAwake;
}

// A launcher with a target: the reload counts down, a target gone or
// damaged is dropped, the rest is aimed at; the gun stays awake.
bool GunList::Engage(Launcher& l) {
    const int16_t reload = l.slot.I16(kSlotReload);
    l.slot.Set16(kSlotReload, reload < kReloadStep + 1 ? 0 : wrap::U16(reload - kReloadStep));
    Item* found = BattleField::ItemByUID(l.slot.U16(kSlotTarget));
    if (!IsShapeItem(found) || found == l.gun) {
        l.slot.Set16(kSlotTarget, kNoTarget);
        return true;
    }
    auto* target = static_cast<ShapeItem*>(found);
    const bool dropAfter = TargetDamaged(target);
    if (!Aim(l, target) || dropAfter) l.slot.Set16(kSlotTarget, kNoTarget);
    return true;
}

// Aims at the target and fires when on it; false when the target is given up.
bool GunList::Aim(Launcher& l, ShapeItem* target) {
    const GunType& t = *l.type;
    // b. The aim point: a live part of a static target, a moving one a
    // little along its way.
    int32_t ax = target->x, ay = target->y, az = target->z;
    if (target->TypeCode() < item_type::kMobileItem) {
        int32_t ox, oy, oz;
        g_ShapeInterpreter.LivePartOffset(target, 0, ox, oy, oz);
        ax = wrap::Add32(ax, ox), ay = wrap::Add32(ay, oy), az = wrap::Add32(az, oz);
    }
    const MovingItem* mover = Moving(target) ? static_cast<const MovingItem*>(target) : nullptr;
    if (mover != nullptr) {
        ax = wrap::Add32(ax, mover->vx * (g_Maths.Random() >> 11));
        ay = wrap::Add32(ay, mover->vy * (g_Maths.Random() >> 11));
        az = wrap::Add32(az, mover->vz * (g_Maths.Random() >> 11));
    }
    const RangeAngles to =
        Maths::RangeHeadingPitchFine(wrap::Sub32(ax, l.x), wrap::Sub32(ay, l.y), wrap::Sub32(az, l.z));
    if (l.gun->TypeCode() != item_type::kAircraft && FightingAircraft(target)) return false;
    // c. Time of flight.
    const int32_t time = static_cast<int32_t>(int64_t{to.range} * 10 / t.shellSpeed);
    if (time >= t.timeLimit + kTimeMargin) return false;
    // d. The windows, with their margins.
    const MobileItem* carrier = CarrierOf(l.gun);
    const uint16_t baseHeading = carrier != nullptr ? carrier->heading : 0;
    const uint16_t basePitch = carrier != nullptr ? carrier->pitch : 0;
    const uint16_t heading = wrap::U16(to.heading - baseHeading);
    const uint16_t pitch = wrap::U16(to.pitch - basePitch);
    const int64_t height = int64_t{target->y} - l.y;
    if (height < int64_t{t.heightFloor} - kWindowMargin ||
        height > int64_t{t.heightFloor} + t.heightWindow + kWindowMargin ||
        !WithinArc(heading, t.headingOffset, t.headingArc, kArcBelow, kArcBeyond) ||
        !WithinArc(pitch, t.pitchOffset, t.pitchArc, kArcBelow, kArcBeyond))
        return false;
    // e. The lead: the shell's velocity plus the target's, the shell's drop
    // made good by a third of its time of flight.
    Velocity v = Along(t.shellSpeed, to.heading, to.pitch);
    if (mover != nullptr) v.x += mover->vx, v.y += mover->vy, v.z += mover->vz;
    v.y += time / 3;
    const uint16_t leadHeading = Maths::ArcTan(v.x, v.z);
    const uint16_t leadPitch = Maths::ArcTan(v.y, Maths::Length2D(v.x, v.z));
    // f. Traverse, then elevate.
    const int32_t step = TraverseStep(t.traverseRate);
    const bool headingOn = Turn(l.slot, anim::kSlotHeading, wrap::U16(leadHeading - baseHeading), step);
    const bool pitchOn = headingOn && Turn(l.slot, anim::kSlotElevation, wrap::U16(leadPitch - basePitch), step);
    // g. Fire.
    if (pitchOn && time < t.timeLimit - kFireMargin && height >= t.heightFloor &&
        height <= int64_t{t.heightFloor} + t.heightWindow && WithinArc(heading, t.headingOffset, t.headingArc, 0, 0) &&
        WithinArc(pitch, t.pitchOffset, t.pitchArc, 0, 0) && l.slot.I16(kSlotReload) == 0)
        Fire(l, leadHeading, leadPitch, time);
    return true;
}

void GunList::Fire(Launcher& l, uint16_t heading, uint16_t pitch, int32_t time) {
    const GunType& t = *l.type;
    if (t.sound != 0) g_SoundManager.PlaySample(t.sound, l.gun, kGunVolume);
    const Velocity v = Along(t.shellSpeed, heading, pitch);
    const int32_t life = t.timeLimit == kNoTimeLimit ? time : t.timeLimit;
    g_TransientManager.LaunchProjectile(l.gun, t.launchShape, life, t.launchMovecode, l.x, l.y, l.z, heading, pitch,
                                        wrap::S16(v.x), wrap::S16(v.y), wrap::S16(v.z),
                                        wrap::S16(Maths::Length2D(v.x, v.z)), static_cast<int16_t>(t.shellSpeed),
                                        t.side);
    l.slot.Set16(kSlotReload, static_cast<uint16_t>(t.reload));
}

// Step h: a launcher without a target looks for one; true when anything
// came near enough to keep the gun awake.
bool GunList::Look(Launcher& l) {
    const GunType& t = *l.type;
    const bool groundGun = l.gun->TypeCode() != item_type::kAircraft;
    const bool aboveCloud = l.y > CloudLayer();
    bool near = false;
    ForCandidates(*this, t.targetClass, t.side, [&](Item* c) {
        if (c == l.gun || (c->y > CloudLayer()) != aboveCloud || (groundGun && FightingAircraft(c))) return false;
        if (!WithinXZ(c, l.x, l.z, t.detectionRange + kWakeMargin)) return false;
        near = true;
        const int64_t height = int64_t{c->y} - l.y;
        if (!WithinXZ(c, l.x, l.z, t.detectionRange) || height < t.heightFloor ||
            height > int64_t{t.heightFloor} + t.heightWindow)
            return false;
        // A target is held by its UID: an item without one cannot be held.
        if (c->Uid() == kNoTarget || c->Uid() == kNoUid || g_Maths.Random() >= kLookChance) return false;
        l.slot.Set16(kSlotTarget, c->Uid());
        return true;
    });
    return near;
}

void GunList::BurstWarning(TransientItem* projectile) {
    auto* gun = IsShapeItem(projectile->launcher) ? static_cast<ShapeItem*>(projectile->launcher) : nullptr;
    const GunType* t = gun != nullptr ? FirstGunType(gun) : nullptr;
    if (t == nullptr || t->side != GetGlobal(kGlobalGunAiHits)) return;
    g_BattleField.PostMessageAt(7, t->side == 1 ? 513 : 512, projectile->x, projectile->y, projectile->z);
    Item* player = PlayerAircraft();
    bool fighting = player != nullptr && player->TypeCode() >= item_type::kGroundItem &&
                    static_cast<MobileItem*>(player)->Movecode() > 52;
    if (!fighting) g_SoundManager.PlayTune(29464, 127, 500);
}
