// The sound configuration's root sheet and its message sheet.
#include "install/sndcfg.h"

#include <cstdio>
#include <cstring>

#include "H/codes.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "install/drvcat.h"
#include "install/drvini.h"
#include "install/drvlist.h"
#include "install/finalsht.h"
#include "install/instkit.h"
#include "platform/soundkit.h"

using namespace sndcfg;

ListPlace g_DigitalPlace{-1, 0};
ListPlace g_MusicPlace{-1, 0};

namespace {

constexpr int16_t kRowX = 3360;
constexpr int16_t kValueX = 12960;
constexpr int16_t kRowWidth = 9440;
constexpr int16_t kRowHeight = 1600;
constexpr int16_t kFirstRowY = 7960;
constexpr int16_t kWideWidth = 18880;
constexpr uint16_t kLabelStyle = 0x8050;
// A driver's name stands in the middle of its row's height, level with the
// row's name and clear of the focus ring round the row (which the pointer
// gives it, and Esc back from its list).
constexpr uint16_t kValueStyle = 0x8040;
constexpr uint16_t kMessageStyle = 0x8010;
constexpr uint16_t kTitleStyle = 64;
// The heading's credit line stands 8 pixels clear of the screen's left
// edge, as the version and date stand clear of its right.
constexpr int16_t kTitleLeft = 320;
constexpr int kCatalogueFailedStatus = 2;
constexpr size_t kShortestError = 3;

// The message sheet's texts by type.
struct MessageText {
    int32_t type;
    uint16_t text;
};
constexpr MessageText kMessageTexts[] = {
    {kNoDriverFiles, 110}, {kNoCatalogue, 111}, {kDriverUnavailable, 112}, {kNotSaved, 115},
    {10000, 107},          {10001, 109},        {10002, 108},
};
constexpr struct {
    int16_t x, y, w, h;
} kMessageButton = {12080, 16960, 1440, 1480};
constexpr uint16_t kRefusedText = 113;
constexpr uint16_t kRefusedAfterError = 114;
constexpr uint16_t kUnknownMessage = 116;

constexpr TextLook kLabelLook{kLight, kLabelFont, kLabelStyle, true};
constexpr TextLook kLabelHigh{kDark, kHighFont, kLabelStyle, true};
constexpr TextLook kValueLook{kLight, kValueFont, kValueStyle, true};
constexpr TextLook kInfoLook{kLight, kValueFont, kLabelStyle, true};
constexpr TextLook kMessageLook{kDark, kHighFont, kMessageStyle, false};

int g_exitStatus = 0;

void PrintLook(Sheet* sheet, UiElement* e, const TextLook& look, TextRef text, const char* string) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return;
    if (look.background) RestoreBackground(sheet, e);
    w->SetColour(look.colour);
    w->SetFont(look.font, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    const VirtualPoint at = instkit::TextAt(e, look.style), box = instkit::TextBox(e, look.style);
    if (string != nullptr) {
        g_TextManager->Print(end, *w, at, box, look.style, g_TextManager->StringText(string));
    } else {
        g_TextManager->PrintSimple(text, end, *w, at, box, look.style);
    }
}

TextRef TextOf(const LookText* t) { return t->held != nullptr ? *t->held : t->text; }

int32_t DrawText(Sheet* sheet, UiElement* e) {
    auto* t = static_cast<LookText*>(e);
    PrintLook(sheet, e, t->normal, TextOf(t), nullptr);
    return 0;
}
// A text that has the focus is also framed: the heavier letters alone are
// hard to tell from the others.
int32_t DrawTextHigh(Sheet* sheet, UiElement* e) {
    auto* t = static_cast<LookText*>(e);
    PrintLook(sheet, e, t->high, TextOf(t), nullptr);
    DrawFocusRing(sheet, e, t->high.ringInset);
    return 0;
}
int32_t DrawLabel(Sheet* sheet, UiElement* e) {
    auto* l = static_cast<LookLabel*>(e);
    PrintLook(sheet, e, l->normal, 0, l->buffer != nullptr ? l->buffer : "");
    return 0;
}
int32_t DrawLabelHigh(Sheet* sheet, UiElement* e) {
    auto* l = static_cast<LookLabel*>(e);
    PrintLook(sheet, e, l->high, 0, l->buffer != nullptr ? l->buffer : "");
    DrawFocusRing(sheet, e, l->high.ringInset);
    return 0;
}

// The current choice's name as a permanent text of the sheet, or text 84.
TextRef ChoiceText(Sheet* sheet, TextRef previous, const DriverIniState& state) {
    if (previous != 0) g_TextManager->FreePermanent(previous);
    TextRef text = state.current != nullptr ? g_TextManager->StringText(state.current->name)
                                            : g_TextManager->Snip0(kNoChoice);
    return g_TextManager->MakePermanent(&sheet->textPage, text);
}

UiElement* HotSpot(int16_t x, int16_t y, int16_t w, int16_t h, ElementHandler press) {
    return KitNew<UiElement>(x, y, w, h)->SetPress(press)->SetDraw(DrawHotSpot)->SetDrawHighlighted(HighlightRamp16);
}

}  // namespace

