// The sheet framework: the sheet tree, the frame loop, elements, drawing and
// input dispatch.
#include "ui/forms.h"

#include <algorithm>
#include <vector>

#include "H/codes.h"
#include "H/stablesort.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "hardware/miles.h"
#include "input/analpub.h"
#include "text/textref.h"
#include "graphics/picture.h"
#include "ui/controls.h"

namespace {
constexpr char kWhere[] = "C:ui\\forms.cpp";
constexpr int kLineChildTaken = 373;
constexpr int kLineNoChildren = 397;
constexpr int kLineGrandNoChildren = 426;

constexpr int kKeyEntrySize = 4;
constexpr int kPaletteBytes = 768;
constexpr uint8_t kLastEntryKind = 5;
constexpr int kCharRowLength = 54;
constexpr int32_t kLeastRowHeight = 1200;   // virtual units: 30 pixels of a 640 x 480 screen
constexpr uint8_t kBackslashKey = 0x56;     // the second backslash key of some keyboards
constexpr uint8_t kBackslashMain = 0x2B;
// Row of the key-to-character table by the highest modifier bit held.
constexpr int kRowOfModifierBit[8] = {0, 1, 4, 5, 6, 7, 2, 3};

PointerState g_pointer;

Window* WindowOf(const Sheet* sheet) { return sheet != nullptr ? sheet->window : nullptr; }

KeyEventSink& Sink() { return g_KeyboardHandler->Sink(); }

void PointerPosition(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (g_KeyboardHandler == nullptr) return;
    int16_t point[2];
    CopyPoint(point, g_KeyboardHandler->PointerPosition());
    *x = point[0];
    *y = point[1];
}

bool HasFocusable(const Sheet* sheet) { return sheet != nullptr && sheet->focusList != nullptr; }

void DeleteElements(UiElement* list) {
    while (list != nullptr) {
        UiElement* next = list->firstLink;
        delete list;
        list = next;
    }
}

// The sheet whose next sibling is `sheet`.
Sheet* Predecessor(Sheet* sheet) {
    Sheet* p = sheet;
    while (p->nextSibling != sheet) p = p->nextSibling;
    return p;
}

Sheet* DeepestFirst(Sheet* sheet) {
    while (sheet->firstChild != nullptr) sheet = sheet->firstChild;
    return sheet;
}

// The one place a refused sheet goes: the framework takes one new sheet a
// frame, and a sheet it does not take is deleted here, so no caller keeps
// or leaks it.
bool QueueChild(Sheet* parent, Sheet* sheet) {
    if (PendingChild != nullptr) {
        delete sheet;
        return false;
    }
    PendingChild = sheet;
    PendingParent = parent;
    return true;
}

// The box that holds the screen while it stands, the colours it found, the
// frame timer's state it stopped, and the whole drawing owed when it has
// gone.
struct ScreenHold {
    Sheet* box = nullptr;
    uint8_t paused = 0;
    uint8_t accelerated = 0;
    bool drawAgain = false;
    bool colours = false;
    uint8_t palette[kPaletteBytes] = {};
    Sheet* front = nullptr;   // drawn once more after the rest, page by page
    uint8_t frontPages = 0;
};
ScreenHold g_hold;

// The world's clock stands with the screen (a flight under the box, or
// under the map that accelerates it, goes on when the box goes).
void HoldScreen(Sheet* box, ScreenRecord* screen) {
    g_hold = ScreenHold{};
    g_hold.box = box;
    g_hold.paused = g_FrameTimer.pauseFlag;
    g_hold.accelerated = g_FrameTimer.accelerateFlag;
    g_FrameTimer.pauseFlag = 1;
    g_FrameTimer.accelerateFlag = 0;
    if (screen != nullptr && screen->Palette != nullptr) {
        std::copy(screen->Palette, screen->Palette + kPaletteBytes, g_hold.palette);
        g_hold.colours = true;
    }
}

void DeletePendingChildOf(Sheet* sheet) {
    if (sheet != PendingParent) return;
    Sheet* child = PendingChild;
    PendingChild = nullptr;
    PendingParent = nullptr;
    delete child;
}
}  // namespace

Sheet* TopSheet = nullptr;
Sheet* FocusSheet = nullptr;
Sheet* PendingChild = nullptr;
Sheet* PendingParent = nullptr;
Sheet* PendingClose = nullptr;
uint8_t SheetPhase = 0;
SheetFactory PendingRootFactory = nullptr;
FileBlock* DefaultKeyTable = nullptr;
FileBlock* KeyCharTable = nullptr;
bool PointerToFocus = true;

const CommandEntry kDefaultCommands[forms::kCommandCount] = {
    {0, nullptr},                 {0, CommandPress},          {0, CommandRelease},
    {0, CommandNothing},          {0, CommandPreviousElement}, {0, CommandNextElement},
    {0, CommandNextSheet},        {0, CommandPreviousSheet},  {0, CommandNothing},
    {0, CommandMouseDown},        {0, CommandMouseUp},        {0, CommandScreenShot},
    {0, CommandReleaseCapture},   {0, nullptr},               {0, nullptr},
    {0, nullptr},                 {0, nullptr},               {0, nullptr},
    {0, nullptr},                 {0, nullptr},               {0, nullptr},
    {0, CommandPreviousElement},  {0, CommandNextElement},    {0, nullptr},
    {0, nullptr},                 {0, nullptr},               {0, nullptr},
    {0, CommandCapturedPress},    {0, CommandPreviousElement}, {0, CommandNextElement},
    {0, CommandRelease},          {0, nullptr},               {0, CommandPress},
    {0, nullptr},
};

