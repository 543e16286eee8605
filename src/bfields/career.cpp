// The career record: indexed access, the upgrade of a shorter record and
// the mission set-up.
#include "bfields/career.h"

#include <algorithm>
#include <cstring>

#include "H/angles.h"
#include "general/doserror.h"
#include "general/maths.h"

// Both globals start zeroed as statics; SetMission reads g_GameMode for the mode 1 daylight window
// and the fixed mode 3 plan.
CareerState g_Career;
uint8_t g_GameMode;

namespace {

// The leading size word of a stored record; CopyFrom also takes it as the smallest record size it
// accepts.
constexpr int kSizeWordBytes = 4;
// X, Y and Z written into placements 0 and 1 by CopyFrom when placement 0's X is zero.
constexpr int32_t kFirstPosition[3] = {24560000, 100000, 27680200};
constexpr int32_t kSecondPosition[3] = {25167800, 100000, 27000000};
constexpr int32_t kDefaultEventCounter = 6;
// Offset of X inside a 26-byte placement, after its 2-byte UID; Y and Z follow at +4 and +8.
constexpr int kPlacementX = 2;
using angles::kHalfTurn;
// Half of 1 << 15, so Scale rounds to nearest: 3 × 16384 + 16384 = 65536, shifted by 15 gives 2
// (1.5 rounded up).
constexpr int kRounding = 0x4000;
// In mode 1, missions dated strictly above this get the late daylight window.
constexpr int kLateMode1Date = 557452799;
constexpr int32_t kLateDaylight[2] = {25200, 64800};  // 7:00 to 18:00
// In mode 3, once the campaign counter reaches 2, SetMission leaves the flight plan as it stands.
constexpr int kMode3 = 3;
constexpr int kMode3FixedFromStep = 2;

// FatalLine is reached on every bad index, so no accessor goes on to read or write outside its
// list.
[[noreturn]] void BadIndex() { FatalLine(kCareerLocation, kCareerIndexLine); }

// Valid indices are 0 to count - 1; negative values fail too.
void CheckIndex(int i, int count) {
    // A saved game can hold any bytes: never a field outside its list.
    if (i < 0 || i >= count) BadIndex();
}

// Multiplies by a sine in 1.15 fixed point, in 64 bits so a large length cannot overflow before
// the shift.
int32_t Scale(int32_t length, int16_t sine) {
    return static_cast<int32_t>((static_cast<int64_t>(length) * sine + kRounding) >> 15);
}

// Exchanges two 20-byte roster records through a buffer; Roster checks both slots, and a equal to
// b leaves the record unchanged.
void SwapRoster(CareerRecord& r, int a, int b) {
    uint8_t* first = r.Roster(a).Data();
    uint8_t* second = r.Roster(b).Data();
    uint8_t keep[kPilotBytes];
    std::memcpy(keep, first, kPilotBytes);
    std::memcpy(first, second, kPilotBytes);
    std::memcpy(second, keep, kPilotBytes);
}

// The slot the player flies in, by his rank and the counts of flights 0
// and 1; ranks above 2 keep the slot.
int PlayerSlotFor(int rank, int first, int second, int slot) {
    // Example: rank 1 with flight counts 4 and 2 fails second > 3, passes first > 3 and gives slot
    // 3; rank 0 with a second flight of 2 gives 7.
    switch (rank) {
    case 0: return second > 1 ? 7 : first > 1 ? 1 : 0;
    case 1: return second > 3 ? 9 : first > 3 ? 3 : second > 1 ? 7 : first > 1 ? 1 : 0;
    case 2: return second > 0 ? 6 : 0;
    default: return slot;
    }
}

}  // namespace

// Crew bytes sit at 14-19 of the pilot record.
uint8_t PilotRecord::Crew(int i) const {
    CheckIndex(i, kCrewBytes);
    return U8(14 + i);
}

void PilotRecord::SetCrew(int i, uint8_t v) {
    CheckIndex(i, kCrewBytes);
    SetU8(14 + i, v);
}

// Flight counts are four 16-bit words at 8-15; formation types follow at 16-23, leader tactics are
// bytes 26-29.
int16_t FlightPlanBlock::FlightCount(int flight) const {
    CheckIndex(flight, kFlights);
    return I16(8 + 2 * flight);
}

void FlightPlanBlock::SetFlightCount(int flight, int16_t v) {
    CheckIndex(flight, kFlights);
    SetU16(8 + 2 * flight, static_cast<uint16_t>(v));
}

int16_t FlightPlanBlock::FormationType(int flight) const {
    CheckIndex(flight, kFlights);
    return I16(16 + 2 * flight);
}

void FlightPlanBlock::SetFormationType(int flight, int16_t v) {
    CheckIndex(flight, kFlights);
    SetU16(16 + 2 * flight, static_cast<uint16_t>(v));
}

uint8_t FlightPlanBlock::LeaderTactic(int flight) const {
    CheckIndex(flight, kFlights);
    return U8(26 + flight);
}

