// The battlefield: the one object that turns battlefield files into world
// items and keeps the identity of every item loaded from them. It owns the
// UID table and the UID bands, the forward references that let a file name
// an item defined further on, the routes and the pending triggers of the
// mission, the player message queue and the flight log.
//
// A battlefield file is a header text with the build date, the start symbol
// BFSAVE and a tree of one-byte symbols with their operands; nothing in it
// says how long anything is, so every reader below checks each byte it takes
// against the end of the file.
#pragma once
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "3d/items.h"
#include "3d/world.h"
#include "general/maths.h"

class SectorGrid;
struct Trigger;
template <typename T>
class Held;

// --- The file format ------------------------------------------------------------------
namespace bfsym {
inline constexpr uint8_t kBfsave = 20;
inline constexpr uint8_t kItemList = 21;
inline constexpr uint8_t kGroundGroup = 22;
inline constexpr uint8_t kAirGroup = 23;
inline constexpr uint8_t kRoute = 24;
inline constexpr uint8_t kStaticItem = 25;
inline constexpr uint8_t kSetVal = 64;
inline constexpr uint8_t kTrigger = 68;
inline constexpr uint8_t kDelay = 69;
inline constexpr uint8_t kTimeOut = 70;
inline constexpr uint8_t kHours = 71;
inline constexpr uint8_t kMinutes = 72;
inline constexpr uint8_t kSeconds = 73;
inline constexpr uint8_t kLinkList = 77;
// Fields of the group records.
inline constexpr uint8_t kPosition = 30;
inline constexpr uint8_t kAttitude = 33;
inline constexpr uint8_t kLeader = 34;
inline constexpr uint8_t kCount = 36;
inline constexpr uint8_t kBand = 46;
inline constexpr uint8_t kSide = 48;
inline constexpr uint8_t kShape = 49;
inline constexpr uint8_t kItemType = 50;
inline constexpr uint8_t kFormation = 52;
inline constexpr uint8_t kMovecode = 53;
inline constexpr uint8_t kUid = 63;
inline constexpr uint8_t kSpeed = 74;
// Value codes.
inline constexpr uint8_t kI32 = 8;
inline constexpr uint8_t kU8 = 9;
inline constexpr uint8_t kU16 = 10;
inline constexpr uint8_t kI32b = 11;
inline constexpr uint8_t kNegI32 = 13;
inline constexpr uint8_t kNegU8 = 14;
inline constexpr uint8_t kNegU16 = 15;
inline constexpr uint8_t kNegI32b = 16;
inline constexpr uint8_t kGlobal = 19;
inline constexpr uint8_t kRandom = 65;
inline constexpr uint8_t kLinear = 66;
inline constexpr uint8_t kSelect = 67;
inline constexpr uint8_t kNotAValue = 255;
}  // namespace bfsym

inline constexpr char kBattlefieldTag[] = "BATTLEFIELD ";
inline constexpr int kHeaderLength = 25;       // the text, 0x1A, 0x0A; then a zero
inline constexpr uint8_t kNoSelector = 255;    // evaluate outside any group member
inline constexpr uint8_t kSelectorInside = 7;  // what Select hands its chosen value
inline constexpr int kMaxLiteral = 120;        // literals index the game globals
inline constexpr int kMaxNesting = 64;         // lists, values and triggers inside each other
inline constexpr int kLastItemType = 22;
inline constexpr int kLastMovecode = 63;
inline constexpr int kFormationTypes = 14;
inline constexpr uint8_t kMemberStep = 32;     // formation positions of successive members
// A formation longer than any file can give is a cycle.
inline constexpr int kMaxChain = 4096;
// Attitude words of the group records.
inline constexpr uint16_t kNotGiven = 0x8000;  // pitch or roll: settle or aim
inline constexpr uint16_t kEast = 0x4000;

// Hundredths of a second per time unit.
inline constexpr int32_t kHundredthsPerHour = 360000;
inline constexpr int32_t kHundredthsPerMinute = 6000;
inline constexpr int32_t kHundredthsPerSecond = 100;

