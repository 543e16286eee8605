// The load and save file selectors.
#include "screens/shell/filesel.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "H/codes.h"
#include "H/nocase.h"
#include "bfields/career.h"
#include "bfields/savegame.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "screens/shell/mistrial.h"
#include "screens/shell/shframe.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/settings.h"
#include "ui/uitools.h"

DirList* g_CurrentSaveListing = nullptr;

namespace {
using namespace filesel;

constexpr uint16_t kNameFont = 0x6602;
constexpr uint16_t kCaptionStyle = 0x8010;
constexpr uint16_t kNameStyle = 0x8050;
// A row's name stands in from the row's left and top: the focus ring, two
// pixels a pixel inside the row's edge, passes round its letters with a
// pixel to spare on every side.
constexpr uint16_t kRowStyle = 0x8800;
constexpr int16_t kRowInset = 240;
constexpr int16_t kRowDrop = 80;
constexpr uint8_t kEdgeLight = 40;
constexpr uint8_t kEdgeDark = 56;
constexpr uint8_t kCaptionColour = uigen::kPaperHeadingInk;   // on the panel's parchment
// A name not chosen, and the hint in the name line: dark blue, which reads
// on the parchment's darkest specks (the palette's magenta does not).
constexpr uint8_t kUnchosenColour = 1;
constexpr uint8_t kHintColour = kUnchosenColour;
constexpr uint8_t kAskedColour = uigen::kPaperHeadingInk;
constexpr int kCommandType = forms::kCommandCharacter;
// The list's step and thumb glyphs of the mouse-character set, plain and
// highlighted; drawn this far into their parts.
constexpr int32_t kGlyphs[3] = {69, 70, 71};
constexpr int32_t kGlyphsHigh[3] = {72, 73, 74};
using uitools::kBarGlyphX;
using uitools::kBarGlyphY;

struct Rect {
    int16_t x, y, w, h;
};
// One screen's layout: caption, name field and list corner.
struct Layout {
    Rect caption;
    int16_t fieldX, fieldY;
    int16_t listX, listY;
};
constexpr Layout kMode0Layout = {{0, 120, 13560, 2400}, 2800, 1760, 2800, 2800};
constexpr Layout kOtherLayout = {{3640, 2800, 11440, 13760}, 5360, 3720, 5360, 4760};
constexpr Rect kMode0Margins[2] = {{11600, 2800, 2000, 19200}, {0, 0, 13600, 2800}};
constexpr Rect kOtherMargins[2] = {{14160, 4760, 19200, 4000}, {0, 0, 18160, 4760}};

constexpr const char* kPatterns[4] = {"*.CBV", "*.HBV", "*.SBV", "*.TBV"};
constexpr const char* kExtensions[4] = {".CBV", ".HBV", ".SBV", ".TBV"};
constexpr char kOtherPattern[] = "*.*";
constexpr char kOtherExtension[] = ".*";
// The characters DOS takes in a file name besides letters and digits.
constexpr char kNameMarks[] = "!#$%&'()-@^_{}~";

bool CampaignMode(int mode) { return mode >= 0 && mode < kCampaignModes; }

// --- Names -----------------------------------------------------------------------------

char* CurrentName() { return g_CurrentSaveListing != nullptr ? g_CurrentSaveListing->slots[0] : nullptr; }

bool NameUsable(const char* name) {
    if (name == nullptr) return false;
    const auto first = static_cast<uint8_t>(name[0]);
    return first != 0 && first != ' ' && first != controls::kCursorMark;
}

// A name to save under: a first character that is neither the end, a
// blank nor the cursor's mark, wherever the cursor stands.
bool NamedForSaving(const char* name) {
    if (name == nullptr) return false;
    while (static_cast<uint8_t>(*name) == controls::kCursorMark) ++name;
    return *name != 0 && *name != ' ';
}

void CutAtDot(char* name) {
    if (char* dot = std::strchr(name, '.')) *dot = 0;
}

// A name the saves directory can hold: file-name characters and at most one
// dot, never a separator, a drive, a wildcard or a parent reference, so
// that every file stays in that directory and a delete names one file.
bool PlainFileName(const char* name) {
    const size_t n = strnlen(name, kNameBytes);
    if (n == 0 || n >= static_cast<size_t>(kNameBytes) || name[0] == '.') return false;
    int dots = 0;
    for (size_t i = 0; i < n; ++i) {
        if (name[i] == '.') {
            ++dots;
            continue;
        }
        if (FileNameCharacter(static_cast<uint8_t>(name[i])) == 0) return false;
    }
    return dots <= 1;
}

char g_fullNotice[] = " DIRECTORY FULL ";

// The career as it was last saved or loaded, and the name of the last save
// until the hub has told it.
std::vector<uint8_t> g_keptCareer;
// A career is in play from its set-up or its load until the title or the
// campaign select comes, or the game quits.
bool g_careerInPlay = false;
std::string g_savedName;

// The open save panel, whose field edits the current name.
SaveGamePanel* g_savePanel = nullptr;

// The name a save or delete acts on, cut to its file name: false when
// there is nothing to name.
bool PrepareSaveName() {
    char* name = CurrentName();
    if (!CampaignMode(g_GameMode) || name == nullptr) return false;
    if (name[0] == 0 || name[0] == ' ') return false;
    if (static_cast<uint8_t>(name[0]) == controls::kCursorMark && name[1] == 0) return false;
    if (g_savePanel != nullptr && g_savePanel->field->buffer == name) EditField::RemoveCursor(g_savePanel, g_savePanel->field);
    // A mark left by an editing the field no longer knows.
    char* to = name;
    for (const char* from = name; *from != 0; ++from)
        if (static_cast<uint8_t>(*from) != controls::kCursorMark) *to++ = *from;
    *to = 0;
    CutAtDot(name);
    const char* extension = SaveExtension(g_GameMode);
    if (name[0] == 0 || std::strlen(name) + std::strlen(extension) >= static_cast<size_t>(kNameBytes)) return false;
    std::strcat(name, extension);
    return PlainFileName(name);
}

bool FileExists(const char* path) {
    std::FILE* f = platform::TheMachine().Dos().Open(path, "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// Editing comes back to the save panel's field after a save that did not
// leave the frame, so that another name can be typed.
void ResumeEditing() {
    SaveGamePanel* panel = g_savePanel;
    if (panel == nullptr || g_CurrentSaveListing != panel->listing.get()) return;
    if (panel->listing->count < kFullSlots) panel->StartEditing();
    panel->Redraw(kRedrawElement, panel->field);
    GiveKeys(panel, panel->field);
}

// Save or Enter with no name: the name line says what to do.
void AskForName() {
    SaveGamePanel* panel = g_savePanel;
    if (panel == nullptr || g_CurrentSaveListing != panel->listing.get()) return;
    panel->askedForName = true;
    panel->Redraw(kRedrawElement, panel->field);
}


// The listed game named by the current name, into the live career; `why`
// stays None when no listed game is named.
bool LoadCurrent(SaveRefusal* why) {
    *why = SaveRefusal::None;
    const char* name = CurrentName();
    if (name == nullptr || !PlainFileName(name) || std::strchr(name, '.') == nullptr) return false;
    return LoadCareerFile(g_CurrentSaveListing->PathOf(name), why);
}

uint16_t RefusalText(SaveRefusal why) {
    switch (why) {
    case SaveRefusal::OtherVersion: return kOtherVersionText;
    case SaveRefusal::Unreadable: return kUnreadableText;
    default: return kDamagedText;
    }
}

// Tells the player what failed, in a box over the whole screen; the frame
// stays open, and the screen is drawn whole again when the box closes.
// False when no box could be shown.
template <class Frame>
bool TellFailure(Frame* frame, uint16_t text, const char* name) {
    if (g_TextManager == nullptr || g_ScreenRecord == nullptr || frame->firstChild != nullptr) return false;
    TextManager& t = *g_TextManager;
    Sheet* box = CreateFailureBox(kFailurePlace, g_ScreenRecord, t.Snip1(text, t.StringText(name)));
    if (!frame->ChildSheet(box)) return false;
    frame->OnChildClosed = static_cast<SheetRoutine>(&Frame::FailureClosed);
    return true;
}

// A box drawn over the screen leaves it with the whole screen drawn again.
void RedrawScreen(Sheet* frame) {
    frame->OnChildClosed = nullptr;
    if (TopSheet != nullptr) TopSheet->Redraw(kRedrawWhole, nullptr);
}

// --- Drawing ---------------------------------------------------------------------------

bool CanDraw(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

void EdgeFrame(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    const int32_t right = e->x + e->w, bottom = e->y + e->h;
    w->SetColour(kEdgeDark);
    w->DrawLine(right, e->y, right, bottom);
    w->DrawLine(e->x, bottom, right, bottom);
    w->SetColour(kEdgeLight);
    w->DrawLine(e->x, e->y, right, e->y);
    w->DrawLine(e->x, e->y, e->x, bottom);
}

// The name field with the keys: a dark frame just inside its edges (the
// ink of the name alone says only which panel has the keys).
void FrameFocusedName(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (FocusSheet != sheet || sheet->current != e || w->scaleX <= 0 || w->scaleY <= 0) return;
    UiElement inside(static_cast<int16_t>(e->x + w->scaleX), static_cast<int16_t>(e->y + w->scaleY),
                     static_cast<int16_t>(e->w - w->scaleX), static_cast<int16_t>(e->h - w->scaleY));
    DrawFocusRing(sheet, &inside);
}

struct NameField : EditField {
    using EditField::EditField;
    const char* text = nullptr;   // the displays' own buffer
};

void PrintName(Sheet* sheet, UiElement* e, TextRef ref, uint8_t colour) {
    Window* w = sheet->window;
    w->SetFont(kNameFont, nullptr, nullptr, nullptr);
    w->SetColour(colour);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {e->x, e->y}, {e->w, e->h}, kNameStyle, ref);
}

// With no career chosen the line says what to do (or that there is
// nothing to load), in red once load was pressed.
int32_t DrawDisplay(Sheet* sheet, UiElement* e) {
    if (!CanDraw(sheet)) return 0;
    RestoreBackground(sheet, e);
    const char* text = static_cast<NameField*>(e)->text;
    if (text != nullptr && text[0] != 0) {
        PrintName(sheet, e, g_TextManager->StringText(text), 0);
    } else {
        auto* s = static_cast<FileListSheet*>(sheet);
        const bool none = s->listing == nullptr || s->listing->count <= 1;
        PrintName(sheet, e, g_TextManager->Snip0(none ? kNoSavesText : kChooseText),
                  s->askedToChoose ? kAskedColour : kHintColour);
    }
    EdgeFrame(sheet, e);
    return 0;
}

// True while the save frame beside this panel has a box open (the overwrite
// question, a failure). The panel is drawn after the frame and its boxes, so
// its field would be drawn over the box's text.
bool FrameBoxOpen(Sheet* panel) {
    for (Sheet* s = panel->nextSibling; s != nullptr && s != panel; s = s->nextSibling)
        if (dynamic_cast<SaveGameFrame*>(s) != nullptr) return s->firstChild != nullptr;
    return false;
}

int32_t DrawEntry(Sheet* sheet, UiElement* e) {
    if (!CanDraw(sheet) || FrameBoxOpen(sheet)) return 0;
    auto* f = static_cast<EditField*>(e);
    RestoreBackground(sheet, e);
    TextManager& t = *g_TextManager;
    const char* name = f->buffer != nullptr ? f->buffer : "";
    if (auto* panel = dynamic_cast<SaveGamePanel*>(sheet); panel != nullptr && panel->askedForName &&
                                                            !NamedForSaving(name)) {
        PrintName(sheet, e, t.Snip0(kNameFirstText), kAskedColour);
        EdgeFrame(sheet, e);
        FrameFocusedName(sheet, e);
        return 0;
    }
    TextRef ref = t.StringText(name);
    // A name made ready for saving already carries the extension (the
    // overwrite question shows it so): it is not added a second time.
    const char* extension = SaveExtension(g_GameMode);
    const size_t length = std::strlen(name), tail = std::strlen(extension);
    const bool extended = length >= tail && std::strcmp(name + length - tail, extension) == 0;
    if (name[0] != ' ' && !extended) ref = t.Snip2(kNameWithExtension, ref, t.ListText(kExtensionList, g_GameMode));
    PrintName(sheet, e, ref, FocusSheet == sheet ? 4 : 0);
    EdgeFrame(sheet, e);
    FrameFocusedName(sheet, e);
    return 0;
}

int32_t RedrawName(Sheet* sheet, UiElement*) {
    auto* s = static_cast<FileListSheet*>(sheet);
    if (s->nameField != nullptr) sheet->Redraw(kRedrawElement, s->nameField);
    return 1;
}

// The same, the focus not taken.
int32_t RedrawNameOnly(Sheet* sheet, UiElement* e) {
    RedrawName(sheet, e);
    return 0;
}

const char* RowName(UiElement* row) {
    auto* r = static_cast<ListRow*>(row);
    auto* listing = static_cast<DirList*>(r->data);
    const int slot = r->index + 1;
    return listing != nullptr && slot > 0 && slot < listing->count ? listing->slots[slot] : "";
}

// The name stands clear of the focus frame drawn round the row.
void DrawRowIn(Sheet* sheet, UiElement* row, uint8_t colour) {
    if (!CanDraw(sheet)) return;
    RestoreBackground(sheet, row);
    Window* w = sheet->window;
    w->SetFont(kNameFont, nullptr, nullptr, nullptr);
    w->SetColour(colour);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {row->x + kRowInset, row->y + kRowDrop}, {row->w - 2 * kRowInset, row->h - kRowDrop},
                         kRowStyle,
                         g_TextManager->StringText(RowName(row)));
}

int32_t DrawRow(Sheet* sheet, UiElement* row) {
    DrawRowIn(sheet, row, ScrollList::IsSelectedRow(sheet, row) ? 0 : kUnchosenColour);
    return 0;
}

// The focused row: its name framed as a focused button is.
int32_t DrawRowHighlighted(Sheet* sheet, UiElement* row) {
    DrawRowIn(sheet, row, 0);
    if (sheet->window != nullptr) DrawFocusRing(sheet, row);
    return 0;
}

int32_t RowFocus(Sheet* sheet, UiElement* row) {
    sheet->Redraw(3, row);
    auto* s = static_cast<FileListSheet*>(sheet);
    if (s->saving && g_GameMode == 0) RedrawName(sheet, row);
    return 1;
}

int32_t RowUnfocus(Sheet* sheet, UiElement* row) {
    sheet->Redraw(kRedrawPlain, row);
    auto* s = static_cast<FileListSheet*>(sheet);
    if (s->saving && g_GameMode == 0) RedrawName(sheet, row);
    return 1;
}

// The glyph of a step or thumb part; -1 for the page areas.
int GlyphIndex(FileListSheet* s, UiElement* part) {
    if (part == s->list.parts[0]) return 0;
    if (part == s->list.parts[2]) return 1;
    if (part == s->list.parts[4]) return 2;
    return -1;
}

void DrawPartIn(Sheet* sheet, UiElement* part, bool high) {
    if (sheet->window == nullptr) return;
    RestoreBackground(sheet, part);
    const int glyph = GlyphIndex(static_cast<FileListSheet*>(sheet), part);
    if (glyph < 0) {
        EdgeFrame(sheet, part);
        return;
    }
    sheet->window->DrawMouseChar(part->x + kBarGlyphX, part->y + kBarGlyphY, high ? kGlyphsHigh[glyph] : kGlyphs[glyph]);
}
int32_t DrawPart(Sheet* sheet, UiElement* part) {
    DrawPartIn(sheet, part, false);
    return 0;
}
int32_t DrawPartHigh(Sheet* sheet, UiElement* part) {
    DrawPartIn(sheet, part, true);
    return 0;
}

// Panel captions: the mode's font and colours, colour 16, then the
// first and fourth campaigns' own.
struct Caption : UiElement {
    using UiElement::UiElement;
    uint16_t text = 0;
    bool saving = false;
    bool titleFrame = false;
};

int32_t DrawCaption(Sheet* sheet, UiElement* e) {
    if (!CanDraw(sheet)) return 0;
    auto* c = static_cast<Caption*>(e);
    Window* w = sheet->window;
    if (c->titleFrame) {
        w->SetFont(0x6608, nullptr, nullptr, nullptr);
        w->SetColour(0);
    } else {
        SetModeFont(sheet, e);
        w->SetColour(kCaptionColour);
        if (g_GameMode == 0) {
            w->SetFont(c->saving ? 0x6609 : 0x6608, nullptr, nullptr, nullptr);
            w->SetColour(c->saving ? 0 : 4);
        } else if (g_GameMode == 3) {
            w->SetFont(0x6602, nullptr, nullptr, nullptr);
            w->SetColour(4);
        }
    }
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(c->text, end, *w, {e->x, e->y}, {e->w, e->h}, kCaptionStyle);
    return 0;
}

void AddCaption(FileListSheet* s, const Rect& r, uint16_t text, bool titleFrame) {
    auto* c = new Caption(r.x, r.y, r.w, r.h);
    c->text = text;
    c->saving = s->saving;
    c->titleFrame = titleFrame;
    c->SetDraw(DrawCaption);
    s->AddElement(forms::kAddDrawn, c);
}

void BuildList(FileListSheet* s, int16_t x, int16_t y) {
    s->list.InitTemplate();
    s->list.SetRect(x, y, kFieldWidth, kRowHeight)->SetRowStep(0, kRowHeight);
    s->list.SetDraw(DrawRow)->SetDrawHighlighted(DrawRowHighlighted)->SetFocus(RowFocus)->SetUnfocus(RowUnfocus)
        ->SetPress(SelectSavedGame);
    s->list.Build(s, static_cast<int16_t>(s->listing->count - 1), s->listing.get(), kVisibleRows, 0, 0);
    // A list whose names all show starts at its first name (the build keeps
    // the selection off the last row, so one name would start past it).
    if (s->list.first != 0 && s->list.count <= s->list.rows) {
        s->list.first = 0;
        for (int k = 0; k < s->list.rows; ++k) s->list.rowArray[s->list.rows - 1 - k]->index = static_cast<int16_t>(k);
    }
    s->list.SetDraw(DrawPart)->SetDrawHighlighted(DrawPartHigh);
    for (ScrollPart* part : s->list.parts)
        if (part != nullptr) part->SetDraw(DrawPart)->SetDrawHighlighted(DrawPartHigh);
}

// A display of a name buffer of the sheet's own.
void AddDisplay(FileListSheet* s, int16_t x, int16_t y, const char* text) {
    auto* f = new NameField(x, y, kFieldWidth, kFieldHeight);
    f->text = text;
    f->SetDraw(DrawDisplay)->SetDrawHighlighted(DrawDisplay);
    s->nameField = f;
    s->AddElement(forms::kAddDrawn, f);
}

// --- Frame buttons ---------------------------------------------------------------------

struct FrameButton : UiElement {
    using UiElement::UiElement;
    bool needsName = false;   // the save and delete buttons
};

uint8_t* StateOf(Sheet* sheet) {
    if (auto* f = dynamic_cast<SaveGameFrame*>(sheet)) return f->state;
    if (auto* f = dynamic_cast<LoadGameFrame*>(sheet)) return f->state;
    return nullptr;
}

void Write(Sheet* sheet, uint8_t value) {
    if (uint8_t* state = StateOf(sheet)) *state = value;
}

int32_t DrawButtonHighlighted(Sheet* sheet, UiElement* e) {
    const bool needsName = static_cast<FrameButton*>(e)->needsName;
    if (FocusSheet == sheet) {
        // With no name to act on the button keeps its plain look; the
        // focus shows as its frame alone.
        if (needsName && !(g_CurrentSaveListing != nullptr && NameUsable(CurrentName()))) {
            RestoreBackground(sheet, e);
            DrawFocusRing(sheet, e);
            return 0;
        }
        return HighlightRamp16(sheet, e);
    }
    if (FocusSheet != nullptr && FocusSheet == sheet->firstChild) {
        if (needsName) RestoreBackground(sheet, e);
        return 0;
    }
    return RestoreBackground(sheet, e);
}

// A button with its label; Escape presses the way back.
UiElement* AddButton(Sheet* frame, const Rect& r, uint8_t flags, ElementHandler press, bool needsName,
                     uint16_t label) {
    auto* b = new FrameButton(r.x, r.y, r.w, r.h);
    b->needsName = needsName;
    b->SetDraw(RestoreBackground)->SetDrawHighlighted(DrawButtonHighlighted);
    if (press != nullptr) b->SetPress(press);
    frame->AddElement(flags, b);
    AddPlateLabel(frame, b, label);
    if (label == shframe::kBackLabel) PressOnEscape(frame, b);
    return b;
}

// The save frame beside a save panel.
SaveGameFrame* FrameBeside(Sheet* panel) {
    for (Sheet* s = panel->nextSibling; s != nullptr && s != panel; s = s->nextSibling)
        if (auto* frame = dynamic_cast<SaveGameFrame*>(s)) return frame;
    return nullptr;
}

// The career written under the name made ready for saving: the name is
// noted for the hub, the career kept as saved, and the frame goes back to
// the hub. Else the text that tells why nothing could be written.
uint16_t SaveUnder(Sheet* frame, char* name) {
    const WriteFault fault = SaveGameFile(g_CurrentSaveListing->PathOf(name), g_Career.live);
    if (fault != WriteFault::None) return NotSavedText(fault);
    g_savedName = name;
    NoteCareerSaved();
    CutAtDot(name);
    Write(frame, kToHub);
    frame->Close(kRedrawParent);
    return 0;
}

int32_t BackToHub(Sheet* sheet, UiElement*) {
    Write(sheet, kToHub);
    sheet->Close(kRedrawParent);
    return 0;
}

// Whether a field being typed in holds any letter.
bool HoldsLetters(const EditField* field) {
    if (field->cursor < 0 || field->buffer == nullptr) return false;
    for (const char* c = field->buffer; *c != 0; ++c)
        if (static_cast<uint8_t>(*c) != controls::kCursorMark) return true;
    return false;
}

// Esc in a panel: on a name typed it clears the name; on an empty name, on
// a listed game (or in the load panel, which has no name to clear) it goes
// back, as the frame's back button does.
void EscapeFromPanel(Sheet* sheet, int32_t argument) {
    if (auto* panel = dynamic_cast<SaveGamePanel*>(sheet);
        panel != nullptr && panel->current == panel->field && HoldsLetters(panel->field)) {
        EditField::ClearText(sheet, argument);
        return;
    }
    for (Sheet* f = sheet->nextSibling; f != nullptr && f != sheet; f = f->nextSibling)
        if (StateOf(f) != nullptr) {
            BackToHub(f, nullptr);
            return;
        }
}

int32_t CancelTitleLoad(Sheet* sheet, UiElement*) {
    auto* f = static_cast<TitleLoadFrame*>(sheet);
    if (f->result != nullptr) *f->result = kNotLoaded;
    sheet->Close(kRedrawParent);
    return 0;
}

int32_t DrawAlwaysHighlighted(Sheet* sheet, UiElement* e) { return HighlightRamp16(sheet, e); }

constexpr Rect kSaveButton = {3120, 7480, 1480, 1560};
constexpr Rect kBackButton = {3120, 9120, 1520, 1480};
constexpr Rect kDeleteButton = {1280, 8840, 1360, 1720};
constexpr Rect kTitleLoadButton = {11880, 600, 1480, 1560};
constexpr Rect kTitleBackButton = {11800, 2400, 1520, 1480};

template <class Frame>
Frame* OpenFrame(VirtualPoint position, Window* parent, int16_t width, int16_t height) {
    auto* frame = new Frame;
    PlaceFrame(frame, frame->own, parent, position, {width, height});
    return frame;
}

const Layout& PanelLayout() { return g_GameMode == 0 ? kMode0Layout : kOtherLayout; }

}  // namespace

// --- Names by mode ---------------------------------------------------------------------

const char* SavePattern(int mode) { return CampaignMode(mode) ? kPatterns[mode] : kOtherPattern; }
const char* SaveExtension(int mode) { return CampaignMode(mode) ? kExtensions[mode] : kOtherExtension; }

char FileNameCharacter(uint16_t character) {
    const char upper = character < 0x80 ? nocase::Upper(static_cast<char>(character)) : '\0';
    if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) return upper;
    if (character != 0 && character < 0x80 && std::strchr(kNameMarks, static_cast<char>(character)) != nullptr)
        return static_cast<char>(character);
    return 0;
}

