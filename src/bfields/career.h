// The career record: the state of one player's career (the current
// mission, the squadron and its flight plan, the roster, the reserve
// pilots, the wounded and dead lists, the mission-event bookkeeping, scores
// and flags). A saved game stores it, so its 2679 bytes keep their layout
// and are read and written only through the named little-endian accessors
// below. The two mission references inside it are handles (an entry's
// index in the mission tables' list of entries plus 1; 0 none), since a
// host pointer does not fit the layout.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bfields/missions.h"

inline constexpr int kCareerBytes = 2679;
inline constexpr int kPilotBytes = 20;
inline constexpr int kFlightPlanBytes = 33;
inline constexpr int kMissionEventBytes = 6;
inline constexpr int kRosterSlots = 24;
inline constexpr int kFlights = 4;
inline constexpr int kReservePilots = 20;
inline constexpr int kReservePool = 12;
inline constexpr int kTransferPool = 8;
inline constexpr int kListPilots = 20;         // wounded and dead lists
inline constexpr int kMissionEvents = 12;
inline constexpr int kDestroyedTargets = 16;
inline constexpr int kEventUids = 4;           // candidate and target UIDs
inline constexpr int kStartSetWords = 6;
inline constexpr int kMissionTargets = 5;      // the start set's UIDs
inline constexpr int kPlayerNameBytes = 20;
inline constexpr int kCrewBytes = 6;

// Byte offsets of the record.
namespace career {
inline constexpr int kSize = 0;
inline constexpr int kPreviewVideo = 4;
inline constexpr int kCampaignPicture = 6;
inline constexpr int kCurrentMission = 8;
inline constexpr int kProposedMission = 12;
inline constexpr int kBaseUid = 16;
inline constexpr int kHomePoint = 18;
inline constexpr int kMissionDate = 20;
inline constexpr int kMissionTime = 24;
inline constexpr int kDaylightStart = 28;
inline constexpr int kDaylightEnd = 32;
inline constexpr int kSunValue = 36;
inline constexpr int kSkyCode = 40;
inline constexpr int kWindSpeed = 42;
inline constexpr int kWindX = 44;
inline constexpr int kWindZ = 46;
inline constexpr int kWindHeading = 48;
inline constexpr int kPlayerRank = 50;         // 0-4; also picks the player's slot in the flights
inline constexpr int kSquadronMorale = 51;
inline constexpr int kTransferCount = 53;
inline constexpr int kReserveCount = 55;
inline constexpr int kPlayerSlot = 57;
inline constexpr int kHomeSlot = 59;
inline constexpr int kPlayerName = 61;
inline constexpr int kAreaFile = 121;
inline constexpr int kFlightPlan = 123;
inline constexpr int kRoster = 156;
inline constexpr int kFrontEndWords = 636;
inline constexpr int kReserve = 690;
inline constexpr int kTransfers = 930;         // reserve records 12-19
inline constexpr int kEventBudgets = 1090;
inline constexpr int kEventCandidates = 1098;
inline constexpr int kEventTargets = 1106;
inline constexpr int kEventCounter = 1114;
inline constexpr int kDestroyed = 1118;
inline constexpr int kMarkerItems = 1150;
inline constexpr int kPlacements = 1182;       // two of 26 bytes
inline constexpr int kPlacementBytes = 26;
inline constexpr int kMissionEventList = 1234;
inline constexpr int kWounded = 1306;
inline constexpr int kDead = 1706;
inline constexpr int kWorkingPlan = 2106;
inline constexpr int kWorkingRoster = 2139;
inline constexpr int kStartSet = 2619;
inline constexpr int kMissionTallies = 2631;
inline constexpr int kMissionState = 2637;
inline constexpr int kCampaignCounter = 2639;
inline constexpr int kStartSetIndex = 2641;
inline constexpr int kMissionVariant = 2643;
inline constexpr int kScore = 2645;
inline constexpr int kBestMissionCount = 2647;
inline constexpr int kMissionPage = 2649;
inline constexpr int kTransferCounter = 2651;
inline constexpr int kLastDeadIndex = 2653;
inline constexpr int kLastReturnedId = 2655;
inline constexpr int kChangedPilotId = 2657;
inline constexpr int kFallenLeaderId = 2659;
inline constexpr int kNewsText = 2661;
inline constexpr int kBattlefieldFile = 2663;
inline constexpr int kPilotNameText = 2665;
inline constexpr int kResultFlags = 2667;
inline constexpr int kEventFlags = 2675;

// What the game writes into the mission-event bookkeeping: the two kinds
// of event (their battlefield files), the most items an event counts, and
// the range of the event counter.
inline constexpr uint16_t kBudgetEventKind = 31287;
inline constexpr uint16_t kDamageEventKind = 31288;
inline constexpr uint16_t kMostEventItems = 4;
inline constexpr int32_t kLeastEventCounter = -1;
inline constexpr int32_t kMostEventCounter = 8;

// The picture and text words the screens keep at 636-688.
enum class Word : int {
    ReportPicture = 636,
    ReportPanelPicture = 638,
    SideFramePicture = 640,
    EventLogFramePicture = 642,
    OutcomeFramePicture = 644,
    ShellPicture = 650,
    RosterFramePicture = 652,
    FileFramePicture = 654,
    FilePanelPicture = 656,
    HotSpotMenuPicture = 658,
    StatusPanelPicture = 660,      // also the companion panels
    HubPicture = 662,
    PilotListFramePicture = 664,
    EventPagerFramePicture = 666,
    NewsPicture = 668,             // the shell in the event pager state
    RosterPicture = 670,           // the shell in the roster state
    MissionSetupPicture = 678,
    FurtherSetupText = 682,
    OpeningSetupText = 684,
    PilotNameBodyText = 686,
    PilotNameHeadingText = 688,
};
inline constexpr Word kPictureWords[] = {
    Word::ReportPicture,       Word::ReportPanelPicture,    Word::SideFramePicture,   Word::EventLogFramePicture,
    Word::OutcomeFramePicture, Word::ShellPicture,          Word::RosterFramePicture, Word::FileFramePicture,
    Word::FilePanelPicture,    Word::HotSpotMenuPicture,    Word::StatusPanelPicture, Word::HubPicture,
    Word::PilotListFramePicture, Word::EventPagerFramePicture, Word::NewsPicture,     Word::RosterPicture,
    Word::MissionSetupPicture};
inline constexpr Word kTextWords[] = {Word::FurtherSetupText, Word::OpeningSetupText, Word::PilotNameBodyText,
                                      Word::PilotNameHeadingText};
}  // namespace career

