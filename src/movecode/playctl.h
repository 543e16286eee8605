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

// The per-tick entry of the flight model's mode 1.
void PlayerControls(FlightModel& fm);
void ReadPlayerControls(FlightModel& fm, Aircraft* a);
void KeyboardThrottle(FlightModel& fm, Aircraft* a);
void AnnounceResponse(FlightModel& fm);