// --- Elements ------------------------------------------------------------------------

UiElement::UiElement()
    : Draw(DefaultHandler), DrawHighlighted(DefaultHandler), Press(DefaultHandler),
      Release(DefaultHandler), Focus(DefaultFocus), Unfocus(DefaultUnfocus) {}

UiElement::UiElement(int16_t x, int16_t y, int16_t w, int16_t h) : UiElement() {
    this->x = x;
    this->y = y;
    this->w = w;
    this->h = h;
}

void UiElement::InitDefault() { x = y = w = h = 0; }

int32_t UiElement::DefaultHandler(Sheet*, UiElement*) { return 0; }

int32_t UiElement::DefaultFocus(Sheet* sheet, UiElement* element) {
    sheet->Redraw(3, element);
    return 1;
}

int32_t UiElement::DefaultUnfocus(Sheet* sheet, UiElement* element) {
    sheet->Redraw(2, element);
    return 1;
}

// --- Sheets --------------------------------------------------------------------------

Sheet::Sheet() {
    if (DefaultKeyTable == nullptr) DefaultKeyTable = new FileBlock(forms::kDefaultKeyTableFile);
    if (KeyCharTable == nullptr) KeyCharTable = new FileBlock(forms::kKeyCharTableFile);
}

Sheet::~Sheet() {
    if (textPage != 0 && g_TextManager != nullptr) g_TextManager->FreePermPage(&textPage);
    delete[] commandTable;
    commandTable = nullptr;
    delete keyTable;
    keyTable = nullptr;
    DeleteElements(drawnList);
    DeleteElements(ownedList);
    drawnList = ownedList = focusList = extraList = current = captured = nullptr;
    if (TopSheet != nullptr && InTree(this, TopSheet)) {
        Unlink();
        if (firstChild != nullptr) Notify(firstChild, &Sheet::OnParentClosed);
        if (nextSibling != nullptr && nextSibling != this) Notify(nextSibling, &Sheet::OnSiblingClosed);
        if (parent != nullptr) Notify(parent, closesQuietly ? nullptr : &Sheet::OnChildClosed);
    }
    if (FocusSheet == this) FocusSheet = nullptr;
    if (g_hold.box == this) {
        g_hold.box = nullptr;
        g_hold.drawAgain = true;
        g_FrameTimer.pauseFlag = g_hold.paused;
        g_FrameTimer.accelerateFlag = g_hold.accelerated;
    }
    if (g_hold.front == this) g_hold.front = nullptr;
}

// Takes this sheet out of its ring; its children stand in its place.
void Sheet::Unlink() {
    Sheet*& anchor = parent != nullptr ? parent->firstChild : TopSheet;
    Sheet* predecessor = Predecessor(this);
    bool alone = nextSibling == this;
    if (firstChild != nullptr) {
        Sheet* c = firstChild;
        Sheet* lastChild = Predecessor(firstChild);
        do {
            c->parent = parent;
            c = c->nextSibling;
        } while (c != firstChild);
        anchor = firstChild;
        if (!alone) {
            predecessor->nextSibling = firstChild;
            lastChild->nextSibling = nextSibling;
        }
    } else if (alone) {
        anchor = nullptr;
    } else {
        anchor = nextSibling;
        predecessor->nextSibling = nextSibling;
    }
}

void Sheet::Notify(Sheet* neighbour, SheetRoutine Sheet::*slot) {
    if (TopSheet == nullptr || !InTree(neighbour, TopSheet)) return;
    if (FocusSheet == this && HasFocusable(neighbour)) {
        // The sheet the focus comes back to shows it again: taking it had
        // drawn its element plain.
        FocusSheet = neighbour;
        if (neighbour->window != nullptr && neighbour->current != nullptr)
            neighbour->current->Focus(neighbour, neighbour->current);
    }
    if (slot == nullptr) return;
    SheetRoutine routine = neighbour->*slot;
    if (routine != nullptr) (neighbour->*routine)(this);
}

bool Sheet::InTree(const Sheet* target, const Sheet* start) {
    if (start == nullptr) return false;
    if (start == target) return true;
    const Sheet* s = start;
    do {
        if (s == target) return true;
        if (s->firstChild != nullptr && InTree(target, s->firstChild)) return true;
        s = s->nextSibling;
    } while (s != nullptr && s != start);
    return false;
}

bool Sheet::ChildSheet(Sheet* sheet) {
    if (firstChild != nullptr) FatalLine(kWhere, kLineChildTaken);
    return QueueChild(this, sheet);
}

bool Sheet::NextChildSheet(Sheet* sheet) {
    if (firstChild == nullptr) FatalLine(kWhere, kLineNoChildren);
    return QueueChild(DeepestFirst(this)->parent, sheet);
}

bool Sheet::GrandChild(Sheet* sheet) {
    if (firstChild == nullptr) FatalLine(kWhere, kLineGrandNoChildren);
    return QueueChild(DeepestFirst(firstChild), sheet);
}

bool Sheet::SiblingSheet(Sheet* sheet) { return QueueChild(parent, sheet); }

