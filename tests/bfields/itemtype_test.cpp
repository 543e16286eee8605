// The item-type table: type 0's values, the shared slots, the squadron
// types and the refused numbers.
#include "bfields/itemtype.h"

#include <gtest/gtest.h>

#include <set>

#include "support/fatal.h"

namespace {

// Checks the item-type table through ItemTypeOf: type 0's fields against fixed numbers, slots 17
// and 18 returning one record, each squadron type having its own name and shape, the distinct
// values of types 1, 19, 21 and 22, and slot numbers outside the table ending in one fatal report.
// The checks read the program's own table, so a test that writes a field puts the old value back.
class ItemTypeTest : public MachineTest {};

// The pitching moment and the balance arm at half tanks (the one the keys
// fly with) are tuned for a take-off and a first pull on the keys.
TEST_F(ItemTypeTest, TypeZeroHoldsTheValuesOfTheFlightCode) {
    // Each field is copied into a long, so one loop compares them all and a failure names the
    // field by its string.
    const ItemType& t = ItemTypeOf(0);
    struct Case {
        const char* field;
        long value, expected;
    } cases[] = {
        {"emptyWeight", t.emptyWeight, 5539},       {"fuelCapacity", t.fuelCapacity, 130000000},
        {"name", t.name, 1250},                     {"shape", t.shape, 130},
        {"fuelFlow", t.fuelFlow, 180},              {"cruiseFuelFlow", t.cruiseFuelFlow, 144},
        {"maxSpeed", t.maxSpeed, 545},              {"cruiseSpeed", t.cruiseSpeed, 441},
        {"diveLimitSpeed", t.diveLimitSpeed, 805},  {"span", t.span, 852},
        {"aileronSpan", t.aileronSpan, 213},        {"aileronTravel", t.aileronTravel, 1274},
        {"wingFactor", t.wingFactor, 215},          {"formDragFactor", t.formDragFactor, 5200},
        {"dihedralFactor", t.dihedralFactor, 455},  {"aileronDragFactor", t.aileronDragFactor, 20},
        {"tailAspectRatio", t.tailAspectRatio, 69}, {"maxGroundPitch", t.maxGroundPitch, 2549},
        {"tailArea", t.tailArea, 22760},            {"tailLiftFactor", t.tailLiftFactor, 114},
        {"tailplaneDragFactor", t.tailplaneDragFactor, 57}, {"finForceFactor", t.finForceFactor, 100},
        {"finDragFactor", t.finDragFactor, 300},    {"liftSlopeFactor", t.liftSlopeFactor, 48},
        {"finArea", t.finArea, 7340},               {"torqueFactor", t.torqueFactor, 686},
        {"pitchInertia", t.pitchInertia, 1600},     {"yawInertia", t.yawInertia, 1200},
        {"rollInertia", t.rollInertia, 500},        {"gyroFactor", t.gyroFactor, 100},
        {"swingFactor", t.swingFactor, 1},
        {"pitchingMoment", t.pitchingMoment, -10}, {"chord", t.chord, 137},
        {"tailArm", t.tailArm, 472},                {"wingIncidence", t.wingIncidence, 364},
        {"zeroLiftAngle", t.zeroLiftAngle, 0},      {"stallAngle", t.stallAngle, 2731},
        {"balanceArmFull", t.balanceArmFull, -30},  {"balanceArmHalf", t.balanceArmHalf, 35},
        {"engineSpeedFull", t.engineSpeedFull, 1150}, {"engineSpeedIdle", t.engineSpeedIdle, 800},
        {"engineSpeedWindmill", t.engineSpeedWindmill, 400}, {"climbCorrection", t.climbCorrection, 1400},
        {"neverExceedSpeed", t.neverExceedSpeed, 820}, {"climbSpeed", t.climbSpeed, 259},
        {"climbAngle", t.climbAngle, 2367},         {"accelerationFactor", t.accelerationFactor, 12000},
        {"rollRateFactor", t.rollRateFactor, 10923}, {"pitchRateFactor", t.pitchRateFactor, 4551},
        {"maxAngleOfAttack", t.maxAngleOfAttack, 2549}, {"landingSpeed", t.landingSpeed, 165},
        {"escortCeiling", t.escortCeiling, 365760},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.field;
}

TEST_F(ItemTypeTest, SlotsSeventeenAndEighteenAreOneRecord) {
    EXPECT_EQ(&ItemTypeOf(17), &ItemTypeOf(18));
    const uint16_t kept = ItemTypeOf(17).maxSpeed;  // the program's data: the flights after this test fly it
    // Writing through slot 17 and reading through 18 shows both slots return one record; the old
    // speed is restored afterwards because later tests read the same table.
    ItemTypeOf(17).maxSpeed = 777;
    EXPECT_EQ(ItemTypeOf(18).maxSpeed, 777);
    ItemTypeOf(17).maxSpeed = kept;
    // The count of distinct addresses over all slots must equal kItemTypeRecords, which, with 17
    // and 18 sharing, can be at most kItemTypeSlots minus one.
    std::set<const ItemType*> records;
    for (int n = 0; n < kItemTypeSlots; ++n) records.insert(&ItemTypeOf(n));
    EXPECT_EQ(records.size(), static_cast<size_t>(kItemTypeRecords));
}

TEST_F(ItemTypeTest, SquadronAndGroundTypes) {
    std::set<long> shapes;
    // Every squadron type has name 1250 plus its number, a tank of 130000000, and a shape no other
    // squadron type uses, which the set's size checks.
    for (int n = 0; n < kSquadronTypes; ++n) {
        shapes.insert(ItemTypeOf(n).shape);
        EXPECT_EQ(ItemTypeOf(n).name, 1250 + n);
        EXPECT_EQ(ItemTypeOf(n).fuelCapacity, 130000000);
    }
    EXPECT_EQ(shapes.size(), static_cast<size_t>(kSquadronTypes));
    EXPECT_EQ(ItemTypeOf(1).gyroFactor, 2);  // the rotary engine
    EXPECT_EQ(ItemTypeOf(1).swingFactor, 2);  // its propeller swings harder
    EXPECT_NE(ItemTypeOf(1).engineKind, ItemTypeOf(0).engineKind);
    // Every aircraft type up to kLastAircraftType must draw with a shape from 130 to 146, or 32 or
    // 33.
    for (int n = 0; n <= kLastAircraftType; ++n) {
        const int shape = ItemTypeOf(n).shape;
        EXPECT_TRUE((shape >= 130 && shape <= 146) || shape == 32 || shape == 33) << n;
    }
    // Bombs only in the bombers' racks: the squadron's types carry none.
    for (int n = 0; n < kSquadronTypes; ++n) EXPECT_EQ(ItemTypeOf(n).bombs, 0) << n;
    // Type 19 carries six bombs; types 21 and 22 share name 1152 but differ in shape, and 21 has
    // no propeller swing.
    EXPECT_EQ(ItemTypeOf(19).bombs, 6);
    EXPECT_EQ(ItemTypeOf(21).name, 1152);
    EXPECT_EQ(ItemTypeOf(21).swingFactor, 0);  // no propeller
    EXPECT_EQ(ItemTypeOf(22).name, 1152);
    EXPECT_EQ(ItemTypeOf(21).shape, 100);
    EXPECT_EQ(ItemTypeOf(22).shape, 127);
}

TEST_F(ItemTypeTest, NumbersOutsideTheTableAreFatal) {
    // 255 checks a large slot number as well as the two edges, -1 and kItemTypeSlots.
    for (int n : {-1, kItemTypeSlots, 255}) {
        FatalExit e = ExpectFatal([&] { (void)ItemTypeOf(n); });
        EXPECT_EQ(e.location, kItemTypeLocation) << n;
        EXPECT_EQ(e.line, kItemTypeIndexLine) << n;
    }
}

}  // namespace
