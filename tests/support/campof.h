// The campaign a demo battlefield belongs to, and the set-up the game gives
// a campaign's mission before it loads it, for the harnesses and tests
// that load one battlefield by number.
#pragma once
#include <cstdint>

#include "bfields/career.h"
#include "bfields/missions.h"

namespace testsim {

// The campaign whose mission table flies a battlefield: one of campaigns
// 2-4 (game modes 1-3), or 0 (the first campaign's, the quick missions'
// and the tests' own). Its career record names the area file whose items
// the battlefield refers to.
inline int CampaignOf(uint16_t battlefield) {
    for (int mode = 1; mode < kCampaignModes; ++mode)
        for (int step = 0; step < CampaignSteps(mode); ++step)
            if (MissionFor(mode, step, 0).battlefield == battlefield) return mode;
    return 0;
}

// What the game sets up before it loads a campaign's mission: the game mode
// and that campaign's new career record (its squadron, aircraft type and
// area file). Returns the area file to load before the battlefield.
inline uint16_t UseCampaignOf(uint16_t battlefield) {
    const int mode = CampaignOf(battlefield);
    g_GameMode = static_cast<uint8_t>(mode);
    CareerRecord::CopyFrom(g_Career.live, DefaultCareerRecord(mode), kCareerBytes);
    return g_Career.live.AreaFile();
}

}  // namespace testsim
