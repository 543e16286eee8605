// The flight model: the player's aircraft and its hand-over.
#include "movecode/flightmd.h"

#include "3d/items.h"
#include "H/wrap.h"

FlightModel g_FlightModel;

namespace {
inline constexpr uint8_t kOnGround = 0x80;
inline constexpr uint8_t kPhaseMask = 0x0F;
inline constexpr uint8_t kStateKept = 0x03;  // bits 2-7 of the manoeuvre state start afresh
}  // namespace

void FlightModel::SetPlayer(Aircraft* aircraft, bool manual) {
    bool matches = manual ? mode != kComputer : mode != kManual;
    if (aircraft == player && matches) return;
    player = aircraft;
    mode = manual ? kManual : kComputer;
    HandOver(aircraft);
}

void FlightModel::HandOver(Aircraft* aircraft) {
    InitFlightState(aircraft);
    aircraft->thinkDelay = 0;
    aircraft->phase = static_cast<uint8_t>(aircraft->phase & ~kPhaseMask);
    aircraft->manoeuvre = static_cast<uint8_t>(aircraft->manoeuvre & kStateKept);
}

void FlightModel::InitFlightState(Aircraft* a) {
    controlResponse = kDefaultResponse;
    a->steadyThrottle = a->throttle;
    a->steadyCountdown = 0;
    trimMoment = 0;
    lastLandingCheck = 0;
    for (int16_t& rate : a->rates) rate = 0;
    a->flightFlags = static_cast<uint8_t>(a->flightFlags & ~kOnGround);
    a->bank = a->roll;
    a->smoothedBank = a->roll;
    a->track = a->heading;
    int16_t airspeed = a->speed;
    if (airspeed > 0) a->flightPathPitch = a->pitch;
    a->indicatedAirspeed = airspeed;
    a->airspeed10 = wrap::S16(int32_t{airspeed} * 10);
    a->airspeed100 = int32_t{airspeed} * 100;
    a->turnRate = 0;
    for (int32_t& sum : a->accumulators) sum = 0;
}
