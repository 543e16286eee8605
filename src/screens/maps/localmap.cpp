// The local map sheet of game mode 3.
#include "screens/maps/localmap.h"

#include <algorithm>

#include "3d/items.h"
#include "H/codes.h"
#include "ai/msgai.h"
#include "bfields/persons.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

// The captureless lambda converts to the plain function pointer type; the destructor calls through
// the pointer only when it is non-null.
MissionEventEvaluation g_EvaluateMissionEvents = [] { g_BattleField.EvaluateMissionEvents(); };

namespace {
using namespace localmap;
using campmap::kScreenWidth;
using campmap::kScreenHeight;
// An icon's element corner is its projected centre minus kIconHalf; DrawIcon adds the same half
// back so the glyph lands on the item's centre.
constexpr int32_t kIconSize = 800, kIconHalf = 400;
using campmap::kPlaceWidth;
using campmap::kPlaceHeight;
// Subtracted from an icon corner to place a place label's element, and added in the on-screen test
// so a label near an edge is left out rather than cut.
constexpr int32_t kPlaceHalfWidth = 3200, kPlaceHalfHeight = 320;
constexpr int32_t kPointWidth = 400, kPointHeight = 560;
// A free point's element is centred on its screen position by these halves, so its middle is the
// point itself.
constexpr int32_t kPointHalfWidth = 200, kPointHalfHeight = 280;
constexpr int32_t kAttachedRise = 800;    // an attached point's element sits above the item
// The box a free or key-moved point is clamped to; for example, a pointer at x 100 puts the point
// down at x 800.
constexpr int32_t kDropLeft = 800, kDropRight = 24280, kDropTop = 1120, kDropBottom = 18080;
using campmap::kPlaceOffset;
using campmap::kLit;
constexpr int32_t kDamagedTarget = 10, kDamagedIcon = 7;
// A target of icon kDamagedTarget counts as damaged when any of these bits is set; a status of
// 0x0200, for example, has bit 9 set and so is damaged.
constexpr uint16_t kDamageBits = 0x1F00;  // status word bits 8-12
using campmap::kLabelGlyph;
using campmap::kLabelLitGlyph;
using campmap::kLabelGlyphX;
using campmap::kLabelGlyphY;
using campmap::kLocalUpperLegend;
using campmap::kLocalLowerLegend;
using campmap::kFont;
using campmap::kTextStyle;
constexpr uint8_t kRouteColour = 31;
constexpr uint16_t kPlaceBand = 1536;
constexpr uint16_t kEventBands[] = {3776, 640};
// Matches the value LocalRoutePoint::EventIndex returns for a point bound to no event.
constexpr int16_t kNoEvent = -1;

struct UidRange {
    uint16_t first, end;  // end excluded
};
// Each range runs from first up to but not including end; AddLabelsAndIcons visits the ranges in
// the order they are listed.
constexpr UidRange kShownRanges[] = {{1536, 2496}, {2688, 2816}, {2944, 3008}, {3008, 3200},
                                     {3648, 3712}, {3264, 3328}, {1344, 1408}};

// The static cast holds only because these handlers are installed on elements of a LocalMapSheet.
LocalMapSheet* Map(Sheet* sheet) { return static_cast<LocalMapSheet*>(sheet); }
// Every element passed here must have been built as a MapElement by Placed: the number is a UID
// for icons and labels, and the point index 0 or 1 for route points.
int32_t Number(const UiElement* e) { return static_cast<const MapElement*>(e)->number; }
// Saturates rather than wraps, so a far item's coordinate sticks at the edge of the 16-bit range;
// 40000, for example, becomes 32767.
int16_t Short(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
void Move(UiElement* e, int32_t x, int32_t y) {
    e->x = Short(x);
    e->y = Short(y);
}
MapElement* Placed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t number) {
    auto* e = new MapElement(Short(x), Short(y), static_cast<int16_t>(w), static_cast<int16_t>(h));
    e->number = number;
    return e;
}

bool IsEventBand(uint16_t band) {
    return std::find(std::begin(kEventBands), std::end(kEventBands), band) != std::end(kEventBands);
}

// The mission event that names a UID, -1 for none.
int16_t EventOfUid(uint16_t uid) {
    for (int k = 0; k < kEvents; ++k)
        if (g_Career.live.Event(k).Uid() == uid) return static_cast<int16_t>(k);
    return kNoEvent;
}

bool Destroyed(uint16_t uid) {
    for (int k = 0; k < kDestroyedTargets; ++k)
        if (g_Career.live.DestroyedTarget(k) == uid) return true;
    return false;
}

}  // namespace