bool LoadCareerFile(const char* path, SaveRefusal* why) {
    if (why != nullptr) *why = SaveRefusal::Unreadable;
    std::FILE* f = platform::TheMachine().Dos().Open(path, "rb");
    if (f == nullptr) return false;
    // One byte more than the largest saved game, so that a longer one is seen.
    std::vector<uint8_t> file(static_cast<size_t>(kLargestSaveBytes) + 1);
    const size_t length = std::fread(file.data(), 1, file.size(), f);
    const bool read = !std::ferror(f);
    std::fclose(f);
    if (!read) return false;
    // The shell that follows serves only the four campaigns.
    if (length == 0 || !CampaignMode(file[0])) {
        if (why != nullptr) *why = SaveRefusal::Damaged;
        return false;
    }
    // A career whose next mission would not load is refused now, by its
    // file's name, rather than stopping the game at the map or the flight.
    if (!ReadSavedGame(file.data(), length, g_Career.live, why, MissionLoads)) return false;
    NoteCareerSaved();
    return true;
}

void NoteCareerSaved() {
    g_keptCareer = SaveGameBytes(g_Career.live);
    g_careerInPlay = true;
}

bool CareerUnsaved() { return g_keptCareer.empty() || SaveGameBytes(g_Career.live) != g_keptCareer; }

