// The combat report: the root sheet after a flight. Its factory is where a
// flight becomes part of the career: the kills are counted, the result
// flags of the flight set, the squadron's morale averaged, the roster after
// the flight taken over, the player returned to his home slot, a wounded
// player's missed step applied, the dead and wounded replaced and a tune
// chosen. The sheet then shows the player's name and kills beside the
// event log frame, whose panel slides in at once.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "hardware/miles.h"
#include "screens/reports/rframes.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace report {
using rframes::kFramePlace;
// The state byte: what the event log frame asked for.
using rframes::kContinue;
using rframes::kOpenPanel;
using rframes::kHandled;
using ::kRedrawParent;

inline constexpr uint16_t kTotalKillsText = 1823;
inline constexpr uint16_t kFlightKillsText = 1824;
// The targets on the ground the player destroyed in the flight, a line of
// their own above the name: a balloon is no kill.
inline constexpr uint16_t kFlightTargetsText = 0x0750;
inline constexpr uint16_t kKillsFont = 0x6607;
inline constexpr uint16_t kNameStyle = 0x8054;
inline constexpr uint16_t kKillsStyle = 0x8044;

inline constexpr int32_t kChanceTune = 0x7314;   // played one report in three when no rule holds
inline constexpr int32_t kNoTune = 0;
// A wounded player misses the next step when it comes within two days.
inline constexpr int32_t kWoundWindow = 172800;
}  // namespace report

class CombatReportSheet : public ReportSheet {
public:
    CombatReportSheet();

    static int32_t DrawPlayerName(Sheet* sheet, UiElement* element);
    static int32_t DrawTotalKills(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightKills(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightTargets(Sheet* sheet, UiElement* element);

    int16_t flightKills = 0;
    int32_t flightTargets = 0;

private:
    // Continue runs the campaign flow.
    bool FrameClosed(uint8_t value) override;
};

// Applies the flight just flown to the career (once) and builds the report.
// The end of a flight and the result-reset sheet switch the root to it.
Sheet* NewCombatReportSheet();

// What continue leads to: the campaign flow (RunCampaignFlow), which the
// report runs when its frame closes with continue; tests put their own in
// its place.
extern void (*g_CampaignFlow)(CombatReportSheet* report);

// The flight's changes to the career, steps of the factory (each once).
void ApplyFlightResults(CombatReportSheet* report);
// The tune of the report by the result flags, score and rank; when no rule
// holds, `random` (a draw of the generator) decides the chance tune.
int32_t ChooseReportTune(uint16_t random);
