// The manual settings sheet.
#include "install/manset.h"

#include <cstdio>
#include <cstring>

#include "H/codes.h"
#include "H/nocase.h"
#include "graphics/wrapper.h"
#include "install/drvlist.h"
#include "install/instkit.h"
#include "install/testplay.h"
#include "platform/soundkit.h"

namespace {

using namespace sndcfg;

constexpr int16_t kLabelX = 3360;
constexpr int16_t kFieldX = 6000;
// The port's label and field are wider than the other rows: their large
// font needs 60 pixels for "PORT:" and for four digits with the cursor.
constexpr int16_t kPortLabelWidth = kFieldX - 3360;
constexpr int16_t kPortFieldWidth = 3200;
constexpr int16_t kControlX = 9200;
constexpr int16_t kHexX = kControlX + 640;
constexpr int16_t kHexWidth = 4400;
constexpr int16_t kControlStep = 8000;
constexpr int16_t kValueDrop = 120;
constexpr int16_t kPortY = 7960;
constexpr int16_t kIrqY = 8760;
constexpr int16_t kDmaY = 9560;
constexpr int16_t kDma16Y = 10760;
constexpr int16_t kNotUsed = -1;
constexpr int16_t kUnknown = -2;
constexpr uint16_t kBarGlyph = 64;
constexpr uint16_t kBarGlyphHigh = 63;
using instkit::kGlyphOffset;
constexpr uint8_t kOutline = 0;
constexpr uint8_t kOutlineHigh = 4;

constexpr TextLook kTitleLook{kLight, kLabelFont, 0x8010, true};
constexpr TextLook kButtonLook{kLight, kLabelFont, 0x8040, true};
constexpr TextLook kButtonHigh{kDark, kHighFont, 0x8040, true};
// The port's digits and the cursor under them fill its height: its ring
// stands on its edge.
constexpr TextLook kPortHigh{kDark, kHighFont, 0x8040, true, uitools::kRingOnEdge};
constexpr TextLook kPortLabelLook{kDark, kHighFont, 0x8040, true};
constexpr TextLook kLabelLook{kLight, kLabelFont, 0x8040, true};
constexpr TextLook kValueLook{kLight, kLabelFont, 0x8010, true};

// The texts the sheet shows as they stand; a label never edits them.
char* Shown(const char* text) { return const_cast<char*>(text); }
int16_t Bytes(const char* text) { return static_cast<int16_t>(std::strlen(text) + 1); }

LookLabel* Label(int16_t x, int16_t y, int16_t w, const char* text, TextLook look) {
    return NewLookLabel(x, y, w, 800, Shown(text), Bytes(text), look);
}

int16_t StartIndex(const ChoiceTable& table, int16_t value) {
    if (value < 0 || value >= table.values) return 0;
    return table.startByValue[value];
}

// The selected choice into the control's value label.
void ShowChoice(Sheet* sheet, ScrollList* control) {
    LookLabel* label = static_cast<ManualSettingsSheet*>(sheet)->LabelOf(control);
    if (label == nullptr || control->selected < 0 || control->selected >= control->count) return;
    const char* text = static_cast<const char* const*>(control->data)[control->selected];
    label->SetBuffer(Shown(text), Bytes(text));
    sheet->Redraw(kRedrawPlain, label);
}

// The controls' parts: the bar shows a glyph of the pointer set, the page
// forward part also brings the value label up to date (every move of the
// selection redraws it), the others show the background or the ramp.
void DrawControlPart(Sheet* sheet, UiElement* e, bool high) {
    auto* part = static_cast<ScrollPart*>(e);
    const bool bar = part->step == 0;
    if (high || bar || part->step >= 2) RestoreBackground(sheet, e);
    else HighlightRamp16(sheet, e);
    if (bar && sheet->window != nullptr)
        sheet->window->DrawMouseChar(e->x + kGlyphOffset, e->y + kGlyphOffset, high ? kBarGlyphHigh : kBarGlyph);
    // The focus ring, clear of the edge the part shares with its neighbour
    // (the outline's change of colour alone can hardly be seen on parts
    // this small), and over the bar's glyph, which would cover some of it.
    if (high) DrawFocusRing(sheet, e, 1);
    if (part->step >= 2) ShowChoice(sheet, part->list);
    // The bar has no outline: one drawn while it has the focus would stay
    // on its neighbour's edge when it loses it.
    if (!bar) FrameElement(sheet, e, high ? kOutlineHigh : kOutline);
}
int32_t DrawPart(Sheet* sheet, UiElement* e) {
    DrawControlPart(sheet, e, false);
    return 0;
}
int32_t DrawPartHigh(Sheet* sheet, UiElement* e) {
    DrawControlPart(sheet, e, true);
    return 0;
}

int32_t Cancel(Sheet* sheet, UiElement*) {
    sheet->Close(uitools::kRedrawParent);
    return 0;
}

UiElement* HotSpot(int16_t x, int16_t y, int16_t w, int16_t h, ElementHandler press) {
    return KitNew<UiElement>(x, y, w, h)->SetPress(press)->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16);
}

