// The items of the flight world: route points, buildings, vehicles,
// aircraft, smoke and debris, the message-queue slots and the view object.
// An item is a plain record without virtual operations; the classes form one
// chain of single inheritance and each level's constructor writes its type
// code after its base's, so code holding any item reads the type code to
// know which fields exist.
//
// The first four bytes (UID word, flags and type byte, state byte) are kept
// in saved games, so their bit layout is fixed; they are reached only
// through the accessors below.
#pragma once
#include <cstdint>

struct ItemType;
struct FlightLogEntry;

// Type codes.
namespace item_type {
inline constexpr uint8_t kItem = 0;
inline constexpr uint8_t kWaypoint = 1;
inline constexpr uint8_t kShapeItem = 2;
inline constexpr uint8_t kHeadingItem = 3;
inline constexpr uint8_t kPitchItem = 4;
inline constexpr uint8_t kAttitudeItem = 5;
inline constexpr uint8_t kMovingItem = 6;
inline constexpr uint8_t kMobileItem = 7;
inline constexpr uint8_t kTransientItem = 8;
inline constexpr uint8_t kViewSelector = 9;
inline constexpr uint8_t kGroundItem = 10;
inline constexpr uint8_t kAirItem = 11;
inline constexpr uint8_t kAircraft = 12;
}  // namespace item_type

inline constexpr uint16_t kNoUid = 4095;

// Per-item shape state blocks. Each block keeps its length beside it (not
// in its bytes, whose layout saved games store), so readers of fixed
// offsets can check against it: the length of an item's block need not be
// its shape's size.
uint8_t* NewAnimBlock(uint32_t size);          // zero-filled; null when memory ran out
void FreeAnimBlock(uint8_t* block);            // null does nothing
uint32_t AnimBlockSize(const uint8_t* block);  // 0 for null

class Item {
public:
    Item();
    Item(const Item& other);
    Item& operator=(const Item&) = delete;

    // UID word: bits 0-11 the UID, 12 moved, 13 destroyed (on a waypoint:
    // arrival not announced), 14 hold, 15 the fourth flag.
    uint16_t Uid() const { return uidWord & kUidMask; }
    void SetUid(uint16_t uid) { uidWord = static_cast<uint16_t>((uidWord & ~kUidMask) | (uid & kUidMask)); }
    bool Moved() const { return (uidWord & kMovedBit) != 0; }
    void SetMoved(bool on) { SetUidBit(kMovedBit, on); }
    bool Destroyed() const { return (uidWord & kDestroyedBit) != 0; }
    void SetDestroyed(bool on) { SetUidBit(kDestroyedBit, on); }
    bool Hold() const { return (uidWord & kHoldBit) != 0; }
    void SetHold(bool on) { SetUidBit(kHoldBit, on); }
    bool FourthFlag() const { return (uidWord & kFourthBit) != 0; }
    void SetFourthFlag(bool on) { SetUidBit(kFourthBit, on); }

    // Flags and type byte: bits 0-2 the three class flags, 3-7 the type code.
    uint8_t TypeCode() const { return static_cast<uint8_t>(flagsType >> kTypeShift); }
    void SetTypeCode(uint8_t code) {
        flagsType = static_cast<uint8_t>((flagsType & kClassFlagMask) | (code << kTypeShift));
    }
    uint8_t ClassFlags() const { return flagsType & kClassFlagMask; }
    bool ClassFlag(int n) const { return (flagsType >> n & 1) != 0; }
    void SetClassFlag(int n, bool on) {
        flagsType = static_cast<uint8_t>(on ? flagsType | 1 << n : flagsType & ~(1 << n));
    }

    // State byte: bits 0-4 the repair count, 5-6 the repair unit, bit 7 a
    // mark that is not part of the state.
    uint8_t RepairCount() const { return state & kRepairCountMask; }
    void SetRepairCount(uint8_t n) {
        state = static_cast<uint8_t>((state & ~kRepairCountMask) | (n & kRepairCountMask));
    }
    uint8_t RepairUnit() const { return static_cast<uint8_t>(state >> kRepairUnitShift & 3); }
    void SetRepairUnit(uint8_t unit) {
        state = static_cast<uint8_t>((state & ~kRepairUnitMask) | (unit & 3) << kRepairUnitShift);
    }
    bool StateBit7() const { return (state & kStateBit7) != 0; }
    void SetStateBit7(bool on) { state = static_cast<uint8_t>(on ? state | kStateBit7 : state & ~kStateBit7); }

