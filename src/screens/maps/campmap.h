// The campaign map module's shared pieces: the map projection from world
// centimetres to map units and back, the route record and the route table
// built from the player aircraft's waypoint chain, the view rectangle with
// its clamping and its two placements, the label place around a route
// point and the moving of a segment's end onto a line near the view edge.
// The campaign map and the in-flight map both draw with them.
//
// Map units are virtual screen units laid over the map picture: x grows to
// the right, z upward; a map point (x, z) is drawn at screen position
// (x - view left, view top - z).
#pragma once
#include <cstdint>

#include "3d/world.h"
#include "graphics/wrapper.h"
#include "screens/maps/mapmodes.h"
#include "text/textref.h"
#include "ui/forms.h"

class Item;
class Waypoint;

namespace campmap {
inline constexpr int32_t kScaleMetres = 11884;     // the metres one scale step spans
inline constexpr int32_t kCentimetres = 100;
using forms::kScreenWidth;
using forms::kScreenHeight;
inline constexpr int32_t kViewLimit = 32767;        // the view's 16-bit shift
inline constexpr int kRouteEntries = 10;
inline constexpr uint8_t kHomeKind = 1;             // waypoint kind of entry 0
inline constexpr uint16_t kSkipWaypoint = 0x2000;   // UID word bit 13: takes no entry
// A walk along a waypoint chain ends after this many steps, also when a
// chain that loops never comes back to its start.
inline constexpr int kMostChainSteps = 4096;
inline constexpr int kNoNextWaypointOctant = 5;
inline constexpr int32_t kOctantBias = 4005;
inline constexpr int32_t kLabelWidth = 400;
inline constexpr int32_t kLabelHeight = 560;
}  // namespace campmap

// Route flags.
namespace routeflag {
inline constexpr uint16_t kLeft = 1;
inline constexpr uint16_t kRight = 2;
inline constexpr uint16_t kAbove = 4;
inline constexpr uint16_t kBelow = 8;
inline constexpr uint16_t kEmpty = 16;
inline constexpr uint16_t kHidden = 0x20;
}  // namespace routeflag

// One point of a route.
struct RouteRecord {
    uint16_t uid;          // item the point is relative to; entry 0: the home point; 0 absolute
    int32_t mapX;
    int32_t altitude;      // world centimetres, not projected
    int32_t mapZ;
    uint8_t waypointKind;
    int32_t labelX;        // screen position of the label element's top-left corner
    int32_t labelY;
    uint16_t flags;
};

class MapProjection {
public:
    // (v / 100 - origin) x scale / 11884, divisions truncating.
    static int32_t ToMap(int32_t v, int32_t origin, int32_t scale);
    // m x 11884 / scale + origin, in world metres, held within 32 bits.
    static int32_t ToWorld(int32_t m, int32_t origin, int32_t scale);

    static int32_t originX;
    static int32_t originZ;
    static int32_t scale;
};

// The campaign map's route table; it keeps its contents between maps.
extern RouteRecord g_RouteTable[campmap::kRouteEntries];

// The map of a game mode.
const MapMode& MapModeOf(uint8_t gameMode);

enum class RouteVariant { kCampaign, kInFlight };

// Fills route from the career's home point and the player aircraft's
// waypoint chain with the shared origin and the given scale; the count,
// 1 to 10.
int BuildRouteTable(RouteRecord* route, RouteVariant variant, int32_t scale);

// A route point's world position: its own offset plus its relative-to
// item's stored position (one level); false when it has a reference still
// waiting for its item.
bool RoutePointPosition(const Waypoint* w, int32_t* x, int32_t* y, int32_t* z, uint16_t* uid);

// The view rectangle of a map sheet.
struct MapView {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;   // map extent
    int32_t height = 0;
};

void ClampView(MapView& view);
// The campaign map's zoom to fit: step is left one past the last step run.
void FitRouteView(MapView& view, const RouteRecord* route, int count, int pivot, int16_t* step,
                  const MapMode& mode);
// The bearing octant from the aircraft toward its next waypoint.
int BearingOctant(const Item* aircraft);
// Places the view so the aircraft (ax, az) sits opposite its next waypoint;
// the local map (game mode 3) shows the whole picture.
void PlaceViewByOctant(MapView& view, int32_t ax, int32_t az, int octant, bool localMap);

struct LabelOffset {
    int32_t dx;
    int32_t dy;
};
LabelOffset LabelOffsetOf(int index);

