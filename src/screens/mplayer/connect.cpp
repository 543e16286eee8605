// The connection screens.
#include "screens/mplayer/connect.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "H/codes.h"
#include "bfields/career.h"
#include "general/comms.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "screens/mplayer/mplayer.h"
#include "text/textref.h"

// NewConnectionListFrame points each entry at the matching row of g_ConnectionNames. The list rows
// and PollConnectionNames read the names through these pointers, not through the rows directly.
char* g_ConnectionNameTable[connfrm::kNames] = {};
// Each row is cleared when the list frame opens. Readers use strnlen with kNameBytes, so a row
// that fills all 20 bytes with no terminator still reads as a 20-character name.
char g_ConnectionNames[connfrm::kNames][connfrm::kNameBytes] = {};
// The edit field uses only 10 of these 12 bytes, and PickRow writes at most 11 characters plus a
// terminator, so every write stays inside the buffer.
char g_ChosenNameBuffer[connfrm::kChosenBytes] = {};

namespace {
using namespace connfrm;

constexpr uint16_t kButtonStyle = 0x8050;
constexpr uint16_t kRowStyle = 0x8800;
constexpr uint16_t kLabelStyle = 0x8010;
// Plain texts use 250 while their sheet holds the focus and 16 while it does not; FocusHere
// decides which.
constexpr uint8_t kPlainColour = 250;
constexpr uint8_t kPlainColourAway = 16;
// The lit button in the lamp's brightest colour: the dark 30 would vanish
// on the frames' dark ground, where the plain texts read.
constexpr uint8_t kHighColour = 240;
constexpr uint8_t kHighColourAway = 18;
// Bevel draws the top and left lines in the light colour and the right and bottom lines in the
// dark one, which makes the area look raised.
constexpr uint8_t kBevelLight = 249;
constexpr uint8_t kBevelDark = 28;
constexpr uint8_t kOkHighlight = 240;
// The scroll parts' glyphs: back arrow, thumb, forward arrow; plain and
// highlighted, drawn this far into their parts.
constexpr int32_t kBackGlyph[2] = {76, 81};
// Index 0 is the plain glyph and index 1 the highlighted one; DrawPartIn indexes these arrays with
// its high argument.
constexpr int32_t kThumbGlyph[2] = {75, 80};
constexpr int32_t kForwardGlyph[2] = {71, 74};
using uitools::kBarGlyphX;
using uitools::kBarGlyphY;
// The bevel's right and bottom lines lie at x+w and y+h, just outside the part. A redraw of the
// picture behind a page area is widened by this much so it also covers those lines.
constexpr int32_t kPictureOverlap = 39;

// MakeFrame copies this rectangle into the sheet's own x, y, w and h.
struct Rect {
    int16_t x, y, w, h;
};

// A text button of a frame.
struct ConnButton : UiElement {
    using UiElement::UiElement;
    // DrawButtonIn prints this text number in the button's place.
    uint16_t text = 0;
};

// Draw routines choose their "here" colour only when this sheet is the one holding the focus.
bool FocusHere(Sheet* sheet) { return FocusSheet == sheet; }
// Every text drawer returns at once without a window or a text manager, so a frame can be drawn
// before either exists.
bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

// The rectangle is passed as {x, width, y, height}. The frame's own window is then aligned at the
// start corner of that area.
void OpenWindow(Window& own, Window* parent, VirtualPoint position, VirtualPoint size) {
    Window area;
    area.InitRect(*parent, {position.x, size.x, position.y, size.y}, 1);
    own.InitAligned(area, kAlignStart, kAlignStart, 1);
}

// The frame's window points at its own member, so the window lives exactly as long as the frame.
template <class F>
F* MakeFrame(VirtualPoint position, Window* parent, VirtualPoint size, int16_t picture, const Rect& rect) {
    auto* f = new F;
    OpenWindow(f->own, parent, position, size);
    f->window = &f->own;
    f->backgroundPicture = picture;
    f->x = rect.x;
    f->y = rect.y;
    f->w = rect.w;
    f->h = rect.h;
    return f;
}

// The focused button is ringed in its lit colour, a pixel inside its place
// (the buttons stand edge to edge); the plain one restores its ground,
// which takes the ring away.
int32_t DrawButtonIn(Sheet* sheet, UiElement* e, uint8_t here, uint8_t away) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    // Only the highlighted variant draws the ring, and only while focused. The plain variant's
    // RestoreBackground erases it when the focus moves on.
    if (here == kHighColour && FocusHere(sheet)) DrawFocusFrame(sheet, e, kHighColour, 1);
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(FocusHere(sheet) ? here : away);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<ConnButton*>(e)->text, end, w, {e->x, e->y}, {e->w, e->h},
                               kButtonStyle);
    return 0;
}
int32_t DrawButton(Sheet* sheet, UiElement* e) { return DrawButtonIn(sheet, e, kPlainColour, kPlainColourAway); }
int32_t DrawButtonHigh(Sheet* sheet, UiElement* e) { return DrawButtonIn(sheet, e, kHighColour, kHighColourAway); }

