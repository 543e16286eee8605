// The air-combat manoeuvres: small phased programmes that a computer pilot
// flies once the tactic choice has picked one. Two executors fly them: the
// full flight model, where a programme works stick, rudder and throttle, and
// the kinematic model, where it sets wanted angles for the steering kit.
// Most programmes are written once over the executors' common operations;
// a few manoeuvres have a programme of each model's own. Each executor
// reaches its programmes through its table by manoeuvre number; a number
// without a programme ends at once, so the choice runs again.
#pragma once
#include <cstdint>

class Aircraft;
class MobileItem;
class SectorGrid;
struct Steering;

struct AiBankPoint {
    int32_t error;
    int32_t bank;
};
inline constexpr int kAiBankPoints = 11;
extern const AiBankPoint g_AiBankTable[kAiBankPoints];

inline constexpr int kManoeuvres = 32;
// A programme measures into the tick's steering record what the motion
// after it reads.
using Programme = void (*)(Aircraft* aircraft, Steering& steering);
extern const Programme g_FullProgrammes[kManoeuvres];
extern const Programme g_KinematicProgrammes[kManoeuvres];

// The manoeuvre state: the number in bits 2-7, the attack style in bits
// 0-1; the phase in bits 0-3, bit 4 set for the kinematic executor.
int ManoeuvreOf(const Aircraft* a);
void SetManoeuvre(Aircraft* a, int number);
int AttackStyle(const Aircraft* a);
int PhaseOf(const Aircraft* a);
void SetPhase(Aircraft* a, int phase);
inline constexpr uint8_t kKinematicPhase = 0x10;
inline constexpr uint8_t kPhaseMask = 0x0F;
inline constexpr int kGoingHome = 2;   // the air-combat manoeuvre that leaves the fight

// True when an aircraft of the leader's formation still fights (air combat,
// not going home) within 400000 of it.
bool FormationStillFighting(Aircraft* leader);

// The bank that turns the aircraft's track onto a heading `error` away
// (track - wanted): against the error, steepest as the skill allows.
int32_t AiBankFor(const Aircraft* a, int16_t error);

// Full-model control laws.
void ElevatorLaw(Aircraft* a, int32_t wantedPitch, int32_t gain);
void AileronLaw(Aircraft* a, int32_t wantedBank, int32_t gain);
void RudderSlew(Aircraft* a, int32_t wanted);
void ElevatorTrim(Aircraft* a, int32_t angle);
void TurnTo(Aircraft* a, uint16_t heading);
void TurnToLimited(Aircraft* a, uint16_t heading, int32_t maximum);   // nothing calls it
void SetThrottle(Aircraft* a, int32_t value);
void ClimbTo(Aircraft* a, int32_t wantedPitch);

// Kinematic equivalents (BankTowards is the steering kit's).
void KinematicThrottle(Aircraft* a, int32_t value);
void KinematicTurnTo(Aircraft* a, uint16_t heading);
void KinematicClimbTo(Aircraft* a, int32_t wantedPitch);
// The kinematic fighter's speed, near what `steering` measured last this
// tick.
int32_t CombatSpeed(Aircraft* a, const Steering& steering);

// The executors: one tick of the running manoeuvre, the motion, a new
// choice when it ended, and gunnery.
void FullModelExecutor(Aircraft* a, Steering& steering);
void KinematicExecutor(Aircraft* a, Steering& steering);

// Movecode 11: a computer aircraft flies the full flight model against its
// next wingman, with a subset of the programmes and no tactic choice.
void FullModelCombat(MobileItem* item, SectorGrid* grid);
// Movecode 11's close-in draw: a random word in eleven equal bands gives
// 3 + the band, the lowest band 4 (so 4 is twice as likely and 3 never
// drawn).
int CombatDrawNumber(uint16_t word);
// The manoeuvre a draw (3 + 0-10, or any number) stands for in movecode 11.
int CombatDrawManoeuvre(int drawn, int32_t speed);
// The ranges movecode 11 measured for computer aircraft.
struct CombatStatistics {
    int32_t count = 0;
    int64_t rangeSum = 0;
};
extern CombatStatistics& g_CombatStatistics;  // in the flight object's state
