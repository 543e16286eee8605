// The career record: the default records, the upgrade of a shorter record,
// the mission set-up and the refusals of hostile records and indexes.
#include "bfields/career.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "support/fatal.h"

namespace {

// Each test runs against the global career state g_Career and g_GameMode, and SetMission and the
// accessors read both, so the fixture resets them before every test.
class CareerTest : public MachineTest {
protected:
    // Game mode 0 comes first because LateDatesOfGameModeOneShortenTheDay relies on mode 0 leaving
    // the daylight window alone. The default CareerState gives a zeroed record with no current
    // mission.
    void SetUp() override {
        MachineTest::SetUp();
        g_GameMode = 0;
        g_Career = CareerState{};
    }
    // A record of the given size word and bytes handed over.
    static std::vector<uint8_t> Stored(int32_t size, size_t bytes) {
        // Writes the size word little-endian into at most the first four bytes handed over. For
        // example, 1090 (0x442) becomes 0x42, 0x04, 0, 0. With fewer than four bytes, as in the
        // {4, 3} case, the word is cut short, which is exactly what the refusal test needs.
        std::vector<uint8_t> v(bytes, 0);
        for (int i = 0; i < 4 && static_cast<size_t>(i) < bytes; ++i) v[i] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
        return v;
    }
    static MissionEntry Entry(int wanted, int perFlight) {
        // Only the two aircraft counts are overridden. Date, time, sky, wind, formation and
        // battlefield come from table entry MissionFor(0, 1, 0), and SetMissionDealsOutTheAircraft
        // compares the record against those fields.
        MissionEntry e = MissionFor(0, 1, 0);
        e.aircraftWanted = static_cast<int16_t>(wanted);
        e.aircraftPerFlight = static_cast<int16_t>(perFlight);
        return e;
    }
    static void Name(CareerRecord& r) {
        // Distinct names 1000 + slot make every roster move visible. Slot 0's name 1000 marks the
        // player's own record.
        for (int s = 0; s < kRosterSlots; ++s) r.Roster(s).SetName(static_cast<uint16_t>(1000 + s));
    }
};

TEST_F(CareerTest, DefaultRecordsByGameMode) {
    // Per-mode tables indexed by game mode. Modes 4 to 6 share one 690-byte record, as the pointer
    // comparison below confirms.
    const int32_t sizes[kDefaultRecordModes] = {1090, 1090, 1090, 1114, 690, 690, 690};
    const uint16_t videos[kDefaultRecordModes] = {51203, 51202, 51204, 51205, 51205, 51205, 51205};
    const uint16_t pictures[kDefaultRecordModes] = {25870, 25874, 25873, 25872, 25872, 25872, 25872};
    const uint16_t firstNames[kDefaultRecordModes] = {680, 724, 812, 768, 680, 680, 680};
    // The Jasta flies on the second stretch of the front (area file 6EC3).
    const uint16_t areaFiles[kDefaultRecordModes] = {28351, 28355, 28351, 28351, 28351, 28351, 28351};
    for (int mode = 0; mode < kDefaultRecordModes; ++mode) {
        CareerRecord r;
        // CopyFrom takes the source's own size, yet Size() afterwards always reads kCareerBytes.
        // The size word of the default record itself is checked separately.
        CareerRecord::CopyFrom(r, DefaultCareerRecord(mode), static_cast<size_t>(sizes[mode]));
        EXPECT_EQ(r.Size(), kCareerBytes);
        EXPECT_EQ(ByteView(const_cast<uint8_t*>(DefaultCareerRecord(mode))).I32(0), sizes[mode]) << mode;
        EXPECT_EQ(r.PreviewVideo(), videos[mode]) << mode;
        EXPECT_EQ(r.CampaignPicture(), pictures[mode]) << mode;
        for (int s = 0; s < kRosterSlots; ++s) EXPECT_EQ(r.Roster(s).Name(), firstNames[mode] + s) << mode;
        // Only records of 1090 bytes or more carry reserve pilots. Their names follow straight
        // after the 24 roster names, so mode 1's reserves start at 724 + 24 = 748.
        if (sizes[mode] >= 1090) {
            for (int i = 0; i < kReservePilots; ++i) EXPECT_EQ(r.Reserve(i).Name(), firstNames[mode] + 24 + i) << mode;
        }
        EXPECT_EQ(r.Roster(0).Word8(), 999);
        EXPECT_EQ(r.AreaFile(), areaFiles[mode]) << mode;
        // From the demonstration mode on, each flight has a single pilot; earlier modes have six.
        EXPECT_EQ(r.FlightPlan().PilotsPerFlight(), mode >= kDemonstrationMode ? 1 : 6);
        for (career::Word w : career::kPictureWords) EXPECT_EQ(r.Word(w) >> 8, 0x65) << static_cast<int>(w);
    }
    EXPECT_EQ(DefaultCareerRecord(4), DefaultCareerRecord(6));
    CareerRecord d;
    CareerRecord::CopyFrom(d, DefaultCareerRecord(3), 1114);
    EXPECT_EQ(d.EventBudget(0), 14400);
    for (int i = 0; i < kEventUids; ++i) {
        EXPECT_EQ(d.EventCandidate(i), 447 + i);
        EXPECT_EQ(d.EventTarget(i), 451 + i);
    }
}

// Pins the raw layout of record A so that offsets in the accessors can't drift. The window is four
// little-endian 32-bit words, and the plan block is 33 bytes at offset 123.
TEST_F(CareerTest, RecordAAsItsBytes) {
    // Date and daylight window at 20-35 (time and sun value between), the
    // flight plan at 123.
    const uint8_t window[] = {0x00, 0xB2, 0xB6, 0x1E,   // 515289600
                              0x90, 0x7E, 0x00, 0x00,   // 32400
                              0x50, 0x46, 0x00, 0x00,   // 18000
                              0x50, 0x27, 0x01, 0x00};  // 75600
    const uint8_t plan[33] = {12, 0, 0, 0, 12, 0, 0, 0,      // available, for the mission
                              6, 0, 6, 0, 6, 0, 0, 0,        // flights
                              0, 0, 1, 0, 2, 0, 0, 0,        // formation types
                              0, 0,                          // squadron formation
                              3, 5, 5, 0,                    // leader tactics
                              6, 0,                          // pilots per flight
                              3};                            // aircraft type
    const uint8_t* a = DefaultCareerRecord(0);
    EXPECT_EQ(std::memcmp(a + 20, window, sizeof window), 0);
    EXPECT_EQ(std::memcmp(a + 123, plan, sizeof plan), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 61)), "R. Brown");
}

