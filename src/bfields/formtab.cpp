// The formation tables' accessors over the formation block.
#include "bfields/formtab.h"

#include "bfields/career.h"
#include "general/doserror.h"

namespace {

// The name word comes before the first group. A group is distance 4 bytes, bearing 2, height 4 and
// kind 2.
constexpr int kNameBytes = 2;
constexpr int kGroupBytes = 12;

// Any kind other than Row is treated as the 20-entry column table.
int EntryCount(FormationTableKind table) {
    return table == FormationTableKind::Row ? kRowTableEntries : kColumnTableEntries;
}

const int8_t* Entries(FormationTableKind table) {
    return table == FormationTableKind::Row ? g_RowTable : g_ColumnTable;
}

// The bytes an entry's record lies in: the formation block, or the live
// career record for the column table's last entries; `start` is the
// record's first byte. Reads outside the bytes give zeros.
struct Source {
    const uint8_t* bytes;
    long size;
    long start;
};

// A value r of 0 or more selects block record r at r x 62. A negative r selects career chunk -1 -
// r, so r = -2 starts at byte 62 of the live record.
Source RecordOf(FormationTableKind table, int entry) {
    const int8_t r = Entries(table)[entry];
    if (r >= 0) return {g_FormationBlock, kFormationBlockBytes, long{r} * kFormationRecordBytes};
    return {g_Career.live.Data(), kCareerBytes, long{-1 - r} * kFormationRecordBytes};
}

// Offsets outside the source read 0. A multi-byte read that crosses the end therefore keeps its
// low bytes and gets zero high bytes.
uint32_t ByteAt(const Source& s, long at) { return at >= 0 && at < s.size ? s.bytes[at] : 0; }

// The value is little-endian, so the byte at `at` is the low byte.
uint16_t WordAt(const Source& s, long at) { return static_cast<uint16_t>(ByteAt(s, at) | ByteAt(s, at + 1) << 8); }

int32_t LongAt(const Source& s, long at) {
    return static_cast<int32_t>(ByteAt(s, at) | ByteAt(s, at + 1) << 8 | ByteAt(s, at + 2) << 16 |
                                ByteAt(s, at + 3) << 24);
}

void CheckEntry(FormationTableKind table, int entry) {
    if (entry < 0 || entry >= EntryCount(table)) FatalLine(kFormationLocation, kFormationEntryLine);
}

}  // namespace

// `slot` is not checked; bytes past the source read as zeros. Slot 0's kind is the name word, and
// slot 1 reads from offset 12.
FormationSlotRecord FormationSlotOf(FormationTableKind table, int type, int slot) {
    if (type < 0 || type >= EntryCount(table)) type = 0;
    const Source s = RecordOf(table, type);
    const long at = s.start + static_cast<long>(slot) * kFormationSlotBytes;
    return {WordAt(s, at), LongAt(s, at + 2), WordAt(s, at + 6), LongAt(s, at + 8)};
}

// Position 2, for example, starts 2 + 24 = 26 bytes into the record.
FormationPosition FormationPositionOf(FormationTableKind table, int entry, int position) {
    CheckEntry(table, entry);
    if (position < 0 || position >= kFormationGroups) FatalLine(kFormationLocation, kFormationPositionLine);
    const Source s = RecordOf(table, entry);
    const long at = s.start + kNameBytes + static_cast<long>(position) * kGroupBytes;
    return {LongAt(s, at), WordAt(s, at + 4), LongAt(s, at + 6), WordAt(s, at + 10)};
}

uint16_t FormationNameOf(FormationTableKind table, int entry) {
    CheckEntry(table, entry);
    const Source s = RecordOf(table, entry);
    return WordAt(s, s.start);
}

// The raw table value is returned, so career chunks come back negative.
int FormationRecordOf(FormationTableKind table, int entry) {
    CheckEntry(table, entry);
    return Entries(table)[entry];
}
