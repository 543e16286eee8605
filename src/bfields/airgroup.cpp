// The battlefield loader's air groups: aircraft made from one definition
// block read again for every member with its own selector, in elements of
// a leader and its wingmen behind the group's leader; the player's squadron
// built from the career record's flights and roster; each aircraft's pilot
// and crew, its fuel, and the engagements a group starts in.
#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/codes.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "ai/gunai.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/movelist.h"
#include "text/textref.h"

namespace {

namespace sym {
// Symbol bytes that only air groups and aircraft use, beside those shared through bfsym.
// ReadAirGroup, ReadAircraft and ReadParamBlock match each byte they read against them, and a byte
// that matches none is fatal.
inline constexpr uint8_t kFormBlock = 27;
inline constexpr uint8_t kTarget = 29;
using bfsym::kPosition;
using bfsym::kAttitude;
using bfsym::kLeader;
inline constexpr uint8_t kPerElement = 35;
using bfsym::kCount;
inline constexpr uint8_t kCrewParameter = 37;
inline constexpr uint8_t kSkill = 39;
inline constexpr uint8_t kMorale = 40;
inline constexpr uint8_t kTactics = 41;
using bfsym::kBand;
using bfsym::kSide;
using bfsym::kShape;
using bfsym::kItemType;
inline constexpr uint8_t kSetting = 51;
using bfsym::kFormation;
using bfsym::kMovecode;
using bfsym::kUid;
using bfsym::kSpeed;
inline constexpr uint8_t kCrew = 75;
inline constexpr uint8_t kParams = 89;
inline constexpr uint8_t kReference = 90;
inline constexpr uint8_t kFollower = 91;
inline constexpr uint8_t kAttacker = 92;
inline constexpr uint8_t kKept = 93;
}  // namespace sym

// ClearAircraft passes this speed to ClearGroupMember for every aircraft before its definition is
// read.
inline constexpr int16_t kAirSpeed = 500;
// The morale of a cleared aircraft, and the one ReadAircraft keeps when the definition gives none.
inline constexpr uint8_t kDefaultMorale = 120;
// ReadAircraft sets this engine speed and throttle on every aircraft it reads. PutOnGround sets
// both back to 0 for an aircraft that starts on the ground.
inline constexpr int16_t kFullEngineSpeed = 1150;
inline constexpr uint8_t kFullThrottle = 100;
using movecode::kAirCombat;  // movecodes above it: air combat with a manoeuvre
using movecode::kTakeOff;
// The low five bits of formationPosition are the flight or element number, and the bits above them
// are the place within it. PilotSetUp splits it this way, and JoinAirFormation counts elements
// within this mask. A group's setting also keeps only five bits.
inline constexpr uint8_t kElementMask = 31;
inline constexpr uint8_t kSettingMask = 31;
// Tactic 3 is the default twice: as the leader tactic in bits 4-6 of skill, and as the wingman
// tactic in the low three bits of wingmanTactic. A squadron pilot gets both from the career record
// instead.
inline constexpr uint8_t kDefaultTactic = 3;
inline constexpr int kLeaderTacticShift = 4;
inline constexpr uint8_t kLeaderTacticMask = 0x70;
// Four hours in hundredths of a second: a longer flight is not estimated.
inline constexpr uint32_t kLongestEstimate = 1440000;
// The skill formula's divisor and the settings word it scales by.
inline constexpr uint32_t kSkillDivisor = 45;
// A crew value below this is a pilot set-up kind.
inline constexpr uint32_t kCrewKinds = 16;
// In ReadCrew, a low-five-bit value of 16 draws one random byte for every written crew byte, and
// 17 to 31 draw a new byte for each one. Values 0 to 15 are written as they stand.
inline constexpr uint32_t kRandomOnce = 16;    // the crew byte drawn once
inline constexpr uint32_t kRandomEach = 17;    // from here a new draw each byte
// Where the pilot set-up writes in the aircraft's shape state.
inline constexpr int kAnimCrew = 69;
// crew.parameter goes into animation bytes 75 and 76, low byte first.
inline constexpr int kAnimCrewParameter = 75;
// Roster bytes for animation bytes 69-74, and the crew record's order.
inline constexpr int kRosterCrewBytes[CrewRecord::kCrewBytes] = {15, 16, 17, 18, 14, 19};
inline constexpr int kGivenCrewOrder[CrewRecord::kCrewBytes] = {1, 4, 0, 2, 3, 5};
// Offsets in the roster record that PilotSetUp reads only for the squadron kind.
inline constexpr int kPilotSkill = 2, kPilotTactics = 4, kPilotMorale = 5, kPilotWingmanTactic = 7;
// Launcher kinds 0x20-0x2F are guns.

uint8_t RandomCrewByte() { return static_cast<uint8_t>(uint32_t{g_Maths.Random()} * 8 >> 16); }

// Resets targets, links, controls, flight-model state, rates and accumulators to zero before a
// definition is read. The aircraft's log entry becomes the log head current at that moment.
void ClearAircraft(Aircraft* a, FlightLogEntry* head) {
    ClearGroupMember(a, kAirSpeed);
    // The links start null, so after reading only those the definition names are set through
    // LinkByUID.
    a->target = a->reference = a->attacker = nullptr;
    a->morale = kDefaultMorale;
    a->skill = 0;
    a->manoeuvre = a->phase = 0;
    a->logEntry = head;
    a->throttle = 0;
    a->stickX = a->stickY = a->rudder = 0;
    a->load = 0;
    a->tactics = 1;
    a->wingmanTactic = 0;
    a->groupSetting = 0;
    a->nextFlight = a->formationLeader = nullptr;
    a->fuel = 0;
    a->engineSpeed = 0;
    a->flightPathPitch = 0;
    a->groupReference = nullptr;
    a->bank = a->smoothedBank = a->track = 0;
    a->turnRate = 0;
    for (int32_t& sum : a->accumulators) sum = 0;
    a->flightFlags = 0;
    a->indicatedAirspeed = a->airspeed10 = 0;
    for (int16_t& rate : a->rates) rate = 0;
    a->airspeed100 = 0;
}

// Null and kUnresolvedLink are both compared first, so TypeCode is only called on an item.
bool IsAircraft(const Item* item) {
    return item != nullptr && item != kUnresolvedLink && item->TypeCode() == item_type::kAircraft;
}

// Null for a UID that names nothing yet or names an item of another type. Every caller in this
// file treats null as fatal.
Aircraft* LoadedAircraft(uint16_t uid) {
    Item* item = BattleField::ItemByUID(uid);
    return IsAircraft(item) ? static_cast<Aircraft*>(item) : nullptr;
}

// Null when the UID names no waypoint. The aircraft then has no waypoint, and AimAircraft levels
// it instead of aiming it.
Waypoint* RoutePoint(uint16_t uid) {
    Item* item = BattleField::ItemByUID(uid);
    return item != nullptr && item->TypeCode() == item_type::kWaypoint ? static_cast<Waypoint*>(item) : nullptr;
}

// Bit 7 of formationFlags (sight::kFollowing) is kept, and the type goes into the low seven bits.
void SetFormationType(FormationItem* a, int type) {
    if (type < 0 || type >= kFormationTypes) BattlefieldFatal(bfline::kFormationRange);
    a->formationFlags = static_cast<uint8_t>((a->formationFlags & 0x80) | (type & 0x7F));
}

// The last member of a chain; a chain longer than any file can give is a
// cycle.
template <typename T, typename Next>
T* LastOf(T* first, Next next) {
    // The steps are counted so that a chain with a cycle ends in BattlefieldFatal after kMaxChain
    // links instead of looping. When first's next is null, first itself is returned.
    T* last = first;
    for (int steps = 0; next(last) != nullptr; ++steps) {
        if (steps == kMaxChain) BattlefieldFatal(bfline::kLeaderNotLoaded);
        last = next(last);
    }
    return last;
}

// The take-off attitude of an aircraft standing on the ground, at rest. A
// wingman's pilot set-up has already handed it to the flight model at its
// flying speed (the player's too), so the flight model's own speeds are
// set again from the stopped aircraft.
void PutOnGround(Aircraft* a) {
    a->SetMovecode(kTakeOff);
    a->heading = g_Career.live.MissionHeading();
    a->pitch = a->itemType->maxGroundPitch;
    a->roll = 0;
    a->speed = 0;
    a->engineSpeed = 0;
    a->throttle = 0;
    a->flightPathPitch = 0;
    // InitFlightState comes after speed, engine speed, throttle and flight-path pitch are zeroed.
    // Otherwise the flying speeds that the pilot set-up gave the flight model would stay.
    g_FlightModel.InitFlightState(a);
}

// The height at which an aircraft standing at (x, z) rests on its wheels:
// not above them, as the battlefield's margin over the ground would leave
// it (it would drop and roll), nor below them in the ground.
int32_t OnItsWheels(Aircraft* a, int32_t x, int32_t z) {
    // x and z are set first so SettleOnGround looks at the ground under the new spot. It is handed
    // local copies of pitch and roll, which are not written back, so the aircraft keeps the
    // attitude PutOnGround gave it. Only y is taken.
    a->x = x;
    a->z = z;
    uint16_t groundPitch = a->pitch, groundRoll = a->roll;
    GroundAltitude::SettleOnGround(a, groundPitch, groundRoll);
    return a->y;
}

// Skill from the file's input, the skill range of globals 78 and 79 and
// the settings' difficulty word, as unsigned 32-bit numbers.
uint8_t SkillOf(int32_t input) {
    // Example: low 2, high 10, input 3 and setting 1 give ((8×3 + 2×15) × 2) / 45 = 108 / 45 = 2,
    // and 2 mod 16 = 2. Only four bits remain, which is why the result fits skill's low nibble.
    uint32_t low = static_cast<uint32_t>(GetGlobal(kGlobalSkillLow));
    uint32_t high = static_cast<uint32_t>(GetGlobal(kGlobalSkillHigh));
    uint32_t s = static_cast<uint16_t>(g_Settings.choiceSetting);
    return static_cast<uint8_t>(((high - low) * static_cast<uint32_t>(input) + low * 15) * (s + 1) / kSkillDivisor % 16);
}

// The fatal line reported when the animation block has the wrong size, chosen by the pilot set-up
// kind in force.
int AnimSizeLine(uint8_t kind) {
    switch (kind) {
    case pilotkind::kSquadron: return bfline::kAnimSquadron;
    case pilotkind::kRoster: return bfline::kAnimRoster;
    case pilotkind::kPlayerOnly: return bfline::kAnimPlayerOnly;
    case pilotkind::kRandom: return bfline::kAnimRandom;
    default: return bfline::kAnimGiven;
    }
}

// Hands the aircraft to the flight model, the view selector, the player pointer and the player
// animation, in that order. PilotSetUp passes false for the player-only kind and true for the
// roster's player slot.
void MakePlayer(Aircraft* a, bool manual) {
    g_FlightModel.SetPlayer(a, manual);
    g_ViewSelector.AttachToPlayer(a);
    SetPlayerAircraft(a);
    g_ShapeInterpreter.MakePlayerAnim(a);
}

}  // namespace