TEST_F(CareerTest, CopyingRecordEFillsTheRestAndTheDefaultPositions) {
    CareerRecord& r = g_Career.live;
    // Filling with 0xEE first proves the copy writes every byte up to kCareerBytes, not just the
    // 690 handed over.
    std::memset(r.Data(), 0xEE, kCareerBytes);
    CareerRecord::CopyFrom(r, DefaultCareerRecord(4), 690);
    EXPECT_EQ(r.Size(), kCareerBytes);
    // Bytes 4 to 689 come straight from the source. Past 690, only the two default placements (X,
    // Y, Z at 1184, 1188, 1192 and at 1210, 1214, 1218) and the event counter at 1114 are set.
    EXPECT_EQ(std::memcmp(r.Data() + 4, DefaultCareerRecord(4) + 4, 686), 0);
    EXPECT_EQ(r.PlacementX(0), 24560000);
    EXPECT_EQ(r.PlacementY(0), 100000);
    EXPECT_EQ(r.PlacementZ(0), 27680200);
    EXPECT_EQ(r.PlacementX(1), 25167800);
    EXPECT_EQ(r.PlacementY(1), 100000);
    EXPECT_EQ(r.PlacementZ(1), 27000000);
    EXPECT_EQ(r.EventCounter(), 6);
    // Everything else past 690 is zero.
    CareerRecord blank;
    std::memcpy(blank.Data(), r.Data(), kCareerBytes);
    // Clearing those seven words in a copy leaves what should be all zeros, so the loop below
    // checks every other byte past 690.
    for (int at : {1114, 1184, 1188, 1192, 1210, 1214, 1218}) blank.SetI32(at, 0);
    for (int i = 690; i < kCareerBytes; ++i) EXPECT_EQ(blank.Data()[i], 0) << i;
}