// Exactly one button per frame passes first=true and becomes the initial focus. Any Back button is
// also bound to Escape.
void AddButton(Sheet* sheet, const Rect& r, uint16_t text, ElementHandler press, bool first) {
    auto* b = new ConnButton(r.x, r.y, r.w, r.h);
    b->text = text;
    b->SetDraw(DrawButton)->SetDrawHighlighted(DrawButtonHigh)->SetPress(press);
    sheet->AddElement(first ? forms::kAddInitialFocus : forms::kAddFocusable, b);
    if (text == kBackText) PressOnEscape(sheet, b);
}

// The cast is valid only for sheets built by the ConnectionFrame factories below.
ConnectionFrame* Frame(Sheet* sheet) { return static_cast<ConnectionFrame*>(sheet); }

// The raised edge around a field or a page area.
void Bevel(Window& w, const UiElement* e) {
    const int32_t x = e->x, y = e->y, r = e->x + e->w, b = e->y + e->h;
    w.SetColour(kBevelLight);
    w.DrawLine(x, y, r, y);
    w.DrawLine(x, y, x, b);
    w.SetColour(kBevelDark);
    w.DrawLine(r, y, r, b);
    w.DrawLine(x, b, r, b);
}

// --- The kind frame ------------------------------------------------------------------------

int32_t KindBack(Sheet* sheet, UiElement*) {
    // The kind frame closes without writing its opener's byte.
    sheet->Close(kRedrawParent);
    return 0;
}

// When the kind is offered, the child opens and closes this frame with its outcome. Otherwise a
// notice box appears, and closing it closes this frame too, leaving the opener's byte untouched.
void OfferKind(Sheet* sheet, bool offered, Sheet* (*factory)(VirtualPoint, Window*, uint8_t*)) {
    ConnectionFrame* f = Frame(sheet);
    if (offered) {
        f->OpenChild(factory, kChildPlace);
        return;
    }
    // The callback is set before the child exists, so the notice box's closing always finds it.
    f->OnChildClosed = static_cast<SheetRoutine>(&ConnectionFrame::CloseQuietly);
    f->ChildSheet(CreateNoticeBox(kBoxPlace, g_ScreenRecord));
}

int32_t FirstKind(Sheet* sheet, UiElement*) {
    CommsObject& comms = Comms();
    // The && short-circuits, so SelectFirstKind runs only when firstKind is nonzero.
    OfferKind(sheet, comms.firstKind != 0 && comms.SelectFirstKind(), NewConnectionChoiceFrame);
    return 0;
}

int32_t SecondKind(Sheet* sheet, UiElement*) {
    CommsObject& comms = Comms();
    OfferKind(sheet, comms.secondKind != 0 && comms.SelectSecondKind(), NewConnectionListFrame);
    return 0;
}

// --- The choice and list frames -------------------------------------------------------------

int32_t ChainBack(Sheet* sheet, UiElement*) {
    // Any pending connection is cancelled before kBack goes up the chain, so the kind frame's
    // parent sees a clean back-out.
    Comms().CancelConnection();
    sheet->Redraw(kRedrawWhole, nullptr);
    *Frame(sheet)->opener = kBack;
    sheet->Close(kRedrawParent);
    return 0;
}

// All four choice handlers end here. The name frame's outcome then closes this frame through
// CloseOnResult.
void OpenNameFrame(Sheet* sheet) { Frame(sheet)->OpenChild(NewPlayerNameFrame, kNameFramePlace); }

