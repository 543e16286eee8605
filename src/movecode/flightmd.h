// The flight model: the one object that owns the player's aircraft and
// decides who flies it (the player, the computer, or nobody after a crash),
// and the routines that burn fuel, turn the engine and move the control
// surfaces of every aircraft. Its tick reads the player's controls, shapes
// and damages them, runs the physics steps and feeds the cockpit.
#pragma once
#include <cstdint>

#include "movecode/physstep.h"

class Aircraft;
class SectorGrid;

inline constexpr int kControlTableEntries = 10;
inline constexpr int kDensityEntries = 24;
inline constexpr int kIndicatorEntries = 24;

// Surface deflection per 5 degrees, air density per km (thousandths of
// kg/m3) and the airspeed indicator's factor per km (65535 = 1).
extern const int16_t g_ControlDeflectionTable[kControlTableEntries];
extern const int16_t g_DensityTable[kDensityEntries];
extern const uint16_t g_AirspeedIndicatorTable[kIndicatorEntries];

class FlightModel {
public:
    static constexpr uint8_t kComputer = 0;
    static constexpr uint8_t kManual = 1;
    static constexpr uint8_t kLocked = 2;
    static constexpr uint8_t kToggle = 3;
    static constexpr int16_t kDefaultResponse = 2;

    FlightModel();

    // Makes the aircraft the player's, flown by the player (manual) or the
    // computer; nothing happens when that already holds.
    void SetPlayer(Aircraft* aircraft, bool manual);
    // 2 locks; 3 toggles between the player and the computer; 0 and 1 set.
    void SetMode(int m);
    // The flight state afresh and the air-combat state cleared.
    void HandOver(Aircraft* aircraft);
    // The flight model's fields of the aircraft from its attitude and speed.
    void InitFlightState(Aircraft* aircraft);
    // The world-tick hook.
    void Tick();
    // What the screen tints read of the player's aircraft and of this model.
    void PublishTintInputs(const Aircraft* a);
    // The two values the stall lamps show, from the player's wing angles.
    void PublishLampValues(const Aircraft* a);
    void PhysicsSteps(Aircraft* aircraft);
    // One full-model step of a computer aircraft.
    void StepAircraft(Aircraft* aircraft);
    // Forgets the player (the world it lived in is gone).
    void ClearPlayer();
    // A new flight begins with the game clock at `clock`.
    void StartFlight(uint32_t clock);

    static void ApplyControlDamage(Aircraft* aircraft);
    // The most throttle the aircraft's damage leaves it, per cent: an engine
    // hit 60 (lightly) or 20 (heavily), a holed tank 75 or 50, none with
    // either destroyed.
    static int32_t ThrottleLimit(const Aircraft* aircraft);
    static void FuelAndWeight(Aircraft* aircraft);
    static void EngineSpeed(Aircraft* aircraft);
    static void IndicatedAirspeed(Aircraft* aircraft);
    static void AnimateSurfaces(Aircraft* aircraft);
    static void AnimateControls(Aircraft* aircraft);

    SectorGrid* grid = nullptr;
    uint8_t mode = kComputer;
    Aircraft* player = nullptr;
    // The screen tints' inputs: the player's condition (from 56 the view
    // darkens) and whether this model is locked (the view reddens).
    int32_t tintCondition = 0;
    uint8_t tintFlag = 0;
    int32_t restingHeight = 0;
    int32_t trimMoment = 0;
    // The auto-trim of the player's keys (physstep.cpp): with an elevator
    // key held it turns the nose at the key's rate; hands off the elevator
    // keys it holds the path the nose pointed along, hands off the aileron
    // keys the bank. Whether it held each in the last step (when it takes
    // over again it holds a new one), the path and bank it holds, the path
    // it steers by (the held one, flattened while too fast), the angle of
    // attack it flies, and the last step's angle, path and speed that its
    // rates are read from.
    bool trimFollows = false;
    bool rollFollows = false;
    bool loopedOver = false;     // the wings went past the vertical in a loop since the elevator keys were let go
    bool trimStalled = false;    // a wing went past the stall since the trim last held a path
    bool trimInverted = false;   // the wings went past the vertical since then
    bool rollStalled = false;    // a wing went past the stall (or a loop over the top ended) since the bank was last held
    bool toStall = false;        // the keys left the wing past the safe angle: held to the stall
    bool liftOff = false;        // on the wheels since the path was last held
    bool handedOver = false;     // handed over since: it holds the path flown, not the nose's
    int16_t trimPath = 0;
    int16_t trimBank = 0;
    int32_t trimPathOffset = 0;  // 1/256 of an angle unit
    int32_t trimAoa = 0;         // 1/256 of an angle unit
    int32_t rollTrim = 0;        // the roll moment it adds
    int32_t rollHold = 0;        // the moment that held the roll rate, let go of the keys
    int32_t rollStill = 0;       // that without the roll rate's damping
    int16_t lastAoa = 0;
    int16_t lastPath = 0;
    int32_t lastAirspeed = 0;    // airspeed x 100
    int32_t slowing = 0;         // airspeed x 100 lost a step, averaged
    int32_t lastLandingCheck = 0;
    // The frame timer's tick count when the flight began (the clock starts
    // at the mission's time of day, not at 0), and whether the player's
    // aircraft has been off the ground since: only a stop after a landing
    // ends the flight.
    uint32_t flightStart = 0;
    bool leftGround = false;
    int16_t keyboardControl = 0;
    int16_t stepRemainder = 0;
    int16_t controlResponse = kDefaultResponse;
    int16_t keyHolds[6] = {};
    // The stall lamps show each wing's angle of attack at its widest over
    // the last second (kLampSteps world ticks): a tap that takes the wing
    // past the stall for a tick shows red long enough to be seen, a pull
    // that holds the wing at its peak, a hair past the stall, shows a steady
    // red rather than one that flickers across the limit, and the taps that
    // hold the nose up as the speed runs off move the lamps only up. On the
    // wheels they show the angle as it is.
    static constexpr int kLampSteps = 33;
    int16_t lampAngles[2][kLampSteps] = {};
    int16_t lampStep = 0;
    const int16_t* deflectionTable = nullptr;
    const int16_t* densityTable = nullptr;
};

// The flight's model (it lives in the flight object's state).
extern FlightModel& g_FlightModel;