void SetCareerInPlay(bool inPlay) { g_careerInPlay = inPlay; }

bool CareerAtStake() { return g_careerInPlay && CareerUnsaved(); }

std::string TakeSavedName() {
    std::string name;
    name.swap(g_savedName);
    return name;
}

// --- The shared list sheet -------------------------------------------------------------

FileListSheet::~FileListSheet() {
    list.FreeRows();
    // A button pressed before the next listing exists finds none.
    if (g_CurrentSaveListing == listing.get()) g_CurrentSaveListing = nullptr;
}

void FileListSheet::OnParentClosed(Sheet*) { Close(0); }

int32_t SelectSavedGame(Sheet* sheet, UiElement* row) {
    auto* s = static_cast<FileListSheet*>(sheet);
    const char* chosen = RowName(row);
    if (chosen[0] == 0) return 0;
    char* slot0 = s->listing->slots[0];
    if (auto* panel = dynamic_cast<SaveGamePanel*>(sheet)) {
        panel->askedForName = false;
        EditField* f = panel->field;
        EditField::EndEdit(sheet, f);
        f->buffer = slot0;
        sheet->SetCommand(kCommandBlank, CommandNothing, 0);
        std::snprintf(slot0, kNameBytes, "%s", chosen);
        CutAtDot(slot0);
        // A listed name longer than the field keeps what the field holds.
        const int keep = f->size - 2;
        if (keep >= 0 && static_cast<int>(std::strlen(slot0)) > keep) slot0[keep] = 0;
        sheet->FocusElement(f);
        if (s->listing->count < kFullSlots) panel->StartEditing();
        sheet->Redraw(kRedrawElement, f);
        return 0;
    }
    std::snprintf(slot0, kNameBytes, "%s", chosen);
    char* display = nullptr;
    if (auto* panel = dynamic_cast<LoadGamePanel*>(sheet)) display = panel->name;
    if (auto* frame = dynamic_cast<TitleLoadFrame*>(sheet)) display = frame->name;
    if (display != nullptr) std::snprintf(display, kNameBytes, "%s", chosen);
    if (s->nameField != nullptr) sheet->Redraw(kRedrawElement, s->nameField);
    return 0;
}