int32_t ChooseFirst(Sheet* sheet, UiElement*) {
    Comms().ChooseFirst();
    OpenNameFrame(sheet);
    return 0;
}
int32_t ChooseSecond(Sheet* sheet, UiElement*) {
    Comms().ChooseSecond();
    OpenNameFrame(sheet);
    return 0;
}
int32_t ListChooseFirst(Sheet* sheet, UiElement*) {
    Comms().ListChooseFirst();
    OpenNameFrame(sheet);
    return 0;
}
int32_t ListChooseSecond(Sheet* sheet, UiElement*) {
    Comms().ListChooseSecond();
    OpenNameFrame(sheet);
    return 0;
}

// A name of the table as far as its room allows.
std::string EntryName(int entry) {
    if (entry < 0 || entry >= kNames) return {};
    return std::string(g_ConnectionNames[entry], strnlen(g_ConnectionNames[entry], kNameBytes));
}

int32_t DrawRowIn(Sheet* sheet, UiElement* row, uint8_t here, uint8_t away) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, row);
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(FocusHere(sheet) ? here : away);
    VirtualPoint end{0, 0};
    // Entry 0 holds the preset name, so row index k shows entry k+1. Row 0 shows entry 1, and row
    // 49 asks for entry 50, which is out of range and prints empty.
    const std::string name = EntryName(static_cast<ListRow*>(row)->index + 1);
    g_TextManager->Print(end, w, {row->x, row->y}, {row->w, row->h}, kRowStyle,
                         g_TextManager->StringText(name.c_str()));
    return 0;
}
int32_t DrawRow(Sheet* sheet, UiElement* row) { return DrawRowIn(sheet, row, kPlainColour, kPlainColourAway); }
int32_t DrawRowHigh(Sheet* sheet, UiElement* row) { return DrawRowIn(sheet, row, kHighColour, kHighColourAway); }

int32_t PickRow(Sheet* sheet, UiElement* row) {
    const std::string name = EntryName(static_cast<ListRow*>(row)->index + 1);
    // A 15-character name keeps its first 11 characters, with the terminator at byte 11 of the
    // 12-byte buffer.
    const size_t n = std::min<size_t>(name.size(), kPickCharacters);
    std::memcpy(g_ChosenNameBuffer, name.data(), n);
    g_ChosenNameBuffer[n] = 0;
    // Only the name field is redrawn so it shows the pick; the list stays as it is.
    sheet->Redraw(kRedrawPlain, static_cast<ConnectionListFrame*>(sheet)->nameField);
    return 0;
}

int32_t DrawChosenName(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(FocusHere(sheet) ? kPlainColour : kPlainColourAway);
    VirtualPoint end{0, 0};
    const std::string name(g_ChosenNameBuffer, strnlen(g_ChosenNameBuffer, kChosenBytes));
    g_TextManager->Print(end, w, {e->x, e->y}, {e->w, e->h}, kButtonStyle, g_TextManager->StringText(name.c_str()));
    // The bevel is drawn after the text so the text cannot cover the edge.
    Bevel(w, e);
    return 0;
}

// Parts 0, 2 and 4 are the back arrow, thumb and forward arrow, drawn as a single glyph each. Any
// other element (the page areas, or the list itself) gets the picture restored under it and a
// bevel.
void DrawPartIn(Sheet* sheet, UiElement* e, int high) {
    if (sheet->window == nullptr) return;
    auto* f = static_cast<ConnectionListFrame*>(sheet);
    Window& w = *sheet->window;
    const ScrollList& list = f->list;
    if (e == list.parts[0] || e == list.parts[2] || e == list.parts[4]) {
        const int32_t* glyph = e == list.parts[0] ? kBackGlyph : e == list.parts[2] ? kThumbGlyph : kForwardGlyph;
        w.DrawMouseChar(e->x + kBarGlyphX, e->y + kBarGlyphY, glyph[high]);
        return;
    }
    // A page area drawn alone gets the frame's picture back under it first.
    if (sheet->RedrawState() == 0) {
        Window area;
        // The rectangle order is {x, width, y, height}, as in OpenWindow.
        area.InitRect(w, {e->x, e->w + kPictureOverlap, e->y, e->h + kPictureOverlap}, 1);
        area.DrawPicture(static_cast<uint16_t>(sheet->backgroundPicture));
    }
    Bevel(w, e);
}
int32_t DrawPart(Sheet* sheet, UiElement* e) {
    DrawPartIn(sheet, e, 0);
    return 0;
}
int32_t DrawPartHigh(Sheet* sheet, UiElement* e) {
    DrawPartIn(sheet, e, 1);
    return 0;
}