// --- UIDs --------------------------------------------------------------------------------
inline constexpr int kUidCount = 4095;         // UIDs 0-4094; 4095 is none
inline constexpr int kBandSlots = 30;
inline constexpr int kBandStarts = 28;         // the last is the end marker 4095
inline constexpr uint16_t kBandRoutePoints = 256;
inline constexpr uint16_t kBandGroundSide1 = 512;
inline constexpr uint16_t kBandGroundOther = 640;
inline constexpr uint16_t kBandAircraftSide1 = 1152;
inline constexpr uint16_t kBandAircraftOther = 1280;
inline constexpr uint16_t kBandStaticItems = 2496;
inline constexpr uint16_t kBandEventTargets = 2688;

// The band starts, in ascending order.
extern const uint16_t kBandTable[kBandStarts];

// What LinkByUID leaves in a link field until the item is registered.
inline Item* const kUnresolvedLink = reinterpret_cast<Item*>(~static_cast<uintptr_t>(0));

// A construct that names an item not yet loaded.
struct ForwardRef {
    enum Kind : uint8_t { kStoreLink = 1, kAddPosition = 2, kAddPositionAndLink = 3 };
    uint8_t kind;
    void* target;       // the link field (kind 1) or the item to complete (2, 3)
    uint16_t uid;       // the awaited UID
    ForwardRef* left;   // smaller UIDs
    ForwardRef* right;  // equal and larger UIDs
};

struct RouteNode {
    RouteNode* next;
    uint16_t firstUid;  // the route's first point
    int32_t zero;
};

// --- Triggers ----------------------------------------------------------------------------
struct TriggerAction {
    // Codes 0 and up set the game global of that number.
    static constexpr int32_t kNothing = -1;   // an element passed over
    static constexpr int32_t kTime = -2;      // a delay or a time-out
    static constexpr int32_t kFile = -3;      // value: a battlefield file
    static constexpr int32_t kNested = -4;    // nested: a trigger run with this one
    int32_t code;
    int32_t value;
    Trigger* nested;
};

struct Trigger {
    Trigger* next;
    int32_t actionCount;
    Item* subject;          // null for a nested trigger
    TriggerAction* actions;
    int32_t delay;          // game clock from which it may fire; 0 at once
    int32_t timeOut;        // game clock at which it fires by itself; 0 never
};

inline constexpr uint16_t kNoBattlefieldFile = 0xFFFF;

// --- Messages and the flight log ------------------------------------------------------
inline constexpr int kMessageSlots = 5;

struct MessageSlot {
    MessageSlot();
    Item item;              // the place a message is about
    uint8_t messageClass;   // 0: empty
    Item* subject;          // an item, or &item for a place
    uint16_t text;
    uint32_t postedAt = 0;  // the game clock as it was said
};

