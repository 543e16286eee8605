// The campaign map module's projection, route table and view placement.
#include "screens/maps/campmap.h"

#include <algorithm>
#include <limits>

#include "3d/3dcode.h"
#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/lstream.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "H/wrap.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/flightob.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/main.h"
#include "general/maths.h"
#include "movecode/flightmd.h"
#include "screens/maps/fltmap.h"
#include "screens/maps/mapinfo.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

// Set by the constructor from the game mode's map mode; ToMap and ToWorld take the origin in
// metres and the scale as arguments, and most callers pass these three.
int32_t MapProjection::originX = 0;
int32_t MapProjection::originZ = 0;
int32_t MapProjection::scale = 0;

// Filled by BuildRouteTable: entry 0 is the home point, then the route's points in order. The
// sheet keeps each entry's label place and its off-view side in the same records.
RouteRecord g_RouteTable[campmap::kRouteEntries] = {};

namespace {
// The two game modes with a map mode of their own; MapModeOf sends any other value to the third.
constexpr uint8_t kModeOne = 1;
constexpr uint8_t kModeLocal = 3;

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647, and anything below the int32
// minimum becomes the minimum.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The only type codes that CurrentWaypoint treats as a MobileItem and reads a waypoint from.
bool IsMobile(const Item* item) {
    switch (item->TypeCode()) {
    case item_type::kMobileItem:
    case item_type::kTransientItem:
    case item_type::kGroundItem:
    case item_type::kAirItem:
    case item_type::kAircraft:
        return true;
    default:
        return false;
    }
}

// Null for a null item and for any item outside the five mobile types, so callers need not check
// the type first.
Waypoint* CurrentWaypoint(Item* aircraft) {
    if (aircraft == nullptr || !IsMobile(aircraft)) return nullptr;
    return static_cast<MobileItem*>(aircraft)->waypoint;
}

// The first point of the chain: the previous links followed back. A chain
// whose points link both ways in a circle has no first point: the walk
// that comes back to where it started (or never ends) keeps the start.
Waypoint* FirstOfChain(Waypoint* w) {
    // Walks back from w through the previous links, at most kMostChainSteps times. For the chain
    // A, B, C, starting at C, it reaches B, then A, and returns A when A has no previous point.
    Waypoint* first = w;
    for (int steps = 0; steps < campmap::kMostChainSteps; ++steps) {
        Waypoint* previous = first->previous;
        if (previous == nullptr) return first;
        // Coming back to the starting point means the points form a circle, so no point is first.
        if (previous == w) return w;
        first = previous;
    }
    return w;
}

// Entry 0: the home point, or the player's aircraft where the home item is
// missing (world 0, 0 without either). A home point placed relative to its
// aerodrome holds only its offset from it: its place is found as a route
// point's, or the entry would lie by the world's origin, far off the map.
void HomeEntry(RouteRecord& e, Item* aircraft, int32_t scale) {
    // The UID is the career's home point even when no item has it. The record keeps that UID while
    // its place comes from the aircraft.
    e.uid = g_Career.live.HomePoint();
    const Item* home = BattleField::ItemByUID(e.uid);
    if (home == nullptr) home = aircraft;
    int32_t x = home != nullptr ? home->x : 0;
    int32_t z = home != nullptr ? home->z : 0;
    // RoutePointPosition gives the offset plus its reference's place. If the link is unresolved it
    // fails, and the item's own x and z stay.
    if (home != nullptr && home->TypeCode() == item_type::kWaypoint) {
        int32_t px, py, pz;
        uint16_t uid;
        if (RoutePointPosition(static_cast<const Waypoint*>(home), &px, &py, &pz, &uid)) x = px, z = pz;
    }
    // Only the scale comes from the argument; both origins are the projection's globals.
    e.mapX = MapProjection::ToMap(x, MapProjection::originX, scale);
    e.mapZ = MapProjection::ToMap(z, MapProjection::originZ, scale);
}

}  // namespace

// Centimetres are cut to whole metres (towards zero) before the origin, which is in metres, is
// taken off. The result is then scaled by scale over kScaleMetres and saturated to int32.
int32_t MapProjection::ToMap(int32_t v, int32_t origin, int32_t scale) {
    // Up to 2.2 x 10^7 metres times a scale of 25600 needs more than 32 bits.
    int64_t metres = static_cast<int64_t>(v / campmap::kCentimetres) - origin;
    return Clamp32(metres * scale / campmap::kScaleMetres);
}

// Undoes ToMap's scaling and adds the origin back, so the result is in the origin's metres. A
// scale of 0 would divide by zero, so every map value falls on the origin instead.
int32_t MapProjection::ToWorld(int32_t m, int32_t origin, int32_t scale) {
    if (scale == 0) return origin;  // a projection never set
    return Clamp32(static_cast<int64_t>(m) * campmap::kScaleMetres / scale + origin);
}

const MapMode& MapModeOf(uint8_t gameMode) {
    if (gameMode == kModeOne) return kMapModeOne;
    if (gameMode == kModeLocal) return kMapModeLocal;
    return kMapModeOther;
}

// The outputs are zeroed first, so a false return leaves 0, 0, 0 and UID 0. A point with no
// reference stands at its own x, y, z with UID 0. A referenced point is offset from its
// reference's place and takes that item's UID.
bool RoutePointPosition(const Waypoint* w, int32_t* x, int32_t* y, int32_t* z, uint16_t* uid) {
    *x = *y = *z = 0;
    *uid = 0;
    const Item* r = w->reference;
    if (r == kUnresolvedLink) return false;
    if (r != nullptr) {
        *x = r->x;
        *y = r->y;
        *z = r->z;
        *uid = r->Uid();
    }
    *x = wrap::Add32(*x, w->x);
    *y = wrap::Add32(*y, w->y);
    *z = wrap::Add32(*z, w->z);
    return true;
}

