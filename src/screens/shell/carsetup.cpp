// The career set-up sheet.
#include "screens/shell/carsetup.h"

#include <algorithm>
#include <cstring>

#include "H/codes.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "screens/shell/campsel.h"
#include "screens/shell/uigen.h"
#include "screens/shell/video.h"
#include "screens/styles.h"
#include "text/textref.h"
#include "ui/uitools.h"

SheetFactory g_CampaignSelectSheet = NewCampaignSelectSheet;

namespace {
using namespace carsetup;

constexpr uint8_t kNothing = 0;
using styles::kCentred;
using styles::kPlain;
constexpr uint16_t kNameStyle = 0x8054;
constexpr uint8_t kHeadingColour = uigen::kPaperHeadingInk;   // on the parchment page
constexpr uint8_t kReportColour = 4;

struct Rect {
    int16_t x, y, w, h;
};
constexpr Rect kPilotNameArea = {17920, 16720, 7880, 2320};
constexpr Rect kContentArea = {560, 5440, 16480, 11360};
constexpr Rect kTextArea = {3600, 2800, 12560, 10960};
constexpr Rect kHeading = {3640, 2800, 11440, 13760};
constexpr Rect kBody = {3760, 4400, 11200, 5200};
constexpr Rect kNameArea = {3760, 9600, 11680, 800};
constexpr Rect kRefusalArea = {3760, 10560, 11680, 800};
constexpr Rect kPanelArea = {0, 0, 16480, 13760};

struct SetupButton : UiElement {
    using UiElement::UiElement;
    uint8_t writes = 0;
};
struct ButtonRow {
    Rect place;
    uint8_t writes;
    uint16_t label;
};
constexpr ButtonRow kButtons[] = {
    {{400, 400, 4000, 3760}, kStart, kStartLabel},
    {{3000, 9120, 1440, 1280}, kBack, kBackLabel},
    {{560, 4480, 1760, 1760}, kFurtherText, kFurtherLabel},
    {{920, 7920, 1360, 1560}, kOpeningText, kOpeningLabel},
    {{2920, 6440, 1520, 1440}, kPilotName, kNameLabel},
};

// The frame opens with the focus on the button of the page shown.
bool ShowsPage(uint8_t writes, const uint8_t* state) {
    if (state == nullptr) return false;
    return writes == *state || (writes == kOpeningText && *state == kFirstShown);
}

bool ReportModes() { return g_GameMode == 0 || g_GameMode == 3; }

CareerSetupSheet* Self(Sheet* sheet) { return static_cast<CareerSetupSheet*>(sheet); }

int32_t WriteState(Sheet* sheet, UiElement* e) {
    auto* frame = static_cast<CareerSetupFrame*>(sheet);
    if (frame->state != nullptr) *frame->state = static_cast<SetupButton*>(e)->writes;
    sheet->Close(kRedrawParent);
    return 0;
}

SheetFactory CompanionOf(uint8_t state) {
    switch (state) {
    case kFirstShown:
    case kOpeningText: return NewCareerTextPanel;
    case kFurtherText: return NewCareerExtraTextPanel;
    case kPilotName: return NewPilotNamePanel;
    default: return nullptr;
    }
}

int16_t Picture(career::Word word) { return static_cast<int16_t>(g_Career.live.Word(word)); }

// The text panels' one element: the career's text in the set-up font.
struct SetupText : UiElement {
    using UiElement::UiElement;
    career::Word word = career::Word::OpeningSetupText;
};

int32_t DrawSetupText(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    w->SetFont(kTextFont, nullptr, nullptr, nullptr);
    w->SetColour(uigen::kPaperInk);   // the pages are parchment in every game mode
    if (ReportModes()) w->SetFont(kReportFont, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSnip0(g_Career.live.Word(static_cast<SetupText*>(e)->word), end, *w, {e->x, e->y},
                              {e->w, e->h}, kPlain);
    return 0;
}

void BuildTextPanel(Sheet* panel, career::Word word) {
    panel->backgroundPicture = Picture(career::Word::ReportPanelPicture);
    auto* text = new SetupText(kTextArea.x, kTextArea.y, kTextArea.w, kTextArea.h);
    text->word = word;
    text->SetDraw(DrawSetupText);
    panel->AddElement(forms::kAddDrawn, text);
}

struct NumberedText : UiElement {
    using UiElement::UiElement;
    uint16_t text = 0;
};

// The name panel takes the keys as soon as it stands, so that typing starts
// at once: the side frame opened before it holds the focus until then. A
// character typed on the page before it stood starts the name.
void NamePanelTakesKeys(CareerSetupSheet* s) {
    auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
    if (panel == nullptr) return;
    TakeKeysOnce(panel, panel->tookKeys);
    if (s->typedCount > 0 && panel->tookKeys && panel->field->cursor >= 0) {
        panel->TypeFresh(s->typedEarly[0]);
        for (int i = 1; i < s->typedCount; ++i) panel->TypeAlso(s->typedEarly[i]);
        s->typedCount = 0;
    }
}

// The name panel stands beside the frame and stays: typing goes straight
// into it.
PilotNamePanel* StandingNamePanel(CareerSetupSheet* s) {
    auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
    if (panel == nullptr || !panel->tookKeys || s->slide < 0 || s->pendingCompanion != nullptr) return nullptr;
    return panel;
}

// The editing commands the name panel passes through its own handler.
constexpr int kNameCommands[] = {forms::kCommandCharacter, kCommandBlank, kCommandRight, kCommandLeft,
                                 kCommandDeleteBefore, kCommandDeleteAfter, kCommandEscape};
constexpr int kCodeShift = 8;
constexpr int32_t kFieldMask = 0xFF;

CommandHandler EditHandler(int code) {
    switch (code) {
    case forms::kCommandCharacter: return EditField::Type;
    case kCommandBlank: return EditField::Blank;
    case kCommandRight: return EditField::CursorRight;
    case kCommandLeft: return EditField::CursorLeft;
    case kCommandDeleteBefore: return EditField::DeleteBefore;
    case kCommandDeleteAfter: return EditField::DeleteAfter;
    case kCommandEscape: return EditField::ClearText;
    default: return nullptr;
    }
}

// The name as typed, without the cursor's mark.
void PlainName(const PilotNamePanel* panel, char (&plain)[kNameBytes]) {
    int n = 0;
    for (const char* c = panel->name; *c != 0 && n < kNameBytes - 1; ++c)
        if (static_cast<uint8_t>(*c) != controls::kCursorMark) plain[n++] = *c;
    plain[n] = 0;
}

bool Blank(const char* name) {
    for (const char* c = name; *c != 0; ++c)
        if (*c != ' ') return false;
    return true;
}

// The name as typed so far into the career record, and on the plate; an
// empty name leaves the one the panel opened with.
void ShowName(PilotNamePanel* panel) {
    char plain[kNameBytes];
    PlainName(panel, plain);
    StorePilotName(g_Career.live, Blank(plain) ? panel->kept : plain);
    if (auto* setup = dynamic_cast<CareerSetupSheet*>(panel->parent); setup != nullptr && setup->namePlate != nullptr)
        setup->Redraw(kRedrawElement, setup->namePlate);
}

int32_t RedrawNameField(Sheet* sheet, UiElement*) {
    sheet->Redraw(kRedrawPlain, static_cast<PilotNamePanel*>(sheet)->field);
    return 1;
}
}  // namespace

// --- The sheet -------------------------------------------------------------------------

CareerSetupSheet::CareerSetupSheet() {
    std::strncpy(startName, g_Career.live.PlayerName(), kNameBytes - 1);
    backgroundPicture = kNamePlatePicture;
    window = static_cast<Window*>(g_ScreenRecord);
    state = kFirstShown;
    slide = 0;
    Sheet::OnChildClosed = static_cast<SheetRoutine>(&CareerSetupSheet::OnChildClosed);
    InitCommands(0);
    SetCommand(forms::kCommandCharacter, KeepTyped, 0);
    sideFrame = NewCareerSetupFrame(kFramePlace, window, &state);
    if (!ChildSheet(sideFrame)) sideFrame = nullptr;
    namePlate = AddElement(forms::kAddDrawn, (new UiElement(kPilotNameArea.x, kPilotNameArea.y, kPilotNameArea.w,
                                                            kPilotNameArea.h))->SetDraw(DrawPilotName));
    AddElement(forms::kAddDrawn | forms::kAddEveryPass,
               (new UiElement(kContentArea.x, kContentArea.y, kContentArea.w, kContentArea.h))
                   ->SetDraw(UpdateCompanion));
}

Sheet* NewCareerSetupSheet() { return new CareerSetupSheet; }

bool CareerSetupSheet::NameTyped() const {
    return typedCount > 0 || std::strncmp(startName, g_Career.live.PlayerName(), kNameBytes - 1) != 0;
}

// After the panel when one stands; while another sheet waits for its place
// (the panel that was queued just before), the frame waits a frame: a key
// typed as the screen comes in closes the first frame before its panel is
// attached.
void CareerSetupSheet::OpenSideFrame() {
    sideFrameWanted = PendingChild != nullptr;
    if (sideFrameWanted) return;
    Sheet* frame = NewCareerSetupFrame(kFramePlace, window, &state);
    const bool queued = firstChild != nullptr ? NextChildSheet(frame) : ChildSheet(frame);
    sideFrame = queued ? frame : nullptr;
}

bool CareerSetupSheet::ShowCompanion(Sheet* panel) {
    if (panel == nullptr) return true;
    // After the frame once it stands (a frame still queued has no place yet).
    return QueueCompanion(this, panel, companionWindow, firstChild != nullptr, companion);
}

void CareerSetupSheet::OnChildClosed(Sheet* closed) {
    if (closed == sideFrame) {
        sideFrame = nullptr;
        // Until the next frame stands the screen itself takes the keys, and
        // keeps the characters typed for the name.
        if (FocusSheet == nullptr || FocusSheet == closed) FocusSheet = this;
        switch (state) {
        case kStart:
            pendingCompanion = nullptr;
            SwitchRoot(StartCareerMission);
            return;
        case kBack:
            if (g_CampaignSelectSheet == nullptr) break;
            pendingCompanion = nullptr;
            SwitchRoot(g_CampaignSelectSheet);
            return;
        case kFirstShown:
        case kOpeningText:
        case kFurtherText:
        case kPilotName: OpenSideFrame(); break;
        default: break;
        }
    }
    if (closed == companion) {
        companion = nullptr;
        if (pendingCompanion != nullptr) {
            SheetFactory factory = pendingCompanion;
            pendingCompanion = nullptr;
            slide = 0;
            if (!ShowCompanion(factory())) pendingCompanion = factory;
        }
    }
}

int32_t CareerSetupSheet::UpdateCompanion(Sheet* sheet, UiElement* area) {
    CareerSetupSheet* s = Self(sheet);
    if (s->sideFrameWanted) s->OpenSideFrame();
    const SheetFactory factory = CompanionOf(s->state);
    if (StepCompanion(s, factory)) s->state = kNothing;
    NamePanelTakesKeys(s);
    if (s->companionWindow != nullptr) SlidePanel(s, area, s->companionWindow, &s->slide, &s->companion, &s->state, true);
    return 0;
}

// Drawn alone when the name changes: over the plate as the picture has it
// (the element runs past the screen's right edge; the plate does not).
int32_t CareerSetupSheet::DrawPilotName(Sheet* sheet, UiElement* e) {
    const Window* w = sheet->window;
    if (w == nullptr) return 0;
    UiElement plate(e->x, e->y, static_cast<int16_t>(std::min<int32_t>(e->w, w->virtualX + w->virtualWidth - e->x)),
                    static_cast<int16_t>(std::min<int32_t>(e->h, w->virtualY + w->virtualHeight - e->y)));
    RestoreBackground(sheet, &plate);
    DrawPilotNameIn(sheet, e, kNameStyle);
    return 0;
}

// --- The side frame ------------------------------------------------------------------------

CareerSetupFrame::~CareerSetupFrame() { window = nullptr; }

namespace {

// The character just typed into the name: straight into the name panel
// when it stands, else kept for it. True when it was kept as the first.
bool TypeOrKeep(CareerSetupSheet* setup) {
    const uint16_t character = g_KeyboardHandler->Sink().eventCharacter;
    if (PilotNamePanel* panel = StandingNamePanel(setup)) {
        panel->TypeFresh(character);
        return false;
    }
    if (setup->typedCount < kNameField) setup->typedEarly[setup->typedCount++] = character;
    return setup->typedCount == 1;
}

}  // namespace

void CareerSetupSheet::KeepTyped(Sheet* sheet, int32_t) {
    CareerSetupSheet* s = Self(sheet);
    if (g_KeyboardHandler == nullptr || s->state == kStart || s->state == kBack) return;
    // The frame that comes next opens on the name, and the name panel with it.
    if (TypeOrKeep(s)) s->state = kPilotName;
}

void CareerSetupFrame::TypeToName(Sheet* sheet, int32_t) {
    auto* setup = dynamic_cast<CareerSetupSheet*>(sheet->parent);
    if (setup == nullptr || g_KeyboardHandler == nullptr) return;
    // The name panel is opened as its button opens it; the characters wait
    // for it (those typed while it slides in too).
    if (!TypeOrKeep(setup)) return;
    auto* frame = static_cast<CareerSetupFrame*>(sheet);
    if (frame->state != nullptr) *frame->state = kPilotName;
    sheet->Close(kRedrawParent);
}

Sheet* NewCareerSetupFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    auto* frame = new CareerSetupFrame;
    PlaceFrame(frame, frame->own, parent, position, {kFrameWidth, kFrameHeight});
    frame->state = state;
    frame->backgroundPicture = Picture(career::Word::SideFramePicture);
    for (const ButtonRow& b : kButtons) {
        auto* e = new SetupButton(b.place.x, b.place.y, b.place.w, b.place.h);
        e->writes = b.writes;
        e->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16);
        if (b.writes != kBack || g_CampaignSelectSheet != nullptr) e->SetPress(WriteState);
        // Focusable, so that the pointer and the keys can reach them.
        frame->AddElement(ShowsPage(b.writes, state) ? forms::kAddInitialFocus : forms::kAddDrawn | forms::kAddFocusable,
                          e);
        if (b.writes == kBack) PressOnEscape(frame, e);
        AddPlateLabel(frame, e, b.label);
    }
    frame->SetCommand(forms::kCommandCharacter, CareerSetupFrame::TypeToName, 0);
    return frame;
}

