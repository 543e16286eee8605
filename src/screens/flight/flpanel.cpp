// The flight panels above the 3D view: their elements, the per-frame
// logic of the top bar and the draw handlers of every field.
#include "screens/flight/flpanel.h"

#include <algorithm>
#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/viewsel.h"
#include "H/codes.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/comms.h"
#include "general/frametim.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/physstep.h"
#include "text/textref.h"

using namespace flpanel;

FlightPanelValues g_FlightPanelValues;

namespace {
using forms::kDrawn;
constexpr uint8_t kGunKind = 0x00;
constexpr int kLaunchersTried = 4;
constexpr uint16_t kNoCaption = 0;

// Text colours of the info panels by element value.
int32_t InkOfSlot(int32_t value) {
    switch (value) {
    case 1: return 7;
    case 2: return 8;
    case 3: return 13;
    case 5: return 14;
    default: return kInk;
    }
}

// Caption texts by the view's caption code.
uint16_t CaptionText(uint8_t code) {
    switch (code) {
    case 2: return 935;
    case 3: return 936;
    case 4: return 1017;
    case 5: return 1326;
    case 6: return 934;
    case 7: return 933;
    default: return kNoCaption;
    }
}

FlightPanelSheet* Self(Sheet* sheet) { return static_cast<FlightPanelSheet*>(sheet); }
PanelElement* Panel(UiElement* e) { return static_cast<PanelElement*>(e); }
Aircraft* Player() { return g_FlightModel.player; }
// The legend gives the target's range, bearing and height in every view
// that has a target: the keys reach none of the two views (padlock and
// chase) that alone showed them.
bool LegendShowsTarget() {
    return g_FlightPanelValues.viewTarg != ViewSelector::kNoTarget && g_ViewSelector.target != nullptr;
}

// The legend's word for the view's target: the objective view on the
// player's own home field (where a route ends) says so, not "Objective".
int32_t TargetWord() {
    const ViewSelector& view = g_ViewSelector;
    const Aircraft* a = Player();
    const Item* objective = view.found[ViewSelector::kObjectiveTarget];
    if (view.viewTarg != ViewSelector::kObjectiveTarget || a == nullptr || a->reference == nullptr ||
        objective == nullptr)
        return view.viewTarg;
    // The home item is the field, or the point over it that the field holds.
    const Item* home = a->reference;
    if (home->TypeCode() == item_type::kWaypoint) home = static_cast<const Waypoint*>(home)->reference;
    return objective == home ? kHomeFieldWord : view.viewTarg;
}

bool Ready(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

void Fill(Window& w, UiElement* e) {
    w.SetColour(kFill);
    w.FillRect(e->x, e->y, e->w, e->h);
}

void PrintIn(Window& w, UiElement* e, uint16_t style, TextRef text) {
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, w, {e->x, e->y}, {e->w, e->h}, style, text);
}

TextRef ThreeDigits(int32_t value) { return g_TextManager->NumberText(value, 3, kStyleZeroFill); }

PanelElement* AddPanel(Sheet* sheet, int16_t x, int16_t y, int16_t w, int16_t h, ElementHandler draw,
                       uint8_t extra = 0) {
    auto* e = new PanelElement(x, y, w, h);
    e->SetDraw(draw)->SetDrawHighlighted(draw);
    sheet->AddElement(CombineAddFlags(kDrawn, extra), e);
    return e;
}

PanelElement* AddLabel(Sheet* sheet, int16_t x, int16_t w, ElementHandler draw, uint16_t text) {
    PanelElement* e = AddPanel(sheet, x, 0, w, 680, draw);
    e->text = text;
    return e;
}

PanelElement* AddValue(Sheet* sheet, int16_t x, int16_t y, int16_t w, ElementHandler draw, const int32_t* source) {
    PanelElement* e = AddPanel(sheet, x, y, w, 680, draw);
    e->source = source;
    return e;
}

int32_t Shown(UiElement* e) { return Panel(e)->source != nullptr ? *Panel(e)->source : kNotShown; }

// Stores a value and redraws its element only when it changed.
void Store(Sheet* sheet, int32_t& stored, int32_t value, UiElement* e) {
    if (stored == value) return;
    stored = value;
    if (e != nullptr) sheet->Redraw(kRedrawPlain, e);
}

// The count word of the aircraft's first launcher of a weapon kind.
int32_t LauncherCount(Aircraft* a, uint8_t kind) {
    for (int n = 0; n < kLaunchersTried; ++n) {
        int32_t x, y, z;
        uint8_t* slot = g_ShapeInterpreter.LauncherWorldPos(a, launcher::kAnyKind, n, x, y, z);
        if (slot == nullptr) return 0;
        if (slot[anim::kSlotKind] == kind) return slot[anim::kSlotRounds] | slot[anim::kSlotRounds + 1] << 8;
    }
    return 0;
}

int32_t HeightOf(Item* item) {
    if (item->TypeCode() != item_type::kWaypoint) return item->y;
    int32_t x, y, z;
    WaypointPosition(static_cast<Waypoint*>(item), &x, &y, &z);
    return y;
}

}  // namespace

uint8_t CombineAddFlags(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a | b); }

void SetPoint(VirtualPoint& point, int16_t x, int16_t y) {
    point.x = x;
    point.y = y;
}

int32_t LampColour(int16_t value, uint16_t limit) {
    const int32_t v = std::abs(int32_t{value});
    const int32_t l = limit;
    if (v < l - kLampNearMargin) return kLampQuiet;
    if (v < l - kLampAtMargin) return kLampNear;
    if (v <= l) return kLampAt;
    return kLampOver;
}