// --- The save panel --------------------------------------------------------------------

namespace {

// The panel's name field takes the keys as soon as the panel stands: the
// shell opens it beside a frame that holds the focus until then.
int32_t TakeKeysWhenStanding(Sheet* sheet, UiElement*) {
    auto* panel = static_cast<SaveGamePanel*>(sheet);
    // Only once the panel has slid fully in: a panel still sliding would
    // carry its list up under the pointer, which goes with the keys to the
    // name, and that row would take the focus while the letters went on
    // into the name.
    auto* owner = dynamic_cast<CompanionSheet*>(panel->parent);
    const bool standing = owner != nullptr && owner->companion == panel && owner->companionStands;
    if (standing && panel->field->cursor >= 0) TakeKeysOnce(panel, panel->tookKeys);
    return 0;
}

}  // namespace

SaveGamePanel::SaveGamePanel() {
    saving = true;
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::FilePanelPicture));
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&FileListSheet::OnParentClosed);
    InitCommands(kSaveKeyTable);
    SetCommand(kCommandBlank, CommandNothing, 0);
    listing = std::make_unique<DirList>(kSavesDirectory, SavePattern(g_GameMode));
    listing->slots[0][0] = 0;
    g_CurrentSaveListing = listing.get();
    const Layout& l = PanelLayout();
    AddCaption(this, l.caption, kSaveCaption, false);
    field = new EditField(l.fieldX, l.fieldY, kFieldWidth, kFieldHeight);
    field->SetBuffer(listing->slots[0], g_GameMode == 0 ? kMode0Field : kOtherField);
    field->apply = EditField::RemoveCursor;
    field->cursor = controls::kNotEditing;
    field->SetDraw(DrawEntry)->SetDrawHighlighted(DrawEntry)->SetPress(SaveUnderName);
    nameField = field;
    g_savePanel = this;
    AddElement(forms::kAddInitialFocus, field);
    // The margins are there for the pointer: the keys pass them over, and
    // the pointer resting on one redraws the name but leaves the focus
    // where it is (else Enter would press the margin, not the name).
    for (const Rect& r : g_GameMode == 0 ? kMode0Margins : kOtherMargins)
        AddElement(forms::kAddFocusable,
                   (new UiElement(r.x, r.y, r.w, r.h))->SetFocus(RedrawNameOnly)->SetUnfocus(RedrawName))
            ->flags |= forms::kPointerOnly | forms::kHoverMustAccept;
    BuildList(this, l.listX, l.listY);
    AddElement(forms::kAddEveryPass, (new UiElement(0, 0, 0, 0))->SetDraw(TakeKeysWhenStanding));
    // A full directory shows its notice; the name stays empty, so save and
    // delete wait for a chosen game. The notice fills a whole slot and its
    // terminator: it is shown from a buffer of its own.
    if (listing->count < kFullSlots) StartEditing();
    else field->buffer = g_fullNotice;
    SetCommand(kCommandEscape, EscapeFromPanel, EditFieldArgument(field));
}

