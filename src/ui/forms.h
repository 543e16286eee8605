// The sheet framework. Everything the programs show is a sheet; sheets form
// a tree that this module owns. RunSheetFrame runs one frame of the whole
// user interface and is the main loop of both programs. A sheet is never
// destroyed inside the handler that closes it: closing, switching the root
// and launching a child only record a request, carried out by
// ProcessPendingSheets at the start and at the end of every frame.
//
// Sheets show and react through their elements: rectangles in virtual units
// with six handlers. Key events become command codes 0-33 through key
// tables, and the focus sheet's command table maps a code to a handler.
#pragma once
#include <cstdint>

#include "files/fileblk.h"

class Sheet;
class ScreenRecord;
struct Window;
struct KeyEvent;
struct UiElement;

using ElementHandler = int32_t (*)(Sheet* sheet, UiElement* element);
using CommandHandler = void (*)(Sheet* sheet, int32_t argument);
using SheetFactory = Sheet* (*)();
// A member routine of a sheet's own class, called with the closing sheet.
using SheetRoutine = void (Sheet::*)(Sheet* closing);

namespace forms {
inline constexpr int kCommandCount = 34;
inline constexpr uint16_t kDefaultKeyTableFile = 0x7501;
inline constexpr uint16_t kKeyCharTableFile = 0x7504;
inline constexpr int16_t kNoPicture = -1;
inline constexpr int16_t kScreenWidth = 25600;   // virtual units
inline constexpr int16_t kScreenHeight = 19200;

// Element flags.
inline constexpr uint16_t kApplyFlag = 0x0040;
inline constexpr int kRedrawShift = 7;
inline constexpr uint16_t kRedrawMask = 0x0380;
inline constexpr uint16_t kHighlightFlag = 0x0400;
inline constexpr int kAnchorXShift = 11;
inline constexpr int kAnchorYShift = 13;
inline constexpr uint16_t kAnchorMask = 0x7800;
inline constexpr uint16_t kHoverMustAccept = 0x8000;
inline constexpr uint16_t kDefaultElementFlags = 0x3800;
// Key navigation: an element the keys never move the focus to (a hot spot
// for the pointer alone), and one the keys reach right after the focusable
// element drawn before it rather than by its place, or last when there is
// none (a list's rows and scroll bar, taken whole).
inline constexpr uint16_t kPointerOnly = 0x0001;
inline constexpr uint16_t kKeysAfterPrevious = 0x0002;
// An element that shows nothing while the flag is set (a map's marker with
// no item, a route point whose number is hidden): its screen sets and
// clears the flag as it hides and shows the element. The keys pass it by;
// the pointer still finds it.
inline constexpr uint16_t kNotShown = 0x0004;
// A button whose label stands in a band at its foot (a plate's icon with
// its word under it): the focus ring goes round the plate above the label,
// clear of its letters.
inline constexpr uint16_t kLabelAtFoot = 0x0008;

// AddElement flags.
inline constexpr uint8_t kAddDrawn = 0x01;
inline constexpr uint8_t kAddFocusable = 0x02;
inline constexpr uint8_t kAddExtra = 0x04;
inline constexpr uint8_t kAddOwned = 0x08;
inline constexpr uint8_t kAddInitialFocus = 0x10;
inline constexpr uint8_t kAddEveryPass = 0x20;
// The sets of them the sheets add most elements with.
inline constexpr uint8_t kDrawn = kAddDrawn;
inline constexpr uint8_t kFocusable = kAddDrawn | kAddFocusable;
inline constexpr uint8_t kInitialFocus = kFocusable | kAddInitialFocus;
inline constexpr uint8_t kEveryFrame = kAddDrawn | kAddEveryPass;

inline constexpr uint8_t kEveryPass = 4;   // redraw count / state: see above

// Command codes with a meaning of their own.
inline constexpr int kCommandCapturedPress = 27;
inline constexpr int kCommandCharacter = 33;
}  // namespace forms

struct CommandEntry {
    int32_t argument;
    CommandHandler handler;
};

