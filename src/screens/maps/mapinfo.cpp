// The map information frames.
#include "screens/maps/mapinfo.h"

#include <cstdint>

#include "3d/items.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "graphics/wrapper.h"
#include "screens/maps/campmap.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace mapinfo;

constexpr int kMapObjects = 2;
constexpr uint8_t kDamageBits = 0x1F;
constexpr uint8_t kWreckedFrom = 6;
constexpr int32_t kHundred = 100;
constexpr int kLocalMapMode = 3;

// The marker box's background by UID band; the other bands have none.
struct BandPicture {
    uint16_t band;
    int16_t picture;
};
constexpr BandPicture kBandPictures[] = {
    {640, 25995},  {1152, 25995}, {1280, 25995}, {1344, 25995}, {1536, 25995}, {2688, 25992},
    {2944, 25991}, {3008, 25991}, {3200, 25995}, {3264, 25995}, {3328, 25994}, {3392, 25994},
    {3456, 25990}, {3504, 25990}, {3648, 25992}, {3712, 25993}, {3776, 25993},
};
constexpr uint16_t kObjectiveBand = 3776;
constexpr uint16_t kSecondObjectiveBand = 3712;
constexpr uint16_t kTargetBand = 640;
constexpr uint16_t kOtherNamedBand = 3648;
constexpr uint16_t kCounterBand = 3008;
constexpr uint16_t kEventTargetBand = 2688;

// Kinds 2 and 4 advance as a turning point does; the flight's messages name
// a point of theirs by the report it gives on arrival after a mission's
// goal ("escort lost", "escort over our lines"), which before the flight
// would read as if it had happened. The box says what the point is for.
struct KindWords {
    int kind;
    uint16_t text;
};
constexpr KindWords kBoxKindWords[] = {{2, kEscortLostText}, {4, kWorkDoneText}};

// The kind's words in the box; 0 for a kind that no list names.
TextRef KindText(int kind) {
    for (const KindWords& k : kBoxKindWords)
        if (k.kind == kind) return k.text;
    TextManager& t = *g_TextManager;
    if (kind >= kFirstHighKind + kHighKindEntries) return 0;
    return kind >= kFirstHighKind ? t.ListText(kHighKindNames, kind - kFirstHighKind) : t.ListText(kKindNames, kind);
}

// Where the box's texts go: its corner, and the box's size as the text box.
struct BoxPrinter {
    Window& window;
    int32_t bx, by;

    void At(int32_t dx, int32_t dy, TextRef text, uint16_t style = kPlain) const {
        VirtualPoint end{0, 0};
        g_TextManager->Print(end, window, {bx + dx, by + dy}, {kBoxWidth, kBoxHeight}, style, text);
    }
    // A line centred between the label column and the box's right edge
    // as far in.
    void Centred(int32_t dy, TextRef text) const {
        VirtualPoint end{0, 0};
        g_TextManager->Print(end, window, {bx + kLabelX, by + dy}, {kBoxWidth - 2 * kLabelX, kBoxHeight}, kTitleStyle,
                             text);
    }
    void Number(int32_t dx, int32_t dy, int32_t value) const { At(dx, dy, g_TextManager->NumberText(value, 1, 0)); }
    void Altitude(int32_t dx, int32_t dy, int32_t value) const {
        TextManager& t = *g_TextManager;
        At(dx, dy, t.Snip1(kAltitudeSnippet, t.NumberText(value, 1, 0)));
    }
    // The areas that hold the point, from the value column, one after
    // another. No map shows the areas' numbers; each is named by where it
    // lies on its campaign map (a corner, a side, the middle), which the
    // player can tell from the map itself.
    void Areas(int32_t dy, int32_t x, int32_t z) const {
        int areas[kMapAreas];
        const int n = MapAreasOf(x, z, areas);
        TextManager& t = *g_TextManager;
        int32_t at = bx + kValueX;
        for (int i = 0; i < n; ++i) {
            const TextRef name = t.ListText(kAreaNames, areas[i] - 1);
            VirtualPoint end{0, 0};
            t.Print(end, window, {at, by + dy}, {kBoxWidth, kBoxHeight}, kPlain,
                    i + 1 < n ? t.Snip1(kAreaSnippet, name) : name);
            if (end.x == kTextLeftOut) return;   // no room left on the line
            at = end.x + kAreaGap;
        }
    }
};

// The box's picture in a window over its rectangle, and the text setting.
BoxPrinter BeginBox(Sheet* sheet, UiElement* e, int16_t picture) {
    Window& w = *sheet->window;
    if (picture >= 0) {
        Window area, box;
        area.InitRect(w, {e->x, e->w, e->y, e->h}, 1);
        box.InitAligned(area, kAlignStart, kAlignStart, 1);
        box.DrawPicture(static_cast<uint16_t>(picture));
    }
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(kColour);
    const BoxPrinter p{w, e->x, e->y};
    // How the box closes: a click anywhere, Enter or Esc.
    p.At(kLabelX, kHintY, kCloseHint);
    return p;
}