SaveGamePanel::~SaveGamePanel() {
    if (g_savePanel == this) g_savePanel = nullptr;
}

void SaveGamePanel::StartEditing() {
    EditField::BeginEdit(this, field);
    SetCommand(kCommandBlank, CommandNothing, 0);
    if (field->cursor >= 0) SetCommand(kCommandType, TypeName, EditFieldArgument(field));
    SetCommand(kCommandEscape, EscapeFromPanel, EditFieldArgument(field));
}

void SaveGamePanel::TypeName(Sheet* sheet, int32_t argument) {
    KeyEventSink& sink = g_KeyboardHandler->Sink();
    const char c = FileNameCharacter(sink.eventCharacter);
    if (c == 0) return;
    sink.eventCharacter = static_cast<uint8_t>(c);
    auto* panel = static_cast<SaveGamePanel*>(sheet);
    panel->askedForName = false;
    // The letters go where the focus shows: a listed game that had it (the
    // pointer rested on it) gives it back to the name, and the pointer goes
    // with it.
    if (panel->current != panel->field) GiveKeys(panel, panel->field);
    EditField::Type(sheet, argument);
}

// The keys go to the frame's save button first, so that the question or
// the failure box that may follow takes them as it does from the button.
int32_t SaveGamePanel::SaveUnderName(Sheet* sheet, UiElement* e) {
    SaveGameFrame* frame = FrameBeside(sheet);
    if (frame == nullptr) return 0;
    if (!NamedForSaving(CurrentName())) {
        AskForName();
        return 0;
    }
    if (frame->saveButton != nullptr) GiveKeys(frame, frame->saveButton);
    // The name is drawn without its focus at once: the question or the box
    // that may follow stands over it, and the panel leaves its field as it
    // is while a box is open.
    if (e != nullptr) e->Draw(sheet, e);
    SaveNamedGame(frame, frame->saveButton);
    return 0;
}

