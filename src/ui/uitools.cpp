// UI tools: element drawing helpers, scrolling lists, sliding panels and the
// question box.
#include "ui/uitools.h"

#include <algorithm>
#include <cmath>

#include "H/codes.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "files/fileblk.h"
#include "graphics/charset.h"
#include "graphics/wrapper.h"
#include "text/textref.h"

namespace {
constexpr char kWhere[] = "C:ui\\uitools.cpp";
constexpr int kLineIndexNotVisible = 357;

constexpr int16_t kPixelUnits = 40;       // row widths are trimmed to whole pixels of 640
constexpr uint32_t kSlowFrameTicks = 8;
constexpr int32_t kSlowFrameSteps = 40;
constexpr int32_t kSlideUnit = 320;
constexpr int32_t kExtraStripBelow = 10240;
constexpr int32_t kExtraStripWidth = 2160;
constexpr int32_t kExtraStripHeight = 3520;

constexpr int16_t kBoxWidth = 12080;
constexpr int16_t kBoxHeight = 5520;
constexpr uint16_t kBoxTextStyle = 0x800C;
constexpr uint8_t kBoxHighlight = 240;
constexpr int16_t kDarkPictures[] = {0x6572, 0x6573, 0x6574};

int32_t g_slideSteps[2] = {0, 0};   // the steps of the two frames before

Window* WindowOf(Sheet* sheet) {
    if (sheet->window != nullptr) return sheet->window;
    return static_cast<Window*>(g_ScreenRecord);
}

// Draws the sheet's background picture into a rectangle of its window; a
// sheet without one gets the rectangle cleared.
void RestoreRect(Sheet* sheet, int32_t x, int32_t y, int32_t w, int32_t h) {
    Window* window = sheet->window;
    if (window == nullptr || w <= 0 || h <= 0) return;
    if (sheet->backgroundPicture == forms::kNoPicture) {
        window->SetColour(0);
        window->FillRect(x, y, w, h);
        return;
    }
    // An element may reach past its sheet's window (a list row as wide as
    // the frame's plate): the ground is restored where the window has it,
    // measured in pixels as the part's window is.
    const int32_t sx = window->scaleX, sy = window->scaleY;
    if (sx > 0 && sy > 0) {
        int32_t left = x / sx, top = y / sy;
        int32_t right = left + w / sx - 1, bottom = top + h / sy - 1;
        if (left < window->Left || top < window->Top || right > window->Right || bottom > window->Bottom) {
            left = std::max<int32_t>(left, window->Left), top = std::max<int32_t>(top, window->Top);
            right = std::min<int32_t>(right, window->Right), bottom = std::min<int32_t>(bottom, window->Bottom);
            if (right < left || bottom < top) return;
            x = left * sx, y = top * sy, w = (right - left + 1) * sx, h = (bottom - top + 1) * sy;
        }
    }
    Window part;
    part.InitRect(*window, {x, w, y, h}, 1);
    part.DrawPicture(static_cast<uint16_t>(sheet->backgroundPicture));
}
}  // namespace

// --- Element drawing helpers ---------------------------------------------------------

void FrameElement(Sheet* sheet, UiElement* e, uint8_t colour) {
    Window* w = sheet->window;
    if (w == nullptr) return;
    w->SetColour(colour);
    w->DrawLine(e->x, e->y, e->x + e->w, e->y);
    w->DrawLine(e->x + e->w, e->y, e->x + e->w, e->y + e->h);
    w->DrawLine(e->x, e->y + e->h, e->x + e->w, e->y + e->h);
    w->DrawLine(e->x, e->y, e->x, e->y + e->h);
}

void RecolourElement(Sheet* sheet, UiElement* e, uint8_t colour) {
    Window* w = sheet->window;
    if (w == nullptr) return;
    w->SetColour(colour);
    w->RemapRect(e->x, e->y, e->w, e->h);
}

int32_t RestoreBackground(Sheet* sheet, UiElement* e) {
    // A whole-sheet redraw has just drawn the background.
    if (sheet->RedrawState() != 0) return 0;
    RestoreRect(sheet, e->x, e->y, e->w, e->h);
    return 0;
}

namespace {
int32_t Highlight(Sheet* sheet, UiElement* e, uint8_t colour) {
    RestoreBackground(sheet, e);
    RecolourElement(sheet, e, colour);
    return 0;
}

}  // namespace

// A frame of one colour just inside the element.
void DrawFocusFrame(Sheet* sheet, UiElement* e, uint8_t colour, int inset) {
    Window* w = sheet->window;
    if (w == nullptr || w->scaleX <= 0 || w->scaleY <= 0) return;
    const int32_t left = e->x + inset * w->scaleX, top = e->y + inset * w->scaleY;
    const int32_t right = e->x + e->w - (inset + 1) * w->scaleX, bottom = e->y + e->h - (inset + 1) * w->scaleY;
    if (right <= left || bottom <= top) return;
    w->SetColour(colour);
    w->DrawLine(left, top, right, top);
    w->DrawLine(right, top, right, bottom);
    w->DrawLine(left, bottom, right, bottom);
    w->DrawLine(left, top, left, bottom);
}

