// Mission events: which battlefield files make up a mission, handed out one
// by one (the area file and the mission's own file; in game mode 3 also the
// dead-world data, the career's event files, the markers of destroyed
// targets and the placing of attacks), and the bookkeeping that carries one
// mission's events into the next through the career record.
#include <algorithm>
#include <vector>

#include "3d/3dcom.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "H/wrap.h"
#include "bfields/savegame.h"
#include "general/comms.h"
#include "general/maths.h"
#include "text/textref.h"

namespace {

// Markers of the machine: the high byte is the state, the low byte its step.
constexpr uint16_t kMarkerPlacement = 0x100;
constexpr uint16_t kMarkerDeadWorld = 0x200;
constexpr uint16_t kMarkerFirstEvent = 0x300;
constexpr uint16_t kMarkerMarkers = 0x400;
constexpr uint16_t kMarkerAttacks = 0x500;
constexpr uint16_t kMarkerEvents = 0x600;
constexpr uint16_t kMarkerNextMarker = 0x700;
constexpr uint16_t kMarkerEnd = 0xFF00;
constexpr uint16_t kLastStep = 0xFF;  // an attack step beyond it would run into the next state

// The event files.
constexpr uint16_t kAttackFile = 31283;
constexpr uint16_t kWorldFile = 31284;
constexpr uint16_t kMarkerFile = 31285;

// A destroyed target is rebuilt over 9 units of 2 hours.
constexpr uint16_t kDestroyedStatus = 0x2900;

// The placement of game mode 3: where the career's two positions go.
struct PlacementSlot {
    int uidGlobal;
    int firstValue;      // three globals: x, y, z
    int kindGlobal;
    uint16_t fallbackUid;
    int32_t targetKind;  // the kind for an event target or a free position
};
constexpr PlacementSlot kPlacementSlots[2] = {
    {kGlobalEventTargetA, kGlobalMode3EventsFirst, kGlobalMode3EventsExtraA, 2545, 4},
    {kGlobalEventTargetB, kGlobalMode3EventsFirst + 3, kGlobalMode3EventsExtraB, 2544, 5},
};
constexpr int32_t kPlacedOnItem = 12;

// The event targets, and the items whose state steers the scheduling.
constexpr uint16_t kLastEventTarget = 2815;
constexpr uint16_t kSchedulingItems[] = {3326, 3327};
constexpr uint16_t kAlarmItems[] = {1399, 1400, 1401, 1403, 1402};
constexpr uint16_t kIntactBand = 1344;
constexpr int kAlarmCountLow = 1, kAlarmCountHigh = 7;
constexpr int kDamagedTargetCount = 6;  // a target above it calls for a damage event

// The two time budgets.
constexpr uint16_t kBudgetEventKind = career::kBudgetEventKind;
constexpr uint16_t kDamageEventKind = career::kDamageEventKind;
constexpr int32_t kBudgetStep = 3600;
constexpr int kMostBudgetEvents = 7;
constexpr int kMostDamageEvents = 5;
constexpr uint16_t kBudgetEventCount = career::kMostEventItems;
constexpr uint16_t kDamageEventCount = 1;
constexpr int32_t kAllIntact = 8;
constexpr uint32_t kBudgetDraw = 0x2FFFF;
constexpr uint32_t kDamageDraw = 0x30000;

// The flight log's description texts.
constexpr TextRef kEventFirstTexts = 0x2202;
constexpr TextRef kEventSecondTexts = 0x2300;
constexpr TextRef kObjectiveTexts = 0x2A01;
constexpr TextRef kFurtherTexts = 0x2A00;
constexpr int32_t kPairedTexts = 9;
constexpr int32_t kObjectiveEnd = 26;

CareerRecord& Career() { return g_Career.live; }

uint8_t RepairCountOf(uint16_t status) { return static_cast<uint8_t>(status >> 8 & Item::kRepairCountMask); }
uint8_t RepairUnitOf(uint16_t status) { return static_cast<uint8_t>(status >> 13 & 3); }
bool IntactItem(uint16_t uid) {
    return BattleField::ItemByUID(uid) != nullptr && RepairCountOf(BattleField::UIDStatus(uid)) == 0;
}

void SetMarkerItem(int i, uint16_t uid) { Career().SetU16(career::kMarkerItems + 2 * i, uid); }
void SetPlacementUid(int k, uint16_t uid) { Career().SetU16(career::kPlacements + career::kPlacementBytes * k, uid); }
void SetBudget(int i, int32_t v) { Career().SetI32(career::kEventBudgets + 4 * i, v); }

int SlotsOfKind(uint16_t kind) {
    int n = 0;
    for (int k = 0; k < kMissionEvents; ++k)
        if (Career().Event(k).Kind() == kind) ++n;
    return n;
}

// 4 for each of the two steering items still intact.
int32_t SchedulingWeight() {
    int32_t k = 0;
    for (uint16_t uid : kSchedulingItems)
        if (IntactItem(uid)) k += 4;
    return k;
}

// Whether an event's file may name a UID: a loaded item, or a route point
// or event target that a later file of the mission (its own file comes
// last) may still define; the file's reference to it then waits for that
// file. Any other UID not loaded, such as an aircraft of an earlier flight
// kept by an event whose unit had left its route, would never resolve or
// would resolve on an unrelated aircraft of this mission.
bool MayName(uint16_t uid) {
    if (BattleField::ItemByUID(uid) != nullptr) return true;
    const uint16_t band = BattleField::UIDbandOf(uid);
    return uid != 0 && (band == kBandRoutePoints || band == kBandEventTargets);
}

// A destroyed target's marker; a target not loaded yet takes its repair
// state only from the dead-world data.
uint16_t MarkDestroyedTarget(uint16_t uid) {
    if (uid == 0 || !MayName(uid)) return 0;
    if (BattleField::ItemByUID(uid) != nullptr) BattleField::SetUIDStatus(uid, kDestroyedStatus);
    return kMarkerFile;
}

// The (c + 1)-th intact event target counting down from the last, the walk
// starting again at the top as often as needed; 0 when none is intact.
uint16_t AttackTarget(int32_t c) {
    uint16_t intact[kLastEventTarget - kBandEventTargets + 1];
    int n = 0;
    for (uint16_t uid = kLastEventTarget; uid >= kBandEventTargets; --uid)
        if (IntactItem(uid)) intact[n++] = uid;
    return n == 0 ? 0 : intact[c % n];
}

class LoadedWorld : public DeadWorldItems {
public:
    uint8_t* ItemHead(int uid) override {
        Item* item = BattleField::ItemByUID(static_cast<uint32_t>(uid));
        return item != nullptr ? reinterpret_cast<uint8_t*>(&item->uidWord) : nullptr;
    }
    uint8_t* AnimData(int uid) override {
        ShapeItem* s = Shape(uid);
        return s != nullptr ? s->animData : nullptr;
    }
    int AnimDataSize(int uid) override {
        ShapeItem* s = Shape(uid);
        return s != nullptr ? g_ShapeInterpreter.AnimDataSize(s->shape) : -1;
    }
    uint8_t* NewAnimData(int uid) override {
        ShapeItem* s = Shape(uid);
        if (s == nullptr) return nullptr;
        g_ShapeInterpreter.NewAnimData(s, 0);
        return s->animData;
    }

private:
    static ShapeItem* Shape(int uid) {
        Item* item = BattleField::ItemByUID(static_cast<uint32_t>(uid));
        if (item == nullptr || item->TypeCode() < item_type::kShapeItem) return nullptr;
        return static_cast<ShapeItem*>(item);
    }
};

}  // namespace

