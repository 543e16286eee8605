// Saved games and the dead-world data.
#include "bfields/savegame.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "H/bytes.h"
#include "bfields/career.h"
#include "H/build.h"
#include "bfields/missions.h"
#include "bfields/persons.h"
#include "files/filesave.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "text/textref.h"
#include "ui/settings.h"

namespace {

using bytes::Get16;
using bytes::Get32;
using bytes::Put16;
using bytes::Put32;

}  // namespace

// --- The dead-world data ---------------------------------------------------------------

DeadWorldData g_DeadWorld;

namespace {

constexpr int kWaypointType = 1;
constexpr int kAircraftType = 12;
constexpr int32_t kRepairUnits[4] = {900, 7200, 86400, 604800};
constexpr uint8_t kRepairCountBits = 0x1F;

int TypeCode(uint8_t byte2) { return byte2 >> 3; }

// Where a piece of n bytes goes: false when it would need a chunk past 149.
bool PlacePiece(DeadWorldCursor& at, int n) {
    if (n < 0 || n > kDeadWorldPiece) return false;
    if (at.offset + n >= kDeadWorldChunkBytes) {
        if (at.chunk + 1 >= kDeadWorldChunks) return false;
        ++at.chunk;
        at.offset = 0;
    }
    return true;
}

bool TryPut(DeadWorldData& table, DeadWorldCursor& at, const uint8_t* bytes, int n) {
    DeadWorldCursor to = at;
    if (!PlacePiece(to, n)) return false;
    auto& chunk = table.chunks[to.chunk];
    if (!chunk) chunk = std::make_unique<uint8_t[]>(kDeadWorldChunkBytes);
    if (n > 0) std::memcpy(chunk.get() + to.offset, bytes, static_cast<size_t>(n));
    to.offset += n;
    at = to;
    return true;
}

bool GetWord(const DeadWorldData& table, DeadWorldCursor& at, uint16_t& word) {
    uint8_t b[2];
    if (!GetDeadWorldBytes(table, at, b, 2)) return false;
    word = Get16(b);
    return true;
}

void PutWord(DeadWorldData& table, DeadWorldCursor& at, uint16_t word) {
    uint8_t b[2];
    Put16(b, word);
    PutDeadWorldBytes(table, at, b, 2);
}

// True when an entry with n bytes of data and the closing 0 word still fit.
bool EntryFits(DeadWorldCursor at, int n) {
    return PlacePiece(at, 2) && (at.offset += 2, PlacePiece(at, 2)) && (at.offset += 2, PlacePiece(at, 2)) &&
           (at.offset += 2, PlacePiece(at, n)) && (at.offset += n, PlacePiece(at, 2));
}

// One entry read whole; false at the end word or a defect.
struct Entry {
    uint16_t uid = 0, state = 0, length = 0;
    uint8_t data[kDeadWorldPiece] = {};
};
bool GetEntry(const DeadWorldData& table, DeadWorldCursor& at, Entry& e) {
    return GetWord(table, at, e.uid) && e.uid != 0 && GetWord(table, at, e.state) &&
           GetWord(table, at, e.length) && GetDeadWorldBytes(table, at, e.data, e.length);
}

void PutEntry(DeadWorldData& table, DeadWorldCursor& at, const Entry& e) {
    PutWord(table, at, e.uid);
    PutWord(table, at, e.state);
    PutWord(table, at, e.length);
    PutDeadWorldBytes(table, at, e.data, e.length);
}

}  // namespace

void ResetDeadWorld(DeadWorldData& table) {
    for (auto& chunk : table.chunks) chunk.reset();
    table.chunks[0] = std::make_unique<uint8_t[]>(kDeadWorldChunkBytes);
}

void PutDeadWorldBytes(DeadWorldData& table, DeadWorldCursor& at, const uint8_t* bytes, int n) {
    if (!TryPut(table, at, bytes, n)) FatalLine(kSaveGameLocation, kDeadWorldFullLine);
}