// --- The player name frame ------------------------------------------------------------------

int32_t DrawLabel(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(kPlainColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(kNameLabelText, end, w, {e->x, e->y}, {e->w, e->h}, kLabelStyle);
    return 0;
}

// The field holds up to kNameTextBytes characters, and strnlen keeps the read inside it even
// without a terminator.
int32_t DrawTypedName(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(kHighColour);
    RestoreBackground(sheet, e);
    auto* f = static_cast<PlayerNameFrame*>(sheet);
    VirtualPoint end{0, 0};
    const std::string name(f->name, strnlen(f->name, kNameTextBytes));
    g_TextManager->Print(end, w, {e->x, e->y}, {e->w, e->h}, kLabelStyle, g_TextManager->StringText(name.c_str()));
    return 0;
}

// The name field in focus: its text within a frame of the text's colour,
// just inside the field (the dark focus frame of the buttons would not show
// on the frame's dark picture).
int32_t DrawTypedNameHigh(Sheet* sheet, UiElement* e) {
    DrawTypedName(sheet, e);
    Window* w = sheet->window;
    // A zero or negative scale would make the inner rectangle as large as the field or larger, so
    // no frame is drawn then. With a scaleX of 40, for example, a width of 8000 becomes 7960.
    if (w == nullptr || w->scaleX <= 0 || w->scaleY <= 0) return 0;
    UiElement inside(e->x, e->y, static_cast<int16_t>(e->w - w->scaleX), static_cast<int16_t>(e->h - w->scaleY));
    FrameElement(sheet, &inside, kHighColour);
    return 0;
}

// The OK and Cancel plates share this routine: background first, then the recolour, then the ramp,
// whose result is returned.
int32_t DrawOkHigh(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    RecolourElement(sheet, e, kOkHighlight);
    return HighlightRamp16(sheet, e);
}
}  // namespace

// --- Shared ---------------------------------------------------------------------------------

ConnectionFrame::~ConnectionFrame() { window = nullptr; }

// Any child result other than kDone, including a 0 left by a child that never wrote one, goes up
// as kBack.
void ConnectionFrame::CloseOnResult(Sheet*) {
    *opener = result == kDone ? kDone : kBack;
    Close(kRedrawParent);
}

void ConnectionFrame::CloseQuietly(Sheet*) { Close(kRedrawParent); }

// The child writes its outcome into this frame's result byte, which CloseOnResult reads. The
// callback is set before the child is created.
void ConnectionFrame::OpenChild(Sheet* (*factory)(VirtualPoint, Window*, uint8_t*), VirtualPoint position) {
    Redraw(kRedrawWhole, nullptr);
    OnChildClosed = static_cast<SheetRoutine>(&ConnectionFrame::CloseOnResult);
    ChildSheet(factory(position, g_ScreenRecord, &result));
}

// --- Factories ------------------------------------------------------------------------------

Sheet* NewConnectionKindFrame(VirtualPoint position, Window* parent, uint8_t* opener) {
    // The sheet spans the full screen width from the given y down to the screen's bottom edge.
    const Rect rect = {0, static_cast<int16_t>(position.y), forms::kScreenWidth,
                       static_cast<int16_t>(forms::kScreenHeight - position.y)};
    auto* f = MakeFrame<ConnectionKindFrame>(position, parent, {8000, 4000}, kKindPicture, rect);
    f->opener = opener;
    AddButton(f, {0, 800, 8000, 800}, kFirstKindText, FirstKind, true);
    AddButton(f, {0, 1600, 8000, 800}, kSecondKindText, SecondKind, false);
    AddButton(f, {0, 2400, 8000, 800}, kBackText, KindBack, false);
    return f;
}

Sheet* NewConnectionChoiceFrame(VirtualPoint position, Window* parent, uint8_t* opener) {
    const Rect rect = {-8000, 0, forms::kScreenWidth, forms::kScreenHeight};
    auto* f = MakeFrame<ConnectionChoiceFrame>(position, parent, {3800, 3040}, kChoicePicture, rect);
    f->opener = opener;
    AddButton(f, {0, 320, 3800, 800}, kFirstChoiceText, ChooseFirst, true);
    AddButton(f, {0, 1120, 3800, 800}, kSecondChoiceText, ChooseSecond, false);
    AddButton(f, {0, 1920, 3800, 800}, kBackText, ChainBack, false);
    return f;
}

