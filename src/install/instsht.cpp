// The install sheet.
#include "install/instsht.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "H/codes.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "install/copier.h"
#include "install/copyfrm.h"
#include "install/destsht.h"
#include "install/instkit.h"
#include "install/roots.h"
#include "install/sndcfg.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "text/textref.h"

namespace {

constexpr int16_t kPicture = 26037;
constexpr int16_t kQuestionPicture = 25967;
constexpr uint16_t kDestinationLabel = 99;
constexpr uint16_t kOptionLabel = 100;
constexpr uint16_t kInstallLabel = 0x1A2F;   // the words on the install and quit buttons
using uitools::kQuitLabel;
constexpr uint16_t kQuestion = 101;      // the question of the destination path
using destsht::kPathText;
constexpr uint16_t kOptionText = 2062;
constexpr uint16_t kSizeNames = 7680;
constexpr uint16_t kStatusList = 8192;
constexpr uint16_t kLabelFont = 26122;
constexpr uint16_t kFont = 26114;
constexpr uint16_t kHighFont = 26117;
using instkit::kLight;
using instkit::kDark;
constexpr uint8_t kQuestionColour = 14;
using instkit::kRemapBase;
constexpr uint16_t kLabelStyle = 0x8060;
constexpr uint16_t kPathStyle = 0x8840;
constexpr uint16_t kOptionStyle = 0x8040;
constexpr uint16_t kStatusStyle = 0x8000;
// Shifting right by this turns bytes into whole megabytes and drops the remainder. For example,
// 3,670,016 bytes (3.5 MB) shows as 3.
constexpr int kMegabyteShift = 20;
constexpr int32_t kGlyphGap = 8;   // the path style's extra room between glyphs

// The static handlers below are set only on this sheet's elements, so the Sheet they receive is
// taken as the install sheet.
InstallSheet* Self(Sheet* sheet) { return static_cast<InstallSheet*>(sheet); }
platform::DosServices& Dos() { return platform::TheMachine().Dos(); }

// The background goes back under the element before anything is printed, so new text never lands
// on the old. The colour and font are set after it because the print that follows uses them.
void Begin(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font) {
    RestoreBackground(sheet, e);
    sheet->window->SetColour(colour);
    sheet->window->SetFont(font, nullptr, nullptr, nullptr);
}
// The text is placed through instkit's TextAt and TextBox, so left- or top-placed styles stand
// clear of the focus frame. `end` receives where the text stopped and is not read.
void Print(Sheet* sheet, UiElement* e, uint16_t style, TextRef text) {
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *sheet->window, instkit::TextAt(e, style), instkit::TextBox(e, style), style, text);
}
// Each draw handler needs both the window and the text manager, and returns quietly when either is
// missing.
bool CanDraw(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

// A label looks the same with or without the highlight. It prints at the element's own corner with
// no inset, since a label never shows the focus frame.
int32_t DrawLabel(Sheet* sheet, UiElement* e) {
    if (!CanDraw(sheet)) return 0;
    Begin(sheet, e, kDark, kLabelFont);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, *sheet->window, {e->x, e->y}, {e->w, e->h},
                               kLabelStyle);
    return 0;
}

// The path as it fits the element: a path is one word to the text layout,
// and a word wider than its box is fatal there, so a long typed path shows
// its end behind "...".
std::string Fitted(Window& w, const char* path, int32_t width) {
    // Each glyph costs its window width plus kGlyphGap. With glyphs 6 wide, "C:\GAME" measures 7 ×
    // 14 = 98.
    auto measure = [&w](const std::string& text) {
        int32_t total = 0;
        for (unsigned char c : text) total += w.CharWidth(c) + kGlyphGap;
        return total;
    };
    std::string shown = path;
    if (measure(shown) <= width) return shown;
    // Leading characters go one at a time until "..." and the tail fit. With glyphs costing 14 and
    // a width of 100, "..." takes 42, so four characters of the tail stay (42 + 56 = 98). If
    // nothing fits, "..." alone is left.
    std::string tail = shown;
    while (!tail.empty() && measure("..." + tail) > width) tail.erase(0, 1);
    return "..." + tail;
}

