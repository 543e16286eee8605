// Saved games and the dead-world data: a new career's file, round trips,
// hostile files, and capture, apply and ageing against a fake world.
#include "bfields/savegame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "bfields/career.h"
#include "bfields/missions.h"
#include "support/fatal.h"
#include "support/files.h"
#include "support/fuzzseed.h"
#include "text/textref.h"
#include "ui/settings.h"

namespace savegame_test {

// A world of items by UID: the four head bytes, a shape-state block or
// none, and the block size the item's shape asks for.
struct FakeItem {
    uint8_t head[4] = {};
    bool hasBlock = true;
    std::vector<uint8_t> block;
    int shapeSize = 0;
};

class FakeWorld : public DeadWorldItems {
public:
    std::map<int, FakeItem> items;

    FakeItem& Add(int uid, int type, int count, int unit, std::vector<uint8_t> block, int flags = 0) {
        FakeItem& item = items[uid];
        item.head[0] = static_cast<uint8_t>(uid);
        item.head[1] = static_cast<uint8_t>(uid >> 8 | flags << 4);
        item.head[2] = static_cast<uint8_t>(type << 3);
        item.head[3] = static_cast<uint8_t>(count | unit << 5);
        item.shapeSize = static_cast<int>(block.size());
        item.block = std::move(block);
        return item;
    }
    uint8_t* ItemHead(int uid) override {
        auto it = items.find(uid);
        return it == items.end() ? nullptr : it->second.head;
    }
    uint8_t* AnimData(int uid) override {
        FakeItem& item = items.at(uid);
        return item.hasBlock ? item.block.data() : nullptr;
    }
    int AnimDataSize(int uid) override { return items.at(uid).shapeSize; }
    uint8_t* NewAnimData(int uid) override {
        FakeItem& item = items.at(uid);
        item.hasBlock = true;
        item.block.assign(static_cast<size_t>(item.shapeSize), 0);
        return item.block.data();
    }
};

struct Stored {
    uint16_t uid, state;
    std::vector<uint8_t> data;
};

// The entries the table holds, read through the cursor pieces; `ended`
// says whether a 0 word closed them.
std::vector<Stored> Entries(const DeadWorldData& table, bool* ended = nullptr) {
    std::vector<Stored> out;
    DeadWorldCursor at;
    uint8_t w[2];
    auto word = [&](uint16_t& v) {
        if (!GetDeadWorldBytes(table, at, w, 2)) return false;
        v = static_cast<uint16_t>(w[0] | w[1] << 8);
        return true;
    };
    uint16_t uid = 0, state = 0, length = 0;
    if (ended) *ended = false;
    while (word(uid)) {
        if (uid == 0) {
            if (ended) *ended = true;
            break;
        }
        if (!word(state) || !word(length)) break;
        std::vector<uint8_t> data(length);
        if (!GetDeadWorldBytes(table, at, data.data(), length)) break;
        out.push_back({uid, state, data});
    }
    return out;
}

std::vector<uint8_t> TableBytes(const DeadWorldData& table) {
    std::vector<uint8_t> out;
    WriteDeadWorld(out, table);
    return out;
}

// Saved games over the installed demo game's files and texts, which the
// record's file-number and text words must name.
class SaveGameTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        platform::MachineSettings s;
        s.drives[2] = BRV_BINARY_DIR "/demo/game";
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        InitFileManModule();
        screen_ = std::make_unique<ScreenRecord>();
        g_ScreenRecord = screen_.get();  // the file system's start uses its transfer buffer
        ASSERT_TRUE(g_FileManager.Init());
        g_ScreenRecord = nullptr;
        g_GameMode = 0;
        record_ = std::make_unique<CareerRecord>();
        CareerRecord::CopyFrom(*record_, DefaultCareerRecord(0), kCareerBytes);
        ResetDeadWorld(g_DeadWorld);
        AgeDeadWorld(g_DeadWorld, 1000000);
    }
    void TearDown() override {
        DoneTextModule();
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        MachineTest::TearDown();
    }
    std::unique_ptr<ScreenRecord> screen_;
    std::unique_ptr<CareerRecord> record_;
};

// --- The file ---------------------------------------------------------------------------

