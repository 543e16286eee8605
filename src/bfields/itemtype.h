// The item-type table: every world unit's `ItemType` record, by item-type
// number. Slots 0-20 are aircraft types, 21 and 22 ground types; slots 17
// and 18 share one record. The records are the program's data (written by
// the data builder from data/campaign/itemtype.txt) and stay writable.
#pragma once
#include <cstdint>

#include "text/textref.h"

inline constexpr int kItemTypeSlots = 23;
inline constexpr int kItemTypeRecords = 22;      // slots 17 and 18 share one
inline constexpr int kLastAircraftType = 20;
inline constexpr int kSquadronTypes = 6;         // 0-5: the squadron aircraft types

inline constexpr int kLiftCurvePoints = 20;      // 0..0x4000 in steps of 909
inline constexpr int kDragCurvePoints = 20;
inline constexpr int kThrustCurvePoints = 11;    // 0..1000 in steps of 100
inline constexpr int kCockpitShapes = 4;         // overlay 1, overlay 0, mask 1, mask 0
inline constexpr uint16_t kNoGunSample = 0xFFFF;

struct ItemType {
    // Identity and the loader's values.
    TextRef name;               // 1250-1267 for the aircraft types, 1152 for 21 and 22
    uint16_t shape;             // when a battlefield unit gives none
    uint16_t emptyWeight;       // 5539 for type 0
    int32_t fuelCapacity;       // 130000000 for every type
    uint16_t fuelFlow;          // per timer tick at full throttle
    uint16_t cruiseFuelFlow;    // per timer tick at cruising speed
    uint8_t engineKind;         // 0-2: engine sounds, wording of sightings
    int32_t ceilings[2];        // tactics bits 1 (first) and 0 (second)

    // Aerodynamics, in the flight model's order.
    uint16_t maxSpeed;
    uint16_t cruiseSpeed;
    uint16_t diveLimitSpeed;
    int16_t span;
    int16_t aileronSpan;
    uint16_t aileronTravel;
    int16_t wingFactor;
    int16_t formDragFactor;
    uint16_t dihedralFactor;
    int8_t aileronDragFactor;
    int16_t tailAspectRatio;
    uint16_t maxGroundPitch;    // also the pitch standing on the ground
    int16_t tailArea;
    int16_t tailLiftFactor;
    int16_t tailplaneDragFactor;
    int16_t finForceFactor;
    int16_t finDragFactor;
    int16_t liftSlopeFactor;
    int16_t finArea;
    uint16_t torqueFactor;
    int16_t pitchInertia;
    int16_t yawInertia;
    int16_t rollInertia;
    int16_t gyroFactor;
    int16_t swingFactor;        // the propeller's swing on the fin (flight option set A bit 5)
    int16_t pitchingMoment;
    int16_t chord;
    int16_t tailArm;
    uint16_t wingIncidence;
    uint16_t zeroLiftAngle;
    int16_t wingLiftCurve[kLiftCurvePoints];
    int16_t surfaceDragCurve[kDragCurvePoints];
    uint16_t stallAngle;
    int16_t thrustCurve[kThrustCurvePoints];

    // The player's flight model.
    int16_t balanceArmFull;
    int16_t balanceArmHalf;
    int16_t engineSpeedFull;
    int16_t engineSpeedIdle;
    int16_t engineSpeedWindmill;
    int16_t climbCorrection;
    uint16_t neverExceedSpeed;

    // The kinematic movers and the AI.
    uint16_t climbSpeed;
    uint16_t climbAngle;
    uint16_t accelerationFactor;
    uint16_t rollRateFactor;
    uint16_t pitchRateFactor;
    uint16_t maxAngleOfAttack;
    uint16_t landingSpeed;
    int32_t escortCeiling;
    uint8_t airCombatKind;      // 0 none, 1 and 2 fighters of two kinds
    int16_t rangeFuelFactor;

    // Sounds, cockpit and panels.
    int16_t engineThresholds[3];  // T1, T2, T3
    uint16_t engineSample;
    uint16_t gunSamples[2];       // the second kNoGunSample when none
    uint16_t cockpitShapes[kCockpitShapes];
    uint16_t panelLimit;          // the flight panels' limit of two flight values

    // The loader's load: the bombs each bomb rack of the type's aircraft
    // holds at the start of a flight.
    uint8_t bombs;
};

// Item type n: the record of slot n. A number outside 0-22 is fatal.
ItemType& ItemTypeOf(int n);

inline constexpr char kItemTypeLocation[] = "C:bfields\\itemtype.cpp";
inline constexpr int kItemTypeIndexLine = 37;

// The program's data, generated from data/campaign/itemtype.txt.
extern ItemType g_ItemTypeRecords[kItemTypeRecords];
extern ItemType* const g_ItemTypeSlots[kItemTypeSlots];