// The lines and places a segment's end is moved onto.
struct EdgeLines {
    int32_t leftLine, leftPlace;
    int32_t rightLine, rightPlace;
    int32_t topLine, topPlace;
    int32_t bottomLine, bottomPlace;
};
inline constexpr EdgeLines kCampaignRouteEdges = {0, 0, 25600, 25560, 0, 0, 19200, 19160};
inline constexpr EdgeLines kCampaignLabelEdges = {0, 0, 25200, 25160, 0, 0, 18640, 18600};
inline constexpr EdgeLines kFlightRouteEdges = {400, 400, 25200, 25200, 400, 400, 18800, 18800};

struct MapPoint {
    int32_t x;
    int32_t y;
};

// The offset of route point `index`'s label from its place on the screen:
// that of its index, unless the label would cover the shown label of an
// earlier point (two points at one place: a patrol's end over the end of
// its beat); then the first of the other seven directions, the far side
// first, where it covers none. The earlier entries' labels are placed.
LabelOffset ClearLabelOffset(const RouteRecord* route, int index, MapPoint at);

// B moved along the segment from A onto the lines its flags name.
MapPoint EdgePoint(MapPoint a, MapPoint b, uint16_t flags, const EdgeLines& lines);

// --- The campaign map sheet ------------------------------------------------------------
namespace campmap {
inline constexpr int kMarkers = 20;
inline constexpr int kPlaceLabels = 130;
inline constexpr int kCategories = 12;            // 0 none, 1-11 a kind of item
inline constexpr uint16_t kFirstPlace = 1536;     // the names of places
inline constexpr uint16_t kPlaceEnd = 2496;
inline constexpr int32_t kPlaceWidth = 6400, kPlaceHeight = 640;   // a place's name, centred under it
inline constexpr int32_t kNameGap = 40;   // between a place's marker box and its name
// What the maps draw alike: the marker, the glyphs (mouse characters) and
// where they sit, and the labels' font and style.
inline constexpr int32_t kMarkerSize = 800, kMarkerHalf = 400;
inline constexpr int32_t kPlaceOffset = 240;    // glyph offset of a place's icon
inline constexpr int32_t kLit = 26;             // a highlighted icon's glyph step
inline constexpr int32_t kLabelGlyph = 79, kLabelLitGlyph = 84;
inline constexpr int32_t kLabelGlyphX = 160, kLabelGlyphY = 320;   // the label glyph in its element
inline constexpr uint16_t kUpperLegend = 1009, kLowerLegend = 1010;
inline constexpr uint16_t kLocalUpperLegend = 1011, kLocalLowerLegend = 1012;   // the local map's
inline constexpr uint16_t kFont = 0x6607;
inline constexpr uint16_t kTextStyle = 0x8050;
inline constexpr uint16_t kNoMarkersText = 0x1A5F;    // under the marker button: no kind shown
// The planning maps show no aircraft: their lower legends name the route
// point's label instead.
inline constexpr uint16_t kRoutePointLegend = 0x1AD0;
inline constexpr uint16_t kLeaveWord = 0x1A01;     // "Back", under the campaign map's leave button
}  // namespace campmap

// A word centred under a map's button that says what the button does, in
// the legends' font and colour.
UiElement* NewWordUnder(const UiElement* button, uint16_t text);
// What the markers of a category mark ("Markers: batteries"), 0-11; the
// words under the marker button.
TextRef MarkerCategoryText(int category);
// What an item of a UID band is ("Battery"), for an item without a name of
// its own; 0 for a band without such a word.
TextRef BandKindText(uint16_t band);

// The focus handlers of the maps' icons: a lit icon is larger than its
// plain one and framed, so the map is drawn again whole when the focus
// comes or goes, and no edge of either stays behind.
int32_t FocusIconOnMap(Sheet* sheet, UiElement* element);
int32_t UnfocusIconOnMap(Sheet* sheet, UiElement* element);

// Prints the name of the place item `uid` in the box at (x, y), as both
// maps show the names of places: in the legends' yellow on the front's dark
// maps, in black on the light local map (as the local map sheet prints its
// labels).
inline constexpr uint8_t kPlaceNameColour = 14, kLocalPlaceNameColour = 0;
void PrintPlaceName(Window& w, int32_t x, int32_t y, uint16_t uid, uint8_t colour = kPlaceNameColour);

// The map information frames the presses open (marker, route point and
// map icon frames); tests put their own in. An empty one opens nothing.
using MapFrameFactory = Sheet* (*)(VirtualPoint position, Window* parent, uint16_t value);
extern MapFrameFactory g_NewMapMarkerFrame;    // value: the item's UID
extern MapFrameFactory g_NewRoutePointFrame;   // value: the route index
extern MapFrameFactory g_NewMapIconFrame;      // value: the local route point's index

