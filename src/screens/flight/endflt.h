// The end of a flight: grades the flight just flown in the career's result
// flags by game mode, mission type and the way it ended, and builds the
// screen that follows it (the combat report, the career event sheet, the
// title or the multiplayer sheet). Also the result-reset sheet, the shell's
// way to the combat report without a flight.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "ui/forms.h"

class CareerRecord;

namespace endflt {
// The second end code that the grading knows.
inline constexpr int32_t kSecondCodeFourteen = 14;

// Mission types (the mission entry's description word) that are graded.
inline constexpr uint16_t kQuickRatioType = 604;
inline constexpr uint16_t kQuickGradeType = 602;
inline constexpr uint16_t kEndCodeType = 1297;
inline constexpr uint16_t kSpecialType = 12051;
inline constexpr uint16_t kCleanEndType = 1513;
inline constexpr uint16_t kRatioType = 1512;
inline constexpr uint16_t kGradeType = 1509;

// The aircraft a lost-aircraft rule takes from the squadron.
inline constexpr int32_t kAircraftLost = 2;

// The grading ratio's band limits (the quotient times 256).
inline constexpr int64_t kBand2From = 8000;
inline constexpr int64_t kBand3From = 15000;
inline constexpr int64_t kBand4From = 30000;

// The result-reset sheet: the way on (the hot spot) and the way back on
// plates in the band along the top, what the sheet does written on the
// board beneath.
inline constexpr int16_t kResetPicture = 0x6521;
inline constexpr int16_t kResetSpotX = 18120;
inline constexpr int16_t kResetSpotY = 1240;
inline constexpr int16_t kResetSpotW = 2600;
inline constexpr int16_t kResetSpotH = 2720;
inline constexpr int16_t kResetBackX = 21360;
inline constexpr uint8_t kResetOutlineColour = 4;
inline constexpr uint16_t kResetSkipLabel = 0x1A90;
inline constexpr uint16_t kResetHeading = 0x1A91;
inline constexpr uint16_t kResetText = 0x1A92;
inline constexpr int32_t kResetBonus = 4000;
inline constexpr int32_t kScoreLimit = 65536;   // the bonus is added only below it
}  // namespace endflt

// The screen that follows a flight, by case; an index of g_NextRoots.
enum class NextRoot : uint8_t { Title, CombatReport, CareerEvent, Multiplayer };
inline constexpr int kNextRoots = 4;

// The factory of each case. An empty entry builds nothing: the flight is
// graded and the run ends after the frame.
extern SheetFactory g_NextRoots[kNextRoots];

// What the flight left behind, as the grading reads it.
struct FlightEnd {
    int mode;                // the game mode byte
    uint16_t missionType;    // 0 when no mission is current
    int32_t reason;          // `EndReason`
    int32_t secondCode;      // the second end code
    bool flew = true;        // the player's aircraft left the ground
    bool workDone = true;    // the player's route led home at the end (the mission's work done)
};

// Notes, before the flight's world goes, whether the player's route led
// home at the end: its flight's route point was the landing over home, or
// none was left. A landing at home before that is not the return of a
// finished mission. The flight sheet calls it as it closes.
void NoteTheRouteAtTheEnd();

// The flight's end as the globals and the career record hold it now. A
// landing at home (end reason 11) with the work undone ends as the mission's
// own end over home with its work undone does (end reason 2).
FlightEnd CurrentFlightEnd();

// Sets the grading flags of a flight in the career and says which screen
// follows.
NextRoot GradeFlight(CareerRecord& career, const FlightEnd& end);

// The flight log tells what became of the flight where the simulation
// logged nothing of its own: the mission's own end over home (end reason
// 11 without a landing there: its work done; end reason 2: undone), and
// the pilot killed under the crash or the loss in the air that ended it
// (end reason 6, or the evaluation's flag). A player who never left the
// ground gets no line of the squadron's take-off. Called once the flight
// is graded, with the flags as grading left them.
void TellTheEnd(const CareerRecord& career, const FlightEnd& end);

// The band flag of the grading ratio (the second tally over the first,
// times 256); a first tally of 0 takes band 2.
int GradingBand(int32_t count, int32_t sum);

// The root factory the flight sheet switches to when a flight ends: grades
// the flight and builds the next root (null when its entry is empty).
Sheet* EndOfFlight();

// The result-reset sheet: it says what it does, and its way on (the hot
// spot, which has the first focus) leads to the combat report as after a
// clean flight; its way back (Escape too) returns to the shell. Nothing
// changes until the way on is taken: then the squadron roster is copied
// into the working roster, the flags of the last flight are cleared, its
// log is let go (the report shows no earlier flight) and the bonus added.
class ResultResetSheet : public Sheet {
public:
    ResultResetSheet();
    ~ResultResetSheet() override;

    static int32_t DrawSpot(Sheet* sheet, UiElement* element);
    static int32_t DrawSpotHighlighted(Sheet* sheet, UiElement* element);
    static int32_t Continue(Sheet* sheet, UiElement* element);
    static int32_t Back(Sheet* sheet, UiElement* element);
};

// The root of the shell's skip-flight state.
Sheet* NewResultResetSheet();