namespace {
// WCAG's relative luminance of a palette colour (8 bits a component, as the
// screen record keeps them).
double Luminance(const uint8_t* rgb) {
    double sum = 0;
    constexpr double kWeights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = rgb[c] / 255.0;
        sum += kWeights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double ContrastOf(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The palette's darkest and lightest colours and every colour's luminance.
constexpr double kRingContrast = 3.0;   // WCAG's least contrast for what is not text

struct RingColours {
    double luminance[256] = {};
    uint8_t dark = uitools::kFocusFrameColour, light = uitools::kLightFocusFrameColour;

    RingColours() {
        const uint8_t* palette = g_ScreenRecord != nullptr ? g_ScreenRecord->Palette : nullptr;
        if (palette == nullptr) {
            luminance[light] = 1.0;
            return;
        }
        for (int i = 0; i < 256; ++i) {
            luminance[i] = Luminance(palette + 3 * i);
            if (luminance[i] < luminance[dark]) dark = static_cast<uint8_t>(i);
            if (luminance[i] > luminance[light]) light = static_cast<uint8_t>(i);
        }
    }
    // The one of the two for a pixel of colour `under` beside one of colour
    // `beside` (-1: none): the one that stands out from both by the least
    // contrast a mark needs, else the one that stands out more from
    // `beside`.
    uint8_t Against(int32_t beside, int32_t under) const {
        if (beside < 0) beside = under;
        if (beside < 0) return dark;
        auto clear = [this, beside, under](uint8_t c) {
            return ContrastOf(luminance[beside], luminance[c]) >= kRingContrast &&
                   (under < 0 || ContrastOf(luminance[under], luminance[c]) >= kRingContrast);
        };
        if (clear(dark) != clear(light)) return clear(dark) ? dark : light;
        const double l = luminance[beside];
        return ContrastOf(l, luminance[dark]) >= ContrastOf(l, luminance[light]) ? dark : light;
    }
};

// The colour of a pixel of the window inside its clip rectangle; -1 outside.
int32_t PixelAt(const Window& w, int32_t x, int32_t y) {
    if (x < w.Left || x > w.Right || y < w.Top || y > w.Bottom) return -1;
    return w.DrawBase[static_cast<intptr_t>(y) * w.Pitch + x];
}

constexpr int32_t kWideRingFrom = 16;   // pixels each way from which the ring stands inside the edge

int Step(int32_t at, int32_t first, int32_t last) { return at == first ? -1 : at == last ? 1 : 0; }

// One line of the ring round the pixels [x0, x1) x [y0, y1): each pixel
// against the pixel `reach` steps from it, outward (`toward` 1) or inward
// (-1).
void RingLine(Window& w, const RingColours& colours, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int toward,
              int reach) {
    uint8_t chosen[2][4096];
    const int32_t width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return;
    // The colours are chosen before any is drawn: the pixels they are
    // chosen against lie outside every line of the ring.
    auto pick = [&](int32_t x, int32_t y) {
        const int dx = Step(x, x0, x1 - 1) * toward * reach, dy = Step(y, y0, y1 - 1) * toward * reach;
        return colours.Against(PixelAt(w, x + dx, y + dy), PixelAt(w, x, y));
    };
    for (int32_t x = x0; x < x1; ++x) {
        chosen[0][x - x0] = pick(x, y0);
        chosen[1][x - x0] = pick(x, y1 - 1);
    }
    for (int32_t x = x0; x < x1; ++x) {
        w.PutClippedPixel(x, y0, chosen[0][x - x0]);
        w.PutClippedPixel(x, y1 - 1, chosen[1][x - x0]);
    }
    for (int32_t y = y0 + 1; y < y1 - 1; ++y) {
        chosen[0][y - y0] = pick(x0, y);
        chosen[1][y - y0] = pick(x1 - 1, y);
    }
    for (int32_t y = y0 + 1; y < y1 - 1; ++y) {
        w.PutClippedPixel(x0, y, chosen[0][y - y0]);
        w.PutClippedPixel(x1 - 1, y, chosen[1][y - y0]);
    }
}
}  // namespace

// The ring's two lines: the outer one stands out from what lies just
// outside it, the inner one from what lies inside it. On an element of
// some size the ring stands one pixel in, inside the element's own edge
// (a plate's rim, which already stands out from the ground round it), so
// that both lines change what they cover; a small element's ring takes
// its edge. On a button labelled at its foot the ring ends a pixel above
// the label's band.
void DrawFocusRing(Sheet* sheet, UiElement* e, int inset) {
    Window* w = sheet->window;
    if (w == nullptr || w->scaleX <= 0 || w->scaleY <= 0) return;
    int32_t x0 = e->x / w->scaleX + inset, y0 = e->y / w->scaleY + inset;
    int32_t x1 = (e->x + e->w) / w->scaleX - inset, y1 = (e->y + e->h) / w->scaleY - inset;
    const bool wide = x1 - x0 >= kWideRingFrom && y1 - y0 >= kWideRingFrom;
    if (e->flags & forms::kLabelAtFoot)
        y1 = std::min(y1, (e->y + e->h - w->scaleY - uitools::kLabelBand) / w->scaleY - 1);
    if (wide) ++x0, ++y0, --x1, --y1;
    if (x1 - x0 < 2 || y1 - y0 < 2) return;
    const RingColours colours;
    RingLine(*w, colours, x0, y0, x1, y1, 1, 1);
    if (x1 - x0 >= 4 && y1 - y0 >= 4) RingLine(*w, colours, x0 + 1, y0 + 1, x1 - 1, y1 - 1, -1, 1);
}

// The focus also shows the ring: the recolour alone is hard to tell from
// the greyed (ramp 48) look of a button that cannot be pressed.
int32_t HighlightRamp16(Sheet* sheet, UiElement* e) {
    Highlight(sheet, e, 16);
    DrawFocusRing(sheet, e);
    return 0;
}
int32_t HighlightRamp32(Sheet* sheet, UiElement* e) { return Highlight(sheet, e, 32); }
int32_t HighlightRamp48(Sheet* sheet, UiElement* e) { return Highlight(sheet, e, 48); }

void DrawTick(Sheet* sheet, int32_t x, int32_t y) {
    Window* w = sheet->window;
    if (w == nullptr) return;
    // A short stroke down to the right and a long one up, two pixels thick.
    constexpr int32_t kS = uitools::kCheckBoxSize;
    const int32_t ax = x + kS / 5, ay = y + kS / 2, bx = x + 2 * kS / 5, by = y + 3 * kS / 4;
    const int32_t cx = x + 4 * kS / 5, cy = y + kS / 5;
    w->SetColour(uitools::kTickColour);
    for (int32_t d = 0; d <= w->scaleY; d += w->scaleY > 0 ? w->scaleY : 1) {
        w->DrawLine(ax, ay + d, bx, by + d);
        w->DrawLine(bx, by + d, cx, cy + d);
    }
}

// The label's element has no width: its one line is centred on the middle
// of the rectangle given, and a word wider than the button (in a display
// mode of fewer pixels) runs over its edges instead of stopping the
// program.
namespace {
// A label prints in its own small font and then gives back the font it
// found: the texts of a sheet that print in the current font (a question
// box's question) keep theirs, whatever order the passes draw them in.
int32_t DrawLabel(Sheet* sheet, UiElement* e) {
    const charset::CharSet& font = charset::Font();
    const uint16_t found = font.block != nullptr && font.block->entry != nullptr ? font.block->entry->fileNumber : 0;
    DrawTextElement(sheet, e);
    if (found != 0 && found != static_cast<TextElement*>(e)->font && sheet->window != nullptr)
        sheet->window->SetFont(found, nullptr, nullptr, nullptr);
    return 0;
}
}  // namespace

UiElement* AddLabel(Sheet* sheet, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t text, uint8_t colour) {
    auto* label = new TextElement(static_cast<int16_t>(x + w / 2), y, 0, h);
    label->text = text;
    label->font = uitools::kLabelFont;
    label->colour = colour;
    label->style = uitools::kLabelStyle;
    label->Draw = DrawLabel;
    return sheet->AddElement(forms::kAddDrawn, label);
}

namespace {
// A labelled button's focus and unfocus redraw the button (which paints
// over its label) and then the label, which follows it in the drawn list.
int32_t FocusLabelled(Sheet* sheet, UiElement* e) {
    const int32_t taken = UiElement::DefaultFocus(sheet, e);
    sheet->Redraw(uitools::kRedrawElement, e->firstLink);
    return taken;
}
int32_t UnfocusLabelled(Sheet* sheet, UiElement* e) {
    const int32_t result = UiElement::DefaultUnfocus(sheet, e);
    sheet->Redraw(uitools::kRedrawElement, e->firstLink);
    return result;
}
}  // namespace

UiElement* AddPlateLabel(Sheet* sheet, UiElement* button, uint16_t text) {
    const int16_t edge = sheet->window != nullptr && sheet->window->scaleY > 0 ? sheet->window->scaleY : 40;
    UiElement* label = AddLabel(sheet, button->x,
                                static_cast<int16_t>(button->y + button->h - edge - uitools::kLabelBand), button->w,
                                uitools::kLabelBand, text, uitools::kLabelColour);
    button->flags |= forms::kLabelAtFoot;
    if (button->firstLink == label && button->Focus == UiElement::DefaultFocus &&
        button->Unfocus == UiElement::DefaultUnfocus)
        button->SetFocus(FocusLabelled)->SetUnfocus(UnfocusLabelled);
    return label;
}

namespace {
// The command's argument counts the element's place in the drawn list: a
// 32-bit argument cannot hold the element itself.
void CommandPressDrawn(Sheet* sheet, int32_t place) {
    UiElement* e = sheet->drawnList;
    for (; e != nullptr && place > 0; --place) e = e->firstLink;
    if (e != nullptr && e->Press != nullptr) e->Press(sheet, e);
}
}  // namespace

void PressOnEscape(Sheet* sheet, UiElement* element) {
    int32_t place = 0;
    UiElement* e = sheet->drawnList;
    for (; e != nullptr && e != element; e = e->firstLink) ++place;
    if (e == nullptr) return;
    if (sheet->commandTable == nullptr) sheet->InitCommands(0);
    // An edit field being edited (or a sheet's own use of the command)
    // keeps it.
    if (sheet->commandTable[kCommandEscape].handler != CommandNothing) return;
    sheet->SetCommand(kCommandEscape, CommandPressDrawn, place);
}

void CopyPosition(VirtualPoint& point, const UiElement* e) { point = {e->x, e->y}; }
void CopySize(VirtualPoint& point, const UiElement* e) { point = {e->w, e->h}; }

// --- Scrolling list ------------------------------------------------------------------

namespace {
// A part's place and length along the bar.
int32_t Start(const ScrollList* l, const UiElement* p) { return l->Vertical() ? p->y : p->x; }
void Place(const ScrollList* l, UiElement* p, int32_t start, int32_t length) {
    if (l->Vertical()) {
        p->y = static_cast<int16_t>(start);
        p->h = static_cast<int16_t>(length);
    } else {
        p->x = static_cast<int16_t>(start);
        p->w = static_cast<int16_t>(length);
    }
}
int32_t Snap(int32_t value, int32_t scale) { return scale > 0 ? value / scale * scale : value; }

ScrollList* ListOf(UiElement* e) { return static_cast<ListRow*>(e)->list; }
}  // namespace

int16_t ScrollList::PageStep(int16_t rows, int16_t count) {
    if (rows >= 3) return static_cast<int16_t>(rows - 1);
    if (count > 50) return static_cast<int16_t>(count / 10);
    if (count <= 10) return 2;
    return 5;
}

void ScrollList::Build(Sheet* sheet, int16_t n, void* listData, int16_t visibleRows, int16_t firstVisible,
                       int16_t selectedIndex) {
    count = n;
    data = listData;
    rows = std::min(visibleRows, count);
    pageStep = PageStep(rows, count);
    bool bare = false;
    if (w == 0) {
        w = stepX;
        bare = true;
    }
    if (h == 0) {
        h = stepY;
        bare = true;
    }
    if (bare) rows = 0;
    selected = selectedIndex;
    first = firstVisible;
    if (selected < first) first = static_cast<int16_t>(selected - 1);
    first = static_cast<int16_t>(std::max({0, static_cast<int>(first), selected - rows + 2}));
    // A bare slider's position is its selection: its steps start from there.
    if (bare) first = selected;

    delete[] rowArray;
    rowArray = rows > 0 ? new ListRow*[rows] : nullptr;
    for (int k = 0; k < rows; ++k) {
        auto* row = new ListRow(static_cast<int16_t>(x + k * stepX), static_cast<int16_t>(y + k * stepY),
                                static_cast<int16_t>(w - w % kPixelUnits - 1), h);
        row->index = static_cast<int16_t>(first + k);
        row->data = data;
        row->list = this;
        row->Draw = Draw;
        row->DrawHighlighted = DrawHighlighted;
        row->Press = RowPress;
        row->Release = RowRelease;
        row->Focus = SelectRow;
        row->Unfocus = RowUnfocus;
        row->flags = static_cast<uint16_t>((row->flags & ~forms::kAnchorMask) | (flags & forms::kAnchorMask));
        rowArray[rows - 1 - k] = row;
        // The keys take a list whole, its rows and then its bar, where it
        // was added among the sheet's elements.
        row->flags |= forms::kKeysAfterPrevious;
        sheet->AddElement(forms::kAddDrawn | forms::kAddFocusable, row);
    }
    for (ScrollPart*& p : parts) p = nullptr;
    if (count > rows) {
        // Along the bar: from the template's start to the end of the last row.
        int32_t along = Vertical() ? y : x;
        int32_t size = Vertical() ? h : w;
        int32_t step = Vertical() ? stepY : stepX;
        int32_t end = along + (rows > 0 ? (rows - 1) * step : 0) + size;
        int32_t across = bare ? (Vertical() ? x : y) : (Vertical() ? x + w : y + h);
        const int16_t steps[uitools::kParts] = {-1, static_cast<int16_t>(-pageStep), 0, pageStep, 1};
        for (int i = 0; i < uitools::kParts; ++i) {
            auto* p = new ScrollPart;
            if (Vertical()) {
                p->x = static_cast<int16_t>(across);
                p->w = uitools::kBarThickness;
            } else {
                p->y = static_cast<int16_t>(across);
                p->h = uitools::kBarThickness;
            }
            p->step = steps[i];
            p->list = p->owner = this;
            p->Draw = RestoreBackground;
            p->DrawHighlighted = HighlightRamp16;
            p->Press = i == 2 ? BarPress : Scroll;
            parts[i] = p;
        }
        Place(this, parts[0], along, uitools::kBarThickness);
        Place(this, parts[4], end - uitools::kBarThickness, uitools::kBarThickness);
        Place(this, parts[1], along + uitools::kBarThickness, 0);
        Place(this, parts[2], along + uitools::kBarThickness, uitools::kBarThickness);
        Place(this, parts[3], along + uitools::kBarThickness, 0);
        Draw = RestoreBackground;
        DrawHighlighted = HighlightRamp16;
        // A bare slider's parts stand in a line of their own. The keys stop
        // on its thumb alone, where Right and Left step it as its arrows
        // do; the other parts are there for the pointer.
        for (int i = 0; i < uitools::kParts; ++i) {
            ScrollPart* p = parts[i];
            if (rows > 0) p->flags |= forms::kKeysAfterPrevious;
            if (rows == 0 && i != uitools::kThumbPart) p->flags |= forms::kPointerOnly;
            if (rows == 0 && i == uitools::kThumbPart) p->SetFocus(FocusThumb)->SetUnfocus(UnfocusThumb);
            sheet->AddElement(forms::kAddDrawn | forms::kAddFocusable, p);
        }
    }
    UpdateBar(sheet);
}

namespace {
int32_t PlaceInDrawnList(Sheet* sheet, const UiElement* element) {
    int32_t place = 0;
    for (UiElement* e = sheet->drawnList; e != nullptr; e = e->firstLink, ++place)
        if (e == element) return place;
    return -1;
}
}  // namespace

// A bare slider's thumb with the keys: Right and Left press its forward
// and back arrows; when it loses them, the two keys go back to stepping
// between elements (unless another thumb took them meanwhile).
int32_t ScrollList::FocusThumb(Sheet* sheet, UiElement* e) {
    ScrollList* l = static_cast<ScrollPart*>(e)->list;
    if (sheet->commandTable == nullptr) sheet->InitCommands(0);
    const int32_t forward = PlaceInDrawnList(sheet, l->parts[uitools::kParts - 1]);
    const int32_t back = PlaceInDrawnList(sheet, l->parts[0]);
    if (forward >= 0 && back >= 0) {
        sheet->SetCommand(kCommandRight, CommandPressDrawn, forward);
        sheet->SetCommand(kCommandLeft, CommandPressDrawn, back);
    }
    return UiElement::DefaultFocus(sheet, e);
}

int32_t ScrollList::UnfocusThumb(Sheet* sheet, UiElement* e) {
    ScrollList* l = static_cast<ScrollPart*>(e)->list;
    const int32_t forward = PlaceInDrawnList(sheet, l->parts[uitools::kParts - 1]);
    if (sheet->commandTable != nullptr && sheet->commandTable[kCommandRight].handler == CommandPressDrawn &&
        sheet->commandTable[kCommandRight].argument == forward) {
        sheet->commandTable[kCommandRight] = kDefaultCommands[kCommandRight];
        sheet->commandTable[kCommandLeft] = kDefaultCommands[kCommandLeft];
    }
    return UiElement::DefaultUnfocus(sheet, e);
}

void ScrollList::FocusSelectedRow(Sheet* sheet) const {
    if (ListRow* row = RowShowing(selected)) sheet->current = row;
}

void ScrollList::InitTemplate() {
    InitDefault();
    x = y = w = h = 0;
    count = 0;
    data = nullptr;
    stepX = stepY = 0;
    rowArray = nullptr;
    for (ScrollPart*& p : parts) p = nullptr;
}

ScrollList* ScrollList::SetRect(int16_t left, int16_t top, int16_t width, int16_t height) {
    x = left;
    y = top;
    w = width;
    h = height;
    return this;
}

ScrollList* ScrollList::SetRowStep(int16_t dx, int16_t dy) {
    stepX = dx;
    stepY = dy;
    return this;
}

void ScrollList::FreeRows() {
    delete[] rowArray;
    rowArray = nullptr;
    for (ScrollPart*& p : parts) p = nullptr;
}

void ScrollList::UpdateBar(Sheet* sheet) {
    if (parts[0] == nullptr) return;
    VirtualPoint scale{0, 0};
    WindowOf(sheet)->GetScale(scale);
    int32_t unit = Vertical() ? scale.y : scale.x;
    int32_t start = Start(this, parts[1]);
    int32_t track = Start(this, parts[4]) - start;
    // A list of one item has nowhere to move its thumb.
    int32_t offset = count > 1 ? (track - uitools::kBarThickness) * selected / (count - 1) : 0;
    offset = Snap(std::max(offset, 0), unit);
    Place(this, parts[1], start, offset);
    Place(this, parts[2], start + offset, uitools::kBarThickness);
    int32_t thumbEnd = start + offset + uitools::kBarThickness;
    Place(this, parts[3], thumbEnd, std::max(0, Start(this, parts[4]) - thumbEnd));
    if (sheet->window != nullptr) {
        sheet->Redraw(1, parts[1]);
        sheet->Redraw(1, parts[3]);
        sheet->Redraw(1, parts[2]);
    }
}

ListRow* ScrollList::RowShowing(int16_t index) const {
    for (int i = 0; i < rows; ++i)
        if (rowArray[i]->index == index) return rowArray[i];
    return nullptr;
}

void ScrollList::RedrawIndex(Sheet* sheet, int16_t index) {
    if (rows == 0) return;
    ListRow* row = RowShowing(index);
    if (row == nullptr) FatalLine(kWhere, kLineIndexNotVisible);
    sheet->Redraw(1, row);
}

void ScrollList::RenumberRows(Sheet* sheet) {
    for (int k = 0; k < rows; ++k) {
        ListRow* row = rowArray[rows - 1 - k];
        row->index = static_cast<int16_t>(first + k);
        sheet->Redraw(1, row);
    }
}

bool ScrollList::IsSelectedRow(Sheet*, UiElement* row) {
    return static_cast<ListRow*>(row)->index == ListOf(row)->selected;
}

int32_t ScrollList::SelectRow(Sheet* sheet, UiElement* e) {
    ScrollList* list = ListOf(e);
    if (ListRow* old = list->RowShowing(list->selected)) sheet->Redraw(1, old);
    list->selected = static_cast<ListRow*>(e)->index;
    int32_t result = list->Focus(sheet, e);
    list->UpdateBar(sheet);
    return result;
}

int32_t ScrollList::RowPress(Sheet* sheet, UiElement* e) { return ListOf(e)->Press(sheet, e); }
int32_t ScrollList::RowRelease(Sheet* sheet, UiElement* e) { return ListOf(e)->Release(sheet, e); }
int32_t ScrollList::RowUnfocus(Sheet* sheet, UiElement* e) { return ListOf(e)->Unfocus(sheet, e); }

int32_t ScrollList::Scroll(Sheet* sheet, UiElement* e) {
    auto* part = static_cast<ScrollPart*>(e);
    ScrollList* l = part->list;
    int32_t step = part->step;
    int32_t first = l->first + step;
    int32_t selected = l->selected;
    const int32_t lastFirst = l->count - l->rows;
    if (first < 0) {
        first = 0;
        selected = selected + step < l->rows ? selected + step : l->rows - 1;
        selected = std::max(selected, 0);
    } else if (first > lastFirst) {
        first = lastFirst;
        selected = selected < lastFirst ? lastFirst : selected + step;
        selected = std::min(selected, l->count - 1);
    }
    if (first >= l->count) first = l->count - 1;
    // The selection stays on a visible row (a bare slider's is its position).
    if (l->rows == 0) selected = first;
    selected = std::clamp(selected, first, std::max(first, first + l->rows - 1));
    l->first = static_cast<int16_t>(std::max(first, 0));
    l->selected = static_cast<int16_t>(std::max(selected, 0));
    l->RenumberRows(sheet);
    l->UpdateBar(sheet);
    return 0;
}

int32_t ScrollList::BarPress(Sheet* sheet, UiElement* e) {
    ScrollList* l = static_cast<ScrollPart*>(e)->list;
    sheet->captured = e;
    const KeyEventSink& sink = g_KeyboardHandler->Sink();
    int32_t position = l->Vertical() ? sink.eventY : sink.eventX;
    int32_t offset = position - Start(l, l->parts[1]);
    int32_t length = Start(l, l->parts[4]) - Start(l, l->parts[1]);
    int32_t old = l->selected;
    int32_t selected;
    if (offset < 0) selected = 0;
    else if (offset < length) selected = offset * l->count / length;
    else selected = l->count - 1;
    l->selected = static_cast<int16_t>(selected);
    l->UpdateBar(sheet);
    if (selected == old) return 0;
    int32_t first = std::clamp(selected - l->rows / 2, 0, std::max(0, l->count - l->rows));
    if (first == l->first) {
        if (ListRow* r = l->RowShowing(static_cast<int16_t>(old))) sheet->Redraw(1, r);
        if (ListRow* r = l->RowShowing(static_cast<int16_t>(selected))) sheet->Redraw(1, r);
    } else {
        l->first = static_cast<int16_t>(first);
        l->RenumberRows(sheet);
    }
    return 0;
}

// --- Sliding panel -------------------------------------------------------------------

namespace {
constexpr uint16_t kOptionTitleFont = 0x6608;
constexpr uint16_t kOptionTitleStyle = 0x8050;
constexpr uint16_t kOptionLabelFont = 0x6602;   // in both states, so that no label moves or wraps anew
constexpr uint8_t kOptionPlainColour = 224;
constexpr uint8_t kOptionHighlightColour = 15;   // black would not read on the slate
constexpr uint8_t kOptionHighlightRamp = 16;
constexpr uint16_t kOptionLabelStyle = 0x8000;
constexpr int32_t kOptionLabelDrop = 4;   // pixels between the element's top and its label
constexpr int16_t kOptionLabelMargin = 2640;          // the picture's face of the element
constexpr int16_t kOptionLabelEnd = 160;              // kept clear of the focus frame
constexpr VirtualPoint kOptionCheckBox = {800, 320};   // in the face, from the element's corner
constexpr int32_t kRedrawFrame = 4;

int32_t DrawOptionsFrameTitle(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    w->SetFont(kOptionTitleFont, nullptr, nullptr, nullptr);
    w->SetColour(0);
    if (g_TextManager == nullptr) return 0;
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, *w, {e->x, e->y}, {e->w, e->h},
                               kOptionTitleStyle);
    return 0;
}

int32_t CloseOptionsFrame(Sheet* sheet, UiElement*) {
    sheet->Close(uitools::kRedrawParent);
    return 0;
}
}  // namespace

void OpenFrameWindow(Window& own, Window* parent, VirtualPoint position, VirtualPoint size) {
    Window area;
    area.InitRect(*parent, {position.x, size.x, position.y, size.y}, 1);
    own.InitAligned(area, kAlignStart, kAlignStart, 1);
}

void PlaceFrame(Sheet* frame, Window& own, Window* parent, VirtualPoint position, VirtualPoint size) {
    OpenFrameWindow(own, parent, position, size);
    frame->window = &own;
    frame->x = static_cast<int16_t>(position.x);
    frame->y = static_cast<int16_t>(position.y);
    frame->w = static_cast<int16_t>(size.x);
    frame->h = static_cast<int16_t>(size.y);
}

void AddOptionsFrameHead(Sheet* frame, Window& own, Window* parent, VirtualPoint position,
                         const OptionsFrameHead& head) {
    OpenFrameWindow(own, parent, position, head.size);
    frame->window = &own;
    frame->backgroundPicture = head.picture;
    frame->AddElement(forms::kAddDrawn,
                      (new TextElement(0, 0, 20160, 1600))->SetText(head.title)->SetDraw(DrawOptionsFrameTitle));
    UiElement* cancel = frame->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
                                          (new UiElement(18200, 720, 1440, 1280))
                                              ->SetPress(CloseOptionsFrame)
                                              ->SetDraw(RestoreBackground)
                                              ->SetDrawHighlighted(HighlightRamp16));
    PressOnEscape(frame, cancel);
    AddPlateLabel(frame, cancel, uitools::kCancelLabel);
    UiElement* ok = frame->AddElement(forms::kAddDrawn | forms::kAddFocusable,
                                      (new UiElement(16480, 560, 1360, 1480))
                                          ->SetPress(head.ok)
                                          ->SetDraw(RestoreBackground)
                                          ->SetDrawHighlighted(HighlightRamp16));
    AddPlateLabel(frame, ok, uitools::kOkLabel);
}