// --- Groups --------------------------------------------------------------------------------------

void BattleField::ReadAirGroup(BfCursor& at) {
    NestingGuard guard(*this);
    // Each group starts with random pilots. ReadCrew or BuildSquadron may change the kind, and
    // PilotSetUp then reads the same kind for every member of the group.
    pilotSetupKind = pilotkind::kRandom;
    AirGroupDef group;
    // Entries are read in file order, and the form block is built with the values read before it.
    // So count, per-element size, setting, formation, position and route must come ahead of it.
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        case bfsym::kRoute: group.route = ReadRoute(at); break;
        case sym::kPosition: ReadPosition(at, &group.position, kNoSelector); break;
        case sym::kPerElement: group.perElement = Evaluate(at, kNoSelector); break;
        case sym::kCount: group.count = Evaluate(at, kNoSelector); break;
        case sym::kSetting: group.setting = static_cast<uint8_t>(Evaluate(at, kNoSelector) & kSettingMask); break;
        case sym::kFormation: {
            int32_t type = Evaluate(at, kNoSelector);
            if (type < 0 || type >= kFormationTypes) BattlefieldFatal(bfline::kFormationRange);
            group.formation = static_cast<uint8_t>(type);
            break;
        }
        // A positive count builds that many aircraft. Count 0 with per-element 0 builds the
        // player's squadron. Any other combination (a negative count, or count 0 with a
        // per-element size) passes the block over.
        case sym::kFormBlock:
            if (group.count > 0)
                BuildAirGroup(at, group);
            else if (group.count == 0 && group.perElement == 0)
                BuildSquadron(at, group);
            else
                SkipValue(at);  // no aircraft: the block is passed over
            break;
        default: BattlefieldFatal(bfline::kAirGroupSymbol);
        }
    }
}