TEST_F(SaveGameTest, NewCareerFileByteByByte) {
    const std::vector<uint8_t> file = SaveGameBytes(*record_);
    ASSERT_EQ(file.size(), 3105u);
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 28), SaveHeader());
    EXPECT_EQ(file[28] | file[29] << 8 | file[30] << 16 | file[31] << 24, kCareerBytes);
    EXPECT_EQ(0, std::memcmp(file.data() + 32, record_->Data() + 16, 2663));
    EXPECT_EQ(file[2695] | file[2696] << 8 | file[2697] << 16 | file[2698] << 24, 1000000);
    EXPECT_EQ(file[2699], 1);
    EXPECT_EQ(file[2700], 0);
    EXPECT_EQ(file[2701], 0);
    for (size_t i = 2699 + 257; i < file.size(); ++i) EXPECT_EQ(file[i], 0) << i;
    testfuzz::WriteSeed("NEWCAREER.CBV", file);  // the saved-game fuzz target's seed
}

TEST_F(SaveGameTest, EveryModeRoundTripsByteIdentical) {
    for (int mode = 0; mode < kDefaultRecordModes; ++mode) {
        SCOPED_TRACE(mode);
        g_GameMode = static_cast<uint8_t>(mode);
        CareerRecord::CopyFrom(*record_, DefaultCareerRecord(mode), kCareerBytes);
        const std::vector<uint8_t> first = SaveGameBytes(*record_);
        // The loaded-career fuzz target's seeds: a career of each campaign.
        if (mode < 4) testfuzz::WriteSeed("CAREER" + std::to_string(mode) + ".SAV", first);
        g_GameMode = 0;
        auto loaded = std::make_unique<CareerRecord>();
        ASSERT_TRUE(ReadSavedGame(first.data(), first.size(), *loaded));
        EXPECT_EQ(g_GameMode, mode);
        EXPECT_NE(loaded->CurrentMission(), nullptr);
        EXPECT_EQ(loaded->CurrentMission(), loaded->ProposedMission());
        EXPECT_EQ(SaveGameBytes(*loaded), first);
    }
}

TEST_F(SaveGameTest, MissionReferencesRebuiltByMode) {
    record_->SetI16(career::kCampaignCounter, 5);
    record_->SetI16(career::kMissionVariant, 2);
    std::vector<uint8_t> file = SaveGameBytes(*record_);
    ASSERT_TRUE(ReadSavedGame(file.data(), file.size(), *record_));
    EXPECT_EQ(record_->CurrentMission(), g_Mode0Table[17]);
    // The third campaign's flow writes branch 0 or 1, and its table has one
    // column.
    CareerRecord::CopyFrom(*record_, DefaultCareerRecord(2), kCareerBytes);
    record_->SetI16(career::kCampaignCounter, 5);
    record_->SetI16(career::kMissionVariant, 1);
    file = SaveGameBytes(*record_);
    file[0] = 2;
    ASSERT_TRUE(ReadSavedGame(file.data(), file.size(), *record_));
    EXPECT_EQ(record_->ProposedMission(), g_Mode2Table[5]);
    // The demonstration keeps the references it has; with none, mode 0's rule.
    file[0] = 4;
    ASSERT_TRUE(ReadSavedGame(file.data(), file.size(), *record_));
    EXPECT_EQ(record_->CurrentMission(), g_Mode2Table[5]);
    record_->SetCurrentMission(nullptr);
    ASSERT_TRUE(ReadSavedGame(file.data(), file.size(), *record_));
    EXPECT_EQ(record_->CurrentMission(), g_Mode0Table[16]);
    EXPECT_EQ(g_GameMode, 4);
}

TEST_F(SaveGameTest, AbsentChunkZeroLoadsAsAnEmptyTable) {
    std::vector<uint8_t> file = SaveGameBytes(*record_);
    file.resize(2699);
    file.insert(file.end(), 150, 0);
    ASSERT_TRUE(ReadSavedGame(file.data(), file.size(), *record_));
    ASSERT_TRUE(g_DeadWorld.chunks[0]);
    bool ended = false;
    EXPECT_TRUE(Entries(g_DeadWorld, &ended).empty());
    EXPECT_TRUE(ended);
}

struct Hostile {
    const char* name;
    void (*change)(std::vector<uint8_t>&);
};