namespace {
bool RequestDeletion(Sheet* sheet) {
    if (SheetPhase == 1) {
        DeletePendingChildOf(sheet);
        delete sheet;
        return true;
    }
    if (PendingClose != nullptr) return false;
    PendingClose = sheet;
    return true;
}
}  // namespace

bool Sheet::Close(int32_t redrawCode) {
    Redraw(redrawCode, nullptr);
    return RequestDeletion(this);
}

bool Sheet::SwitchRoot(SheetFactory factory) {
    if (PendingRootFactory != nullptr) return false;
    PendingRootFactory = factory;
    return RequestDeletion(this);
}

uint8_t Sheet::PageMark() const { return window != nullptr ? window->PageCount & 7 : 0; }

void Sheet::Activate(ScreenRecord* screen) {
    if (window == nullptr) window = static_cast<Window*>(screen);
    redrawState = static_cast<uint16_t>((redrawState & ~7u) | PageMark());
    if (current == nullptr) current = focusList;
    if (current != nullptr) current->Focus(this, current);
}

namespace {
// The focus goes to a new sheet: the element that had it is drawn plain
// again (no ring left on a sheet that has lost the keys).
void TakeFocus(Sheet* sheet) {
    Sheet* from = FocusSheet;
    FocusSheet = sheet;
    if (from != nullptr && from != sheet && from->current != nullptr) from->current->Unfocus(from, from->current);
}
}  // namespace

void AttachSheet(Sheet* parent, Sheet* sheet, ScreenRecord* screen) {
    if (parent != nullptr) {
        if (sheet->window == nullptr) sheet->window = parent->window;
        Sheet* first = parent->firstChild;
        if (first != nullptr) {
            sheet->nextSibling = first->nextSibling;
            first->nextSibling = sheet;
            if (HasFocusable(sheet) && FocusSheet == first) TakeFocus(sheet);
        } else {
            sheet->nextSibling = sheet;
        }
        parent->firstChild = sheet;
        sheet->parent = parent;
        if (sheet->holdsScreen) HoldScreen(sheet, screen);
        if (HasFocusable(sheet) && (FocusSheet == parent || FocusSheet == nullptr)) TakeFocus(sheet);
    } else {
        sheet->parent = nullptr;
        if (TopSheet != nullptr) {
            sheet->nextSibling = TopSheet->nextSibling;
            TopSheet->nextSibling = sheet;
        } else {
            sheet->nextSibling = sheet;
            TopSheet = sheet;
        }
        FocusSheet = sheet;
    }
    sheet->Activate(screen);
}

Sheet* NoNextSheet() { return nullptr; }

void ProcessPendingSheets(ScreenRecord* screen) {
    SheetPhase = 1;
    if (PendingClose != nullptr) {
        Sheet* closing = PendingClose;
        DeletePendingChildOf(closing);
        delete closing;
        PendingClose = nullptr;
    }
    SheetPhase = 2;
    // With no factory recorded the tree stays empty and the loop ends.
    if (TopSheet == nullptr && PendingRootFactory != nullptr) {
        SheetFactory factory = PendingRootFactory;
        PendingRootFactory = nullptr;
        Sheet* root = factory();
        TopSheet = FocusSheet = root;
        if (root != nullptr) {
            root->parent = nullptr;
            root->nextSibling = root;
            root->Activate(screen);
        }
    }
    if (PendingChild != nullptr) {
        Sheet* parent = PendingParent;
        Sheet* child = PendingChild;
        PendingChild = PendingParent = nullptr;
        AttachSheet(parent, child, screen);
    }
    SheetPhase = 0;
}

void DeleteAllSheets() {
    Sheet* child = PendingChild;
    Sheet* closing = PendingClose;
    PendingChild = PendingParent = PendingClose = nullptr;
    PendingRootFactory = nullptr;
    delete child;
    if (closing != nullptr && !Sheet::InTree(closing, TopSheet)) delete closing;
    const uint8_t phase = SheetPhase;
    SheetPhase = 1;   // what the sheets close on their way goes at once
    while (TopSheet != nullptr) delete TopSheet;
    delete PendingChild;   // one a close handler asked for on the way
    PendingChild = PendingParent = PendingClose = nullptr;
    PendingRootFactory = nullptr;
    SheetPhase = phase;
}

FrameStep SheetFrameStep = nullptr;

bool RunSheetFrame(ScreenRecord* screen) {
    ProcessPendingSheets(screen);
    if (SheetFrameStep != nullptr) SheetFrameStep();
    g_SoundManager.Update();
    DrawSheets();
    DispatchInput();
    screen->Present();
    g_FrameTimer.NextFrame();
    g_FileManager.fileOpenedThisFrame = 0;
    ProcessPendingSheets(screen);
    return TopSheet != nullptr;
}

// --- Elements of a sheet -------------------------------------------------------------