void FlightPlanBlock::SetLeaderTactic(int flight, uint8_t v) {
    CheckIndex(flight, kFlights);
    SetU8(26 + flight, v);
}

// Record i of a list lies at base + 20 × i; Reserve and ReservePool share one base and differ only
// in the bound, 20 or 12.
PilotRecord CareerRecord::PilotAt(int base, int i, int count) {
    CheckIndex(i, count);
    return PilotRecord(bytes_ + base + kPilotBytes * i);
}

PilotRecord CareerRecord::Roster(int slot) { return PilotAt(career::kRoster, slot, kRosterSlots); }
PilotRecord CareerRecord::WorkingRoster(int slot) { return PilotAt(career::kWorkingRoster, slot, kRosterSlots); }
PilotRecord CareerRecord::Reserve(int i) { return PilotAt(career::kReserve, i, kReservePilots); }
PilotRecord CareerRecord::ReservePool(int i) { return PilotAt(career::kReserve, i, kReservePool); }
PilotRecord CareerRecord::TransferPool(int i) { return PilotAt(career::kTransfers, i, kTransferPool); }
PilotRecord CareerRecord::Wounded(int i) { return PilotAt(career::kWounded, i, kListPilots); }
PilotRecord CareerRecord::Dead(int i) { return PilotAt(career::kDead, i, kListPilots); }

// Twelve 6-byte events from offset 1234.
MissionEvent CareerRecord::Event(int i) {
    CheckIndex(i, kMissionEvents);
    return MissionEvent(bytes_ + career::kMissionEventList + kMissionEventBytes * i);
}

uint16_t CareerRecord::DestroyedTarget(int i) const {
    CheckIndex(i, kDestroyedTargets);
    return View().U16(career::kDestroyed + 2 * i);
}

void CareerRecord::SetDestroyedTarget(int i, uint16_t uid) {
    CheckIndex(i, kDestroyedTargets);
    Bytes().SetU16(career::kDestroyed + 2 * i, uid);
}

// The marker items are 16 words at 1150, so they share the destroyed-target bound.
uint16_t CareerRecord::MarkerItem(int i) const {
    CheckIndex(i, kDestroyedTargets);
    return View().U16(career::kMarkerItems + 2 * i);
}

uint16_t CareerRecord::EventCandidate(int i) const {
    CheckIndex(i, kEventUids);
    return View().U16(career::kEventCandidates + 2 * i);
}

uint16_t CareerRecord::EventTarget(int i) const {
    CheckIndex(i, kEventUids);
    return View().U16(career::kEventTargets + 2 * i);
}

// Two 32-bit budgets at 1090 and 1094.
int32_t CareerRecord::EventBudget(int i) const {
    CheckIndex(i, 2);
    return View().I32(career::kEventBudgets + 4 * i);
}

// The UID is the first word of each 26-byte placement.
uint16_t CareerRecord::PlacementUid(int k) const {
    CheckIndex(k, 2);
    return View().U16(career::kPlacements + career::kPlacementBytes * k);
}

int32_t CareerRecord::PlacementX(int k) const {
    CheckIndex(k, 2);
    return View().I32(career::kPlacements + career::kPlacementBytes * k + kPlacementX);
}

int32_t CareerRecord::PlacementY(int k) const {
    CheckIndex(k, 2);
    return View().I32(career::kPlacements + career::kPlacementBytes * k + kPlacementX + 4);
}

int32_t CareerRecord::PlacementZ(int k) const {
    CheckIndex(k, 2);
    return View().I32(career::kPlacements + career::kPlacementBytes * k + kPlacementX + 8);
}

uint16_t CareerRecord::StartSetWord(int i) const {
    CheckIndex(i, kStartSetWords);
    return View().U16(career::kStartSet + 2 * i);
}

// The first five of the start set's six words; the index is checked against 5 here and against 6
// again in StartSetWord.
uint16_t CareerRecord::MissionTarget(int i) const {
    CheckIndex(i, kMissionTargets);
    return StartSetWord(i);
}

int32_t CareerRecord::MissionTally(int k) const {
    CheckIndex(k, 2);
    return View().I32(career::kMissionTallies + 4 * k);
}

// A handle is an entry index plus 1: handle 3 gives entry 2, while 0, a negative or one above the
// count gives nullptr.
const MissionEntry* CareerRecord::MissionOf(int at) const {
    const int32_t handle = View().I32(at);
    if (handle < 1 || handle > MissionEntryCount()) return nullptr;
    return &MissionEntryAt(handle - 1);
}

// A null entry stores -1 + 1 = 0, which MissionOf reads back as none.
void CareerRecord::SetMissionOf(int at, const MissionEntry* entry) {
    const int index = entry ? MissionEntryIndex(entry) : -1;
    SetI32(at, index + 1);
}