int32_t LocalIconOf(uint16_t uid, bool highlighted) {
    // Only the damaged-target icon is changed here; every other band keeps the icon of its band.
    int32_t icon = IconForBand(BattleField::UIDbandOf(uid));
    if (icon == kDamagedTarget && (BattleField::UIDStatus(uid) & kDamageBits) != 0)
        icon = !highlighted && Destroyed(uid) ? 0 : kDamagedIcon;
    return icon;
}

namespace {
void PointerAt(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (g_KeyboardHandler == nullptr) return;
    // The first four bytes hold x then y as little-endian signed 16-bit values; bytes 0x10 0x27,
    // for example, read as x 10000.
    const uint8_t* p = g_KeyboardHandler->PointerPosition();
    *x = static_cast<int16_t>(p[0] | p[1] << 8);
    *y = static_cast<int16_t>(p[2] | p[3] << 8);
}

// The focusable element of the sheet under the pointer, the current one
// included; null over empty map.
UiElement* ElementUnderPointer(Sheet* sheet) {
    int32_t px, py;
    PointerAt(&px, &py);
    // The first element in the focus list whose half-open rectangle holds the pointer wins.
    for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
        if (px >= e->x && px < e->x + e->w && py >= e->y && py < e->y + e->h) return e;
    return nullptr;
}

void SetPointerGlyph(int32_t glyph) {
    if (g_ScreenRecord != nullptr) g_ScreenRecord->mouseCharacter = glyph;
}

void FocusUnlessCurrent(Sheet* sheet, UiElement* e) {
    // FocusElement is called only when the focus actually changes.
    if (sheet->current != e) sheet->FocusElement(e);
}

void OpenFrame(Sheet* sheet, MapFrameFactory factory, const UiElement* e, int32_t value) {
    // A missing factory, or a factory that returns no frame, opens nothing; the value is narrowed
    // to 16 bits for the factory.
    if (factory == nullptr) return;
    Sheet* frame = factory(MapFrameCorner(e), sheet->window, static_cast<uint16_t>(value));
    if (frame != nullptr) sheet->ChildSheet(frame);
}
}  // namespace

int16_t LocalRoutePoint::EventIndex() const {
    int16_t v = I16(24);
    // For example, a stored 12 or -7 reads as -1, while 5 and -1 read as they stand.
    return v >= kNoEvent && v < kEvents ? v : kNoEvent;
}

LocalRoutePoint LocalRoutePointOf(CareerRecord& career, int i) {
    // Points are laid out one after another from career::kPlacements; the callers here pass only 0
    // or 1.
    return LocalRoutePoint(career.Data() + career::kPlacements + career::kPlacementBytes * i);
}

// In 64 bits: a far item's product would leave 32 bits and wrap onto the map.
MapPoint LocalScreenOf(int32_t x, int32_t z) {
    // World centimetres become whole metres through an integer division that truncates toward
    // zero; an x of kOriginX*100 maps to screen x 0.
    int64_t sx = (static_cast<int64_t>(x / 100) - kOriginX) * kScreenWidth / kSpanX;
    int64_t sy = (kTopZ - static_cast<int64_t>(z / 100)) * kScreenHeight / kSpanZ;
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(sx), clamp(sy)};
}

// The inverse of LocalScreenOf in 32 bits; because the metre result is multiplied by 100, a world
// point put down by the screen always lands on a whole metre.
void LocalWorldOf(int32_t px, int32_t py, int32_t* x, int32_t* z) {
    *x = (px * kSpanX / kScreenWidth + kOriginX) * 100;
    *z = (kTopZ - py * kSpanZ / kScreenHeight) * 100;
}