void SetI16(std::vector<uint8_t>& f, int recordAt, int v) {
    const int at = recordAt - 16 + 32;
    f[at] = static_cast<uint8_t>(v), f[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Chunk 0's bytes in the file.
uint8_t* Chunk0(std::vector<uint8_t>& f) {
    std::memset(f.data() + 2700, 0, 256);
    return f.data() + 2700;
}

const Hostile kHostile[] = {
    {"cut in the header", [](std::vector<uint8_t>& f) { f.resize(20); }},
    {"header changed", [](std::vector<uint8_t>& f) { f[5] ^= 1; }},
    {"header of another build", [](std::vector<uint8_t>& f) { f[27] = '8'; }},
    {"cut after the header", [](std::vector<uint8_t>& f) { f.resize(28); }},
    {"cut in the record", [](std::vector<uint8_t>& f) { f.resize(1500); }},
    {"cut before the chunks", [](std::vector<uint8_t>& f) { f.resize(2699); }},
    {"cut in chunk 0", [](std::vector<uint8_t>& f) { f.resize(2800); }},
    {"last byte missing", [](std::vector<uint8_t>& f) { f.pop_back(); }},
    {"one byte extra", [](std::vector<uint8_t>& f) { f.push_back(0); }},
    {"presence byte 2", [](std::vector<uint8_t>& f) { f[2699 + 257] = 2; }},
    {"present chunk without bytes", [](std::vector<uint8_t>& f) { f[2699 + 257] = 1; }},
    {"mode 7", [](std::vector<uint8_t>& f) { f[0] = 7; }},
    {"mode 255", [](std::vector<uint8_t>& f) { f[0] = 255; }},
    {"size 2678", [](std::vector<uint8_t>& f) { f[28] = 0x76; }},
    {"size 2680", [](std::vector<uint8_t>& f) { f[28] = 0x78; }},
    {"player slot 24", [](std::vector<uint8_t>& f) { SetI16(f, career::kPlayerSlot, 24); }},
    {"player slot -1", [](std::vector<uint8_t>& f) { SetI16(f, career::kPlayerSlot, -1); }},
    {"home slot 24", [](std::vector<uint8_t>& f) { SetI16(f, career::kHomeSlot, 24); }},
    {"counter past the table", [](std::vector<uint8_t>& f) { SetI16(f, career::kCampaignCounter, 21); }},
    {"counter -1", [](std::vector<uint8_t>& f) { SetI16(f, career::kCampaignCounter, -1); }},
    {"variant 3", [](std::vector<uint8_t>& f) { SetI16(f, career::kMissionVariant, 3); }},
    {"reserve count 13", [](std::vector<uint8_t>& f) { SetI16(f, career::kReserveCount, 13); }},
    {"transfer count 9", [](std::vector<uint8_t>& f) { SetI16(f, career::kTransferCount, 9); }},
    {"group of 25", [](std::vector<uint8_t>& f) { SetI16(f, career::kFlightPlan + 30, 25); }},
    {"group of 0", [](std::vector<uint8_t>& f) { SetI16(f, career::kFlightPlan + 30, 0); }},
    {"group of 7", [](std::vector<uint8_t>& f) { SetI16(f, career::kFlightPlan + 30, 7); }},
    {"aircraft type 6", [](std::vector<uint8_t>& f) { f[career::kFlightPlan + 32 - 16 + 32] = 6; }},
    {"last dead index 20", [](std::vector<uint8_t>& f) { SetI16(f, career::kLastDeadIndex, 20); }},
    {"base UID 4096", [](std::vector<uint8_t>& f) { SetI16(f, career::kBaseUid, 4096); }},
    // Values the screens and the flight read as indices: a formation of the
    // formation table (the flights' and the squadron's, else a good
    // battlefield file was blamed), a leader's tactic among the plan's
    // choices, a sky the hub names and a mission page (else a good text
    // file, or no file, was blamed).
    {"flight formation 258", [](std::vector<uint8_t>& f) { SetI16(f, career::kFlightPlan + 16 + 4, 258); }},
    {"flight formation -254", [](std::vector<uint8_t>& f) { SetI16(f, career::kFlightPlan + 16 + 4, -254); }},
    {"squadron formation 96", [](std::vector<uint8_t>& f) { SetI16(f, career::kFlightPlan + 24, 96); }},
    {"working plan formation 14", [](std::vector<uint8_t>& f) { SetI16(f, career::kWorkingPlan + 16, 14); }},
    {"leader tactic 197", [](std::vector<uint8_t>& f) { f[career::kFlightPlan + 27 - 16 + 32] = 197; }},
    {"sky code 5", [](std::vector<uint8_t>& f) { SetI16(f, career::kSkyCode, 5); }},
    {"sky code 17480", [](std::vector<uint8_t>& f) { SetI16(f, career::kSkyCode, 17480); }},
    {"mission page 30720", [](std::vector<uint8_t>& f) { SetI16(f, career::kMissionPage, 30720); }},
    {"variant 30 of the third campaign",
     [](std::vector<uint8_t>& f) {
         f[0] = 2;
         SetI16(f, career::kMissionVariant, 30);
     }},
    // The second campaign's mission pages hold rows for branches 0 and 1
    // alone, the only ones its flow writes: at 2 the mission page stopped the
    // game, naming no file (the career fuzz target).
    {"variant 2 of the second campaign",
     [](std::vector<uint8_t>& f) {
         f[0] = 1;
         SetI16(f, career::kMissionVariant, 2);
     }},
    // The record's file-number and text words must each name what is there:
    // the area file (121), a picture (636-678) and a text (682-688); byte
    // 682 of the file is the low byte of picture word 666.
    {"file byte 682 = 0xFF", [](std::vector<uint8_t>& f) { f[682] = 0xFF; }},
    {"area file 0x6E77", [](std::vector<uint8_t>& f) { SetI16(f, career::kAreaFile, 0x6E77); }},
    {"area file 0", [](std::vector<uint8_t>& f) { SetI16(f, career::kAreaFile, 0); }},
    {"area file of an undefined directory", [](std::vector<uint8_t>& f) { SetI16(f, career::kAreaFile, 0xEE01); }},
    {"shell picture 0", [](std::vector<uint8_t>& f) { SetI16(f, static_cast<int>(career::Word::ShellPicture), 0); }},
    {"text past its block", [](std::vector<uint8_t>& f) { SetI16(f, static_cast<int>(career::Word::OpeningSetupText), 0x06FE); }},
    {"text of a missing block", [](std::vector<uint8_t>& f) { SetI16(f, static_cast<int>(career::Word::PilotNameBodyText), 0x0B00); }},
    {"text of a page", [](std::vector<uint8_t>& f) { SetI16(f, static_cast<int>(career::Word::PilotNameHeadingText), 0xC101); }},
    {"area file a picture", [](std::vector<uint8_t>& f) { SetI16(f, career::kAreaFile, 0x650E); }},
    // The directory's own list, its file 0: loaded as the area, it stopped
    // the load's trial blaming BFIELDS\DIR.DIR (the career fuzz target).
    {"area file the area folder's DIR.DIR", [](std::vector<uint8_t>& f) { SetI16(f, career::kAreaFile, 0x6E00); }},
    {"shell picture a text file", [](std::vector<uint8_t>& f) { SetI16(f, static_cast<int>(career::Word::ShellPicture), 0x7102); }},
    // Every pilot's name word must be a name the screens can print (a plain
    // text without parameters): in the roster, the reserve and transfer
    // pools, the wounded and the dead, the working roster and the news's
    // pilots; the news word a text. Else the roster or the news would stop
    // the game later, naming no file or blaming a good text file.
    {"roster name past the text files", [](std::vector<uint8_t>& f) { SetI16(f, career::kRoster + 2 * kPilotBytes, 0xB000); }},
    {"reserve name a template", [](std::vector<uint8_t>& f) { SetI16(f, career::kReserve, 0x0700); }},
    {"transfer name past its block", [](std::vector<uint8_t>& f) { SetI16(f, career::kTransfers + 3 * kPilotBytes, 0x01FE); }},
    {"wounded name of a missing block", [](std::vector<uint8_t>& f) { SetI16(f, career::kWounded, 0x0B00); }},
    {"dead name a template", [](std::vector<uint8_t>& f) { SetI16(f, career::kDead + 19 * kPilotBytes, 0x0700); }},
    {"working roster name a page not the player's", [](std::vector<uint8_t>& f) { SetI16(f, career::kWorkingRoster + kPilotBytes, 0xC105); }},
    {"returned pilot a template", [](std::vector<uint8_t>& f) { SetI16(f, career::kLastReturnedId, 0x0700); }},
    {"changed pilot past the text files", [](std::vector<uint8_t>& f) { SetI16(f, career::kChangedPilotId, 0xB000); }},
    {"fallen leader of a missing block", [](std::vector<uint8_t>& f) { SetI16(f, career::kFallenLeaderId, 0x0B00); }},
    {"news of a missing block", [](std::vector<uint8_t>& f) { SetI16(f, career::kNewsText, 0x0B00); }},
    // The mission-event bookkeeping as the game writes it (a table of the
    // fields): the event counter -1 to 8, an event's kind one of the two
    // event files and its count at most 4, every UID of the world's. Past
    // them the next mission's preparation stopped the game, blaming the
    // event file, a directory file or naming none.
    {"event counter 50", [](std::vector<uint8_t>& f) { SetI16(f, career::kEventCounter, 50); }},
    {"event counter 9", [](std::vector<uint8_t>& f) { SetI16(f, career::kEventCounter, 9); }},
    {"event counter -2",
     [](std::vector<uint8_t>& f) {
         SetI16(f, career::kEventCounter, -2);
         SetI16(f, career::kEventCounter + 2, -1);
     }},
    {"mission event of kind DEFS7.DIR",
     [](std::vector<uint8_t>& f) { SetI16(f, career::kMissionEventList + 6 * 3 + 2, 0x0F07); }},
    {"mission event of kind 0x1E00", [](std::vector<uint8_t>& f) { SetI16(f, career::kMissionEventList + 2, 0x1E00); }},
    {"mission event counting 5", [](std::vector<uint8_t>& f) { SetI16(f, career::kMissionEventList + 6 * 11 + 4, 5); }},
    {"mission event UID 4096", [](std::vector<uint8_t>& f) { SetI16(f, career::kMissionEventList + 6 * 5, 4096); }},
    {"destroyed target 0xF000", [](std::vector<uint8_t>& f) { SetI16(f, career::kDestroyed + 2 * 15, 0xF000); }},
    {"event candidate 0x8000", [](std::vector<uint8_t>& f) { SetI16(f, career::kEventCandidates + 2, 0x8000); }},
    {"placement UID 5000", [](std::vector<uint8_t>& f) { SetI16(f, career::kPlacements + career::kPlacementBytes, 5000); }},
    {"mission target 0xFFFF", [](std::vector<uint8_t>& f) { SetI16(f, career::kStartSet + 2 * 4, 0xFFFF); }},
    {"name without NUL",
     [](std::vector<uint8_t>& f) { std::memset(f.data() + career::kPlayerName - 16 + 32, 'A', kPlayerNameBytes); }},
    {"stream without end word",
     [](std::vector<uint8_t>& f) {  // empty entries fill chunk 0, the next word is in chunk 1
         uint8_t* chunk = Chunk0(f);
         for (int e = 0; e <= 42; ++e) chunk[6 * e] = 5;
     }},
    {"a length of 300",
     [](std::vector<uint8_t>& f) {
         uint8_t* chunk = Chunk0(f);
         chunk[0] = 5;
         chunk[4] = 300 & 0xFF, chunk[5] = 300 >> 8;
     }},
    {"a stream into an absent chunk",
     [](std::vector<uint8_t>& f) {
         uint8_t* chunk = Chunk0(f);
         chunk[0] = 5;
         chunk[4] = 250;
     }},
};

TEST_F(SaveGameTest, HostileFilesChangeNothing) {
    InitTextModule();  // the record's text words are checked against the texts
    // A live state to keep: mode 1, a damaged world, a record of its own.
    FakeWorld world;
    world.Add(7, 3, 4, 1, {1, 2, 3});
    CaptureDeadWorld(g_DeadWorld, world);
    const std::vector<uint8_t> valid = SaveGameBytes(*record_);
    g_GameMode = 1;
    record_->SetI16(career::kCampaignCounter, 2);
    const std::vector<uint8_t> table = TableBytes(g_DeadWorld);
    const std::vector<uint8_t> before(record_->Data(), record_->Data() + kCareerBytes);
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        std::vector<uint8_t> file = valid;
        h.change(file);
        SaveRefusal why = SaveRefusal::None;
        EXPECT_FALSE(ReadSavedGame(file.data(), file.size(), *record_, &why));
        EXPECT_EQ(why, std::string(h.name) == "header of another build" ? SaveRefusal::OtherVersion
                                                                          : SaveRefusal::Damaged);
        EXPECT_EQ(g_GameMode, 1);
        EXPECT_EQ(std::vector<uint8_t>(record_->Data(), record_->Data() + kCareerBytes), before);
        EXPECT_EQ(TableBytes(g_DeadWorld), table);
    }
    std::vector<uint8_t> file = valid;
    EXPECT_TRUE(ReadSavedGame(file.data(), file.size(), *record_));
}

// The player's own name is a text of the game that saved it: wherever the
// career holds it (the working roster a set-up copied, the lists), the
// load makes it the name it makes now, and any plain name loads.
TEST_F(SaveGameTest, ThePlayersNameStandsWhereverTheCareerHoldsIt) {
    InitTextModule();
    const int player = record_->PlayerSlot();
    record_->Roster(player).SetName(0xC100);
    record_->WorkingRoster(player).SetName(0xC100);
    record_->Wounded(0).SetName(0xC100);
    record_->Dead(1).SetName(record_->Roster((player + 1) % kRosterSlots).Name());
    const std::vector<uint8_t> file = SaveGameBytes(*record_);
    auto loaded = std::make_unique<CareerRecord>();
    ASSERT_TRUE(ReadSavedGame(file.data(), file.size(), *loaded));
    const uint16_t name = loaded->PilotNameText();
    EXPECT_GE(name, kPilotNamePage);
    EXPECT_EQ(loaded->Roster(player).Name(), name);
    EXPECT_EQ(loaded->WorkingRoster(player).Name(), name);
    EXPECT_EQ(loaded->Wounded(0).Name(), name);
    EXPECT_STREQ(g_TextManager->GetString(name), record_->PlayerName());
    EXPECT_EQ(loaded->Dead(1).Name(), record_->Roster((player + 1) % kRosterSlots).Name());
}

// --- The dead-world data ------------------------------------------------------------------

TEST(DeadWorld, CaptureStoresDamageAndSkipsWaypointsAndAircraft) {
    FakeWorld world;
    world.Add(1, 3, 5, 2, {0, 0, 0, 0}, 0xA);   // damaged, zero data: stored
    world.Add(2, 3, 0, 0, {0, 9, 0});           // undamaged, data: stored
    world.Add(3, 3, 0, 0, {0, 0});              // undamaged, zero data: not
    world.Add(4, 1, 5, 0, {1});                 // waypoint
    world.Add(5, 12, 5, 0, {1});                // aircraft
    world.Add(6, 3, 5, 0, {1}).hasBlock = false;  // no block
    world.Add(4094, 7, 1, 3, {0});              // the last UID
    world.Add(0, 3, 1, 3, {1});                 // a first word of 0 would end the data
    DeadWorldData table;
    CaptureDeadWorld(table, world);
    bool ended = false;
    const std::vector<Stored> e = Entries(table, &ended);
    EXPECT_TRUE(ended);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].uid, 0xA001);
    EXPECT_EQ(e[0].state, 3 << 3 | (5 | 2 << 5) << 8);
    EXPECT_EQ(e[0].data, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(e[1].uid, 2);
    EXPECT_EQ(e[1].data, (std::vector<uint8_t>{0, 9, 0}));
    EXPECT_EQ(e[2].uid, 4094);
}

