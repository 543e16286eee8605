// The flight and pilot choice frames.
#include "screens/setup/choicefr.h"

#include "H/codes.h"
#include "bfields/career.h"
#include "graphics/wrapper.h"
#include "screens/styles.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {

struct Rect {
    int16_t x, y, w, h;
};
constexpr Rect kHeader = {3640, 2960, 11440, 13760};
constexpr Rect kFirstRow = {3760, 4000, 11040, 800};
constexpr Rect kDescription = {3760, 9200, 11040, 4560};
constexpr uint16_t kRowStyle = 0x8050;
constexpr uint16_t kHeaderStyle = 0x8010;
using styles::kPlain;

ChoiceFrame* Self(Sheet* sheet) { return static_cast<ChoiceFrame*>(sheet); }

// Writes the picked value as flight `flight`'s leader tactic in the working flight plan; `flight`
// is the frame's target.
void StoreFlightChoice(int16_t flight, uint8_t value) {
    g_Career.live.WorkingFlightPlan().SetLeaderTactic(flight, value);
}

// Writes the picked value as the wingman tactic of roster slot `pilot` in the working roster.
void StorePilotChoice(int16_t pilot, uint8_t value) { g_Career.live.WorkingRoster(pilot).SetWingmanTactic(value); }

// The fields follow ChoiceItems' order: row count, row list, description list, header text, store
// function. The flight and pilot tables share the header text.
const ChoiceItems kFlightItems = {
    choicefr::kFlightRows, choicefr::kFlightChoices, choicefr::kFlightDescriptions, choicefr::kHeaderText,
    StoreFlightChoice,
};

const ChoiceItems kPilotItems = {
    choicefr::kPilotRows, choicefr::kPilotChoices, choicefr::kPilotDescriptions, choicefr::kHeaderText,
    StorePilotChoice,
};

// Every drawing callback checks this before it dereferences the window or the text manager.
bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

void PrintIn(Sheet* sheet, UiElement* e, uint16_t style, TextRef text) {
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, style, text);
}
}  // namespace

// The frame keeps a pointer to `table`, so the table must outlive the frame. The two tables in
// this file are namespace-level constants.
ChoiceFrame::ChoiceFrame(const ChoiceItems& table, VirtualPoint position, VirtualPoint size, Window* parent,
                         int16_t value, int16_t index) {
    PlaceFrame(this, own, parent, position, size);
    backgroundPicture = choicefr::kPicture;
    // The starting value picks the description shown before any row takes the focus.
    currentValue = value;
    target = index;
    items = &table;
    auto* header = new ChoiceHeader(kHeader.x, kHeader.y, kHeader.w, kHeader.h);
    header->text = table.header;
    AddElement(forms::kAddDrawn, header->SetDraw(DrawHeader));
    // Row i's value is i, which is both its entry in the row list and the value stored when it is
    // picked. For example, row 2 lies at y = 4000 + 800 × 2 = 5600; six flight rows end at 8800,
    // above the description at 9200.
    for (int16_t i = 0; i < table.rows; ++i) {
        auto* row = new ChoiceRow(kFirstRow.x, static_cast<int16_t>(kFirstRow.y + kFirstRow.h * i), kFirstRow.w,
                                  kFirstRow.h);
        row->value = i;
        row->SetDraw(DrawRow)->SetDrawHighlighted(DrawRowHighlighted);
        row->SetPress(Pick)->SetFocus(FocusRow);
        AddElement(forms::kAddDrawn | forms::kAddFocusable, row);
    }
    // The description is kept so that FocusRow can redraw it alone.
    description = new UiElement(kDescription.x, kDescription.y, kDescription.w, kDescription.h);
    AddElement(forms::kAddDrawn, description->SetDraw(DrawDescription));
}

ChoiceFrame::~ChoiceFrame() { window = nullptr; }

Sheet* NewFlightChoiceFrame(VirtualPoint position, VirtualPoint size, Window* parent, int16_t value,
                            int16_t target) {
    return new FlightChoiceFrame(kFlightItems, position, size, parent, value, target);
}

Sheet* NewPilotChoiceFrame(VirtualPoint position, VirtualPoint size, Window* parent, int16_t value,
                           int16_t target) {
    return new PilotChoiceFrame(kPilotItems, position, size, parent, value, target);
}

// --- The shared behaviour ------------------------------------------------------------------

int32_t ChoiceFrame::FocusRow(Sheet* sheet, UiElement* e) {
    // currentValue must be set before the description is redrawn, because DrawDescription reads
    // it.
    ChoiceFrame* f = Self(sheet);
    f->currentValue = static_cast<int16_t>(static_cast<ChoiceRow*>(e)->value);
    sheet->Redraw(choicefr::kRedrawHighlighted, e);
    sheet->Redraw(kRedrawPlain, f->description);
    return 0;
}

int32_t ChoiceFrame::Pick(Sheet* sheet, UiElement* e) {
    ChoiceFrame* f = Self(sheet);
    // The row value is narrowed to uint8_t; row values run from 0 to rows − 1, at most 5, so they
    // fit.
    f->items->store(f->target, static_cast<uint8_t>(static_cast<ChoiceRow*>(e)->value));
    // The parent is redrawn so that it shows the new choice.
    sheet->Close(choicefr::kRedrawParent);
    return 0;
}

namespace {
// The focused row is ringed in its colour; the plain row restores its
// ground, which takes the ring away.
int32_t DrawRowIn(Sheet* sheet, UiElement* e, uint8_t colour) {
    // Restoring the ground first erases any ring left from an earlier highlighted drawing.
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    if (colour == choicefr::kRowHighlightColour) DrawFocusFrame(sheet, e, colour);
    Window& w = *sheet->window;
    w.SetColour(colour);
    w.SetFont(choicefr::kRowFont, nullptr, nullptr, nullptr);
    const int32_t value = static_cast<ChoiceRow*>(e)->value;
    PrintIn(sheet, e, kRowStyle, g_TextManager->ListText(Self(sheet)->items->rowList, value));
    return 0;
}
}  // namespace

int32_t ChoiceFrame::DrawRow(Sheet* sheet, UiElement* e) { return DrawRowIn(sheet, e, choicefr::kRowColour); }

int32_t ChoiceFrame::DrawRowHighlighted(Sheet* sheet, UiElement* e) {
    return DrawRowIn(sheet, e, choicefr::kRowHighlightColour);
}

int32_t ChoiceFrame::DrawDescription(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    ChoiceFrame* f = Self(sheet);
    Window& w = *sheet->window;
    w.SetColour(choicefr::kDescriptionColour);
    // The frame's background over the old description.
    Window part;
    // A sub-window over the element, filled with the frame's background picture, erases the
    // previous description before the new one is printed.
    part.InitRect(w, {e->x, e->w, e->y, e->h}, 1);
    part.DrawPicture(static_cast<uint16_t>(f->backgroundPicture));
    w.SetFont(choicefr::kRowFont, nullptr, nullptr, nullptr);
    // The description follows currentValue, not the focused element, so it stays in step with
    // FocusRow.
    PrintIn(sheet, e, kPlain, g_TextManager->ListText(f->items->descriptionList, f->currentValue));
    return 0;
}

int32_t ChoiceFrame::DrawHeader(Sheet* sheet, UiElement* e) {
    // The header draws over whatever is beneath it, without restoring its background.
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(choicefr::kHeaderFont, nullptr, nullptr, nullptr);
    w.SetColour(choicefr::kHeaderColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<ChoiceHeader*>(e)->text, end, w, {e->x, e->y}, {e->w, e->h},
                               kHeaderStyle);
    return 0;
}