// The steering hint of the player's route check: the point the player is
// led to, and for a route point the range within which it counts as
// reached (0 where nothing is reached there). It stands beside the five
// messages, so that no message takes it away: the route check sets it each
// tick it has a point and clears it on arrival.
struct SteeringHint {
    static constexpr uint8_t kNone = 0;
    static constexpr uint8_t kRoutePoint = 1;
    static constexpr uint8_t kPlace = 2;    // the player's place in its flight
    static constexpr uint8_t kTarget = 3;   // the aircraft fought or intercepted
    static constexpr uint8_t kObjective = 4;  // the target of an attack near it
    // With the flight: a player at its place is led the way its flight
    // goes, to a point ahead of it on the flight's way, level with the
    // place.
    static constexpr uint8_t kFlight = 5;
    // Whose place a player who keeps a slot is led to: its own flight's
    // leader's, or (the player leading a flight of its own) the squadron's
    // leader's.
    static constexpr uint8_t kByLeader = 0;
    static constexpr uint8_t kBySquadronLeader = 1;
    uint8_t kind = kNone;
    int32_t x = 0, y = 0, z = 0;
    int32_t reach = 0;
    int32_t away = 0;       // the place and with the flight: how far the place lies (the point's height is its)
    uint8_t whose = kByLeader;
    // The target of the attack of a player's flight: led to (the objective,
    // `reach` the nearest the player has come to it), or given up by the
    // player (the place and with the flight).
    const Item* attack = nullptr;
    bool guns = false;      // the objective is attacked with the guns, not bombed
    // The objective: the checks for which the player has flown on with it
    // behind, drawing away from it.
    uint16_t turnedAway = 0;
    // With the flight: the place lies behind the player on the flight's
    // way, and the player is told to slow down and let the flight come up.
    bool slowDown = false;
    int32_t closest = 0;    // told to slow down, or the way held: the nearest the place has come since
    // With the flight: the way it leads along, the flight's own; found
    // coming up to the place from afar, it turns on to that a little each
    // tick from the place's bearing (`joining` until it is there).
    uint16_t way = 0;
    bool joining = false;
    bool held = false;      // the way held while the aircraft the place is kept by is turned at an enemy
    // The place and with the flight: the aircraft the place is taken from.
    // Taken from another (a leader lost), the way is found anew from the
    // new place's bearing.
    const Item* by = nullptr;
    // The place: how much of its slot's step above the aircraft it is
    // taken from it still lies below that (held down while that aircraft
    // climbs out, let up a little each check once it is on its way).
    int32_t stepHeld = 0;
    // The place: how far that aircraft was off its own station as its gun
    // pass ended (0: not back from one), the place still drawn towards the
    // station by its share of that.
    int32_t rejoin = 0;
    // The place and with the flight: while the aircraft the place is taken
    // from wheels in an air fight the player is not sent into, the place is
    // taken from where the flight holds on over the fight, flown at the
    // route's pace round a circle that follows that aircraft; out of the
    // fight the place goes back over from it to its own slot.
    struct Hold {
        bool on = false;
        int32_t x = 0, y = 0, z = 0;
        uint16_t heading = 0;
        int32_t speed = 0;   // tenths of a metre a second
        int32_t left = 0;    // how far it has still to turn round its circle (16-bit angle, to the right)
        int32_t rate = 0;    // its turn now (16-bit angle a world tick, to the right)
        int32_t centreX = 0, centreZ = 0;   // the circle it holds on round
        bool right = true;                  // round it to the right
        // Out of the fight: the world ticks the place's way back to its
        // own slot takes, and those it has come back (0: not on its way).
        int32_t backTicks = 0, back = 0;
    } hold;
};

struct FlightLogEntry {
    static constexpr uint8_t kNoSide = 3;
    static constexpr uint8_t kPlayerSquadron = 9;
    // Levels of the entries of the player's own events that the combat
    // report tells: a crash, the flight left before its end (the quit key),
    // a hard landing, a landing away or at home, the aircraft brought down
    // in the air (shot down, its pilot killed, or a collision, whose level
    // it shares; the report's log ends there), and the mission's own end
    // over home with its work done or undone (told when the flight has
    // ended).
    static constexpr uint8_t kCrashed = 11;
    static constexpr uint8_t kLeftEarly = 12;
    static constexpr uint8_t kHardLanding = 13;
    static constexpr uint8_t kLandedAway = 14;
    static constexpr uint8_t kLandedHome = 15;
    static constexpr uint8_t kBroughtDown = 16;
    static constexpr uint8_t kHomeWorkDone = 21;
    static constexpr uint8_t kHomeWorkUndone = 22;
    // The player's bombs: the third count those dropped, the first those
    // that struck something.
    static constexpr uint8_t kPlayerBombs = 23;
    // A route report the player heard (a point reached, its work done or
    // given up, the way home): its words the first text.
    static constexpr uint8_t kReported = 24;
    // Words the message row said of an order, the flight's fight or a loss
    // in it, kept as they were said: the first text.
    static constexpr uint8_t kSaid = 25;
    FlightLogEntry* next;
    int32_t timeStamp;
    uint16_t leaderUid;
    uint8_t level;
    uint8_t kind;
    uint8_t gains;
    uint8_t losses;
    uint8_t aircraft;
    uint16_t placeText;
    uint16_t typeText;
    uint16_t firstText;
    uint16_t secondText;
    uint16_t words[2];
};

// The player's aircraft, as the view object follows it; null outside a
// flight. The pilot set-up of the loader gives it.
Item* PlayerAircraft();
void SetPlayerAircraft(Item* aircraft);
extern Item*& g_PlayerAircraft;  // in the flight object's state

// --- The read position -----------------------------------------------------------------
// Every byte taken from a battlefield file comes through here: a file that
// ends inside anything ends in a fatal report, never in a read past it.
struct BfCursor {
    const uint8_t* at;
    const uint8_t* end;