void AddOptionToggles(Sheet* frame, std::span<const OptionToggleSpot> toggles, ElementHandler press,
                      ElementHandler draw, ElementHandler drawHighlighted) {
    for (const OptionToggleSpot& t : toggles) {
        auto* e = new OptionToggle(t.x, t.y, t.w, t.h);
        e->number = t.bit;
        e->SetPress(press)->SetDraw(draw)->SetDrawHighlighted(drawHighlighted);
        frame->AddElement(forms::kAddDrawn | forms::kAddFocusable, e);
    }
}

void DrawOptionElement(Sheet* sheet, UiElement* e, bool highlighted, uint16_t list, int entry, bool ticked) {
    if (highlighted) Highlight(sheet, e, kOptionHighlightRamp);
    else RestoreBackground(sheet, e);
    Window* w = sheet->window;
    w->SetColour(highlighted ? kOptionHighlightColour : kOptionPlainColour);
    w->SetFont(kOptionLabelFont, nullptr, nullptr, nullptr);
    if (g_TextManager != nullptr) {
        TextRef label = g_TextManager->ListText(list, entry);
        VirtualPoint end{0, 0};
        // The label stands a few pixels under the element's top, clear of
        // the focus ring.
        const int32_t drop = kOptionLabelDrop * w->scaleY;
        g_TextManager->Print(end, *w, {e->x + kOptionLabelMargin, e->y + drop},
                             {e->w - kOptionLabelMargin - kOptionLabelEnd, e->h - drop}, kOptionLabelStyle, label);
    }
    if (ticked) DrawTick(sheet, e->x + kOptionCheckBox.x, e->y + kOptionCheckBox.y);
    if (highlighted) DrawFocusRing(sheet, e);
}

