// Hits and damage: what a bullet, shell, bomb or piece of debris does to
// the item it strikes. A hit on a part rolls the projectile's strength
// against the part's toughness; a destroyed part shows the effect of its
// shape's kind, and an item without vital parts left is destroyed and
// credited in the flight log. Aircraft take damage part by part instead.
#include <algorithm>
#include <cstdint>
#include <new>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/kindtab.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/acparts.h"
#include "H/codes.h"
#include "H/shots.h"
#include "H/wrap.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/comms.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"
#include "text/textref.h"

namespace {

constexpr int32_t kMutedVolume = 96;
using transient::kDamagedBits;
constexpr uint8_t kDamagedOnce = 0x08;
constexpr int32_t kRolledAlready = 5000;
using shots::kBombShape;
using shots::kSpentShape;
constexpr int16_t kDebrisShape = 113;
constexpr int16_t kWreckShape = 128;
constexpr int32_t kStoppedSample = 73;
using movecode::kFallingWreck;
using movecode::kOutOfControl;
using movecode::kTipOver;
constexpr int32_t kEngineMisfires = 8;

// Flight-log levels and messages of the hit effects.
using transient::kLogCreated;
constexpr uint8_t kLogTargetHit = 17;
constexpr uint8_t kLogUnitHit = 18;
constexpr uint8_t kLogTargetDestroyed = 19;
constexpr uint8_t kLogUnitDestroyed = 20;
constexpr uint8_t kLogPlayerSquadron = 9;
constexpr uint8_t kLogShotDown = 8;
constexpr uint8_t kLogHitByFriend = 7;
constexpr uint8_t kLogFrightened = 6;
constexpr uint8_t kTargetMessageClass = 8;
constexpr uint16_t kTargetDestroyedText = 563;
// The target brought down by another of the player's side, reported as a
// route point is ("Report: " and the words), on the row and in the log.
constexpr uint8_t kReportClass = 2;
constexpr uint16_t kBySquadronMateText = 0x1724;
constexpr uint16_t kByAnotherFlightText = 0x1725;
constexpr uint16_t kByOurGunsText = 0x1726;
constexpr int kFlagTargetByPlayer = 55;
constexpr int kFlagTargetByEnemy = 54;

// Samples and tunes.
using transient::kDebrisSamples;
constexpr int32_t kLongSmokeSample = 0x743F;
constexpr int32_t kGroundFireSample = 0x742F;
constexpr int32_t kBunkerSample = 0x745C;
constexpr int32_t kDebrisOnceSample = 0x745F;
constexpr int32_t kCraterSamples = 0x742C;
constexpr int32_t kTankSample = 0x745E;
constexpr int32_t kSparkSamples = 0x741D;
constexpr int32_t kMetalSamples = 0x743F;
constexpr int32_t kMetalVolume = 75;
constexpr int32_t kWoodSamples = 0x741A;
constexpr int32_t kStoneSamples = 0x7417;
constexpr int32_t kRicochetSample = 0x7410;
constexpr int32_t kHitSamples = 0x7411;
constexpr int32_t kPartLostSample = 0x7440;
constexpr int32_t kPilotDeadSample = 0x7454;
constexpr int32_t kPilotHitSamples = 0x7451;
constexpr int32_t kHitOnPlayerTune = 0x7302;
constexpr int32_t kBadDamageTune = 0x731F;
constexpr int32_t kDamageTune = 0x7303;

uint16_t R() { return g_Maths.Random(); }
int32_t Scaled(int32_t n, unsigned shift) { return g_Maths.RandomScaled(n, shift); }

void Sample(int32_t sample, const Item* at, int32_t volume = kFullVolume) {
    g_SoundManager.PlaySample(sample, at, volume);
}
void SampleOnce(int32_t sample, const Item* at, int32_t volume = kFullVolume) {
    g_SoundManager.PlaySampleOnce(sample, at, volume, sample, sample);
}
void Phrase(int32_t n) { g_SoundManager.QueuePhrase(n, kTuneVolume, kTuneFade); }
void Tune(int32_t tune) { g_SoundManager.PlayTune(tune, kTuneVolume, kTuneFade); }

bool IsPlayer(const Item* item) { return item != nullptr && item == PlayerAircraft(); }
Aircraft* AircraftOf(Item* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}
uint8_t SideOf(const Item* item) {
    if (item == nullptr || item->TypeCode() < item_type::kMobileItem || item->TypeCode() == item_type::kViewSelector)
        return 0;
    return static_cast<const MobileItem*>(item)->Side();
}
// Who launched a projectile: no one (4095) for a projectile without one.
uint16_t ShooterUid(const Item* shooter) { return shooter != nullptr ? shooter->Uid() : kNoUid; }

void MarkState(ShapeItem* item, uint8_t damage) {
    StateView s = ItemState(item);
    s.Set8(0, static_cast<uint8_t>((s.U8(0) & ~anim::kDamageMask) | damage << anim::kDamageShift));
}

// The player's aircraft brought down in the air (shot down, its pilot
// killed, a fire): the combat report's log tells it, once; a collision has
// told it already.
void LogBroughtDown(const Aircraft* a) {
    if (!IsPlayer(a) || g_BattleField.Logged(FlightLogEntry::kBroughtDown)) return;
    g_BattleField.LogPlayerEvent(FlightLogEntry::kBroughtDown);
}

// An aircraft leaves the fight: the sighting AI forgets it, its formation
// closes up, the other players hear of it.
void AircraftLost(Aircraft* a) {
    if (a->Destroyed()) return;
    LogBroughtDown(a);
    a->SetDestroyed(true);
    KnownAircraftTable::RemoveKnownAircraft(a);
    KnownAircraftTable::RemoveFromFormations(a);
    Comms().ItemDestroyed(a);
}

// A flight-log entry of the hit effects, made on first use.
FlightLogEntry* HitLog(FlightLogEntry*& entry) {
    if (entry == nullptr) {
        entry = new FlightLogEntry{};
        entry->kind = FlightLogEntry::kNoSide;
        entry->next = g_BattleField.flightLog;
        g_BattleField.flightLog = entry;
        g_BattleField.LogEvent(entry, 0, kLogCreated);
    }
    return entry;
}

// The start set's five UIDs; 0 and 4095 name no target.
bool IsMissionTarget(const Item* item) {
    for (int i = 0; i < kMissionTargets; ++i) {
        const uint16_t uid = g_Career.live.MissionTarget(i);
        if (uid != 0 && uid != kNoUid && uid == item->Uid()) return true;
    }
    return false;
}

bool EnemyUnit(const Item* launcher) {
    return launcher != nullptr && launcher->TypeCode() >= item_type::kGroundItem &&
           launcher->TypeCode() != item_type::kViewSelector && SideOf(launcher) != SideOf(PlayerAircraft());
}

int32_t UnitCredit(const Item* unit) { return SideOf(unit) == SideOf(PlayerAircraft()) ? -1 : 1; }

// The target of the attack the player's flight is sent on.
bool PlayersFlightTarget(const Item* item) {
    const Aircraft* p = AircraftOf(PlayerAircraft());
    return p != nullptr && AttackTargetOf(FlightRoutePoint(p)) == item;
}

// Who of the player's side brought a target down, in the report's words;
// 0 for the player itself and for anyone not of its side.
uint16_t ByWhomWords(Item* launcher) {
    if (launcher == nullptr || IsPlayer(launcher) || SideOf(launcher) != SideOf(PlayerAircraft())) return 0;
    const Aircraft* a = AircraftOf(launcher);
    if (a == nullptr) return launcher->TypeCode() == item_type::kGroundItem ? kByOurGunsText : 0;
    return OfPlayerFlight(a) ? kBySquadronMateText : kByAnotherFlightText;
}

// The player hears that its target is down at once, and is not left to
// find it in the smoke: "Target destroyed" for its own shot (a mission
// target's for a shot from no one too); brought down by another of its
// side, who did it, on the row and in the log (the hint just went back to
// the flight, and "Target destroyed" read as the player's own). The
// player's own shot at its flight's target is in the log too, in the
// row's words (a mission target has its own line there): the row said it,
// and the log had no word of it.
void TellTargetDestroyed(ShapeItem* item, Item* launcher, bool missionTarget) {
    if (IsPlayer(launcher) || (missionTarget && launcher == nullptr)) {
        g_BattleField.PostMessage(kTargetMessageClass, kTargetDestroyedText, item);
        if (!missionTarget) g_BattleField.LogWords(kTargetDestroyedText);
        return;
    }
    const uint16_t words = ByWhomWords(launcher);
    if (words == 0) return;
    g_BattleField.PostMessageAt(kReportClass, words, item->x, item->y, item->z);
    g_BattleField.LogReport(words);
}

// A target the player's own shot destroyed, counted for the report beside
// its kills: the flight's or the mission's target, or a ground unit of the
// enemy's. Its aircraft kills are counted by the flight's end.
void CountPlayersTarget(const ShapeItem* item, const Item* launcher) {
    if (!IsPlayer(launcher) || item->TypeCode() == item_type::kAircraft) return;
    const bool enemyUnit = item->TypeCode() == item_type::kGroundItem && SideOf(item) != SideOf(PlayerAircraft());
    if (IsMissionTarget(item) || PlayersFlightTarget(item) || enemyUnit) ++g_BattleField.playerTargets;
}

void CreditDestroyed(ShapeItem* item, const TransientItem* projectile) {
    CountPlayersTarget(item, projectile->launcher);
    if (!IsMissionTarget(item) && PlayersFlightTarget(item)) TellTargetDestroyed(item, projectile->launcher, false);
    if (IsMissionTarget(item)) {
        FlightLogEntry* entry = HitLog(g_BattleField.groundTargetLog);
        const int32_t credit = EnemyUnit(projectile->launcher) ? -1 : 1;
        if (credit > 0) {
            TellTargetDestroyed(item, projectile->launcher, true);
            SetResultFlag(g_Career.live, kFlagTargetByPlayer);
        } else {
            SetResultFlag(g_Career.live, kFlagTargetByEnemy);
        }
        g_BattleField.LogEvent(entry, credit, kLogTargetDestroyed);
        entry->secondText = static_cast<uint16_t>(kUidNameList + item->Uid());
    } else if (item->TypeCode() == item_type::kGroundItem) {
        g_BattleField.LogEvent(HitLog(g_BattleField.groundUnitLog), UnitCredit(item), kLogUnitDestroyed);
    }
    if (item->TypeCode() == item_type::kGroundItem)
        KnownAircraftTable::DropLostAircraft(static_cast<FormationItem*>(item));
}

void CreditHit(ShapeItem* item) {
    if (IsMissionTarget(item))
        g_BattleField.LogEvent(HitLog(g_BattleField.groundTargetLog), 1, kLogTargetHit);
    else if (item->TypeCode() == item_type::kGroundItem)
        g_BattleField.LogEvent(HitLog(g_BattleField.groundUnitLog), UnitCredit(item), kLogUnitHit);
}

bool KindThrowsSparks(int16_t kind) {
    return kind == 2 || kind == 6 || kind == 15 || kind == 18 || kind == 19 || kind == 20;
}

}  // namespace