    uint8_t Byte();
    uint8_t Peek();
    uint16_t U16();
    int32_t I32();
    void Skip(uint32_t n);
};

// The world position of a loaded item that the loader measures from: a
// route point's is resolved through the points it is relative to.
void LoadedPositionOf(Item* item, int32_t* x, int32_t* y, int32_t* z);

// A position while it is read: coordinates in centimetres (y up), the
// item it is relative to, and which coordinates are known.
struct PositionSpec {
    static constexpr uint8_t kKnownX = 1, kKnownY = 2, kKnownZ = 4, kAllKnown = 7;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t refUid = kNoUid;  // bits 0-11; four flag bits above
    Item* ref = nullptr;
    uint8_t known = 0;
    bool Resolved() const { return known == kAllKnown; }
};

// What a ground group hands each of its units.
struct GroundGroupDef {
    int32_t count = 1;
    uint8_t formation = 4;
    uint16_t route = kNoUid;
    PositionSpec position;
};

// What an air group hands each of its aircraft.
struct AirGroupDef {
    int32_t count = 0;
    int32_t perElement = 0;
    uint8_t setting = 0;
    uint8_t formation = 0;
    uint16_t route = kNoUid;
    PositionSpec position;
};

// Built per aircraft and handed to the pilot set-up.
struct CrewRecord {
    static constexpr int kCrewBytes = 6;
    uint8_t crew[kCrewBytes] = {};
    uint16_t parameter = 0;
    uint16_t kept = 0;  // read from the file; nothing uses it
};

// The values of an aircraft's block that a parameter block may give too.
struct AircraftDef {
    int32_t skillInput = 6;
    int32_t tactics = 1;
    int32_t type = 0;
    uint16_t reference = kNoUid;
};

// The pilot set-up kinds.
namespace pilotkind {
inline constexpr uint8_t kSquadron = 0;    // from the roster, with the pilots' skills
inline constexpr uint8_t kRoster = 1;      // crew from the roster
inline constexpr uint8_t kPlayerOnly = 2;  // crew from the roster; always the player's
inline constexpr uint8_t kRandom = 3;      // random crew
inline constexpr uint8_t kGiven = 4;       // the crew record's bytes
inline constexpr uint8_t kLast = 4;
}  // namespace pilotkind

// The values a ground unit or an aircraft starts from before its block is
// read; `speed` is its kind's default.
void ClearGroupMember(FormationItem* m, int16_t speed);

class BattleField {
public:
    BattleField();
    ~BattleField();
    BattleField(const BattleField&) = delete;
    BattleField& operator=(const BattleField&) = delete;

    // Loading.
    void Reset();
    void LoadBattlefield(SectorGrid* grid, uint16_t file);
    void LoadMissionBattlefields(SectorGrid* grid);
    // The same as a trial: false, instead of the report, when the files
    // leave a reference open (the career's UIDs name an item none of them
    // loads). What was loaded stays for the caller to let go.
    bool MissionResolves(SectorGrid* grid);
    std::vector<uint16_t> LoadMissionFiles(SectorGrid* grid);
    void LoadFile(SectorGrid* grid, uint16_t file);
    uint16_t NextBattlefieldFile(uint16_t* marker);
    uint16_t MissionEventMachine(uint16_t* marker);

    // Mission events: the career's event slots between missions.
    void EventRouteTarget(Item* point);
    bool AddMissionEvent(uint16_t kind, uint16_t count);
    void ScheduleMissionEvents();
    bool ScheduleDamageEvent();
    void ScheduleDamageEvents();
    void EvaluateMissionEvents();
    // Reads a whole battlefield file held in memory.
    void ReadFile(const uint8_t* data, uint32_t size);
    void ReadTopLevel(BfCursor& at);

