// The in-flight map sheet.
#include "screens/maps/fltmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "3d/items.h"
#include "3d/transite.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/flightmd.h"
#include "movecode/playrout.h"
#include "graphics/wrapper.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace fltmap;
constexpr uint8_t kLocalMode = 3;
constexpr int32_t kNumberWidth = 1;
constexpr int32_t kClockDigits = 2;
constexpr int32_t kHundredths = 100;
constexpr int32_t kAircraftGlyphY = 440;

struct Placement {
    int16_t x, y, w, h;
};
constexpr Placement kCloseButton = {24160, 2000, 800, 800};
constexpr Placement kLocalCloseButton = {24280, 17440, 1000, 1440};
constexpr Placement kUpperLegendPlace = {400, 17600, 3920, 560};
constexpr Placement kLowerLegendPlace = {400, 18160, 3920, 560};
constexpr Placement kLocalUpperLegendPlace = {400, 400, 4240, 560};
constexpr Placement kLocalLowerLegendPlace = {400, 960, 4240, 560};
constexpr Placement kClock = {23520, 400, 1920, 720};
// The legend's box (its two captions) stands in the first of these corners
// where it covers nothing the map shows; the first is its own.
constexpr VirtualPoint kLegendCorners[] = {{400, 17600}, {21280, 17600}, {400, 400}};
constexpr VirtualPoint kLocalLegendCorners[] = {{400, 400}, {400, 17600}};
constexpr int32_t kLegendClearance = 160;   // kept free round the box
constexpr int32_t kPointHalf = 240;         // a route point's glyph about its place
constexpr int32_t kNameLetter = 240;        // the widest letter of a place's name
constexpr int32_t kUidLetters = 9;          // "(UIDxxxx)", a place without a name

FlightMapSheet* Map(Sheet* sheet) { return static_cast<FlightMapSheet*>(sheet); }

int16_t Limited(int32_t v) { return static_cast<int16_t>(std::clamp(v, -kPositionLimit, kPositionLimit)); }

UiElement* Full(ElementHandler draw) {
    return (new UiElement(0, 0, campmap::kScreenWidth, campmap::kScreenHeight))->SetDraw(draw);
}

// The map's route point i on the screen.
MapPoint ScreenOf(const FlightMapSheet* m, const RouteRecord& r) {
    return {r.mapX - m->viewLeft, m->viewTop - r.mapZ};
}

// The window onto the picture: shifted so that the view's corner lies at
// the window's (0, 0).
VirtualPoint PictureShift(const FlightMapSheet* m) {
    if (m->localMap) return {0, 0};
    return {static_cast<int16_t>(m->viewLeft), static_cast<int16_t>(m->mapHeight - m->viewTop)};
}

// The box a place's name is printed in, centred on the place: a name near
// an edge stays whole on the screen.
MapPoint NameBox(int32_t x, int32_t y) {
    using namespace campmap;
    return {std::clamp(x - kPlaceWidth / 2, 0, kScreenWidth - kPlaceWidth),
            std::clamp(y - kPlaceHeight / 2, 0, kScreenHeight - kPlaceHeight)};
}