// --- The effect of a destroyed part, by the kind of its shape --------------------------

namespace {

void DestroyedPartEffect(TransientManager& m, int16_t kind, ShapeItem* item, TransientItem* at, SectorGrid* grid,
                         int32_t part) {
    switch (kind) {
    case 1: m.SpawnLongSmoke(at, grid); break;
    case 2:
        Sample(kDebrisSamples + Scaled(5, 16), at);
        m.SpawnExplosionWithDebris(at, grid);
        break;
    case 3: m.SpawnExplosionFlash(at, grid); break;
    case 4: m.SpawnBigExplosion(at, grid); break;
    case 5:
    case 6: m.SpawnSparks(at, grid); break;
    case 7: m.SpawnGunHitPuff(at, grid); break;
    case 8:
        m.SpawnLongSmoke(at, grid);
        Sample(kLongSmokeSample, at);
        break;
    case 9: m.SpawnBurningWreck(at, grid); break;
    case 10:
        // The wreck stays where the ground was when it fell.
        ItemState(item).Set32(2, static_cast<uint32_t>(g_LandscapeRenderer.GroundHeightUnder(item)));
        Sample(kGroundFireSample, item);
        m.SpawnExplosion(item, grid, 0);
        m.SpawnGroundFire(item, grid);
        break;
    case 12:
        m.SpawnSmokeRing(at, grid);
        m.SpawnRunners(item, grid, at->x, at->z, Scaled(3, 16));
        break;
    case 13:
        Sample(kBunkerSample, at);
        m.SpawnSmokeRing(at, grid);
        m.SpawnFirePuff(at, grid);
        m.SpawnRunners(item, grid, at->x, at->z, Scaled(4, 16));
        break;
    case 14: m.SpawnSmokeColumn(at, grid, item, wrap::S16(part)); break;
    case 15:
        m.SpawnBurningWreck(at, grid);
        m.SpawnFireSmoke(at, grid);
        break;
    case 16: m.SpawnMarkerA(item, grid); break;
    case 17:
        SampleOnce(kDebrisOnceSample, item);
        m.SpawnDebris(item, grid, kDebrisShape);
        break;
    case 18:
        // A gun pit or a flak gun: a bomb that breaks it leaves a crater.
        if (at->shape != kBombShape) break;
        Sample(kCraterSamples + (R() >> 15), at);
        m.SpawnCraterSmoke(at, grid, false);
        g_SoundManager.StopSample(kStoppedSample, item);
        break;
    case 19: SampleOnce(kTankSample, item); break;
    case 20:
        Sample(kCraterSamples + (R() >> 15), item);
        m.SpawnCraterSmoke(item, grid, true);
        break;
    default: break;
    }
}

void HitSound(TransientManager& m, int16_t kind, TransientItem* at, SectorGrid* grid) {
    if (kind < 1 || kind > 20) return;
    if (KindThrowsSparks(kind)) {
        m.SpawnSparks(at, grid);
        Sample(kSparkSamples + (R() >> 14), at);
    }
    const uint16_t r = R();
    if (kind == 8) {
        if (r <= 20000) SampleOnce(kMetalSamples + (r & 1), at, kMetalVolume);
        else Sample(kWoodSamples + r / 0x4000, at);
    } else if (kind == 10) {
        Sample(kStoneSamples + static_cast<int32_t>((int64_t{r} * 3) >> 15), at);
    } else if (kind == 11 && r >= 64001) {
        Sample(kRicochetSample, at);
    } else {
        Sample(kHitSamples + static_cast<int32_t>((int64_t{r} * 3) >> 15), at);
    }
}

}  // namespace

