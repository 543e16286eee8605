// UI tools: ready-made element behaviour on top of the sheet framework:
// draw handlers that restore the background under an element and recolour
// it as a highlight, the scrolling list (also a bare slider), the per-frame
// slide of a companion panel, and the yes/no question box.
#pragma once
#include <cstdint>
#include <span>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace uitools {
inline constexpr int16_t kBarThickness = 560;   // also the length of the end parts and thumb
inline constexpr int16_t kBarGlyphX = 240;      // a part's glyph in the screens' pictures
inline constexpr int16_t kBarGlyphY = 320;
inline constexpr int kParts = 5;
inline constexpr int kThumbPart = 2;   // back arrow, back page, thumb, forward page, forward arrow
using ::kRedrawParent;
}  // namespace uitools

// Element drawing helpers.
void FrameElement(Sheet* sheet, UiElement* element, uint8_t colour);
void RecolourElement(Sheet* sheet, UiElement* element, uint8_t colour);
int32_t RestoreBackground(Sheet* sheet, UiElement* element);
int32_t HighlightRamp16(Sheet* sheet, UiElement* element);
int32_t HighlightRamp32(Sheet* sheet, UiElement* element);   // no element uses it
int32_t HighlightRamp48(Sheet* sheet, UiElement* element);
void CopyPosition(VirtualPoint& point, const UiElement* element);
void CopySize(VirtualPoint& point, const UiElement* element);   // nothing calls it
inline uint16_t CombineFlags(uint16_t a, uint16_t b) { return static_cast<uint16_t>(a | b); }
inline int32_t RedrawParentCode() { return uitools::kRedrawParent; }

// Escape goes back: the key tables give it command 3, which a sheet with a
// back or cancel button points at that button's press. The sheet takes its
// own command table when it has none. An edit field being edited holds
// command 3 for itself (it clears the field), and a sheet that gave the
// command a use of its own keeps it: neither is changed.
void PressOnEscape(Sheet* sheet, UiElement* element);

// The look of the focus and the labels of image buttons. A label is a short
// text in a band along the bottom of the button's plate (the pictures keep
// the band free of art).
namespace uitools {
using ::kRedrawElement;
inline constexpr uint8_t kFocusFrameColour = 0;
// The frame of a focus on a dark ground (the option frames' slate and navy).
inline constexpr uint8_t kLightFocusFrameColour = 15;
inline constexpr int16_t kLabelBand = 400;
inline constexpr uint16_t kLabelFont = 0x6606;
inline constexpr uint8_t kLabelColour = 0;
inline constexpr uint16_t kLabelStyle = 0x8050;   // one line, centred both ways
inline constexpr uint16_t kOkLabel = 0x1A26;
inline constexpr uint16_t kCancelLabel = 0x1A27;
inline constexpr uint16_t kYesLabel = 0x1A62;
inline constexpr uint16_t kNoLabel = 0x1A21;
inline constexpr uint16_t kBackLabel = 0x1A01;
inline constexpr uint16_t kNextLabel = 0x1A1E;
inline constexpr uint16_t kQuitLabel = 0x1A22;
}  // namespace uitools
// A frame of one colour just inside an element, `inset` pixels further in
// where the element's edge is drawn already or shared with its
// neighbour's: a screen's own mark of a chosen row or place.
void DrawFocusFrame(Sheet* sheet, UiElement* element, uint8_t colour = uitools::kFocusFrameColour, int inset = 0);
// The focus ring: two pixels wide just inside an element (`inset` pixels
// further in). Each pixel of its outer line is the palette's darkest or
// lightest colour, whichever stands out more from the pixel beyond it
// outside the ring; each of its inner line, from the pixel inside it. So
// the ring shows on every panel and every plate, light or dark. The
// element's plain drawing restores its background, which takes it away.
void DrawFocusRing(Sheet* sheet, UiElement* element, int inset = 0);
// Added right after its button, so that it follows the button in the drawn
// list and is drawn again whenever the focus redraws the button.
UiElement* AddPlateLabel(Sheet* sheet, UiElement* button, uint16_t text);
// The tick of an option that is on, in the check box the frame's picture
// draws in the option's left margin (its top left corner at x, y).
namespace uitools {
inline constexpr int16_t kCheckBoxSize = 960;
inline constexpr uint8_t kTickColour = 15;
}  // namespace uitools
void DrawTick(Sheet* sheet, int32_t x, int32_t y);
// A label of the same kind at a rectangle of its own (beside a button).
UiElement* AddLabel(Sheet* sheet, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t text, uint8_t colour);

class ScrollList;

// One visible row of a list.
struct ListRow : UiElement {
    using UiElement::UiElement;
    int16_t index = 0;
    void* data = nullptr;
    ScrollList* list = nullptr;
};