bool GetDeadWorldBytes(const DeadWorldData& table, DeadWorldCursor& at, uint8_t* bytes, int n) {
    DeadWorldCursor from = at;
    if (!PlacePiece(from, n) || !table.chunks[from.chunk]) return false;
    if (n > 0) std::memcpy(bytes, table.chunks[from.chunk].get() + from.offset, static_cast<size_t>(n));
    from.offset += n;
    at = from;
    return true;
}

bool SkipDeadWorldBytes(const DeadWorldData& table, DeadWorldCursor& at, int n) {
    DeadWorldCursor from = at;
    if (!PlacePiece(from, n) || !table.chunks[from.chunk]) return false;
    from.offset += n;
    at = from;
    return true;
}

void CaptureDeadWorld(DeadWorldData& table, DeadWorldItems& world) {
    ResetDeadWorld(table);
    DeadWorldCursor at;
    for (int uid = 0; uid <= kHighestUid; ++uid) {
        const uint8_t* head = world.ItemHead(uid);
        // A first word of 0 would read back as the end of the data.
        if (head == nullptr || Get16(head) == 0) continue;
        const int type = TypeCode(head[2]);
        if (type == kWaypointType || type == kAircraftType) continue;
        const uint8_t* block = world.AnimData(uid);
        if (block == nullptr) continue;
        const int n = world.AnimDataSize(uid);
        if (n < 0 || n > kDeadWorldPiece) continue;  // cannot be one piece
        const bool damaged = (head[3] & kRepairCountBits) != 0;
        if (!damaged && std::all_of(block, block + n, [](uint8_t b) { return b == 0; })) continue;
        if (!EntryFits(at, n)) break;  // the table is full: keep room for the end word
        Entry e;
        e.uid = Get16(head);
        e.state = Get16(head + 2);
        e.length = static_cast<uint16_t>(n);
        std::memcpy(e.data, block, static_cast<size_t>(n));
        PutEntry(table, at, e);
    }
    PutWord(table, at, 0);
}

void ApplyDeadWorld(const DeadWorldData& table, DeadWorldItems& world) {
    if (!table.chunks[0]) return;
    DeadWorldCursor at;
    Entry e;
    while (GetEntry(table, at, e)) {
        const int uid = e.uid & 0x0FFF;
        uint8_t* head = world.ItemHead(uid);
        if (head == nullptr || TypeCode(head[2]) != TypeCode(static_cast<uint8_t>(e.state))) continue;
        Put16(head, e.uid);
        Put16(head + 2, e.state);
        uint8_t* block = world.AnimData(uid);
        if (block == nullptr) block = world.NewAnimData(uid);
        if (block != nullptr && world.AnimDataSize(uid) == e.length) std::memcpy(block, e.data, e.length);
    }
}

void AgeDeadWorld(DeadWorldData& table, int32_t now) {
    if (table.chunks[0] && Get16(table.chunks[0].get()) != 0) {
        int32_t elapsed[4];
        for (int u = 0; u < 4; ++u) {
            // Boundaries crossed; time gone back counts as none.
            elapsed[u] = std::max(0, now / kRepairUnits[u] - table.stamp / kRepairUnits[u]);
        }
        DeadWorldCursor reader, writer;
        Entry e;
        while (GetEntry(table, reader, e)) {
            const uint8_t stateByte = static_cast<uint8_t>(e.state >> 8);
            const int count = stateByte & kRepairCountBits;
            const int unit = stateByte >> 5 & 3;
            if (count != 0) {
                if (elapsed[unit] >= count) continue;  // healed
                const uint8_t left = static_cast<uint8_t>((count - elapsed[unit]) & kRepairCountBits);
                e.state = static_cast<uint16_t>((e.state & 0xE0FF) | left << 8);
            }
            PutEntry(table, writer, e);
        }
        const uint8_t end[2] = {0, 0};
        TryPut(table, writer, end, 2);
        for (int c = writer.chunk + 1; c < kDeadWorldChunks; ++c) table.chunks[c].reset();
    }
    table.stamp = now;
}

