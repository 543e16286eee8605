// The formation tables: 20 formation records of 62 bytes in one contiguous
// block (records 0-13 the formations, 14-19 the arrangements of flights),
// and the two tables that select records: the 14-entry row table (air
// formation types; the screens' `FormationTable`) and the 20-entry column
// table (the screens' `ArrangementTable`), whose last six entries point
// into the live career record instead, each at 62 bytes of it.
//
// A record: a name word, then five groups {distance i32 cm, bearing u16,
// height i32 cm, kind u16}. Formation keeping reads slot n as the 12 bytes
// 12 x n bytes after the record's start, so the word in front of each
// distance (the name word for slot 0) is that slot's kind; the screens read
// position n as group n.
#pragma once
#include <cstdint>

inline constexpr int kFormationRecords = 20;
inline constexpr int kFormationRecordBytes = 62;
inline constexpr int kFormationBlockBytes = kFormationRecords * kFormationRecordBytes;
inline constexpr int kFormationGroups = 5;
inline constexpr int kFormationSlotBytes = 12;
inline constexpr int kRowTableEntries = 14;
inline constexpr int kColumnTableEntries = 20;

enum class FormationTableKind { Row, Column };

// A slot as formation keeping reads it.
struct FormationSlotRecord {
    uint16_t kind;
    int32_t distance;
    uint16_t bearing;
    int32_t height;
};

// A position as the screens read it.
struct FormationPosition {
    int32_t distance;
    uint16_t bearing;
    int32_t height;
    uint16_t kind;
};

// Slot n of a formation type (formation keeping, every tick): a type
// outside the table reads type 0, and slot bytes past the formation block
// (or past the career record) read as zeros.
FormationSlotRecord FormationSlotOf(FormationTableKind table, int type, int slot);
// Position 0-4 of an entry of a table (the screens); an entry or position
// outside the table is fatal.
FormationPosition FormationPositionOf(FormationTableKind table, int entry, int position);
// The name text of an entry.
uint16_t FormationNameOf(FormationTableKind table, int entry);
// The record an entry selects (0-19); -1 - N for the career record's N-th
// 62 bytes.
int FormationRecordOf(FormationTableKind table, int entry);

inline constexpr char kFormationLocation[] = "C:bfields\\formtab.cpp";
inline constexpr int kFormationEntryLine = 44;
inline constexpr int kFormationPositionLine = 46;

// The program's data, generated from data/campaign/formtab.txt.
extern const uint8_t g_FormationBlock[kFormationBlockBytes];
extern const int8_t g_RowTable[kRowTableEntries];
extern const int8_t g_ColumnTable[kColumnTableEntries];
