// The game's equate tables. The game's start-up hands them to the text
// manager, which points its blocks 0xD0-0xD2 at them; the module's
// initialiser writes the record offsets of block 0xD2.
//
// The address equates name the five mission targets of the live career
// record's start set (offsets 2619-2627, which the hit effects count), the
// word of game global 49 (the UID of the current mission event) and the
// career's campaign counter. Entry 7 is the campaign mission record that
// the offset equates read: the live career record's mission block from
// offset 12 on, so that offset 4 is the UID of the squadron's base (shown
// by its name), 26 the high half of the sun value and 147 the front-end
// byte of the first roster pilot.
#include "bfields/equates.h"

#include "bfields/career.h"
#include "bfields/globals.h"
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
                               // the word of game global 49: a UID
                               {{.address = nullptr}, 0, 31, kStyleUidName, 1},
                               // the campaign counter, shown as an ordinal
                               {{.address = nullptr}, 0, 15, kStyleOrdinal, 2},
                               // campaign mission data: a record, read through block 0xD2
                               {{.address = nullptr}, kKindPosition, kAccessAddress, kStyleBlank, 0}}};

EquateTable<3> g_Offsets = {kOffsetTable, 0, 3, 0,
                            {{{.number = 0}, 0, 31, kStyleUidName, 1},
                             {{.number = 0}, 4, 3, kStyleZeroFill, 4},
                             {{.number = 0}, 4, 3, kStyleZeroFill, 4}}};

constexpr int kTargetEquates = 5;
constexpr int kEventUidEquate = 5;
constexpr int kCounterEquate = 6;
constexpr int kMissionRecordEquate = 7;
constexpr int kMissionRecordStart = 12;  // in the career record
static_assert(kMissionRecordStart + kEquateRecordOffsets[0] == career::kBaseUid);
static_assert(kMissionRecordStart + kEquateRecordOffsets[2] < kCareerBytes);

}  // namespace

void InitEquatesModule() {
    for (int i = 0; i < 3; ++i) g_Offsets.entries[i].number = kEquateRecordOffsets[i];
    uint8_t* live = g_Career.live.Data();
    for (int i = 0; i < kTargetEquates; ++i) g_Addresses.entries[i].address = live + career::kStartSet + 2 * i;
    g_Addresses.entries[kEventUidEquate].address =
        reinterpret_cast<uint8_t*>(GlobalDescriptorOf(kGlobalEventUid).word);
    g_Addresses.entries[kCounterEquate].address = live + career::kCampaignCounter;
    g_Addresses.entries[kMissionRecordEquate].address = live + kMissionRecordStart;
}

EquateTables GameEquateTables() { return {&g_Constants, &g_Addresses, &g_Offsets}; }