DeadWorldItems& BattlefieldItems() {
    static LoadedWorld world;
    return world;
}

std::vector<uint16_t> BattleField::LoadMissionFiles(SectorGrid* g) {
    groundUnitLog = nullptr;
    groundTargetLog = nullptr;
    g_CommsObject.MissionLoadStart();
    Reset();
    uint16_t marker = 0;
    std::vector<uint16_t> files;  // what the report of a reference left open names
    do {
        uint16_t file = NextBattlefieldFile(&marker);
        if (file == 0) continue;
        LoadFile(g, file);
        files.push_back(file);
    } while (marker != kMarkerEnd);
    return files;
}

void BattleField::LoadMissionBattlefields(SectorGrid* g) {
    const std::vector<uint16_t> files = LoadMissionFiles(g);
    if (Unresolved()) RefuseUnresolved(bfline::kUnresolvedMission, files);
}

bool BattleField::MissionResolves(SectorGrid* g) {
    LoadMissionFiles(g);
    return !Unresolved();
}

// The communications object never joins a multiplayer game, so the file
// numbers always come from this machine's own mission events.
uint16_t BattleField::NextBattlefieldFile(uint16_t* marker) { return MissionEventMachine(marker); }

// --- The machine ---------------------------------------------------------------------

namespace {

// Game mode 3's placement: the career's two positions become the globals
// the mission file places its attacks by.
void PlaceEvents() {
    CareerRecord& c = Career();
    for (int k = 0; k < 2; ++k) {
        const PlacementSlot& p = kPlacementSlots[k];
        const uint16_t uid = c.PlacementUid(k);
        if (uid != 0 && BattleField::ItemByUID(uid) != nullptr) {
            SetGlobal(p.uidGlobal, uid);
            SetGlobal(p.firstValue, 0);
            SetGlobal(p.firstValue + 1, c.PlacementY(k));
            SetGlobal(p.firstValue + 2, 0);
            SetGlobal(p.kindGlobal, BattleField::UIDbandOf(uid) == kBandEventTargets ? p.targetKind : kPlacedOnItem);
        } else {
            SetPlacementUid(k, 0);
            SetGlobal(p.uidGlobal, p.fallbackUid);
            SetGlobal(p.firstValue, c.PlacementX(k));
            SetGlobal(p.firstValue + 1, c.PlacementY(k));
            SetGlobal(p.firstValue + 2, c.PlacementZ(k));
            SetGlobal(p.kindGlobal, p.targetKind);
        }
    }
}

// Globals 10, 49 and 50 for an event about to be built; its file, none
// for an event without a count or one whose UID no file may name.
uint16_t StartEvent(BattleField& bf, int l) {
    MissionEvent e = Career().Event(l);
    bf.firstUid = 0;
    SetGlobal(kGlobalEventUid, e.Uid());
    bf.EventRouteTarget(BattleField::ItemByUID(e.Uid()));
    SetGlobal(kGlobalEventParameter, e.Parameter());
    if (e.Parameter() == 0 || !MayName(e.Uid())) return 0;
    return e.Kind();
}

// The last slot at or below `at` with a count, else the last with one.
int AttackEvent(int at) {
    for (int k = at; k >= 0; --k)
        if (Career().Event(k).Parameter() != 0) return k;
    for (int k = kMissionEvents - 1; k > at; --k)
        if (Career().Event(k).Parameter() != 0) return k;
    return -1;
}

}  // namespace