// The state takes the destination before the drawability check, so every redraw keeps the state in
// step with the typed path even when nothing can be drawn.
void PrintPath(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font) {
    InstallSheet* self = Self(sheet);
    self->TakeDestination();
    if (!CanDraw(sheet)) return;
    Begin(sheet, e, colour, font);
    // The fit is measured against the text box, that is, the element's width less the inset for a
    // left-placed style.
    std::string shown = Fitted(*sheet->window, self->path, instkit::TextBox(e, kPathStyle).x);
    Print(sheet, e, kPathStyle, g_TextManager->Snip1(kPathText, g_TextManager->StringText(shown.c_str())));
}
int32_t DrawInstallPath(Sheet* sheet, UiElement* e) {
    PrintPath(sheet, e, kLight, kFont);
    return 0;
}
// A value that has the focus is also framed: the heavier letters alone are
// hard to tell from the others.
int32_t DrawInstallPathHighlighted(Sheet* sheet, UiElement* e) {
    PrintPath(sheet, e, kDark, kHighFont);
    if (CanDraw(sheet)) DrawFocusRing(sheet, e);
    return 0;
}

void PrintOption(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font) {
    InstallSheet* self = Self(sheet);
    if (!CanDraw(sheet)) return;
    Begin(sheet, e, colour, font);
    // The option line combines the size name at optionShown with the megabytes needed. Both are
    // read from the sheet's fields, so a redraw after Recompute shows the new figures.
    TextRef size = g_TextManager->VariableText(kSizeNames, self->optionShown);
    TextRef megabytes = g_TextManager->NumberText(static_cast<int32_t>(self->bytesNeeded >> kMegabyteShift), 1, 0);
    Print(sheet, e, kOptionStyle, g_TextManager->Snip2(kOptionText, size, megabytes));
}
int32_t DrawOption(Sheet* sheet, UiElement* e) {
    PrintOption(sheet, e, kLight, kFont);
    return 0;
}
int32_t DrawOptionHighlighted(Sheet* sheet, UiElement* e) {
    PrintOption(sheet, e, kDark, kHighFont);
    if (CanDraw(sheet)) DrawFocusRing(sheet, e);
    return 0;
}

int32_t DrawStatus(Sheet* sheet, UiElement* e) {
    if (!CanDraw(sheet)) return 0;
    // The element was bound to the status list and the sheet's `status`, so it always prints
    // whichever entry `status` holds.
    auto* v = static_cast<ListValueElement*>(e);
    Begin(sheet, e, kDark, kFont);
    // The status line shows no focus: it keeps its whole width.
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kStatusStyle,
                         g_TextManager->VariableText(v->list, *v->value));
    return 0;
}

TextElement* Text(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t text) {
    auto* t = KitNew<TextElement>(x, y, w, h);
    t->SetText(text);
    return t;
}

// Whether `path` is `folder` or lies inside it; both canonical.
bool Inside(const std::string& path, const std::string& folder) {
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || folder.back() == '\\' || path[folder.size()] == '\\';
}

}  // namespace