void TransientManager::HitEffect(ShapeItem* item, TransientItem* projectile, SectorGrid* grid, int32_t part,
                                 bool forced) {
    if (part == 255) part = kWholeItem;
    const bool partGiven = part != kWholeItem;
    // 1. The part struck: its slice of the state, its shape and place.
    int16_t shape = item->shape;
    int32_t px = item->x, py = item->y, pz = item->z;
    StateView state = ItemState(item);
    if (partGiven) {
        uint8_t* slice = g_ShapeInterpreter.GetGroupPart(item, part, shape, px, py, pz);
        if (slice == nullptr) return;  // no such part
        state = state.Slice(static_cast<uint32_t>(slice - item->animData), state.n);
    }
    const int16_t kind = ShapeKind(shape);
    // 2. The roll.
    bool destroyed = forced;
    if (!forced) {
        const int32_t power = g_ShapeManager.ShapeStrength(projectile->shape);
        const int32_t toughness = g_ShapeManager.ShapeStrength(shape);
        const bool damaged = (state.U8(0) & kDamagedBits) != 0;
        const int32_t o = damaged || toughness == 0 ? kRolledAlready : (R() * toughness) >> 14;
        destroyed = o < power;
    }
    const bool playerShot = IsPlayer(projectile->launcher);
    if (destroyed) {
        // 3. The effect of the destroyed part.
        if (partGiven) {
            projectile->x = px;
            projectile->y = py;
            projectile->z = pz;
        }
        DestroyedPartEffect(*this, kind, item, projectile, grid, part);
        if (playerShot) g_ViewSelector.ShowKill(item);
        // 5. A smoke column's part is only damaged: the column ends it.
        const uint8_t mark = kind == 14 ? kDamagedOnce : kDamagedBits;
        state.Set8(0, static_cast<uint8_t>((state.U8(0) & ~kDamagedBits) | mark));
        // 4. The whole item.
        if (!item->Destroyed() && (!partGiven || g_ShapeInterpreter.VitalPartsDestroyed(item) > 0)) {
            MarkDestroyed(item);
            CreditDestroyed(item, projectile);
        }
    } else {
        // 6. The hit sound and the hit's credit.
        HitSound(*this, kind, projectile, grid);
        CreditHit(item);
    }
    // 7. The player's attack on a ground unit turns the formation home.
    if (item->TypeCode() == item_type::kGroundItem && playerShot) KnownAircraftTable::ReturnHome(item);
}