Sheet* NewConnectionListFrame(VirtualPoint position, Window* parent, uint8_t* opener) {
    // The pointers are set before the rows are cleared. The chosen buffer is then copied from the
    // cleared row 0, so it starts blank.
    for (int i = 0; i < kNames; ++i) g_ConnectionNameTable[i] = g_ConnectionNames[i];
    std::memset(g_ConnectionNames, 0, sizeof g_ConnectionNames);
    std::memcpy(g_ChosenNameBuffer, g_ConnectionNames[0], kChosenBytes);

    const Rect rect = {-8000, 0, forms::kScreenWidth, forms::kScreenHeight};
    auto* f = MakeFrame<ConnectionListFrame>(position, parent, {9600, 9600}, kListPicture, rect);
    f->opener = opener;
    AddButton(f, {0, 800, 9600, 800}, kListFirstText, ListChooseFirst, true);
    AddButton(f, {0, 1600, 9600, 800}, kListSecondText, ListChooseSecond, false);
    // This element's draw routine runs every pass, so Update polls the communications object for
    // names while the frame is open.
    auto* update = new UiElement(0, 1600, 9600, 800);
    f->AddElement(forms::kAddDrawn | forms::kAddEveryPass, update->SetDraw(ConnectionListFrame::Update));
    AddButton(f, {0, 2400, 9600, 800}, kBackText, ChainBack, false);

    auto* field = new EditField;
    EditField::Create(field, 480, 4000, 8000, 880);
    // The field may edit 10 bytes of the 12-byte buffer.
    field->SetBuffer(g_ChosenNameBuffer, kChosenFieldSize);
    field->SetDraw(DrawChosenName)->SetDrawHighlighted(DrawChosenName);
    f->AddElement(forms::kAddDrawn, field);
    f->nameField = field;

    ScrollList& list = f->list;
    list.InitTemplate();
    // Rows are 720 apart going down, starting at y 5040.
    list.SetRect(480, 5040, 8000, 720)->SetRowStep(0, 720);
    list.SetDraw(DrawRow)->SetDrawHighlighted(DrawRowHigh)->SetPress(PickRow);
    // Seven row items are built over the name table, six of them visible.
    list.Build(f, kBuiltItems, g_ConnectionNameTable, kVisibleRows, 0, 0);
    // Before the first poll the list counts a full page of six, so the bar starts on a complete
    // page.
    list.count = kVisibleRows;
    list.SetDraw(DrawPart)->SetDrawHighlighted(DrawPartHigh);
    // Missing scroll parts are skipped, and every present part gets the frame's part drawers.
    for (ScrollPart* part : list.parts)
        if (part != nullptr) part->SetDraw(DrawPart)->SetDrawHighlighted(DrawPartHigh);
    return f;
}

// The rows that Build allocated are released with the frame.
ConnectionListFrame::~ConnectionListFrame() { list.FreeRows(); }

int32_t ConnectionListFrame::Update(Sheet* sheet, UiElement*) {
    auto* f = static_cast<ConnectionListFrame*>(sheet);
    int32_t count = 0, changed = 0;
    Comms().PollConnectionNames(g_ConnectionNameTable, &count, &changed);
    // Nothing is redrawn until the communications object reports a change.
    if (changed == 0) return 0;
    // The list shows entries 1 to count of a table of 50.
    count = std::clamp(count, 0, kMostNames);
    ScrollList& list = f->list;
    // The count is at least one page. For example, a count of 3 gives 6, and a count of 80 is
    // first clamped to 49.
    list.count = static_cast<int16_t>(std::max<int32_t>(count, kVisibleRows));
    for (int k = 0; k < list.rows; ++k) {
        // Rows fill in reverse order: the last slot of rowArray shows item first+0, and each
        // redrawn row shows its new entry.
        ListRow* row = list.rowArray[list.rows - 1 - k];
        row->index = static_cast<int16_t>(list.first + k);
        sheet->Redraw(kRedrawElement, row);
    }
    list.UpdateBar(sheet);
    return 0;
}