// Returns the entries written, home included, at most kRouteEntries. Points with kSkipWaypoint set
// or an unresolved link take no entry but the walk goes on past them. For example, home plus three
// points with the middle one skipped gives 3. Only the campaign variant writes flags, altitude and
// kind; the other variant leaves the flags of every entry as they were.
int BuildRouteTable(RouteRecord* route, RouteVariant variant, int32_t scale) {
    const bool campaign = variant == RouteVariant::kCampaign;
    // Every entry starts empty, so the sheet's loops skip whatever lies past the count.
    if (campaign)
        for (int i = 0; i < campmap::kRouteEntries; ++i) route[i].flags = routeflag::kEmpty;
    Item* aircraft = PlayerAircraft();
    HomeEntry(route[0], aircraft, scale);
    if (campaign) {
        route[0].flags = 0;
        route[0].waypointKind = campmap::kHomeKind;
    }
    int count = 1;
    Waypoint* start = CurrentWaypoint(aircraft);
    // The campaign map starts at the point the aircraft now heads for, leaving out the points
    // already passed. The other variant shows the whole chain from its first point.
    if (start != nullptr && !campaign) start = FirstOfChain(start);
    Waypoint* w = start;
    // The walk is bounded three ways: the chain's end, a full table, and kMostChainSteps for a
    // chain that loops without returning to its start.
    for (int steps = 0; w != nullptr && count < campmap::kRouteEntries && steps < campmap::kMostChainSteps;
         ++steps) {
        int32_t x, y, z;
        uint16_t uid;
        // A point still waiting for its item has no position to show.
        if ((w->uidWord & campmap::kSkipWaypoint) == 0 && RoutePointPosition(w, &x, &y, &z, &uid)) {
            RouteRecord& e = route[count];
            e.uid = uid;
            e.mapX = MapProjection::ToMap(x, MapProjection::originX, scale);
            e.mapZ = MapProjection::ToMap(z, MapProjection::originZ, scale);
            if (campaign) {
                e.altitude = y;
                e.flags = 0;
                e.waypointKind = w->action;
            }
            ++count;
        }
        w = w->next;
        if (w == start) break;  // a circular route
    }
    return count;
}

// Map z grows upwards, and top is the view's upper edge in map z, so the screen covers z from top
// − kScreenHeight to top. Each line's bound is applied in turn and later lines win. On a map
// narrower than the screen, the width check runs last and pushes left below 0.
void ClampView(MapView& v) {
    using namespace campmap;
    if (v.left > kViewLimit) v.left = kViewLimit;
    if (v.left < 0) v.left = 0;
    if (v.left + kScreenWidth > v.width) v.left = v.width - kScreenWidth;
    if (v.height - v.top > kViewLimit) v.top = v.height - kViewLimit;
    if (v.top < kScreenHeight) v.top = kScreenHeight;
    if (v.top > v.height) v.top = v.height;
}

// Each pass frames the pivot together with entries step up to count − 2·step, then advances step.
// Passes repeat until the box fits 24000 × 18080. When the pivot lies past the range, the pass
// centres on the pivot alone; its zero size ends the loop. With 10 entries, pivot 5 and step 0,
// the passes frame entries 0–9, then 1–7, then 2–5, and then the pivot alone. *step is left one
// past the last pass.
void FitRouteView(MapView& v, const RouteRecord* route, int count, int pivot, int16_t* step,
                  const MapMode& mode) {
    constexpr int32_t kFitWidth = 24000, kFitHeight = 18080;
    int32_t width, height;
    do {
        width = height = 0;
        const RouteRecord& p = route[pivot];
        v.left = p.mapX;
        v.top = p.mapZ;
        int end = count - 2 * *step;
        if (pivot > end) {
            // Centring: left moves half a screen left, and top moves half a screen up because z
            // grows upwards.
            v.left -= campmap::kScreenWidth / 2;
            v.top += campmap::kScreenHeight / 2;
        } else {
            int32_t minX = p.mapX, maxX = p.mapX, minZ = p.mapZ, maxZ = p.mapZ;
            for (int i = *step; i < end; ++i) {
                minX = std::min(minX, route[i].mapX);
                maxX = std::max(maxX, route[i].mapX);
                minZ = std::min(minZ, route[i].mapZ);
                maxZ = std::max(maxZ, route[i].mapZ);
            }
            width = maxX - minX;
            height = maxZ - minZ;
            // Centres the box: the spare width is split on both sides, and the spare height is
            // split above maxZ.
            v.left = minX - (campmap::kScreenWidth - width) / 2;
            v.top = maxZ + (campmap::kScreenHeight - height) / 2;
        }
        // Set on every pass because ClampView bounds the view by the mode's map size.
        v.width = mode.width;
        v.height = mode.height;
        ClampView(v);
        ++*step;
    } while (width > kFitWidth || height > kFitHeight);
}

// Uses the first usable point from the current one and takes the horizontal heading to it (height
// 0). The bias is added and the top three bits of the 16-bit angle are kept: a biased angle of
// 0x6000 gives octant 3.
int BearingOctant(const Item* aircraft) {
    Waypoint* w = CurrentWaypoint(const_cast<Item*>(aircraft));
    Waypoint* start = w;
    for (int steps = 0; w != nullptr && steps < campmap::kMostChainSteps; ++steps) {
        int32_t x, y, z;
        uint16_t uid;
        if ((w->uidWord & campmap::kSkipWaypoint) == 0 && RoutePointPosition(w, &x, &y, &z, &uid)) {
            RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(x, aircraft->x), 0, wrap::Sub32(z, aircraft->z));
            return static_cast<uint16_t>(r.heading + campmap::kOctantBias) >> 13;
        }
        w = w->next;
        if (w == start) break;
    }
    return campmap::kNoNextWaypointOctant;
}