void BattleField::BuildAirGroup(BfCursor& at, const AirGroupDef& group) {
    // block marks the start of the definition, so each member reads it again with its own
    // selector. after marks its end, where reading resumes.
    const uint8_t* block = at.at;
    Aircraft* leader = MakeAirLeader(at, group);
    const uint8_t* after = at.at;
    LogAirGroup(leader, group.count, false);
    Aircraft* previous = leader;
    Aircraft* elementLeader = leader;
    uint8_t selector = 0, element = 0;
    // inElement counts the element's leader too. Example with count 5 and perElement 2: m=1 is a
    // wingman, m=2 becomes element leader 1, m=3 is its wingman, and m=4 becomes element leader 2.
    // With perElement 0 or 1, every member is an element leader.
    int32_t inElement = 1;
    for (int32_t m = 1; m < group.count; ++m) {
        at.at = block;
        if (inElement < group.perElement) {
            selector = static_cast<uint8_t>(selector + kMemberStep);
            previous = MakeWingman(at, selector, previous, group);
            ++inElement;
        } else {
            selector = ++element;
            elementLeader = MakeElementLeader(at, selector, elementLeader, group);
            previous = elementLeader;
            inElement = 1;
        }
    }
    at.at = after;
    // Engagements are set up after every member stands in the chains, because AssignTargets walks
    // those chains.
    SetUpEngagement(leader);
}

// The player's squadron: flight 0 behind the player's flight leader, each
// further flight with aircraft behind the previous flight's leader.
void BattleField::BuildSquadron(BfCursor& at, const AirGroupDef& group) {
    // The kind is set before the leader is made, so PilotSetUp takes roster pilots for the whole
    // squadron.
    pilotSetupKind = pilotkind::kSquadron;
    FlightPlanBlock plan = g_Career.live.FlightPlan();
    const uint8_t* block = at.at;
    Aircraft* leader = MakeAirLeader(at, group);
    const uint8_t* after = at.at;
    LogAirGroup(leader, 0, true);
    Aircraft* flightLeader = leader;
    // Flight f's leader reads with selector f, and its wingmen read with f plus multiples of
    // kMemberStep. Flight 0's wingmen fly behind the group leader. Example with counts {3, 0, 2}:
    // flight 0 gets two wingmen, flight 1 is skipped, and flight 2 gets a leader with selector 2
    // and one wingman.
    for (int f = 0; f < kFlights; ++f) {
        int32_t count = plan.FlightCount(f);
        if (count <= 0) continue;
        Aircraft* previous = flightLeader;
        uint8_t selector = static_cast<uint8_t>(f);
        if (f > 0) {
            at.at = block;
            flightLeader = MakeElementLeader(at, selector, flightLeader, group);
            previous = flightLeader;
        }
        for (int32_t w = 1; w < count; ++w) {
            at.at = block;
            selector = static_cast<uint8_t>(selector + kMemberStep);
            previous = MakeWingman(at, selector, previous, group);
        }
    }
    at.at = after;
    SetUpEngagement(leader);
}

