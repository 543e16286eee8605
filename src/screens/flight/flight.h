// The flight sheet: the root sheet for the whole of one flight. Its factory
// turns a prepared mission into a running world (the battlefield files,
// the wanted shapes and image maps, the 3D renderer, the landscape window
// around the eye); each frame draws the 3D view below the panel rows that
// the panel mode shows, runs the timed triggers and the flight keys and,
// once an end reason is set, lets the flight run on for 500 ticks before
// it switches the root to the end of the flight. Its destructor ends the
// flight: the mission's evaluation, the damaged world kept for the
// campaign, and everything the flight loaded released.
#pragma once
#include <cstdint>
#include <memory>

#include "3d/world.h"
#include "bfields/flightob.h"
#include "graphics/wrapper.h"
#include "screens/flight/flpanel.h"

class GunList;

namespace flight {
inline constexpr int16_t kRunOnTicks = 500;
inline constexpr int16_t kArrowBlinkStart = 200;
inline constexpr int16_t kArrowBlinkRestart = 100;
inline constexpr int16_t kArrowShownAbove = 33;
inline constexpr int32_t kArrowGlyphBase = 84;
inline constexpr int32_t kArrowSize = 1600;
inline constexpr uint32_t kStartTicks = 3;       // the first frame waits for these
using ::kPointerHidden;
using ::kPointerShown;
using forms::kNoPicture;
inline constexpr uint8_t kHubFromFlight = 25;     // map state byte for the options hub
inline constexpr uint8_t kControlsDone = 1;       // control-options result byte
inline constexpr uint8_t kDeviceSetupAsked = 3;
inline constexpr uint8_t kDamageBits = 0x1F;
// The flight flags kept when a map opens (on the ground) and the hold set:
// the flight model keeps the aircraft's pitch rate until a control moves.
inline constexpr uint8_t kOnGroundFlag = 0x80;
inline constexpr uint8_t kRateHold = 0x01;
inline constexpr uint16_t kPauseText = 570;
inline constexpr uint16_t kResumeText = 569;
inline constexpr uint8_t kPauseMessageClass = 6;
inline constexpr uint16_t kPanelOptionBit = 0x0100;
}  // namespace flight

class FlightSheet : public FlightPanelSheet {
public:
    FlightSheet();
    ~FlightSheet() override;

    static int32_t RenderView(Sheet* sheet, UiElement* element);
    static int32_t DrawArrow(Sheet* sheet, UiElement* element);
    static int32_t FlightKeys(Sheet* sheet, UiElement* element);
    static int32_t EndNow(Sheet* sheet, UiElement* element);

    void OnMapClosed(Sheet* closing);
    void OnFrameClosed(Sheet* closing);
    void OnControlOptionsClosed(Sheet* closing);

    // The steps of a frame-opening key and of the way back.
    void LeaveFlight(bool freeImageMaps, bool shutStreamer);
    // A box over the flight that nothing of the flight opened (the question
    // closing the window asks): the flight waits, as under the options, and
    // goes on when the box closes. `make` builds it once the menus' screen
    // is back. False when a frame is open already.
    bool OpenOverFlight(Sheet* (*make)());
    void ResumeFlight(Sheet* closing);
    void PauseKey();
    void EndCountdown();
    // The flight ends at once (the quit key, a press): left before the
    // mission ended it, the combat report's log tells so.
    void EndAtOnce();
    // The row height of the panels on the sheet's window.
    int32_t RowHeight() const;

    uint8_t mapState = 0;
    bool acceleratedMap = false;  // the open map runs the flight under the computer
    uint8_t controlResult = 0;
    SectorGrid world;
    std::unique_ptr<Flight> flight;  // after the world: dropped before it
    Sheet* currentChild = nullptr;
    UiElement* arrow = nullptr;
    int16_t arrowBlink = flight::kArrowBlinkStart;
    GunList* gunList = nullptr;
};

Sheet* NewFlightSheet();

// The end countdown: frame ticks left of the run-on once an end reason is
// set.
extern int16_t g_EndCountdown;

// The end-of-mission evaluation the destructor runs (tests put their own
// in its place; empty skips it).
extern void (*g_EvaluateMission)();

// The frames a flight key opens over the flight, one entry each; an empty
// entry makes its key do nothing at all.
struct FlightFrameTable {
    Sheet* (*openMap)(Sheet* flightSheet, uint8_t* mapState, bool accelerate);
    Sheet* (*openHub)(VirtualPoint position, Window* screen, uint8_t* state);
    Sheet* (*openControlOptions)(VirtualPoint position, VirtualPoint size, Window* parent, uint8_t* result);
    Sheet* (*openDeviceSetup)(VirtualPoint position, Window* parent);
};
extern FlightFrameTable g_FlightFrames;

// True when the settings ask for another screen width in flight than the
// menus' 640 (a record never loaded, width 0, asks for none).
bool FlightWidthDiffers();