// The option is set to 2 in both optionShown and the state, so the two agree before the first
// Recompute. kRoomFirst is the status shown when nothing stands in the way at opening.
InstallSheet::InstallSheet() {
    backgroundPicture = kPicture;
    AddElement(instkit::kMessage, NewSheetHeading(heading::kInstall));
    state.SetSource();
    optionShown = 2;
    state.SetOption(2);
    // snprintf copies the state's destination into the editable buffer and cuts it to the buffer's
    // size.
    std::snprintf(path, sizeof path, "%s", state.Destination());
    Recompute(kRoomFirst);
    // This sets where the pictures' text colours start in the palette. It is skipped when there is
    // no screen record.
    if (g_ScreenRecord != nullptr) g_ScreenRecord->SetRemapBase(kRemapBase);
    // Each label presses as its value beside it does, for the pointer: the
    // keys stop on the value, which shows the focus.
    AddElement(instkit::kButton, PointerOnly(Text(3360, 8760, 9200, 800, kDestinationLabel)
                                                 ->SetDraw(DrawLabel)
                                                 ->SetDrawHighlighted(DrawLabel)
                                                 ->SetPress(OpenDestination)));
    // The path value takes the first focus. Pressing it opens the destination sheet, and releasing
    // it opens the question box.
    AddElement(instkit::kFirstButton, KitNew<TextElement>(12800, 8960, 9200, 800)
                                          ->SetDraw(DrawInstallPath)
                                          ->SetDrawHighlighted(DrawInstallPathHighlighted)
                                          ->SetPress(OpenDestination)
                                          ->SetRelease(AskQuestion));
    // Both the option label and the option value are kept in optionElement. The value, kept
    // second, is the one left there, and DestinationClosed focuses it.
    AddElement(instkit::kButton, KeepElement<UiElement>(PointerOnly(Text(3360, 10360, 9200, 800, kOptionLabel)
                                                                        ->SetDraw(DrawLabel)
                                                                        ->SetDrawHighlighted(DrawLabel)
                                                                        ->SetPress(ChangeOption)),
                                                        &optionElement));
    AddElement(instkit::kButton, KeepElement<UiElement>(KitNew<ListValueElement>(12800, 10560, 9200, 800)
                                                            ->Bind(kSizeNames, &optionShown)
                                                            ->SetDraw(DrawOption)
                                                            ->SetDrawHighlighted(DrawOptionHighlighted)
                                                            ->SetPress(ChangeOption),
                                                        &optionElement));
    // The status line is only drawn, never focused, and follows `status` through its binding.
    AddElement(instkit::kMessage,
               KitNew<ListValueElement>(3360, 15120, 18880, 2160)->Bind(kStatusList, &status)->SetDraw(DrawStatus));
    // The install hot spot is kept in installElement so StartInstall can give it the focus.
    AddPlateLabel(this,
                  AddElement(instkit::kButton, KeepElement(KitNew<UiElement>(23840, 14920, 1360, 1480)
                                                               ->SetDraw(DrawHotSpot)
                                                               ->SetDrawHighlighted(HighlightRamp16)
                                                               ->SetPress(StartInstall),
                                                           &installElement)),
                  kInstallLabel);
    UiElement* quit = AddElement(instkit::kButton, KitNew<UiElement>(23760, 17360, 1440, 1280)
                                                       ->SetDraw(DrawHotSpot)
                                                       ->SetDrawHighlighted(HighlightRamp16)
                                                       ->SetPress(QuitInstall));
    AddPlateLabel(this, quit, kQuitLabel);
    PressOnEscape(this, quit);
}

// The canonical form is taken only when DOS accepts the path and the result leaves room for the
// terminator in `path`. Otherwise the state gets the text exactly as typed.
void InstallSheet::TakeDestination() {
    std::string canonical;
    if (Dos().Canonical(path, &canonical) && canonical.size() < sizeof path) state.SetDestination(canonical.c_str());
    else state.SetDestination(path);
}

// What keeps the copy from starting before the room is looked at: nothing
// to install, a destination DOS does not take, one that is the source or
// lies inside it, or a file of that name.
int32_t InstallSheet::Obstacle() {
    // The checks run in this order and the first one found is returned. A destination that does
    // not exist passes the last check, because Attributes fails for it.
    if (state.FileCount() == 0) return kNothingToInstall;
    std::string destination, source;
    // Wildcards are refused, as are canonical paths too long for the buffer.
    if (!Dos().Canonical(path, &destination) || destination.find_first_of("*?") != std::string::npos ||
        destination.size() >= sizeof path)
        return kBadName;
    if (Dos().Canonical(state.Source(), &source) && Inside(destination, source)) return kInsideSource;
    uint8_t attributes = 0;
    // An existing entry that is not a directory blocks the copy.
    if (Dos().Attributes(destination.c_str(), &attributes) && (attributes & platform::kAttrDirectory) == 0)
        return kFileInTheWay;
    return 0;
}

// The file list is rebuilt for the current destination and option before bytesNeeded is read. The
// second measure gives freeSpace. An obstacle overrides every other status, and a shortage of room
// overrides kNoOption or the room status. For example, 40 MB needed against 30 MB free gives
// kNoRoom.
void InstallSheet::Recompute(int32_t roomStatus) {
    TakeDestination();
    state.ResetList();
    state.MeasureDestination();
    state.BuildFileList();
    state.SetListed(true);
    bytesNeeded = static_cast<int64_t>(state.BytesNeeded());
    status = optionShown != 0 ? roomStatus : kNoOption;
    freeSpace = static_cast<int64_t>(state.MeasureDestination());
    if (int32_t obstacle = Obstacle()) status = obstacle;
    else if (bytesNeeded > freeSpace) status = kNoRoom;
}