Sheet* NewSaveGamePanel() { return new SaveGamePanel; }

// --- The load panel --------------------------------------------------------------------

LoadGamePanel::LoadGamePanel() {
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::FilePanelPicture));
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&FileListSheet::OnParentClosed);
    listing = std::make_unique<DirList>(kSavesDirectory, SavePattern(g_GameMode));
    name[0] = 0;
    g_CurrentSaveListing = listing.get();
    const Layout& l = PanelLayout();
    AddCaption(this, l.caption, kLoadCaption, false);
    AddDisplay(this, l.fieldX, l.fieldY, name);
    BuildList(this, l.listX, l.listY);
    InitCommands(0);   // the default keys, with Esc of its own
    SetCommand(kCommandEscape, EscapeFromPanel, 0);
}

Sheet* NewLoadGamePanel() { return new LoadGamePanel; }

// --- The frames --------------------------------------------------------------------------

SaveGameFrame::~SaveGameFrame() { window = nullptr; }
LoadGameFrame::~LoadGameFrame() { window = nullptr; }

Sheet* NewSaveGameFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    auto* frame = OpenFrame<SaveGameFrame>(position, parent, kFrameWidth, kFrameHeight);
    frame->backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::FileFramePicture));
    frame->state = state;
    frame->frameX = static_cast<int16_t>(position.x);
    frame->parentWindow = parent;
    // The panel that comes with it sets the listing anew.
    g_CurrentSaveListing = nullptr;
    frame->saveButton = AddButton(frame, kSaveButton, forms::kAddDrawn | forms::kAddFocusable, SaveNamedGame, true,
                                  shframe::kSaveLabel);
    AddButton(frame, kBackButton, forms::kAddInitialFocus | forms::kAddDrawn, BackToHub, false, shframe::kBackLabel);
    AddButton(frame, kDeleteButton, forms::kAddDrawn | forms::kAddFocusable, DeleteNamedGame, true,
              shframe::kDeleteLabel);
    frame->AddElement(forms::kAddEveryPass, (new UiElement)->SetDraw(SaveGameFrame::TellFailureLater));
    return frame;
}