// The port takes digits while it has the focus: the focus starts and ends
// its editing.
int32_t FocusPort(Sheet* sheet, UiElement* e) {
    const int32_t taken = UiElement::DefaultFocus(sheet, e);
    static_cast<ManualSettingsSheet*>(sheet)->EditPort();
    return taken;
}
int32_t UnfocusPort(Sheet* sheet, UiElement* e) {
    static_cast<ManualSettingsSheet*>(sheet)->StopPortEdit();
    return UiElement::DefaultUnfocus(sheet, e);
}

int16_t Digit(char c) { return static_cast<int16_t>(c - '0'); }

// The value of a digit among the first `radix` of "0123456789ABCDEF"
// (either case); -1 for any other character.
int32_t DigitOf(char c, int32_t radix) {
    static const char kDigits[] = "0123456789ABCDEF";
    char upper = nocase::Upper(c);
    for (int32_t i = 0; i < radix && i < 16; ++i)
        if (kDigits[i] == upper) return i;
    return -1;
}

}  // namespace

ManualSettingsSheet::ManualSettingsSheet(DriverEntry* chosen, int32_t* doneFlag) : done(doneFlag), entry(chosen) {
    irqList.InitTemplate();
    dmaList.InitTemplate();
    dma16List.InitTemplate();
    backgroundPicture = kMessagePicture;
    AddElement(instkit::kMessage, NewSheetHeading(heading::kManualSettings));
    AddElement(instkit::kMessage, Label(kLabelX, 15120, 18880, "Manual Configuration", kTitleLook));
    AddElement(instkit::kMessage, NewLookLabel(kLabelX, 16000, 18880, 800, entry->name, kNameBytes, kTitleLook));
    LookLabel* test = Label(kLabelX, 12600, 4000, "TEST", kButtonLook);
    test->high = kButtonHigh;
    AddElement(instkit::kButton, test->SetPress(Test));
    if (entry->suggested.port != kNotUsed) AddPort();
    if (entry->suggested.irq != kNotUsed) AddIrq();
    if (entry->suggested.dma8 != kNotUsed) AddDma();
    AddPlateLabel(this, AddElement(instkit::kButton, HotSpot(23840, 14920, 1360, 1480, Apply)), uitools::kOkLabel);
    UiElement* cancel = AddElement(instkit::kButton, HotSpot(23760, 17360, 1440, 1280, Cancel));
    AddPlateLabel(this, cancel, uitools::kCancelLabel);
    // Escape cancels wherever the focus is, the port too: the port's editing
    // gives the command back whenever it takes it.
    PressOnEscape(this, cancel);
    escape = commandTable[kCommandEscape];
    // The port opens with the focus, being edited.
    if (portField != nullptr) EditPort();
}

ManualSettingsSheet::~ManualSettingsSheet() {
    irqList.FreeRows();
    dmaList.FreeRows();
    dma16List.FreeRows();
    if (portField != nullptr && portField->cursor >= 0) EditField::EndEdit(this, portField);
    // However the sheet closes, the usual characters come back.
    PutBackKeyChars();
}