// An element that carries a number: a UID, a route or marker index, a glyph.
struct MapElement : UiElement {
    using UiElement::UiElement;
    int32_t number = 0;
};

// The marker table: the UIDs the markers show, 0 for an empty entry.
extern uint16_t g_MarkerTable[campmap::kMarkers];

class CampaignMapSheet : public Sheet {
public:
    CampaignMapSheet();
    ~CampaignMapSheet() override;

    static int32_t DrawMap(Sheet* sheet, UiElement* element);
    static int32_t DrawLegendUpper(Sheet* sheet, UiElement* element);
    static int32_t DrawLegendLower(Sheet* sheet, UiElement* element);
    static int32_t DrawMarkerLegend(Sheet* sheet, UiElement* element);
    static int32_t DrawPlaceLabel(Sheet* sheet, UiElement* element);
    static int32_t DrawMarker(Sheet* sheet, UiElement* element);
    static int32_t DrawMarkerHighlighted(Sheet* sheet, UiElement* element);
    static int32_t OpenMarker(Sheet* sheet, UiElement* element);
    static int32_t DrawRoute(Sheet* sheet, UiElement* element);
    static int32_t DrawRoutePoint(Sheet* sheet, UiElement* element);
    static int32_t DrawRoutePointHighlighted(Sheet* sheet, UiElement* element);
    static int32_t PressRoutePoint(Sheet* sheet, UiElement* element);
    static int32_t DrawButton(Sheet* sheet, UiElement* element);
    static int32_t DrawButtonHighlighted(Sheet* sheet, UiElement* element);
    static int32_t NextMarkerCategory(Sheet* sheet, UiElement* element);
    static int32_t Leave(Sheet* sheet, UiElement* element);

    void PlacePlaceLabels();
    void SearchMarkers();
    void PlaceRouteLabels();
    MapView View() const { return {viewLeft, viewTop, mapWidth, mapHeight}; }
    MapPoint ScreenOf(const RouteRecord& r) const { return {r.mapX - viewLeft, viewTop - r.mapZ}; }
    // An item's screen position through the shared projection.
    MapPoint ScreenOfItem(const Item* item) const;
    void Fit();

    SectorGrid grid;
    int16_t markerCategory = 0;
    int16_t markersFound = 0;
    MapElement* routePoints[campmap::kRouteEntries] = {};
    MapElement* placeLabels[campmap::kPlaceLabels] = {};
    MapElement* markers[campmap::kMarkers] = {};
    UiElement* routeElement = nullptr;
    UiElement* mapElement = nullptr;
    int16_t routeCount = 0;
    int32_t viewLeft = 0, viewTop = 0;
    int32_t fitWidth = 0, fitHeight = 0;
    int32_t mapHeight = 0, mapWidth = 0;
    int16_t fitPivot = 0;
    int16_t fitStep = 0;
};

Sheet* NewCampaignMapSheet();

// The pieces both map sheets share when they load a mission's world and let
// it go again: before the load the career's aircraft type is published to
// the loader and the landscape streamer starts afresh.
void PrepareMapLoad();
// How a map sheet loads its world: the mission's battlefields (tests hand in
// small worlds of their own here).
using MapWorldLoader = void (*)(SectorGrid* grid);
extern MapWorldLoader g_LoadMapWorld;
void LoadMissionWorld(SectorGrid* grid);
void FreeMapWorld(SectorGrid* grid);
// The loaded world's items and all that the battlefield kept of them let go
// (the shapes, the image maps and the 3D view stay).
void DropMissionWorld(SectorGrid* grid);
// A frame's box (10000 x 8000) kept on the screen from an element's corner.
VirtualPoint MapFrameCorner(const UiElement* element);
// A map's legend caption `text` in one of the two boxes in its corner: the
// upper box has the lower halves of its sides and a floor, the lower box the
// upper halves of its sides. Before the caption stands a sample of what it
// names, as the map draws it.
enum class LegendSample : uint8_t { Route, Aircraft, RoutePoint };
void DrawMapLegend(Window& w, const UiElement* element, bool upper, uint16_t text, LegendSample sample);
// A route's lines, each point to the next as seen from the view's corner
// (left, top); a line toward a point off the screen ends where it crosses
// the edges' lines, and a line between two shown points has the point's
// glyph at both ends.
void DrawRouteLines(Window& w, const RouteRecord* route, int count, MapPoint corner, const EdgeLines& edges);
