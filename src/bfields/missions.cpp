// The accessors of the campaign mission tables.
#include "bfields/missions.h"

#include "general/doserror.h"

namespace {

[[noreturn]] void Refuse(int line) { FatalLine(kMissionsLocation, line); }

bool Inside(int i, int count) { return i >= 0 && i < count; }

}  // namespace

int CampaignSteps(int mode) {
    switch (mode) {
    case 0: return kMode0Steps;
    case 1: return kMode1Pointers;
    case 2: return kMode2Pointers;
    case 3: return kMode3Pointers;
    default: Refuse(kMissionModeLine);
    }
}

const MissionEntry& MissionFor(int mode, int step, int choice) {
    if (!Inside(step, CampaignSteps(mode))) Refuse(kMissionStepLine);
    if (mode == 0) {
        if (!Inside(choice, kMode0Choices)) Refuse(kMissionChoiceLine);
        return *g_Mode0Table[kMode0Choices * step + choice];
    }
    // The other campaigns offer one mission a step; their variant is not a
    // column of the table.
    switch (mode) {
    case 1: return *g_Mode1Table[step];
    case 2: return *g_Mode2Table[step];
    default: return *g_Mode3Table[step];
    }
}

const MissionEntry& QuickMission(int n) {
    if (!Inside(n, kQuickMissions)) Refuse(kQuickMissionLine);
    return *g_QuickTable[n];
}

const MissionEntry& MultiplayerMission(int n) {
    if (!Inside(n, kMultiplayerMissions)) Refuse(kMultiplayerLine);
    return *g_MultiplayerTable[n];
}

const MissionEntry* MissionPage(int branch, int page, int slot) {
    if (!Inside(branch, kPageBranches) || !Inside(page, kMissionPages) || !Inside(slot, kMissionPageSlots))
        Refuse(kMissionPageLine);
    return g_MissionPageTable[branch][page][slot];
}

int MissionEntryCount() { return g_MissionEntryCount; }

const MissionEntry& MissionEntryAt(int index) {
    if (!Inside(index, g_MissionEntryCount)) Refuse(kMissionEntryLine);
    return g_MissionEntries[index];
}

int MissionEntryIndex(const MissionEntry* entry) {
    for (int i = 0; i < g_MissionEntryCount; ++i)
        if (entry == &g_MissionEntries[i]) return i;
    return -1;
}