// --- The saved-game file -----------------------------------------------------------------

namespace {

constexpr int kModes = 7;
constexpr int kLastDeadIndexMax = kListPilots - 1;
constexpr int kAircraftTypes = 6;
constexpr int kUidLimit = 4096;
constexpr uint8_t kAreaDirectory = 0x6E;      // the battlefield area files
constexpr uint8_t kPictureDirectory = 0x65;   // the background pictures
constexpr int kLeaderTactics = 6;   // the flight plan's choices (list 2002)
constexpr int kSkyCodes = 5;        // the skies the hub names (list 1E03)
constexpr int kMostPilotsPerFlight = 6;   // the mission set-up's groups

// The mission a mode's saved counter and variant name; null when outside
// the table. Modes 4-6 take mode 0's rule.
// Through the table accessors, after checking what they would refuse.
const MissionEntry* SavedMission(int mode, int counter, int variant) {
    const int m = mode >= 1 && mode <= 3 ? mode : 0;
    if (counter < 0 || counter >= CampaignSteps(m)) return nullptr;
    if (m == 0 && (variant < 0 || variant >= kMode0Choices)) return nullptr;
    return &MissionFor(m, counter, m == 0 ? variant : 0);
}

// The branches the game writes: game mode 0's hub steps through its three
// columns; the other campaigns' flows set 0 or 1, and the mission pages
// hold a row for each of those alone.
int VariantsWritten(int mode) {
    const int m = mode >= 1 && mode <= 3 ? mode : 0;
    return m == 0 ? kMode0Choices : kPageBranches;
}

bool FormationFits(int type) { return type >= 0 && type < kFormationTypes; }

// Each flight draws its aircraft from its own slots of the roster (slot =
// pilots per flight x flight + place): at most that many, as the set-up
// and the flights screen deal them. A flight past them would take the next
// flight's pilots, and the battlefield would give one UID to two aircraft.
// The flights and the squadron fly formations of the formation table, and
// each leader's tactic is one of the choices the flight plan names.
bool PlanFits(FlightPlanBlock plan) {
    const int group = plan.PilotsPerFlight();
    if (group < 0 || group > kMostPilotsPerFlight || plan.AircraftType() >= kAircraftTypes ||
        !FormationFits(plan.SquadronFormation()))
        return false;
    for (int f = 0; f < kFlights; ++f) {
        const int count = plan.FlightCount(f);
        if (count < 0 || count > group || !FormationFits(plan.FormationType(f)) ||
            plan.LeaderTactic(f) >= kLeaderTactics)
            return false;
    }
    return true;
}

constexpr int32_t kDaySeconds = 86400;

// What a campaign's missions give the career's mission data, which the
// set-up of a mission copies from its entry: the span of their dates and
// their strongest wind. The entries are a step's (in game mode 0 each of
// its three choices) and, in game mode 1, the mission pages', whose choice
// keeps the career's date.
struct MissionSpan {
    int32_t firstDate = INT32_MAX;
    int32_t lastDate = INT32_MIN;
    int16_t strongestWind = 0;