    // UIDs.
    static Item* ItemByUID(uint32_t uid);
    uint16_t NextUID(uint32_t bandStart);
    static uint16_t UIDbandOf(uint32_t uid);
    void RegisterItem(Item* item);
    void LinkByUID(Item** linkField, uint16_t uid);
    void AddForwardRef(Item* item, uint16_t uid, bool withGrid);
    bool Unresolved() const { return forwardRefs != nullptr; }
    // A reference the files just loaded leave open: the report names them.
    [[noreturn]] void RefuseUnresolved(int line, const std::vector<uint16_t>& files);
    void AddRoute(uint16_t firstUid);
    void FreeRoutes();
    void FreeTriggers();
    static uint16_t UIDStatus(uint32_t uid);
    static uint16_t SetUIDStatus(uint32_t uid, uint16_t word);
    static uint16_t FlightStatus(uint32_t uid, uint16_t* pointUid, uint16_t* relativeUid, int32_t* count);

    // The item constructs.
    void ReadItemList(BfCursor& at);
    void ReadStaticItem(BfCursor& at);
    uint16_t ReadRoute(BfCursor& at);
    uint16_t ReadRoutePoint(BfCursor& at, uint16_t previous);
    void ReadAttitude(BfCursor& at, uint8_t selector, uint16_t* heading, uint16_t* pitch, uint16_t* roll);
    void ReadPosition(BfCursor& at, PositionSpec* where, uint8_t selector);
    void ReadRel(BfCursor& at, PositionSpec* where, uint8_t selector);
    RangeAngles ReadIntercept(BfCursor& at, uint8_t selector);
    // Places an item; true when its height was given as 1-600 above the ground.
    bool SetItemPosition(Item* item, PositionSpec* where, bool linkToGrid);
    void ReadGroundGroup(BfCursor& at);
    bool ReadGroundUnit(BfCursor& at, uint8_t selector, GroundItem* unit);
    GroundItem* MakeGroundLeader(BfCursor& at, const GroundGroupDef& group);
    GroundItem* MakeGroundFollower(BfCursor& at, uint8_t selector, GroundItem* previous, const GroundGroupDef& group);
    void JoinGroundFormation(GroundItem* unit, FormationItem* other, const GroundGroupDef& group);
    void AimGroundUnit(GroundItem* unit);
    void GroundSlot(GroundItem* unit);
    void ReadAirGroup(BfCursor& at);
    void BuildAirGroup(BfCursor& at, const AirGroupDef& group);
    void BuildSquadron(BfCursor& at, const AirGroupDef& group);
    void LogAirGroup(Aircraft* leader, int32_t count, bool squadron);
    void EstimateFuel(Aircraft* aircraft);
    void FinishMember(Held<Aircraft>& held, const AirGroupDef& group, const CrewRecord& crew, uint8_t position);
    // Reads one aircraft's block into the aircraft, cleared first; true when
    // it names an element leader to follow (its UID in *elementLeader).
    bool ReadAircraft(BfCursor& at, uint8_t selector, Aircraft* aircraft, CrewRecord* crew, uint16_t* elementLeader);
    void ReadParamBlock(BfCursor& at, uint8_t selector, AircraftDef* def, CrewRecord* crew);
    void ReadCrew(BfCursor& at, uint8_t selector, CrewRecord* crew);
    Aircraft* MakeAirLeader(BfCursor& at, const AirGroupDef& group);
    Aircraft* MakeWingman(BfCursor& at, uint8_t selector, Aircraft* previous, const AirGroupDef& group);
    Aircraft* MakeElementLeader(BfCursor& at, uint8_t selector, Aircraft* previous, const AirGroupDef& group);
    void JoinAirFormation(Aircraft* aircraft, Aircraft* other, const AirGroupDef& group, const CrewRecord& crew);
    void AimAircraft(Aircraft* aircraft);
    // A group leader on the ground takes the take-off attitude; another
    // aircraft gets its slot in the air, or its place in the line-up.
    PositionSpec AirSlot(Aircraft* aircraft);
    void PilotSetUp(Aircraft* aircraft, const CrewRecord& crew);
    void SetUpEngagement(Aircraft* leader);
    void AssignTargets(Aircraft* leader, Aircraft* target);
    void EventText(int32_t n);
    // Operands naming UIDs and bands, checked.
    uint16_t ReadUid(BfCursor& at, uint8_t selector);
    uint16_t ReadBand(BfCursor& at, uint8_t selector);
    // Enters a newly built item; a UID already taken is fatal.
    void RegisterNew(Item* item);
    void WantShape(int32_t shape);

