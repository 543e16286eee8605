// The flight model's physics step: one aircraft, one world tick (30 ms),
// under forces and moments in integer fixed point. Air data, thrust, the
// two wing halves and the tail surfaces give forces; moments turn into
// pitch, yaw and roll rates; the rates rotate the attitude; the forces
// change the airspeed and the direction of flight; the velocity gives the
// angles of attack and sideslip. Ground contact ends the step.
#pragma once
#include <cstdint>

class Aircraft;

// The step's per-step results (the flight model object keeps one set).
struct FlightWork {
    int16_t density = 0;
    int32_t dynamicPressure = 0;
    int32_t thrust = 0;
    int32_t lift[2] = {};        // left, right
    int32_t wingDrag[2] = {};    // left, right
    int32_t totalLift = 0;
    int32_t totalDrag = 0;
    int32_t formDrag = 0;
    int32_t tailLift = 0;
    int32_t tailplaneDrag = 0;
    int32_t finForce = 0;
    int32_t finDrag = 0;
    int32_t finSideForce = 0;
    int16_t finAngle = 0;
    int32_t yawTip = 0;
    int32_t rollTip = 0;
    int32_t tipForward = 0;      // f
    int32_t tipNormal = 0;       // n
    int32_t tailAngle = 0;       // the pitch-rate tail angle
    int32_t finRateAngle = 0;    // the yaw-rate fin angle
    int32_t aileronAngle = 0;
    int32_t largestWingAngle = 0;
    int32_t mass = 0;
};

namespace physics {

// Flight flags: the aircraft touches the ground.
inline constexpr uint8_t kOnGround = 0x80;
inline constexpr int32_t kKm = 100000;

// Stages, in the order PhysicsStep runs them.
void AirData(Aircraft* a);
void Thrust(Aircraft* a);
void Wings(Aircraft* a);
void TailLift(Aircraft* a);
void TailplaneDrag(Aircraft* a);
void FinForce(Aircraft* a);
void FinDrag(Aircraft* a);
void FinSideForce(Aircraft* a);
void Drag(Aircraft* a);
void AutoTrim(Aircraft* a);
void AngularRates(Aircraft* a);
void RotateAttitude(Aircraft* a);
void FlightPath(Aircraft* a);
void BodyVelocity(Aircraft* a);
void ItemState(Aircraft* a);
// Moves the aircraft and decides what touching the ground means.
void ContactAndDamage(Aircraft* a);
void PhysicsStep(Aircraft* a);
// The heading the wheels run along, with the wind, as the sideslip.
void GroundDrift(Aircraft* a);
// Result bits 49 and 50: the player came down far from its own side's
// airfields, nearer its own side's ground (49) or the other's (50).
void LandingResult(Aircraft* a);

// Helpers.
enum class Surface { kElevator, kRudder };
int32_t DeflectionCoefficient(int16_t control, Surface surface);
int32_t LiftCoefficient(const Aircraft* a, int16_t elevator, int32_t angle);
int32_t WingLift(const Aircraft* a, int32_t angle, int32_t speed);
int32_t SurfaceDrag(const Aircraft* a, int32_t angle, int32_t speed);
// Turns the attitude (heading, pitch, roll) by the increments in the
// aircraft's own axes; the results replace the increments.
void RotateByIncrements(uint16_t heading, uint16_t pitch, uint16_t roll, uint16_t& dPitch, uint16_t& dHeading,
                        uint16_t& dRoll);
// T at x in steps of d; the index stays within the table, the last
// segment continues as a straight line.
int32_t Interpolate(const int16_t* table, int entries, int32_t x, int32_t d);
// An angle beyond a quarter turn seen from behind.
int32_t Fold(int32_t angle);

}  // namespace physics