// OnChildClosed is set before the child opens, so DestinationClosed runs when the destination
// sheet closes. The child edits `path` and reads freeSpace in place.
int32_t InstallSheet::OpenDestination(Sheet* sheet, UiElement* e) {
    InstallSheet* self = Self(sheet);
    sheet->OnChildClosed = static_cast<SheetRoutine>(&InstallSheet::DestinationClosed);
    Sheet* child = NewDestinationSheet({e->x, e->y}, sheet->window, self->path, &self->freeSpace);
    sheet->ChildSheet(child);
    return 0;
}

// The focus moves to the option value, and the status is recomputed with kRoom before the whole
// sheet is redrawn.
void InstallSheet::DestinationClosed(Sheet*) {
    TakeDestination();
    FocusElement(optionElement);
    Recompute(kRoom);
    Redraw(kRedrawWhole, nullptr);
}

int32_t InstallSheet::ChangeOption(Sheet* sheet, UiElement*) {
    InstallSheet* self = Self(sheet);
    // CycleOption steps the state's option, and the shown value copies the result before
    // Recompute.
    self->optionShown = static_cast<int32_t>(self->state.CycleOption());
    sheet->Redraw(kRedrawWhole, nullptr);
    self->Recompute(kRoom);
    return 0;
}

int32_t InstallSheet::StartInstall(Sheet* sheet, UiElement*) {
    InstallSheet* self = Self(sheet);
    // optionShown is brought back in step with the state, and the room is measured again. Only a
    // kRoom status lets the copy start.
    self->optionShown = static_cast<int32_t>(self->state.Option());
    self->Recompute(kRoom);
    sheet->FocusElement(self->installElement);
    sheet->Redraw(kRedrawWhole, nullptr);
    if (self->status != kRoom) return 0;
    self->TakeDestination();
    // If the destination folder cannot be made, the status becomes kNoFolder and no copy starts.
    if (!MakePath(self->state.Destination())) {
        self->status = kNoFolder;
        return 0;
    }
    // Until the last file is copied the installed game runs from the disc;
    // a destination that cannot take it fails again in the copy, which says so.
    PrepareRoots(self->state);
    // CopyFinished runs when the progress frame closes, however the copy ended.
    sheet->OnChildClosed = static_cast<SheetRoutine>(&InstallSheet::CopyFinished);
    Sheet* frame = NewCopyProgressFrame({0, 0}, sheet->window, &self->state);
    sheet->ChildSheet(frame);
    return 0;
}

void InstallSheet::CopyFinished(Sheet*) {
    // The frame rewrote ROOTS.DIR after its last file; doing it again here
    // changes nothing. Only a complete installation goes on.
    if (state.AllCopied() && state.CopiedBytes() == state.TotalBytes() && ChangeToDestination(state))
        RewriteRoots(state);
    // A complete installation replaces this root with the sound configuration. Anything else stays
    // here and shows kNotFinished.
    if (state.Complete()) {
        SwitchRoot(NewSoundConfig);
        return;
    }
    status = kNotFinished;
    Redraw(kRedrawWhole, nullptr);
}

int32_t InstallSheet::AskQuestion(Sheet* sheet, UiElement* e) {
    InstallSheet* self = Self(sheet);
    // The box writes the player's reply into `answer`.
    Sheet* box = CreateQuestionBox({e->x, e->y}, sheet->window, &self->answer, kQuestion, kQuestionPicture,
                                   kQuestionColour);
    sheet->ChildSheet(box);
    return 0;
}

int32_t InstallSheet::QuitInstall(Sheet* sheet, UiElement*) {
    // Switching the root to NoNextSheet leaves the install sheet; Escape presses this too.
    sheet->SwitchRoot(NoNextSheet);
    return 0;
}

// KitNew sends a failed allocation to the memory report instead of returning null.
Sheet* NewInstallSheet() { return KitNew<InstallSheet>(); }
