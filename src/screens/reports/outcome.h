// The mission outcome sheet and the report sheets of its family. A family
// sheet pairs a side frame, whose buttons write the sheet's state byte and
// close it, with a companion panel that slides in beside it: the state byte
// 6 asks the per-frame panel step to open the panel (or, with one shown,
// to slide it out and open a fresh one once it has closed). The mission
// outcome sheet follows a flight that ended the career's run: the player
// ends the career or flies the mission again from the career as it was
// before the flight.
#pragma once
#include <cstdint>

#include "bfields/career.h"
#include "graphics/wrapper.h"
#include "screens/reports/rframes.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace outcome {
inline constexpr VirtualPoint kFramePlace = {20680, 0};
using rframes::kOpenPanel;
inline constexpr uint8_t kIdle = 0;
using rframes::kEnd;
using rframes::kContinue;
inline constexpr uint16_t kNameStyle = 0x8054;
}  // namespace outcome

// The family: the state byte and the side frame beside the companion.
class ReportFamilySheet : public CompanionSheet {
public:
    uint8_t state = outcome::kOpenPanel;   // taken unsigned
    Sheet* frame = nullptr;

protected:
    // The base's set-up: the screen record's window, state 6, no panel.
    void InitFamily(int16_t picture);
    // The side frame built and queued: after the panel when one exists.
    void OpenFrame(FrameFactory factory);
    // The per-frame step with the family's panel factory.
    void PanelStep(UiElement* area, SheetFactory panel);
    // The frame half of the child-closed handler ends here: a frame built
    // again (state 6) is queued; then the panel half.
    void FinishChildClosed(Sheet* closed, FrameFactory factory);

    friend void OpenCompanionPanel(ReportFamilySheet* sheet, SheetFactory factory);
};

// The opening part of the panel step on its own, whatever the state byte.
void OpenCompanionPanel(ReportFamilySheet* sheet, SheetFactory factory);

class MissionOutcomeSheet : public ReportFamilySheet {
public:
    MissionOutcomeSheet();

    static int32_t DrawPilotName(Sheet* sheet, UiElement* element);
    static int32_t SlidePanelStep(Sheet* sheet, UiElement* element);
    void OnChildClosed(Sheet* closed);
};

Sheet* NewMissionOutcomeSheet();

// The continue: the kept career copy restored and its current mission set
// up again; the root the campaign goes on with.
SheetFactory ContinueFromKeptCareer();

// A start set drawn for the career's mission: its index from one draw of
// the generator, and the set itself.
void DrawCareerStartSet(CareerRecord& career, const MissionEntry& mission);