LookText* NewLookText(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t text, TextLook normal, TextLook high) {
    auto* t = KitNew<LookText>(x, y, w, h);
    t->SetText(text);
    t->normal = normal;
    t->high = high;
    t->SetDraw(DrawText)->SetDrawHighlighted(DrawTextHigh);
    return t;
}

LookLabel* NewLookLabel(int16_t x, int16_t y, int16_t w, int16_t h, char* buffer, int16_t size, TextLook look) {
    auto* l = KitNew<LookLabel>(x, y, w, h);
    EditField::Create(l, x, y, w, h)->SetBuffer(buffer, size);
    l->normal = l->high = look;
    l->SetDraw(DrawLabel)->SetDrawHighlighted(DrawLabelHigh);
    return l;
}

int32_t DrawHotSpot(Sheet* sheet, UiElement* e) {
    return FocusSheet == sheet ? RestoreBackground(sheet, e) : HighlightRamp48(sheet, e);
}

int32_t CloseThisSheet(Sheet* sheet, UiElement*) {
    sheet->Close(uitools::kRedrawParent);
    return 0;
}

int32_t DrawSoundTitle(Sheet* sheet, UiElement*) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    w->SetFont(kValueFont, nullptr, nullptr, nullptr);
    w->SetColour(kDark);
    VirtualPoint end{0, 0};
    g_TextManager->PrintString(end, *w, {22700, 600}, {2000, 0}, kTitleStyle, "3.04");
    g_TextManager->PrintString(end, *w, {23500, 600}, {2000, 0}, kTitleStyle, "6-Mar-96");
    g_TextManager->PrintString(end, *w, {kTitleLeft, 600}, {0, 0}, kTitleStyle, "Sound driver configuration");
    w->SetFont(kLabelFont, nullptr, nullptr, nullptr);
    return 0;
}

namespace {
// The heading of an install sheet, in the bar along the top of its picture.
struct Heading : UiElement {
    using UiElement::UiElement;
    TextRef text = 0;
};

int32_t DrawHeading(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    w->SetFont(kValueFont, nullptr, nullptr, nullptr);
    w->SetColour(kDark);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<Heading*>(e)->text, end, *w, {kTitleLeft, 600}, {0, 0}, kTitleStyle);
    w->SetFont(kLabelFont, nullptr, nullptr, nullptr);
    return 0;
}
}  // namespace

UiElement* NewSheetHeading(TextRef text) {
    auto* e = KitNew<Heading>(0, 0, 0, 0);
    e->text = text;
    e->SetDraw(DrawHeading);
    return e;
}

// --- Root sheet ------------------------------------------------------------------------

SoundConfigSheet::SoundConfigSheet() {
    OnChildClosed = static_cast<SheetRoutine>(&SoundConfigSheet::ChildClosed);
    backgroundPicture = kRootPicture;
    AIL_set_GTL_filename_prefix(g_FileManager.PathOf(kTimbrePrefixFile));
    g_DigitalPlace = {-1, 0};
    g_MusicPlace = {-1, 0};
    BuildElements();
}

void SoundConfigSheet::BuildElements() {
    musicText = digitalText = 0;
    if (g_ScreenRecord != nullptr) g_ScreenRecord->SetRemapBase(kRemapBase);
    RefreshChoiceTexts();
    AddElement(instkit::kMessage, KitNew<UiElement>(0, 0, 0, 0)->SetDraw(DrawSoundTitle));
    int16_t y = kFirstRowY;
    const DriverModel& model = g_DriverModel;
    if (model.musicFiles > 0) {
        AddElement(instkit::kFirstButton,
                   NewLookText(kRowX, y, kRowWidth, kRowHeight, kMusicLabel, kLabelLook, kLabelHigh)->SetPress(OpenMusicList));
        LookText* value = NewLookText(kValueX, y, kRowWidth, kRowHeight, 0, kValueLook, kValueLook);
        value->held = &musicText;
        // The value presses as its row's name does, for the pointer; the
        // keys stop on the name, which shows the focus.
        AddElement(instkit::kButton, KeepElement<UiElement>(PointerOnly(value->SetPress(OpenMusicList)), &musicValue));
        y += kRowHeight;
    }
    if (model.digitalFiles > 0) {
        AddElement(instkit::kButton,
                   NewLookText(kRowX, y, kRowWidth, kRowHeight, kDigitalLabel, kLabelLook, kLabelHigh)->SetPress(OpenDigitalList));
        LookText* value = NewLookText(kValueX, y, kRowWidth, kRowHeight, 0, kValueLook, kValueLook);
        value->held = &digitalText;
        AddElement(instkit::kButton,
                   KeepElement<UiElement>(PointerOnly(value->SetPress(OpenDigitalList)), &digitalValue));
        y += kRowHeight;
    }
    if (model.musicFiles + model.digitalFiles <= 0)
        AddElement(instkit::kMessage,
                   NewLookText(kRowX, y, kRowWidth, kRowHeight, kNoDrivers, kValueLook, kLabelHigh)->SetPress(OpenDigitalList));
    // OK and cancel are always there: without digital driver files the
    // sheet would otherwise have no way out.
    AddPlateLabel(this, AddElement(instkit::kButton, HotSpot(23840, 14920, 1360, 1480, SaveAndLeave)),
                  uitools::kOkLabel);
    UiElement* cancel = AddElement(instkit::kButton, HotSpot(23760, 17360, 1440, 1280, LeaveWithoutSaving));
    AddPlateLabel(this, cancel, uitools::kCancelLabel);
    PressOnEscape(this, cancel);
    AddElement(instkit::kMessage, NewLookText(kRowX, 15120, kWideWidth, 1120, kInfoLine, kInfoLook, kInfoLook));
}