// --- The panels ----------------------------------------------------------------------------

CareerTextPanel::CareerTextPanel() {
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&CareerTextPanel::OnParentClosed);
    BuildTextPanel(this, career::Word::OpeningSetupText);
}
void CareerTextPanel::OnParentClosed(Sheet*) { Close(0); }
Sheet* NewCareerTextPanel() { return new CareerTextPanel; }

CareerExtraTextPanel::CareerExtraTextPanel() {
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&CareerExtraTextPanel::OnParentClosed);
    BuildTextPanel(this, career::Word::FurtherSetupText);
}
void CareerExtraTextPanel::OnParentClosed(Sheet*) { Close(0); }
Sheet* NewCareerExtraTextPanel() { return new CareerExtraTextPanel; }

PilotNamePanel::PilotNamePanel() {
    backgroundPicture = Picture(career::Word::ReportPanelPicture);
    // At most 19 characters of the career's name, whatever the record holds.
    std::strncpy(name, g_Career.live.PlayerName(), kNameBytes - 1);
    name[kNameBytes - 1] = 0;
    std::memcpy(kept, name, sizeof kept);
    InitCommands(0);
    SetCommand(kCommandBlank, CommandNothing, 0);
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&PilotNamePanel::OnParentClosed);
    auto* heading = new NumberedText(kHeading.x, kHeading.y, kHeading.w, kHeading.h);
    heading->text = g_Career.live.Word(career::Word::PilotNameHeadingText);
    AddElement(forms::kAddDrawn, heading->SetDraw(DrawHeading));
    auto* body = new NumberedText(kBody.x, kBody.y, kBody.w, kBody.h);
    body->text = g_Career.live.Word(career::Word::PilotNameBodyText);
    AddElement(forms::kAddDrawn, body->SetDraw(DrawBody));
    field = new EditField(kNameArea.x, kNameArea.y, kNameArea.w, kNameArea.h);
    field->SetBuffer(name, kNameField);
    field->cursor = controls::kNotEditing;
    field->apply = EditField::RemoveCursor;
    field->SetDraw(DrawName)->SetDrawHighlighted(DrawName);
    AddElement(forms::kAddInitialFocus, field);   // the keys start on the name, not the cover
    // The panel's cover is there for the pointer: the keys pass it over.
    cover = AddElement(forms::kAddFocusable, (new UiElement(kPanelArea.x, kPanelArea.y, kPanelArea.w,
                                                                       kPanelArea.h))
                                                            ->SetFocus(RedrawNameField)
                                                            ->SetUnfocus(RedrawNameField));
    cover->flags |= forms::kPointerOnly;
    refusal = AddElement(forms::kAddDrawn, (new UiElement(kRefusalArea.x, kRefusalArea.y, kRefusalArea.w,
                                                          kRefusalArea.h))
                                               ->SetDraw(DrawRefusal));
    SetCommand(kCommandPress, Confirm, 0);
    StartEditing();
}