int32_t RelativeDegrees(uint16_t bearing, uint16_t heading) {
    const int32_t difference = static_cast<int16_t>(static_cast<uint16_t>(bearing - heading));
    return difference * 360 / 65536;
}

// A divisor of 0 (a settings record never loaded) shows nothing rather than
// dividing by it.
int32_t ScaledHeight(int64_t centimetres, int16_t divisor) {
    if (divisor == 0) return 0;
    const int64_t v = centimetres * 100 / divisor;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// --- Construction ---------------------------------------------------------------------------

FlightPanelSheet::FlightPanelSheet() {
    g_FlightPanelValues = FlightPanelValues{};
    BuildTopRows();
    g_FlightPanelValues.viewTarg = g_FlightPanelValues.targetWord = g_ViewSelector.viewTarg;
    g_FlightPanelValues.viewMode = g_ViewSelector.viewMode;
    BuildLegendRow();
}

FlightPanelSheet::~FlightPanelSheet() = default;

// The top bar: the stall lamps with their word, then speed, height,
// heading, rounds, bombs and throttle, each value after its label and
// before its unit. Values stand right-aligned in their fields, names
// right-aligned up to their values, the units (a blank first) after the
// values. Every field is as wide as its widest text on a 320-pixel screen,
// where a letter (400 units; T 480, I and 1 320; the unit's blank 400) is
// twice as many units wide as on a 640-pixel one, and three pixels there (240 units) stand
// between a name and its value and between a value or unit and the next
// name: no word or figure runs into the next (the speed's name shows from
// 640 pixels up, in the room the wider letters leave). No field lies over
// another (the throttle's name, drawn later, covered the bomb count until
// the count changed).
void FlightPanelSheet::BuildTopRows() {
    FlightPanelValues& v = g_FlightPanelValues;
    AddPanel(this, 2240, 0, 23360, 640, DrawTopBar, forms::kAddEveryPass);
    labels[0] = AddLabel(this, 0, 25600, DrawTitle, kTitleText);
    labels[0]->h = 680;
    lamps[0] = AddValue(this, 80, 0, 480, DrawLamp, &v.lampA);
    lamps[0]->h = 640;
    lamps[1] = AddValue(this, 640, 0, 480, DrawLamp, &v.lampB);
    lamps[1]->h = 640;
    labels[12] = AddLabel(this, 1200, 2080, DrawUnitLabel, kLampWord);
    values[0] = AddValue(this, 3520, 0, 1200, DrawNumber, &v.top[0]);
    labels[1] = AddLabel(this, 4720, 1600, DrawUnitLabel, 896);
    labels[2] = AddLabel(this, 6560, 1280, DrawNameLabel, 888);
    values[1] = AddValue(this, 8080, 0, 2000, DrawNumber, &v.top[1]);
    labels[3] = AddLabel(this, 10080, 1280, DrawUnitLabel, 897);
    labels[4] = AddLabel(this, 11600, 1200, DrawNameLabel, 891);
    values[2] = AddValue(this, 13040, 0, 1200, DrawHeading, &v.top[2]);
    labels[5] = AddLabel(this, 14240, 320, DrawUnitLabel, 899);
    labels[6] = AddLabel(this, 14800, 1600, DrawNameLabel, 889);
    labels[7] = AddLabel(this, 20000, 600, UiElement::DefaultHandler, 0);
    labels[8] = AddLabel(this, 16400, 3600, UiElement::DefaultHandler, 1);
    values[3] = AddValue(this, 16640, 0, 1200, DrawNumber, &v.top[3]);
    labels[13] = AddLabel(this, 18080, 2000, DrawNameLabel, kBombsText);
    values[4] = AddValue(this, 20320, 0, 400, DrawBombs, &v.top[4]);
    labels[9] = AddLabel(this, 20600, 600, UiElement::DefaultHandler, 0);
    labels[10] = AddLabel(this, 20960, 2000, DrawLastName, kThrottleWord);
    values[5] = AddValue(this, 23200, 0, 1200, DrawNumber, &v.top[5]);
    labels[11] = AddLabel(this, 24400, 400, DrawLastUnit, kPercentWord);
    for (int i = 0; i < kInfoPanels; ++i) {
        infoPanels[i] = AddPanel(this, static_cast<int16_t>(6400 * i), 640, 6400, 680, DrawInfoPanel);
        infoPanels[i]->value = i;
    }
    messageRow = AddPanel(this, 0, 640, 25600, 680, DrawMessageRow);
    messageRow->value = kMessageRowEntry;
}

// The legend: the view's target and the view, then the target's range,
// bearing and height, each label before its value's field. Each label
// stands outside the value fields (a field is filled when its value
// changes), and each field holds its widest word with its unit: "Route
// point", "Flight path", a range of six figures, "180° right", "-19000 ft";
// a blank's width at least stands between a label and its value.
// From 640 pixels up all five stand in one row; on a narrower screen, where
// a letter takes twice the units, they cannot: the view's target and mode
// take the first row and the target's figures a second one below it.
namespace {
struct LegendPlace {
    uint16_t label;
    int16_t labelX;
    int16_t row;   // within the legend
    int16_t valueX, valueWidth;
};
constexpr LegendPlace kOneRowLegend[kLegendValues] = {{kLegendFirst, 240, 0, 1600, 3440},
                                                      {kLegendSecond, 5120, 0, 6000, 2720},
                                                      {kLegendRange, 8880, 0, 9880, 2640},
                                                      {kLegendBearing, 12800, 0, 14400, 2400},
                                                      {kLegendHeight, 17040, 0, 18200, 2880}};
constexpr LegendPlace kTwoRowLegend[kLegendValues] = {{kLegendFirst, 240, 0, 3040, 4800},
                                                      {kLegendSecond, 8240, 0, 10160, 4800},
                                                      {kLegendRange, 240, 1, 2480, 3840},
                                                      {kLegendBearing, 6800, 1, 10000, 4480},
                                                      {kLegendHeight, 14960, 1, 17520, 3840}};
constexpr int kViewLabels = 2;   // the labels shown without a target
constexpr int16_t kLegendRow = 2;
constexpr int16_t kFieldHeight = kRowHeight + kRowOverlap;

bool NarrowScreen() { return std::abs(int{g_Settings.flightScreenWidth}) < kNarrowWidth; }
const LegendPlace* LegendPlaces(int16_t rows) { return rows == 2 ? kTwoRowLegend : kOneRowLegend; }
}  // namespace

void FlightPanelSheet::BuildLegendRow() {
    FlightPanelValues& v = g_FlightPanelValues;
    legend = AddPanel(this, 0, kLegendRow * kRowHeight, 25600, kFieldHeight, DrawLegend);
    const ElementHandler draws[kLegendValues] = {DrawViewTarget, DrawViewMode, DrawRange, DrawBearing,
                                                 DrawHeightDifference};
    const int32_t* sources[kLegendValues] = {&v.targetWord, &v.viewMode, &v.range, &v.bearing, &v.heightDifference};
    for (int i = 0; i < kLegendValues; ++i) legendValues[i] = AddValue(this, 0, 0, 0, draws[i], sources[i]);
    PlaceLegend();
    captionRow = AddPanel(this, 0, kLegendRow * kRowHeight, 25600, kFieldHeight, DrawCaption);
    hintRow = AddPanel(this, 0, 1920, 25600, kFieldHeight, DrawSteering, forms::kAddEveryPass);
}

bool FlightPanelSheet::LegendTall() const { return g_Settings.panelMode > 2 && legendRows == 2; }

int32_t FlightPanelSheet::RowTop(int32_t rowNumber) const {
    return rowNumber * kRowHeight + (rowNumber > kLegendRow && LegendTall() ? kRowHeight : 0);
}

bool FlightPanelSheet::PlaceLegend() {
    const int16_t rows = NarrowScreen() ? 2 : 1;
    if (rows == legendRows) return false;
    legendRows = rows;
    const LegendPlace* places = LegendPlaces(rows);
    legend->h = static_cast<int16_t>(rows * kRowHeight + kRowOverlap);
    for (int i = 0; i < kLegendValues; ++i) {
        PanelElement* e = legendValues[i];
        e->x = places[i].valueX;
        e->y = static_cast<int16_t>((kLegendRow + places[i].row) * kRowHeight);
        e->w = places[i].valueWidth;
    }
    return true;
}

// --- The top bar's frame ------------------------------------------------------------------

int32_t FlightPanelSheet::DrawTopBar(Sheet* sheet, UiElement*) {
    FlightPanelSheet* s = Self(sheet);
    if (sheet->window != nullptr) {
        sheet->window->SetFont(NarrowScreen() ? kNarrowFont : kPanelFont, nullptr, nullptr, nullptr);
    }
    // The flight's width changed (the display options): the legend is laid
    // out again and drawn whole.
    if (s->PlaceLegend() && g_Settings.panelMode > 2) {
        s->Redraw(kRedrawPlain, s->legend);
        if (!s->LegendCovered()) s->RedrawLegendValues();
    }
    s->StartMessage();
    if (s->messageTimer == 0) s->StartCaption();
    s->UpdateSteering();
    if (s->currentPanelMode == 0) return 0;
    s->Relayout();
    if (g_Settings.panelMode != 0) s->UpdateTopValues();
    s->UpdateInfoPanels();
    s->UpdateLegend();
    return 0;
}

void FlightPanelSheet::MoveRow(UiElement* row, int32_t rowNumber) { row->y = static_cast<int16_t>(RowTop(rowNumber)); }

void FlightPanelSheet::StartMessage() {
    const MessageSlot& first = g_BattleField.messages[0];
    if (g_BattleField.newMessage != 0 && first.messageClass != 1) {
        messageTimer = kShowTicks;
        g_BattleField.newMessage = 0;
        if (g_Settings.panelMode < 2) {
            currentPanelMode = static_cast<int16_t>(g_Settings.panelMode + 1);
            MoveRow(messageRow, g_Settings.panelMode);
        }
        messageCache[kMessageRowEntry] = {first.messageClass, first.text};
        messageSubject = first.subject;
        Redraw(kRedrawPlain, messageRow);
        return;
    }
    if (messageTimer == 0) return;
    messageTimer = wrap::S16(messageTimer - g_FrameTimer.measuredTicks);
    if (messageTimer > 0) return;
    messageTimer = 0;
    MoveRow(messageRow, 1);
    currentPanelMode = g_Settings.panelMode;
    if (g_Settings.panelMode > 1)
        for (PanelElement* p : infoPanels) Redraw(kRedrawPlain, p);
    // The legend's values were left out while the message showed.
    if (g_Settings.panelMode > 2) RedrawLegendValues();
}

// A view's caption stands in the row below the shown rows for three
// seconds; with the legend shown, below the legend (its target's figures
// matter most just as the view changes: "Target unchanged" on a bombing
// run hid them for three seconds).
void FlightPanelSheet::StartCaption() {
    if (g_ViewSelector.notice > 1) {
        captionTimer = kShowTicks;
        currentPanelMode = static_cast<int16_t>(g_Settings.panelMode + 1);
        MoveRow(captionRow, g_Settings.panelMode);
        captionCode = g_ViewSelector.notice;
        g_ViewSelector.notice = 0;
        Redraw(kRedrawPlain, captionRow);
        return;
    }
    if (captionTimer == 0) return;
    captionTimer = wrap::S16(captionTimer - g_FrameTimer.measuredTicks);
    if (captionTimer > 0) return;
    captionTimer = 0;
    MoveRow(captionRow, 2);
    currentPanelMode = g_Settings.panelMode;
    if (g_Settings.panelMode > 2) {
        Redraw(kRedrawPlain, legend);
        if (!LegendCovered()) RedrawLegendValues();
    }
}

bool FlightPanelSheet::LegendCovered() const {
    return (messageTimer != 0 && messageRow->y == legend->y) || (captionTimer != 0 && captionRow->y == legend->y);
}

void FlightPanelSheet::RedrawLegendValues() {
    const int count = LegendShowsTarget() ? kLegendValues : 2;
    for (int i = 0; i < count; ++i) Redraw(kRedrawPlain, legendValues[i]);
}

void FlightPanelSheet::Relayout() {
    if (previousPanelMode == g_Settings.panelMode) return;
    messageTimer = captionTimer = 0;
    previousPanelMode = g_Settings.panelMode;
    MoveRow(captionRow, 2);
    MoveRow(messageRow, 1);
    switch (g_Settings.panelMode) {
    case 1:
        for (UiElement* e : labels) Redraw(kRedrawPlain, e);
        for (PanelElement* e : values) Redraw(kRedrawPlain, e);
        for (UiElement* e : lamps) Redraw(kRedrawPlain, e);
        break;
    case 2:
        for (PanelElement* p : infoPanels) Redraw(kRedrawPlain, p);
        break;
    case 3:
        Redraw(kRedrawPlain, legend);
        if (!LegendCovered()) RedrawLegendValues();
        break;
    default: break;
    }
}

void FlightPanelSheet::UpdateTopValues() {
    Aircraft* a = Player();
    // Without a player's aircraft there is nothing to show.
    if (a == nullptr) return;
    FlightPanelValues& v = g_FlightPanelValues;
    // The lamps watch the stall of each wing half. On the wheels (standing,
    // taxiing, the take-off roll, a landing's roll-out), before the aircraft
    // has first flown (the settling onto the field at the start) and
    // without the airflow of a few metres a second, a wing's angle of
    // attack says nothing of a stall: both stay quiet.
    const uint16_t limit = a->itemType != nullptr ? a->itemType->panelLimit : 0;
    const bool onWheels = (a->flightFlags & physics::kOnGround) != 0 ||
                          int64_t{a->y} <= int64_t{g_FlightModel.restingHeight} + kLampWheelsClear;
    const bool flying = g_FlightModel.leftGround && !onWheels && a->indicatedAirspeed >= kLampAirspeed;
    Store(this, v.lampB, flying ? LampColour(g_ViewSelector.flightValues[0], limit) : kLampQuiet, lamps[1]);
    Store(this, v.lampA, flying ? LampColour(g_ViewSelector.flightValues[1], limit) : kLampQuiet, lamps[0]);
    const int16_t speedDivisor = g_Settings.secondUnitDivisor;
    // A wreck at rest has no airspeed, whatever the last step left, and its
    // engine is dead whatever the throttle was at the crash.
    const bool wreck = a->Movecode() == movecode::kStopped;
    const int32_t airspeed = wreck ? 0 : a->indicatedAirspeed;
    const int32_t speed = speedDivisor != 0 ? airspeed * 100 / speedDivisor : 0;
    Store(this, v.top[0], speed, values[0]);
    const int64_t above = int64_t{a->y} - g_LandscapeRenderer.GroundHeightUnder(a);
    Store(this, v.top[1], std::max(0, ScaledHeight(above, g_Settings.firstUnitDivisor)), values[1]);
    Store(this, v.top[2], int32_t{a->heading} * 360 / 65536, values[2]);
    Store(this, v.top[3], LauncherCount(a, kGunKind) * 3 / 4, values[3]);
    const bool bombs = a->itemType != nullptr && a->itemType->bombs != 0;
    Store(this, v.top[4], bombs ? LauncherCount(a, launcher::kBombs) : kNoBombs, values[4]);
    const bool ticks = (g_Settings.optionSetB & kOptionTicks) != 0;
    const int32_t throttle = ticks ? g_FrameTimer.measuredTicks : wreck ? 0 : a->throttle;
    Store(this, v.top[5], std::clamp(throttle, 0, 100), values[5]);
    // The last field's name and unit say which of the two it shows.
    const uint16_t name = ticks ? kTicksWord : kThrottleWord;
    if (Panel(labels[10])->text != name) {
        Panel(labels[10])->text = name;
        Panel(labels[11])->text = ticks ? uint16_t{0} : kPercentWord;
        Redraw(kRedrawPlain, labels[10]);
        Redraw(kRedrawPlain, labels[11]);
    }
}

void FlightPanelSheet::UpdateInfoPanels() {
    if (g_Settings.panelMode <= 1 || messageTimer != 0) return;
    const bool moved = LayOutInfoPanels();
    for (int i = 0; i < kInfoPanels; ++i) {
        const MessageSlot& slot = g_BattleField.messages[i];
        if (moved || messageCache[i].messageClass != slot.messageClass || messageCache[i].text != slot.text)
            Redraw(kRedrawPlain, infoPanels[i]);
    }
}

namespace {

inline constexpr int16_t kQuarter = 6400;          // a quarter of the row
inline constexpr int32_t kPanelMargin = 320;       // beside a message's words

// The width of a message's words in the window's font, the blanks halved
// as the message style prints them.
int32_t WordsWidth(Window& w, TextRef words) {
    const char* s = g_TextManager->GetString(words);
    int32_t width = 0;
    for (; s != nullptr && *s != '\0'; ++s)
        width += *s == ' ' ? w.CharWidth(' ') / 2 : w.CharWidth(static_cast<uint8_t>(*s));
    g_TextManager->FreeDynamic(words);
    return width;
}

}  // namespace

// The newest message first, each takes the whole quarters its words need on
// one line; one that no longer has room waits (older ones too), and the
// first panel without a message fills the rest of the row. A message wider
// than a quarter took two lines, the second over the legend's row.
bool FlightPanelSheet::LayOutInfoPanels() {
    if (window == nullptr || g_TextManager == nullptr) return false;
    bool changed = false;
    int16_t used = 0;
    bool full = false, filled = false;
    for (int i = 0; i < kInfoPanels; ++i) {
        const MessageSlot& slot = g_BattleField.messages[i];
        bool deadAhead = false;
        const TextRef words = slot.messageClass == 0 ? TextRef{kNoText}
                                                     : MessageWords(slot.messageClass, slot.text, Player(), slot.subject, &deadAhead);
        int16_t quarters = 1;
        if (words != kNoText) {
            const int32_t width = WordsWidth(*window, words) + kPanelMargin;
            quarters = static_cast<int16_t>(std::max<int32_t>(1, (width + kQuarter - 1) / kQuarter));
        }
        const bool shows = !full && words != kNoText && used + quarters <= kInfoPanels;
        if (!shows) full = true;
        PanelElement* e = infoPanels[i];
        const int16_t x = static_cast<int16_t>(std::min<int>(used, kInfoPanels) * kQuarter);
        int16_t w = static_cast<int16_t>(quarters * kQuarter);
        if (!shows) {
            w = filled ? int16_t{0} : static_cast<int16_t>(kInfoPanels * kQuarter - x);
            filled = true;
        }
        if (shows) used = static_cast<int16_t>(used + quarters);
        changed = changed || e->x != x || e->w != w || panelShows[i] != shows;
        e->x = x, e->w = w;
        panelShows[i] = shows;
    }
    return changed;
}

// The legend names the view the picture shows: it follows the view's mode
// and target whenever they change (the view is attached to the player after
// the panels are built; the kill and death views change it without a
// notice), besides the view's notice. Range and height are in the height's
// unit.
void FlightPanelSheet::UpdateLegend() {
    if (g_Settings.panelMode <= 2) return;
    FlightPanelValues& v = g_FlightPanelValues;
    const int32_t word = TargetWord();
    const bool changed = v.viewMode != g_ViewSelector.viewMode || v.viewTarg != g_ViewSelector.viewTarg ||
                         v.targetWord != word;
    if (g_ViewSelector.notice == 1 || changed) {
        if (g_ViewSelector.notice == 1) {
            captionTimer = 0;
            g_ViewSelector.notice = 0;
        }
        v.viewMode = g_ViewSelector.viewMode;
        v.viewTarg = g_ViewSelector.viewTarg;
        v.targetWord = word;
        Redraw(kRedrawPlain, legend);
        if (!LegendCovered()) RedrawLegendValues();
    }
    // A message row lying over the legend while it shows: the figures wait
    // (they are drawn again when it goes).
    Aircraft* a = Player();
    Item* target = g_ViewSelector.target;
    if (LegendCovered() || a == nullptr || target == nullptr) return;
    const int32_t range = ScaledHeight(g_ViewSelector.targetRange, g_Settings.firstUnitDivisor);
    Store(this, v.range, std::clamp(range, 0, kRangeLimit), legendValues[2]);
    Store(this, v.bearing, RelativeDegrees(g_ViewSelector.targetBearing, a->heading), legendValues[3]);
    const int32_t height = ScaledHeight(int64_t{HeightOf(target)} - a->y, g_Settings.firstUnitDivisor);
    Store(this, v.heightDifference, std::clamp(height, -kHeightLimit, kHeightLimit), legendValues[4]);
}

// The steering hint's row stands below every other row while the route
// check leads the player somewhere and the player flies the aircraft; on a
// screen narrower than 640 pixels its words take two rows.
void FlightPanelSheet::UpdateSteering() {
    const Aircraft* a = Player();
    const SteeringHint& now = g_BattleField.steering;
    const uint32_t ticks = g_FrameTimer.totalTicks;
    // A route point without its reach is the landing over home already
    // passed (the player on the route's last action): it leads nowhere.
    const bool leads = now.kind != SteeringHint::kNone && (now.kind != SteeringHint::kRoutePoint || now.reach > 0);
    if (leads) {
        shownHint = now;
        hintTakenAt = ticks;
    }
    // A route point reached whose next point the mission's triggers give
    // only on the next frame (the patrol's end leading home): the row keeps
    // the last hint that moment rather than go and come again.
    const bool lately = shownHint.kind != SteeringHint::kNone && ticks - hintTakenAt <= kHintKeptTicks;
    // Once the flight's end has come (the run-on) the route leads nowhere.
    const bool shown = a != nullptr && !a->Destroyed() && g_FlightModel.mode == FlightModel::kManual &&
                       (leads || lately) && GetGlobal(kGlobalFlightEndReason) == 0;
    hintRows = static_cast<int16_t>(shown ? (NarrowScreen() ? 2 : 1) : 0);
    if (!shown) hintSide = 0;
    hintRow->y = static_cast<int16_t>(RowTop(currentPanelMode));
    hintRow->h = static_cast<int16_t>(std::max(1, int{hintRows}) * kRowHeight + kRowOverlap);
}

// --- The fields ------------------------------------------------------------------------------

int32_t FlightPanelSheet::DrawTitle(Sheet* sheet, UiElement* e) {
    if (g_Settings.panelMode == 0 || !Ready(sheet)) return 0;
    Window& w = *sheet->window;
    Fill(w, e);
    // On a screen narrower than 640 pixels the bar has no room for the
    // speed's name beside gaps between its words: the speed is known by its
    // unit.
    if (NarrowScreen()) return 0;
    w.SetColour(kInk);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, w, {e->x + kTitleAt, e->y}, {e->w - kTitleAt, e->h}, kUnitStyle, Panel(e)->text);
    return 0;
}