UiElement* Sheet::AddElement(uint8_t addFlags, UiElement* element) {
    using namespace forms;
    if (addFlags & kAddInitialFocus) addFlags |= kAddFocusable;
    if (addFlags & (kAddFocusable | kAddEveryPass)) addFlags |= kAddDrawn;
    if (!(addFlags & (kAddDrawn | kAddFocusable))) addFlags |= kAddOwned;
    if (addFlags & kAddDrawn) {
        element->firstLink = nullptr;
        UiElement** end = &drawnList;
        while (*end != nullptr) end = &(*end)->firstLink;
        *end = element;
    }
    if (addFlags & kAddFocusable) {
        element->secondLink = focusList;
        focusList = element;
    }
    if (addFlags & kAddExtra) {
        element->secondLink = extraList;
        extraList = element;
    }
    if (addFlags & kAddOwned) {
        element->firstLink = ownedList;
        ownedList = element;
    }
    if (addFlags & kAddInitialFocus) current = element;
    element->SetRedrawCount((addFlags & kAddEveryPass) ? kEveryPass : PageMark());
    return element;
}

namespace {
void Mark(Sheet* sheet, uint8_t mark) {
    if (sheet != nullptr) sheet->redrawState = static_cast<uint16_t>((sheet->redrawState & ~7u) | mark);
}
void MarkElement(UiElement* element, uint8_t mark) {
    if (element != nullptr && element->RedrawCount() != forms::kEveryPass) element->SetRedrawCount(mark);
}
}  // namespace

void Sheet::Redraw(int32_t code, UiElement* element) {
    if (code == 2 && element != nullptr) element->flags &= ~forms::kHighlightFlag;
    if (code == 3 && element != nullptr) element->flags |= forms::kHighlightFlag;
    if (code >= 1 && code <= 8 && window == nullptr) return;
    const uint8_t mark = PageMark();
    switch (code) {
    case 1:
    case 2:
    case 3:
        MarkElement(element, mark);
        break;
    case 4:
    case 5:
        Mark(this, mark);
        break;
    case 6: {
        Sheet* s = this;
        do {
            Mark(s, mark);
            s = s->nextSibling;
        } while (s != nullptr && s != this);
        break;
    }
    case 7:
        Mark(parent, mark);
        break;
    case 8:
        Mark(TopSheet, mark);
        break;
    case 9:
        Mark(this, forms::kEveryPass);
        break;
    case 10:
        Mark(parent, forms::kEveryPass);
        break;
    case 11:
        Mark(TopSheet, forms::kEveryPass);
        break;
    default:
        break;
    }
}

void Sheet::InitCommands(uint16_t keyTableFile) {
    if (keyTableFile != 0) {
        delete keyTable;
        keyTable = new FileBlock(keyTableFile);
    }
    if (commandTable == nullptr) commandTable = new CommandEntry[forms::kCommandCount];
    for (int i = 0; i < forms::kCommandCount; ++i) commandTable[i] = kDefaultCommands[i];
}

void Sheet::SetCommand(int code, CommandHandler handler, int32_t argument) {
    if (commandTable == nullptr || code < 0 || code >= forms::kCommandCount) return;
    commandTable[code] = {argument, handler};
}

const CommandEntry* Sheet::Commands() const { return commandTable != nullptr ? commandTable : kDefaultCommands; }

void Sheet::FocusElement(UiElement* element) {
    // Without a current element there is nothing to hand the focus from.
    if (current == nullptr || element == nullptr) return;
    element->Focus(this, element);
    current->Unfocus(this, current);
    current = element;
}

bool Sheet::ApplyElements() {
    bool ran = false;
    for (UiElement* e = drawnList; e != nullptr; e = e->firstLink) {
        if (!(e->flags & forms::kApplyFlag)) continue;
        ElementHandler apply = static_cast<ApplyElement*>(e)->apply;
        if (apply != nullptr) {
            apply(this, e);
            ran = true;
        }
    }
    return ran;
}

// --- Drawing -------------------------------------------------------------------------

void Sheet::DrawElement(UiElement* element) {
    uint8_t n = element->RedrawCount();
    if (n != 0 && n != forms::kEveryPass) element->SetRedrawCount(n - 1);
    if (element->flags & forms::kHighlightFlag) element->DrawHighlighted(this, element);
    else element->Draw(this, element);
}

void Sheet::DrawChanged() {
    for (UiElement* e = drawnList; e != nullptr; e = e->firstLink)
        if (e->RedrawCount() != 0) DrawElement(e);
}

void Sheet::DrawAll() {
    if (backgroundPicture != forms::kNoPicture && window != nullptr)
        window->DrawPicture(static_cast<uint16_t>(backgroundPicture));
    for (UiElement* e = drawnList; e != nullptr; e = e->firstLink) DrawElement(e);
}

namespace {
// One sheet of a ring, its children after it.
void DrawStep(Sheet* s) {
    switch (s->RedrawState()) {
    case 0:
        s->DrawChanged();
        if (s->firstChild != nullptr) s->firstChild->DrawRing();
        break;
    case forms::kEveryPass:
        if (s->firstChild != nullptr) s->firstChild->DrawRing();
        break;
    default:
        s->DrawAll();
        if (s->RedrawState() != forms::kEveryPass) Mark(s, s->RedrawState() - 1);
        if (s->firstChild != nullptr) s->firstChild->RedrawRing();
        break;
    }
}
}  // namespace

void Sheet::DrawRing() {
    Sheet* s = this;
    do {
        s = s->nextSibling;
        DrawStep(s);
    } while (s != this);
}

// A sheet that is not drawn (state 4) is passed by, but what stands over
// it is drawn again all the same: the display options over the options
// hub, which the flight's view under them hides.
void Sheet::RedrawRing() {
    Sheet* s = this;
    do {
        s = s->nextSibling;
        if (s->RedrawState() != forms::kEveryPass) {
            if (s->RedrawState() == 0) Mark(s, 1);
            s->DrawAll();
            Mark(s, s->RedrawState() - 1);
        }
        if (s->firstChild != nullptr) s->firstChild->RedrawRing();
    } while (s != this);
}