TEST_F(CareerTest, ASetFirstPositionIsKept) {
    // Here a full-size record already has nonzero words at 1184, 1210 and 1114. CopyFrom keeps
    // them, and PlacementY(0) staying 0 shows the default positions are not written over a set
    // first position.
    std::vector<uint8_t> source = Stored(kCareerBytes, kCareerBytes);
    ByteView v(source.data());
    v.SetU32(1184, 5);
    v.SetU32(1210, 7);
    v.SetU32(1114, 3);
    CareerRecord r;
    CareerRecord::CopyFrom(r, source.data(), source.size());
    EXPECT_EQ(r.PlacementX(0), 5);
    EXPECT_EQ(r.PlacementX(1), 7);
    EXPECT_EQ(r.EventCounter(), 3);
    EXPECT_EQ(r.PlacementY(0), 0);
}

TEST_F(CareerTest, HostileRecordsEndInTheReport) {
    // Each case is a size word and a count of bytes handed over, and each must stop at the size
    // check. The cases are a word below 4, a word of 2680 even with 4000 bytes, negative words, a
    // word larger than the bytes handed (1090 against 1000), and fewer than four bytes, down to
    // none.
    struct Case {
        int32_t size;
        size_t handed;
    } cases[] = {{0, 2679}, {3, 2679}, {2680, 4000}, {-1, 2679}, {INT32_MIN, 2679}, {1090, 1000}, {4, 3}, {2679, 0}};
    for (const Case& c : cases) {
        // At least one byte is allocated, so data() points at storage even when zero bytes are
        // handed over.
        std::vector<uint8_t> source = Stored(c.size, std::max<size_t>(c.handed, 1));
        CareerRecord r;
        FatalExit e = ExpectFatal([&] { CareerRecord::CopyFrom(r, source.data(), c.handed); });
        EXPECT_EQ(e.location, kCareerLocation) << c.size;
        EXPECT_EQ(e.line, kCareerSizeLine) << c.size;
    }
    // The smallest record that can be handed over: its size word alone.
    std::vector<uint8_t> smallest = Stored(4, 4);
    CareerRecord r;
    CareerRecord::CopyFrom(r, smallest.data(), smallest.size());
    EXPECT_EQ(r.Size(), kCareerBytes);
}

TEST_F(CareerTest, SetMissionDealsOutTheAircraft) {
    CareerRecord& r = g_Career.live;
    // Ten aircraft are available against twelve wanted at four per flight. They are dealt flight
    // by flight as 4, 4, 2, 0, and Assigned is capped at 10.
    r.FlightPlan().SetAvailable(10);
    g_Career.localMapVisited = 1;
    const MissionEntry e = Entry(12, 4);
    CareerRecord::SetMission(r, &e);
    FlightPlanBlock p = r.FlightPlan();
    EXPECT_EQ(p.Assigned(), 10);
    const int16_t counts[4] = {4, 4, 2, 0};
    for (int f = 0; f < kFlights; ++f) {
        EXPECT_EQ(p.FlightCount(f), counts[f]) << f;
        EXPECT_EQ(p.FormationType(f), e.formationType);
    }
    EXPECT_EQ(p.SquadronFormation(), e.formationType);
    EXPECT_EQ(r.MissionDate(), e.date);
    EXPECT_EQ(r.MissionTime(), e.time);
    EXPECT_EQ(r.SkyCode(), e.skyCode);
    EXPECT_EQ(r.WindSpeed(), e.windSpeed);
    EXPECT_EQ(r.WindHeading(), e.windHeading);
    EXPECT_EQ(r.BattlefieldFile(), e.battlefield);
    // SetMission also clears the local-map-visited flag that was set just above.
    EXPECT_EQ(g_Career.localMapVisited, 0);
}