uint16_t BattleField::MissionEventMachine(uint16_t* marker) {
    CareerRecord& c = Career();
    const bool events = g_GameMode == kEventMode;
    const uint16_t state = *marker & 0xFF00;
    const int step = *marker & 0xFF;
    switch (state) {
    case 0:
        *marker = events && c.CampaignCounter() != 0 ? kMarkerDeadWorld : kMarkerPlacement;
        return c.AreaFile();
    case kMarkerPlacement:
        if (events) PlaceEvents();
        else ApplyDeadWorld(g_DeadWorld, BattlefieldItems());
        *marker = kMarkerEnd;
        return c.BattlefieldFile();
    case kMarkerDeadWorld:
        ApplyDeadWorld(g_DeadWorld, BattlefieldItems());
        *marker = kMarkerFirstEvent;
        return kWorldFile;
    case kMarkerFirstEvent:
        *marker = kMarkerEvents;
        return StartEvent(*this, 0);
    case kMarkerEvents: {
        // Only a slot whose file was read and built a unit takes it.
        if (firstUid != 0 && firstUid != kNoUid) {
            MissionEvent e = c.Event(step);
            e.Set(firstUid, e.Kind(), e.Parameter());
        }
        firstUid = 0;
        if (step + 1 >= kMissionEvents) {
            *marker = kMarkerMarkers;
            return 0;
        }
        *marker = static_cast<uint16_t>(kMarkerEvents + step + 1);
        if (c.Event(step + 1).Parameter() == 0) return 0;
        return StartEvent(*this, step + 1);
    }
    case kMarkerMarkers:
        SetGlobal(kGlobalEventUid, c.DestroyedTarget(0));
        firstUid = 0;
        *marker = kMarkerNextMarker;
        return MarkDestroyedTarget(c.DestroyedTarget(0));
    case kMarkerNextMarker:
        SetMarkerItem(step, firstUid == kNoUid ? 0 : firstUid);
        if (step + 1 >= kDestroyedTargets) {
            *marker = kMarkerAttacks;
            return 0;
        }
        firstUid = 0;
        SetGlobal(kGlobalEventUid, c.DestroyedTarget(step + 1));
        *marker = static_cast<uint16_t>(kMarkerNextMarker + step + 1);
        return MarkDestroyedTarget(c.DestroyedTarget(step + 1));
    case kMarkerAttacks: {
        // With no intact event target no attack can be placed.
        const uint16_t target = c.BattlefieldFile() != 0 && step < c.EventCounter() && step < kLastStep
                                    ? AttackTarget(step)
                                    : 0;
        if (target == 0) {
            *marker = kMarkerPlacement;
            return 0;
        }
        SetGlobal(kGlobalEventTargetA, target);
        // The event's unit, where a file may name it; else the target.
        const int e = AttackEvent(std::min(step, kMissionEvents - 1));
        const bool named = e >= 0 && MayName(c.Event(e).Uid());
        SetGlobal(kGlobalEventTargetB, named ? c.Event(e).Uid() : target);
        *marker = static_cast<uint16_t>(kMarkerAttacks + step + 1);
        return kAttackFile;
    }
    default:
        // A marker of no state ends the list.
        *marker = kMarkerEnd;
        return 0;
    }
}