void CareerRecord::CopyFrom(CareerRecord& destination, const uint8_t* source, size_t available) {
    // The size word of a stored record is outside input: it may not reach
    // past the bytes handed over nor past the record.
    if (available < kSizeWordBytes) FatalLine(kCareerLocation, kCareerSizeLine);
    // The size word is assembled little-endian from the first four bytes.
    const int32_t size = static_cast<int32_t>(source[0] | source[1] << 8 | source[2] << 16 |
                                              static_cast<uint32_t>(source[3]) << 24);
    if (size < kSizeWordBytes || size > kCareerBytes || static_cast<size_t>(size) > available)
        FatalLine(kCareerLocation, kCareerSizeLine);
    uint8_t* to = destination.bytes_;
    // memmove, since the source may be the destination's own bytes or overlap them.
    if (to != source) std::memmove(to, source, static_cast<size_t>(size));
    // A record of 2600 bytes gets bytes 2600-2678 zeroed.
    std::memset(to + size, 0, static_cast<size_t>(kCareerBytes - size));
    // The stored size becomes 2679, so the record now reads as a full one.
    destination.SetI32(career::kSize, kCareerBytes);
    // A record too short to hold placement 0's X (under 1188 bytes) has it zeroed, so it always
    // gets the default positions and an event counter of 6.
    if (destination.PlacementX(0) == 0) {
        for (int k = 0; k < 2; ++k) {
            const int32_t* p = k == 0 ? kFirstPosition : kSecondPosition;
            const int at = career::kPlacements + career::kPlacementBytes * k + kPlacementX;
            for (int c = 0; c < 3; ++c) destination.SetI32(at + 4 * c, p[c]);
        }
        destination.SetI32(career::kEventCounter, kDefaultEventCounter);
    }
}

void CareerRecord::SetMission(CareerRecord& r, const MissionEntry* entry) {
    // The entry and both slots are checked before any field is written.
    const int player = r.PlayerSlot(), home = r.HomeSlot();
    if (!entry) FatalLine(kCareerLocation, kCareerMissionLine);
    if (player < 0 || player >= kRosterSlots || home < 0 || home >= kRosterSlots)
        FatalLine(kCareerLocation, kCareerSlotLine);

    // 1-2: the mission's weather and the wind's components along the
    // reversed heading.
    r.SetCurrentMission(entry);
    r.SetI16(career::kSkyCode, entry->skyCode);
    r.SetI16(career::kWindSpeed, entry->windSpeed);
    r.SetU16(career::kWindHeading, entry->windHeading);
    // The heading plus a half turn gives the reversed direction; Scale turns speed with sine and
    // cosine into the X and Z components.
    const SinCosPair sc = Maths::SinCos(static_cast<uint16_t>(entry->windHeading + kHalfTurn));
    r.SetI16(career::kWindX, static_cast<int16_t>(Scale(entry->windSpeed, sc.sin)));
    r.SetI16(career::kWindZ, static_cast<int16_t>(Scale(entry->windSpeed, sc.cos)));

    // 3-4: date, time and battlefield.
    r.SetI32(career::kMissionDate, entry->date);
    r.SetI32(career::kMissionTime, entry->time);
    // Outside this case the daylight fields keep what the record already holds.
    if (g_GameMode == 1 && entry->date > kLateMode1Date) {
        r.SetI32(career::kDaylightStart, kLateDaylight[0]);
        r.SetI32(career::kDaylightEnd, kLateDaylight[1]);
    }
    r.SetU16(career::kBattlefieldFile, entry->battlefield);

    // 5: the aircraft dealt out over the flights.
    FlightPlanBlock plan = r.FlightPlan();
    if (!(g_GameMode == kMode3 && r.CampaignCounter() >= kMode3FixedFromStep)) {
        // Example: 10 wanted, 8 available, 3 per flight: left is 8, flights get 3, 3, 2 and 0, and
        // 8 is assigned.
        int32_t left = std::min<int32_t>(entry->aircraftWanted, plan.Available());
        plan.SetAssigned(left);
        for (int f = 0; f < kFlights; ++f) {
            const int32_t n = std::max<int32_t>(0, std::min<int32_t>(entry->aircraftPerFlight, left));
            plan.SetFlightCount(f, static_cast<int16_t>(n));
            plan.SetFormationType(f, entry->formationType);
            left -= n;
        }
        plan.SetSquadronFormation(entry->formationType);
    }

    // 6-8: the player's record back home, then into the slot of the day.
    if (player != home) SwapRoster(r, player, home);
    // The counts of flights 0 and 1 are those just written, or in fixed mode 3 the ones already
    // held.
    const int slot = PlayerSlotFor(r.Rank(), plan.FlightCount(0), plan.FlightCount(1), home);
    r.SetI16(career::kPlayerSlot, static_cast<int16_t>(slot));
    if (slot != home) SwapRoster(r, slot, home);

    // 9: the flight screens' flag byte before the live record.
    if (&r == &g_Career.live) g_Career.localMapVisited = 0;
}

// Modes 0-6 index the table of default records; any other mode is fatal.
const uint8_t* DefaultCareerRecord(int mode) {
    if (mode < 0 || mode >= kDefaultRecordModes) FatalLine(kCareerLocation, kCareerModeLine);
    return g_DefaultCareerRecords[mode];
}