// The local map always starts at its top-left corner, whatever the octant.
void PlaceViewByOctant(MapView& v, int32_t ax, int32_t az, int octant, bool localMap) {
    if (localMap) {
        v.left = 0;
        v.top = v.height;
        return;
    }
    // Where the aircraft sits on the screen, opposite its next waypoint.
    static constexpr MapPoint kSpot[8] = {{12800, 14400}, {6400, 14400}, {6400, 9600}, {6400, 4800},
                                          {12800, 4800},  {19200, 4800}, {19200, 9600}, {19200, 14400}};
    // The mask keeps any octant, kNoNextWaypointOctant included, within the table. The aircraft
    // ends up s.x from the view's left and s.y below its top.
    const MapPoint& s = kSpot[octant & 7];
    v.left = ax - s.x;
    v.top = az + s.y;
    ClampView(v);
}

LabelOffset LabelOffsetOf(int index) {
    // index · 8192 is whole eighths of a 16-bit turn, so only index modulo 8 counts: index 9 gives
    // the same direction as index 1.
    uint16_t angle = static_cast<uint16_t>(index * 8192);
    SinCosPair sc = Maths::SinCos(angle);
    // Adding 16384 before the 15-bit shift rounds to nearest. At index 0 the sine is 0, so dx is
    // −200.
    int32_t dx = wrap::Sar32(400 * sc.sin + 16384, 15) - 200;
    int32_t dy = wrap::Sar32(16384 - 280 * sc.cos, 15) - 280;
    return {dx, dy};
}

// Only entries 1 to index − 1 are checked, so labels must be placed in table order, as
// PlaceRouteLabels does. Each later label avoids the earlier ones, never the other way round.
LabelOffset ClearLabelOffset(const RouteRecord* route, int index, MapPoint at) {
    using campmap::kLabelWidth;
    using campmap::kLabelHeight;
    auto covers = [route, index, at](const LabelOffset& d) {
        const int32_t x = at.x + d.dx, y = at.y + d.dy;
        for (int j = 1; j < index; ++j) {   // entry 0 (home) shows no label
            const RouteRecord& o = route[j];
            if (o.flags != 0) continue;     // off the view or hidden
            if (x < o.labelX + kLabelWidth && o.labelX < x + kLabelWidth && y < o.labelY + kLabelHeight &&
                o.labelY < y + kLabelHeight)
                return true;
        }
        return false;
    };
    // The far side, then the sides between, then the rest.
    static constexpr int kTurns[] = {0, 4, 2, 6, 1, 3, 5, 7};
    for (int turn : kTurns) {
        const LabelOffset d = LabelOffsetOf(index + turn);
        if (!covers(d)) return d;
    }
    // When all eight directions overlap, the label keeps the direction of its own index.
    return LabelOffsetOf(index);
}

// Each flagged line moves b to where a→b crosses it: the other coordinate is interpolated, then b
// is set to that side's place value. Lines are taken left, right, above, below, and each uses b as
// already moved. With a (0, 0), b (200, 100) and a right line at 100, y becomes 0 + 100·100/200 =
// 50.
MapPoint EdgePoint(MapPoint a, MapPoint b, uint16_t flags, const EdgeLines& l) {
    // from + span x part / extent in 64 bits; zero extent across the crossed
    // line leaves the end where it is.
    auto along = [](int32_t from, int32_t to, int32_t line, int32_t start, int32_t end) {
        int64_t extent = static_cast<int64_t>(end) - start;
        return Clamp32(from + (static_cast<int64_t>(to) - from) * (static_cast<int64_t>(line) - start) / extent);
    };
    // The inequality keeps the interpolation's divisor from being zero; a vertical segment keeps
    // its end.
    if ((flags & routeflag::kLeft) && b.x != a.x) {
        b.y = along(a.y, b.y, l.leftLine, a.x, b.x);
        b.x = l.leftPlace;
    }
    if ((flags & routeflag::kRight) && b.x != a.x) {
        b.y = along(a.y, b.y, l.rightLine, a.x, b.x);
        b.x = l.rightPlace;
    }
    if ((flags & routeflag::kAbove) && b.y != a.y) {
        b.x = along(a.x, b.x, l.topLine, a.y, b.y);
        b.y = l.topPlace;
    }
    if ((flags & routeflag::kBelow) && b.y != a.y) {
        b.x = along(a.x, b.x, l.bottomLine, a.y, b.y);
        b.y = l.bottomPlace;
    }
    return b;
}

// --- The campaign map sheet ------------------------------------------------------------

MapFrameFactory g_NewMapMarkerFrame = NewMapMarkerFrame;
// Factories called through OpenFrame with a frame corner, the parent window and a 16-bit value;
// null makes the press do nothing.
MapFrameFactory g_NewRoutePointFrame = NewRoutePointFrame;
MapFrameFactory g_NewMapIconFrame = NewMapIconFrame;
// The UID each marker element shows, by element number; 0 means the marker is empty and hidden.
uint16_t g_MarkerTable[campmap::kMarkers] = {};
// The constructor loads the world through this pointer into the sheet's grid.
MapWorldLoader g_LoadMapWorld = LoadMissionWorld;

void LoadMissionWorld(SectorGrid* grid) { g_BattleField.LoadMissionBattlefields(grid); }