TEST_F(CareerTest, TheRankAndFlightsChooseThePlayerSlot) {
    // Each case gives rank, aircraft wanted, aircraft per flight and the roster slot SetMission
    // must choose. Ranks 3 and 4 choose slot 0 here.
    struct Case {
        int rank, wanted, perFlight, slot;
    } cases[] = {
        {0, 12, 6, 7}, {0, 7, 6, 1}, {0, 1, 1, 0},  {1, 8, 4, 9}, {1, 6, 4, 3}, {1, 5, 3, 7},
        {1, 3, 2, 1},  {1, 2, 1, 0}, {2, 4, 3, 6}, {2, 3, 3, 0}, {3, 12, 6, 0}, {4, 12, 6, 0},
    };
    for (const Case& c : cases) {
        CareerRecord& r = g_Career.live;
        // Zeroing the whole record stops the previous case's swap and slots from carrying over.
        std::memset(r.Data(), 0, kCareerBytes);
        Name(r);
        r.FlightPlan().SetAvailable(24);
        r.SetU8(career::kPlayerRank, static_cast<uint8_t>(c.rank));
        const MissionEntry e = Entry(c.wanted, c.perFlight);
        CareerRecord::SetMission(r, &e);
        EXPECT_EQ(r.PlayerSlot(), c.slot) << c.rank << " " << c.wanted << " " << c.perFlight;
        // The player's own record (slot 0's) is in the player slot.
        EXPECT_EQ(r.Roster(c.slot).Name(), 1000) << c.rank;
        // The move is a swap: the record that sat in the chosen slot moves to slot 0.
        if (c.slot) { EXPECT_EQ(r.Roster(0).Name(), 1000 + c.slot); }
    }
}

TEST_F(CareerTest, RepeatingSetMissionKeepsTheRoster) {
    CareerRecord& r = g_Career.live;
    Name(r);
    r.FlightPlan().SetAvailable(12);
    // With home and player slot preset to 2, slot 2's record (name 1002) is treated as the
    // player's and swapped into slot 7. The second call must leave every byte unchanged, so the
    // swap is not repeated.
    r.SetI16(career::kHomeSlot, 2);
    r.SetI16(career::kPlayerSlot, 2);
    const MissionEntry e = Entry(12, 6);
    CareerRecord::SetMission(r, &e);
    EXPECT_EQ(r.PlayerSlot(), 7);
    std::vector<uint8_t> once(r.Data(), r.Data() + kCareerBytes);
    CareerRecord::SetMission(r, &e);
    EXPECT_EQ(std::vector<uint8_t>(r.Data(), r.Data() + kCareerBytes), once);
    EXPECT_EQ(r.Roster(7).Name(), 1002);
    EXPECT_EQ(r.Roster(2).Name(), 1007);
}

TEST_F(CareerTest, WindComponentsAlongTheReversedHeading) {
    // The wind's X and Z point opposite the heading, where 0x4000 is a quarter turn. At 0x2000
    // with speed 1000, each component is -707, a truncated 1000·sin 45°. Zero speed gives zero
    // components.
    struct Case {
        uint16_t heading;
        int16_t length, x, z;
    } cases[] = {{0, 100, 0, -100}, {0x4000, 100, -100, 0}, {0x8000, 100, 0, 100},
                 {0xC000, 30, 30, 0}, {0x2000, 1000, -707, -707}, {0x4000, 0, 0, 0}};
    for (const Case& c : cases) {
        MissionEntry e = Entry(6, 6);
        e.windHeading = c.heading;
        e.windSpeed = c.length;
        CareerRecord::SetMission(g_Career.live, &e);
        EXPECT_EQ(g_Career.live.WindX(), c.x) << c.heading;
        EXPECT_EQ(g_Career.live.WindZ(), c.z) << c.heading;
    }
}

TEST_F(CareerTest, MissionReferencesAreHandlesOfTheTables) {
    CareerRecord& r = g_Career.live;
    const MissionEntry& entry = MissionFor(0, 3, 1);
    CareerRecord::SetMission(r, &entry);
    EXPECT_EQ(r.CurrentMission(), &entry);
    // The current mission is stored as table index + 1, so handle 0 means none. Handles of 0, -1,
    // past the count and INT32_MAX all read back as nullptr.
    EXPECT_EQ(r.Bytes().I32(career::kCurrentMission), MissionEntryIndex(&entry) + 1);
    r.SetProposedMission(&QuickMission(4));
    EXPECT_EQ(r.ProposedMission(), &QuickMission(4));
    for (int32_t handle : {0, -1, MissionEntryCount() + 1, INT32_MAX}) {
        r.SetI32(career::kCurrentMission, handle);
        EXPECT_EQ(r.CurrentMission(), nullptr) << handle;
    }
    // A copy carries the handles with the other bytes.
    r.SetI32(career::kCurrentMission, 5);
    // The fixture left the size word at 0, which CopyFrom refuses, so it is set before copying.
    // Handle 5 then resolves to entry index 4.
    r.SetI32(career::kSize, kCareerBytes);
    CareerRecord copy;
    CareerRecord::CopyFrom(copy, r.Data(), kCareerBytes);
    EXPECT_EQ(copy.CurrentMission(), &MissionEntryAt(4));
}

