// The event log frame and its panel: the small framed side window of the
// combat report with its continue button, and the panel beside it that
// lists what happened in the flight, one block of lines an event with the
// time of day at its left, read from the battlefield's flight log.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "screens/reports/rframes.h"
#include "screens/shell/shframe.h"
#include "screens/shell/uigen.h"
#include "screens/styles.h"
#include "ui/forms.h"

struct FlightLogEntry;

namespace evlog {
using shframe::kFrameWidth;
using shframe::kFrameHeight;
using rframes::kContinue;

// A time stamp beyond every time of day: an entry at or above it is hidden.
inline constexpr uint32_t kEndMarker = 860217856;
// Repeated events less than two minutes apart are one block.
inline constexpr int32_t kMergeWindow = 12000;
inline constexpr uint32_t kOrderBits = 0x7F;

inline constexpr uint16_t kHeadingText = 565;
using uigen::kTimeText;
inline constexpr uint16_t kLogFont = 0x6607;
using styles::kCentred;
inline constexpr uint16_t kTimeStyle = 0x8000;
// The lines at the log font's own height: a line 160 units closer, the
// second line of an entry wider than its column printed over the first.
inline constexpr uint16_t kLineStyle = 0x8000;
inline constexpr VirtualPoint kTimeColumn = {3760, 1920};   // x, width
inline constexpr VirtualPoint kTextColumn = {5680, 10080};
inline constexpr int32_t kBoxHeight = 7360;
inline constexpr int32_t kFirstLine = 3440;
// The paper's foot, where its edge starts 340 pixels down: the log prints
// only whole entries above it (at 18240 the page ran on off the screen).
inline constexpr int32_t kPaperFoot = 13600;
// The lines of the flight's end that the simulation's own kinds lack: the
// mission's end over home, its work done or undone, and under a crash or
// the aircraft brought down, the pilot killed (the entry's second count).
inline constexpr uint16_t kWorkDoneLine = 0x2A74;
inline constexpr uint16_t kWorkUndoneLine = 0x2A75;
inline constexpr uint16_t kKilledLine = 0x2A76;
// The player's bombs: how many were dropped, and how many hit something.
inline constexpr uint16_t kBombsWideLine = 0x2C53;
inline constexpr uint16_t kBombsHitLine = 0x2B56;
// Other aircraft in the air, whose they are and their type: ours, the
// enemy's (and near a place); a group whose side is not known yet keeps the
// plain words.
inline constexpr uint16_t kOursInTheAirLine = 0x2B5E;
// A report of the flight's goal, in the words the message row gave it.
inline constexpr uint16_t kReportLine = 1822;
inline constexpr uint16_t kReportPlaceLine = 0x0911;   // a report of a point and where it lies, as the row said it
// Words the message row said (an order, the fight, a loss), as it said them.
inline constexpr uint16_t kSaidLine = 0x0760;
inline constexpr uint16_t kTheirsInTheAirLine = 0x2B5F;
inline constexpr uint16_t kOursNearLine = 0x090C;
inline constexpr uint16_t kTheirsNearLine = 0x090D;
// Aircraft of ours the flight sighted (and near a place).
inline constexpr uint16_t kOursSightedLine = 0x2B70;
inline constexpr uint16_t kOursSightedNearLine = 0x0910;
// A group in a fight that brought none down (and near a place).
inline constexpr uint16_t kFoughtLine = 0x2B60;
inline constexpr uint16_t kFoughtNearLine = 0x090B;
// The page's last line when the log goes on over another.
inline constexpr uint16_t kMoreLine = 0x1A6D;
}  // namespace evlog

class EventLogFrame : public Sheet {
public:
    ~EventLogFrame() override;
    static int32_t Continue(Sheet* sheet, UiElement* element);

    uint8_t* state = nullptr;
    Window own;
};

Sheet* NewEventLogFrame(VirtualPoint position, Window* parent, uint8_t* state);

class EventLogPanel : public Sheet {
public:
    EventLogPanel();
    ~EventLogPanel() override = default;

    void OnParentClosed(Sheet* closing);
    static int32_t DrawHeading(Sheet* sheet, UiElement* element);
    // A log longer than the paper goes on over pages: the frame's Next
    // turns to the next one while the page drawn ends with "more" (true
    // when it turned).
    bool TurnPage();

    int32_t firstEntry = 0;   // the first entry of the page shown, counted in print order
    int32_t nextEntry = 0;    // the first entry the page drawn had no room for
    bool more = false;        // the page drawn left entries for another
};

Sheet* NewEventLogPanel();

// Prints the flight log (which it merges and orders in place).
int32_t DrawEventLog(Sheet* sheet, UiElement* element);
// The log that DrawEventLog reads: the battlefield's flight log.
FlightLogEntry* EventLogHead();

// The entry that tells how the flight ended, as the log's last word on it:
// the aircraft brought down (the log ends there), else the newest entry of
// the kinds of a flight's end; null when the log tells no end.
FlightLogEntry* ClosingEntry(FlightLogEntry* head);
// Prints the lines of one entry (no time) from `at` down, in a column
// `width` wide; returns the line position after them.
int32_t PrintEntryLines(Window& w, const FlightLogEntry* e, VirtualPoint at, int32_t width, uint16_t style);
