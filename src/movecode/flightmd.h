// The flight model: the one object that owns the player's aircraft and
// decides who flies it (the player, the computer, or nobody after a crash).
// Only what the battlefield loader asks of it stands here yet: making an
// aircraft the player's, handing it over and setting up its flight state.
// The tick, the physics step and the ground contact come with the rest of
// the flight model.
#pragma once
#include <cstdint>

class Aircraft;

class FlightModel {
public:
    static constexpr uint8_t kComputer = 0;
    static constexpr uint8_t kManual = 1;
    static constexpr uint8_t kLocked = 2;
    static constexpr int16_t kDefaultResponse = 2;

    // Makes the aircraft the player's, flown by the player (manual) or the
    // computer; nothing happens when that already holds.
    void SetPlayer(Aircraft* aircraft, bool manual);
    // The flight state afresh and the air-combat state cleared.
    void HandOver(Aircraft* aircraft);
    // The flight model's fields of the aircraft from its attitude and speed.
    void InitFlightState(Aircraft* aircraft);

    Aircraft* player = nullptr;
    uint8_t mode = kComputer;
    int32_t trimMoment = 0;
    int32_t lastLandingCheck = 0;
    int16_t controlResponse = kDefaultResponse;
};

extern FlightModel g_FlightModel;