Sheet* NewLoadGameFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    auto* frame = OpenFrame<LoadGameFrame>(position, parent, kFrameWidth, kFrameHeight);
    frame->backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::FileFramePicture));
    frame->state = state;
    AddButton(frame, kSaveButton, forms::kAddInitialFocus | forms::kAddDrawn, LoadChosenGame, false, shframe::kLoadLabel);
    AddButton(frame, kBackButton, forms::kAddDrawn | forms::kAddFocusable, BackToHub, false, shframe::kBackLabel);
    UiElement* greyed = frame->AddElement(forms::kAddDrawn, (new UiElement(kDeleteButton.x, kDeleteButton.y,
                                                                           kDeleteButton.w, kDeleteButton.h))
                                                                ->SetDraw(HighlightRamp48));
    AddPlateLabel(frame, greyed, shframe::kDeleteLabel);
    return frame;
}

TitleLoadFrame::~TitleLoadFrame() { window = nullptr; }

Sheet* NewTitleLoadFrame(VirtualPoint position, Window* parent, uint8_t* result) {
    auto* frame = OpenFrame<TitleLoadFrame>(position, parent, kTitleFrameWidth, kTitleFrameHeight);
    frame->backgroundPicture = kTitleFramePicture;
    frame->result = result;
    frame->Sheet::OnParentClosed = static_cast<SheetRoutine>(&FileListSheet::OnParentClosed);
    frame->listing = std::make_unique<DirList>(kSavesDirectory, kTitlePattern);
    frame->name[0] = 0;
    g_CurrentSaveListing = frame->listing.get();
    AddCaption(frame, kMode0Layout.caption, kLoadCaption, true);
    AddDisplay(frame, kMode0Layout.fieldX, kMode0Layout.fieldY, frame->name);
    BuildList(frame, kMode0Layout.listX, kMode0Layout.listY);
    auto* load = new UiElement(kTitleLoadButton.x, kTitleLoadButton.y, kTitleLoadButton.w, kTitleLoadButton.h);
    load->SetPress(LoadFromTitle)->SetDraw(RestoreBackground)->SetDrawHighlighted(DrawAlwaysHighlighted);
    frame->AddElement(forms::kAddInitialFocus | forms::kAddDrawn, load);
    AddPlateLabel(frame, load, shframe::kLoadLabel);
    auto* back = new UiElement(kTitleBackButton.x, kTitleBackButton.y, kTitleBackButton.w, kTitleBackButton.h);
    back->SetPress(CancelTitleLoad)->SetDraw(RestoreBackground)->SetDrawHighlighted(DrawAlwaysHighlighted);
    frame->AddElement(forms::kAddDrawn | forms::kAddFocusable, back);
    AddPlateLabel(frame, back, shframe::kBackLabel);
    PressOnEscape(frame, back);
    return frame;
}

// --- The buttons ---------------------------------------------------------------------------