// One part of a list's scroll bar: the two end steps, the two page areas
// and the thumb (step 0).
struct ScrollPart : UiElement {
    using UiElement::UiElement;
    int16_t step = 0;
    ScrollList* list = nullptr;
    ScrollList* owner = nullptr;
};

// The list's template element; its six handlers are the list's callbacks.
class ScrollList : public UiElement {
public:
    using UiElement::UiElement;
    ~ScrollList() override { delete[] rowArray; }

    // The template as a sheet embeds it: no items, no rows, no step.
    void InitTemplate();
    // The first row's rectangle; the later rows follow by the row step.
    ScrollList* SetRect(int16_t left, int16_t top, int16_t width, int16_t height);
    ScrollList* SetRowStep(int16_t dx, int16_t dy);
    // Lets go of the row array and the scroll parts (the sheet owns the
    // elements themselves); harmless on a list never built.
    void FreeRows();

    void Build(Sheet* sheet, int16_t count, void* data, int16_t visibleRows, int16_t firstVisible,
               int16_t selectedIndex);
    void UpdateBar(Sheet* sheet);
    void RedrawIndex(Sheet* sheet, int16_t index);
    bool Vertical() const { return stepY != 0; }
    // The sheet, not yet attached, opens with the focus on the row that
    // shows the selection (a list without rows leaves it alone).
    void FocusSelectedRow(Sheet* sheet) const;

    static bool IsSelectedRow(Sheet* sheet, UiElement* row);
    static int32_t SelectRow(Sheet* sheet, UiElement* row);
    static int32_t RowPress(Sheet* sheet, UiElement* row);
    static int32_t RowRelease(Sheet* sheet, UiElement* row);
    static int32_t RowUnfocus(Sheet* sheet, UiElement* row);
    static int32_t Scroll(Sheet* sheet, UiElement* part);
    static int32_t BarPress(Sheet* sheet, UiElement* thumb);
    static int32_t FocusThumb(Sheet* sheet, UiElement* thumb);
    static int32_t UnfocusThumb(Sheet* sheet, UiElement* thumb);
    static int16_t PageStep(int16_t rows, int16_t count);

    int16_t count = 0;
    void* data = nullptr;
    int16_t stepX = 0;
    int16_t stepY = 0;
    int16_t rows = 0;
    int16_t first = 0;
    int16_t selected = 0;
    ListRow** rowArray = nullptr;   // entry 0 the bottom row
    ScrollPart* parts[uitools::kParts] = {};
    int16_t pageStep = 0;

private:
    void RenumberRows(Sheet* sheet);
    ListRow* RowShowing(int16_t index) const;
};

// A frame's own window: `size` at `position` in the parent's window.
void OpenFrameWindow(Window& own, Window* parent, VirtualPoint position, VirtualPoint size);
// The same for a frame that stands as a box over its parent: the frame
// draws in `own`, and the box is its place and size.
void PlaceFrame(Sheet* frame, Window& own, Window* parent, VirtualPoint position, VirtualPoint size);

// The head both option frames share: the frame's own window at
// `position` in the parent, its picture, the title along the top, then
// cancel (holding the first focus) and OK. OK's press is the frame's own:
// it commits what the frame edits; cancel closes and leaves it all alone.
struct OptionsFrameHead {
    VirtualPoint size;
    int16_t picture;
    uint16_t title;
    ElementHandler ok;
};
void AddOptionsFrameHead(Sheet* frame, Window& own, Window* parent, VirtualPoint position,
                         const OptionsFrameHead& head);

// An option frame's on/off toggles, added in the table's order (which is
// their drawing and focus order), each showing and flipping its bit.
struct OptionToggleSpot {
    int16_t x, y, w, h;
    int32_t bit;
};
void AddOptionToggles(Sheet* frame, std::span<const OptionToggleSpot> toggles, ElementHandler press,
                      ElementHandler draw, ElementHandler drawHighlighted);
// An option frame's element, plain or highlighted: entry `entry` of text
// list `list` beside the picture's face, and a tick in the face's box when
// `ticked`. The focus lightens the label's ink and frames the element in
// the light focus colour; the label keeps its font and place.
void DrawOptionElement(Sheet* sheet, UiElement* element, bool highlighted, uint16_t list, int entry,
                       bool ticked);
// A toggle's press: flips its bit in `bits` and redraws the frame.
void FlipOptionBit(Sheet* sheet, UiElement* toggle, uint16_t& bits);

// Shows a companion panel in `window` (made on first use): queued after
// the standing frame when `afterFrame`, else alone. The framework queues
// one sheet at a time: a panel it cannot take now is freed (it is built
// again later) and the answer is false; else `companion` names it.
bool QueueCompanion(Sheet* parent, Sheet* panel, Window*& window, bool afterFrame, Sheet*& companion);