    void Take(const MissionEntry& entry, bool dated) {
        if (dated) {
            firstDate = std::min(firstDate, entry.date);
            lastDate = std::max(lastDate, entry.date);
        }
        strongestWind = std::max(strongestWind, entry.windSpeed);
    }
};

MissionSpan CampaignSpan(int mode) {
    MissionSpan span;
    for (int step = 0; step < CampaignSteps(mode); ++step)
        for (int choice = 0; choice < (mode == 0 ? kMode0Choices : 1); ++choice)
            span.Take(MissionFor(mode, step, choice), true);
    if (mode == 1)
        for (int branch = 0; branch < kPageBranches; ++branch)
            for (int page = 0; page < kMissionPages; ++page)
                for (int slot = 0; slot < kMissionPageSlots; ++slot)
                    if (const MissionEntry* entry = MissionPage(branch, page, slot)) span.Take(*entry, false);
    return span;
}

// The mission data as the set-up writes it: a time of the day and, in a
// campaign, a date within the campaign's span and a wind no stronger than
// its missions', neither of its components longer than its speed (the hub
// told a wind of thousands of miles an hour, or a date decades after the
// war).
bool MissionDataFits(const CareerRecord& r, int mode) {
    if (r.MissionTime() < 0 || r.MissionTime() >= kDaySeconds) return false;
    if (mode >= kCampaignModes) return true;
    const MissionSpan span = CampaignSpan(mode);
    const int speed = r.WindSpeed();
    auto within = [speed](int component) { return component >= -speed && component <= speed; };
    return r.MissionDate() >= span.firstDate && r.MissionDate() <= span.lastDate && speed >= 0 &&
           speed <= span.strongestWind && within(r.WindX()) && within(r.WindZ());
}

// The front end's picture and text words of a campaign's career are those
// of the campaign's default record, which no screen changes: under another
// campaign's mode byte a career would show that campaign's screens over
// this one's buttons.
bool CampaignWordsHold(const CareerRecord& r, int mode) {
    if (mode >= kCampaignModes) return true;
    const uint8_t* defaults = DefaultCareerRecord(mode);
    auto same = [&](career::Word w) { return Get16(defaults + static_cast<int>(w)) == r.Word(w); };
    return std::all_of(std::begin(career::kPictureWords), std::end(career::kPictureWords), same) &&
           std::all_of(std::begin(career::kTextWords), std::end(career::kTextWords), same);
}

// The fields of the mission-event bookkeeping, each as the game writes it:
// a UID of the world (0-4095), a count or the event counter in its range,
// an event's kind one of the two event files. A field outside would stop
// the next mission's preparation, blaming the event file that it reads.
enum class Field : uint8_t { Uid, EventKind, EventItems, EventCounter };
struct FieldRow {
    const char* name;
    int at, count, stride;   // offset, entries, bytes from one to the next
    Field kind;
};
constexpr int kEventBytes = kMissionEventBytes;
constexpr FieldRow kFieldTable[] = {
    {"event candidates", career::kEventCandidates, kEventUids, 2, Field::Uid},
    {"event targets", career::kEventTargets, kEventUids, 2, Field::Uid},
    {"event counter", career::kEventCounter, 1, 4, Field::EventCounter},
    {"destroyed targets", career::kDestroyed, kDestroyedTargets, 2, Field::Uid},
    {"marker items", career::kMarkerItems, kDestroyedTargets, 2, Field::Uid},
    {"placement UIDs", career::kPlacements, 2, career::kPlacementBytes, Field::Uid},
    {"mission-event UIDs", career::kMissionEventList, kMissionEvents, kEventBytes, Field::Uid},
    {"mission-event kinds", career::kMissionEventList + 2, kMissionEvents, kEventBytes, Field::EventKind},
    {"mission-event counts", career::kMissionEventList + 4, kMissionEvents, kEventBytes, Field::EventItems},
    {"mission targets", career::kStartSet, kMissionTargets, 2, Field::Uid},
};

bool FieldFits(const CareerRecord& r, int at, Field kind) {
    const uint8_t* p = r.Data() + at;
    switch (kind) {
    case Field::Uid: return Get16(p) < kUidLimit;
    case Field::EventKind: {
        const uint16_t k = Get16(p);
        return k == 0 || k == career::kBudgetEventKind || k == career::kDamageEventKind;
    }
    case Field::EventItems: return Get16(p) <= career::kMostEventItems;
    case Field::EventCounter: {
        const auto v = static_cast<int32_t>(Get32(p));
        return v >= career::kLeastEventCounter && v <= career::kMostEventCounter;
    }
    }
    return false;
}

bool FieldsFit(const CareerRecord& r) {
    for (const FieldRow& row : kFieldTable)
        for (int i = 0; i < row.count; ++i)
            if (!FieldFits(r, row.at + row.stride * i, row.kind)) return false;
    return true;
}

bool RecordChecks(CareerRecord& r, int mode) {
    const char* name = r.PlayerName();
    return r.Size() == kCareerBytes && r.PlayerSlot() >= 0 && r.PlayerSlot() < kRosterSlots &&
           r.HomeSlot() >= 0 && r.HomeSlot() < kRosterSlots &&
           SavedMission(mode, r.CampaignCounter(), r.MissionVariant()) != nullptr && r.ReserveCount() >= 0 &&
           r.ReserveCount() <= kReservePool && r.TransferCount() >= 0 && r.TransferCount() <= kTransferPool &&
           PlanFits(r.FlightPlan()) && PlanFits(r.WorkingFlightPlan()) && r.FlightPlan().PilotsPerFlight() >= 1 &&
           r.LastDeadIndex() >= -1 && r.LastDeadIndex() <= kLastDeadIndexMax && r.BaseUid() < kUidLimit &&
           r.HomePoint() < kUidLimit &&
           r.SkyCode() >= 0 && r.SkyCode() < kSkyCodes && r.MissionPage() >= 0 && r.MissionPage() < kMissionPages &&
           r.MissionVariant() >= 0 && r.MissionVariant() < VariantsWritten(mode) &&
           std::memchr(name, 0, kPlayerNameBytes) != nullptr && FieldsFit(r) && MissionDataFits(r, mode) &&
           CampaignWordsHold(r, mode);
}

// A file of a directory, named by the number; never the directory's own
// list of names, its file 0 (DIR.DIR), which no word of a career names.
bool NamesFileIn(uint16_t fileNumber, uint8_t directory) {
    return fileNumber >> 8 == directory && (fileNumber & 0xFF) != 0 && g_FileManager.Names(fileNumber);
}

// The lists of pilot records, each with its count; a record's name word
// is its first.
struct PilotList {
    int at, count;
};
constexpr PilotList kPilotLists[] = {{career::kRoster, kRosterSlots},
                                     {career::kReserve, kReservePilots},   // the transfer pool with it
                                     {career::kWounded, kListPilots},
                                     {career::kDead, kListPilots},
                                     {career::kWorkingRoster, kRosterSlots}};
// The news names these pilots by their name words.
constexpr int kPilotIdWords[] = {career::kLastReturnedId, career::kChangedPilotId, career::kFallenLeaderId};

uint16_t WordAt(const CareerRecord& r, int at) { return Get16(r.Data() + at); }
int PlayerNameAt(const CareerRecord& r) { return career::kRoster + kPilotBytes * r.PlayerSlot(); }

// A text of the text files that the screens print as a pilot's name: a
// plain text without parameters, as Snip0 takes it.
bool HoldsName(TextManager& t, uint16_t name) {
    if (!t.Holds(name)) return false;
    const uint8_t* block = t.GetBlock(name);
    return block[textblock::kType] == kPlainTexts && block[textblock::kParameters] == 0;
}

// A pilot's name: a name of the text files, or the player's own name,
// which a load makes again.
bool NamesPilot(const CareerRecord& r, uint16_t name) {
    return (name >= kPilotNamePage && name == WordAt(r, PlayerNameAt(r))) || HoldsName(*g_TextManager, name);
}

bool PilotNamesHold(const CareerRecord& r) {
    for (const PilotList& list : kPilotLists)
        for (int i = 0; i < list.count; ++i) {
            const int at = list.at + kPilotBytes * i;
            if (at != PlayerNameAt(r) && !NamesPilot(r, WordAt(r, at))) return false;
        }
    for (int at : kPilotIdWords)
        if (!NamesPilot(r, WordAt(r, at))) return false;
    const uint16_t news = WordAt(r, career::kNewsText);
    return news == 0 || g_TextManager->Holds(news);
}

// The area word names a battlefield area file that is there, every picture
// word a picture, every text word a text, every pilot's name word a name:
// a record that names nothing would load, then stop the game at the first
// screen that shows it, blaming the text file or naming none.
bool FileWordsName(const CareerRecord& r) {
    if (!NamesFileIn(r.AreaFile(), kAreaDirectory)) return false;
    for (career::Word w : career::kPictureWords)
        if (!NamesFileIn(r.Word(w), kPictureDirectory)) return false;
    if (g_TextManager == nullptr) return true;
    for (career::Word w : career::kTextWords)
        if (!g_TextManager->Holds(r.Word(w))) return false;
    return PilotNamesHold(r);
}

// The stream ends with a 0 word inside present chunks, every piece in bounds.
bool StreamChecks(const DeadWorldData& table) {
    DeadWorldCursor at;
    uint16_t uid = 1, state = 0, length = 0;
    while (true) {
        if (!GetWord(table, at, uid)) return false;
        if (uid == 0) return true;
        if (!GetWord(table, at, state) || !GetWord(table, at, length) || !SkipDeadWorldBytes(table, at, length))
            return false;
    }
}

// The table's part of a file; false when the presence bytes and the length
// disagree.
bool ReadDeadWorld(const uint8_t* at, size_t length, DeadWorldData& table) {
    if (length < 4) return false;
    table.stamp = static_cast<int32_t>(Get32(at));
    ResetDeadWorld(table);
    size_t p = 4;
    for (int c = 0; c < kDeadWorldChunks; ++c) {
        if (p >= length || at[p] > 1) return false;
        if (at[p++] == 0) continue;
        if (length - p < static_cast<size_t>(kDeadWorldChunkBytes)) return false;
        table.chunks[c] = std::make_unique<uint8_t[]>(kDeadWorldChunkBytes);
        std::memcpy(table.chunks[c].get(), at + p, kDeadWorldChunkBytes);
        p += kDeadWorldChunkBytes;
    }
    return p == length;
}

void MakePilotNameText(CareerRecord& record) {
    if (g_TextManager == nullptr) {
        record.SetU16(career::kPilotNameText, 0);
        return;
    }
    uint16_t page = kPilotNamePage;
    const TextRef name = g_TextManager->MakePermanent(&page, g_TextManager->StringText(record.PlayerName()));
    record.SetU16(career::kPilotNameText, name);
    // The player's name as the file held it was a text of the game that
    // saved it: wherever it stands (the working roster, the lists, the
    // news), it becomes the one made now.
    const uint16_t saved = WordAt(record, PlayerNameAt(record));
    if (saved >= kPilotNamePage) {
        for (const PilotList& list : kPilotLists)
            for (int i = 0; i < list.count; ++i)
                if (const int at = list.at + kPilotBytes * i; WordAt(record, at) == saved) record.SetU16(at, name);
        for (int at : kPilotIdWords)
            if (WordAt(record, at) == saved) record.SetU16(at, name);
    }
    record.Roster(record.PlayerSlot()).SetName(name);
}

}  // namespace

