// The driver choice sheets.
#include "install/drvlist.h"

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "install/instkit.h"
#include "install/manset.h"
#include "install/testplay.h"
#include "platform/soundkit.h"

// Starts at the music state; the list constructor repoints it at the state of the kind it shows,
// and TryDetected makes its entry current through it, so a detected choice lands in the state of
// whichever list opened last.
DriverIniState* g_CurrentChoice = &g_DriverModel.music;
// Set by InstallChoice only while a digital entry is being tried; UninstallChoice puts it back to
// null, whether or not an install had succeeded.
AilDigDriver* g_InstalledDigital = nullptr;
AilMdiDriver* g_InstalledMusic = nullptr;

namespace {

constexpr int16_t kListPicture = 0x65B7;
constexpr int16_t kConfirmPicture = 0x65B9;
// The scroll list shows this many rows at once, so a kind with more entries scrolls.
constexpr int16_t kVisibleRows = 7;
// Text numbers handed to NewLookText: the detected and manual choices with their notes, the
// confirm sheet's driver-set line and its test button.
constexpr uint16_t kDetected = 129;
constexpr uint16_t kDetectedNote = 130;
constexpr uint16_t kManual = 131;
constexpr uint16_t kManualNote = 132;
constexpr uint16_t kDriverSet = 118;
constexpr uint16_t kTestButton = 119;
// Pointer-set glyphs for the bar part: the first when drawn plainly, the second when highlighted.
constexpr uint16_t kBarGlyph = 63;
constexpr uint16_t kBarGlyphHigh = 64;
// The settings sheet's notes in their small font start level with the line
// of the choice beside them, which stands in the middle of its rectangle.
constexpr int16_t kChoiceHeight = 2000;
constexpr int16_t kNoteLine = 320;
// With these numbers the drop is 2000 / 2 - 320 / 2 = 840: a note beside the choice at y 7960
// starts at 8800 and, being 2000 - 840 = 1160 high, ends at 9960, level with the choice's bottom.
constexpr int16_t kNoteDrop = kChoiceHeight / 2 - kNoteLine / 2;
using instkit::kGlyphOffset;

using namespace sndcfg;

// A row's letters fill all but six of its twenty pixel rows (from the
// brackets' tops to the descenders' feet): the focus ring stands on the
// row's own edge (not a pixel inside it, as on a larger element) and the
// name two pixels down, so that a pixel parts the letters from the ring
// above and below.
constexpr int kRowRingInset = uitools::kRingOnEdge;
// Rows step 800 units for twenty pixel rows, so 80 is the two pixels the name stands below the
// row's top edge.
constexpr int16_t kRowDrop = 80;
// The highlighted row look changes colour and font but keeps the style, so the name does not move
// when the focus arrives.
constexpr TextLook kRowLook{kLight, kLabelFont, 0x8000, true};
constexpr TextLook kRowHigh{kDark, kHighFont, 0x8000, true};
constexpr TextLook kDescriptionLook{kDark, kValueFont, 0x8000, true};
constexpr TextLook kNameLook{kLight, kLabelFont, 0x8050, true};
constexpr TextLook kChoiceLook{kDark, kLabelFont, 0x8040, true};
constexpr TextLook kChoiceHigh{kDark, kHighFont, 0x8040, true};
constexpr TextLook kNoteLook{kLight, kValueFont, 0x8000, true};
constexpr TextLook kConfirmLook{kDark, kHighFont, 0x8050, true};

// Maps a row to its catalogue entry by the row's index into the entries BuildChoiceList filled; an
// index outside the built count gives null, for example index 5 in a list of 3 entries.
DriverEntry* RowEntry(Sheet* sheet, UiElement* row) {
    auto* list = static_cast<DriverListSheet*>(sheet);
    int16_t index = static_cast<ListRow*>(row)->index;
    if (index < 0 || index >= list->list.count) return nullptr;
    return list->entries[index];
}

// The background is restored first so letters of the other look do not show through. The name is
// placed kTextInset in and kRowDrop down, and the box shrinks by the same amounts so the text
// keeps to the row's right and bottom edges. A row without an entry, window or text manager is
// left untouched.
void PrintRow(Sheet* sheet, UiElement* row, const TextLook& look) {
    DriverEntry* entry = RowEntry(sheet, row);
    Window* w = sheet->window;
    if (entry == nullptr || w == nullptr || g_TextManager == nullptr) return;
    RestoreBackground(sheet, row);
    w->SetColour(look.colour);
    w->SetFont(look.font, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    const VirtualPoint at{row->x + instkit::kTextInset, row->y + kRowDrop};
    const VirtualPoint box{row->w - instkit::kTextInset, row->h - kRowDrop};
    g_TextManager->Print(end, *w, at, box, look.style, g_TextManager->StringText(entry->name));
}
int32_t DrawRow(Sheet* sheet, UiElement* row) {
    PrintRow(sheet, row, kRowLook);
    return 0;
}
int32_t DrawRowHigh(Sheet* sheet, UiElement* row) {
    PrintRow(sheet, row, kRowHigh);
    // The ring is drawn only on a row that has an entry, so an empty row never shows the focus.
    if (RowEntry(sheet, row) != nullptr) DrawFocusRing(sheet, row, kRowRingInset);
    return 0;
}

// The scroll parts draw through the template: the bar part shows a glyph
// of the pointer set, the others the background or the highlight.
void DrawBarGlyph(Sheet* sheet, UiElement* part, uint16_t glyph) {
    Window* w = sheet->window;
    if (w == nullptr) return;
    RestoreBackground(sheet, part);
    // The glyph goes on freshly restored background, offset by kGlyphOffset from the part's
    // corner.
    w->DrawMouseChar(part->x + kGlyphOffset, part->y + kGlyphOffset, glyph);
}
// A scroll part with a step of 0 is the bar; the parts with a nonzero step are drawn as background
// only.
bool IsBar(UiElement* part) { return static_cast<ScrollPart*>(part)->step == 0; }
int32_t DrawPart(Sheet* sheet, UiElement* part) {
    if (IsBar(part)) DrawBarGlyph(sheet, part, kBarGlyph);
    else RestoreBackground(sheet, part);
    return 0;
}
int32_t DrawPartHigh(Sheet* sheet, UiElement* part) {
    if (IsBar(part)) {
        DrawBarGlyph(sheet, part, kBarGlyphHigh);
        DrawFocusRing(sheet, part);
    } else {
        HighlightRamp16(sheet, part);
    }
    return 0;
}

// An invisible button over a part of the background picture: pressing closes the sheet it is on,
// plain drawing restores the background and the highlight draws the ramp. The callers add its
// plate label.
UiElement* HotSpot(int16_t x, int16_t y, int16_t w, int16_t h) {
    return KitNew<UiElement>(x, y, w, h)->SetPress(CloseThisSheet)->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16);
}

}  // namespace