void PilotNamePanel::StartEditing() {
    if (field->cursor == controls::kNotEditing) fresh = true;
    EditField::BeginEdit(this, field);
    const int32_t number = EditFieldArgument(field);
    for (int code : kNameCommands) SetCommand(code, Edit, code << kCodeShift | number);
}

void PilotNamePanel::Edit(Sheet* sheet, int32_t argument) {
    auto* panel = static_cast<PilotNamePanel*>(sheet);
    const int code = argument >> kCodeShift;
    const int32_t number = argument & kFieldMask;
    if (panel->fresh && (code == forms::kCommandCharacter || code == kCommandBlank)) EditField::ClearText(sheet, number);
    panel->fresh = false;
    if (CommandHandler handler = EditHandler(code)) handler(sheet, number);
    if (panel->refused && (code == forms::kCommandCharacter || code == kCommandBlank)) {
        panel->refused = false;
        panel->Redraw(kRedrawElement, panel->refusal);
    }
    ShowName(panel);
}

void PilotNamePanel::TypeFresh(uint16_t character) {
    GiveKeys(this, field);
    StartEditing();
    g_KeyboardHandler->Sink().eventCharacter = character;
    Edit(this, forms::kCommandCharacter << kCodeShift | EditFieldArgument(field));
}

void PilotNamePanel::TypeAlso(uint16_t character) {
    g_KeyboardHandler->Sink().eventCharacter = character;
    Edit(this, forms::kCommandCharacter << kCodeShift | EditFieldArgument(field));
}