namespace {
using namespace campmap;
// The size MapFrameCorner allows for a frame opened from an element.
constexpr int32_t kFrameWidth = 10000, kFrameHeight = 8000;
// A place label's x value that DrawPlaceLabel takes as off the view.
constexpr int32_t kOffView = -1;
constexpr int32_t kHiddenSpot = 20;      // where a hidden point's element waits
// Added to a button's glyph for its lit form.
constexpr int32_t kButtonLit = 5;
// A button's number is the glyph DrawButton draws.
constexpr int32_t kMarkerButton = 77, kLeaveButton = 78;
constexpr int32_t kWordWidth = 2000, kWordHeight = 560, kWordGap = 40;   // a word under a button
constexpr int32_t kPointGlyph = 93;
constexpr uint8_t kLegendColour = 14, kRouteColour = 31;
constexpr uint16_t kRightStyle = 0x8060;   // one line, to the right of its box, in its middle

struct UidRange {
    uint16_t first, last;  // both included
};
// The UID range SearchMarkers scans for each marker category. Entry 0 is never read, because
// category 0 searches nothing.
constexpr UidRange kCategoryRanges[kCategories] = {
    {0, 0},       {2944, 3007}, {2688, 2815}, {3200, 3263}, {3328, 3391}, {3456, 3503},
    {3712, 3775}, {3776, 4094}, {3008, 3199}, {3264, 3327}, {3392, 3455}, {3504, 3519},
};
// What each category marks, for the words under the marker button: none,
// then the Allied aerodromes, the missions' targets, bridges, railway yards,
// supply dumps, other objectives, objectives, the German aerodromes,
// batteries, headquarters and observation posts.
constexpr uint16_t kCategoryTexts[kCategories] = {
    kNoMarkersText, 0x1AB1, 0x1AB2, 0x1AB3, 0x1AB4, 0x1AB5, 0x1AB6, 0x1AB7, 0x1AB8, 0x1AB9, 0x1ABA, 0x1ABB,
};

// What one item of a band is, for an item without a name of its own (the
// markers' categories and the local map's bands but places, targets,
// stores and objectives, which the boxes name by their band already).
struct BandKind {
    uint16_t band;
    uint16_t text;
};
// Searched in order by BandKindText; a band not listed gives text 0.
constexpr BandKind kBandKinds[] = {
    {2944, 0x1AC0}, {2688, 0x1AC1}, {3200, 0x1AC2}, {3328, 0x1AC3}, {3456, 0x1AC4},
    {3008, 0x1AC5}, {3264, 0x1AC6}, {3392, 0x1AC7}, {3504, 0x1AC8}, {1344, 0x1AC9},
};

CampaignMapSheet* Map(Sheet* sheet) { return static_cast<CampaignMapSheet*>(sheet); }
int32_t Number(const UiElement* e) { return static_cast<const MapElement*>(e)->number; }
// Saturates to 16 bits, so 40000 becomes 32767 and −40000 becomes −32768.
int16_t Short(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// A word the map prints under a button: the element's number is its text.
int32_t DrawWord(Sheet* sheet, UiElement* e) {
    // Without a window or a text manager the word is not drawn.
    if (sheet->window == nullptr || g_TextManager == nullptr) return 0;
    Window& w = *sheet->window;
    w.SetColour(kLegendColour);
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSnip0(static_cast<uint16_t>(Number(e)), end, w, {e->x, e->y}, {e->w, e->h}, kTextStyle);
    return 0;
}

}  // namespace

UiElement* NewWordUnder(const UiElement* button, uint16_t text) {
    // Centred under the button and one gap below it. For the leave button at 24160, 2000, size
    // 800, that is x 24560 − 1000 = 23560 and y 2000 + 800 + 40 = 2840.
    auto* e = new MapElement(static_cast<int16_t>(button->x + button->w / 2 - kWordWidth / 2),
                             static_cast<int16_t>(button->y + button->h + kWordGap), kWordWidth, kWordHeight);
    e->number = text;
    return e->SetDraw(DrawWord);
}

namespace {
// Created at 0, 0; the placing methods move it later.
MapElement* Placed(int32_t w, int32_t h, int32_t number) {
    auto* e = new MapElement(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h));
    e->number = number;
    return e;
}
UiElement* Full(ElementHandler draw) {
    return (new UiElement(0, 0, kScreenWidth, kScreenHeight))->SetDraw(draw);
}
// Both coordinates are saturated to 16 bits instead of wrapping.
void Move(UiElement* e, int32_t x, int32_t y) {
    e->x = Short(x);
    e->y = Short(y);
}

void PrintNumber(Window& w, const UiElement* e, int32_t n) {
    if (g_TextManager == nullptr) return;
    VirtualPoint end{0, 0};
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(0);
    g_TextManager->Print(end, w, {e->x, e->y}, {e->w, e->h}, kTextStyle, g_TextManager->NumberText(n, 1, kStyleBlank));
}

// An element that draws nothing is passed by the keys.
void ShowOrHide(UiElement* e, bool shown) {
    if (e == nullptr) return;
    if (shown) e->flags &= static_cast<uint16_t>(~forms::kNotShown);
    else e->flags |= forms::kNotShown;
}

void OpenFrame(Sheet* sheet, MapFrameFactory factory, const UiElement* e, Window* parent, int32_t value) {
    if (factory == nullptr) return;
    // The element's value is narrowed to 16 bits. A frame the factory gives becomes a child of the
    // sheet; a null one is dropped.
    Sheet* frame = factory(MapFrameCorner(e), parent, static_cast<uint16_t>(value));
    if (frame != nullptr) sheet->ChildSheet(frame);
}
}  // namespace

// The frame opens at the element's corner unless it would reach the screen's right or bottom edge;
// then it moves back a frame's width or height, to the element's other side.
VirtualPoint MapFrameCorner(const UiElement* e) {
    return {e->x + kFrameWidth < kScreenWidth ? e->x : e->x - kFrameWidth,
            e->y + kFrameHeight < kScreenHeight ? e->y : e->y - kFrameHeight};
}

int32_t FocusIconOnMap(Sheet* sheet, UiElement* e) {
    // The default focus runs first; the whole sheet is then redrawn so the ring left behind is
    // erased.
    const int32_t taken = UiElement::DefaultFocus(sheet, e);
    sheet->Redraw(kRedrawSheet, nullptr);
    return taken;
}