// --- Driver list -------------------------------------------------------------------------

DriverListSheet::DriverListSheet(uint32_t kindOfList, int16_t selected, int16_t first) {
    // The template is initialised before any SetRect or SetDraw call configures it.
    list.InitTemplate();
    // When the chain of sheets opened from a picked row closes, ChildClosed decides by the done
    // flag whether this list closes too.
    OnChildClosed = static_cast<SheetRoutine>(&DriverListSheet::ChildClosed);
    kind = static_cast<int32_t>(kindOfList);
    backgroundPicture = kListPicture;
    AddElement(instkit::kMessage,
               NewSheetHeading(kindOfList == kDigitalKind ? heading::kDigitalList : heading::kMusicList));
    // The label starts without a buffer; ShowDescription later points it at `shown`.
    description = NewLookLabel(3400, 14440, 18800, 4480, nullptr, 0, kDescriptionLook);
    AddElement(instkit::kMessage, description);
    // BuildChoiceList fills `entries` and may rewrite `selected`, and both must be ready before
    // list.Build takes them.
    int16_t rows = BuildChoiceList(this, kindOfList, &selected);
    // Seven rows of 800 from y 7960 end at 7960 + 7 * 800 = 13560, above the description at 14440.
    list.SetRect(3360, 7960, 18320, 800)->SetRowStep(0, 800);
    list.SetDraw(DrawRow)->SetDrawHighlighted(DrawRowHigh)->SetFocus(ShowRowText)->SetPress(PickRow);
    list.Build(this, rows, entries, kVisibleRows, first, selected);
    ShowFromTop(list);
    // After Build, the template's drawing is switched to the scroll-part routines, and each
    // existing part is given them as well.
    list.SetDraw(DrawPart)->SetDrawHighlighted(DrawPartHigh);
    for (ScrollPart* part : list.parts)
        if (part != nullptr) part->SetDraw(DrawPart)->SetDrawHighlighted(DrawPartHigh);
    // An empty list has `selected` at -1 and shows no description.
    if (selected >= 0) ShowDescription(selected);
    // Every choice made from this list goes through this pointer into its kind's state.
    g_CurrentChoice = kindOfList == kDigitalKind ? &g_DriverModel.digital : &g_DriverModel.music;
    UiElement* cancel = AddElement(instkit::kButton, HotSpot(23760, 17360, 1440, 1280));
    AddPlateLabel(this, cancel, uitools::kCancelLabel);
    PressOnEscape(this, cancel);
    // OK is a HotSpot too and, like Cancel, only closes the sheet; a choice is made by pressing a
    // row.
    AddPlateLabel(this, AddElement(instkit::kButton, HotSpot(23840, 14920, 1360, 1480)), uitools::kOkLabel);
    // The list opens with the focus on the current choice.
    list.FocusSelectedRow(this);
}