// Global 50: where the event's unit heads, the point after the event's own
// when its relative item is an event target or stands intact.
void BattleField::EventRouteTarget(Item* item) {
    int32_t target = GetGlobal(kGlobalEventUid);
    if (item != nullptr && item->TypeCode() == item_type::kWaypoint) {
        auto* point = static_cast<Waypoint*>(item);
        Item* relative = point->reference == kUnresolvedLink ? nullptr : point->reference;
        if (relative != nullptr && Career().BattlefieldFile() != 0 && point->next != nullptr &&
            (UIDbandOf(relative->Uid()) == kBandEventTargets || relative->RepairCount() == 0))
            target = point->next->Uid();
    }
    SetGlobal(kGlobalEventRouteTarget, target);
}

// --- Scheduling ---------------------------------------------------------------------

bool BattleField::AddMissionEvent(uint16_t kind, uint16_t count) {
    CareerRecord& c = Career();
    int slot = -1;
    for (int k = 0; k < kMissionEvents && slot < 0; ++k)
        if (c.Event(k).Parameter() == 0) slot = k;
    if (slot < 0) return false;
    int candidate = (g_Maths.Random() / 0x4000) - 1;
    for (int tries = 0; tries < kEventUids; ++tries) {
        candidate = (candidate + 1) % kEventUids;
        const uint16_t uid = c.EventCandidate(candidate);
        bool named = false;
        for (int k = 0; k < kMissionEvents; ++k)
            if (c.Event(k).Uid() == uid) named = true;
        if (!named) {
            c.Event(slot).Set(uid, kind, count);
            return true;
        }
    }
    return false;
}

void BattleField::ScheduleMissionEvents() {
    CareerRecord& c = Career();
    int total = 0;
    while (c.EventBudget(0) > 0) {
        total += SlotsOfKind(kBudgetEventKind);
        if (total > kMostBudgetEvents) return;
        const int32_t k = SchedulingWeight();
        if (k == kAllIntact || static_cast<uint32_t>(k) * g_Maths.Random() > kBudgetDraw)
            AddMissionEvent(kBudgetEventKind, kBudgetEventCount);
        const int32_t spent = kBudgetStep + (g_Maths.Random() * 225 >> 13);
        SetBudget(0, wrap::Sub32(c.EventBudget(0), spent));
    }
}