int32_t UnfocusIconOnMap(Sheet* sheet, UiElement* e) {
    const int32_t result = UiElement::DefaultUnfocus(sheet, e);
    sheet->Redraw(kRedrawSheet, nullptr);
    return result;
}

namespace {
constexpr int32_t kSampleWidth = 880;   // the legend's sample, left of its caption
constexpr int32_t kSampleEnds = 200;    // the route sample's ends from the sample's sides, clear of the frame

// Only the route sample sets its colour; the glyph samples are drawn in whatever colour the window
// has.
void DrawLegendSample(Window& w, const UiElement* e, LegendSample sample) {
    const int32_t middle = e->y + e->h / 2;
    switch (sample) {
    case LegendSample::Route:
        w.SetColour(kRouteColour);
        w.DrawLine(e->x + kSampleEnds, middle, e->x + kSampleWidth - kSampleEnds, middle);
        w.DrawMouseChar(e->x + kSampleEnds, middle, kPointGlyph);
        w.DrawMouseChar(e->x + kSampleWidth - kSampleEnds, middle, kPointGlyph);
        break;
    case LegendSample::Aircraft: w.DrawMouseChar(e->x + kSampleWidth / 2, middle, fltmap::kAircraftGlyph); break;
    case LegendSample::RoutePoint: w.DrawMouseChar(e->x + kSampleWidth / 2, middle, kLabelGlyph); break;
    }
}
}  // namespace

// The upper box draws the lower halves of its sides and a bottom line running 40 past its right
// edge. The lower box draws the upper halves of its sides. The two boxes are stacked in the
// constructor, so together they draw one frame round both captions, with the text to the right of
// the sample.
void DrawMapLegend(Window& w, const UiElement* e, bool upper, uint16_t text, LegendSample sample) {
    DrawLegendSample(w, e, sample);
    w.SetColour(kLegendColour);
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    if (upper) {
        w.DrawLine(e->x, e->y + e->h / 2, e->x, e->y + e->h);
        w.DrawLine(e->x + e->w, e->y + e->h / 2, e->x + e->w, e->y + e->h);
        w.DrawLine(e->x, e->y + e->h, e->x + e->w + 40, e->y + e->h);
    } else {
        w.DrawLine(e->x, e->y, e->x, e->y + e->h / 2);
        w.DrawLine(e->x + e->w, e->y, e->x + e->w, e->y + e->h / 2);
    }
    VirtualPoint end{0, 0};
    if (g_TextManager != nullptr)
        g_TextManager->PrintSnip0(text, end, w, {e->x + kSampleWidth, e->y}, {e->w - kSampleWidth, e->h}, kTextStyle);
}

void DrawRouteLines(Window& w, const RouteRecord* route, int count, MapPoint corner, const EdgeLines& edges) {
    // Screen y is corner.y − z, because map z grows upwards.
    auto screenOf = [corner](const RouteRecord& r) { return MapPoint{r.mapX - corner.x, corner.y - r.mapZ}; };
    w.SetColour(kRouteColour);
    // A segment is drawn when at least one end is on the view, and its off-view end is cut at the
    // edge lines. Only a segment that starts on the view draws the point glyphs, and it draws one
    // at its cut end too. A segment with both ends off the view draws nothing.
    for (int i = 0; i + 1 < count; ++i) {
        const RouteRecord& p = route[i];
        const RouteRecord& q = route[i + 1];
        if (p.flags == routeflag::kEmpty) continue;
        MapPoint a = screenOf(p), b = screenOf(q);
        if (p.flags == 0) {
            b = EdgePoint(a, b, q.flags, edges);
            w.DrawLine(a.x, a.y, b.x, b.y);
            w.DrawMouseChar(b.x, b.y, kPointGlyph);
            w.DrawMouseChar(a.x, a.y, kPointGlyph);
        } else if (q.flags == 0) {
            a = EdgePoint(b, a, p.flags, edges);
            w.DrawLine(a.x, a.y, b.x, b.y);
        }
    }
}

void PrepareMapLoad() {
    // Taken from the flight plan before the world loads.
    SetGlobal(kGlobalAircraftType, g_Career.live.FlightPlan().AircraftType());
    Flight::Loading();  // the load reads the ground's blocks at once
    g_LandscapeStreamer.Reset();
}

void FreeMapWorld(SectorGrid* grid) {
    // Shapes, the 3D renderer and image maps go first, then the world's items and tables.
    g_ShapeManager.FreeAll();
    g_FrameRenderer.Stop3D();
    g_ImageMapCache.FreeAll();
    DropMissionWorld(grid);
}

// Nothing may point into the deleted world afterwards: the view object's
// items and the player's aircraft that the load set go with it.
void DropMissionWorld(SectorGrid* grid) {
    grid->DeleteAllItems();
    g_BattleField.FreeRoutes();
    g_BattleField.FreeTriggers();
    KnownAircraftTable::ClearKnownAircraft();
    g_ViewSelector.ownItem = nullptr;
    g_ViewSelector.followed = nullptr;
    g_FlightModel.player = nullptr;
    SetPlayerAircraft(nullptr);
    g_BattleField.Reset();  // the UID table held the deleted items
    // Only this grid's pointer is cleared; a battlefield using another grid keeps it.
    if (g_BattleField.grid == grid) g_BattleField.grid = nullptr;
}

// Map x less the view's left, and the view's top less map z.
MapPoint CampaignMapSheet::ScreenOfItem(const Item* item) const {
    return {MapProjection::ToMap(item->x, MapProjection::originX, MapProjection::scale) - viewLeft,
            viewTop - MapProjection::ToMap(item->z, MapProjection::originZ, MapProjection::scale)};
}

void CampaignMapSheet::Fit() {
    // FitRouteView leaves fitStep one past its last pass; every caller here sets it to 0 first.
    MapView v = View();
    FitRouteView(v, g_RouteTable, routeCount, fitPivot, &fitStep, MapModeOf(g_GameMode));
    viewLeft = v.left;
    viewTop = v.top;
    mapWidth = v.width;
    mapHeight = v.height;
}

