// The campaign end sheet.
#include "screens/reports/campend.h"

#include "bfields/career.h"
#include "bfields/flags.h"
#include "screens/reports/rframes.h"
#include "screens/shell/video.h"
#include "ui/uitools.h"

namespace {
using namespace campend;

// Pictures and messages by game mode: the good end, then the other.
struct EndRow {
    int16_t goodPicture;
    uint16_t goodMessage;
    int16_t otherPicture;
    uint16_t otherMessage;
};
// One row per game mode 0 to 3; any other mode falls back to the last row, whose good and other
// halves are the same.
constexpr EndRow kEnds[] = {
    {25998, 1517, 25999, 1518},
    {26014, 1554, 26013, 1555},
    {26008, 1498, 26009, 1499},
    {25998, 2, 25998, 2},
};
constexpr int kEndModes = 4;

// The score counter of the player's own roster entry.
int16_t PlayerScore() {
    CareerRecord& career = g_Career.live;
    return career.Roster(career.PlayerSlot()).KillCount();
}
}  // namespace

// Mode 0's score picks only the picture and message, and byMode stays true, so its campaign video
// always plays. Modes 1 and 2 set byMode to the same result as good, so a poor end plays the
// career's video instead. Any other mode ends good.
CampaignEnd CampaignEndOf(int mode) {
    bool good = true;
    bool byMode = true;
    switch (mode) {
    case 0: good = PlayerScore() >= kScoreMode0; break;
    case 1: good = byMode = PlayerScore() >= kScoreMode1; break;
    case 2: good = byMode = TestResultFlag(g_Career.live, ResultFlag::TargetsAllDestroyed); break;
    default: break;
    }
    // A mode out of range, for example 7 or -1, takes index kEndModes - 1, that is 3.
    const EndRow& row = kEnds[mode >= 0 && mode < kEndModes ? mode : kEndModes - 1];
    return good ? CampaignEnd{row.goodPicture, row.goodMessage, byMode}
                : CampaignEnd{row.otherPicture, row.otherMessage, byMode};
}

CampaignEndSheet::CampaignEndSheet() : ReportSheet(NewMessageFrame, NewMessagePanel) {
    const CampaignEnd end = CampaignEndOf(g_GameMode);
    g_Career.live.SetU16(career::kNewsText, end.message);
    backgroundPicture = end.picture;
    OpenFirstFrame();
    AddCompanionArea();
}

Sheet* NewCampaignEndSheet() { return new CampaignEndSheet; }

bool CampaignEndSheet::FrameClosed(uint8_t value) {
    if (value != kEnd) return false;
    // The end is worked out again from the career as it stands now, not kept from the constructor.
    SwitchRoot(CampaignEndOf(g_GameMode).byMode ? EndVideoByMode : EndVideoByResult);
    return true;
}