// --- Construction ----------------------------------------------------------------------

LocalMapSheet::LocalMapSheet() {
    backgroundPicture = static_cast<int16_t>(kPicture);
    window = static_cast<Window*>(g_ScreenRecord);
    KnownAircraftTable::ClearKnownAircraft();
    PrepareMission();
    PrepareMapLoad();
    // The mission events' machine reads the word while the world loads; the
    // destructor gives it back.
    g_Career.live.SetU16(career::kBattlefieldFile, 0);
    // The world must be loaded into grid before the icons are added, because AddLabelsAndIcons and
    // AddEventMarkers read item positions through BattleField::ItemByUID.
    g_LoadMapWorld(&grid);
    AddElement(forms::kAddDrawn, (new UiElement(400, 400, 4240, 560))->SetDraw(DrawLegendUpper));
    AddElement(forms::kAddDrawn, (new UiElement(400, 960, 4240, 560))->SetDraw(DrawLegendLower));
    // A drawn element that is never made focusable; DrawRoute ignores its rectangle and reads the
    // points from the career record.
    routeElement = AddElement(forms::kAddDrawn, (new UiElement(0, 0, kScreenWidth, kScreenHeight))->SetDraw(DrawRoute));
    AddLabelsAndIcons();
    // An item that is both in a shown range and named by an active event gets two icons: one
    // placed in range and one clamped marker.
    AddEventMarkers();
    exitElement = AddElement(forms::kAddDrawn | forms::kAddFocusable,
                             (new UiElement(24280, 17440, 1000, 1440))
                                 ->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16)->SetPress(Leave));
    AddPlateLabel(this, exitElement, uitools::kBackLabel);
    // Makes Esc press the exit element, which then runs Leave.
    PressOnEscape(this, exitElement);
    for (int i = 0; i < kRoutePoints; ++i) {
        routePoints[i] = static_cast<MapElement*>(
            AddElement(forms::kAddDrawn | forms::kAddFocusable,
                       Placed(0, 0, kPointWidth, kPointHeight, i)
                           ->SetDraw(DrawRoutePoint)->SetDrawHighlighted(DrawRoutePointHighlighted)
                           ->SetPress(PickUpRoutePoint)->SetFocus(FocusIconOnMap)->SetUnfocus(UnfocusIconOnMap)));
        // Runs only after routePoints[i] is stored, because PlaceRoutePoint moves that element.
        PlaceRoutePoint(i);
    }
}

UiElement* LocalMapSheet::AddIcon(int32_t x, int32_t y, uint16_t uid) {
    // The icon's number is its UID, which DrawIcon, OpenIcon and DropRoutePoint all read back.
    return AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
                      Placed(x, y, kIconSize, kIconSize, uid)
                          ->SetDraw(DrawIcon)->SetDrawHighlighted(DrawIconHighlighted)->SetPress(OpenIcon)
                          ->SetFocus(FocusIconOnMap)->SetUnfocus(UnfocusIconOnMap));
}

// A label for each place and an icon for each other item of the seven
// ranges that lies wholly on the screen; 2994 sets the start point wherever
// it lies.
void LocalMapSheet::AddLabelsAndIcons() {
    for (const UidRange& r : kShownRanges)
        for (uint32_t u = r.first; u < r.end; ++u) {
            // kNeverShown is skipped before any lookup, and a UID with no item is skipped as well.
            const Item* item = u != kNeverShown ? BattleField::ItemByUID(u) : nullptr;
            if (item == nullptr) continue;
            MapPoint s = LocalScreenOf(item->x, item->z);
            const int32_t x = s.x - kIconHalf, y = s.y - kIconHalf;
            // The start point is recorded even when it lies off the screen, so DrawRoute still
            // draws the triangle toward it.
            if (u == kStartPoint) {
                startX = s.x;
                startY = s.y;
                hasStart = true;
            }
            // An item of the place band gets only a text label, never a focusable icon; every
            // other item gets an icon only when it fits wholly and strictly inside the screen.
            if (BattleField::UIDbandOf(u) == kPlaceBand) {
                if (x > 0 && x + kPlaceHalfWidth < kScreenWidth && y > 0 && y + kPlaceHalfHeight < kScreenHeight)
                    AddElement(forms::kAddDrawn, Placed(x - kPlaceHalfWidth, y - kPlaceHalfHeight, kPlaceWidth,
                                                        kPlaceHeight, static_cast<int32_t>(u))
                                                     ->SetDraw(DrawPlaceLabel));
            } else if (x > 0 && x + kIconSize < kScreenWidth && y > 0 && y + kIconSize < kScreenHeight) {
                AddIcon(x, y, static_cast<uint16_t>(u));
            }
        }
}