int32_t FlightPanelSheet::DrawUnitLabel(Sheet* sheet, UiElement* e) {
    if (g_Settings.panelMode == 0 || !Ready(sheet)) return 0;
    sheet->window->SetColour(kInk);
    PrintIn(*sheet->window, e, kUnitStyle, Panel(e)->text);
    return 0;
}

int32_t FlightPanelSheet::DrawNameLabel(Sheet* sheet, UiElement* e) {
    if (g_Settings.panelMode == 0 || !Ready(sheet)) return 0;
    sheet->window->SetColour(kInk);
    PrintIn(*sheet->window, e, kNameStyle, Panel(e)->text);
    return 0;
}

// The last field's name and unit change with Shift+F: each clears its
// field (in its own row) before it prints; a unit of 0 prints nothing.
namespace {
void FillInRow(Window& w, UiElement* e) {
    w.SetColour(kFill);
    w.FillRect(e->x, e->y, e->w, std::min(e->h, kRowHeight));
}
}  // namespace

int32_t FlightPanelSheet::DrawLastName(Sheet* sheet, UiElement* e) {
    if (g_Settings.panelMode == 0 || !Ready(sheet)) return 0;
    FillInRow(*sheet->window, e);
    return DrawNameLabel(sheet, e);
}

int32_t FlightPanelSheet::DrawLastUnit(Sheet* sheet, UiElement* e) {
    if (g_Settings.panelMode == 0 || !Ready(sheet)) return 0;
    FillInRow(*sheet->window, e);
    return Panel(e)->text != 0 ? DrawUnitLabel(sheet, e) : 0;
}

