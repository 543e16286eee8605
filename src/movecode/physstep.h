// The flight model's physics step: one aircraft, one world tick (30 ms),
// under forces and moments in integer fixed point. Air data, thrust, the
// two wing halves and the tail surfaces give forces; moments turn into
// pitch, yaw and roll rates; the rates rotate the attitude; the forces
// change the airspeed and the direction of flight; the velocity gives the
// angles of attack and sideslip. Ground contact ends the step.
#pragma once
#include <cstdint>

class Aircraft;

// What each stage of the step computes, handed to the stages after it.
// The air at the aircraft's height: density (thousandths of kg/m3) and
// dynamic pressure.
struct AirState {
    int16_t density = 0;
    int32_t dynamicPressure = 0;
};
// The two wing halves (left, right): their lift, the speed the yaw rate
// adds to the right tip (taken off the left's), the ailerons' angle and
// each half's angle of attack with its aileron.
struct WingForces {
    int32_t lift[2] = {};
    int32_t totalLift = 0;
    int32_t tipForward = 0;
    int32_t aileronAngle = 0;
    uint16_t wingAngles[2] = {};
};
// The tail surfaces: the tailplane's lift and drag, the fin's force and
// drag and its angle of attack.
struct TailForces {
    int32_t tailLift = 0;
    int32_t tailplaneDrag = 0;
    int32_t finForce = 0;
    int32_t finDrag = 0;
    int16_t finAngle = 0;
};
// The drag: the body's form drag, each wing half's and the total along
// the path.
struct DragForces {
    int32_t formDrag = 0;
    int32_t wingDrag[2] = {};
    int32_t totalDrag = 0;
};
// Every force on the aircraft in one step, as the moments and the path
// read them.
struct FlightWork {
    AirState air;
    int32_t thrust = 0;
    WingForces wings;
    TailForces tail;
    int32_t finSideForce = 0;
    DragForces drag;
};

namespace physics {

// Flight flags: the aircraft touches the ground.
inline constexpr uint8_t kOnGround = 0x80;
inline constexpr int32_t kKm = 100000;

// Stages, in the order PhysicsStep runs them: each returns what it
// computes and takes what it needs of the earlier ones.
AirState AirData(const Aircraft* a);
int32_t Thrust(const Aircraft* a, const AirState& air);
WingForces Wings(const Aircraft* a, const AirState& air);
// The tail surfaces' forces now (the tailplane, then the fin).
TailForces TailSurfaces(const Aircraft* a, const AirState& air);
int32_t FinSideForce(const Aircraft* a, const AirState& air, int16_t finAngle);
DragForces Drag(const Aircraft* a, const AirState& air, int32_t thrust, const WingForces& wings, int32_t finSideForce);
// The stages up to the drag: every force on the aircraft as it flies now,
// the tail's those it froze with when the tail failed. The aircraft is
// left as it is.
FlightWork Forces(const Aircraft* a);
void AutoTrim(Aircraft* a, const FlightWork& w);
void AngularRates(Aircraft* a, const FlightWork& w);
void RotateAttitude(Aircraft* a);
void FlightPath(Aircraft* a, const FlightWork& w);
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
int32_t WingLift(const Aircraft* a, int16_t density, int32_t angle, int32_t speed);
int32_t SurfaceDrag(const Aircraft* a, int16_t density, int32_t angle, int32_t speed);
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