void SoundConfigSheet::RefreshChoiceTexts() {
    musicText = ChoiceText(this, musicText, g_DriverModel.music);
    digitalText = ChoiceText(this, digitalText, g_DriverModel.digital);
}

void SoundConfigSheet::ChildClosed(Sheet*) {
    RefreshChoiceTexts();
    if (digitalValue != nullptr) Redraw(kRedrawPlain, digitalValue);
    if (musicValue != nullptr) Redraw(kRedrawPlain, musicValue);
}

int32_t SoundConfigSheet::SaveAndLeave(Sheet* sheet, UiElement*) {
    // Both files stay as they were when either cannot be saved; the sheet
    // stays so that OK can be tried again or cancel taken.
    if (!SaveDriverChoices()) {
        sheet->ChildSheet(NewSoundMessage(kNotSaved));
        return 0;
    }
    sheet->SwitchRoot(NewFinalSheet);
    return 0;
}

int32_t SoundConfigSheet::LeaveWithoutSaving(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(NewFinalSheet);
    return 0;
}

int32_t SoundConfigSheet::OpenMusicList(Sheet* sheet, UiElement*) {
    sheet->ChildSheet(NewDriverList(kMusicKind, g_MusicPlace.selected, g_MusicPlace.first));
    return 0;
}

int32_t SoundConfigSheet::OpenDigitalList(Sheet* sheet, UiElement*) {
    sheet->ChildSheet(NewDriverList(kDigitalKind, g_DigitalPlace.selected, g_DigitalPlace.first));
    return 0;
}

// A failed catalogue: the message of why, and a press goes on to the final
// sheet; the program then ends with status 2.
class CatalogueFailedSheet : public SoundMessageSheet {
public:
    explicit CatalogueFailedSheet(int32_t type) : SoundMessageSheet(type) {
        closer->Press = [](Sheet* sheet, UiElement*) -> int32_t {
            sheet->SwitchRoot(NewFinalSheet);
            return 0;
        };
    }
};

Sheet* NewSoundConfig() {
    if (!ReadDriverCatalogue()) {
        g_exitStatus = kCatalogueFailedStatus;
        int32_t type = g_DriverModel.digitalFiles + g_DriverModel.musicFiles <= 0 ? kNoDriverFiles : kNoCatalogue;
        return KitNew<CatalogueFailedSheet>(type);
    }
    // A damaged driver file was named and left out: the choices go on
    // without it, and the program ends as for a damaged catalogue.
    if (g_DriverModel.damagedFiles > 0) g_exitStatus = kCatalogueFailedStatus;
    return KitNew<SoundConfigSheet>();
}

int InstallExitStatus() { return g_exitStatus; }
void ResetInstallExitStatus() { g_exitStatus = 0; }

// --- Message sheet --------------------------------------------------------------------

SoundMessageSheet::SoundMessageSheet(int32_t type) {
    backgroundPicture = kNoButtonPicture;
    AddElement(instkit::kMessage, NewLookText(kRowX, 7960, kWideWidth, 800, kMessageHeading, kMessageLook, kMessageLook));
    uint16_t body = kUnknownMessage;
    for (const MessageText& m : kMessageTexts)
        if (m.type == type) body = m.text;
    if (type == kDriverRefused) {
        const char* last = AIL_last_error();
        if (last != nullptr && std::strlen(last) >= kShortestError) {
            std::snprintf(error, sizeof error, "%s", last);
            AddElement(instkit::kMessage, NewLookLabel(kRowX, 8760, kWideWidth, 900, error, 10, kMessageLook));
            AddElement(instkit::kMessage,
                       NewLookText(kRowX, 9660, kWideWidth, 900, kRefusedAfterError, kMessageLook, kMessageLook));
        } else {
            body = kRefusedText;
        }
    }
    if (type != kDriverRefused || body == kRefusedText)
        AddElement(instkit::kMessage, NewLookText(kRowX, 8760, kWideWidth, 4800, body, kMessageLook, kMessageLook));
    // An OK plate at the foot of the message says how it closes.
    closer = HotSpot(kMessageButton.x, kMessageButton.y, kMessageButton.w, kMessageButton.h, CloseThisSheet);
    AddPlateLabel(this, AddElement(instkit::kFirstButton, closer), uitools::kOkLabel);
    PressOnEscape(this, closer);
}

Sheet* NewSoundMessage(int32_t type) { return KitNew<SoundMessageSheet>(type); }
