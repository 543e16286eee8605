// The mission outcome sheet: after a flight that ended the career's run,
// the player ends the career or flies the mission again from the career as
// it was before the flight.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "screens/reports/rframes.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace outcome {
using rframes::kOpenPanel;
using rframes::kEnd;
using rframes::kContinue;
inline constexpr uint16_t kNameStyle = 0x8054;
}  // namespace outcome

class MissionOutcomeSheet : public ReportSheet {
public:
    MissionOutcomeSheet();

    static int32_t DrawPilotName(Sheet* sheet, UiElement* element);

private:
    // End plays the end video by the result; continue flies the mission again.
    bool FrameClosed(uint8_t value) override;
};

Sheet* NewMissionOutcomeSheet();

// The continue: the kept career copy restored and its current mission set
// up again; the root the campaign goes on with.
SheetFactory ContinueFromKeptCareer();