    static constexpr uint16_t kUidMask = 0x0FFF;
    static constexpr uint16_t kMovedBit = 0x1000;
    static constexpr uint16_t kDestroyedBit = 0x2000;
    static constexpr uint16_t kHoldBit = 0x4000;
    static constexpr uint16_t kFourthBit = 0x8000;
    static constexpr uint8_t kClassFlagMask = 0x07;
    static constexpr int kTypeShift = 3;
    static constexpr uint8_t kRepairCountMask = 0x1F;
    static constexpr int kRepairUnitShift = 5;
    static constexpr uint8_t kRepairUnitMask = 0x60;
    static constexpr uint8_t kStateBit7 = 0x80;

    uint16_t uidWord;
    uint8_t flagsType;
    uint8_t state;
    int32_t x;  // world units (centimetres), y upwards
    int32_t y;
    int32_t z;

private:
    void SetUidBit(uint16_t bit, bool on) {
        uidWord = static_cast<uint16_t>(on ? uidWord | bit : uidWord & ~bit);
    }
};

// A route point of the battlefield loader or the sighting AI.
class Waypoint : public Item {
public:
    Waypoint();
    ~Waypoint();  // clears the next link only: the route's other points live on

    Waypoint* next;       // the word that shape items use for their shape state
    Waypoint* previous;
    int16_t desiredSpeed; // 0 = the item type's default speed
    int32_t time;         // hundredths of a second
    uint8_t action;       // what a mobile item does on arrival
    int32_t rangeValue;
    Item* reference;      // the item the position is relative to; null = absolute
};

class ShapeItem : public Item {
public:
    ShapeItem();
    ShapeItem(const ShapeItem& other);
    ~ShapeItem();  // frees the shape state (type code 2 and above)

    // Frees the shape state block and clears the pointer.
    void ReleaseAnimData();

    uint8_t* animData;      // owned
    ShapeItem* sectorLink;  // next item of the same sector list
    int16_t shape;          // 1-1022
};

class HeadingItem : public ShapeItem {
public:
    HeadingItem();
    HeadingItem(const HeadingItem& other);
    uint16_t heading;
};

class PitchItem : public HeadingItem {
public:
    PitchItem();
    PitchItem(const PitchItem& other);
    uint16_t pitch;  // 0x8000 from a battlefield file: settle on the ground
};

class AttitudeItem : public PitchItem {
public:
    AttitudeItem();
    AttitudeItem(const AttitudeItem& other);
    uint16_t roll;
};

class MovingItem : public AttitudeItem {
public:
    MovingItem();
    int16_t vx;  // 10 cm/s
    int16_t vy;
    int16_t vz;
    int16_t horizontalSpeed;
    int16_t speed;
};

class MobileItem : public MovingItem {
public:
    MobileItem();

    // Movecode byte: bits 0-5 the mover, bits 6-7 the side.
    uint8_t Movecode() const { return movecode & kMovecodeMask; }
    void SetMovecode(uint8_t code) {
        movecode = static_cast<uint8_t>((movecode & ~kMovecodeMask) | (code & kMovecodeMask));
    }
    uint8_t Side() const { return static_cast<uint8_t>(movecode >> kSideShift); }
    void SetSide(uint8_t side) {
        movecode = static_cast<uint8_t>((movecode & kMovecodeMask) | (side & 3) << kSideShift);
    }
    static constexpr uint8_t kMovecodeMask = 0x3F;
    static constexpr int kSideShift = 6;

    MobileItem* mobileLink;  // next item of its movement list
    Waypoint* waypoint;      // current route point; null = none
    uint8_t movecode;
};

class TransientItem : public MobileItem {
public:
    TransientItem();  // counts itself among the live transients
    Item* launcher;   // the item that created it; hit tests skip it
    Item* followed;   // the item it stays attached to; null = none
    uint8_t spare[2];
    int32_t lifetime; // minus 3 each world tick
    TransientItem* transientLink;
    TransientItem* killLink;
    int16_t parameter;
};

// The common level of ground and air units; its own type code is always
// overwritten by the level built on it.
class FormationItem : public MobileItem {
public:
    FormationItem();
    uint8_t formationPosition;
    FormationItem* leader = nullptr;
    FormationItem* nextWingman = nullptr;
    ItemType* itemType;
    uint8_t formationFlags;   // bits 0-6 set by the loader, bit 7 kept
    uint8_t formationFlags2;
    int16_t thinkDelay;       // minus 3 each tick
    int32_t steering;
};