void FlipOptionBit(Sheet* sheet, UiElement* toggle, uint16_t& bits) {
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(toggle)->number);
    bits = static_cast<uint16_t>(bits ^ (1u << bit));
    sheet->Redraw(kRedrawFrame, nullptr);
}

CompanionSheet::~CompanionSheet() {
    // The panel closes after the sheet: it must not draw into the window
    // that goes with it.
    if (companion != nullptr && Sheet::InTree(companion, TopSheet)) companion->window = nullptr;
    delete companionWindow;
    companionWindow = nullptr;
}

bool QueueCompanion(Sheet* parent, Sheet* panel, Window*& window, bool afterFrame, Sheet*& companion) {
    if (window == nullptr) window = new Window;
    panel->window = window;
    const bool queued = afterFrame ? parent->NextChildSheet(panel) : parent->ChildSheet(panel);
    if (!queued) return false;
    companion = panel;
    return true;
}

void SlidePanel(Sheet* sheet, UiElement* area, Window* window, int32_t* counter, Sheet** panel,
                uint8_t* openFlag, bool extra) {
    uint32_t ticks = g_FrameTimer.frameTicks;
    int32_t step = static_cast<int32_t>(ticks < kSlowFrameTicks ? ticks : kSlowFrameSteps) * kSlideUnit;
    const int32_t before = g_slideSteps[0] + g_slideSteps[1];
    g_slideSteps[1] = g_slideSteps[0];
    g_slideSteps[0] = step;
    const int32_t bottom = area->y + area->h;
    auto rebuild = [&](int32_t shown) {
        Window part;
        part.InitRect(*static_cast<Window*>(g_ScreenRecord),
                      {area->x, area->w, bottom - shown, forms::kScreenHeight - (bottom - shown)}, 1);
        window->InitAligned(part, kAlignStart, kAlignStart, 1);
        if (*panel != nullptr) (*panel)->Redraw(4, nullptr);
    };
    if (*counter >= 0) {
        if (*counter >= area->h) return;  // fully in: the panel keeps its window
        *counter = std::min<int32_t>(*counter + step, area->h);
        rebuild(*counter);
        return;
    }
    *counter = std::min(*counter + step, 0);
    int32_t shown = -*counter;
    // The strip the panel uncovered in this and the two frames before.
    int32_t top = std::max<int32_t>(area->y, bottom - shown - step - before);
    RestoreRect(sheet, area->x, top, area->w, bottom - shown - top);
    if (extra) RestoreRect(sheet, area->x, area->y + kExtraStripBelow, kExtraStripWidth, kExtraStripHeight);
    if (*counter == 0) {
        if (*panel != nullptr) (*panel)->Close(7);
        *openFlag = 0;
        return;
    }
    rebuild(shown);
}