// The base element record; screens extend it with fields behind it.
struct UiElement {
    UiElement();
    UiElement(int16_t x, int16_t y, int16_t w, int16_t h);
    virtual ~UiElement() = default;  // derived records are freed whole
    void InitDefault();

    UiElement* SetDraw(ElementHandler h) { Draw = h; return this; }
    UiElement* SetDrawHighlighted(ElementHandler h) { DrawHighlighted = h; return this; }
    UiElement* SetPress(ElementHandler h) { Press = h; return this; }
    UiElement* SetRelease(ElementHandler h) { Release = h; return this; }
    UiElement* SetFocus(ElementHandler h) { Focus = h; return this; }
    UiElement* SetUnfocus(ElementHandler h) { Unfocus = h; return this; }

    uint8_t RedrawCount() const { return (flags & forms::kRedrawMask) >> forms::kRedrawShift; }
    void SetRedrawCount(uint8_t n) {
        flags = static_cast<uint16_t>((flags & ~forms::kRedrawMask) | ((n & 7) << forms::kRedrawShift));
    }

    static int32_t DefaultHandler(Sheet* sheet, UiElement* element);
    static int32_t DefaultFocus(Sheet* sheet, UiElement* element);
    static int32_t DefaultUnfocus(Sheet* sheet, UiElement* element);

    UiElement* firstLink = nullptr;
    UiElement* secondLink = nullptr;
    int16_t x = 0, y = 0, w = 0, h = 0;
    uint16_t flags = forms::kDefaultElementFlags;
    ElementHandler Draw;
    ElementHandler DrawHighlighted;
    ElementHandler Press;
    ElementHandler Release;
    ElementHandler Focus;
    ElementHandler Unfocus;
};

// An element whose flag bit 6 says it carries an apply handler.
struct ApplyElement : UiElement {
    using UiElement::UiElement;
    ElementHandler apply = nullptr;
};

class Sheet {
public:
    Sheet();
    virtual ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    // Requests, carried out by ProcessPendingSheets; false when not taken,
    // and the sheet not taken is deleted at once.
    bool ChildSheet(Sheet* sheet);
    bool NextChildSheet(Sheet* sheet);
    bool GrandChild(Sheet* sheet);
    bool SiblingSheet(Sheet* sheet);   // nothing calls it
    bool Close(int32_t redrawCode);
    bool SwitchRoot(SheetFactory factory);

    void Activate(ScreenRecord* screen);
    static bool InTree(const Sheet* target, const Sheet* start);

    UiElement* AddElement(uint8_t addFlags, UiElement* element);
    void Redraw(int32_t code, UiElement* element);
    void InitCommands(uint16_t keyTableFile);
    void SetCommand(int code, CommandHandler handler, int32_t argument);
    void FocusElement(UiElement* element);
    bool ApplyElements();
    uint8_t TranslateKey(const KeyEvent& event) const;

    void DrawRing();
    void RedrawRing();
    void DrawChanged();
    void DrawAll();
    void DrawElement(UiElement* element);

    uint8_t RedrawState() const { return redrawState & 7; }
    uint8_t PageMark() const;
    const CommandEntry* Commands() const;

    // --- Fields, in the system's order ----------------------------------------
    SheetRoutine OnSiblingClosed = nullptr;
    SheetRoutine OnChildClosed = nullptr;
    SheetRoutine OnParentClosed = nullptr;
    UiElement* drawnList = nullptr;
    UiElement* focusList = nullptr;
    UiElement* extraList = nullptr;
    UiElement* ownedList = nullptr;
    UiElement* current = nullptr;
    CommandEntry* commandTable = nullptr;
    FileBlock* keyTable = nullptr;
    Window* window = nullptr;
    int16_t backgroundPicture = forms::kNoPicture;
    int16_t x = 0, y = 0, w = forms::kScreenWidth, h = forms::kScreenHeight;
    UiElement* captured = nullptr;
    uint16_t textPage = 0;
    uint16_t redrawState = 0;
    Sheet* firstChild = nullptr;
    Sheet* nextSibling = nullptr;
    Sheet* parent = nullptr;
    // A box laid over whatever sheet is in front (the question closing the
    // window asks) closes without calling that sheet's child routine: its
    // close answers nothing the sheet asked.
    bool closesQuietly = false;
    // A box that holds the screen still while it stands (the question
    // closing the window asks): no other sheet is drawn meanwhile, so
    // nothing under it moves or draws over it, and the frame timer stands
    // paused (a flight's clock too). When it goes the screen
    // takes its colours back and every sheet shown is drawn again whole,
    // the sheet with the keys last (a box it opened may stand over a
    // neighbour drawn after it).
    bool holdsScreen = false;

private:
    void Unlink();
    void Notify(Sheet* neighbour, SheetRoutine Sheet::*slot);
};