TEST(DeadWorld, ApplyRestoresItemsAndStaysInStep) {
    FakeWorld before;
    before.Add(10, 3, 4, 1, {7, 7}, 0x5);
    before.Add(11, 3, 2, 0, {1, 2, 3});   // not in the new world
    before.Add(12, 3, 3, 0, {4, 4});      // a different block size now
    before.Add(13, 3, 3, 0, {5});         // another type code now
    before.Add(14, 3, 3, 0, {6, 6});      // no block yet
    before.Add(15, 3, 1, 0, {8});
    DeadWorldData table;
    CaptureDeadWorld(table, before);

    FakeWorld after;
    after.Add(10, 3, 0, 0, {0, 0});
    after.Add(12, 3, 0, 0, {0, 0, 0});
    after.Add(13, 9, 0, 0, {0});
    after.Add(14, 3, 0, 0, {0, 0}).hasBlock = false;
    after.Add(15, 3, 0, 0, {0});
    ApplyDeadWorld(table, after);
    EXPECT_EQ(after.items[10].head[1], 0x50);
    EXPECT_EQ(after.items[10].head[3], 4 | 1 << 5);
    EXPECT_EQ(after.items[10].block, (std::vector<uint8_t>{7, 7}));
    EXPECT_EQ(after.items[12].head[3], 3);
    EXPECT_EQ(after.items[12].block, (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(after.items[13].head[2], 9 << 3);
    EXPECT_EQ(after.items[13].head[3], 0);
    EXPECT_EQ(after.items[14].block, (std::vector<uint8_t>{6, 6}));
    EXPECT_EQ(after.items[15].block, (std::vector<uint8_t>{8}));
    EXPECT_EQ(after.items.count(11), 0u);
}

TEST(DeadWorld, AgeingCountsBoundariesCrossed) {
    FakeWorld world;
    world.Add(1, 3, 3, 1, {1});    // three 2-hour units
    world.Add(2, 3, 0, 0, {1});    // never heals
    world.Add(3, 3, 1, 2, {1});    // one day
    DeadWorldData table;
    CaptureDeadWorld(table, world);
    table.stamp = 86400 - 60;      // 23:59
    AgeDeadWorld(table, 86400 + 60);  // 00:01: a day and a 2-hour boundary crossed
    std::vector<Stored> e = Entries(table);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].state >> 8, 2 | 1 << 5);
    EXPECT_EQ(e[1].uid, 2);
    AgeDeadWorld(table, 86400 + 7200);       // one more boundary: count 1
    e = Entries(table);
    EXPECT_EQ(e[0].state >> 8, 1 | 1 << 5);
    AgeDeadWorld(table, 1000);               // time going back: nothing heals, nothing wraps
    e = Entries(table);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].state >> 8, 1 | 1 << 5);
    EXPECT_EQ(table.stamp, 1000);
    AgeDeadWorld(table, 7200);               // one boundary: dropped
    e = Entries(table);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].uid, 2);
    AgeDeadWorld(table, 2000000000);
    EXPECT_EQ(Entries(table).size(), 1u);
}