bool BattleField::ScheduleDamageEvent() {
    CareerRecord& c = Career();
    if (c.EventBudget(1) <= 0 || SlotsOfKind(kDamageEventKind) > kMostDamageEvents) return false;
    const int32_t k = SchedulingWeight();
    if (k != kAllIntact && static_cast<uint32_t>(k) * g_Maths.Random() < kDamageDraw) return false;
    if (!AddMissionEvent(kDamageEventKind, kDamageEventCount)) return false;
    const int32_t spent = kBudgetStep + (g_Maths.Random() * 225 >> 12);
    SetBudget(1, wrap::Sub32(c.EventBudget(1), spent));
    return true;
}

// One damage event for each badly damaged event target, in UID order,
// while the first budget lasts and each event finds its place.
void BattleField::ScheduleDamageEvents() {
    uint16_t uid = kBandEventTargets;
    bool scheduled = true;
    while (Career().EventBudget(0) > 0 && scheduled) {
        while (uid <= kLastEventTarget && RepairCountOf(UIDStatus(uid)) <= kDamagedTargetCount) ++uid;
        if (uid > kLastEventTarget) return;
        ++uid;
        scheduled = ScheduleDamageEvent();
    }
}

// --- After the flight ------------------------------------------------------------------

namespace {

void AddDestroyedTarget(uint16_t uid) {
    CareerRecord& c = Career();
    for (int d = 0; d < kDestroyedTargets; ++d)
        if (c.DestroyedTarget(d) == uid) return;
    for (int d = 0; d < kDestroyedTargets; ++d)
        if (c.DestroyedTarget(d) == 0) {
            c.SetDestroyedTarget(d, uid);
            return;
        }
    // A full list keeps its 16 entries.
}

}  // namespace

void BattleField::EvaluateMissionEvents() {
    CareerRecord& c = Career();
    for (int k = 0; k < kMissionEvents; ++k) {
        MissionEvent e = c.Event(k);
        if (e.Parameter() == 0 || ItemByUID(e.Uid()) == nullptr) continue;
        // An item off any route leaves the slot as it stands.
        uint16_t point = e.Uid(), relative = kNoUid;
        int32_t intact = e.Parameter();
        const uint16_t status = FlightStatus(e.Uid(), &point, &relative, &intact);
        const bool damaged = RepairCountOf(status) != 0;
        const bool named = relative != kNoUid && ItemByUID(relative) != nullptr;
        if (e.Kind() == kDamageEventKind && damaged && c.BattlefieldFile() != 0 && named) AddDestroyedTarget(relative);
        if (named && UIDbandOf(relative) == kIntactBand && !damaged)
            SetResultFlag(c, ResultFlag::EventTypeIntact);
        e.Set(point, e.Kind(), static_cast<uint16_t>(intact));
    }
    for (uint16_t uid : kAlarmItems) {
        if (ItemByUID(uid) == nullptr) continue;
        const uint16_t status = UIDStatus(uid);
        const int count = RepairCountOf(status);
        if (RepairUnitOf(status) == 0 && count >= kAlarmCountLow && count <= kAlarmCountHigh)
            SetResultFlag(c, ResultFlag::EventItemsDamaged);
    }
    for (int t = 0; t < kEventUids; ++t) {
        const uint16_t uid = c.EventTarget(t);
        if (uid == 0 || uid == kNoUid) continue;
        for (int k = 0; k < kMissionEvents; ++k)
            if (c.Event(k).Uid() == uid) SetResultFlag(c, ResultFlag::EventTargetsMet);
    }
}

// Texts 0-8 give both descriptions of the head entry, the others its first.
void BattleField::EventText(int32_t n) {
    FlightLogEntry* head = flightLog;
    if (head == nullptr || g_TextManager == nullptr) return;
    if (n < kPairedTexts) {
        head->firstText = g_TextManager->ListRef(kEventFirstTexts, n);
        head->secondText = g_TextManager->ListRef(kEventSecondTexts, n);
    } else if (n < kObjectiveEnd) {
        head->firstText = g_TextManager->ListRef(kObjectiveTexts, n - kPairedTexts);
    } else {
        head->firstText = g_TextManager->ListRef(kFurtherTexts, wrap::Sub32(n, kObjectiveEnd));
    }
}