    // Expressions.
    int32_t Evaluate(BfCursor& at, uint8_t selector);
    int32_t ReadLiteral(BfCursor& at);
    void SkipValue(BfCursor& at);
    static int32_t ReadCount(BfCursor& at);
    int32_t ReadTime(BfCursor& at);

    // Triggers.
    Trigger* ReadTrigger(BfCursor& at, Item* subject);
    uint16_t RunTrigger(Trigger* trigger);
    void RunTriggers(SectorGrid* grid, Item* subject, Item* actor);
    static Trigger* TriggerList() { return triggerList; }

    // Messages and the flight log.
    void PostMessage(uint8_t messageClass, uint16_t text, Item* subject);
    void PostMessageAt(uint8_t messageClass, uint16_t text, int32_t x, int32_t y, int32_t z);
    void PostToFlight(Item* item, uint8_t messageClass, uint16_t text, Item* subject);
    void PostToPlayer(Item* item, uint8_t messageClass, uint16_t text, Item* subject);
    void RemoveMessages(uint8_t messageClass);
    // Words that told of a moment leave the row once they are old: a route's
    // report, a loss, a fight begun, an attack refused.
    void RemoveOldMessages();
    void SteerTowards(uint8_t kind, int32_t x, int32_t y, int32_t z, int32_t reach);
    void ClearSteering() { steering = SteeringHint{}; }
    void LogEvent(FlightLogEntry* entry, int32_t amount, uint8_t level);
    // An event of the player's aircraft: a new entry of no side at the head
    // of the flight log, logged at `level`.
    void LogPlayerEvent(uint8_t level);
    // Counts the player's bombs dropped and those that struck something in
    // the flight's one entry of them (made at the first drop).
    void LogPlayerBombs(int32_t dropped, int32_t struck);
    // A route report the player heard on its message row, kept for the log.
    void LogReport(uint16_t words);
    // Where a place on the route lies, in words a player finds on the map:
    // over the named place nearest it, or off it to one of eight sides
    // ("north-east of"); no relation (0) with no named place near it.
    struct PlaceWords {
        uint16_t relation = 0;
        uint16_t name = 0;
    };
    static PlaceWords PlaceNear(int32_t x, int32_t z);
    // A route's report of a point known by where it lies: its words, then
    // the relation and the place in the entry's second text and first
    // spare word.
    void LogReportAt(uint16_t words, int32_t x, int32_t z);
    // Words new on the message row that the log keeps as they were said
    // (orders to the player, the flight's fight, its losses); the same
    // words again within a minute are not logged twice.
    void LogSaid(uint16_t words);
    // The log holds those words as said within the last minute.
    bool SaidLately(uint16_t words) const;
    // Words the row said that are news each time (the player's own shot at
    // its flight's target): kept as they were said, every time.
    void LogWords(uint16_t words);
    // Whether the player is yet to be told `words` about a route point in
    // its flight's pass along the route; asking marks them told. The
    // aircraft of a squadron reach a point one after another (each on its
    // own attack run, the player on its own pass before its leader), and
    // the player hears of the point once.
    bool FirstTelling(const Item* point, uint16_t words);
    // The flight goes round its route again (the next pass of a patrol or
    // an attack): its points are told anew.
    void ForgetTold() { told.clear(); }
    // The flight log holds an entry at `level` (the player's events that
    // it tells once: the aircraft brought down, the flight left early).
    bool Logged(uint8_t level) const {
        for (const FlightLogEntry* e = flightLog; e != nullptr; e = e->next)
            if (e->level == level) return true;
        return false;
    }
    void FreeFlightLog();