Sheet* NewPlayerNameFrame(VirtualPoint position, Window* parent, uint8_t* opener) {
    const Rect rect = {0, 0, forms::kScreenWidth, forms::kScreenHeight};
    auto* f = MakeFrame<PlayerNameFrame>(position, parent, {12080, 5520}, kNamePicture, rect);
    f->opener = opener;
    f->name[0] = 0;
    f->InitCommands(0);
    // The blank command is bound to a handler that does nothing.
    f->SetCommand(kCommandBlank, CommandNothing, 0);

    auto* label = new UiElement(400, 400, 8000, 1600);
    f->AddElement(forms::kAddDrawn, label->SetDraw(DrawLabel));
    auto* field = new EditField;
    EditField::Create(field, 400, 2160, 8000, 960);
    field->SetBuffer(f->name, kNameFieldSize);
    field->SetDraw(DrawTypedName)->SetDrawHighlighted(DrawTypedNameHigh);
    f->AddElement(forms::kAddFocusable, field);
    f->nameField = field;
    auto* ok = new UiElement(10200, 1960, 1680, 1480);
    ok->SetPress(PlayerNameFrame::Ok)->SetDraw(RestoreBackground)->SetDrawHighlighted(DrawOkHigh);
    // OK takes the initial focus, but BeginEdit below still puts the typing into the name field.
    AddPlateLabel(f, f->AddElement(forms::kAddInitialFocus, ok), uitools::kOkLabel);
    auto* cancel = new UiElement(10200, 3760, 1680, 1280);
    cancel->SetPress(PlayerNameFrame::Cancel)->SetDraw(RestoreBackground)->SetDrawHighlighted(DrawOkHigh);
    AddPlateLabel(f, f->AddElement(forms::kAddFocusable, cancel), uitools::kCancelLabel);

    EditField::BeginEdit(f, field);
    return f;
}

PlayerNameFrame::~PlayerNameFrame() { window = nullptr; }

void StorePlayerName(char* slotName, const char* typed) {
    // At most 19 characters are kept, so the terminator written at slotName[n] falls at index 19
    // or below.
    const size_t n = strnlen(typed, kNameTextBytes - 1);
    const bool spaced = std::memchr(typed, ' ', std::min<size_t>(n, kSpaceCheck)) != nullptr;
    std::memcpy(slotName, typed, n);
    // A 15-character name with no space among its first 12 has its 13th character replaced by a
    // space. The length stays 15.
    if (!spaced && n > kSpaceCheck) slotName[kSpaceCheck] = ' ';
    slotName[n] = 0;
}

int32_t PlayerNameFrame::Ok(Sheet* sheet, UiElement*) {
    auto* f = static_cast<PlayerNameFrame*>(sheet);
    // The campaign counter is set to 1 before the connection is tried, whatever the result.
    g_Career.live.SetI16(career::kCampaignCounter, 1);
    // Editing ends first so f->name holds the final typed text.
    EditField::EndEdit(sheet, f->nameField);
    char* slotName = g_PlayerTable.slots[0].name;
    StorePlayerName(slotName, f->name);
    // Zero means connected. Any other code is shown in a result box, and closing that box cancels
    // the connection and sends kBack up.
    const int32_t r = Comms().Connect(slotName, g_ChosenNameBuffer, &g_PlayerTable);
    if (r == 0) {
        *f->opener = kDone;
        sheet->Close(kRedrawParent);
        return 0;
    }
    f->OnChildClosed = static_cast<SheetRoutine>(&PlayerNameFrame::OnResultClosed);
    f->ChildSheet(CreateResultBox(kBoxPlace, g_ScreenRecord, static_cast<int16_t>(r)));
    return 0;
}

void PlayerNameFrame::OnResultClosed(Sheet*) {
    // The failed connection is cancelled before kBack goes to the opener.
    Comms().CancelConnection();
    *opener = kBack;
    Close(kRedrawParent);
}

int32_t PlayerNameFrame::Cancel(Sheet* sheet, UiElement*) {
    auto* f = static_cast<PlayerNameFrame*>(sheet);
    *f->opener = kBack;
    // kBack is written before the close, so the opener reads it when its CloseOnResult runs.
    Comms().CancelPlayerName();
    sheet->Close(kRedrawParent);
    return 0;
}