// A marker for each active event whose UID names an item, kept inside the
// screen.
void LocalMapSheet::AddEventMarkers() {
    for (int k = 0; k < kEvents; ++k) {
        MissionEvent e = g_Career.live.Event(k);
        // A zero parameter marks an event as over, so it gets no marker.
        const Item* item = e.Parameter() != 0 ? BattleField::ItemByUID(e.Uid()) : nullptr;
        if (item == nullptr) continue;
        MapPoint s = LocalScreenOf(item->x, item->z);
        // Clamped rather than skipped, so a marker for an off-screen item sits at the nearest
        // edge; an s.x of -500, for example, gives x 0.
        AddIcon(std::clamp(s.x - kIconHalf, 0, kScreenWidth - kIconSize),
                std::clamp(s.y - kIconHalf, 0, kScreenHeight - kIconSize), e.Uid());
    }
}

void LocalMapSheet::PlaceRoutePoint(int i) {
    // Writes the screen position back into the career record, so that DrawRoute, which reads only
    // stored screen positions, sees the point where it now stands.
    LocalRoutePoint p = LocalRoutePointOf(g_Career.live, i);
    MapElement* e = routePoints[i];
    MapPoint s = LocalScreenOf(p.X(), p.Z());
    p.SetScreen(s.x, s.y);
    if (p.Uid() == 0) {
        Move(e, s.x - kPointHalfWidth, s.y - kPointHalfHeight);
        return;
    }
    const int16_t k = p.EventIndex();
    if (k == kNoEvent) {
        // An attached point's element starts at the item's centre x and is lifted, so the label
        // stands beside and above the icon rather than over it.
        Move(e, s.x, s.y - kAttachedRise);
        return;
    }
    MissionEvent event = g_Career.live.Event(k);
    if (event.Parameter() == 0) {  // the event is over: the point is free
        // The free point's world position stays as stored; only the binding is cleared.
        p.SetUid(0);
        Move(e, s.x - kPointHalfWidth, s.y - kPointHalfHeight);
        return;
    }
    const Item* item = BattleField::ItemByUID(event.Uid());
    if (item != nullptr) {  // else it stays where it was stored
        p.SetWorld(item->x, kPlacedAltitude, item->z);
        s = LocalScreenOf(item->x, item->z);
        p.SetScreen(s.x, s.y);
    }
    Move(e, s.x, s.y - kAttachedRise);
}

LocalMapSheet::~LocalMapSheet() {
    // Evaluation runs while the world is still loaded, before FreeMapWorld, and before the
    // battlefield word that the constructor zeroed is restored.
    if (g_EvaluateMissionEvents != nullptr) g_EvaluateMissionEvents();
    FreeMapWorld(&grid);
    const MissionEntry* mission = g_Career.live.CurrentMission();
    // The word goes back to the current mission's battlefield, or to 0 when there is no mission.
    g_Career.live.SetU16(career::kBattlefieldFile,
                         mission != nullptr ? MissionBattlefield(*mission, g_GameMode, g_Career.live) : 0);
    window = nullptr;
}

Sheet* NewLocalMapSheet() { return new LocalMapSheet; }

// --- Element handlers ------------------------------------------------------------------

int32_t LocalMapSheet::DrawLegendUpper(Sheet* sheet, UiElement* e) {
    DrawMapLegend(*sheet->window, e, true, kLocalUpperLegend, LegendSample::Route);
    return 0;
}