    // Fields, in the order of the object.
    RouteNode* routeList = nullptr;
    uint8_t pilotSetupKind = 0;
    ForwardRef* forwardRefs = nullptr;
    SectorGrid* grid = nullptr;
    uint32_t* wantedShapes = nullptr;
    uint16_t firstUid = kNoUid;
    MessageSlot messages[kMessageSlots];
    FlightLogEntry* flightLog = nullptr;
    FlightLogEntry* groundUnitLog = nullptr;
    FlightLogEntry* groundTargetLog = nullptr;
    // The targets on the ground the player's own rounds and bombs destroyed
    // in the flight (a balloon, the flight's or the mission's target, an
    // enemy unit): no kills, which are aircraft, but the report counts them
    // beside the kills.
    int32_t playerTargets = 0;
    uint16_t spare = 0;
    uint16_t pendingFile = 0;
    Item* pendingSubject = nullptr;
    Item* pendingActor = nullptr;
    uint8_t newMessage = 0;
    SteeringHint steering;
    // The player's flight waits for it: begun with the player far behind
    // its place, the wait lasts until it is near, so that a player at the
    // edge does not see its flight wheel round and go on by turns.
    bool playerWaitedFor = false;
    // Once the player has come up to where the wait could begin, the
    // waiting flight faces away from it until the wait ends: turned back
    // and forth by the player's range about that distance, it wheeled
    // through half a turn and more, and the place on its arm swung away.
    bool playerWaitFacesAway = false;
    // The player has been told that its aircraft's damage cut its power.
    bool playerToldPowerCut = false;
    // The wait is decided once a world tick, by its leader on its way
    // (`playerWaitDecided`, at `playerWaitDecidedAt` of the world-tick
    // clock); a wait that began at `playerWaitBegan` lasts at least a few
    // seconds. Decided by each of the leaders' movers with its own heading,
    // the wait was switched on and off about once a second, and the
    // waiting leader S-turned.
    bool playerWaitDecided = false;
    uint32_t playerWaitDecidedAt = 0;
    uint32_t playerWaitBegan = 0;
    // The player in a slot after an enemy it was sent at or fights, judged
    // over half a minute at a time: the range at the start of the half
    // minute (`from`), the world ticks since, and whether the enemy has
    // lain far above the player all the while; the enemy it gave up, not
    // closing on it, which it is not sent at again; the enemy it was told
    // to leave, drawn out of its flight's fight, which it is not sent at
    // again while that enemy stays out of it.
    struct PlayerChase {
        const Item* enemy = nullptr;
        int32_t from = 0;
        int32_t ticks = 0;
        bool above = false;
        const Item* givenUp = nullptr;
        const Item* left = nullptr;
    };
    PlayerChase playerChase;
    // The world ticks since the player's route check found the target of
    // its attack point down: the report of who brought it down is on the
    // row a while before the player's route goes on past the point.
    int32_t playerTargetDown = 0;
    uint32_t wantedBits[1024 / 32] = {};
    int32_t nesting = 0;    // how deep the reader is inside lists, values and triggers
    // Items the loader built that wait for the item they stand relative to
    // before they enter the sector grid; a load that stops leaves them here.
    std::unordered_set<Item*> awaitingGrid;
    // What the player has been told of the route points in its flight's
    // pass: each point with the words told of it.
    std::vector<std::pair<const Item*, uint16_t>> told;

    // Class statics.
    static Item* (&uidTable)[kUidCount];  // in the flight object's state
    static uint16_t bandStart[kBandSlots];
    static uint16_t bandCounter[kBandSlots];
    static Trigger* triggerList;

private:
    void InsertForwardRef(ForwardRef* ref);
    ForwardRef* TakeForwardRef(uint16_t uid);
    void FreeForwardRefs();
    void ReadHeader(BfCursor& at);
    void ReadSetVal(BfCursor& at, int line, int32_t* index, int32_t* value);
    int32_t ReadRandom(BfCursor& at, uint8_t selector);
    int32_t ReadLinear(BfCursor& at, uint8_t selector);
    int32_t ReadSelect(BfCursor& at, uint8_t selector);
    void ReadAction(BfCursor& at, TriggerAction* slot);
    void ReadTriggerElements(BfCursor& at, Trigger* trigger);
    void FireTrigger(Trigger* trigger, Item* subject, Item* actor, uint16_t* file);
    void UnlinkTrigger(Trigger* trigger);
    void MoveSlot(int from, int to);
    int TakeSlot(uint8_t messageClass, uint16_t text);
};

extern BattleField g_BattleField;

// The loaded world's items as the dead-world data reads and writes them.
class DeadWorldItems;
DeadWorldItems& BattlefieldItems();