namespace {
// Every sheet of the ring that shows itself, and those under it, is drawn
// whole on each page.
void MarkShown(Sheet* ring) {
    Sheet* s = ring;
    do {
        if (s->RedrawState() != forms::kEveryPass) s->Redraw(kRedrawSheet, nullptr);
        if (s->firstChild != nullptr) MarkShown(s->firstChild);
        s = s->nextSibling;
    } while (s != nullptr && s != ring);
}

// The screen a box held: its colours back, and all of it drawn again.
void DrawAgainWhole() {
    g_hold.drawAgain = false;
    if (g_hold.colours && TopSheet->window != nullptr) TopSheet->window->StorePalette(g_hold.palette, kPaletteBytes);
    MarkShown(TopSheet);
    g_hold.front = FocusSheet;
    g_hold.frontPages = FocusSheet != nullptr ? FocusSheet->PageMark() : 0;
}

// Whether the sheet draws any of itself every frame (a flight's view, a
// map's live marker): such a sheet is drawn once a frame, never again.
bool DrawsEveryFrame(const Sheet* sheet) {
    for (const UiElement* e = sheet->drawnList; e != nullptr; e = e->firstLink)
        if (e->RedrawCount() == forms::kEveryPass) return true;
    return false;
}

void DrawFrontAgain() {
    if (g_hold.frontPages == 0) return;
    --g_hold.frontPages;
    Sheet* front = g_hold.front;
    if (front == nullptr || front != FocusSheet || front == TopSheet) return;
    if (front->RedrawState() != forms::kEveryPass && !DrawsEveryFrame(front)) front->DrawAll();
}
}  // namespace

void DrawSheets() {
    bool toFocus = PointerToFocus;
    PointerToFocus = false;
    if (FocusSheet == nullptr) FocusSheet = TopSheet;
    if (TopSheet == nullptr) return;
    if (g_hold.box != nullptr) {
        DrawStep(g_hold.box);
    } else {
        if (g_hold.drawAgain) DrawAgainWhole();
        TopSheet->DrawRing();
        DrawFrontAgain();
    }
    if (toFocus && FocusSheet != nullptr) PointerToElement(FocusSheet->current);
}

// --- Input ---------------------------------------------------------------------------

uint8_t MatchKeyTable(const uint8_t* table, uint32_t size, const KeyEvent& event) {
    if (table == nullptr) return 0;
    for (uint32_t at = 0; at + kKeyEntrySize <= size; at += kKeyEntrySize) {
        const uint8_t* e = table + at;
        bool modifiers = ((e[1] & 1) && event.modifiers == 0) || (e[1] & event.modifiers) != 0;
        if (e[0] == event.code && e[2] == event.kind && modifiers) {
            // Codes past the command table match nothing.
            return e[3] < forms::kCommandCount ? e[3] : 0;
        }
        if (e[2] == kLastEntryKind) break;
    }
    return 0;
}

uint8_t Sheet::TranslateKey(const KeyEvent& event) const {
    uint8_t command = 0;
    if (keyTable != nullptr) command = MatchKeyTable(keyTable->Data(), keyTable->Size(), event);
    if (command == 0 && DefaultKeyTable != nullptr)
        command = MatchKeyTable(DefaultKeyTable->Data(), DefaultKeyTable->Size(), event);
    return command;
}