void PilotNamePanel::TypeAgain(Sheet* sheet, int32_t) {
    if (g_KeyboardHandler == nullptr) return;
    static_cast<PilotNamePanel*>(sheet)->TypeFresh(g_KeyboardHandler->Sink().eventCharacter);
}

// The edit ends (Space does nothing again, and a key typed starts a new
// name); the keys go on to the start button.
void PilotNamePanel::Confirm(Sheet* sheet, int32_t) {
    auto* panel = static_cast<PilotNamePanel*>(sheet);
    char plain[kNameBytes];
    PlainName(panel, plain);
    if (Blank(plain)) {
        // Editing goes on; the line says why.
        panel->refused = true;
        panel->Redraw(kRedrawElement, panel->refusal);
        return;
    }
    EditField::EndEdit(sheet, panel->field);
    sheet->SetCommand(kCommandBlank, CommandNothing, 0);
    sheet->SetCommand(forms::kCommandCharacter, TypeAgain, 0);
    ShowName(panel);
    sheet->Redraw(kRedrawElement, panel->field);
    auto* setup = dynamic_cast<CareerSetupSheet*>(sheet->parent);
    Sheet* frame = setup != nullptr ? setup->sideFrame : nullptr;
    if (frame == nullptr || frame == PendingChild) return;
    for (UiElement* e = frame->focusList; e != nullptr; e = e->secondLink)
        if (static_cast<SetupButton*>(e)->writes == kStart) GiveKeys(frame, e);
}