CampaignMapSheet::CampaignMapSheet() {
    // The world must be loaded before the route table is built, because BuildRouteTable looks up
    // items and the player's aircraft. The projection must be set before any ToMap call.
    PrepareMission();
    KnownAircraftTable::ClearKnownAircraft();
    PrepareMapLoad();
    g_LoadMapWorld(&grid);
    window = static_cast<Window*>(g_ScreenRecord);

    const MapMode& mode = MapModeOf(g_GameMode);
    MapProjection::scale = mode.scale;
    MapProjection::originX = mode.originX;
    MapProjection::originZ = mode.originZ;
    mapWidth = mode.width;
    mapHeight = mode.height;
    routeCount = static_cast<int16_t>(BuildRouteTable(g_RouteTable, RouteVariant::kCampaign, MapProjection::scale));
    // The first fit centres on the middle entry of the route.
    fitPivot = static_cast<int16_t>(routeCount / 2);
    fitStep = 0;
    Fit();

    // The element list also drives the order of the placing calls: the place labels and markers
    // exist before PlacePlaceLabels and SearchMarkers, and the route points exist before
    // PlaceRouteLabels.
    mapElement = AddElement(forms::kAddDrawn, Full(DrawMap));
    AddElement(forms::kAddDrawn, (new UiElement(400, 17600, 3920, 560))->SetDraw(DrawLegendUpper));
    AddElement(forms::kAddDrawn, (new UiElement(400, 18160, 3920, 560))->SetDraw(DrawLegendLower));
    int labels = 0;
    for (uint32_t u = kFirstPlace; u < kPlaceEnd && labels < kPlaceLabels; ++u)
        if (BattleField::ItemByUID(u) != nullptr)
            placeLabels[labels++] = static_cast<MapElement*>(AddElement(
                forms::kAddDrawn, Placed(kPlaceWidth, kPlaceHeight, static_cast<int32_t>(u))->SetDraw(DrawPlaceLabel)));
    // Category 0 means no markers at first.
    markerCategory = 0;
    for (int i = 0; i < kMarkers; ++i)
        markers[i] = static_cast<MapElement*>(AddElement(
            forms::kAddDrawn | forms::kAddFocusable,
            Placed(kMarkerSize, kMarkerSize, i)
                ->SetDraw(DrawMarker)->SetDrawHighlighted(DrawMarkerHighlighted)->SetPress(OpenMarker)
                ->SetFocus(FocusIconOnMap)->SetUnfocus(UnfocusIconOnMap)));
    PlacePlaceLabels();
    SearchMarkers();
    routeElement = AddElement(forms::kAddDrawn, Full(DrawRoute));
    // One element per table entry, home included; entry 0's element stays hidden.
    for (int i = 0; i < routeCount; ++i)
        routePoints[i] = static_cast<MapElement*>(AddElement(
            forms::kAddDrawn | forms::kAddFocusable,
            Placed(kLabelWidth, kLabelHeight, i)->SetDraw(DrawRoutePoint)->SetDrawHighlighted(DrawRoutePointHighlighted)
                ->SetPress(PressRoutePoint)->SetFocus(FocusIconOnMap)->SetUnfocus(UnfocusIconOnMap)));
    PlaceRouteLabels();
    MapElement* button = Placed(800, 800, kMarkerButton);
    Move(button, 24160, 400);
    AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
               button->SetDraw(DrawButton)->SetDrawHighlighted(DrawButtonHighlighted)->SetPress(NextMarkerCategory)
                   ->SetFocus(FocusIconOnMap)->SetUnfocus(UnfocusIconOnMap));
    // Under the marker button, the kind of items it marks, its words ending
    // under the button's right edge.
    AddElement(forms::kAddDrawn, (new UiElement(18160, 1240, 7040, 640))->SetDraw(DrawMarkerLegend));
    MapElement* leave = Placed(800, 800, kLeaveButton);
    Move(leave, 24160, 2000);
    AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
               leave->SetDraw(DrawButton)->SetDrawHighlighted(DrawButtonHighlighted)->SetPress(Leave)
                   ->SetFocus(FocusIconOnMap)->SetUnfocus(UnfocusIconOnMap));
    // Escape presses the leave button.
    PressOnEscape(this, leave);
    AddElement(forms::kAddDrawn, NewWordUnder(leave, kLeaveWord));
}

CampaignMapSheet::~CampaignMapSheet() {
    // The window pointed at the shared screen record and is not freed here.
    FreeMapWorld(&grid);
    window = nullptr;
}

Sheet* NewCampaignMapSheet() { return new CampaignMapSheet; }

// The k-th existing item of the places' UIDs owns the k-th label. A name
// stands centred under its place, clear of the place's marker and of the
// focus ring round it, which would otherwise run through its letters.
void CampaignMapSheet::PlacePlaceLabels() {
    int k = 0;
    for (uint32_t u = kFirstPlace; u < kPlaceEnd && k < kPlaceLabels; ++u) {
        const Item* item = BattleField::ItemByUID(u);
        if (item == nullptr) continue;
        MapElement* e = placeLabels[k++];
        // There are fewer elements than existing places, so placing stops.
        if (e == nullptr) break;
        MapPoint s = ScreenOfItem(item);
        // A place outside the screen, edges included, is parked off the view. A place on it keeps
        // its name on screen: x no less than 0, and the bottom no lower than the screen's.
        if (s.x > 0 && s.x < kScreenWidth && s.y > 0 && s.y < kScreenHeight)
            Move(e, std::max(s.x - kPlaceWidth / 2, 0), std::min(s.y + kMarkerHalf + kNameGap, kScreenHeight - kPlaceHeight));
        else
            Move(e, kOffView, kOffView);
    }
}