uint16_t KeyToChar(const KeyEvent& event) {
    uint8_t scan = event.code == kBackslashKey ? kBackslashMain : event.code;
    if (scan >= kCharRowLength || event.kind == kKeyRelease || KeyCharTable == nullptr) return 0;
    int row = 0;
    for (int bit = 7; bit >= 0; --bit) {
        if (event.modifiers & (1u << bit)) {
            row = kRowOfModifierBit[bit];
            break;
        }
    }
    uint32_t at = static_cast<uint32_t>(row * kCharRowLength + scan) * 2;
    if (at + 2 > KeyCharTable->Size()) return 0;  // a short table has no character there
    const uint8_t* d = KeyCharTable->Data();
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

namespace {
bool InsideElement(const Window* window, const UiElement* e, int32_t px, int32_t py) {
    if (window == nullptr) return false;
    return const_cast<Window*>(window)->PointInRect({px, py}, {e->x, e->y}, {e->w, e->h});
}

bool InsideSheet(const Sheet* s, int32_t px, int32_t py) {
    if (s->parent == nullptr) return true;
    Window* w = WindowOf(s->parent);
    return w != nullptr && w->PointInRect({px, py}, {s->x, s->y}, {s->w, s->h});
}
}  // namespace

bool FindElementUnderPointer(int32_t px, int32_t py, Sheet** sheet, UiElement** element) {
    if (FocusSheet == nullptr) return false;
    if (FocusSheet->current != nullptr && InsideElement(FocusSheet->window, FocusSheet->current, px, py))
        return false;
    Sheet* s = FocusSheet;
    do {
        if (InsideSheet(s, px, py)) {
            for (UiElement* e = s->focusList; e != nullptr; e = e->secondLink) {
                if (InsideElement(s->window, e, px, py)) {
                    *sheet = s;
                    *element = e;
                    return true;
                }
            }
        }
        s = s->nextSibling;
    } while (s != nullptr && s != FocusSheet);
    return false;
}

void TrackPointerFocus() {
    int32_t px, py;
    PointerPosition(&px, &py);
    Sheet* sheet = nullptr;
    UiElement* element = nullptr;
    if (!FindElementUnderPointer(px, py, &sheet, &element)) return;
    int32_t accepted = element->Focus(sheet, element);
    if ((element->flags & forms::kHoverMustAccept) && accepted == 0) return;
    if (FocusSheet->current != nullptr) FocusSheet->current->Unfocus(FocusSheet, FocusSheet->current);
    FocusSheet = sheet;
    sheet->current = element;
}

namespace {
// Where the keys last put the pointer; while it stands there, it takes no
// focus by hovering (it may stand over the next element).
struct PlacedPointer {
    bool placed = false;
    int32_t x = 0, y = 0;
};
PlacedPointer g_placed;

// The pointer's tip stands this many pixels beside the element it is put
// on: the arrow, which hangs down and to the right of its tip, stays clear
// of the element's focus ring (on its edge, or just outside a small one)
// and of its letters.
constexpr int32_t kPointerClear = 3;

VirtualPoint ToTopWindow(VirtualPoint p) {
    Window* from = FocusSheet->window;
    Window* to = TopSheet->window;
    VirtualPoint r = p;
    if (from != nullptr && to != nullptr) to->ConvertPoint(r, p, *from);
    return r;
}

bool OnScreen(VirtualPoint r) {
    const Window* top = TopSheet->window;
    if (top == nullptr || top->virtualWidth <= 0 || top->virtualHeight <= 0) return true;
    return r.x >= top->virtualX && r.x < top->virtualX + top->virtualWidth && r.y >= top->virtualY &&
           r.y < top->virtualY + top->virtualHeight;
}
}  // namespace

// The pointer goes with the focus the keys move, but not onto the element:
// its tip stands just past the element's right edge, level with its anchor
// (its top right corner as elements are made); where the screen ends there,
// just under the element below the anchor; where it ends there too, on the
// anchor itself.
void PointerToElement(UiElement* element) {
    if (element == nullptr || FocusSheet == nullptr || TopSheet == nullptr || g_KeyboardHandler == nullptr)
        return;
    auto anchor = [](int32_t at, int32_t size, int code) {
        if (code <= 1) return at;
        if (code == 2) return at + (size / 2 - 1);
        return at + 2 * (size / 2 - 1);
    };
    const VirtualPoint p{anchor(element->x, element->w, (element->flags >> forms::kAnchorXShift) & 3),
                         anchor(element->y, element->h, (element->flags >> forms::kAnchorYShift) & 3)};
    VirtualPoint r = ToTopWindow(p);
    const Window* from = FocusSheet->window;
    const int32_t sx = from != nullptr && from->scaleX > 0 ? from->scaleX : 1;
    const int32_t sy = from != nullptr && from->scaleY > 0 ? from->scaleY : 1;
    const VirtualPoint right = ToTopWindow({element->x + element->w + kPointerClear * sx, p.y});
    const VirtualPoint below = ToTopWindow({p.x, element->y + element->h + kPointerClear * sy});
    if (OnScreen(right)) r = right;
    else if (OnScreen(below)) r = below;
    uint8_t* position = g_KeyboardHandler->PointerPosition();
    position[0] = static_cast<uint8_t>(r.x);
    position[1] = static_cast<uint8_t>(r.x >> 8);
    position[2] = static_cast<uint8_t>(r.y);
    position[3] = static_cast<uint8_t>(r.y >> 8);
    g_placed = {true, static_cast<int16_t>(r.x), static_cast<int16_t>(r.y)};
}

namespace {
// Whether the pointer stands where the keys put it, the player's mouse
// not having moved it since.
bool PointerWhereKeysPutIt() {
    if (!g_placed.placed) return false;
    int32_t x, y;
    PointerPosition(&x, &y);
    if (x == g_placed.x && y == g_placed.y) return true;
    g_placed.placed = false;
    return false;
}
}  // namespace

void DispatchInput() {
    UpdateMousePointer(g_pointer, 0);
    KeyEvent event;
    if (g_KeyboardHandler == nullptr || !g_KeyboardHandler->NextEvent(&event)) {
        if (!PointerWhereKeysPutIt()) TrackPointerFocus();
    } else {
        for (;;) {
            Sheet* focus = FocusSheet;
            if (focus == nullptr) break;
            uint8_t command = focus->TranslateKey(event);
            if (command == 0) {
                uint16_t character = KeyToChar(event);
                if (character != 0) {
                    command = forms::kCommandCharacter;
                    Sink().eventCharacter = character;
                }
            }
            const CommandEntry& entry = focus->Commands()[command];
            if (entry.handler != nullptr) {
                VirtualPoint p{event.x, event.y};
                VirtualPoint r = p;
                if (focus->window != nullptr && WindowOf(TopSheet) != nullptr)
                    focus->window->ConvertPoint(r, p, *TopSheet->window);
                Sink().eventX = static_cast<int16_t>(r.x);
                Sink().eventY = static_cast<int16_t>(r.y);
                entry.handler(focus, entry.argument);
            }
            if (PendingClose != nullptr || PendingChild != nullptr || TopSheet == nullptr) break;
            if (!g_KeyboardHandler->NextEvent(&event)) break;
        }
    }
    UpdateMousePointer(g_pointer, 0);
}

// --- Default commands ----------------------------------------------------------------

namespace {
// Whether any of the element's rectangle lies inside the window's clip
// (an element placed off the window is drawn nowhere).
bool OnWindow(const Window* w, const UiElement* e) {
    if (w == nullptr || w->scaleX == 0 || w->scaleY == 0) return true;   // nothing to tell by
    return e->x < w->virtualX + w->virtualWidth && e->x + e->w > w->virtualX &&
           e->y < w->virtualY + w->virtualHeight && e->y + e->h > w->virtualY;
}
}  // namespace

bool KeysReach(const Sheet* sheet, const UiElement* e) {
    if ((e->flags & (forms::kPointerOnly | forms::kNotShown)) != 0 || e->w <= 0 || e->h <= 0) return false;
    if (e->Draw == UiElement::DefaultHandler && e->DrawHighlighted == UiElement::DefaultHandler) return false;
    return OnWindow(WindowOf(sheet), e);
}

void CommandNothing(Sheet*, int32_t) {}

void CommandPress(Sheet* sheet, int32_t) {
    UiElement* e = sheet->current;
    if (e != nullptr && e->Press != nullptr) e->Press(sheet, e);
    PointerToFocus = true;
}

void CommandRelease(Sheet* sheet, int32_t) {
    UiElement* e = sheet->current;
    if (e == nullptr) return;
    PointerToElement(e);
    if (e->Release != nullptr) e->Release(sheet, e);
}

namespace {
// A focusable element of the focus ring as the keys see it: its sheet and
// its place in the top sheet's window.
struct KeyStop {
    Sheet* sheet;
    UiElement* element;
    int32_t x, y, h;
};

KeyStop StopOf(Sheet* sheet, UiElement* e) {
    VirtualPoint p{e->x, e->y};
    VirtualPoint r = p;
    if (sheet->window != nullptr && WindowOf(TopSheet) != nullptr) TopSheet->window->ConvertPoint(r, p, *sheet->window);
    return {sheet, e, r.x, r.y, e->h};
}

bool Focusable(const Sheet* sheet, const UiElement* e) {
    for (const UiElement* f = sheet->focusList; f != nullptr; f = f->secondLink)
        if (f == e) return true;
    return false;
}

// A sheet's focusable elements in reading order: rows from the top, a row
// being the elements whose top lies above the middle of its topmost one
// (of a row at least kLeastRowHeight high: a map's small icons scattered
// a few pixels up and down read as one row, left to right),
// each row from the left; an element that follows the one drawn before it
// is put right after that one (the focusable one drawn before it), or
// last when there is none.
std::vector<KeyStop> ReadingOrder(Sheet* sheet) {
    std::vector<KeyStop> stops;
    for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
        if (!(e->flags & forms::kKeysAfterPrevious)) stops.insert(stops.begin(), StopOf(sheet, e));
    StableSort(stops.begin(), stops.end(), [](const KeyStop& a, const KeyStop& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    for (size_t i = 0; i < stops.size();) {
        const int32_t middle = stops[i].y + std::max(stops[i].h, kLeastRowHeight) / 2;
        size_t end = i + 1;
        while (end < stops.size() && stops[end].y < middle) ++end;
        StableSort(stops.begin() + static_cast<std::ptrdiff_t>(i), stops.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const KeyStop& a, const KeyStop& b) { return a.x < b.x; });
        i = end;
    }
    UiElement* before = nullptr;
    for (UiElement* e = sheet->drawnList; e != nullptr; e = e->firstLink) {
        if (!Focusable(sheet, e)) continue;
        if (e->flags & forms::kKeysAfterPrevious) {
            auto at = std::find_if(stops.begin(), stops.end(), [before](const KeyStop& s) { return s.element == before; });
            stops.insert(before == nullptr || at == stops.end() ? stops.end() : at + 1, StopOf(sheet, e));
        }
        // A hot spot for the pointer alone is no stop of the keys: a list
        // added after one follows the stop before it (a name field with
        // its margins, then its list).
        if (!(e->flags & forms::kPointerOnly)) before = e;
    }
    return stops;
}

// The ring's focusable elements in reading order, sheet by sheet; a sheet
// that is not drawn shows nothing to go to.
std::vector<KeyStop> KeyOrder(Sheet* focus) {
    std::vector<std::vector<KeyStop>> sheets;
    Sheet* s = focus;
    do {
        if (HasFocusable(s) && (s == focus || s->RedrawState() != forms::kEveryPass)) {
            std::vector<KeyStop> stops = ReadingOrder(s);
            if (!stops.empty()) sheets.push_back(std::move(stops));
        }
        s = s->nextSibling;
    } while (s != nullptr && s != focus);
    StableSort(sheets.begin(), sheets.end(), [](const std::vector<KeyStop>& a, const std::vector<KeyStop>& b) {
        return a.front().y != b.front().y ? a.front().y < b.front().y : a.front().x < b.front().x;
    });
    std::vector<KeyStop> order;
    for (const std::vector<KeyStop>& stops : sheets) order.insert(order.end(), stops.begin(), stops.end());
    return order;
}

void HandOverFocus(Sheet* from, Sheet* to) {
    FocusSheet = to;
    if (to->current != nullptr) to->current->Focus(to, to->current);
    if (from->current != nullptr) from->current->Unfocus(from, from->current);
    PointerToFocus = true;
}

// Moves the focus one element on (+1) or back (-1) in reading order.
void StepFocus(Sheet* sheet, int direction) {
    PointerToFocus = true;
    UiElement* cur = sheet->current;
    if (cur == nullptr) return;
    const std::vector<KeyStop> order = KeyOrder(sheet);
    const auto n = static_cast<int>(order.size());
    int at = 0;
    while (at < n && order[static_cast<size_t>(at)].element != cur) ++at;
    if (at == n) return;
    for (int k = 1; k < n; ++k) {
        const KeyStop& to = order[static_cast<size_t>(((at + direction * k) % n + n) % n)];
        if (!KeysReach(to.sheet, to.element)) continue;
        if (to.sheet == sheet) {
            sheet->FocusElement(to.element);
        } else {
            UiElement* held = to.sheet->current;
            to.sheet->current = to.element;
            if (held != nullptr && held != to.element) held->Unfocus(to.sheet, held);
            HandOverFocus(sheet, to.sheet);
        }
        return;
    }
}
}  // namespace

// "Previous" and "next" are the focus list's words: the list holds the
// newest element first, and a screen is built from the top down, so the
// element before the current one in the list is the one added after it,
// further down the screen. The step to the previous element therefore goes
// on down the screen (Tab, Down), the step to the next one back up
// (Shift+Tab, Up); both now follow the reading order rather than the
// list's, which is the same order on a screen built from the top down.
void CommandPreviousElement(Sheet* sheet, int32_t) { StepFocus(sheet, 1); }

// Back up the screen: see CommandPreviousElement.
void CommandNextElement(Sheet* sheet, int32_t) { StepFocus(sheet, -1); }

void CommandNextSheet(Sheet* sheet, int32_t) {
    Sheet* s = sheet->nextSibling;
    while (s != nullptr && s != sheet && !HasFocusable(s)) s = s->nextSibling;
    if (s == nullptr || s == sheet) return;
    HandOverFocus(sheet, s);
}

void CommandPreviousSheet(Sheet* sheet, int32_t) {
    Sheet* found = nullptr;
    for (Sheet* s = sheet->nextSibling; s != nullptr && s != sheet; s = s->nextSibling)
        if (HasFocusable(s)) found = s;
    if (found == nullptr) return;
    HandOverFocus(sheet, found);
}

namespace {
// After hover focus: the current element of the focus sheet gets the press
// or release when the event's pointer lies inside it.
void PointerButton(bool press) {
    TrackPointerFocus();
    Sheet* s = FocusSheet;
    if (s == nullptr || s->current == nullptr) return;
    int32_t px, py;
    PointerPosition(&px, &py);
    if (!InsideElement(s->window, s->current, px, py)) return;
    ElementHandler h = press ? s->current->Press : s->current->Release;
    if (h != nullptr) h(s, s->current);
}
}  // namespace

void CommandMouseDown(Sheet*, int32_t) { PointerButton(true); }
void CommandMouseUp(Sheet*, int32_t) { PointerButton(false); }

namespace {
// A screen picture that could not be written: its box.
constexpr VirtualPoint kPictureFailurePlace = {6760, 6840};
}  // namespace

// The screen-picture key never ends the game: a picture that could not be
// written is told, with its cause, in a box over the sheet in front, when
// it can take one.
void CommandScreenShot(Sheet*, int32_t) {
    if (WindowOf(TopSheet) == nullptr) return;
    const WriteFault fault = TopSheet->window->SaveScreenShot();
    if (fault == WriteFault::None) return;
    Sheet* front = FocusSheet != nullptr ? FocusSheet : TopSheet;
    if (g_TextManager == nullptr || g_ScreenRecord == nullptr || front->firstChild != nullptr) return;
    TextManager& t = *g_TextManager;
    Sheet* box = CreateFailureBox(kPictureFailurePlace, g_ScreenRecord,
                                  t.Snip1(NotSavedText(fault), t.StringText(LastScreenshotName().c_str())));
    front->ChildSheet(box);
}

void CommandReleaseCapture(Sheet* sheet, int32_t) {
    UiElement* e = sheet->captured;
    if (e != nullptr && e->Unfocus != nullptr) e->Unfocus(sheet, e);
    sheet->captured = nullptr;
}

void CommandCapturedPress(Sheet* sheet, int32_t) {
    UiElement* e = sheet->captured;
    if (e != nullptr && e->Press != nullptr) e->Press(sheet, e);
}

// --- Module --------------------------------------------------------------------------

void InitFormsModule() {
    TopSheet = FocusSheet = PendingChild = PendingParent = PendingClose = nullptr;
    SheetPhase = 0;
    PendingRootFactory = nullptr;
    DefaultKeyTable = KeyCharTable = nullptr;
    PointerToFocus = true;
    g_pointer = PointerState{};
    g_placed = PlacedPointer{};
    g_hold = ScreenHold{};
}

void DoneFormsModule() {
    // Sheets left at exit (after a fatal report) stay: their windows belong
    // to a screen record that is already gone.
    delete DefaultKeyTable;
    delete KeyCharTable;
    DefaultKeyTable = KeyCharTable = nullptr;
}