// Little-endian access to bytes of a record.
class ByteView {
public:
    explicit ByteView(uint8_t* at) : at_(at) {}
    uint8_t U8(int at) const { return at_[at]; }
    uint16_t U16(int at) const { return static_cast<uint16_t>(at_[at] | at_[at + 1] << 8); }
    int16_t I16(int at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(int at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
    int32_t I32(int at) const { return static_cast<int32_t>(U32(at)); }
    void SetU8(int at, uint8_t v) { at_[at] = v; }
    void SetU16(int at, uint16_t v) { at_[at] = static_cast<uint8_t>(v), at_[at + 1] = static_cast<uint8_t>(v >> 8); }
    void SetU32(int at, uint32_t v) { SetU16(at, static_cast<uint16_t>(v)), SetU16(at + 2, static_cast<uint16_t>(v >> 16)); }
    uint8_t* Data() const { return at_; }

protected:
    uint8_t* at_;
};

// A 20-byte pilot record inside the career record.
class PilotRecord : public ByteView {
public:
    using ByteView::ByteView;
    uint16_t Name() const { return U16(0); }
    void SetName(uint16_t v) { SetU16(0, v); }
    uint8_t Skill() const { return U8(2); }                 // 0-15
    void SetSkill(uint8_t v) { SetU8(2, v); }
    uint8_t Tactics() const { return U8(4); }               // bits 0-1
    void SetTactics(uint8_t v) { SetU8(4, v); }
    int16_t Morale() const { return I16(5); }               // 0-255
    void SetMorale(int16_t v) { SetU16(5, static_cast<uint16_t>(v)); }
    uint8_t WingmanTactic() const { return U8(7); }         // 0-7; the screens' choice
    void SetWingmanTactic(uint8_t v) { SetU8(7, v); }
    uint16_t Word8() const { return U16(8); }                // 999 in the defaults
    int16_t KillCount() const { return I16(10); }           // the score counter
    void SetKillCount(int16_t v) { SetU16(10, static_cast<uint16_t>(v)); }
    int16_t Days() const { return I16(12); }                // -1 dead
    void SetDays(int16_t v) { SetU16(12, static_cast<uint16_t>(v)); }
    uint8_t Crew(int i) const;                              // 0-5: appearance bytes 14-19
    void SetCrew(int i, uint8_t v);
};

// The 33-byte flight plan (and its working copy).
class FlightPlanBlock : public ByteView {
public:
    using ByteView::ByteView;
    int32_t Available() const { return I32(0); }
    void SetAvailable(int32_t v) { SetU32(0, static_cast<uint32_t>(v)); }
    int32_t Assigned() const { return I32(4); }
    void SetAssigned(int32_t v) { SetU32(4, static_cast<uint32_t>(v)); }
    int16_t FlightCount(int flight) const;
    void SetFlightCount(int flight, int16_t v);
    int16_t FormationType(int flight) const;              // the screens' `FormationTable` entry
    void SetFormationType(int flight, int16_t v);
    int16_t SquadronFormation() const { return I16(24); }  // the screens' `ArrangementTable` entry
    void SetSquadronFormation(int16_t v) { SetU16(24, static_cast<uint16_t>(v)); }
    uint8_t LeaderTactic(int flight) const;
    void SetLeaderTactic(int flight, uint8_t v);
    int16_t PilotsPerFlight() const { return I16(30); }    // G: slot = G x flight + place
    void SetPilotsPerFlight(int16_t v) { SetU16(30, static_cast<uint16_t>(v)); }
    uint8_t AircraftType() const { return U8(32); }
    void SetAircraftType(uint8_t v) { SetU8(32, v); }
};

// A 6-byte mission event.
class MissionEvent : public ByteView {
public:
    using ByteView::ByteView;
    uint16_t Uid() const { return U16(0); }
    uint16_t Kind() const { return U16(2); }
    uint16_t Parameter() const { return U16(4); }
    void Set(uint16_t uid, uint16_t kind, uint16_t parameter) { SetU16(0, uid), SetU16(2, kind), SetU16(4, parameter); }
};

class CareerRecord {
public:
    // Copies a record of any size 4-2679 (`available` bytes handed over)
    // into the full layout; fills the rest with zeros and sets the default
    // placement positions when the first is unset.
    static void CopyFrom(CareerRecord& destination, const uint8_t* source, size_t available);
    // Makes a mission table entry current and places the player.
    static void SetMission(CareerRecord& record, const MissionEntry* entry);

    ByteView Bytes() { return ByteView(bytes_); }
    const uint8_t* Data() const { return bytes_; }
    uint8_t* Data() { return bytes_; }

    int32_t Size() const { return View().I32(career::kSize); }
    uint16_t PreviewVideo() const { return View().U16(career::kPreviewVideo); }
    uint16_t CampaignPicture() const { return View().U16(career::kCampaignPicture); }
    // The mission references; a handle that names no entry reads as none.
    const MissionEntry* CurrentMission() const { return MissionOf(career::kCurrentMission); }
    void SetCurrentMission(const MissionEntry* entry) { SetMissionOf(career::kCurrentMission, entry); }
    const MissionEntry* ProposedMission() const { return MissionOf(career::kProposedMission); }
    void SetProposedMission(const MissionEntry* entry) { SetMissionOf(career::kProposedMission, entry); }

    uint16_t BaseUid() const { return View().U16(career::kBaseUid); }
    uint16_t HomePoint() const { return View().U16(career::kHomePoint); }
    int32_t MissionDate() const { return View().I32(career::kMissionDate); }
    int32_t MissionTime() const { return View().I32(career::kMissionTime); }
    int32_t DaylightStart() const { return View().I32(career::kDaylightStart); }
    int32_t DaylightEnd() const { return View().I32(career::kDaylightEnd); }
    int32_t SunValue() const { return View().I32(career::kSunValue); }
    int16_t SkyCode() const { return View().I16(career::kSkyCode); }
    int16_t WindSpeed() const { return View().I16(career::kWindSpeed); }
    int16_t WindX() const { return View().I16(career::kWindX); }
    int16_t WindZ() const { return View().I16(career::kWindZ); }
    uint16_t WindHeading() const { return View().U16(career::kWindHeading); }
    // The same word: the mission's heading, the take-off heading of aircraft
    // that start on the ground.
    uint16_t MissionHeading() const { return View().U16(career::kWindHeading); }
    uint8_t Rank() const { return View().U8(career::kPlayerRank); }
    int16_t SquadronMorale() const { return View().I16(career::kSquadronMorale); }
    int16_t TransferCount() const { return View().I16(career::kTransferCount); }
    int16_t ReserveCount() const { return View().I16(career::kReserveCount); }
    int16_t PlayerSlot() const { return View().I16(career::kPlayerSlot); }
    int16_t HomeSlot() const { return View().I16(career::kHomeSlot); }
    char* PlayerName() { return reinterpret_cast<char*>(bytes_ + career::kPlayerName); }
    uint16_t AreaFile() const { return View().U16(career::kAreaFile); }
    uint16_t Word(career::Word w) const { return View().U16(static_cast<int>(w)); }

    FlightPlanBlock FlightPlan() { return FlightPlanBlock(bytes_ + career::kFlightPlan); }
    FlightPlanBlock WorkingFlightPlan() { return FlightPlanBlock(bytes_ + career::kWorkingPlan); }
    // Indexed records: an index outside its list is fatal.
    PilotRecord Roster(int slot);
    PilotRecord WorkingRoster(int slot);
    PilotRecord Reserve(int i);        // 0-19
    PilotRecord ReservePool(int i);    // 0-11
    PilotRecord TransferPool(int i);   // 0-7
    PilotRecord Wounded(int i);
    PilotRecord Dead(int i);
    MissionEvent Event(int i);
    uint16_t DestroyedTarget(int i) const;
    void SetDestroyedTarget(int i, uint16_t uid);
    uint16_t MarkerItem(int i) const;
    uint16_t EventCandidate(int i) const;
    uint16_t EventTarget(int i) const;
    int32_t EventBudget(int i) const;
    int32_t EventCounter() const { return View().I32(career::kEventCounter); }
    uint16_t PlacementUid(int k) const;
    int32_t PlacementX(int k) const;
    int32_t PlacementY(int k) const;
    int32_t PlacementZ(int k) const;

    uint16_t StartSetWord(int i) const;             // 0-5
    uint16_t MissionTarget(int i) const;            // 0-4: the start set's UIDs
    int32_t MissionTally(int k) const;              // 0: count, 1: sum
    int16_t CampaignCounter() const { return View().I16(career::kCampaignCounter); }
    int16_t StartSetIndex() const { return View().I16(career::kStartSetIndex); }
    int16_t MissionVariant() const { return View().I16(career::kMissionVariant); }
    uint16_t Score() const { return View().U16(career::kScore); }
    int16_t BestMissionCount() const { return View().I16(career::kBestMissionCount); }
    int16_t MissionPage() const { return View().I16(career::kMissionPage); }
    int16_t TransferCounter() const { return View().I16(career::kTransferCounter); }
    int16_t LastDeadIndex() const { return View().I16(career::kLastDeadIndex); }
    int16_t LastReturnedId() const { return View().I16(career::kLastReturnedId); }
    int16_t ChangedPilotId() const { return View().I16(career::kChangedPilotId); }
    int16_t FallenLeaderId() const { return View().I16(career::kFallenLeaderId); }
    uint16_t NewsText() const { return View().U16(career::kNewsText); }
    uint16_t BattlefieldFile() const { return View().U16(career::kBattlefieldFile); }
    uint16_t PilotNameText() const { return View().U16(career::kPilotNameText); }

    // Writers of the fields the program sets as a whole.
    void SetI16(int at, int16_t v) { Bytes().SetU16(at, static_cast<uint16_t>(v)); }
    void SetU16(int at, uint16_t v) { Bytes().SetU16(at, v); }
    void SetI32(int at, int32_t v) { Bytes().SetU32(at, static_cast<uint32_t>(v)); }
    void SetU8(int at, uint8_t v) { Bytes().SetU8(at, v); }

private:
    ByteView View() const { return ByteView(const_cast<uint8_t*>(bytes_)); }
    const MissionEntry* MissionOf(int at) const;
    void SetMissionOf(int at, const MissionEntry* entry);
    PilotRecord PilotAt(int base, int i, int count);

    uint8_t bytes_[kCareerBytes] = {};
};

// The live record with its kept copy behind it, the flight screens' flag
// byte (the local map's visited byte) before it, and the game mode byte.
struct CareerState {
    uint8_t localMapVisited;
    CareerRecord live;
    CareerRecord snapshot;   // `CareerSnapshot`
};
extern CareerState g_Career;
extern uint8_t g_GameMode;   // 0-3 campaigns, 4 demonstration, 5 quick mission, 6 multiplayer

inline constexpr int kDemonstrationMode = 4;
inline constexpr int kQuickMissionMode = 5;
inline constexpr int kMultiplayerMode = 6;
inline constexpr int kDefaultRecordModes = 7;

// The default record of a game mode (0-6); fatal outside.
const uint8_t* DefaultCareerRecord(int mode);

inline constexpr char kCareerLocation[] = "C:bfields\\career.cpp";
inline constexpr int kCareerSizeLine = 112;
inline constexpr int kCareerSlotLine = 168;
inline constexpr int kCareerMissionLine = 170;
inline constexpr int kCareerIndexLine = 205;
inline constexpr int kCareerModeLine = 231;

// The program's data, generated from data/campaign/career*.txt: the five
// default records A-E and the seven references by game mode.
extern const uint8_t* const g_DefaultCareerRecords[kDefaultRecordModes];
