// The rules a campaign's next mission brings by its date (seconds of game
// time from 1 January 1901; the calendar dates beside them).
#include "screens/shell/flowtabs.h"

#include "bfields/flags.h"

namespace {
using A = DatedAction;
constexpr int32_t E(EventFlag f) { return static_cast<int32_t>(f); }
}  // namespace

const DatedRule g_DatedRules[] = {
    // The spring offensive of the first campaign.
    {0, 515721600, false, A::Event, E(EventFlag::SpringOffensive), 0, 0},   // 6 May 1917
    {0, 516240000, false, A::Event, E(EventFlag::SpringOffensive), 0, 0},   // 12 May 1917
    {0, 517276800, false, A::Event, E(EventFlag::SpringOffensive), 0, 0},   // 24 May 1917
    // The second campaign's tallies and its move to the new front.
    {1, 548467200, false, A::Tally, 6, E(EventFlag::MayTallyMet), E(EventFlag::MayTallyShort)},      // 20 May 1918
    {1, 551577600, false, A::Tally, 13, E(EventFlag::JuneTallyMet), E(EventFlag::JuneTallyShort)},   // 25 June 1918
    {1, 558403200, false, A::Variant, 1, 0, 0},                                                       // 12 September 1918
    {1, 558403200, false, A::Bases, 3161, 2551, 0},
    {1, 558403200, false, A::Battlefield, 28355, 0, 0},
    {1, 558403200, false, A::Aircraft, 5, 0, 0},
    {1, 558576000, false, A::Battlefield, 28356, 0, 0},                                               // 14 September 1918
    {1, 559094400, false, A::Battlefield, 28357, 0, 0},                                               // 20 September 1918
    {1, 561945600, false, A::Battlefield, 28358, 0, 0},                                               // 23 October 1918
    {1, 560131200, false, A::Tally, 20, E(EventFlag::OctoberTallyMet), E(EventFlag::OctoberTallyShort)},   // 2 October 1918
    // The third campaign: the offensive of March 1918 and the mission of 25 April.
    {2, 543715200, true, A::Variant, 1, 0, 0},                                                        // 26 March 1918 on
    {2, 543888000, true, A::Bases, 3186, 2572, 0},                                                    // 28 March 1918 on
    {2, 543283200, false, A::Tally, 10, E(EventFlag::MarchTallyMet), E(EventFlag::MarchTallyShort)},   // 21 March 1918
    {2, 543542400, false, A::Battlefield, 28351, 0, 0},                                               // 24 March 1918
    {2, 543888000, false, A::Battlefield, 28352, 0, 0},                                               // 28 March 1918
    {2, 545961600, false, A::Battlefield, 28353, 0, 0},                                               // 21 April 1918
    {2, 543888000, false, A::Tally, 20, E(EventFlag::LateMarchTallyMet), E(EventFlag::LateMarchTallyShort)},
    {2, 544320000, false, A::Tally, 30, E(EventFlag::AprilTallyMet), E(EventFlag::AprilTallyShort)},   // 2 April 1918
    {2, 546307200, false, A::AprilChoice, 27000, 0, 0},                                               // 25 April 1918
};
const int g_DatedRuleCount = sizeof g_DatedRules / sizeof g_DatedRules[0];
