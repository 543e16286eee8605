// A flight prepared as the quick missions prepare one (game mode 5, mode
// 5's default record, a quick-mission entry, the mission preparation, the
// player's slot and an undamaged world), or a campaign's mission at the
// career's counter from the game mode's default record. Either starts the
// shared random generator from its state at load, so a flight goes the same
// whatever flew or drew before it (a test run in any order, each mission
// of a run of several). No GoogleTest here: flyrun uses it too.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bfields/career.h"
#include "bfields/missions.h"
#include "bfields/savegame.h"
#include "general/maths.h"
#include "screens/setup/quickmis.h"
#include "screens/shell/uigen.h"

namespace testflight {

inline void CopyDefaultRecord(int mode) {
    const uint8_t* record = DefaultCareerRecord(mode);
    const auto size = static_cast<size_t>(record[0] | record[1] << 8 | record[2] << 16 |
                                          static_cast<uint32_t>(record[3]) << 24);
    CareerRecord::CopyFrom(g_Career.live, record, size);
}

// The scenario list's and the mission list's steps for a scenario (the
// first of the entry's half when -1: 0, or 2 for the other side), then
// StartQuickMission's for a quick-mission entry, without their sheets.
inline void PrepareQuickFlight(int entry, int scenario = -1) {
    g_GameMode = kQuickMissionMode;
    CopyDefaultRecord(kQuickMissionMode);
    CareerRecord& career = g_Career.live;
    if (scenario < 0) scenario = entry < quickmis::kHalfMissions ? 0 : 2;
    career.SetU8(quickmis::kScenarioByte, static_cast<uint8_t>(scenario));
    const ScenarioSide& side = SideOfScenario(scenario);
    career.SetU16(career::kBaseUid, side.baseUid);
    career.SetU16(career::kHomePoint, side.homePoint);
    for (int i = 0; i < 3; ++i) career.SetU16(quickmis::kSidePictures + 2 * i, side.pictures[i]);
    CareerRecord::SetMission(career, &QuickMission(entry));
    PrepareMission();
    const int16_t slot = career.CurrentMission()->description == quickmis::kSecondSlotDescription ? 1 : 0;
    career.SetI16(career::kPlayerSlot, slot);
    career.SetI16(career::kHomeSlot, slot);
    ResetDeadWorld(g_DeadWorld);
    g_Maths.RestoreRandomTable();
}

// A campaign's mission at the career's counter, from the game mode's own
// default record; a step and choice other than -1 replace the record's own.
inline void PrepareCampaignFlight(int mode, int step = -1, int choice = -1) {
    g_GameMode = static_cast<uint8_t>(mode);
    CopyDefaultRecord(mode);
    CareerRecord& career = g_Career.live;
    if (step >= 0) career.SetI16(career::kCampaignCounter, static_cast<int16_t>(step));
    if (choice >= 0) career.SetI16(career::kMissionVariant, static_cast<int16_t>(choice));
    CareerRecord::SetMission(career, &CampaignMission(mode, career.CampaignCounter(), career.MissionVariant()));
    PrepareMission();
    ResetDeadWorld(g_DeadWorld);
    g_Maths.RestoreRandomTable();
}

}  // namespace testflight