// When a category has nothing on the view, the next one is tried, wrapping round to 0, which ends
// the search empty. With category 3 empty and 4 holding items, the search ends on 4; when every
// category is empty it ends on 0.
void CampaignMapSheet::SearchMarkers() {
    do {
        for (uint16_t& m : g_MarkerTable) m = 0;
        markersFound = 0;
        if (markerCategory == 0) break;
        const UidRange& r = kCategoryRanges[markerCategory];
        for (uint32_t u = r.first; u <= r.last && markersFound < kMarkers; ++u) {
            const Item* item = BattleField::ItemByUID(u);
            if (item == nullptr) continue;
            MapPoint s = ScreenOfItem(item);
            // A marker must lie a half-size inside every edge, so its whole icon is on screen.
            if (s.x > kMarkerHalf && s.x < kScreenWidth - kMarkerHalf && s.y > kMarkerHalf &&
                s.y < kScreenHeight - kMarkerHalf) {
                g_MarkerTable[markersFound] = static_cast<uint16_t>(u);
                Move(markers[markersFound], s.x - kMarkerHalf, s.y - kMarkerHalf);
                ++markersFound;
            }
        }
        if (markersFound == 0) markerCategory = static_cast<int16_t>((markerCategory + 1) % kCategories);
    } while (markerCategory != 0 && markersFound == 0);
    for (int i = 0; i < kMarkers; ++i) ShowOrHide(markers[i], g_MarkerTable[i] != 0);
}

// The first pass resets each entry, parks its element and chooses a label place clear of earlier
// labels. A label beyond an edge marks its side: left, then right, then above, then below, with
// only the first that holds kept. The second pass works on segments. A point off the view next to
// a point on it gets its element on the labels' edge, as an edge marker. When both ends are off,
// the later one is hidden, and entry 0 as well for the first segment.
void CampaignMapSheet::PlaceRouteLabels() {
    for (int i = 0; i < routeCount; ++i) {
        RouteRecord& r = g_RouteTable[i];
        if (r.flags == routeflag::kEmpty) continue;
        r.flags = 0;
        // Every element starts parked, so an off-view entry that no second-pass case moves stays
        // parked.
        Move(routePoints[i], kHiddenSpot, kHiddenSpot);
        MapPoint s = ScreenOf(r);
        LabelOffset d = ClearLabelOffset(g_RouteTable, i, s);
        r.labelX = s.x + d.dx;
        r.labelY = s.y + d.dy;
        if (r.labelX < 0) r.flags = routeflag::kLeft;
        else if (r.labelX > kScreenWidth) r.flags = routeflag::kRight;
        else if (r.labelY < 0) r.flags = routeflag::kAbove;
        else if (r.labelY > kScreenHeight) r.flags = routeflag::kBelow;
        else Move(routePoints[i], r.labelX, r.labelY);
    }
    for (int i = 0; i + 1 < routeCount; ++i) {
        RouteRecord& p = g_RouteTable[i];
        RouteRecord& q = g_RouteTable[i + 1];
        if (p.flags == routeflag::kEmpty) continue;
        if (q.flags != 0 && p.flags != 0) {
            if (i == 0) p.flags |= routeflag::kHidden;
            q.flags |= routeflag::kHidden;
        } else if (q.flags != 0) {
            MapPoint at = EdgePoint({p.labelX, p.labelY}, ScreenOf(q), q.flags, kCampaignLabelEdges);
            Move(routePoints[i + 1], at.x, at.y);
        } else if (p.flags != 0) {
            MapPoint at = EdgePoint({q.labelX, q.labelY}, ScreenOf(p), p.flags, kCampaignLabelEdges);
            Move(routePoints[i], at.x, at.y);
            p.flags = static_cast<uint16_t>(p.flags % 32);
        }
    }
    // The home point's element and a hidden point's draw nothing.
    for (int i = 0; i < routeCount; ++i)
        ShowOrHide(routePoints[i], i != 0 && (g_RouteTable[i].flags & (routeflag::kHidden | routeflag::kEmpty)) == 0);
}

// --- Element handlers ------------------------------------------------------------------

int32_t CampaignMapSheet::DrawMap(Sheet* sheet, UiElement*) {
    CampaignMapSheet* m = Map(sheet);
    m->window->Clear(0);
    Window shifted;
    // Both shifts are taken as 16-bit values.
    const VirtualPoint shift{static_cast<int16_t>(m->viewLeft), static_cast<int16_t>(m->mapHeight - m->viewTop)};
    shifted.InitShifted(*m->window, shift, 1);
    shifted.DrawPicture(MapModeOf(g_GameMode).picture);
    return 0;
}

TextRef MarkerCategoryText(int category) {
    // Any category out of range gives text 0.
    return category >= 0 && category < kCategories ? kCategoryTexts[category] : TextRef{0};
}

TextRef BandKindText(uint16_t band) {
    for (const BandKind& k : kBandKinds)
        if (k.band == band) return k.text;
    return 0;
}

int32_t CampaignMapSheet::DrawLegendUpper(Sheet* sheet, UiElement* e) {
    DrawMapLegend(*sheet->window, e, true, kUpperLegend, LegendSample::Route);
    return 0;
}

int32_t CampaignMapSheet::DrawMarkerLegend(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr || g_TextManager == nullptr) return 0;
    Window& w = *sheet->window;
    w.SetColour(kLegendColour);
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSnip0(MarkerCategoryText(Map(sheet)->markerCategory), end, w, {e->x, e->y}, {e->w, e->h},
                              kRightStyle);
    return 0;
}

int32_t CampaignMapSheet::DrawLegendLower(Sheet* sheet, UiElement* e) {
    DrawMapLegend(*sheet->window, e, false, kRoutePointLegend, LegendSample::RoutePoint);
    return 0;
}