// The group's flight-log entry: a group of another side than the head
// entry's starts a new entry, and so does a group of another type than the
// head's group of the computer's: the entry names one type and counts its
// aircraft, so that a fight with one group is never told as a fight with
// the type of the group loaded after it.
void BattleField::LogAirGroup(Aircraft* leader, int32_t count, bool squadron) {
    FlightLogEntry* head = flightLog;
    // Neither test applies to a new log or to a head that still has no side. The squadron never
    // starts a new entry for a change of type.
    const bool otherSide = head != nullptr && head->kind != FlightLogEntry::kNoSide && head->kind != leader->Side();
    const bool otherType = head != nullptr && head->kind != FlightLogEntry::kNoSide && !squadron &&
                           head->level != FlightLogEntry::kPlayerSquadron && head->typeText != leader->itemType->name;
    if (head == nullptr || otherSide || otherType) {
        // A new entry starts without a side and is filled in below. Only this group's leader gets
        // it directly. Members read later take it from ClearAircraft, since it is now the head.
        head = new FlightLogEntry{};
        head->kind = FlightLogEntry::kNoSide;
        head->timeStamp = static_cast<int32_t>(g_FrameTimer.totalTicks);
        head->next = flightLog;
        flightLog = head;
        leader->logEntry = head;
    }
    head->kind = leader->Side();
    head->leaderUid = leader->Uid();
    head->typeText = leader->itemType->name;
    if (squadron) {
        LogEvent(head, 0, FlightLogEntry::kPlayerSquadron);
    } else {
        // The squadron adds no aircraft to the count, only its event.
        head->aircraft = static_cast<uint8_t>(head->aircraft + static_cast<uint32_t>(count));
        LogEvent(head, 0, 1);
    }
    // firstText is written once, from the first group with a resolved reference. The squadron
    // counts only when its leader starts on the ground.
    bool named = !squadron || leader->Movecode() == kTakeOff;
    if (head->firstText == 0 && named && leader->reference != nullptr && leader->reference != kUnresolvedLink &&
        g_TextManager != nullptr)
        head->firstText = g_TextManager->UidRef(leader->reference->Uid());
}

// --- Aircraft ------------------------------------------------------------------------------------