struct Box {
    int32_t x, y, w, h;
    bool Meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// What the map shows at its opening: the route points on the screen with
// their numbers, the aircraft's marker and the names of the places.
std::vector<Box> ShownBoxes(const FlightMapSheet* m) {
    using namespace campmap;
    std::vector<Box> shown;
    for (int i = 0; i < m->routeCount; ++i) {
        const RouteRecord& r = m->route[i];
        if (r.flags != 0) continue;
        const MapPoint at = ScreenOf(m, r);
        shown.push_back({at.x - kPointHalf, at.y - kPointHalf, 2 * kPointHalf, 2 * kPointHalf});
        shown.push_back({r.labelX, r.labelY, kLabelWidth, kLabelHeight});
    }
    if (m->marker != nullptr) shown.push_back({m->marker->x, m->marker->y, m->marker->w, m->marker->h});
    for (uint32_t u = kFirstPlace; u < kPlaceEnd; ++u) {
        const Item* item = BattleField::ItemByUID(u);
        if (item == nullptr || g_TextManager == nullptr) continue;
        const int32_t x = MapProjection::ToMap(item->x, MapProjection::originX, m->scale) - m->viewLeft;
        const int32_t y = m->viewTop - MapProjection::ToMap(item->z, MapProjection::originZ, m->scale);
        if (x <= 0 || x >= kScreenWidth || y <= 0 || y >= kScreenHeight) continue;   // not printed
        const TextRef name = g_TextManager->UidRef(static_cast<uint16_t>(u));
        const auto letters = static_cast<int32_t>(name != 0 ? std::strlen(g_TextManager->GetString(name)) : kUidLetters);
        const int32_t half = std::min(letters * kNameLetter, kPlaceWidth) / 2;
        const MapPoint box = NameBox(x, y);
        shown.push_back({box.x + kPlaceWidth / 2 - half, box.y, 2 * half, kPlaceHeight});
    }
    return shown;
}

// The first corner whose box, with its clearance, meets nothing shown; the
// first corner when every one does.
template <size_t N>
VirtualPoint LegendCorner(const FlightMapSheet* m, const VirtualPoint (&corners)[N], int16_t w, int16_t h) {
    const std::vector<Box> shown = ShownBoxes(m);
    for (const VirtualPoint& c : corners) {
        const Box box{c.x - kLegendClearance, c.y - kLegendClearance, w + 2 * kLegendClearance,
                      2 * h + 2 * kLegendClearance};
        if (std::none_of(shown.begin(), shown.end(), [&](const Box& b) { return box.Meets(b); })) return c;
    }
    return corners[0];
}

inline constexpr uint8_t kAccelerationEndClass = 7;     // as the refusals of time acceleration
inline constexpr uint16_t kHomeNearText = 0x2A0E;
inline constexpr uint16_t kFlightOverText = 0x2A0F;
inline constexpr uint16_t kMapEdgeText = 0x2ADF;
inline constexpr uint16_t kAccelerationEndText = 0x1AA0;
inline constexpr int32_t kHandBackBeforeHome = 300000;   // 3 km: a minute's flight and more

bool IsFlagClear(const FlightMapSheet* m) { (void)m; return g_FrameTimer.accelerateFlag == 0; }
// Whoever ended time acceleration has said why, in the ticks the map ran
// from `since`: words of the ends' class (an enemy in sight, a fight, the
// target ahead) or "We are under fire!", wherever newer words of that
// moment ("Engaging the enemy") have moved them on the row.
inline constexpr uint16_t kUnderFireText = 561;
bool EndTold(uint32_t since) {
    for (const MessageSlot& m : g_BattleField.messages)
        if ((m.messageClass == kAccelerationEndClass || m.text == kUnderFireText) && m.postedAt >= since) return true;
    return false;
}
// Once the flight has its end reason nothing more happens that the map
// could wait for: it closes, and the flight runs on to its end.
bool FlightEnded() { return GetGlobal(kGlobalFlightEndReason) != 0; }

void AddDueTicks(int32_t n) {
    int count = g_FrameTimer.DueCount() + n;
    g_FrameTimer.dueWord = static_cast<uint16_t>((g_FrameTimer.dueWord & FrameTimer::kBacklog) |
                                                 (static_cast<uint32_t>(count) & FrameTimer::kDueMask));
}

void PrintIn(Window& w, const UiElement* e, TextRef ref) {
    VirtualPoint end{0, 0};
    if (g_TextManager == nullptr) return;
    g_TextManager->Print(end, w, {e->x, e->y}, {e->w, e->h}, kTextStyle, ref);
}
}  // namespace

FlightMapSheet::~FlightMapSheet() = default;  // the embedded window closes itself