// Releases the rows Build made for this sheet.
DriverListSheet::~DriverListSheet() { list.FreeRows(); }

// Fills `shown` from the row's special text; a row outside the list, or an entry without one,
// leaves the label with a null buffer and size 0.
void DriverListSheet::ShowDescription(int16_t row) {
    const char* special = row >= 0 && row < list.count ? entries[row]->special : nullptr;
    description->buffer = special != nullptr ? PrintableSpecial(special, shown, sizeof shown) : nullptr;
    // The size given is the whole buffer, not the length of the text written into it.
    description->size = description->buffer != nullptr ? static_cast<int16_t>(sizeof shown) : 0;
}

// The catalogue ends a line of a special text that ends a sentence with a
// line feed, which the text printer draws as nothing: the sentences would
// run together. The printer breaks a line at its escape pair "\n"; a
// backslash of the text itself is doubled so that it prints as itself.
char* PrintableSpecial(const char* special, char* out, std::size_t size) {
    // `n + 2 < size` keeps room for an escape pair and the terminator. For example, "Hi.\nBye"
    // becomes H, i, ., escape, n, B, y, e: 8 characters and a 0. Because `shown` is twice
    // kSpecialBytes, a text made only of line feeds still fits once each is doubled.
    std::size_t n = 0;
    for (const char* p = special; *p != 0 && n + 2 < size; ++p) {
        if (*p == '\n' || *p == kEscapeCharacter) {
            out[n++] = kEscapeCharacter;
            out[n++] = *p == '\n' ? 'n' : kEscapeCharacter;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = 0;
    return out;
}

int32_t DriverListSheet::ShowRowText(Sheet* sheet, UiElement* row) {
    auto* self = static_cast<DriverListSheet*>(sheet);
    self->ShowDescription(static_cast<ListRow*>(row)->index);
    // The focused row and the description are redrawn after the new text is in place.
    sheet->Redraw(3, row);
    sheet->Redraw(1, self->description);
    return 0;
}

// Clears done before opening the chain and hands that chain a pointer to it, so ChildClosed sees
// only what this pick set; a row without an entry opens nothing.
int32_t DriverListSheet::PickRow(Sheet* sheet, UiElement* row) {
    auto* self = static_cast<DriverListSheet*>(sheet);
    DriverEntry* entry = RowEntry(sheet, row);
    if (entry == nullptr) return 0;
    self->done = 0;
    sheet->ChildSheet(ChooseDriver(static_cast<uint32_t>(self->kind), entry, &self->done));
    return 0;
}

// Done is 1 only after a driver was accepted, and then this list closes too, asking the parent to
// redraw. Cancelling anywhere along the chain leaves it 0 and the list open.
void DriverListSheet::ChildClosed(Sheet*) {
    if (done != 0) Close(uitools::kRedrawParent);
}

Sheet* NewDriverList(uint32_t kind, int16_t selected, int16_t first) {
    return KitNew<DriverListSheet>(kind, selected, first);
}

// Walks the catalogue's linked entries and keeps those whose driver shares a kind bit with `kind`;
// the walk stops at kMostListRows so `entries` cannot overflow.
int16_t BuildChoiceList(DriverListSheet* sheet, uint32_t kind, int16_t* selected) {
    const DriverEntry* current = kind == kDigitalKind ? g_DriverModel.digital.current : g_DriverModel.music.current;
    int16_t count = 0;
    int16_t offered = -1;
    for (DriverEntry* e = g_DriverModel.entries; e != nullptr && count < kMostListRows; e = e->next) {
        if (e->driver == nullptr || (e->driver->kind & kind) == 0) continue;
        sheet->entries[count] = e;
        if (e == current) *selected = count;
        // `offered` is the first kept entry without kNotPreselected.
        if (offered < 0 && (e->flags & kNotPreselected) == 0) offered = count;
        ++count;
    }
    // For example, if there is no current choice, `selected` came in as -1, entry 0 is flagged
    // kNotPreselected and entry 1 is not, then row 1 is selected; if every entry is flagged, row 0
    // is.
    if (*selected < 0 || *selected >= count) *selected = offered >= 0 ? offered : 0;
    // With no rows at all, -1 replaces the 0 set just above.
    if (count == 0) *selected = -1;
    return count;
}

// --- Choosing ----------------------------------------------------------------------------

bool IsDigital(const DriverEntry* entry) { return (entry->driver->kind & kDigitalKind) != 0; }

// An entry is digital if its driver has the digital bit, so an entry with both bits is installed
// as a digital driver.
bool InstallChoice(const DriverEntry* entry, const IoSettings* io) {
    const DriverRecord* d = entry->driver;
    if (IsDigital(entry)) {
        g_InstalledDigital = AIL_install_DIG_driver_image(d->image, d->imageSize, io);
        return g_InstalledDigital != nullptr;
    }
    g_InstalledMusic = AIL_install_MDI_driver_image(d->image, d->imageSize, io);
    return g_InstalledMusic != nullptr;
}

void UninstallChoice(const DriverEntry* entry) {
    if (IsDigital(entry)) {
        if (g_InstalledDigital != nullptr) AIL_uninstall_DIG_driver(g_InstalledDigital);
        g_InstalledDigital = nullptr;
    } else {
        if (g_InstalledMusic != nullptr) AIL_uninstall_MDI_driver(g_InstalledMusic);
        g_InstalledMusic = nullptr;
    }
}

// Sets the hardware-search preference and installs with no settings, so the kit looks for the
// hardware itself. The settings it used become the entry's chosen ones, the entry becomes the
// current choice, and the driver is at once removed: it is loaded only for this test. On refusal
// the current choice and the entry are unchanged.
bool TryDetected(uint32_t, DriverEntry* entry) {
    AIL_set_preference(kAilSearchHardware, 1);
    if (!InstallChoice(entry, nullptr)) return false;
    // When the kit reports no settings, `chosen` keeps what it held before.
    if (const AilIoSettings* io = AIL_last_driver_io()) entry->chosen = *io;
    g_CurrentChoice->current = entry;
    UninstallChoice(entry);
    return true;
}

// An entry without kNoSettings goes to the settings sheet, where the user chooses between
// detection and manual settings. Any other entry is tried at once: a refusal shows a message and
// leaves done 0, while an acceptance sets done and opens the confirm sheet, whose closing then
// closes the list.
Sheet* ChooseDriver(uint32_t kind, DriverEntry* entry, int32_t* done) {
    if ((entry->flags & kNoSettings) == 0) return KitNew<DriverSettingsSheet>(kind, entry, done);
    if (!TryDetected(kind, entry)) return NewSoundMessage(kDriverRefused);
    *done = 1;
    return NewDriverConfirm(entry);
}

// --- Settings sheet ----------------------------------------------------------------------

DriverSettingsSheet::DriverSettingsSheet(uint32_t kindOfDriver, DriverEntry* chosen, int32_t* doneFlag)
    : done(doneFlag), entry(chosen), kind(static_cast<int32_t>(kindOfDriver)) {
    backgroundPicture = kSettingsPicture;
    OnChildClosed = static_cast<SheetRoutine>(&DriverSettingsSheet::ChildClosed);
    AddElement(instkit::kMessage, NewSheetHeading(heading::kDriverSettings));
    AddElement(instkit::kMessage, NewLookLabel(3360, 15120, 18880, 800, entry->name, kNameBytes, kNameLook));
    // Each note also presses the routine of the choice beside it, so clicking the note works the
    // same as clicking the choice.
    AddElement(instkit::kFirstButton,
               NewLookText(3360, 7960, 9440, kChoiceHeight, kDetected, kChoiceLook, kChoiceHigh)->SetPress(UseDetected));
    AddElement(instkit::kMessage, NewLookText(12960, 7960 + kNoteDrop, 9440, kChoiceHeight - kNoteDrop, kDetectedNote,
                                              kNoteLook, kNoteLook)
                                      ->SetPress(UseDetected));
    AddElement(instkit::kButton,
               NewLookText(3360, 10360, 9440, kChoiceHeight, kManual, kChoiceLook, kChoiceHigh)->SetPress(OpenManual));
    // The note stands 10360 + 840 = 11200 down, level with the manual choice's line.
    AddElement(instkit::kMessage, NewLookText(12960, 10360 + kNoteDrop, 9440, kChoiceHeight - kNoteDrop, kManualNote,
                                              kNoteLook, kNoteLook)
                                      ->SetPress(OpenManual));
    UiElement* cancel = AddElement(instkit::kButton, HotSpot(23760, 17360, 1440, 1280));
    AddPlateLabel(this, cancel, uitools::kCancelLabel);
    PressOnEscape(this, cancel);
}

// On refusal only a message opens and done is left alone. On success the confirm sheet opens and
// done becomes 1, so when the confirm sheet closes, ChildClosed closes this sheet and then the
// list.
int32_t DriverSettingsSheet::UseDetected(Sheet* sheet, UiElement*) {
    auto* self = static_cast<DriverSettingsSheet*>(sheet);
    if (!TryDetected(static_cast<uint32_t>(self->kind), self->entry)) {
        sheet->ChildSheet(NewSoundMessage(kDriverRefused));
        return 0;
    }
    sheet->ChildSheet(NewDriverConfirm(self->entry));
    *self->done = 1;
    return 0;
}

int32_t DriverSettingsSheet::OpenManual(Sheet* sheet, UiElement*) {
    auto* self = static_cast<DriverSettingsSheet*>(sheet);
    // The manual sheet gets the same done pointer, so a choice made there closes the chain in the
    // same way.
    sheet->ChildSheet(NewManualSettings(self->entry, self->done));
    return 0;
}

void DriverSettingsSheet::ChildClosed(Sheet*) {
    // `done` points at the list's flag, which PickRow cleared before this sheet opened.
    if (*done != 0) Close(uitools::kRedrawParent);
}

// --- Confirm sheet -----------------------------------------------------------------------

DriverConfirmSheet::DriverConfirmSheet(DriverEntry* chosen) : entry(chosen) {
    backgroundPicture = kConfirmPicture;
    AddElement(instkit::kMessage, NewSheetHeading(heading::kConfirm));
    // The large text area is the test button; it plays through the chosen driver.
    AddElement(instkit::kButton,
               NewLookText(3360, 7960, 18960, 5600, kTestButton, kConfirmLook, kConfirmLook)->SetPress(Test));
    AddElement(instkit::kMessage, NewLookLabel(3360, 15120, 18880, 800, entry->name, kNameBytes, kConfirmLook));
    AddElement(instkit::kMessage, NewLookText(3360, 16000, 18960, 800, kDriverSet, kConfirmLook, kConfirmLook));
    // OK closes only this sheet; the settings sheet or list beneath it then sees done set and
    // closes as well.
    UiElement* ok = AddElement(instkit::kButton, HotSpot(23840, 14920, 1360, 1480));
    AddPlateLabel(this, ok, uitools::kOkLabel);
    // The choice is made: OK is the way back, by Escape too.
    PressOnEscape(this, ok);
}

int32_t DriverConfirmSheet::Test(Sheet* sheet, UiElement*) {
    auto* self = static_cast<DriverConfirmSheet*>(sheet);
    // Plays using the settings the entry was accepted with, whether found by detection or set by
    // hand.
    sheet->ChildSheet(StartTestPlay(self->entry, self->entry->chosen));
    return 0;
}

Sheet* NewDriverConfirm(DriverEntry* entry) { return KitNew<DriverConfirmSheet>(entry); }
