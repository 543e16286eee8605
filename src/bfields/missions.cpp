// The accessors of the campaign mission tables.
#include "bfields/missions.h"

#include "general/doserror.h"

namespace {

// Every check below calls this on a bad index, so no accessor returns anything for an index out of
// range; the line constant tells which check refused.
[[noreturn]] void Refuse(int line) { FatalLine(kMissionsLocation, line); }

bool Inside(int i, int count) { return i >= 0 && i < count; }

// The built-in set leaves its entry count at 0; while it is in use, EntryCount reads
// g_MissionEntryCount instead.
const MissionTableSet kProgramTables = {
    g_MissionEntries, 0, {g_Mode0Table, g_Mode1Table, g_Mode2Table, g_Mode3Table},
    {kMode0Pointers, kMode1Pointers, kMode2Pointers, kMode3Pointers}};
const MissionTableSet* g_Installed = nullptr;

// The entry count of the program's own set is only known at run time.
const MissionEntry* Entries() { return g_Installed ? g_Installed->entries : g_MissionEntries; }
int EntryCount() { return g_Installed ? g_Installed->entryCount : g_MissionEntryCount; }
const MissionTableSet& Tables() { return g_Installed ? *g_Installed : kProgramTables; }

}  // namespace

// A set given here redirects Entries, EntryCount and Tables, and nullptr returns them to the
// built-in set; the quick, multiplayer and page tables are read directly and do not follow it.
void InstallMissionTables(const MissionTableSet* set) { g_Installed = set; }

int CampaignSteps(int mode) {
    if (!Inside(mode, kCampaignModes)) Refuse(kMissionModeLine);
    const int n = Tables().pointers[mode];
    // Mode 0 holds kMode0Choices pointers per step, so its count is divided: with, say, 3 choices,
    // 12 pointers make 4 steps.
    return mode == 0 ? n / kMode0Choices : n;
}

const MissionEntry& MissionFor(int mode, int step, int choice) {
    // CampaignSteps refuses a bad mode itself, so the mode needs no check of its own here.
    if (!Inside(step, CampaignSteps(mode))) Refuse(kMissionStepLine);
    if (mode == 0) {
        if (!Inside(choice, kMode0Choices)) Refuse(kMissionChoiceLine);
        // Rows by step: with 3 choices, step 2 choice 1 is pointer 2 * 3 + 1 = 7.
        return *Tables().campaigns[0][kMode0Choices * step + choice];
    }
    // The other campaigns offer one mission a step; their variant is not a
    // column of the table.
    return *Tables().campaigns[mode][step];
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

int MissionEntryCount() { return EntryCount(); }

const MissionEntry& MissionEntryAt(int index) {
    if (!Inside(index, EntryCount())) Refuse(kMissionEntryLine);
    return Entries()[index];
}

// Matches by address within the current set, so a copy, or an entry of a set no longer installed,
// gives -1.
int MissionEntryIndex(const MissionEntry* entry) {
    const MissionEntry* all = Entries();
    for (int i = 0; i < EntryCount(); ++i)
        if (entry == &all[i]) return i;
    return -1;
}