// The whole item destroyed: it takes the repair time of its shape.
void TransientManager::MarkDestroyed(ShapeItem* item) {
    const ShapeHeader* shape = g_ShapeManager.GetShape(item->shape);
    item->SetRepairCount(shape->RepairCount());
    item->SetRepairUnit(shape->RepairUnit());
    item->SetDestroyed(true);
}

// --- Aircraft ----------------------------------------------------------------------------

void TransientManager::DamageAircraft(ShapeItem* item, TransientItem* projectile, SectorGrid* grid, int32_t part) {
    Aircraft* a = AircraftOf(item);
    if (a == nullptr) {
        HitEffect(item, projectile, grid, part, false);
        return;
    }
    Item* shooter = projectile->launcher;
    // 1. Whose hit it was: the low 12 bits of state word 91.
    StateView state = ItemState(a);
    state.Set16(anim::kWord91, static_cast<uint16_t>((state.U16(anim::kWord91) & 0xF000) | ShooterUid(shooter)));
    if (IsPlayer(shooter)) Phrase(3);
    if (IsPlayer(a)) {
        Tune(kHitOnPlayerTune);
        Phrase(2);
    }
    const bool wasDestroyed = a->Destroyed();
    Aircraft* by = AircraftOf(shooter);
    const uint16_t r = R();
    if (r < 32769 || !IsPlayer(shooter)) {
        DamageParts(a, grid, false, shooter, false);
        if (by != nullptr && by->logEntry != nullptr && by->logEntry->level == kLogPlayerSquadron &&
            by->Side() != a->Side())
            g_BattleField.LogEvent(a->logEntry, 0, kLogHitByFriend);
    } else {
        // A near miss from the player frightens a poor pilot; a frightened
        // one stays frightened (the drop stops at 0).
        if (a->morale > 40 && a->Skill() <= 6) a->morale = static_cast<uint8_t>(std::max(0, a->morale - 51));
        const bool shooterSquadron = by != nullptr && by->logEntry != nullptr && by->logEntry->level == kLogPlayerSquadron;
        const bool targetSquadron = a->logEntry != nullptr && a->logEntry->level == kLogPlayerSquadron;
        if (shooterSquadron && !targetSquadron) g_BattleField.LogEvent(a->logEntry, 0, kLogFrightened);
    }
    // 3. The target's reaction, or the kill in both logs.
    if (by == nullptr) return;
    if (!a->Destroyed()) {
        KnownAircraftTable::ReactToHit(a, by);
    } else if (!wasDestroyed) {
        g_BattleField.LogEvent(a->logEntry, -1, kLogShotDown);
        g_BattleField.LogEvent(by->logEntry, 1, kLogShotDown);
    }
}

