// The mission's battlefield files, handed out one by one by the mission
// events: the area file, then the mission's own file.
#include "bfields/career.h"
#include "bfields/persons.h"
#include "H/wrap.h"
#include "general/comms.h"
#include "text/textref.h"

inline constexpr uint16_t kMarkerAreaDone = 0x100;
inline constexpr uint16_t kMarkerEnd = 0xFF00;

// The flight log's description texts.
inline constexpr TextRef kEventFirstTexts = 0x2202;
inline constexpr TextRef kEventSecondTexts = 0x2300;
inline constexpr TextRef kObjectiveTexts = 0x2A01;
inline constexpr TextRef kFurtherTexts = 0x2A00;
inline constexpr int32_t kPairedTexts = 9;
inline constexpr int32_t kObjectiveEnd = 26;

void BattleField::LoadMissionBattlefields(SectorGrid* g) {
    groundUnitLog = nullptr;
    groundTargetLog = nullptr;
    g_CommsObject.MissionLoadStart();
    Reset();
    uint16_t marker = 0;
    do {
        uint16_t file = NextBattlefieldFile(&marker);
        if (file != 0) LoadFile(g, file);
    } while (marker != kMarkerEnd);
    if (Unresolved()) BattlefieldFatal(bfline::kUnresolvedMission);
}

// The communications object never joins a multiplayer game, so the file
// numbers always come from this machine's own mission events.
uint16_t BattleField::NextBattlefieldFile(uint16_t* marker) { return MissionEventMachine(marker); }


// Every game mode takes the same two steps here; game mode 3's event files,
// target markers and placements come with the mission events. The dead-world
// data of a saved game is applied between the two files once saved games
// carry it.
uint16_t BattleField::MissionEventMachine(uint16_t* marker) {
    if (*marker < kMarkerAreaDone) {
        *marker = kMarkerAreaDone;
        return g_Career.live.AreaFile();
    }
    *marker = kMarkerEnd;
    return g_Career.live.BattlefieldFile();
}

// Texts 0-8 give both descriptions of the head entry, the others its first.
void BattleField::EventText(int32_t n) {
    FlightLogEntry* head = flightLog;
    if (head == nullptr || g_TextManager == nullptr) return;
    if (n < kPairedTexts) {
        head->firstText = g_TextManager->ListRef(kEventFirstTexts, n);
        head->secondText = g_TextManager->ListRef(kEventSecondTexts, n);
    } else if (n < kObjectiveEnd) {
        head->firstText = g_TextManager->ListRef(kObjectiveTexts, n - kPairedTexts);
    } else {
        head->firstText = g_TextManager->ListRef(kFurtherTexts, wrap::Sub32(n, kObjectiveEnd));
    }
}
