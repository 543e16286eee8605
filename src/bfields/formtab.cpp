// The formation tables' accessors over the formation block.
#include "bfields/formtab.h"

#include "general/doserror.h"

namespace {

constexpr int kNameBytes = 2;
constexpr int kGroupBytes = 12;

int EntryCount(FormationTableKind table) {
    return table == FormationTableKind::Row ? kRowTableEntries : kColumnTableEntries;
}

const int8_t* Entries(FormationTableKind table) {
    return table == FormationTableKind::Row ? g_RowTable : g_ColumnTable;
}

// A byte of the block; zero past its end.
uint32_t ByteAt(long at) {
    return at >= 0 && at < kFormationBlockBytes ? g_FormationBlock[at] : 0;
}

uint16_t WordAt(long at) { return static_cast<uint16_t>(ByteAt(at) | ByteAt(at + 1) << 8); }

int32_t LongAt(long at) {
    return static_cast<int32_t>(ByteAt(at) | ByteAt(at + 1) << 8 | ByteAt(at + 2) << 16 | ByteAt(at + 3) << 24);
}

long RecordStart(FormationTableKind table, int entry) {
    return static_cast<long>(Entries(table)[entry]) * kFormationRecordBytes;
}

void CheckEntry(FormationTableKind table, int entry) {
    if (entry < 0 || entry >= EntryCount(table)) FatalLine(kFormationLocation, kFormationEntryLine);
}

}  // namespace

FormationSlotRecord FormationSlotOf(FormationTableKind table, int type, int slot) {
    if (type < 0 || type >= EntryCount(table)) type = 0;
    const long at = RecordStart(table, type) + static_cast<long>(slot) * kFormationSlotBytes;
    return {WordAt(at), LongAt(at + 2), WordAt(at + 6), LongAt(at + 8)};
}

FormationPosition FormationPositionOf(FormationTableKind table, int entry, int position) {
    CheckEntry(table, entry);
    if (position < 0 || position >= kFormationGroups) FatalLine(kFormationLocation, kFormationPositionLine);
    const long at = RecordStart(table, entry) + kNameBytes + static_cast<long>(position) * kGroupBytes;
    return {LongAt(at), WordAt(at + 4), LongAt(at + 6), WordAt(at + 10)};
}

uint16_t FormationNameOf(FormationTableKind table, int entry) {
    CheckEntry(table, entry);
    return WordAt(RecordStart(table, entry));
}

int FormationRecordOf(FormationTableKind table, int entry) {
    CheckEntry(table, entry);
    return Entries(table)[entry];
}