// Framework statics.
extern Sheet* TopSheet;
extern Sheet* FocusSheet;
extern Sheet* PendingChild;
extern Sheet* PendingParent;
extern Sheet* PendingClose;
extern uint8_t SheetPhase;
extern SheetFactory PendingRootFactory;
extern FileBlock* DefaultKeyTable;
extern FileBlock* KeyCharTable;
extern bool PointerToFocus;
extern const CommandEntry kDefaultCommands[forms::kCommandCount];

// The program's step at the start of every frame, once the pending sheets
// are carried out (the game answers the window's close there); null none.
using FrameStep = void (*)();
extern FrameStep SheetFrameStep;

// Every sheet at once, the queued ones and the children with their parents
// (a sheet's own close keeps its children): the program leaves its screens
// whole. No root is asked for afterwards.
void DeleteAllSheets();

bool RunSheetFrame(ScreenRecord* screen);
void ProcessPendingSheets(ScreenRecord* screen);
void AttachSheet(Sheet* parent, Sheet* sheet, ScreenRecord* screen);
Sheet* NoNextSheet();

void DrawSheets();
void DispatchInput();
void TrackPointerFocus();
bool FindElementUnderPointer(int32_t x, int32_t y, Sheet** sheet, UiElement** element);
void PointerToElement(UiElement* element);
// The command of the first entry that matches, 0 for none. `size` bounds
// the walk: a table without a last entry ends with its file.
uint8_t MatchKeyTable(const uint8_t* table, uint32_t size, const KeyEvent& event);
uint16_t KeyToChar(const KeyEvent& event);

// The default command handlers. The two element steps go through what the
// screen shows in reading order, whatever order the elements were added
// in: the focusable elements of the focus sheet's ring, sheet by sheet
// (the sheets by the place of their top element), and within a sheet by
// rows from the top, each row from the left. Next (5) steps back towards
// the top and previous (4) on towards the bottom, which is the focus
// list's own order on a screen built from the top down (the newest
// element, first in the list, at the bottom). Past the last element of a
// sheet the step goes on into the next sheet; past the last of the ring it
// wraps. Only an element that the keys reach (below) takes the focus.
//
// An element the keys reach is one that shows itself where the player can
// see it: not a hot spot for the pointer alone, of some size, with a draw
// handler of its own, not flagged as showing nothing, and lying at least
// partly inside its sheet's window.
bool KeysReach(const Sheet* sheet, const UiElement* element);
void CommandNothing(Sheet* sheet, int32_t argument);
void CommandPress(Sheet* sheet, int32_t argument);
void CommandRelease(Sheet* sheet, int32_t argument);
void CommandPreviousElement(Sheet* sheet, int32_t argument);
void CommandNextElement(Sheet* sheet, int32_t argument);
void CommandNextSheet(Sheet* sheet, int32_t argument);
void CommandPreviousSheet(Sheet* sheet, int32_t argument);
void CommandMouseDown(Sheet* sheet, int32_t argument);
void CommandMouseUp(Sheet* sheet, int32_t argument);
void CommandScreenShot(Sheet* sheet, int32_t argument);
void CommandReleaseCapture(Sheet* sheet, int32_t argument);
void CommandCapturedPress(Sheet* sheet, int32_t argument);

// The framework's module: statics to their start values; at exit the key
// tables go back to the file cache.
void InitFormsModule();
void DoneFormsModule();
