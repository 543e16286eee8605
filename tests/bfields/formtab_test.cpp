// The formation block and its two tables: the rows formation keeping reads,
// the positions the screens read, and the edges of the block.
#include "bfields/formtab.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>

#include "support/fatal.h"

namespace {

class FormationTest : public MachineTest {};

void Put(uint8_t* at, int64_t v, int n) {
    for (int i = 0; i < n; ++i) at[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

TEST_F(FormationTest, RecordZeroAsItsBytes) {
    // Name 1378, then five groups distance/bearing/height/kind.
    const int64_t groups[5][4] = {{2800, 0x5555, 500, 2},  {2800, 0xAAAB, 1000, 2}, {5600, 0x5555, 1500, 2},
                                  {5600, 0xAAAB, 2000, 2}, {8400, 0x5555, 2500, 2}};
    uint8_t record[kFormationRecordBytes] = {};
    Put(record, 1378, 2);
    for (int g = 0; g < 5; ++g) {
        uint8_t* at = record + 2 + 12 * g;
        Put(at, groups[g][0], 4), Put(at + 4, groups[g][1], 2), Put(at + 6, groups[g][2], 4), Put(at + 10, groups[g][3], 2);
    }
    EXPECT_EQ(std::memcmp(record, g_FormationBlock, sizeof record), 0);
}

TEST_F(FormationTest, TellingRowsAndColumns) {
    struct Row {
        FormationTableKind table;
        int slot;
        int32_t distance;
        int16_t bearing;
        int32_t height;
    } rows[] = {
        // Rows 1-5 of air type 0: slots 0-4.
        {FormationTableKind::Row, 0, 2800, 21845, 500},    {FormationTableKind::Row, 1, 2800, -21845, 1000},
        {FormationTableKind::Row, 2, 5600, 21845, 1500},   {FormationTableKind::Row, 3, 5600, -21845, 2000},
        {FormationTableKind::Row, 4, 8400, 21845, 2500},
        // Columns 0-2 of column type 0.
        {FormationTableKind::Column, 0, 140000, -32768, 30480}, {FormationTableKind::Column, 1, 10000, 24576, 5000},
        {FormationTableKind::Column, 2, 10000, -24576, 10000},
    };
    for (const Row& r : rows) {
        const FormationSlotRecord s = FormationSlotOf(r.table, 0, r.slot);
        EXPECT_EQ(s.distance, r.distance) << r.slot;
        EXPECT_EQ(static_cast<int16_t>(s.bearing), r.bearing) << r.slot;
        EXPECT_EQ(s.height, r.height) << r.slot;
    }
    // The word in front of a distance is the slot's kind; slot 0's is the name.
    EXPECT_EQ(FormationSlotOf(FormationTableKind::Row, 0, 0).kind, 1378);
    EXPECT_EQ(FormationSlotOf(FormationTableKind::Row, 0, 1).kind, 2);
}

TEST_F(FormationTest, TickLookupsNeverLeaveTheBlock) {
    const FormationSlotRecord zero = FormationSlotOf(FormationTableKind::Row, 0, 0);
    for (int type : {-1, kRowTableEntries, 127, -128}) {
        const FormationSlotRecord s = FormationSlotOf(FormationTableKind::Row, type, 0);
        EXPECT_EQ(s.distance, zero.distance) << type;
        EXPECT_EQ(s.kind, zero.kind) << type;
    }
    // Past the block's end: zeros. The last record's slot 5 holds only its
    // last kind word (0 in an arrangement).
    for (int slot : {5, 6, 100, 31, -200}) {
        const FormationSlotRecord s = FormationSlotOf(FormationTableKind::Column, 5, slot);
        EXPECT_EQ(s.distance, 0) << slot;
        EXPECT_EQ(s.height, 0) << slot;
        EXPECT_EQ(s.bearing, 0) << slot;
    }
    // Inside the block a slot past a record reads on into the next record.
    EXPECT_EQ(FormationSlotOf(FormationTableKind::Row, 0, 5).kind, 2);
}

// The missions fly formation types 0-7. No member's place lies ahead on
// its leader's track (within 30 degrees of its heading): a member there
// that slows or climbs, the player most of all, is run down from behind.
TEST_F(FormationTest, NoPlaceLiesAheadOnItsLeadersTrack) {
    constexpr int kMissionTypes = 8;
    constexpr int32_t kTrackHalfWidth = 0x1555;  // 30 degrees
    for (int type = 0; type < kMissionTypes; ++type) {
        for (int place = 0; place < kFormationGroups; ++place) {
            const FormationPosition p = FormationPositionOf(FormationTableKind::Row, type, place);
            if (p.distance == 0) continue;
            const int32_t off = std::abs(int32_t{static_cast<int16_t>(p.bearing)});
            EXPECT_GE(off, kTrackHalfWidth) << "formation " << type << " place " << place;
        }
    }
}

TEST_F(FormationTest, ScreensReadPositionsAndNames) {
    const FormationPosition p = FormationPositionOf(FormationTableKind::Row, 7, 2);
    EXPECT_EQ(p.distance, 25000);
    EXPECT_EQ(p.bearing, 0x1C72);
    EXPECT_EQ(p.height, -10000);
    EXPECT_EQ(p.kind, 0);
    const FormationPosition a = FormationPositionOf(FormationTableKind::Column, 2, 0);
    EXPECT_EQ(a.height, 121920);
    const uint16_t names[8] = {1378, 1383, 1380, 1382, 1377, 1379, 1381, 1384};
    for (int i = 0; i < kRowTableEntries; ++i)
        EXPECT_EQ(FormationNameOf(FormationTableKind::Row, i), i < 8 ? names[i] : 1377) << i;
    // Entry 12, where the loader lines squadrons up on their field, takes
    // record 17: the flights' leaders abreast to the right. Entries 14-19
    // point into the career record.
    const uint16_t arrangements[6] = {1394, 1393, 1395, 1396, 1397, 1393};
    constexpr int kLineUp = 12;
    constexpr int kFormationTypes = 14;
    for (int i = 0; i < kFormationTypes; ++i) {
        const int record = i < 6 ? 14 + i : i == kLineUp ? 17 : 14;
        EXPECT_EQ(FormationRecordOf(FormationTableKind::Column, i), record) << i;
        EXPECT_EQ(FormationNameOf(FormationTableKind::Column, i), arrangements[record - 14]) << i;
    }
    for (int i = kFormationTypes; i < kColumnTableEntries; ++i)
        EXPECT_EQ(FormationRecordOf(FormationTableKind::Column, i), -1 - (i - kFormationTypes)) << i;
    // Record 19 is a copy of record 14's positions.
    for (int g = 0; g < kFormationGroups; ++g)
        EXPECT_EQ(FormationPositionOf(FormationTableKind::Column, 5, g).distance,
                  FormationPositionOf(FormationTableKind::Column, 0, g).distance);
}

TEST_F(FormationTest, ScreensOutsideTheTablesAreFatal) {
    struct Case {
        FormationTableKind table;
        int entry, position, line;
    } cases[] = {
        {FormationTableKind::Row, kRowTableEntries, 0, kFormationEntryLine},
        {FormationTableKind::Row, -1, 0, kFormationEntryLine},
        {FormationTableKind::Column, kColumnTableEntries, 0, kFormationEntryLine},
        {FormationTableKind::Row, 0, 5, kFormationPositionLine},
        {FormationTableKind::Column, 0, -1, kFormationPositionLine},
    };
    for (const Case& c : cases) {
        FatalExit e = ExpectFatal([&] { FormationPositionOf(c.table, c.entry, c.position); });
        EXPECT_EQ(e.location, kFormationLocation);
        EXPECT_EQ(e.line, c.line) << c.entry << " " << c.position;
    }
    FatalExit e = ExpectFatal([] { FormationNameOf(FormationTableKind::Row, 14); });
    EXPECT_EQ(e.line, kFormationEntryLine);
}

}  // namespace
