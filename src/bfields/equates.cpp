// The game's equate tables. TextManager::InstallEquateTables points the text
// manager's blocks 0xD0-0xD2 at them; the module's initialiser writes the
// record offsets of block 0xD2.
//
// The address equates name fields of the live career record (the five hit
// counters at offsets 2619-2627) and of the campaign mission data (a UID
// word, a 16-bit value and a record reached through the offset equates).
// Those records are not part of the program yet: until they are, the
// addresses stay null and a recipe that reads one ends in the interpreter's
// fatal report instead of reading nowhere.
#include "bfields/equates.h"

#include "text/textref.h"

namespace {

EquateTable<3> g_Constants = {kConstantTable, 0, 3, 0,
                              {{{.number = 1234}, 0, 31, 8, 1},
                               {{.number = 0}, 0, 31, kStyleBlank, 3},
                               {{.number = 1}, 0, 31, kStyleBlank, 3}}};

EquateTable<8> g_Addresses = {kAddressTable, 0, 8, 0,
                              {// the career record's hit counters, offsets 2619, 2621, 2623, 2625, 2627
                               {{.address = nullptr}, kKindPosition, kAccessValue16, kStyleBlank, 0},
                               {{.address = nullptr}, kKindPosition, kAccessValue16, kStyleBlank, 0},
                               {{.address = nullptr}, kKindPosition, kAccessValue16, kStyleBlank, 0},
                               {{.address = nullptr}, kKindPosition, kAccessValue16, kStyleBlank, 0},
                               {{.address = nullptr}, kKindPosition, kAccessValue16, kStyleBlank, 0},
                               // campaign mission data: a 32-bit UID word
                               {{.address = nullptr}, 0, 31, kStyleUidName, 1},
                               // campaign mission data: a 16-bit value shown as an ordinal
                               {{.address = nullptr}, 0, 15, kStyleOrdinal, 2},
                               // campaign mission data: a record, read through block 0xD2
                               {{.address = nullptr}, kKindPosition, kAccessAddress, kStyleBlank, 0}}};

EquateTable<3> g_Offsets = {kOffsetTable, 0, 3, 0,
                            {{{.number = 0}, 0, 31, kStyleUidName, 1},
                             {{.number = 0}, 4, 3, kStyleZeroFill, 4},
                             {{.number = 0}, 4, 3, kStyleZeroFill, 4}}};

}  // namespace

void InitEquatesModule() {
    for (int i = 0; i < 3; ++i) g_Offsets.entries[i].number = kEquateRecordOffsets[i];
}

void TextManager::InstallEquateTables() {
    blocks[kConstantEquates] = reinterpret_cast<uint8_t*>(&g_Constants);
    blocks[kAddressEquates] = reinterpret_cast<uint8_t*>(&g_Addresses);
    blocks[kOffsetEquates] = reinterpret_cast<uint8_t*>(&g_Offsets);
}