int32_t FlightPanelSheet::DrawLamp(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr) return 0;
    sheet->window->SetColour(static_cast<uint8_t>(Shown(e)));
    sheet->window->FillRect(e->x, e->y, e->w, e->h);
    return 0;
}

int32_t FlightPanelSheet::DrawNumber(Sheet* sheet, UiElement* e) {
    const int32_t v = Shown(e);
    if (g_Settings.panelMode == 0 || !Ready(sheet) || v == kNotShown) return 0;
    if (v < -kNumberLimit || v > kNumberLimit) return 0;
    Window& w = *sheet->window;
    Fill(w, e);
    w.SetColour(kInk);
    PrintIn(w, e, kNameStyle, g_TextManager->NumberText(v, 0, kPlainNumber));
    return 0;
}

int32_t FlightPanelSheet::DrawBombs(Sheet* sheet, UiElement* e) {
    if (Shown(e) != kNoBombs) return DrawNumber(sheet, e);
    if (g_Settings.panelMode == 0 || !Ready(sheet)) return 0;
    Window& w = *sheet->window;
    Fill(w, e);
    w.SetColour(kInk);
    PrintIn(w, e, kNameStyle, g_TextManager->StringText("-"));
    return 0;
}

int32_t FlightPanelSheet::DrawHeading(Sheet* sheet, UiElement* e) {
    const int32_t v = Shown(e);
    if (g_Settings.panelMode == 0 || !Ready(sheet) || v == kNotShown) return 0;
    Window& w = *sheet->window;
    Fill(w, e);
    w.SetColour(kInk);
    PrintIn(w, e, kNameStyle, ThreeDigits(v));
    return 0;
}