int32_t LocalMapSheet::DrawLegendLower(Sheet* sheet, UiElement* e) {
    DrawMapLegend(*sheet->window, e, false, campmap::kRoutePointLegend, LegendSample::RoutePoint);
    return 0;
}

int32_t LocalMapSheet::DrawPlaceLabel(Sheet* sheet, UiElement* e) {
    if (g_TextManager == nullptr) return 0;
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(0);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, w, {e->x, e->y}, {e->w, e->h}, kTextStyle,
                         g_TextManager->UidText(static_cast<uint16_t>(Number(e))));
    return 0;
}

int32_t LocalMapSheet::DrawIcon(Sheet* sheet, UiElement* e) {
    const auto uid = static_cast<uint16_t>(Number(e));
    const int32_t icon = LocalIconOf(uid, false);
    // Icons for place-band UIDs come only from AddEventMarkers, and they are drawn at kPlaceOffset
    // instead of at the icon centre.
    const int32_t offset = BattleField::UIDbandOf(uid) == kPlaceBand ? kPlaceOffset : kIconHalf;
    if (icon != 0) sheet->window->DrawMouseChar(e->x + offset, e->y + offset, icon);
    return 0;
}

int32_t LocalMapSheet::DrawIconHighlighted(Sheet* sheet, UiElement* e) {
    const auto uid = static_cast<uint16_t>(Number(e));
    const int32_t offset = BattleField::UIDbandOf(uid) == kPlaceBand ? kPlaceOffset : kIconHalf;
    sheet->window->DrawMouseChar(e->x + offset, e->y + offset, LocalIconOf(uid, true) + kLit);
    DrawFocusRing(sheet, e);   // the frame shows the focus on any ground
    return 0;
}

int32_t LocalMapSheet::OpenIcon(Sheet* sheet, UiElement* e) {
    // The frame receives the icon's UID and is opened as a child sheet at the element's corner.
    OpenFrame(sheet, g_NewMapMarkerFrame, e, Number(e));
    return 0;
}

// The triangle from the start point through the two points; without a
// start point only the line between the two points.
int32_t LocalMapSheet::DrawRoute(Sheet* sheet, UiElement*) {
    LocalMapSheet* m = Map(sheet);
    Window& w = *m->window;
    w.SetColour(kRouteColour);
    LocalRoutePoint a = LocalRoutePointOf(g_Career.live, 0), b = LocalRoutePointOf(g_Career.live, 1);
    // Without a start point only the middle side of the triangle is drawn.
    if (m->hasStart) w.DrawLine(m->startX, m->startY, a.ScreenX(), a.ScreenY());
    w.DrawLine(a.ScreenX(), a.ScreenY(), b.ScreenX(), b.ScreenY());
    if (m->hasStart) w.DrawLine(b.ScreenX(), b.ScreenY(), m->startX, m->startY);
    return 0;
}

namespace {
void DrawPoint(Sheet* sheet, UiElement* e, int32_t glyph) {
    Window& w = *sheet->window;
    w.DrawMouseChar(e->x + kLabelGlyphX, e->y + kLabelGlyphY, glyph);
    if (g_TextManager == nullptr) return;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(0);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, w, {e->x, e->y}, {e->w, e->h}, kTextStyle,
                         g_TextManager->NumberText(Number(e) + 1, 1, kStyleBlank));
}
}  // namespace

int32_t LocalMapSheet::DrawRoutePoint(Sheet* sheet, UiElement* e) {
    DrawPoint(sheet, e, kLabelGlyph);
    return 0;
}

// The lit label, framed: its colour alone hardly differs from the plain
// one's on the map.
int32_t LocalMapSheet::DrawRoutePointHighlighted(Sheet* sheet, UiElement* e) {
    DrawPoint(sheet, e, kLabelLitGlyph);
    DrawFocusRing(sheet, e);
    return 0;
}