// --- Question box --------------------------------------------------------------------

TextElement* NewTextElement(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t text, uint16_t font, uint8_t colour,
                            uint16_t style) {
    auto* t = new TextElement(x, y, w, h);
    t->text = text;
    t->font = font;
    t->colour = colour;
    t->style = style;
    t->Draw = DrawTextElement;
    return t;
}

int32_t DrawTextElement(Sheet* sheet, UiElement* e) {
    auto* t = static_cast<TextElement*>(e);
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    if (t->font != 0) w->SetFont(t->font, nullptr, nullptr, nullptr);
    w->SetColour(t->colour);
    VirtualPoint end{0, 0};
    if (t->listEntry >= 0) {
        TextRef ref = g_TextManager->ListText(t->text, t->listEntry);
        g_TextManager->Print(end, *w, {t->x, t->y}, {t->w, t->h}, t->style, ref);
    } else {
        g_TextManager->PrintSimple(t->text, end, *w, {t->x, t->y}, {t->w, t->h}, t->style);
    }
    return 0;
}

namespace {
int32_t Answer(Sheet* sheet, uint8_t value) {
    auto* box = static_cast<QuestionBox*>(sheet);
    if (box->answer != nullptr) *box->answer = value;
    sheet->Close(uitools::kRedrawParent);
    return 0;
}
int32_t AnswerYes(Sheet* sheet, UiElement*) { return Answer(sheet, 1); }
int32_t AnswerNo(Sheet* sheet, UiElement*) { return Answer(sheet, 0); }
int32_t DarkHighlight(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    RecolourElement(sheet, e, kBoxHighlight);
    DrawFocusRing(sheet, e);
    return 0;
}
}  // namespace

