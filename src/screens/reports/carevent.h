// The career event sheet: the one piece of news the player is told after a
// flight, a full-screen picture and a text chosen from the result flags by
// game mode. It hosts the career news frame with its continue and the
// career news panel that slides in beside it with the text; continue goes
// back into the front end of the campaign, or to the title after a quick
// mission.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "screens/reports/rframes.h"
#include "ui/forms.h"

class CareerRecord;

namespace carevent {
using rframes::kFramePlace;
using rframes::kContinue;
using rframes::kOpenPanel;
using rframes::kHandled;
// The quick missions' picture by aircraft type.
inline constexpr int16_t kQuickPictureTwoSeat = 25998;
inline constexpr int16_t kQuickPictureOther = 26008;
}  // namespace carevent

class CareerEventSheet : public ReportSheet {
public:
    CareerEventSheet();

private:
    // Continue goes back into the front end.
    bool FrameClosed(uint8_t value) override;
};

Sheet* NewCareerEventSheet();

// The picture and news text of the game mode's list for the career's
// result flags; false (nothing changed) when no flag of the list is set
// or the mode has no list.
struct CareerEventChoice {
    int16_t picture;
    uint16_t text;
};
bool ChooseCareerEvent(CareerRecord& career, int mode, CareerEventChoice& choice);