int FlightMapSheet::PageCount() const { return std::clamp<int>(window != nullptr ? window->PageCount : 1, 1, kPages); }

uint16_t FlightMapSheet::Picture() const { return MapModeOf(g_GameMode).picture; }

void FlightMapSheet::DrawMapPicture(Window& area) const {
    Window shifted;
    shifted.InitShifted(area, PictureShift(this), 1);
    shifted.DrawPicture(Picture());
}

// The aircraft's map position and the marker's place on the screen, held
// in 32 bits and limited as the labels are, so that an aircraft far from
// the view is seen on its true side.
void FlightMapSheet::PlaceMarker() {
    const Item* a = PlayerAircraft();
    aircraft.mapX = MapProjection::ToMap(a != nullptr ? a->x : 0, MapProjection::originX, scale);
    aircraft.mapZ = MapProjection::ToMap(a != nullptr ? a->z : 0, MapProjection::originZ, scale);
    int32_t x = std::clamp(aircraft.mapX - viewLeft - kMarkerHalf, -kPositionLimit, kPositionLimit);
    int32_t y = std::clamp(viewTop - aircraft.mapZ - kMarkerHalf, -kPositionLimit, kPositionLimit);
    if (localMap) {
        if (x <= 0) x = kLocalInset;
        if (x + kMarkerSize >= campmap::kScreenWidth) x = campmap::kScreenWidth - kLocalInset - kMarkerSize;
        if (y + kMarkerSize >= campmap::kScreenHeight) y = campmap::kScreenHeight - kLocalInset - kMarkerSize;
        if (y <= 0) y = kLocalInset;
    }
    marker->x = static_cast<int16_t>(x);
    marker->y = static_cast<int16_t>(y);
}

// The route again; label elements exist only for the count found when the
// map opened, so a longer route is cut there and the labels past a shorter
// one are hidden.
void FlightMapSheet::RebuildRoute() {
    int n = std::min<int>(BuildRouteTable(route, RouteVariant::kInFlight, scale), snapshotCount);
    for (int i = n; i < snapshotCount; ++i) route[i].flags = routeflag::kHidden;
    routeCount = static_cast<int16_t>(n);
}

void FlightMapSheet::PlaceLabels() {
    using namespace campmap;
    for (int i = 0; i < routeCount; ++i) {
        RouteRecord& r = route[i];
        NumberedElement* label = labels[i];
        if (r.flags == 0) {
            UiElement* eraser = labelErasers[pageIndex * kRouteEntries + i];
            eraser->x = label->x;
            eraser->y = label->y;
        }
        MapPoint at = ScreenOf(this, r);
        LabelOffset d = ClearLabelOffset(route, i, at);
        int16_t x = Limited(at.x + d.dx), y = Limited(at.y + d.dy);
        label->x = x;
        label->y = y;
        r.labelX = x;
        r.labelY = y;
        r.flags = 0;
        if (x < 0) r.flags |= routeflag::kLeft;
        if (x + kLabelWidth > kScreenWidth) r.flags |= routeflag::kRight;
        if (y < 0) r.flags |= routeflag::kAbove;
        if (y + kLabelHeight > kScreenHeight) r.flags |= routeflag::kBelow;
        if (r.flags != 0) r.flags |= routeflag::kHidden;
    }
}