void PrintPlaceName(Window& w, int32_t x, int32_t y, uint16_t uid, uint8_t colour) {
    if (g_TextManager == nullptr) return;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(colour);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, w, {x, y}, {kPlaceWidth, kPlaceHeight}, kTextStyle, g_TextManager->UidText(uid));
}

int32_t CampaignMapSheet::DrawPlaceLabel(Sheet* sheet, UiElement* e) {
    // Parked off the view by PlacePlaceLabels.
    if (e->x == kOffView) return 0;
    PrintPlaceName(*sheet->window, e->x, e->y, static_cast<uint16_t>(Number(e)));
    return 0;
}

namespace {
// An empty entry draws nothing, highlighted too.
void DrawMarkerGlyph(Sheet* sheet, UiElement* e, int32_t step) {
    uint16_t uid = g_MarkerTable[Number(e)];
    if (uid == 0) return;
    uint16_t band = BattleField::UIDbandOf(uid);
    int32_t icon = IconForBand(band);
    // Place icons are drawn at their own offset, and every other band's icon at the marker's
    // centre.
    int32_t offset = band == kFirstPlace ? kPlaceOffset : kMarkerHalf;
    sheet->window->DrawMouseChar(e->x + offset, e->y + offset, icon + step);
}
}  // namespace

int32_t CampaignMapSheet::DrawMarker(Sheet* sheet, UiElement* e) {
    DrawMarkerGlyph(sheet, e, 0);
    return 0;
}

// The lit icon, framed: the frame shows the focus on any ground.
int32_t CampaignMapSheet::DrawMarkerHighlighted(Sheet* sheet, UiElement* e) {
    if (g_MarkerTable[Number(e)] == 0) return 0;
    // Uses the lit glyph, kLit past the plain one.
    DrawMarkerGlyph(sheet, e, kLit);
    DrawFocusRing(sheet, e);
    return 0;
}

int32_t CampaignMapSheet::OpenMarker(Sheet* sheet, UiElement* e) {
    uint16_t uid = g_MarkerTable[Number(e)];
    if (uid == 0) return 0;  // an empty marker takes no press
    // The marker's UID is the frame's value.
    OpenFrame(sheet, g_NewMapMarkerFrame, e, static_cast<Window*>(g_ScreenRecord), uid);
    return 0;
}

int32_t CampaignMapSheet::DrawRoute(Sheet* sheet, UiElement*) {
    CampaignMapSheet* m = Map(sheet);
    DrawRouteLines(*m->window, g_RouteTable, m->routeCount, {m->viewLeft, m->viewTop}, kCampaignRouteEdges);
    return 0;
}

namespace {
bool DrawPointLabel(Sheet* sheet, UiElement* e, int32_t glyph) {
    int32_t i = Number(e);
    // Home and hidden points draw nothing and return false, so the highlighted form draws no ring
    // for them.
    if (i == 0 || (g_RouteTable[i].flags & routeflag::kHidden) != 0) return false;
    sheet->window->DrawMouseChar(e->x + kLabelGlyphX, e->y + kLabelGlyphY, glyph);
    // The number shown is the table index, so route points count from 1.
    PrintNumber(*sheet->window, e, i);
    return true;
}
}  // namespace

int32_t CampaignMapSheet::DrawRoutePoint(Sheet* sheet, UiElement* e) {
    DrawPointLabel(sheet, e, kLabelGlyph);
    return 0;
}

// The lit label, framed: its colour alone hardly differs from the plain
// one's on the map. The frame stands just outside the label, clear of its
// number, which fills it; the whole map is drawn again as the focus moves.
int32_t CampaignMapSheet::DrawRoutePointHighlighted(Sheet* sheet, UiElement* e) {
    if (DrawPointLabel(sheet, e, kLabelLitGlyph)) DrawFocusRing(sheet, e, uitools::kRingOnEdge);
    return 0;
}

int32_t CampaignMapSheet::PressRoutePoint(Sheet* sheet, UiElement* e) {
    CampaignMapSheet* m = Map(sheet);
    int32_t i = Number(e);
    if (i == 0) return 0;
    // A point on the view opens its frame with its index as the value.
    if (g_RouteTable[i].flags == 0) {
        OpenFrame(sheet, g_NewRoutePointFrame, e, m->window, i);
        return 0;
    }
    // An edge marker or a hidden point: the view moves to the point.
    m->fitPivot = static_cast<int16_t>(i);
    // The fit starts over from step 0 around this point. The labels, places and markers are then
    // placed again, after the view has moved, because each is placed from the view's left and top.
    m->fitStep = 0;
    m->Fit();
    m->PlaceRouteLabels();
    m->PlacePlaceLabels();
    m->SearchMarkers();
    m->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t CampaignMapSheet::DrawButton(Sheet* sheet, UiElement* e) {
    // The number is the glyph, drawn at the centre of its 800-unit box.
    sheet->window->DrawMouseChar(e->x + 400, e->y + 400, Number(e));
    return 0;
}

// The lit glyph, framed: the frame shows the focus on any ground.
int32_t CampaignMapSheet::DrawButtonHighlighted(Sheet* sheet, UiElement* e) {
    sheet->window->DrawMouseChar(e->x + 400, e->y + 400, Number(e) + kButtonLit);
    DrawFocusRing(sheet, e);
    return 0;
}

int32_t CampaignMapSheet::NextMarkerCategory(Sheet* sheet, UiElement*) {
    CampaignMapSheet* m = Map(sheet);
    // Steps one category and wraps to 0; SearchMarkers then steps past any category with nothing
    // on the view.
    m->markerCategory = static_cast<int16_t>((m->markerCategory + 1) % kCategories);
    m->SearchMarkers();
    m->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t CampaignMapSheet::Leave(Sheet* sheet, UiElement*) {
    ReturnToFrontEnd(sheet, true);
    return 0;
}