int32_t FlightPanelSheet::DrawLegend(Sheet* sheet, UiElement* e) {
    if (!Ready(sheet)) return 0;
    Window& w = *sheet->window;
    Fill(w, e);
    w.SetColour(kInk);
    const LegendPlace* places = LegendPlaces(Self(sheet)->legendRows);
    const int shown = LegendShowsTarget() ? kLegendValues : kViewLabels;
    for (int i = 0; i < shown; ++i) {
        const LegendPlace& p = places[i];
        VirtualPoint end{0, 0};
        g_TextManager->Print(end, w, {e->x + p.labelX, e->y + p.row * kRowHeight}, {e->w - p.labelX, kFieldHeight},
                             kUnitStyle, p.label);
    }
    return 0;
}

// A view value outside its list shows nothing rather than reading past it.
int32_t FlightPanelSheet::DrawViewTarget(Sheet* sheet, UiElement* e) {
    const int32_t v = Shown(e);
    if (!Ready(sheet) || v < 0 || v >= kViewTargets) return 0;
    Fill(*sheet->window, e);
    sheet->window->SetColour(kInk);
    PrintIn(*sheet->window, e, kUnitStyle, g_TextManager->ListText(kViewTargetList, v));
    return 0;
}

int32_t FlightPanelSheet::DrawViewMode(Sheet* sheet, UiElement* e) {
    const int32_t v = Shown(e);
    if (!Ready(sheet) || v < 0 || v >= kViewModes) return 0;
    Fill(*sheet->window, e);
    sheet->window->SetColour(kInk);
    PrintIn(*sheet->window, e, kUnitStyle, g_TextManager->ListText(kViewModeList, v));
    return 0;
}