Sheet* NewFlightMapSheet(VirtualPoint position, Window* parent, const uint8_t* openingMode) {
    using namespace campmap;
    const bool live = *openingMode == kAccelerated;
    auto* m = new FlightMapSheet;
    m->ranFrom = g_FrameTimer.totalTicks;
    {
        Window area;
        area.InitRect(*parent, {position.x, kScreenWidth, position.y, kScreenHeight}, 1);
        m->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    m->window = &m->own;
    m->pageIndex = 0;
    m->localMap = g_GameMode == kLocalMode;

    m->mapElement = m->AddElement(forms::kAddDrawn, Full(FlightMapSheet::DrawMap));
    for (int p = 0; p < m->PageCount(); ++p)
        m->aircraftErasers[p] = m->AddElement(
            forms::kAddDrawn, (new UiElement(0, 0, kMarkerSize, kMarkerSize))->SetDraw(FlightMapSheet::RestoreMapUnder));

    const MapMode& mode = MapModeOf(g_GameMode);
    m->mapHeight = mode.height;
    m->mapWidth = mode.width;
    MapProjection::originX = mode.originX;
    MapProjection::originZ = mode.originZ;
    m->scale = m->localMap ? kLocalScale : kFlightScale;

    m->routeCount = m->snapshotCount = static_cast<int16_t>(BuildRouteTable(m->route, RouteVariant::kInFlight, m->scale));
    const Item* a = PlayerAircraft();
    m->aircraft.mapX = MapProjection::ToMap(a != nullptr ? a->x : 0, MapProjection::originX, m->scale);
    m->aircraft.mapZ = MapProjection::ToMap(a != nullptr ? a->z : 0, MapProjection::originZ, m->scale);
    MapView view = m->View();
    PlaceViewByOctant(view, m->aircraft.mapX, m->aircraft.mapZ, a != nullptr ? BearingOctant(a) : kNoNextWaypointOctant,
                      m->localMap);
    m->viewLeft = view.left;
    m->viewTop = view.top;

    for (int i = 0; i < m->routeCount; ++i)
        for (int p = 0; p < kPages; ++p)
            m->labelErasers[p * kRouteEntries + i] = m->AddElement(
                forms::kAddDrawn, (new UiElement(0, 0, kLabelWidth, 600))->SetDraw(FlightMapSheet::RestoreMapUnder));
    if (live) {
        m->AddElement(forms::kAddEveryPass, Full(FlightMapSheet::RunAcceleration));
        m->AddElement(forms::kAddEveryPass, Full(FlightMapSheet::UpdateLive));
    }
    // The names of places, as the campaign map prints them; while the map
    // runs live they are printed again after the erasers every frame.
    m->AddElement(live ? forms::kAddEveryPass : forms::kAddDrawn, Full(FlightMapSheet::DrawPlaceNames));
    m->routeElement = m->AddElement(forms::kAddDrawn, Full(FlightMapSheet::DrawRoute));
    for (int i = 0; i < m->routeCount; ++i) {
        auto* label = new NumberedElement(0, 0, kLabelWidth, kLabelHeight);
        label->number = i;
        label->SetDraw(FlightMapSheet::DrawRouteLabel);
        m->labels[i] = static_cast<NumberedElement*>(m->AddElement(forms::kAddDrawn, label));
    }
    m->marker = m->AddElement(forms::kAddDrawn,
                              (new UiElement(0, 0, kMarkerSize, kMarkerSize))->SetDraw(FlightMapSheet::DrawAircraft));
    m->PlaceMarker();

    for (int i = 0; i < m->routeCount; ++i) {
        m->labels[i]->x = m->labels[i]->y = 0;
        m->route[i].flags = 0;
    }
    m->RebuildRoute();
    m->PlaceLabels();
    for (int i = 0; i < kRouteEntries; ++i) m->snapshot[i] = m->route[i];
    m->snapshotCount = m->routeCount;

    const Placement& close = m->localMap ? kLocalCloseButton : kCloseButton;
    auto* button = new NumberedElement(close.x, close.y, close.w, close.h);
    button->SetPress(FlightMapSheet::Close);
    if (m->localMap) {
        m->backgroundPicture = static_cast<int16_t>(mode.picture);
        button->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16);
    } else {
        button->number = kCloseGlyph;
        button->SetDraw(FlightMapSheet::DrawCloseGlyph)->SetDrawHighlighted(FlightMapSheet::DrawCloseLit);
    }
    m->AddElement(forms::kAddDrawn | forms::kAddFocusable, button);
    if (m->localMap) AddPlateLabel(m, button, uitools::kBackLabel);
    else m->AddElement(forms::kAddDrawn, NewWordUnder(button, campmap::kLeaveWord));
    PressOnEscape(m, button);
    const Placement& upper = m->localMap ? kLocalUpperLegendPlace : kUpperLegendPlace;
    const Placement& lower = m->localMap ? kLocalLowerLegendPlace : kLowerLegendPlace;
    const VirtualPoint corner = m->localMap ? LegendCorner(m, kLocalLegendCorners, upper.w, upper.h)
                                            : LegendCorner(m, kLegendCorners, upper.w, upper.h);
    const auto below = static_cast<int16_t>(corner.y + lower.y - upper.y);
    m->legends[0] = m->AddElement(
        forms::kAddDrawn, (new UiElement(corner.x, corner.y, upper.w, upper.h))->SetDraw(FlightMapSheet::DrawLegendUpper));
    m->legends[1] = m->AddElement(
        forms::kAddDrawn, (new UiElement(corner.x, below, lower.w, lower.h))->SetDraw(FlightMapSheet::DrawLegendLower));
    m->AddElement(live ? forms::kAddEveryPass : forms::kAddDrawn,
                  (new UiElement(kClock.x, kClock.y, kClock.w, kClock.h))->SetDraw(FlightMapSheet::DrawClock));
    return m;
}