TEST_F(CareerTest, LateDatesOfGameModeOneShortenTheDay) {
    CareerRecord& r = g_Career.live;
    r.SetI32(career::kDaylightStart, 18000);
    r.SetI32(career::kDaylightEnd, 75600);
    MissionEntry e = Entry(6, 6);
    // In game mode 1, this date narrows the daylight window from 18000–75600 to 25200–64800. Mode
    // 0 leaves the window as it was.
    e.date = 557452800;
    CareerRecord::SetMission(r, &e);
    EXPECT_EQ(r.DaylightStart(), 18000);  // game mode 0
    g_GameMode = 1;
    CareerRecord::SetMission(r, &e);
    EXPECT_EQ(r.DaylightStart(), 25200);
    EXPECT_EQ(r.DaylightEnd(), 64800);
    // Game mode 3 from step 2 on keeps its flights.
    g_GameMode = 3;
    // In game mode 3, from campaign counter 2 onward, SetMission keeps the existing flight counts
    // instead of dealing them out again.
    r.SetI16(career::kCampaignCounter, 2);
    r.FlightPlan().SetFlightCount(0, 5);
    CareerRecord::SetMission(r, &e);
    EXPECT_EQ(r.FlightPlan().FlightCount(0), 5);
}

TEST_F(CareerTest, HostileSlotsAndIndexesEndInTheReport) {
    struct Case {
        const char* what;
        std::function<void()> call;
        int line;
    } cases[] = {
        {"player slot -1", [] { g_Career.live.SetI16(career::kPlayerSlot, -1); }, kCareerSlotLine},
        {"player slot 24", [] { g_Career.live.SetI16(career::kPlayerSlot, 24); }, kCareerSlotLine},
        {"home slot 0x7FFF", [] { g_Career.live.SetI16(career::kHomeSlot, 0x7FFF); }, kCareerSlotLine},
        {"home slot 24", [] { g_Career.live.SetI16(career::kHomeSlot, 24); }, kCareerSlotLine},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh state, so only the one bad slot triggers the fatal exit.
        g_Career = CareerState{};
        c.call();
        const MissionEntry e = Entry(6, 6);
        FatalExit f = ExpectFatal([&] { CareerRecord::SetMission(g_Career.live, &e); });
        EXPECT_EQ(f.location, kCareerLocation) << c.what;
        EXPECT_EQ(f.line, c.line) << c.what;
    }
    EXPECT_EQ(ExpectFatal([] { CareerRecord::SetMission(g_Career.live, nullptr); }).line, kCareerMissionLine);

    CareerRecord& r = g_Career.live;
    // Each index is below zero or at or beyond its accessor's bound. Every one must end at the
    // index line rather than read out of the record.
    std::function<void()> indexes[] = {
        [&] { r.Roster(24); },          [&] { r.Roster(-1); },           [&] { r.WorkingRoster(24); },
        [&] { r.Reserve(20); },         [&] { r.ReservePool(12); },      [&] { r.TransferPool(8); },
        [&] { r.Wounded(20); },         [&] { r.Dead(-1); },             [&] { r.Event(12); },
        [&] { r.DestroyedTarget(16); }, [&] { r.EventTarget(4); },       [&] { r.MissionTarget(5); },
        [&] { r.FlightPlan().FlightCount(4); }, [&] { r.FlightPlan().LeaderTactic(-1); },
        [&] { r.Roster(0).Crew(6); },   [&] { r.PlacementX(2); },
    };
    for (auto& call : indexes) {
        FatalExit f = ExpectFatal(call);
        EXPECT_EQ(f.line, kCareerIndexLine);
    }
    // Default records exist only for modes 0 to 6.
    EXPECT_EQ(ExpectFatal([] { DefaultCareerRecord(7); }).line, kCareerModeLine);
    EXPECT_EQ(ExpectFatal([] { DefaultCareerRecord(-1); }).line, kCareerModeLine);
}

}  // namespace