// A range past its field's figures shows nothing (the field is cleared).
int32_t FlightPanelSheet::DrawRange(Sheet* sheet, UiElement* e) {
    const int32_t v = Shown(e);
    if (!LegendShowsTarget() || !Ready(sheet)) return 0;
    Fill(*sheet->window, e);
    if (v == kNotShown || v < 0 || v >= kRangeLimit) return 0;
    sheet->window->SetColour(kInk);
    TextManager& t = *g_TextManager;
    PrintIn(*sheet->window, e, kNameStyle, t.Snip2(kWithUnit, t.NumberText(v, 0, kPlainNumber), kLegendRangeUnit));
    return 0;
}

int32_t FlightPanelSheet::DrawBearing(Sheet* sheet, UiElement* e) {
    const int32_t v = Shown(e);
    if (!LegendShowsTarget() || !Ready(sheet)) return 0;
    Window& w = *sheet->window;
    Fill(w, e);
    w.SetColour(kInk);
    const uint16_t side = v > 0 ? kRightBearing : v < 0 ? kLeftBearing : kAheadBearing;
    PrintIn(w, e, kUnitStyle, g_TextManager->Snip1(side, ThreeDigits(std::abs(v))));
    return 0;
}

int32_t FlightPanelSheet::DrawHeightDifference(Sheet* sheet, UiElement* e) {
    if (!LegendShowsTarget() || !Ready(sheet)) return 0;
    const int32_t v = std::clamp(Shown(e), -kHeightLimit, kHeightLimit);
    Fill(*sheet->window, e);
    sheet->window->SetColour(kInk);
    TextManager& t = *g_TextManager;
    const TextRef number = t.NumberText(v, 0, v != 0 ? kStyleSigned : kPlainNumber);
    PrintIn(*sheet->window, e, kNameStyle, t.Snip2(kWithUnit, number, kLegendHeightUnit));
    return 0;
}