QuestionBox::~QuestionBox() { window = nullptr; }

Sheet* CreateQuestionBox(VirtualPoint position, Window* parent, uint8_t* answer, uint16_t textNumber,
                         int16_t picture, uint8_t colour) {
    return BuildQuestionBox(new QuestionBox, position, parent, answer, textNumber, picture, colour);
}

Sheet* BuildQuestionBox(QuestionBox* box, VirtualPoint position, Window* parent, uint8_t* answer,
                        uint16_t textNumber, int16_t picture, uint8_t colour) {
    box->answer = answer;
    Window area;
    area.InitRect(*parent, {position.x, kBoxWidth, position.y, kBoxHeight}, 1);
    box->box.InitAligned(area, kAlignStart, kAlignStart, 1);
    box->window = &box->box;
    box->backgroundPicture = picture;
    auto* text = new TextElement(160, 160, kBoxWidth, kBoxHeight);
    text->text = textNumber;
    text->colour = colour;
    text->style = kBoxTextStyle;
    text->Draw = DrawTextElement;
    box->AddElement(forms::kAddDrawn, text);
    bool dark = std::find(std::begin(kDarkPictures), std::end(kDarkPictures), picture) != std::end(kDarkPictures);
    ElementHandler highlight = dark ? DarkHighlight : HighlightRamp16;
    AddPlateLabel(box, box->AddElement(forms::kAddInitialFocus, (new UiElement(10200, 1960, 1360, 1480))
                                                                    ->SetPress(AnswerYes)
                                                                    ->SetDraw(RestoreBackground)
                                                                    ->SetDrawHighlighted(highlight)),
                  uitools::kYesLabel);
    UiElement* no = box->AddElement(forms::kAddInitialFocus, (new UiElement(10200, 3760, 1440, 1280))
                                                                 ->SetPress(AnswerNo)
                                                                 ->SetDraw(RestoreBackground)
                                                                 ->SetDrawHighlighted(highlight));
    AddPlateLabel(box, no, uitools::kNoLabel);
    PressOnEscape(box, no);
    return box;
}