PilotNamePanel::~PilotNamePanel() {
    EditField::EndEdit(this, field);
    char plain[kNameBytes];
    PlainName(this, plain);
    StorePilotName(g_Career.live, Blank(plain) ? kept : plain);
}

void PilotNamePanel::OnParentClosed(Sheet*) { Close(0); }
Sheet* NewPilotNamePanel() { return new PilotNamePanel; }

void StorePilotName(CareerRecord& career, const char* typed) {
    char* stored = career.PlayerName();
    bool spaced = false;
    int i = 0;
    for (; i < kNameBytes - 1 && typed[i] != 0; ++i) {
        const int position = i + 1;
        if (position <= kBreakAt && typed[i] == ' ') spaced = true;
        stored[i] = position == kBreakAt && !spaced ? ' ' : typed[i];
    }
    stored[i] = 0;
}

int32_t PilotNamePanel::DrawHeading(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    SetModeFont(sheet, e);
    w->SetColour(kHeadingColour);
    if (ReportModes()) {
        w->SetFont(kHeadingFont, nullptr, nullptr, nullptr);
        w->SetColour(kReportColour);
    }
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<NumberedText*>(e)->text, end, *w, {e->x, e->y}, {e->w, e->h}, kCentred);
    return 0;
}

int32_t PilotNamePanel::DrawBody(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    SetModeFont(sheet, e);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<NumberedText*>(e)->text, end, *w, {e->x, e->y}, {e->w, e->h}, kPlain);
    return 0;
}