int32_t SaveNamedGame(Sheet* sheet, UiElement*) {
    auto* frame = static_cast<SaveGameFrame*>(sheet);
    if (frame->failedName[0] != 0) return 0;   // a failure waits to be told
    if (g_CurrentSaveListing != nullptr && !NamedForSaving(CurrentName())) {
        AskForName();
        return 0;
    }
    if (!PrepareSaveName()) return 0;
    char* name = CurrentName();
    const char* path = g_CurrentSaveListing->PathOf(name);
    if (!FileExists(path)) {
        const uint16_t failure = SaveUnder(sheet, name);
        if (failure == 0) return 0;
        // Nothing was written: the frame stays with the name, and says so;
        // editing comes back once the box is closed.
        const bool told = TellFailure(frame, failure, name);
        CutAtDot(name);
        if (!told) ResumeEditing();
        return 0;
    }
    sheet->Redraw(kRedrawElement, nullptr);
    sheet->OnChildClosed = static_cast<SheetRoutine>(&SaveGameFrame::ConfirmOverwrite);
    TextManager* t = g_TextManager;
    if (t != nullptr) {
        // Each answer's question takes the slot of the one before.
        if (frame->question != 0) t->FreePermanent(frame->question);
        frame->question = t->MakePermanent(&frame->textPage, t->Snip1(kOverwriteQuestion, t->StringText(name)));
    }
    const int16_t picture = kQuestionPictures[g_GameMode];
    Window* parent = frame->parentWindow != nullptr ? frame->parentWindow : frame->window;
    frame->answer = 0;
    frame->ChildSheet(CreateQuestionBox({frame->frameX - kQuestionOffset, kQuestionOffset}, parent, &frame->answer,
                                        frame->question, picture, 0));
    return 0;
}

// Runs while the question box is being deleted.
void SaveGameFrame::ConfirmOverwrite(Sheet*) {
    // The question was drawn over the screen beside the frame: all of it is
    // drawn again, so that no picture of the question stays.
    RedrawScreen(this);
    char* name = CurrentName();
    if (name == nullptr) return;
    if (answer == 1) {
        // Saved, the frame has gone back to the hub and is deleted already.
        const uint16_t failure = SaveUnder(this, name);
        if (failure == 0) return;
        failedText = failure;
        // The failure's box waits until that drawing is done: the panel
        // beside the frame is drawn after the frame's boxes and would cover
        // a box opened now, which would hold the keys unseen.
        std::snprintf(failedName, sizeof failedName, "%s", name);
        CutAtDot(name);
        return;
    }
    CutAtDot(name);
    ResumeEditing();
}

int32_t SaveGameFrame::TellFailureLater(Sheet* sheet, UiElement*) {
    auto* frame = static_cast<SaveGameFrame*>(sheet);
    if (frame->failedName[0] == 0 || TopSheet == nullptr || TopSheet->RedrawState() != 0) return 0;
    if (!TellFailure(frame, frame->failedText, frame->failedName)) ResumeEditing();
    frame->failedName[0] = 0;
    return 0;
}

void SaveGameFrame::FailureClosed(Sheet*) {
    RedrawScreen(this);
    ResumeEditing();
}
void LoadGameFrame::FailureClosed(Sheet*) { RedrawScreen(this); }
void TitleLoadFrame::FailureClosed(Sheet*) { RedrawScreen(this); }

int32_t DeleteNamedGame(Sheet* sheet, UiElement*) {
    if (auto* frame = dynamic_cast<SaveGameFrame*>(sheet); frame != nullptr && frame->failedName[0] != 0) return 0;
    if (!PrepareSaveName()) return 0;
    g_CurrentSaveListing->DeleteFile(CurrentName());
    g_CurrentSaveListing = nullptr;
    Write(sheet, kRenewPanel);
    return 0;
}

// Load with no career chosen: the name line says what to do in red, and
// the keys go to the list's first name.
bool AskToChoose(Sheet* frame) {
    FileListSheet* s = dynamic_cast<FileListSheet*>(frame);
    for (Sheet* t = frame->nextSibling; s == nullptr && t != nullptr && t != frame; t = t->nextSibling)
        s = dynamic_cast<FileListSheet*>(t);
    // The listing's slot 0 holds its pattern until a career is chosen.
    const char* name = CurrentName();
    if (s == nullptr || (name != nullptr && name[0] != 0 && std::strpbrk(name, "*?") == nullptr)) return false;
    s->askedToChoose = true;
    if (s->nameField != nullptr) s->Redraw(kRedrawElement, s->nameField);
    if (s->list.rows > 0) GiveKeys(s, s->list.rowArray[s->list.rows - 1]);
    return true;
}

// A load that did not take leaves the frame open: with a listed game
// named, the player is told which and why.
int32_t LoadChosenGame(Sheet* sheet, UiElement*) {
    if (AskToChoose(sheet)) return 0;
    SaveRefusal why = SaveRefusal::None;
    if (!LoadCurrent(&why)) {
        auto* frame = dynamic_cast<LoadGameFrame*>(sheet);
        if (frame != nullptr && why != SaveRefusal::None) TellFailure(frame, RefusalText(why), CurrentName());
        return 0;
    }
    Write(sheet, kToHub);
    sheet->Close(kRedrawParent);
    return 0;
}

int32_t LoadFromTitle(Sheet* sheet, UiElement*) {
    if (AskToChoose(sheet)) return 0;
    auto* frame = static_cast<TitleLoadFrame*>(sheet);
    SaveRefusal why = SaveRefusal::None;
    if (!LoadCurrent(&why)) {
        if (why != SaveRefusal::None) TellFailure(frame, RefusalText(why), CurrentName());
        return 0;
    }
    if (frame->result != nullptr) *frame->result = kLoaded;
    sheet->Close(kRedrawParent);
    return 0;
}