void TransientManager::DamageParts(Aircraft* a, SectorGrid* grid, bool forced, Item* shooter, bool flag) {
    if (forced) {
        for (int32_t part = 0; part <= 6; part += acpart::kPartStep) {
            const uint8_t old = acpart::GetPart(a->animData, AnimBlockSize(a->animData), part);
            if (old >= 2) continue;
            PartDamageEffect(a, part, 2, grid);
            SetPartDamage(a, grid, part, 2);
        }
        return;
    }
    const uint16_t r = R();
    const int32_t part = static_cast<int32_t>((int64_t{r} * 22) >> 16) & ~1;
    bool go = flag;
    if (r > 47662) go = true;
    else if (r < 23832) go = R() >= 0x7FFF;
    if (!go) return;
    uint8_t state = acpart::GetPart(a->animData, AnimBlockSize(a->animData), part);
    if (state == 2) {
        // A badly damaged part holds out now and then.
        const uint16_t holdRoll = R();
        const uint16_t roll = R();
        if (holdRoll < 59579 ? roll < 8000 : roll > 8000) state = 1;
    }
    const uint8_t next = static_cast<uint8_t>(std::min<int>(state + 1, acpart::kDestroyed));
    PartDamageEffect(a, part, next, grid);
    SetPartDamage(a, grid, part, next);
    if (next == 2 && part != 10) {
        if (IsPlayer(a)) {
            Tune(kBadDamageTune);
        } else {
            Tune(kDamageTune);
            Phrase(4);
        }
    }
    (void)shooter;
}