bool CanDraw(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }
int32_t NumberOf(UiElement* e) { return static_cast<InfoBox*>(e)->number; }

// The title of a band that has words of its own; 0 for the others.
TextRef BandTitle(uint16_t band, bool secondObjective) {
    if (band == kObjectiveBand || (secondObjective && band == kSecondObjectiveBand)) return kObjectiveText;
    if (band == kTargetBand) return kTargetText;
    if (band == kOtherNamedBand) return kBand3648Text;
    return 0;
}

void DrawMarkerEvent(const BoxPrinter& p, uint16_t uid) {
    CareerRecord& career = g_Career.live;
    for (int i = 0; i < kMissionEvents; ++i) {
        const MissionEvent event = career.Event(i);
        if (event.Uid() != uid) continue;
        p.At(kLabelX, 2800, kEventParameterLabel);
        p.Number(kValueX, 2800, event.Parameter());
        p.At(kLabelX, 3440, kEventKindLabel);
        p.At(kValueX, 3440, event.Kind() == kObjectiveEventKind ? kObjectiveText : kTargetText);
        return;
    }
}

template <class F>
Sheet* MakeFrame(VirtualPoint position, Window* parent, int32_t number, ElementHandler draw) {
    auto* f = new F;
    {
        Window area;
        area.InitRect(*parent, {0, forms::kScreenWidth, 0, forms::kScreenHeight}, 1);
        f->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    f->window = &f->own;
    // The catcher draws nothing: the keys have no stop on it, and Enter
    // and Esc press it where it stands.
    auto* catcher = new UiElement(0, 0, forms::kScreenWidth, forms::kScreenHeight);
    catcher->SetPress(MapInfoFrame::Dismiss);
    f->AddElement(forms::kAddInitialFocus, catcher);
    PressOnEscape(f, catcher);
    auto* box = new InfoBox(static_cast<int16_t>(position.x), static_cast<int16_t>(position.y), kBoxWidth, kBoxHeight);
    box->number = number;
    f->AddElement(forms::kAddDrawn, box->SetDraw(draw));
    return f;
}
}  // namespace

// --- Shared pieces --------------------------------------------------------------------------

int MapAreasOf(int32_t x, int32_t z, int* areas) {
    int n = 0;
    for (int i = 0; i < kMapAreas; ++i) {
        const MapArea& a = kMapAreaTable[i];
        if (x > a.x && x < a.x + kMapAreaWidth && z > a.z && z < a.z + kMapAreaDepth) areas[n++] = i + 1;
    }
    return n;
}

int32_t ShownAltitude(int32_t centimetres) {
    // Until the settings are read the unit is 0: the altitude shows as 0.
    const int32_t unit = g_Settings.firstUnitDivisor;
    if (unit == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(centimetres) * kHundred / unit);
}

int32_t RoundedRouteAltitude(int32_t centimetres) {
    if (centimetres < 0) return 0;
    return (ShownAltitude(centimetres) + kHundred) / kHundred * kHundred;
}

int16_t MarkerPicture(uint16_t band) {
    for (const BandPicture& b : kBandPictures)
        if (b.band == band) return b.picture;
    return -1;
}

MapInfoFrame::~MapInfoFrame() { window = nullptr; }

int32_t MapInfoFrame::Dismiss(Sheet* sheet, UiElement*) {
    sheet->Close(kRedrawParent);
    return 0;
}

Sheet* NewMapMarkerFrame(VirtualPoint position, Window* parent, uint16_t uid) {
    return MakeFrame<MapMarkerFrame>(position, parent, uid, MapMarkerFrame::DrawInfo);
}

Sheet* NewMapIconFrame(VirtualPoint position, Window* parent, uint16_t mapObject) {
    return MakeFrame<MapIconFrame>(position, parent, mapObject, MapIconFrame::DrawInfo);
}

Sheet* NewRoutePointFrame(VirtualPoint position, Window* parent, uint16_t routePoint) {
    return MakeFrame<RoutePointFrame>(position, parent, routePoint, RoutePointFrame::DrawInfo);
}

// --- The three boxes ------------------------------------------------------------------------

