// The player's controls: the flight keys and the analogue items 0-3 (main
// stick, rudder, throttle) into the player aircraft's aileron, elevator,
// rudder and throttle, the control response setting and two formation
// commands. A held key's deflection grows over its first three ticks; a
// served axis overrides the keys of its control unless such a key is held.
#pragma once
#include <cstdint>

class Aircraft;
class FlightModel;

inline constexpr int kRampSteps = 3;
inline constexpr int kResponseSettings = 4;

// The ramps in force (program-wide): negative elevator, positive elevator,
// aileron, rudder.
struct ControlRamps {
    int16_t elevatorDown[kRampSteps];
    int16_t elevatorUp[kRampSteps];
    int16_t aileron[kRampSteps];
    int16_t rudder[kRampSteps];
};
extern ControlRamps g_ControlRamps;
extern const ControlRamps kStartingRamps;
// Row n of the response settings (the rudder ramp never changes).
extern const ControlRamps kResponseRows[kResponseSettings];

// Key codes of the flight key map.
namespace flightkey {
inline constexpr int kElevatorDown = 16;
inline constexpr int kElevatorUp = 18;
inline constexpr int kAileronRight = 20;
inline constexpr int kAileronLeft = 22;
inline constexpr int kResponseUp = 24;
inline constexpr int kResponseDown = 26;
inline constexpr int kRudderLeft = 30;
inline constexpr int kRudderRight = 32;
inline constexpr int kThrottleUp1 = 38;
inline constexpr int kThrottleDown1 = 40;
inline constexpr int kThrottleFull = 42;
inline constexpr int kThrottleCut = 44;
inline constexpr int kThrottleUp10 = 46;
inline constexpr int kThrottleDown10 = 48;
inline constexpr int kThrottle10 = 104;  // 104, 106, ... 120: 10 to 90
inline constexpr int kThrottle100 = 122;
inline constexpr int kAltitudeStep = 264;
inline constexpr int kFormationHome = 270;
inline constexpr int kBreakOff = 282;
}  // namespace flightkey

// The per-tick entry of the flight model's mode 1.
void PlayerControls(FlightModel& fm);
void ReadPlayerControls(FlightModel& fm, Aircraft* a);
void KeyboardThrottle(FlightModel& fm, Aircraft* a);
void AnnounceResponse(FlightModel& fm);