// --- Element handlers -------------------------------------------------------------------

int32_t FlightMapSheet::DrawPlaceNames(Sheet* sheet, UiElement*) {
    using namespace campmap;
    FlightMapSheet* m = Map(sheet);
    for (uint32_t u = kFirstPlace; u < kPlaceEnd; ++u) {
        const Item* item = BattleField::ItemByUID(u);
        if (item == nullptr) continue;
        const int32_t x = MapProjection::ToMap(item->x, MapProjection::originX, m->scale) - m->viewLeft;
        const int32_t y = m->viewTop - MapProjection::ToMap(item->z, MapProjection::originZ, m->scale);
        if (x <= 0 || x >= kScreenWidth || y <= 0 || y >= kScreenHeight) continue;
        const MapPoint box = NameBox(x, y);
        PrintPlaceName(*m->window, box.x, box.y, static_cast<uint16_t>(u),
                       m->localMap ? kLocalPlaceNameColour : kPlaceNameColour);
    }
    return 0;
}

int32_t FlightMapSheet::DrawMap(Sheet* sheet, UiElement*) {
    FlightMapSheet* m = Map(sheet);
    m->window->Clear(0);
    m->DrawMapPicture(*m->window);
    return 0;
}

// Repaints the map under the element; a whole-sheet redraw has just drawn it.
int32_t FlightMapSheet::RestoreMapUnder(Sheet* sheet, UiElement* e) {
    FlightMapSheet* m = Map(sheet);
    if (m->RedrawState() != 0) return 0;
    // Only the part on the screen: a window may not reach past its parent.
    int32_t left = std::max<int32_t>(e->x, 0), top = std::max<int32_t>(e->y, 0);
    int32_t right = std::min<int32_t>(e->x + e->w, campmap::kScreenWidth);
    int32_t bottom = std::min<int32_t>(e->y + e->h, campmap::kScreenHeight);
    if (right <= left || bottom <= top) return 0;
    Window part;
    part.InitRect(*m->window, {left, right - left, top, bottom - top}, 1);
    Window shifted;
    shifted.InitShifted(part, {left, top}, 1);  // the sheet's own coordinates
    m->DrawMapPicture(shifted);
    return 0;
}