int32_t MapMarkerFrame::DrawInfo(Sheet* sheet, UiElement* e) {
    if (!CanDraw(sheet)) return 0;
    const auto uid = static_cast<uint16_t>(NumberOf(e));
    const uint16_t band = BattleField::UIDbandOf(uid);
    const BoxPrinter p = BeginBox(sheet, e, MarkerPicture(band));
    TextManager& t = *g_TextManager;
    TextRef title = BandTitle(band, true);
    if (title == 0) title = t.UidRef(uid);
    // An item without a name of its own is called by what it is.
    if (title == 0) title = BandKindText(band);
    p.At(0, 400, title != 0 ? title : kUnnamedText, kTitleStyle);

    // A legend entry may name no item: then neither its state nor its
    // place is known, and the lines keep only their labels.
    const Item* item = BattleField::ItemByUID(uid);
    p.At(kLabelX, 1520, kDamageLabel);
    if (item != nullptr) {
        const uint8_t d = item->state & kDamageBits;
        p.At(kValueX, 1520, t.ListText(kDamageNames, d == 0 ? 0 : d < kWreckedFrom ? 1 : 2));
    }
    p.At(kLabelX, 2160, kAreasLabel);
    if (item != nullptr) p.Areas(2160, item->x / kHundred, item->z / kHundred);

    // The counter's label is wider than the label column: its number
    // stands in the value column of the row below, clear of it.
    if (band == kCounterBand && g_GameMode == kLocalMapMode) {
        p.At(kLabelX, 2800, kCounterLabel);
        p.Number(kValueX, 3440, g_Career.live.EventCounter());
    }
    if (band == kObjectiveBand || band == kTargetBand) DrawMarkerEvent(p, uid);
    return 0;
}

int32_t MapIconFrame::DrawInfo(Sheet* sheet, UiElement* e) {
    if (!CanDraw(sheet)) return 0;
    const int32_t k = NumberOf(e);
    if (k < 0 || k >= kMapObjects) return 0;
    const CareerRecord& career = g_Career.live;
    const BoxPrinter p = BeginBox(sheet, e, kPlainPicture);
    TextManager& t = *g_TextManager;
    p.At(0, 400, t.Snip1(kNumberedSnippet, t.NumberText(k + 1, 1, 0)), kTitleStyle);
    p.At(kLabelX, 1520, kIconLabel);
    const uint16_t uid = career.PlacementUid(k);
    const uint16_t band = uid == 0 ? kObjectiveBand : BattleField::UIDbandOf(uid);
    const int32_t altitude = ShownAltitude(career.PlacementY(k));
    if (uid != 0 && band != kEventTargetBand) {
        const TextRef title = BandTitle(band, false);
        p.At(kLabelX, 2160, title != 0 ? title : t.UidText(uid), kTitleStyle);
        p.At(kLabelX, 3200, kAttachedLabel);
        p.At(kValueX, 3200, kItemPlaceText);
        p.At(kLabelX, 3840, kAltitudeLabel);
        p.Altitude(kValueX, 3840, altitude);
        return 0;
    }
    p.At(kValueX, 1520, kFreeText);
    p.At(kLabelX, 2160, kAttachedLabel);
    p.At(kValueX, 2160, kFreePlaceText);
    p.At(kLabelX, 2800, kAltitudeLabel);
    p.Altitude(kValueX, 2800, altitude);
    return 0;
}

int32_t RoutePointFrame::DrawInfo(Sheet* sheet, UiElement* e) {
    if (!CanDraw(sheet)) return 0;
    const int32_t n = NumberOf(e);
    if (n < 0 || n >= campmap::kRouteEntries) return 0;
    const RouteRecord& r = g_RouteTable[n];
    const BoxPrinter p = BeginBox(sheet, e, kPlainPicture);
    TextManager& t = *g_TextManager;
    const TextRef number = t.NumberText(n, 1, 0);
    TextRef title = 0;
    if (r.uid >= kNamedRoutePoint) {
        title = t.UidRef(r.uid);
        if (title == 0) title = t.Snip1(kNumberedSnippet, number);
    } else {
        title = t.Snip1(kWaypointSnippet, number);
    }
    p.At(0, 400, title, kTitleStyle);
    p.At(kLabelX, 1520, kNumberLabel);
    p.Number(kValueX, 1520, n);
    p.At(kLabelX, 2160, kAreasLabel);
    const int32_t x = MapProjection::ToWorld(r.mapX, MapProjection::originX, MapProjection::scale);
    const int32_t z = MapProjection::ToWorld(r.mapZ, MapProjection::originZ, MapProjection::scale);
    p.Areas(2160, x, z);
    p.At(kLabelX, 2800, kAltitudeLabel);
    p.Altitude(kValueX, 2800, RoundedRouteAltitude(r.altitude));
    p.At(kLabelX, 3440, kKindLabel);
    // A kind past the lists (an action code no list names) prints nothing.
    const TextRef kindText = KindText(r.waypointKind);
    if (kindText != 0) p.Centred(4080, kindText);
    return 0;
}