TEST(DeadWorld, CaptureFillingEveryChunkStopsAndReadsBack) {
    FakeWorld world;
    for (int uid = 1; uid <= kHighestUid; ++uid) world.Add(uid, 3, 1, 0, std::vector<uint8_t>(100, 1));
    DeadWorldData table;
    CaptureDeadWorld(table, world);
    bool ended = false;
    const std::vector<Stored> e = Entries(table, &ended);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(table.chunks[kDeadWorldChunks - 1]);
    EXPECT_GE(e.size(), 290u);
    EXPECT_LT(e.size(), 4095u);
    // Ageing heals them all and frees the chunks.
    AgeDeadWorld(table, table.stamp + 900);
    EXPECT_TRUE(Entries(table).empty());
    EXPECT_FALSE(table.chunks[1]);
}

TEST(DeadWorld, PiecesNeverStraddleChunksAndStayInBounds) {
    DeadWorldData table;
    ResetDeadWorld(table);
    DeadWorldCursor at{0, 250};
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    PutDeadWorldBytes(table, at, six, 5);     // 250 + 5 < 256: stays
    EXPECT_EQ(at.chunk, 0);
    PutDeadWorldBytes(table, at, six, 1);     // would use byte 255: next chunk
    EXPECT_EQ(at.chunk, 1);
    EXPECT_EQ(at.offset, 1);
    uint8_t buffer[300];
    DeadWorldCursor read{0, 0};
    EXPECT_FALSE(GetDeadWorldBytes(table, read, buffer, 256));
    EXPECT_FALSE(SkipDeadWorldBytes(table, read, 300));
    read = {1, 200};
    EXPECT_FALSE(GetDeadWorldBytes(table, read, buffer, 100));   // into absent chunk 2
    EXPECT_EQ(read.chunk, 1);
    read = {149, 200};
    EXPECT_FALSE(SkipDeadWorldBytes(table, read, 100));          // past chunk 149
}

}  // namespace
