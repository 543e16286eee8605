// The steering and motion kit of the kinematic movers: every computer-driven
// item that does not use the full flight model picks a target point,
// measures range and bearing to it, turns heading, pitch and roll towards it
// at rates its item type allows, adjusts its speed, takes its velocity from
// its attitude and moves. The flight-model fields of a kinematic aircraft
// are kept up to date, so the flight model can take it over at any time.
// A ground item has none of those fields: the kit reads them as 0 and
// leaves them alone.
#pragma once
#include <cstdint>

class Aircraft;
class FormationItem;
class MobileItem;

inline constexpr int32_t kNauticalMile = 185196;
inline constexpr int32_t kTwoMiles = 370393;
inline constexpr int32_t kFiveMiles = 925981;
// Banks the movers turn with.
namespace movekit {
inline constexpr int32_t kModestBank = 5461;
inline constexpr int32_t kHalfTurnBank = 12743;
inline constexpr int32_t kWideError = 5461;   // 30 degrees off the wanted heading: a mover slows to turn
}  // namespace movekit
// A crash: the first crash sample and its volume.
inline constexpr int32_t kCrashSample = 0x7426;
inline constexpr int32_t kCrashVolume = 127;
// Formation flags: the wingman is asked to slow down.
inline constexpr uint8_t kSlowDown = 0x01;

// What a mover steers by this tick: the point it steers for, the point's
// arrival radius, and the range, heading and pitch to it. The mover
// measures it and hands it to each step of the kit; nothing keeps it
// between calls.
struct Steering {
    int32_t targetX = 0, targetY = 0, targetZ = 0;  // the point steered for
    int32_t rangeValue = 0;  // its arrival radius
    int32_t range = 0;
    uint16_t heading = 0, pitch = 0;
};

// The aircraft behind an item, or null for a ground item.
Aircraft* AsAircraftItem(MobileItem* item);

bool SpeedTowards(FormationItem* item, int32_t wanted);
bool SpeedControl(FormationItem* item, int32_t wanted);
bool RouteSpeed(FormationItem* item);
// The speed the item can reach at a pitch (the first two steps of
// SpeedTowards), without the slow-down request.
int32_t AttainableSpeed(const FormationItem* item, int16_t pitch);

// Turns towards the steering heading (corrected for the wind first, when
// it blows: the record then holds the corrected range and heading).
bool SteerHeading(FormationItem* item, Steering& steering);
bool TurnFlat(FormationItem* item, uint16_t heading);
bool SteerPitch(FormationItem* item, uint16_t pitch);
bool PitchTowards(FormationItem* item, uint16_t pitch);   // nothing calls it
bool LevelWings(FormationItem* item, uint16_t heading);
// The movers' turn rate (16-bit angle a world tick, to the right) at a bank
// and speed, with nothing changed.
int32_t TurnRateAt(uint16_t roll, int32_t speed);
int32_t TurnRate(FormationItem* item);
// The roll one step (the type's roll rate) towards a wanted bank, the
// shorter way round.
void BankTowards(FormationItem* item, int32_t bank);
int32_t BankStep(FormationItem* item, int16_t error);
int32_t BankForError(const FormationItem* item, int16_t error);
// The bearing and range to the target point corrected for the drift of the
// wind over the time to get there.
void WindCorrection(const FormationItem* item, Steering& steering);

void VelocityFromAttitude(MobileItem* item);
void VelocityFromPath(MobileItem* item);
void FollowVelocity(MobileItem* item);

void Displace(MobileItem* item, int32_t dx, int32_t dy, int32_t dz);
void MoveWithWind(MobileItem* item, int32_t dx, int32_t dy, int32_t dz, int32_t restingHeight);
void MoveItem(MobileItem* item);
void GroundRun(MobileItem* item, uint16_t groundRoll, uint16_t groundPitch);
void AfterMove(MobileItem* item);

void SetThinkDelay(FormationItem* item, int32_t ticks);
int32_t ThinkDelayTick(FormationItem* item);

// True when the range to the target point is below its range value (or,
// when that is 0, below the item's horizontal speed).
bool Arrived(const MobileItem* item, const Steering& steering);

// The part states of an aircraft's shape state: a part is its bit position
// (0, 2, ... 20) in the damage word; 3 is destroyed.
int PartState(const Aircraft* aircraft, int bit);
bool BadlyDamaged(const Aircraft* aircraft);

// The wind of the mission (the career record's mission data) while the
// wind option is on; zeros otherwise.
struct WindState {
    bool on;
    int16_t speed;
    int16_t x;
    int16_t z;
    uint16_t heading;
};
WindState CurrentWind();
bool Accelerating();