bool BattleField::ReadAircraft(BfCursor& at, uint8_t selector, Aircraft* a, CrewRecord* crew,
                               uint16_t* elementLeader) {
    // The aircraft is cleared before the definition is read. The result says whether the
    // definition names a leader to follow, and only MakeAirLeader acts on it.
    ClearAircraft(a, flightLog);
    NestingGuard guard(*this);
    AircraftDef def;
    def.type = GetGlobal(kGlobalAircraftType);
    // kNoUid marks a link the definition does not give.
    uint16_t uid = kNoUid, band = kNoUid, target = kNoUid, attacker = kNoUid, follower = kNoUid;
    int32_t side = 0, shape = 0, movecode = 0, morale = kDefaultMorale;
    bool hasLeader = false;
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t symbol = at.Byte();
        switch (symbol) {
        case sym::kTarget: target = ReadUid(at, selector); break;
        case sym::kAttitude: ReadAttitude(at, selector, &a->heading, &a->pitch, &a->roll); break;
        case sym::kLeader:
            *elementLeader = ReadUid(at, selector);
            hasLeader = true;
            break;
        case sym::kCrewParameter: crew->parameter = wrap::U16(Evaluate(at, selector)); break;
        case sym::kSkill: def.skillInput = Evaluate(at, selector); break;
        case sym::kMorale: morale = Evaluate(at, selector); break;
        case sym::kTactics: def.tactics = Evaluate(at, selector); break;
        case sym::kBand: band = ReadBand(at, selector); break;
        case sym::kSide: side = Evaluate(at, selector); break;
        case sym::kShape: shape = Evaluate(at, selector); break;
        case sym::kItemType: def.type = Evaluate(at, selector); break;
        case sym::kMovecode: movecode = Evaluate(at, selector); break;
        case sym::kUid: uid = ReadUid(at, selector); break;
        case bfsym::kTrigger:
            // Triggers belong only to the member read with selector 0, the group's leader. Every
            // other member passes them over.
            if (selector == 0)
                ReadTrigger(at, a);
            else
                SkipValue(at);
            break;
        case sym::kSpeed: a->speed = wrap::S16(Evaluate(at, selector)); break;
        case sym::kCrew: ReadCrew(at, selector, crew); break;
        case sym::kParams: ReadParamBlock(at, selector, &def, crew); break;
        case sym::kReference: def.reference = ReadUid(at, selector); break;
        case sym::kFollower:
        case sym::kAttacker:
            // Follower and attacker links are read only by the selector-0 leader, like triggers.
            if (selector != 0) {
                SkipValue(at);
                break;
            }
            (symbol == sym::kFollower ? follower : attacker) = ReadUid(at, selector);
            break;
        case sym::kKept: crew->kept = wrap::U16(Evaluate(at, selector)); break;
        default: BattlefieldFatal(bfline::kAirFormSymbol);
        }
    }
    // The type must lie in range and be an aircraft type with a cruising speed. Otherwise loading
    // stops.
    if (def.type < 0 || def.type > kLastItemType) BattlefieldFatal(bfline::kItemTypeRange);
    // A ground type has no cruising speed for the fuel estimate.
    if (def.type > kLastAircraftType || ItemTypeOf(def.type).cruiseSpeed == 0)
        BattlefieldFatal(bfline::kGroundTypeAircraft);
    if (movecode < 0 || movecode > kLastMovecode) BattlefieldFatal(bfline::kMovecodeRange);
    // Without a band, side 1 (low two bits) takes the side-1 aircraft band, and any other side
    // takes the other band.
    if (band == kNoUid) band = (side & 3) == 1 ? kBandAircraftSide1 : kBandAircraftOther;
    if (uid == kNoUid) uid = NextUID(band);
    a->SetUid(uid);
    a->SetSide(static_cast<uint8_t>(side));
    a->itemType = &ItemTypeOf(def.type);
    if (shape == 0) shape = a->itemType->shape;
    WantShape(shape);
    a->shape = static_cast<int16_t>(shape);
    a->engineSpeed = kFullEngineSpeed;
    a->throttle = kFullThrottle;
    // A movecode above air combat carries the manoeuvre. For example, kAirCombat+3 becomes
    // kAirCombat with manoeuvre 3.
    if (movecode > kAirCombat) {
        a->SetMovecode(kAirCombat);
        a->manoeuvre = static_cast<uint8_t>(movecode - kAirCombat);
    } else {
        a->SetMovecode(static_cast<uint8_t>(movecode));
        a->manoeuvre = 0;
    }
    a->thinkDelay = 0;
    // Skill's low nibble holds the skill and bits 4-6 hold the leader tactic. wingmanTactic's low
    // three bits hold the wingman tactic, after its low nibble is first cleared.
    a->formationFlags2 = static_cast<uint8_t>(a->formationFlags2 & ~1u);
    a->wingmanTactic = static_cast<uint8_t>(a->wingmanTactic & 0xF0);
    a->skill = static_cast<uint8_t>((a->skill & 0xF0) | SkillOf(def.skillInput));
    a->morale = static_cast<uint8_t>(morale);
    a->tactics = static_cast<uint8_t>(def.tactics & 3);
    a->skill = static_cast<uint8_t>((a->skill & ~kLeaderTacticMask) | kDefaultTactic << kLeaderTacticShift);
    a->wingmanTactic = static_cast<uint8_t>((a->wingmanTactic & ~7u) | kDefaultTactic);
    if (target != kNoUid) LinkByUID(&a->target, target);
    if (attacker != kNoUid) LinkByUID(&a->attacker, attacker);
    if (def.reference != kNoUid) LinkByUID(&a->reference, def.reference);
    // The follower must already be loaded. It is made to keep station on this aircraft.
    if (follower != kNoUid) {
        Aircraft* other = LoadedAircraft(follower);
        if (other == nullptr) BattlefieldFatal(bfline::kFollowerNotLoaded);
        other->formationLeader = a;
    }
    return hasLeader;
}

void BattleField::ReadParamBlock(BfCursor& at, uint8_t selector, AircraftDef* def, CrewRecord* crew) {
    NestingGuard guard(*this);
    // A plain value instead of a list is event text. Nested blocks recurse into the same def and
    // crew, so later entries overwrite earlier ones.
    if (at.Peek() != bfsym::kLinkList) {
        EventText(Evaluate(at, selector));
        return;
    }
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        switch (at.Byte()) {
        case sym::kSkill: def->skillInput = Evaluate(at, selector); break;
        case sym::kTactics: def->tactics = Evaluate(at, selector); break;
        case sym::kItemType: def->type = Evaluate(at, selector); break;
        case sym::kCrew: ReadCrew(at, selector, crew); break;
        case sym::kParams: ReadParamBlock(at, selector, def, crew); break;
        case sym::kReference: def->reference = ReadUid(at, selector); break;
        default: BattlefieldFatal(bfline::kParamSymbol);
        }
    }
}