// A ground vehicle's terrain profile: the vertical speeds that keep it on
// the ground across each 4096-unit cell of its track to the edge of the
// landscape block it is in. Built for one velocity and block; x velocity
// 0x8000 marks it invalid.
struct TerrainProfileData {
    static constexpr int kSamples = 65;
    int16_t vx;
    int16_t vz;
    int32_t x;
    int32_t z;
    int32_t index;
    int32_t count;
    int8_t samples[kSamples];
};

class GroundItem : public FormationItem {
public:
    GroundItem();
};

// The terrain profiles by vehicle (a pointer does not fit the 32-bit
// steering value, and a record raised in place to a ground item has no room
// for one): made on first use, freed when the vehicle is deleted.
TerrainProfileData* TerrainProfileOf(const Item* vehicle);  // null = none yet
TerrainProfileData* NewTerrainProfile(const Item* vehicle);
void FreeTerrainProfile(const Item* vehicle);

class AirItem : public FormationItem {
public:
    AirItem();
};

class Aircraft : public AirItem {
public:
    Aircraft();
    uint8_t Skill() const { return skill & 0x0F; }

    Item* target;
    Item* reference;   // leader or reference item
    Item* attacker;
    uint8_t morale;
    uint8_t skill;     // bits 0-3
    uint8_t manoeuvre;
    uint8_t phase;
    FlightLogEntry* logEntry;
    uint8_t throttle;  // 0-100
    int16_t stickX;
    int16_t stickY;
    int16_t rudder;
    int16_t load;      // extra weight carried (bombs): 80 a bomb
    // The sighting AI's and the loader's: the leader tactic stands in bits
    // 4-6 of the skill byte, the report bit in bit 7.
    uint8_t tactics;        // bits 0-1 the tactics bits
    uint8_t wingmanTactic;  // bits 0-2
    uint8_t groupSetting;   // 5 bits, the same in every aircraft of a group

    // The flight model's.
    Aircraft* nextFlight = nullptr;       // next flight leader of the formation's chain
    Aircraft* formationLeader = nullptr;  // the group leader a flight keeps station on
    int32_t fuel;               // 1/100000 of a weight unit
    int16_t engineSpeed;
    uint16_t flightPathPitch;
    Item* groupReference;       // what a route point without its own reference is relative to
    uint16_t bank;
    uint16_t smoothedBank;
    uint16_t track;
    int32_t turnRate;
    int32_t accumulators[3];    // pitch, yaw, roll
    uint8_t flightFlags;        // bit 7 on the ground
    int16_t indicatedAirspeed;
    int16_t airspeed10;
    int16_t rates[3];           // pitch, yaw, roll
    int32_t airspeed100;
    int16_t balanceArm = 0;         // pitching-moment arm, by the fuel load
    int16_t weight = 0;             // empty weight + fuel / 100000 (+ load)
    uint16_t angleOfAttack = 0;
    uint16_t wingAngles[2]{};     // left and right wing halves
    uint16_t sideslip = 0;
    int32_t loadFactor = 0;         // tenths of g
    int16_t previousVelocity[3]{};
    int16_t sinkRate = 0;
    int16_t aileron = 0;            // control inputs, +-32767
    int16_t elevator = 0;
    int16_t rudderInput = 0;
    int16_t rawElevator = 0;        // before shaping (the cockpit stick)
    // The tail forces of the last step that had a tail: an aircraft whose
    // tail is gone keeps its own.
    int32_t keptTail[4]{};          // tail lift, tailplane drag, fin force, fin drag
    int16_t keptFinAngle = 0;
    // The pace of a computer pilot's guns: minus 3 a tick, a burst when it
    // has run down.
    int16_t gunDelay = 0;

    uint8_t LeaderTactic() const { return skill >> 4 & 7; }

    // The air combat's: the running manoeuvre's wanted bank, its last pitch
    // and bank errors and the heading it steers for (its guns keep to
    // gunDelay above).
    int16_t wantedBank = 0;
    int16_t lastPitchError = 0;
    int16_t lastBankError = 0;
    uint16_t wantedHeading = 0;
    // World ticks of its fight since it began, its last burst or the last
    // look at how it goes, and the range to its target when they began.
    int16_t ticksWithoutShot = 0;
    int32_t rangeWithoutShot = 0;
};