int32_t LocalMapSheet::Leave(Sheet* sheet, UiElement*) {
    // The visit flag is set before ReturnToFrontEnd begins tearing the sheet down.
    g_Career.localMapVisited = 1;
    ReturnToFrontEnd(sheet, true);
    return 0;
}

// --- The drag --------------------------------------------------------------------------

namespace {
// The commands a held point takes over, and the arrows' directions.
constexpr int kHeldCommands[6] = {kCommandPress, kCommandEscape, kCommandRight, kCommandLeft, kCommandArrowDown,
                                  kCommandArrowUp};
// These values are stored as the SetCommand argument and come back as NudgeRoutePoint's direction.
enum Direction : int32_t { kRight, kLeft, kDown, kUp };

// The focusable element other than `own` whose rectangle holds a point.
UiElement* ElementAt(Sheet* sheet, const UiElement* own, int32_t px, int32_t py) {
    for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
        if (e != own && px >= e->x && px < e->x + e->w && py >= e->y && py < e->y + e->h) return e;
    return nullptr;
}
}  // namespace

// While a point is held the arrows move it and Enter and Esc put it down;
// then the keys do what they did before.
void LocalMapSheet::TakeKeys(bool held) {
    if (commandTable == nullptr) InitCommands(0);
    // The state of the keys is read from the table itself, so a repeated call with the same value
    // returns early and cannot overwrite keptCommands with the takeover handlers.
    const bool taken = commandTable[kCommandPress].handler == PutDownRoutePoint;
    if (held == taken) return;
    for (int i = 0; i < 6; ++i) {
        const int code = kHeldCommands[i];
        if (!held) {
            commandTable[code] = keptCommands[i];
            continue;
        }
        // All six entries are saved before any is replaced, and keptCommands[i] pairs with
        // kHeldCommands[i] for the later restore.
        keptCommands[i] = commandTable[code];
        if (code == kCommandPress || code == kCommandEscape) SetCommand(code, PutDownRoutePoint, 0);
    }
    if (!held) return;
    SetCommand(kCommandRight, NudgeRoutePoint, kRight);
    SetCommand(kCommandLeft, NudgeRoutePoint, kLeft);
    SetCommand(kCommandArrowDown, NudgeRoutePoint, kDown);
    SetCommand(kCommandArrowUp, NudgeRoutePoint, kUp);
}

int32_t LocalMapSheet::PickUpRoutePoint(Sheet* sheet, UiElement* e) {
    LocalMapSheet* m = Map(sheet);
    // While held, losing focus drops the point and a press follows the pointer; DropRoutePoint
    // puts both handlers back.
    e->Unfocus = DropRoutePoint;
    e->Press = MoveRoutePoint;
    sheet->captured = e;
    m->keyMoved = false;
    m->TakeKeys(true);
    return 0;
}

// An arrow moves the held point a step over the map, inside the places a
// point may be put down; the route follows it.
void LocalMapSheet::NudgeRoutePoint(Sheet* sheet, int32_t direction) {
    LocalMapSheet* m = Map(sheet);
    UiElement* own = sheet->captured;
    if (own == nullptr) return;
    LocalRoutePoint p = LocalRoutePointOf(g_Career.live, Number(own));
    // The first arrow key press starts from the point's stored screen position; after that heldX
    // and heldY carry it forward.
    if (!m->keyMoved) {
        m->heldX = p.ScreenX();
        m->heldY = p.ScreenY();
        m->keyMoved = true;
    }
    m->heldX += direction == kRight ? kKeyStep : direction == kLeft ? -kKeyStep : 0;
    m->heldY += direction == kDown ? kKeyStep : direction == kUp ? -kKeyStep : 0;
    // For example, a point at x 24200 moved right becomes 24400 and is clamped to 24280.
    m->heldX = std::clamp(m->heldX, kDropLeft, kDropRight);
    m->heldY = std::clamp(m->heldY, kDropTop, kDropBottom);
    // Only the screen position is stored while moving; the binding and the world position are
    // settled when the point is dropped.
    p.SetScreen(m->heldX, m->heldY);
    Move(own, m->heldX - kPointHalfWidth, m->heldY - kPointHalfHeight);
    SetPointerGlyph(kDragGlyph);
    sheet->Redraw(kRedrawSheet, nullptr);
}