// A small value is the pilot set-up kind; a larger one gives the crew
// bytes: the low five bits the byte (16 drawn once, 17 and up drawn for
// each), each top nibble in turn whether a byte is written.
void BattleField::ReadCrew(BfCursor& at, uint8_t selector, CrewRecord* crew) {
    // Example: c = 0x10100010. Its low five bits are 16, so one random byte is drawn. The top
    // nibble (i=0) and the third nibble (i=2) are nonzero, so crew[0] and crew[2] get that byte
    // and the rest keep their values.
    uint32_t c = static_cast<uint32_t>(Evaluate(at, selector));
    if (c < kCrewKinds) {
        // Values from pilotkind::kLast+1 to 15 are neither a kind nor crew bytes, and are fatal.
        if (c > pilotkind::kLast) BattlefieldFatal(bfline::kPilotKind);
        pilotSetupKind = static_cast<uint8_t>(c);
        return;
    }
    pilotSetupKind = pilotkind::kGiven;
    uint32_t b = c & 31;
    if (b == kRandomOnce) b = RandomCrewByte();
    for (int i = 0; i < CrewRecord::kCrewBytes; ++i) {
        if ((c << (4 * i)) >> 28 == 0) continue;
        crew->crew[i] = b >= kRandomEach ? RandomCrewByte() : static_cast<uint8_t>(b);
    }
}

// --- Members ---------------------------------------------------------------------------------------

Aircraft* BattleField::MakeAirLeader(BfCursor& at, const AirGroupDef& group) {
    // held keeps the new aircraft until Release hands it on. A leader whose definition names one
    // to follow becomes an element leader of that aircraft's formation, and JoinAirFormation takes
    // it over.
    Held<Aircraft> held(new Aircraft);
    Aircraft* a = held.get();
    CrewRecord crew;
    uint16_t followed = kNoUid;
    if (ReadAircraft(at, 0, a, &crew, &followed)) {
        Aircraft* other = LoadedAircraft(followed);
        if (other == nullptr) BattlefieldFatal(bfline::kLeaderNotLoaded);
        held.Release();
        JoinAirFormation(a, other, group, crew);
        return a;
    }
    RegisterNew(a);
    // firstUid records the first group leader registered in the battlefield.
    if (firstUid == kNoUid) firstUid = a->Uid();
    a->waypoint = RoutePoint(group.route);
    a->groupSetting = group.setting;
    a->formationPosition = 0;
    SetFormationType(a, group.formation);
    PositionSpec where = group.position;
    // A true result puts the leader into take-off. AirSlot then sets it on the ground and on its
    // wheels, and the slot it returns is not needed here.
    bool nearGround = SetItemPosition(a, &where, true);
    held.Release();  // the grid or the forward references own it now
    if (nearGround) a->SetMovecode(kTakeOff);
    EstimateFuel(a);
    AirSlot(a);
    if (a->pitch == kNotGiven) AimAircraft(a);
    if (a->Movecode() == kAirCombat) g_FlightModel.InitFlightState(a);
    // The pilot is set up after positioning and fuel, so a take-off leader's flight state comes
    // from PutOnGround before PilotSetUp runs.
    PilotSetUp(a, crew);
    AddToAircraftList(a);
    JoinGunList(a);
    return a;
}

// The fuel left on reaching the objective at cruising speed, from full
// tanks; a flight of four hours or more is not estimated.
void BattleField::EstimateFuel(Aircraft* a) {
    const ItemType* type = a->itemType;
    a->fuel = type->fuelCapacity;
    Item* ref = a->reference;
    if (ref == nullptr || ref == kUnresolvedLink) return;
    int32_t x, y, z;
    LoadedPositionOf(ref, &x, &y, &z);
    // Example: range 90000 at cruise speed 300 gives t = 3000, and fuel drops by 3000 ×
    // cruiseFuelFlow. The flow is read per unit of t, and t is compared with the four-hour bound
    // in the same units.
    uint32_t t = static_cast<uint32_t>(RangeAndBearing(a, x, y, z).range) * 10 / type->cruiseSpeed;
    if (t < kLongestEstimate) a->fuel = wrap::Sub32(a->fuel, static_cast<int32_t>(t * type->cruiseFuelFlow));
}

Aircraft* BattleField::MakeWingman(BfCursor& at, uint8_t selector, Aircraft* previous, const AirGroupDef& group) {
    Held<Aircraft> held(new Aircraft);
    Aircraft* a = held.get();
    CrewRecord crew;
    uint16_t ignored = kNoUid;
    ReadAircraft(at, selector, a, &crew, &ignored);
    // previous may itself be a wingman, so its leader is used. The new wingman goes to the end of
    // the element's nextWingman chain, copies the last member's fuel, and takes its place number
    // plus kMemberStep.
    FormationItem* other = previous->leader != nullptr ? previous->leader : previous;
    auto* last = static_cast<Aircraft*>(LastOf(other, [](FormationItem* m) { return m->nextWingman; }));
    last->nextWingman = a;
    a->leader = other;
    a->fuel = last->fuel;
    // formationLeader points to the group's top leader, or to last itself when last is that
    // leader.
    a->formationLeader = last->formationLeader != nullptr ? last->formationLeader : last;
    FinishMember(held, group, crew, static_cast<uint8_t>(last->formationPosition + kMemberStep));
    return a;
}