// Guards one level of nesting of the reader.
class NestingGuard {
public:
    explicit NestingGuard(BattleField& bf);
    ~NestingGuard() { --bf_.nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    BattleField& bf_;
};

// --- Fatal reports --------------------------------------------------------------------
// Every report of the battlefield prints this one location, whichever of the
// module's files the code lies in.
inline constexpr char kPersonsLocation[] = "C:bfields\\persons.cpp";
namespace bfline {
inline constexpr int kUnresolvedLoad = 196;
inline constexpr int kUnresolvedMission = 257;
inline constexpr int kBadHeader = 462;
inline constexpr int kNoBfsave = 468;
inline constexpr int kTopLevelSymbol = 515;
inline constexpr int kTriggerSetVal = 1097;
inline constexpr int kTopLevelSetVal = 1347;
inline constexpr int kBadLiteral = 1391;
inline constexpr int kSelectIndex = 1464;
inline constexpr int kListAsValue = 1508;
inline constexpr int kSkip255 = 2049;
inline constexpr int kForwardRefZero = 2965;
inline constexpr int kBandOverflow = 3030;
inline constexpr int kUnresolvedTrigger = 3450;
// Reports of this build's own checks.
inline constexpr int kFileEnds = 4000;        // the file ends inside a construct
inline constexpr int kTooDeep = 4001;         // nesting beyond kMaxNesting
inline constexpr int kValueCount = 4002;      // Random or Linear without 1-3 values
inline constexpr int kLiteralRange = 4003;    // a literal outside 0-120
inline constexpr int kUidRange = 4004;        // a UID operand above 4095
inline constexpr int kNotABand = 4005;        // a band operand that is no band start
inline constexpr int kItemTypeRange = 4006;   // an item-type number outside 0-22
inline constexpr int kShapeRange = 4008;      // a shape outside 1-1022
inline constexpr int kMovecodeRange = 4009;   // a movecode above 63
inline constexpr int kFormationRange = 4010;  // a formation type outside 0-13
inline constexpr int kUidTwice = 4011;        // a UID registered a second time
inline constexpr int kLeaderNotLoaded = 4012; // a leader needed at once is not loaded
inline constexpr int kGroundTypeAircraft = 4007;  // an aircraft of a ground type (no cruising speed)
inline constexpr int kRosterSlot = 4013;      // a roster slot outside 0-23, or a flight beyond the fourth
inline constexpr int kPilotKind = 4014;       // a pilot set-up kind 5-15
// The loader's own lines.
inline constexpr int kItemListElement = 544;
inline constexpr int kGroundGroupSymbol = 607;
inline constexpr int kRouteElement = 897;
inline constexpr int kRoutePointSymbol = 986;
inline constexpr int kUnresolvedAim = 1279;
inline constexpr int kStaticSymbol = 1301;
inline constexpr int kNoShape = 1306;
inline constexpr int kRelReference = 1570;
inline constexpr int kRelSymbol = 1617;
inline constexpr int kPositionSymbol = 1718;
inline constexpr int kInterceptCount = 1741;
inline constexpr int kInterceptFirst = 1768;
inline constexpr int kInterceptSecond = 1796;
inline constexpr int kInterceptUnresolved = 1807;
inline constexpr int kGroundFormSymbol = 1943;
inline constexpr int kAirGroupSymbol = 777;
inline constexpr int kParamSymbol = 2166;
inline constexpr int kFollowerNotLoaded = 2284;
inline constexpr int kAirFormSymbol = 2310;
inline constexpr int kAnimRandom = 3555;      // animation data not of aircraft size, by pilot set-up kind
inline constexpr int kAnimGiven = 3568;
inline constexpr int kAnimSquadron = 3583;
inline constexpr int kAnimRoster = 3627;
inline constexpr int kAnimPlayerOnly = 3654;
inline constexpr int kAttitudeReference = 2700;
inline constexpr int kAttitudeSymbol = 2718;
inline constexpr int kUnresolvedPosition = 2763;
}  // namespace bfline

[[noreturn]] void BattlefieldFatal(int line);

// An item the loader is building: freed if the load stops before the item
// reaches the sector grid, a route or the forward references.
template <typename T>
class Held {
public:
    explicit Held(T* item) : item_(item) {}
    ~Held() {
        if (item_ != nullptr) SectorGrid::DeleteItem(item_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* get() const { return item_; }
    T* operator->() const { return item_; }
    T* Release() {
        T* item = item_;
        item_ = nullptr;
        return item;
    }

private:
    T* item_;
};