namespace {

// The accelerated run stops before the player's route ends over home (its
// arrival there ends the flight a few seconds on): the player flies the
// last of the way, and sees where it is, by itself.
bool HomeNear() {
    const Item* p = PlayerAircraft();
    return p != nullptr && p->TypeCode() == item_type::kAircraft &&
           NearsRouteEnd(static_cast<const Aircraft*>(p), kHandBackBeforeHome);
}

// The map closes itself: the message row says why, once the flight is back.
void EndAcceleration(FlightMapSheet* m, uint16_t why) {
    g_BattleField.PostMessage(kAccelerationEndClass, why, nullptr);
    m->Sheet::Close(kCloseCode);
}

}  // namespace

int32_t FlightMapSheet::RunAcceleration(Sheet* sheet, UiElement*) {
    FlightMapSheet* m = Map(sheet);
    if (FocusSheet != m) return 0;
    g_BattleField.RunTriggers(g_BattleField.grid, nullptr, PlayerAircraft());
    if (FlightEnded()) return EndAcceleration(m, kFlightOverText), 0;
    if (IsFlagClear(m)) {
        if (EndTold(m->ranFrom)) return m->Sheet::Close(kCloseCode), 0;
        return EndAcceleration(m, kAccelerationEndText), 0;
    }
    m->ranFrom = g_FrameTimer.totalTicks;
    do {
        AddDueTicks(kTicksPerWorldTick);
        if (screenhooks::UpdateMousePointer != nullptr) screenhooks::UpdateMousePointer();
        RunWorldTick();
        g_TransientManager.DeleteKilled();
        if (!FlightEnded() && !IsFlagClear(m) && HomeNear()) {
            g_FrameTimer.SetAccelerate(0);
            g_FlightModel.SetMode(FlightModel::kManual);
            return EndAcceleration(m, kHomeNearText), 0;
        }
    } while (!IsFlagClear(m) && !FlightEnded() && g_FrameTimer.NextFrame() && g_BattleField.pendingFile == 0);
    return 0;
}

int32_t FlightMapSheet::UpdateLive(Sheet* sheet, UiElement*) {
    FlightMapSheet* m = Map(sheet);
    if (++m->pageIndex >= m->PageCount()) m->pageIndex = 0;
    m->PlaceMarker();
    UiElement* eraser = m->aircraftErasers[m->pageIndex];
    eraser->x = m->marker->x;
    eraser->y = m->marker->y;
    const UiElement* k = m->marker;
    if (k->x <= 0 || k->x + kMarkerSize >= campmap::kScreenWidth || k->y <= 0 ||
        k->y + kMarkerSize >= campmap::kScreenHeight) {
        EndAcceleration(m, kMapEdgeText);  // the aircraft has flown off the view
        return 0;
    }
    m->Redraw(2, eraser);
    m->Redraw(2, m->routeElement);
    m->RebuildRoute();
    m->PlaceLabels();
    for (int i = 0; i < m->snapshotCount; ++i) {
        m->Redraw(2, m->labels[i]);
        m->Redraw(2, m->labelErasers[m->pageIndex * campmap::kRouteEntries + i]);
    }
    m->Redraw(2, m->marker);
    return 0;
}

// The lines of the moment of opening, clipped 400 units inside the screen
// toward points whose labels are off it.
int32_t FlightMapSheet::DrawRoute(Sheet* sheet, UiElement*) {
    FlightMapSheet* m = Map(sheet);
    DrawRouteLines(*m->window, m->snapshot, m->snapshotCount, {m->viewLeft, m->viewTop}, kFlightRouteEdges);
    return 0;
}

int32_t FlightMapSheet::DrawRouteLabel(Sheet* sheet, UiElement* e) {
    FlightMapSheet* m = Map(sheet);
    int32_t i = static_cast<NumberedElement*>(e)->number;
    if (i == 0 || (m->route[i].flags & routeflag::kHidden) != 0) return 0;
    Window& w = *m->window;
    w.DrawMouseChar(e->x + kLabelGlyphX, e->y + kLabelGlyphY, kLabelGlyph);
    if (g_TextManager == nullptr) return 0;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(0);
    PrintIn(w, e, g_TextManager->NumberText(i, kNumberWidth, kStyleBlank));
    return 0;
}