Aircraft* BattleField::MakeElementLeader(BfCursor& at, uint8_t selector, Aircraft* previous,
                                         const AirGroupDef& group) {
    Held<Aircraft> held(new Aircraft);
    Aircraft* a = held.get();
    CrewRecord crew;
    uint16_t ignored = kNoUid;
    ReadAircraft(at, selector, a, &crew, &ignored);
    // Released here because JoinAirFormation wraps the aircraft in its own Held.
    held.Release();
    JoinAirFormation(a, previous, group, crew);
    return a;
}

void BattleField::JoinAirFormation(Aircraft* a, Aircraft* other, const AirGroupDef& group, const CrewRecord& crew) {
    Held<Aircraft> held(a);
    // Element leaders form one nextFlight chain from the top leader. The new one gets the last
    // element number plus one with place 0. For example, after element 2 it gets position 3.
    if (other->formationLeader != nullptr) other = other->formationLeader;
    a->formationLeader = other;
    Aircraft* last = LastOf(other, [](Aircraft* m) { return m->nextFlight; });
    last->nextFlight = a;
    a->fuel = last->fuel;
    FinishMember(held, group, crew, static_cast<uint8_t>((last->formationPosition & kElementMask) + 1));
}

// What a wingman and an element leader share once they stand in the chains.
void BattleField::FinishMember(Held<Aircraft>& held, const AirGroupDef& group, const CrewRecord& crew,
                               uint8_t position) {
    Aircraft* a = held.get();
    // A definition block with a fixed UID: the others take the band's next.
    if (ItemByUID(a->Uid()) != nullptr) a->SetUid(NextUID(UIDbandOf(a->Uid())));
    RegisterNew(a);
    a->waypoint = RoutePoint(group.route);
    a->groupSetting = group.setting;
    a->formationPosition = position;
    SetFormationType(a, group.formation);
    if (a->pitch == kNotGiven) AimAircraft(a);
    if (a->Movecode() == kAirCombat) g_FlightModel.InitFlightState(a);
    PilotSetUp(a, crew);
    // The position is fixed after PilotSetUp, so PutOnGround's reset of the flight state overrides
    // the flying state that the set-up gave a member starting on the ground.
    PositionSpec where = AirSlot(a);
    SetItemPosition(a, &where, true);
    held.Release();
    AddToAircraftList(a);
    JoinGunList(a);
}

void BattleField::AimAircraft(Aircraft* a) {
    if (a->roll == kNotGiven) a->roll = 0;
    // A member with a nonzero position copies its leader's attitude. A leader aims at its
    // waypoint, and one without a waypoint is levelled.
    if (a->formationPosition != 0 && (a->formationLeader != nullptr || a->leader != nullptr)) {
        const FormationItem* from = a->formationLeader != nullptr ? a->formationLeader : a->leader;
        a->pitch = from->pitch;
        a->heading = from->heading;
    } else if (a->waypoint != nullptr) {
        int32_t x, y, z;
        WaypointPosition(a->waypoint, &x, &y, &z);
        const Steering to = RangeAndBearing(a, x, y, z);
        a->heading = to.heading;
        a->pitch = to.pitch;
    } else {
        a->pitch = 0;  // nothing to aim at: level, not upside down
    }
    // The flight path follows the pitch only when the aircraft is moving, and the track starts on
    // the heading.
    a->flightPathPitch = a->speed != 0 ? a->pitch : 0;
    a->track = a->heading;
}

PositionSpec BattleField::AirSlot(Aircraft* a) {
    PositionSpec where;
    where.known = PositionSpec::kAllKnown;
    // A group leader keeps the position it was placed at. Only its height is settled when it takes
    // off.
    bool groupLeader = a->leader == nullptr && a->formationLeader == nullptr;
    if (groupLeader) {
        if (a->Movecode() == kTakeOff) {
            PutOnGround(a);
            OnItsWheels(a, a->x, a->z);
        }
        where.x = a->x;
        where.y = a->y;
        where.z = a->z;
        return where;
    }
    auto onGround = [](const FormationItem* m) {
        return m != nullptr && static_cast<const MobileItem*>(m)->Movecode() == kTakeOff;
    };
    SlotPoint slot;
    // When either leader stands on the ground, the member stands on the ground too, at the fixed
    // slot, with its height settled on its wheels.
    if (!onGround(a->leader) && !onGround(a->formationLeader)) {
        slot = FormationSlot(a);
    } else {
        PutOnGround(a);
        slot = FormationSlotFixed(a);
        slot.y = OnItsWheels(a, slot.x, slot.z);
    }
    where.x = slot.x;
    where.y = slot.y;
    where.z = slot.z;
    return where;
}

// --- Pilots ------------------------------------------------------------------------------------------