void TransientManager::SetPartDamage(Aircraft* a, SectorGrid* grid, int32_t part, uint8_t state, bool keepMovecode) {
    if (part == 14 || !acpart::IsPart(part)) return;
    const uint32_t size = AnimBlockSize(a->animData);
    if (acpart::GetPart(a->animData, size, part) == state) return;
    acpart::SetPart(a->animData, size, part, state);
    // A hit player sees it at once, not only from the flight model's next step.
    if (IsPlayer(a) && a == g_FlightModel.player) g_FlightModel.PublishTintInputs(a);
    Comms().SendPartDamage(a, state, part);
    if (state != acpart::kDestroyed) return;
    if (!IsPlayer(a) && ItemState(a).Damage() == 0) MarkState(a, 1);
    if (part != 10) AircraftLost(a);
    SpawnPartWreck(a, grid, a->shape, a->x, a->y, a->z, a->animData, anim::kDamageMask);
    if (part < 12) SampleOnce(kPartLostSample, a);
    const int32_t linked = acpart::LinkedPart(part);
    if (linked >= 0) SetPartDamage(a, grid, linked, acpart::kDestroyed, keepMovecode);
    if (!keepMovecode && part != 10) a->SetMovecode(kOutOfControl);
}

namespace {

// The engine or the fuel lost: the aircraft is destroyed.
void EngineLost(Aircraft* a) {
    AircraftLost(a);
    if (IsPlayer(a)) g_ViewSelector.StartDeathView(2);
}

EngineSoundType EngineType(const ItemType& t) {
    return {t.engineThresholds[0], t.engineThresholds[1], t.engineThresholds[2], t.engineKind, t.engineSample};
}

int32_t PilotVolume(const Aircraft* a) { return IsPlayer(a) ? kFullVolume : kMutedVolume; }

}  // namespace