// Slides a companion panel in (counter 0 up to the area's height) or out
// (negative counter); called once a frame.
void SlidePanel(Sheet* sheet, UiElement* area, Window* window, int32_t* counter, Sheet** panel,
                uint8_t* openFlag, bool extra);

// Closes a companion panel at once; one still waiting in the framework's
// queue is taken out of it and freed.
void CloseCompanionNow(Sheet* panel);
// A panel whose field waits for typing takes the focus (and the keys) once,
// as soon as it stands: the frame opened before it held the focus until then.
void TakeKeysOnce(Sheet* panel, bool& took);
// The focus (and the keys) to a sheet, on `element` when one is given, else
// on the sheet's current element; the pointer goes with it.
void GiveKeys(Sheet* to, UiElement* element);

// A side frame's factory: its place in the parent and the owner's state
// byte, which its buttons write before it closes.
using FrameFactory = Sheet* (*)(VirtualPoint position, Window* parent, uint8_t* state);

// A sheet with a companion panel that slides in beside its frames: the
// slide counter, the panel shown, the one to show once it has gone, and the
// window the panel slides in (the sheet's own).
class CompanionSheet : public Sheet {
public:
    ~CompanionSheet() override;

    int32_t slide = 0;
    Sheet* companion = nullptr;
    SheetFactory pendingCompanion = nullptr;
    Window* companionWindow = nullptr;
    bool companionStands = false;   // the panel has slid fully in
};

// The companion step of a sheet with a sliding panel beside its frames
// (fields slide, companion and pendingCompanion, and ShowCompanion), once
// a frame before SlidePanel. `wanted` is the panel the sheet's state asks
// for, or null: shown at once when no panel stands, else the standing one
// slides out and is closed, and the wanted one follows when it has gone.
// A panel the framework could not take when the last one closed is shown
// now. True when the wish is settled, so the sheet clears its state.
template <class S>
bool StepCompanion(S* s, SheetFactory wanted) {
    // A companion still waiting to be attached is dealt with next frame.
    const bool waiting = s->companion != nullptr && s->companion == PendingChild;
    bool settled = false;
    if (wanted != nullptr && !waiting) {
        if (s->companion == nullptr) {
            s->slide = 0;
            settled = s->ShowCompanion(wanted());
        } else {
            s->pendingCompanion = wanted;
            if (s->slide > 0) {
                s->slide = -s->slide;
            } else if (s->slide == 0) {
                CloseCompanionNow(s->companion);
                settled = true;
            }
        }
    }
    if (wanted == nullptr && s->companion == nullptr && s->pendingCompanion != nullptr) {
        const SheetFactory later = s->pendingCompanion;
        s->pendingCompanion = nullptr;
        s->slide = 0;
        if (!s->ShowCompanion(later())) s->pendingCompanion = later;
    }
    return settled;
}

// The companion closed: a panel waiting for its place is shown.
template <class S>
void CompanionClosed(S* s) {
    s->companion = nullptr;
    if (s->pendingCompanion == nullptr) return;
    const SheetFactory factory = s->pendingCompanion;
    s->pendingCompanion = nullptr;
    if (!s->ShowCompanion(factory())) s->pendingCompanion = factory;
}

// The yes/no question box.
class QuestionBox : public Sheet {
public:
    ~QuestionBox() override;
    uint8_t* answer = nullptr;
    Window box;
};
Sheet* CreateQuestionBox(VirtualPoint position, Window* parent, uint8_t* answer, uint16_t textNumber,
                         int16_t picture, uint8_t colour);
// The same, built into a box of a class of the caller's.
Sheet* BuildQuestionBox(QuestionBox* box, VirtualPoint position, Window* parent, uint8_t* answer,
                        uint16_t textNumber, int16_t picture, uint8_t colour);

// A drawn text of a box: a text number printed in a colour and a font.
struct TextElement : UiElement {
    using UiElement::UiElement;
    uint16_t text = 0;
    uint8_t colour = 0;
    uint16_t font = 0;      // 0: the window's current font
    uint16_t style = 0;
    int16_t listEntry = -1; // a list text: the entry printed

    TextElement* SetText(uint16_t number) {
        text = number;
        return this;
    }
};
int32_t DrawTextElement(Sheet* sheet, UiElement* element);
// A text element drawn by DrawTextElement.
TextElement* NewTextElement(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t text, uint16_t font, uint8_t colour,
                            uint16_t style);

// An option's element: the bit of an option bit set that it shows and
// flips, or a list slot.
struct OptionToggle : UiElement {
    using UiElement::UiElement;
    int32_t number = 0;
};

void InitUiToolsModule();