void ManualSettingsSheet::AddPort() {
    int16_t port = entry->suggested.port;
    if (port != kUnknown) std::snprintf(portText, sizeof portText, "%x", static_cast<uint16_t>(port));
    AddElement(instkit::kMessage, Label(kLabelX, kPortY, kPortLabelWidth, "PORT:", kPortLabelLook));
    // The port is typed in hexadecimal, as the cards' manuals give it. The
    // note stands clear of the pointer that the keys put beside the field.
    AddElement(instkit::kMessage, Label(kHexX, kPortY, kHexWidth, "hexadecimal", kLabelLook));
    LookLabel* field = NewLookLabel(kFieldX, kPortY, kPortFieldWidth, 800, portText, sizeof portText, kButtonLook);
    field->high = kPortHigh;
    field->SetFocus(FocusPort)->SetUnfocus(UnfocusPort);
    AddElement(instkit::kFirstButton, KeepElement(field, &portField));
    InitCommands(NoKeyTable());
    delete KeyCharTable;
    KeyCharTable = KitNew<FileBlock>(kPortKeyTableFile);
    portKeys = true;
}

void ManualSettingsSheet::EditPort() {
    if (portField == nullptr || commandTable == nullptr) return;
    EditField::BeginEdit(this, portField);
    SetCommand(kCommandEscape, escape.handler, escape.argument);
    // A port has no blanks: the blank key does nothing while it is typed.
    SetCommand(kCommandBlank, nullptr, 0);
}

void ManualSettingsSheet::StopPortEdit() {
    if (portField == nullptr || commandTable == nullptr) return;
    if (portField->cursor >= 0) EditField::EndEdit(this, portField);
    SetCommand(kCommandEscape, escape.handler, escape.argument);
}

void ManualSettingsSheet::AddIrq() {
    AddElement(instkit::kMessage, Label(kLabelX, kIrqY, 2000, "IRQ:", kLabelLook));
    irqLabel = AddControl(irqList, kIrqY, kIrqChoices, StartIndex(kIrqChoices, entry->suggested.irq));
}

void ManualSettingsSheet::AddDma() {
    const IoSettings& s = entry->suggested;
    if (entry->flags & kHighDmaPairs) {
        AddElement(instkit::kMessage, Label(kLabelX, kDmaY, 2000, "DMA:", kLabelLook));
        pairLabel = AddControl(dmaList, kDmaY, kDmaPairChoices, PairStart(s.dma8, s.dma16));
        return;
    }
    AddElement(instkit::kMessage, Label(kLabelX, kDmaY, 3200, s.dma16 != kNotUsed ? "DMA 8:" : "DMA:", kLabelLook));
    dma8Label = AddControl(dmaList, kDmaY, kDma8Choices, StartIndex(kDma8Choices, s.dma8));
    if (s.dma16 == kNotUsed) return;
    AddElement(instkit::kMessage, Label(kLabelX, kDma16Y, 3200, "DMA 16:", kLabelLook));
    dma16Label = AddControl(dma16List, kDma16Y, kDma16Choices, StartIndex(kDma16Choices, s.dma16));
}

LookLabel* ManualSettingsSheet::AddControl(ScrollList& control, int16_t y, const ChoiceTable& table, int16_t start) {
    const char* text = table.texts[start];
    LookLabel* label = Label(kFieldX, static_cast<int16_t>(y + kValueDrop), 2000, text, kValueLook);
    AddElement(instkit::kMessage, label);
    control.SetRect(kControlX, y, 0, 0)->SetRowStep(kControlStep, 0);
    control.Build(this, table.count, const_cast<char**>(table.texts), table.visibleRows, 0, start);
    // A control without rows shows its selection as its first index: a
    // step then moves one choice from the one shown.
    control.first = control.selected;
    control.SetDraw(DrawPart)->SetDrawHighlighted(DrawPartHigh);
    for (ScrollPart* part : control.parts)
        if (part != nullptr) part->SetDraw(DrawPart)->SetDrawHighlighted(DrawPartHigh);
    return label;
}