void TransientManager::PartDamageEffect(Aircraft* a, int32_t part, uint8_t state, SectorGrid* grid) {
    const bool player = IsPlayer(a);
    switch (part) {
    case 5:
    case 11:
    case 13:
    case 15: return;
    case acpart::kPilot:
        if (state == 2) {
            a->morale = std::min<uint8_t>(a->morale, 80);
        } else if (state == 3) {
            Sample(kPilotDeadSample, a, PilotVolume(a));
            if (player) {
                g_FlightModel.SetMode(FlightModel::kLocked);
                SetGlobal(kGlobalFlightEndReason, kEndCrashed);
                MarkState(a, anim::kDestroyedState);
                LogBroughtDown(a);
            }
            return;
        }
        if (state != 3) Sample(kPilotHitSamples + Scaled(3, 16), a, PilotVolume(a));
        return;
    case acpart::kEngine:
    case 20:
        if (part == acpart::kEngine) Sample(kSparkSamples + (R() >> 14), a);
        else Sample(kStoneSamples + Scaled(3, 15), a);
        if (part == 20 && state == 1 && partCounter == 0) partCounter = 1;
        if (part == acpart::kEngine && state == 2 && player && a->itemType != nullptr)
            g_SoundManager.SetEngineDamage(EngineType(*a->itemType), kEngineMisfires);
        if (state != 3) return;
        if (part == acpart::kEngine && player) g_SoundManager.StopEngineSound();
        if (part == acpart::kEngine && partCounter == 0) {
            Sample(kCraterSamples + (R() >> 15), a);
            SpawnMarkerB(a, grid);
        } else {
            EngineLost(a);
        }
        return;
    case 12:
    case 14: Sample(kStoneSamples + Scaled(3, 15), a); return;
    default:
        if (state == 2) SampleOnce(kMetalSamples, a);
        else Sample(kStoneSamples + Scaled(3, 15), a);
        return;
    }
}

// --- Forced destruction -----------------------------------------------------------------

namespace {

// The projectile of a forced hit without one: launched by no one, it lives
// only for the call and leaves the class-wide count as it found it. Effects
// made from it may name it as their launcher, so it stays in memory.
alignas(TransientItem) unsigned char g_temporaryBytes[sizeof(TransientItem)];

TransientItem* Temporary(const ShapeItem* item, const int32_t* position) {
    TransientItem* t = ConstructTransient(g_temporaryBytes);
    --g_TransientItemCount;
    t->shape = kSpentShape;
    t->x = position != nullptr ? position[0] : item->x;
    t->y = position != nullptr ? position[1] : item->y;
    t->z = position != nullptr ? position[2] : item->z;
    return t;
}

}  // namespace

void TransientManager::DestroyItem(ShapeItem* item, SectorGrid* grid, int32_t part, const int32_t* position,
                                   bool forced) {
    Aircraft* a = AircraftOf(item);
    if (a == nullptr) {
        HitEffect(item, Temporary(item, position), grid, part, true);
        return;
    }
    DamageParts(a, grid, forced, nullptr, false);
    const bool player = IsPlayer(a);
    if (forced) {
        g_ShapeInterpreter.StopTrail(a);
        a->SetMovecode(kFallingWreck);
        SpawnExplosion(a, grid, 0);
        a->shape = kWreckShape;
        if (player) {
            MarkState(a, 1);
            g_FlightModel.SetMode(FlightModel::kLocked);
            g_SoundManager.StopEngineSound();
            LogBroughtDown(a);
        } else {
            MarkState(a, anim::kDestroyedState);
            AircraftLost(a);
        }
        return;
    }
    SetPartDamage(a, grid, 0, acpart::kDestroyed);
    SetPartDamage(a, grid, 6, acpart::kDestroyed);
    if (!player) SetPartDamage(a, grid, 10, acpart::kDestroyed);
    if (player) {
        g_SoundManager.StopEngineSound();
        g_FlightModel.SetMode(FlightModel::kLocked);
        a->SetMovecode(kTipOver);
        g_ViewSelector.StartDeathView(1);
    }
}