int32_t PilotNamePanel::DrawRefusal(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    RestoreBackground(sheet, e);
    if (!static_cast<PilotNamePanel*>(sheet)->refused) return 0;
    SetModeFont(sheet, e);
    w->SetColour(ReportModes() ? kReportColour : kHeadingColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(kNameNeededText, end, *w, {e->x, e->y}, {e->w, e->h}, kCentred);
    return 0;
}

int32_t PilotNamePanel::DrawName(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    RestoreBackground(sheet, e);
    if (FocusSheet == sheet) {
        if (ReportModes()) {
            w->SetColour(kReportColour);
            w->SetFont(kReportFont, nullptr, nullptr, nullptr);
        } else {
            w->SetFont(kTextFont, nullptr, nullptr, nullptr);
            w->SetColour(kHeadingColour);
        }
    } else {
        SetModeFont(sheet, e);
    }
    // The name stands a pixel under the field's top and its ring on the
    // field's edge: its capitals reach up to two pixels under the top.
    VirtualPoint end{0, 0};
    const int32_t drop = w->scaleY;
    g_TextManager->Print(end, *w, {e->x, e->y + drop}, {e->w, e->h - drop}, kCentred,
                         g_TextManager->StringText(static_cast<PilotNamePanel*>(sheet)->name));
    // The ink says only that the panel has the keys; the ring, that the
    // name has them: on the name itself, or on the panel's cover, which the
    // pointer gives the focus and which types into the name as well.
    auto* panel = static_cast<PilotNamePanel*>(sheet);
    if (FocusSheet == sheet && (sheet->current == e || (sheet->current != nullptr && sheet->current == panel->cover)))
        DrawFocusRing(sheet, e, uitools::kRingOnEdge);
    return 0;
}