void WriteDeadWorld(std::vector<uint8_t>& out, const DeadWorldData& table) {
    uint8_t stamp[4];
    Put32(stamp, static_cast<uint32_t>(table.stamp));
    out.insert(out.end(), stamp, stamp + 4);
    for (const auto& chunk : table.chunks) {
        out.push_back(chunk ? 1 : 0);
        if (chunk) out.insert(out.end(), chunk.get(), chunk.get() + kDeadWorldChunkBytes);
    }
}

void WriteSavedGame(std::vector<uint8_t>& out, const CareerRecord& record) {
    out.insert(out.end(), SaveHeader(), SaveHeader() + kSaveHeaderBytes);
    out.insert(out.end(), record.Data(), record.Data() + 4);
    out.insert(out.end(), record.Data() + 16, record.Data() + kCareerBytes);
    WriteDeadWorld(out, g_DeadWorld);
}

std::vector<uint8_t> SaveGameBytes(const CareerRecord& record) {
    std::vector<uint8_t> out{g_GameMode};
    WriteSavedGame(out, record);
    return out;
}

WriteFault SaveGameFile(const char* path, const CareerRecord& record) {
    const std::vector<uint8_t> bytes = SaveGameBytes(record);
    return WritePlayerFile(path, bytes.data(), bytes.size());
}