void BattleField::PilotSetUp(Aircraft* a, const CrewRecord& crew) {
    uint8_t kind = pilotSetupKind;
    // The type's bombs go into the shape's bomb racks (and its load).
    if (g_ShapeInterpreter.NewAnimData(a, a->itemType->bombs) != anim::kAircraftSize)
        BattlefieldFatal(AnimSizeLine(kind));
    uint8_t* state = a->animData;
    // The player-only kind leaves the crew parameter bytes unwritten.
    if (kind != pilotkind::kPlayerOnly) {
        state[kAnimCrewParameter] = static_cast<uint8_t>(crew.parameter);
        state[kAnimCrewParameter + 1] = static_cast<uint8_t>(crew.parameter >> 8);
    }
    switch (kind) {
    case pilotkind::kRandom:
        for (int i = 0; i < CrewRecord::kCrewBytes; ++i) state[kAnimCrew + i] = RandomCrewByte();
        return;
    case pilotkind::kGiven:
        for (int i = 0; i < CrewRecord::kCrewBytes; ++i) state[kAnimCrew + i] = crew.crew[kGivenCrewOrder[i]];
        return;
    default: break;
    }
    // Kinds 0-2: the roster's pilot of this place in the flight.
    int flight = a->formationPosition & kElementMask, place = a->formationPosition >> 5;
    FlightPlanBlock plan = g_Career.live.FlightPlan();
    int32_t slot = place + flight * int32_t{plan.PilotsPerFlight()};
    if (flight >= kFlights || slot < 0 || slot >= kRosterSlots) BattlefieldFatal(bfline::kRosterSlot);
    PilotRecord pilot = g_Career.live.Roster(slot);
    for (int i = 0; i < CrewRecord::kCrewBytes; ++i) state[kAnimCrew + i] = pilot.U8(kRosterCrewBytes[i]);
    // Only a squadron pilot takes skill, tactics, morale, wingman tactic, leader tactic and
    // formation from the career. A flight leader (place 0) takes the squadron formation, and the
    // others take their flight's formation.
    if (kind == pilotkind::kSquadron) {
        a->skill = static_cast<uint8_t>((a->skill & 0xF0) | (pilot.U8(kPilotSkill) & 0x0F));
        a->tactics = static_cast<uint8_t>(pilot.U8(kPilotTactics) & 3);
        a->morale = pilot.U8(kPilotMorale);
        a->wingmanTactic = static_cast<uint8_t>((a->wingmanTactic & ~7u) | (pilot.U8(kPilotWingmanTactic) & 7));
        a->skill = static_cast<uint8_t>((a->skill & ~kLeaderTacticMask) |
                                        (plan.LeaderTactic(flight) & 7) << kLeaderTacticShift);
        SetFormationType(a, place == 0 ? plan.SquadronFormation() : plan.FormationType(flight));
    }
    // The player-only kind always makes this aircraft the player. Otherwise the roster kinds make
    // the player the aircraft whose slot is the career's player slot.
    if (kind == pilotkind::kPlayerOnly)
        MakePlayer(a, false);
    else if (slot == g_Career.live.PlayerSlot())
        MakePlayer(a, true);
}

// --- Engagements -------------------------------------------------------------------------------

void BattleField::SetUpEngagement(Aircraft* leader) {
    // The leader's formation is set against its target aircraft. If that enemy targets the leader
    // and is not already its attacker, the enemy's formation is set against the leader too.
    if (IsAircraft(leader->target)) {
        auto* enemy = static_cast<Aircraft*>(leader->target);
        AssignTargets(leader, enemy);
        if (enemy->target == leader && enemy != leader->attacker)
            AssignTargets(enemy->formationLeader != nullptr ? enemy->formationLeader : enemy, leader);
    }
    if (IsAircraft(leader->attacker)) {
        auto* enemy = static_cast<Aircraft*>(leader->attacker);
        AssignTargets(enemy->formationLeader != nullptr ? enemy->formationLeader : enemy, leader);
    }
}

namespace {

// Each wingman of an element takes its target from the previous choice.
Aircraft* AssignWingmen(Aircraft* elementLeader, Aircraft* current) {
    // Each wingman chooses from the previous wingman's choice, starting with current. Items that
    // are not aircraft are passed over but still count toward the cycle guard.
    int steps = 0;
    for (FormationItem* m = elementLeader->nextWingman; m != nullptr; m = m->nextWingman) {
        if (++steps > kMaxChain) BattlefieldFatal(bfline::kLeaderNotLoaded);
        if (m->TypeCode() != item_type::kAircraft) continue;
        auto* wingman = static_cast<Aircraft*>(m);
        Aircraft* choice = KnownAircraftTable::WingmanChoice(wingman, current);
        wingman->target = choice;
        // The attacker link moves to the wingman only when the chosen aircraft already had an
        // attacker.
        if (choice != nullptr && choice->attacker != nullptr) choice->attacker = wingman;
        current = choice;
    }
    return current;
}

}  // namespace

void BattleField::AssignTargets(Aircraft* leader, Aircraft* target) {
    // The target's attacker link is overwritten with this leader before the choices are made.
    target->attacker = leader;
    AssignWingmen(leader, target);
    int steps = 0;
    for (Aircraft* e = leader->nextFlight; e != nullptr; e = e->nextFlight) {
        if (++steps > kMaxChain) BattlefieldFatal(bfline::kLeaderNotLoaded);
        // Each element leader chooses from the latest choice that was not null. A null choice
        // leaves that one in place for the element's wingmen and for the next element.
        Aircraft* choice = KnownAircraftTable::LeaderChoice(e, target);
        e->target = choice;
        if (choice != nullptr) {
            if (choice->attacker != nullptr) choice->attacker = e;
            target = choice;
        }
        AssignWingmen(e, target);
    }
}
