// The gallery's flight screens: a quick mission's flight with its panel rows,
// a message and the view's legend (at 640 and at 320 pixels), the in-flight
// map, the options hub with the display options, and the screens that
// follow a flight (the quick mission's and a campaign's).
#include <string>

#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "gallery/cases.h"
#include "movecode/flightmd.h"
#include "screens/flight/flpanel.h"
#include "screens/maps/campmap.h"
#include "screens/maps/fltmap.h"
#include "screens/maps/mapmodes.h"
#include "screens/setup/quickmis.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"

namespace gallerycases {
namespace {

using gallery::Gallery;

// Keys of the flight, by set-1 make code.
constexpr uint16_t kAlt = 0x38;
constexpr uint16_t kX = 0x2D;
constexpr uint16_t kJ = 0x24;
constexpr uint16_t kM = 0x32;
constexpr uint16_t kEscape = 0x01;
constexpr uint16_t kF12 = 0x58;

// The flight runs on and takes the keys as its own: no focus walk.
constexpr gallery::Walk kFlying = gallery::Walk::None;
constexpr int kSettleFrames = 40;     // the world streamed in around the eye
constexpr int kRunOnFrames = 200;     // an ended flight's run-on and the next screen
constexpr uint8_t kMessageClass = 6;
constexpr uint16_t kMessageText = 0x0243;
constexpr uint16_t kF4 = 0x3E;          // the view on the next route point
constexpr int kMessageFrames = 120;   // a message or a caption shows for 300 ticks
constexpr int32_t kMapCorner = 1200;  // map units from the map's south-west corner
constexpr int16_t kNarrowWidth = 320;   // the narrowest screen a flight is flown on
// Four messages of four classes (a class keeps one slot), oldest first:
// breaking off, enemy sighted, anti-aircraft fire, a route point.
struct AgedMessage {
    uint8_t messageClass;
    uint16_t text;
};
constexpr AgedMessage kAgedMessages[] = {{3, 0x040E}, {4, 0x023E}, {5, 0x0240}, {7, 0x0243}};

// The options hub's display options button, and the display options'
// resolution button.
constexpr int16_t kDisplayX = 22680, kDisplayY = 3480;
constexpr int16_t kResolutionX = 400, kResolutionY = 1200;

void QuickFlight(Gallery& g) {
    g.Root(NewScenarioList, 2);
    ChooseScenario(TopSheet, 0);
    g.Frames(2);
    StartQuickMission(TopSheet, 0);
    g.Frames(kSettleFrames);
}

void Flight(Gallery& g) {
    for (int16_t rows = 1; rows <= 3; ++rows) {
        g_Settings.panelMode = rows;
        QuickFlight(g);
        g.Shot("flight-rows-" + std::to_string(rows),
               "a quick mission's flight, " + std::to_string(rows) + " panel rows", kFlying);
    }
    // A view with a target (the route point's): the legend shows its range,
    // bearing and height once the caption and the messages of the start
    // have gone.
    g.Frames(kMessageFrames);
    Gallery::Key(kF4);
    g.Frames(3);
    g.Shot("flight-legend", "the flight's legend row: the view's target with its range, bearing and height", kFlying);
    g_BattleField.PostMessage(kMessageClass, kMessageText, nullptr);
    g.Frames(3);
    g.Shot("flight-message", "the flight with a message", kFlying);
    g_Settings.panelMode = 1;
    QuickFlight(g);
    g_BattleField.PostMessage(kMessageClass, kMessageText, nullptr);
    g.Frames(3);
    g.Shot("flight-message-row", "the flight with one panel row: the message in the row below it", kFlying);

    // The four info panels with messages of four ages, the oldest in the
    // darkest of the panels' inks.
    g_Settings.panelMode = 3;
    QuickFlight(g);
    for (const AgedMessage& m : kAgedMessages) {
        g_BattleField.PostMessage(m.messageClass, m.text, nullptr);
        g.Frames(2);
    }
    g.Frames(kMessageFrames);
    g.Shot("flight-messages-aged", "the flight's four info panels, the messages aged from the newest to the oldest",
           kFlying);

    // The panel on a 320-pixel screen: the legend's view and target in its
    // row, the target's figures in a row of their own below it.
    const int16_t width = g_Settings.flightScreenWidth;
    g_Settings.flightScreenWidth = kNarrowWidth;
    QuickFlight(g);
    g.Frames(kMessageFrames);
    Gallery::Key(kF4);
    g.Frames(3);
    g.Shot("flight-legend-320",
           "the flight's panel on a 320-pixel screen: the view and its target, then the target's range, bearing and "
           "height in the row below",
           kFlying);
    Gallery::ClearTree();   // the flight ends at its own width: the display goes back to 640
    g_Settings.flightScreenWidth = width;

    QuickFlight(g);
    Gallery::Key(kM);
    g.Frames(6);
    g.Shot("flight-map", "the in-flight map");
    Gallery::Key(kEscape);
    g.Frames(4);
    // The aircraft in the map's south-west corner, where the view puts its
    // marker under the legend's own corner: the legend stands elsewhere.
    QuickFlight(g);
    if (Aircraft* a = g_FlightModel.player) {
        const MapMode& mode = MapModeOf(g_GameMode);
        a->x = MapProjection::ToWorld(kMapCorner, mode.originX, fltmap::kFlightScale) * campmap::kCentimetres;
        a->z = MapProjection::ToWorld(kMapCorner, mode.originZ, fltmap::kFlightScale) * campmap::kCentimetres;
    }
    Gallery::Key(kM);
    g.Frames(6);
    g.Shot("flight-map-corner", "the in-flight map with the aircraft in the map's corner, the legend clear of it");
    Gallery::Key(kEscape);
    g.Frames(4);

    QuickFlight(g);
    Gallery::Key(kF12);
    g.Frames(6);
    g.Shot("flight-hub", "the options hub over the flight");
    g.Press(kDisplayX, kDisplayY, 4);
    g.Shot("display-options", "the display options");
    g.Press(kResolutionX, kResolutionY, 4);
    g.Shot("display-resolutions", "the display options' list of screen sizes");
    g.FocusNth(2);
    g.Press(Gallery::Nth(FocusSheet, 2)->x, Gallery::Nth(FocusSheet, 2)->y, 4);
    g.Shot("display-confirm", "the display options asking to keep a new screen size");
    // The same question at 1024 wide.
    QuickFlight(g);
    Gallery::Key(kF12);
    g.Frames(6);
    g.Press(kDisplayX, kDisplayY, 4);
    g.Press(kResolutionX, kResolutionY, 4);
    g.FocusNth(4);
    g.Press(Gallery::Nth(FocusSheet, 4)->x, Gallery::Nth(FocusSheet, 4)->y, 4);
    g.Shot("display-confirm-1024", "the display options asking to keep a screen size of 1024 wide");

    QuickFlight(g);
    Gallery::Chord(kAlt, kJ);
    g.Frames(6);
    g.Shot("flight-controls", "the control options over the flight");

    g_Settings.panelMode = 3;
    QuickFlight(g);
    Gallery::Chord(kAlt, kX);
    g.Frames(kRunOnFrames);
    g.Shot("after-quick", "the screen after a quick mission's flight");
}

// A campaign's first flight from the shell: its in-flight map (the
// campaign's own map with the front, its places and the route), then the
// flight left at once: the combat report with its event log, then what its
// continue leads to.
void CampaignFlight(Gallery& g, int mode) {
    const std::string m = std::to_string(mode);
    g_GameMode = static_cast<uint8_t>(mode);
    NewCareer();
    g.Root(NewShellSheet, kSettleFrames);
    auto* s = dynamic_cast<ShellSheet*>(TopSheet);
    if (s == nullptr || s->currentFrame == nullptr) return;
    s->state = static_cast<uint8_t>(ShellState::StartMission);
    s->currentFrame->Close(shell::kRedrawParent);
    g.Frames(kSettleFrames);
    Gallery::Key(kM);
    g.Frames(6);
    g.Shot("flight-map-" + m, "the in-flight map of campaign " + m + "'s first mission");
    Gallery::Key(kEscape);
    g.Frames(4);
    Gallery::Chord(kAlt, kX);
    g.Frames(kRunOnFrames);
    g.Shot("after-flight-" + m, "the screen after a flight of campaign " + m);
}

}  // namespace

void FlightCases(Gallery& g) {
    const SettingsRecord kept = g_Settings;
    Flight(g);
    for (int mode = 0; mode < 4; ++mode) CampaignFlight(g, mode);
    g_Settings = kept;
}

}  // namespace gallerycases
