// The in-flight map: the mode's map picture with the player flight's route,
// numbered route points, the aircraft's marker, two legend captions, a clock
// and a close button, opened over the flight sheet by the map keys. Opened
// with byte 0 it runs the world accelerated from its own per-frame handler,
// moves the marker and closes itself once acceleration is switched off or
// the marker reaches the edge of the view; opened with byte 1 it shows the
// moment of opening until its close button is pressed.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "screens/maps/campmap.h"
#include "ui/forms.h"

namespace fltmap {
inline constexpr uint8_t kAccelerated = 0;    // opening-mode byte
inline constexpr uint8_t kPlainLook = 1;
inline constexpr int32_t kCloseCode = 7;
inline constexpr int kPages = 3;              // display pages the erasers cover
inline constexpr int32_t kLocalScale = 25600;
inline constexpr int32_t kFlightScale = 5803;
using campmap::kMarkerSize;
using campmap::kMarkerHalf;
inline constexpr int32_t kLocalInset = 40;    // the local map keeps the marker this far inside
inline constexpr int32_t kPositionLimit = 32767;
// Texts, glyphs (mouse characters), font and colours.
using campmap::kUpperLegend;
using campmap::kLowerLegend;
using campmap::kLocalUpperLegend;
using campmap::kLocalLowerLegend;
inline constexpr uint16_t kClockText = 2072;
using campmap::kFont;
inline constexpr int32_t kAircraftGlyph = 17;
inline constexpr int32_t kCloseGlyph = 78;
using campmap::kLabelGlyph;
using campmap::kLabelGlyphX;   // where it sits in its element
using campmap::kLabelGlyphY;
inline constexpr int32_t kCloseLitGlyph = 83;
inline constexpr uint8_t kClockLight = 40;
inline constexpr uint8_t kClockShade = 56;
inline constexpr uint8_t kClockInk = 15;
using campmap::kTextStyle;
}  // namespace fltmap

// An element that carries a number: a route label's route index, the
// close button's glyph.
struct NumberedElement : UiElement {
    using UiElement::UiElement;
    int32_t number = 0;
};

class FlightMapSheet : public Sheet {
public:
    ~FlightMapSheet() override;

    static int32_t DrawMap(Sheet* sheet, UiElement* element);
    static int32_t RestoreMapUnder(Sheet* sheet, UiElement* element);
    static int32_t RunAcceleration(Sheet* sheet, UiElement* element);
    static int32_t UpdateLive(Sheet* sheet, UiElement* element);
    static int32_t DrawPlaceNames(Sheet* sheet, UiElement* element);
    static int32_t DrawRoute(Sheet* sheet, UiElement* element);
    static int32_t DrawRouteLabel(Sheet* sheet, UiElement* element);
    static int32_t DrawAircraft(Sheet* sheet, UiElement* element);
    static int32_t Close(Sheet* sheet, UiElement* element);
    static int32_t DrawCloseGlyph(Sheet* sheet, UiElement* element);
    static int32_t DrawCloseLit(Sheet* sheet, UiElement* element);
    static int32_t DrawLegendUpper(Sheet* sheet, UiElement* element);
    static int32_t DrawLegendLower(Sheet* sheet, UiElement* element);
    static int32_t DrawClock(Sheet* sheet, UiElement* element);

    // The pieces of construction and of a live frame.
    void PlaceLabels();
    void PlaceMarker();
    void RebuildRoute();
    int PageCount() const;
    MapView View() const { return {viewLeft, viewTop, mapWidth, mapHeight}; }
    void DrawMapPicture(Window& area) const;
    uint16_t Picture() const;

    UiElement* mapElement = nullptr;
    RouteRecord route[campmap::kRouteEntries] = {};
    RouteRecord snapshot[campmap::kRouteEntries] = {};
    RouteRecord aircraft = {};
    NumberedElement* labels[campmap::kRouteEntries] = {};
    int32_t pageIndex = 0;
    UiElement* labelErasers[fltmap::kPages * campmap::kRouteEntries] = {};
    UiElement* marker = nullptr;
    UiElement* routeElement = nullptr;
    UiElement* legends[2] = {};   // the legend's two captions, upper and lower
    UiElement* aircraftErasers[fltmap::kPages] = {};
    int32_t viewLeft = 0;
    int32_t viewTop = 0;
    int32_t mapHeight = 0;
    int32_t mapWidth = 0;
    int16_t routeCount = 0;
    int16_t snapshotCount = 0;
    int32_t scale = 0;
    Window own;
    bool localMap = false;   // game mode 3: the whole local map on the screen
    // The clock as the accelerated map's last run of ticks began: what was
    // said since tells why the acceleration ended.
    uint32_t ranFrom = 0;
};

Sheet* NewFlightMapSheet(VirtualPoint position, Window* parent, const uint8_t* openingMode);

// The map keys' own part, for the flight sheet's key handler once it has
// done its leave-flight preparation: Tab (accelerate true) switches the
// frame timer's acceleration on, sets the map state byte to 0 and holds the
// player's aircraft on its rate; M sets the byte to 1. The map is built at
// (0, 0) in the flight sheet's window and queued as its first child; it is
// returned as the flight sheet's current child frame.
Sheet* OpenFlightMap(Sheet* flightSheet, uint8_t* mapState, bool accelerate);

// Clears the shared projection: the module's statics start as zeros.
void InitFlightMapModule();