// Enter or Esc while a point is held: the point goes down where it stands.
void LocalMapSheet::PutDownRoutePoint(Sheet* sheet, int32_t) { CommandReleaseCapture(sheet, 0); }

int32_t LocalMapSheet::MoveRoutePoint(Sheet* sheet, UiElement* own) {
    UiElement* e = ElementUnderPointer(sheet);
    if (e == own) {
        // Over itself the point only takes the focus, which leaves it held.
        FocusUnlessCurrent(sheet, own);
        return 0;
    }
    SetPointerGlyph(kDragGlyph);
    // Unfocus is swapped out so that moving the focus to the element under the pointer only
    // highlights that element as a drop target.
    own->Unfocus = UnfocusIconOnMap;  // moving the focus does not drop the point
    FocusUnlessCurrent(sheet, e != nullptr ? e : own);
    own->Unfocus = DropRoutePoint;
    return 0;
}

int32_t LocalMapSheet::DropRoutePoint(Sheet* sheet, UiElement* own) {
    LocalMapSheet* m = Map(sheet);
    const int i = Number(own);
    // Moved by the keys, the point goes down where its middle stands; by
    // the pointer, where the pointer is.
    const bool byKeys = m->keyMoved;
    int32_t px = m->heldX, py = m->heldY;
    if (!byKeys) PointerAt(&px, &py);
    UiElement* e = byKeys ? ElementAt(sheet, own, px, py) : ElementUnderPointer(sheet);
    // A key drop onto the exit or a route point counts as free, so that key movement can never
    // open the info frame.
    if (byKeys && (e == m->exitElement || e == m->routePoints[0] || e == m->routePoints[1])) e = nullptr;
    m->keyMoved = false;
    m->TakeKeys(false);
    // The capture is released only if it still belongs to this point.
    if (sheet->captured == own) sheet->captured = nullptr;
    SetPointerGlyph(kPointerGlyph);
    own->Unfocus = UnfocusIconOnMap;
    own->Press = PickUpRoutePoint;
    LocalRoutePoint p = LocalRoutePointOf(g_Career.live, i);
    // Dropping onto itself, the exit, the route layer or a route point leaves the stored point
    // unchanged and opens its info frame instead.
    if (e == own || e == m->exitElement || e == m->routeElement || e == m->routePoints[0] || e == m->routePoints[1]) {
        OpenFrame(sheet, g_NewMapIconFrame, own, i);
    } else if (e != nullptr) {
        const auto uid = static_cast<uint16_t>(Number(e));
        const Item* item = BattleField::ItemByUID(uid);
        // The point binds to the item: its screen position becomes the icon's centre, and its
        // world position comes from the item, or stays as stored if the item is gone.
        p.SetUid(uid);
        if (item != nullptr) p.SetWorld(item->x, kPlacedAltitude, item->z);
        p.SetScreen(e->x + kIconHalf, e->y + kIconHalf);
        Move(own, e->x + kIconHalf, e->y - kIconHalf);
        // A target no event names records none.
        p.SetEventIndex(IsEventBand(BattleField::UIDbandOf(uid)) ? EventOfUid(uid) : kNoEvent);
        sheet->Redraw(kRedrawSheet, nullptr);
    } else {
        // A free drop is clamped into the drop box, unbound, and given a world position from the
        // inverse projection at the fixed altitude.
        px = std::clamp(px, kDropLeft, kDropRight);
        py = std::clamp(py, kDropTop, kDropBottom);
        p.SetUid(0);
        p.SetScreen(px, py);
        Move(own, px - kPointHalfWidth, py - kPointHalfHeight);
        int32_t x, z;
        LocalWorldOf(px, py, &x, &z);
        p.SetWorld(x, kPlacedAltitude, z);
        sheet->Redraw(kRedrawSheet, nullptr);
    }
    // The dropped point keeps the focus in every one of the three cases.
    FocusUnlessCurrent(sheet, own);
    return 0;
}