int32_t FlightMapSheet::DrawAircraft(Sheet* sheet, UiElement* e) {
    sheet->window->DrawMouseChar(e->x + kMarkerHalf, e->y + kAircraftGlyphY, kAircraftGlyph);
    return 0;
}

int32_t FlightMapSheet::Close(Sheet* sheet, UiElement*) {
    sheet->Sheet::Close(kCloseCode);
    return 0;
}

// The close button's glyph over the map; the map goes back under it first,
// since the two glyphs differ in shape.
int32_t FlightMapSheet::DrawCloseGlyph(Sheet* sheet, UiElement* e) {
    RestoreMapUnder(sheet, e);
    sheet->window->DrawMouseChar(e->x + e->w / 2, e->y + e->h / 2, kCloseGlyph);
    return 0;
}

// The lit glyph, framed: the frame shows the focus on any ground.
int32_t FlightMapSheet::DrawCloseLit(Sheet* sheet, UiElement* e) {
    RestoreMapUnder(sheet, e);
    sheet->window->DrawMouseChar(e->x + e->w / 2, e->y + e->h / 2, kCloseLitGlyph);
    DrawFocusRing(sheet, e);
    return 0;
}

int32_t FlightMapSheet::DrawLegendUpper(Sheet* sheet, UiElement* e) {
    FlightMapSheet* m = Map(sheet);
    DrawMapLegend(*m->window, e, true, m->localMap ? kLocalUpperLegend : kUpperLegend, LegendSample::Route);
    return 0;
}

int32_t FlightMapSheet::DrawLegendLower(Sheet* sheet, UiElement* e) {
    FlightMapSheet* m = Map(sheet);
    DrawMapLegend(*m->window, e, false, m->localMap ? kLocalLowerLegend : kLowerLegend, LegendSample::Aircraft);
    return 0;
}

int32_t FlightMapSheet::DrawClock(Sheet* sheet, UiElement* e) {
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(0);
    w.FillRect(e->x, e->y, e->w, e->h);
    w.SetColour(kClockLight);
    w.DrawLine(e->x, e->y, e->x + e->w, e->y);
    w.DrawLine(e->x, e->y, e->x, e->y + e->h);
    w.SetColour(kClockShade);
    w.DrawLine(e->x + e->w, e->y, e->x + e->w, e->y + e->h);
    w.DrawLine(e->x, e->y + e->h, e->x + e->w, e->y + e->h);
    if (g_TextManager == nullptr) return 0;
    // The time in white: colour 56, the shade the edges leave, is a world
    // colour that the dusk and the night darken on the black fill.
    w.SetColour(kClockInk);
    // A flight that runs past midnight shows the next day's time.
    ClockTime t = Maths::HoursMinutes(static_cast<int32_t>(g_FrameTimer.totalTicks / kHundredths % kSecondsPerDay));
    TextRef text = g_TextManager->Snip2(kClockText, g_TextManager->NumberText(t.hours, kClockDigits, kStyleZeroFill),
                                        g_TextManager->NumberText(t.minutes, kClockDigits, kStyleZeroFill));
    PrintIn(w, e, text);
    return 0;
}

// --- The map keys' entry ----------------------------------------------------------------

Sheet* OpenFlightMap(Sheet* flightSheet, uint8_t* mapState, bool accelerate) {
    if (accelerate) g_FrameTimer.SetAccelerate(1);
    *mapState = accelerate ? kAccelerated : kPlainLook;
    Sheet* map = NewFlightMapSheet({0, 0}, flightSheet->window, mapState);
    return flightSheet->ChildSheet(map) ? map : nullptr;
}

void InitFlightMapModule() {
    MapProjection::originX = 0;
    MapProjection::originZ = 0;
    MapProjection::scale = 0;
}