namespace {

bool Refuse(SaveRefusal* why, SaveRefusal reason) {
    if (why != nullptr) *why = reason;
    return false;
}

}  // namespace

bool ReadSavedGame(const uint8_t* file, size_t length, CareerRecord& record, SaveRefusal* why, CareerTrial trial) {
    if (why != nullptr) *why = SaveRefusal::None;
    if (length < static_cast<size_t>(kSavedRecordAt)) return Refuse(why, SaveRefusal::Damaged);
    const int mode = file[0];
    // Another header is a game this build cannot read: the file selectors
    // treat it as a failed open, and nothing changes. A header that differs
    // only in its build date is another version's saved game.
    if (std::memcmp(file + 1, SaveHeader(), kSaveHeaderBytes) != 0) {
        const bool saved = std::memcmp(file + 1, SaveHeader(), kSaveHeaderBytes - kBuildDateBytes) == 0;
        return Refuse(why, saved ? SaveRefusal::OtherVersion : SaveRefusal::Damaged);
    }
    if (mode >= kModes || length < static_cast<size_t>(kSavedChunksAt)) return Refuse(why, SaveRefusal::Damaged);
    // Everything is checked on copies before the live state changes.
    auto loaded = std::make_unique<CareerRecord>(record);
    std::memcpy(loaded->Data(), file + kSavedRecordAt, 4);
    std::memcpy(loaded->Data() + 16, file + kSavedRecordAt + 4, kSavedRestBytes);
    auto table = std::make_unique<DeadWorldData>();
    if (!RecordChecks(*loaded, mode) || !FileWordsName(*loaded) ||
        !ReadDeadWorld(file + kSavedStampAt, length - kSavedStampAt, *table) || !StreamChecks(*table))
        return Refuse(why, SaveRefusal::Damaged);
    // Modes 4-6 keep the references they have; with none, mode 0's rule.
    if (mode <= 3 || loaded->CurrentMission() == nullptr) {
        const MissionEntry* entry = SavedMission(mode, loaded->CampaignCounter(), loaded->MissionVariant());
        loaded->SetCurrentMission(entry);
        loaded->SetProposedMission(entry);
    }
    if (trial != nullptr && !trial(*loaded, mode, *table)) return Refuse(why, SaveRefusal::Damaged);

    if (record.PilotNameText() != 0 && g_TextManager != nullptr) g_TextManager->FreePermanent(record.PilotNameText());
    g_GameMode = static_cast<uint8_t>(mode);
    std::memcpy(record.Data(), loaded->Data(), 4);
    std::memcpy(record.Data() + 16, loaded->Data() + 16, kSavedRestBytes);
    record.SetCurrentMission(loaded->CurrentMission());
    record.SetProposedMission(loaded->ProposedMission());
    g_DeadWorld.stamp = table->stamp;
    for (int c = 0; c < kDeadWorldChunks; ++c) g_DeadWorld.chunks[c] = std::move(table->chunks[c]);
    MakePilotNameText(record);
    return true;
}

bool LoadGameFile(const char* path, CareerRecord& record, SaveRefusal* why) {
    std::FILE* f = platform::TheMachine().Dos().Open(path, "rb");
    if (f == nullptr) return Refuse(why, SaveRefusal::Unreadable);
    // One byte more than the largest saved game, so that a longer one is seen.
    std::vector<uint8_t> file(static_cast<size_t>(kLargestSaveBytes) + 1);
    const size_t length = std::fread(file.data(), 1, file.size(), f);
    std::fclose(f);
    return ReadSavedGame(file.data(), length, record, why);
}