void TakeKeysOnce(Sheet* panel, bool& took) {
    if (panel == nullptr || took || panel == PendingChild || panel->parent == nullptr) return;
    took = true;
    GiveKeys(panel, nullptr);
    // The framework gives the focus to a sheet queued beside the one that
    // held it without taking that one's mark off: it would show a second
    // focus while the panel takes the keys.
    for (Sheet* s = panel->nextSibling; s != nullptr && s != panel; s = s->nextSibling)
        if (s->current != nullptr && (s->current->flags & forms::kHighlightFlag) != 0) s->current->Unfocus(s, s->current);
}

void GiveKeys(Sheet* to, UiElement* element) {
    if (to == nullptr) return;
    Sheet* from = FocusSheet;
    if (from == to) {
        if (element != nullptr && to->current != nullptr && element != to->current) to->FocusElement(element);
    } else {
        UiElement* held = to->current;
        if (element != nullptr) to->current = element;
        if (held != nullptr && held != to->current) held->Unfocus(to, held);
        FocusSheet = to;
        if (to->current != nullptr) to->current->Focus(to, to->current);
        if (from != nullptr && from->current != nullptr) from->current->Unfocus(from, from->current);
    }
    // The pointer goes with the focus at once: resting on another sheet it
    // would take the focus back before the next drawing pass.
    if (to->current != nullptr) PointerToElement(to->current);
}

void InitUiToolsModule() { g_slideSteps[0] = g_slideSteps[1] = 0; }

void CloseCompanionNow(Sheet* panel) {
    if (panel == PendingChild) {
        PendingChild = PendingParent = nullptr;
        delete panel;
        return;
    }
    panel->Close(kRedrawParent);
}