LookLabel* ManualSettingsSheet::LabelOf(const ScrollList* control) const {
    if (control == &irqList) return irqLabel;
    if (control == &dmaList) return pairLabel != nullptr ? pairLabel : dma8Label;
    if (control == &dma16List) return dma16Label;
    return nullptr;
}

void ManualSettingsSheet::PutBackKeyChars() {
    if (!portKeys) return;
    delete KeyCharTable;
    KeyCharTable = KitNew<FileBlock>(forms::kKeyCharTableFile);
    portKeys = false;
}

void ManualSettingsSheet::ReadControls(IoSettings* io) const {
    if (portField != nullptr) {
        // The cursor mark may stand anywhere in the text while it is edited:
        // the number is read without it.
        char digits[sizeof portText] = {};
        size_t n = 0;
        for (size_t i = 0; i < sizeof portText && portText[i] != 0; ++i)
            if (static_cast<uint8_t>(portText[i]) != controls::kCursorMark) digits[n++] = portText[i];
        io->port = static_cast<int16_t>(ParseNumber(digits, 16, nullptr));
    }
    if (irqLabel != nullptr) {
        const char* t = irqLabel->buffer;
        io->irq = static_cast<int16_t>(t[1] == '/' ? 2 : ParseNumber(t, 10, nullptr));
    }
    if (pairLabel != nullptr) {
        const char* t = pairLabel->buffer;
        io->dma8 = Digit(t[0]);
        io->dma16 = t[1] == '/' ? Digit(t[2]) : kNotUsed;
        return;
    }
    if (dma8Label != nullptr) io->dma8 = Digit(dma8Label->buffer[0]);
    if (dma16Label != nullptr) io->dma16 = dma16Label->buffer[0] == 'L' ? kNotUsed : Digit(dma16Label->buffer[0]);
}

int32_t ManualSettingsSheet::Apply(Sheet* sheet, UiElement*) {
    auto* self = static_cast<ManualSettingsSheet*>(sheet);
    IoSettings io = self->entry->suggested;
    self->ReadControls(&io);
    AIL_set_preference(kAilSearchHardware, 0);
    if (!InstallChoice(self->entry, &io)) {
        sheet->ChildSheet(NewSoundMessage(kDriverRefused));
        return 0;
    }
    UninstallChoice(self->entry);
    *self->done = 1;
    g_CurrentChoice->current = self->entry;
    self->entry->suggested = io;
    if (const AilIoSettings* installed = AIL_last_driver_io()) self->entry->chosen = *installed;
    if (self->portField != nullptr) {
        EditField::EndEdit(sheet, self->portField);
        self->PutBackKeyChars();
    }
    sheet->Close(kRedrawTop);
    return 0;
}

int32_t ManualSettingsSheet::Test(Sheet* sheet, UiElement*) {
    auto* self = static_cast<ManualSettingsSheet*>(sheet);
    IoSettings io = self->entry->suggested;
    self->ReadControls(&io);
    sheet->ChildSheet(StartTestPlay(self->entry, io));
    return 0;
}

Sheet* NewManualSettings(DriverEntry* entry, int32_t* done) { return KitNew<ManualSettingsSheet>(entry, done); }

int32_t ParseNumber(const char* text, int32_t radix, const char** end) {
    uint32_t value = 0;
    uint32_t sign = 1;
    const char* p = text;
    for (; *p != 0; ++p) {
        if (*p == '-') {
            sign = 0u - sign;
            continue;
        }
        if (*p == ' ' || (*p >= '\t' && *p <= '\r')) continue;
        int32_t digit = DigitOf(*p, radix);
        if (digit < 0) break;
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    }
    if (end != nullptr) *end = p;
    return static_cast<int32_t>(value * sign);
}

int16_t PairStart(int16_t dma8, int16_t dma16) {
    if (dma8 == kUnknown) return 0;
    char text[16];
    if (dma16 == kNotUsed) std::snprintf(text, sizeof text, "%d", dma8);
    else std::snprintf(text, sizeof text, "%d/%d", dma8, dma16);
    for (int16_t i = 0; i < kDmaPairChoices.count; ++i)
        if (std::strcmp(kDmaPairChoices.texts[i], text) == 0) return i;
    return 0;
}