int32_t FlightPanelSheet::DrawCaption(Sheet* sheet, UiElement* e) {
    FlightPanelSheet* s = Self(sheet);
    if (s->captionTimer == 0 || !Ready(sheet)) return 0;
    Fill(*sheet->window, e);
    sheet->window->SetColour(kInk);
    const uint16_t text = CaptionText(s->captionCode);
    if (text != kNoCaption) PrintIn(*sheet->window, e, kMessageStyle, text);
    return 0;
}

// --- Messages ---------------------------------------------------------------------------------

bool MeasuredMessage(uint8_t messageClass, uint16_t text) {
    return messageClass == 1 || (messageClass == 6 && (text == 0 || text == kPlaceText));
}

TextRef MessageWords(uint8_t messageClass, uint16_t text, const Aircraft* a, const Item* subject, bool* deadAhead) {
    TextManager& t = *g_TextManager;
    *deadAhead = false;
    if (MeasuredMessage(messageClass, text)) {
        // Measured from the aircraft to the subject.
        if (subject == nullptr || a == nullptr) return kNoText;
        const Steering to = RangeAndBearing(a, subject->x, subject->y, subject->z);
        if (messageClass == 6) {
            const int32_t compass = int32_t{to.heading} * 360 / 65536;
            return t.Snip2(kPlaceText, ThreeDigits(compass), LengthText(to.range));
        }
        const int32_t relative = RelativeDegrees(static_cast<uint16_t>(to.heading + kHalfDegree), a->heading);
        if (relative > 0) return t.Snip2(kSteerText, kSteerRight, ThreeDigits(relative));
        if (relative < 0) return t.Snip2(kSteerText, kSteerLeft, ThreeDigits(-relative));
        *deadAhead = true;
        return kDeadAhead;
    }
    switch (messageClass) {
    case 2: {
        // A point known only by its place on the route, or by a name many
        // share, says where it lies.
        if (subject != nullptr && ReportedWhereItLies(text)) {
            const BattleField::PlaceWords place = BattleField::PlaceNear(subject->x, subject->z);
            if (place.relation != 0) return t.Snip3(kReportPlaceText, text, place.relation, place.name);
        }
        return t.Snip1(kReportText, text);
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: return text;
    case 11: return t.Snip1(kLinkText, t.StringText(""));
    default: return kNoText;
    }
}

TextRef LengthText(int64_t centimetres) {
    return g_TextManager->NumberText(ScaledHeight(centimetres, g_Settings.firstUnitDivisor), 0, kPlainNumber);
}

namespace {

// How far the player is to climb, or come down, to a height: in words it
// can act on at once.
TextRef PlaceHeightWords(const Aircraft* a, int32_t y, TextRef words) {
    TextManager& t = *g_TextManager;
    const int64_t climb = int64_t{y} - a->y;
    if (std::abs(climb) < kLevelWith) return t.Snip1(kLevelHint, words);
    return t.Snip2(climb > 0 ? kAboveHint : kBelowHint, words, LengthText(std::abs(climb)));
}

// The target of an attack: how far, how far to come down (or climb) to
// it, as a place says, then what to attack it with. A balloon low in the
// haze is seen only by one who knows to come down to it.
TextRef ObjectiveWords(const Aircraft* a, const SteeringHint& hint, TextRef turn, TextRef away) {
    TextManager& t = *g_TextManager;
    const TextRef words = PlaceHeightWords(a, hint.y, t.Snip2(kObjectiveHint, turn, away));
    return hint.guns ? t.Snip1(kGunsHint, words) : words;
}

}  // namespace

int32_t HintTurn(int32_t relative, int8_t* side) {
    if (side != nullptr && *side != 0 && (relative > 0) != (*side > 0) && std::abs(relative) >= 180 - kAsternHold)
        relative += relative > 0 ? -360 : 360;
    if (side != nullptr) *side = static_cast<int8_t>(relative > 0 ? 1 : relative < 0 ? -1 : 0);
    return relative;
}

TextRef SteeringWords(const Aircraft* a, const SteeringHint& hint, int8_t* side) {
    TextManager& t = *g_TextManager;
    const Steering to = RangeAndBearing(a, hint.x, hint.y, hint.z);
    const int32_t relative =
        HintTurn(RelativeDegrees(static_cast<uint16_t>(to.heading + kHalfDegree), a->heading), side);
    const TextRef turn = relative > 0   ? t.Snip2(kSteerText, kSteerRight, ThreeDigits(relative))
                         : relative < 0 ? t.Snip2(kSteerText, kSteerLeft, ThreeDigits(-relative))
                                        : TextRef{kDeadAhead};
    if (hint.kind == SteeringHint::kPlace || hint.kind == SteeringHint::kFlight) {
        // Whose place it is (over its leader's fight, where the flight
        // holds on), how far (behind a player to slow down), and how far
        // to climb or come down to it.
        const bool squadron = hint.whose == SteeringHint::kBySquadronLeader;
        const uint16_t fight = hint.kind != SteeringHint::kFlight ? kFightPlaceHint
                               : hint.slowDown                    ? kFightSlowDownHint
                                                                  : kFightFlightHint;
        const uint16_t place = hint.hold.on                       ? static_cast<uint16_t>(fight + (squadron ? 1 : 0))
                               : hint.kind != SteeringHint::kFlight ? (squadron ? kSquadronPlaceHint : kPlaceHint)
                               : hint.slowDown                    ? (squadron ? kSquadronSlowDownHint : kSlowDownHint)
                                                                  : (squadron ? kSquadronHint : kFlightHint);
        return PlaceHeightWords(a, hint.y, t.Snip2(place, turn, LengthText(hint.away)));
    }
    const TextRef away = LengthText(to.range);
    // The enemy says how far to climb or come down to it, as a place does.
    if (hint.kind == SteeringHint::kTarget) return PlaceHeightWords(a, hint.y, t.Snip2(kTargetHint, turn, away));
    if (hint.kind == SteeringHint::kObjective) return ObjectiveWords(a, hint, turn, away);
    // A route point says how high it lies, so that the player comes to its
    // height by the top bar's ALT.
    const int32_t ground = GroundAltitude::AltitudeAt(hint.x, hint.y, hint.z);
    const TextRef height = LengthText(std::max<int64_t>(0, int64_t{hint.y} - ground));
    const TextRef words = t.Snip2(kRouteHint, turn, away);
    if (hint.reach <= 0) return words;
    return t.Snip2(kHeightHint, t.Snip2(kReachHint, words, LengthText(hint.reach)), height);
}

namespace {

// Draws one message by its class in the element; the element is kept
// redrawn while its message follows a moving subject, and a steering
// message that has brought the aircraft dead ahead goes.
void DrawMessage(FlightPanelSheet* s, UiElement* e, const CachedMessage& m) {
    bool deadAhead = false;
    const TextRef words = MessageWords(m.messageClass, m.text, Player(), s->messageSubject, &deadAhead);
    if (words == kNoText) return;
    const bool measured = MeasuredMessage(m.messageClass, m.text);
    if (measured) s->Redraw(kRedrawPlain, e);  // drawn again next frame: the subject moves
    PrintIn(*s->window, e, kMessageStyle, words);
    if (deadAhead) g_BattleField.RemoveMessages(1);
    if (measured && m.messageClass == 6 && s->messageSubject->Destroyed()) g_BattleField.RemoveMessages(6);
}

void FillAndInk(Sheet* sheet, UiElement* e) {
    Fill(*sheet->window, e);
    sheet->window->SetColour(static_cast<uint8_t>(InkOfSlot(Panel(e)->value)));
}

}  // namespace

int32_t FlightPanelSheet::DrawInfoPanel(Sheet* sheet, UiElement* e) {
    FlightPanelSheet* s = Self(sheet);
    if (g_Settings.panelMode < 2 || s->messageTimer != 0 || !Ready(sheet) || e->w <= 0) return 0;
    const int i = Panel(e)->value;
    if (i < 0 || i >= kInfoPanels) return 0;
    const MessageSlot& slot = g_BattleField.messages[i];
    s->messageCache[i] = {slot.messageClass, slot.text};
    s->messageSubject = slot.subject;
    FillAndInk(sheet, e);
    if (s->panelShows[i]) DrawMessage(s, e, s->messageCache[i]);
    return 0;
}

int32_t FlightPanelSheet::DrawSteering(Sheet* sheet, UiElement* e) {
    FlightPanelSheet* s = Self(sheet);
    if (s->hintRows == 0 || !Ready(sheet)) return 0;
    Fill(*sheet->window, e);
    sheet->window->SetColour(kHintInk);
    PrintIn(*sheet->window, e, kMessageStyle, SteeringWords(Player(), s->shownHint, &s->hintSide));
    return 0;
}

int32_t FlightPanelSheet::DrawMessageRow(Sheet* sheet, UiElement* e) {
    FlightPanelSheet* s = Self(sheet);
    if (s->messageTimer == 0 || !Ready(sheet)) return 0;
    FillAndInk(sheet, e);
    DrawMessage(s, e, s->messageCache[kMessageRowEntry]);
    return 0;
}
