// The installer's sheet kit: the few construction helpers every sheet of
// the install program builds its elements with, so that a constructor reads
// as allocate, place, set handlers and text, keep, add.
//
// Allocations: after ChooseFirstSheet the install program's allocations may
// give null. The sheets do not test theirs, so the kit's allocation ends in
// the engine's memory report instead of letting a null element through.
#pragma once
#include <cstdint>
#include <new>
#include <utility>

#include "files/fileman.h"
#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/uitools.h"

// A drawn value that follows a number of the sheet: its draw handlers (the
// sheet's) print entry *value of the text list.
struct ListValueElement : UiElement {
    using UiElement::UiElement;
    ListValueElement* Bind(uint16_t textList, int32_t* valuePointer) {
        list = textList;
        value = valuePointer;
        return this;
    }
    int32_t* value = nullptr;
    uint16_t list = 0;
};

// A sheet, element or other object of the install program's screens; the
// memory report when it cannot be had.
template <typename T, typename... Args>
T* KitNew(Args&&... args) {
    void* block = ::operator new(sizeof(T));
    if (block == nullptr) FileManager::MemoryReport(sizeof(T));
    return new (block) T(std::forward<Args>(args)...);
}

// Stores the element's address where the sheet keeps it and returns it.
template <typename E>
E* KeepElement(E* element, E** where) {
    *where = element;
    return element;
}

// An element the pointer presses and the keys pass by: a label or a value
// that does what the focusable element beside it does.
template <typename E>
E* PointerOnly(E* element) {
    element->flags |= forms::kPointerOnly;
    return element;
}

inline VirtualPoint* SetPoint(VirtualPoint* point, int16_t a, int16_t b) {
    point->x = a;
    point->y = b;
    return point;
}

inline uint8_t CombineAddFlags(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a | b); }

// A list whose items all show starts at its first item. (The framework's
// build keeps the selection off the last visible row, so a list of one item
// would start at item 1 and show nothing.)
inline void ShowFromTop(ScrollList& list) {
    if (list.first == 0 || list.count > list.rows) return;
    list.first = 0;
    for (int k = 0; k < list.rows; ++k) list.rowArray[list.rows - 1 - k]->index = static_cast<int16_t>(k);
}

// The key-table number of a sheet without a key table of its own.
inline uint16_t NoKeyTable() { return 0; }

// The element flags the installer's sheets add with.
namespace instkit {
inline constexpr uint8_t kMessage = forms::kAddDrawn;                                       // 1
inline constexpr uint8_t kButton = forms::kFocusable;                                      // 3
inline constexpr uint8_t kFirstButton = kButton | forms::kAddInitialFocus;                  // 0x13
using forms::kEveryFrame;                                                                   // 0x21
inline constexpr uint8_t kEveryFrameButton = kButton | forms::kAddEveryPass;                // 0x23
// The two text colours of the installer's pictures (a row and its
// highlight), and where the pictures' text colours start in the palette.
inline constexpr uint8_t kLight = 224;
inline constexpr uint8_t kDark = 0;
inline constexpr uint8_t kRemapBase = 224;
// The install program's questions: their picture and ink.
inline constexpr int16_t kQuestionPicture = 25967;
inline constexpr uint8_t kQuestionColour = 14;
// A scroll bar's glyph inside its part.
inline constexpr int16_t kGlyphOffset = 280;
// A text printed from the left of an element that can show the focus
// frame stands this far in, and one printed from its top this far down,
// clear of the frame (two pixels a pixel inside the edge), with or
// without it.
inline constexpr int16_t kTextInset = 200;
inline constexpr int16_t kTextDrop = 80;
inline bool LeftPlaced(uint16_t style) { return (style & textstyle::kPlacement) == 0; }
inline bool TopPlaced(uint16_t style) { return LeftPlaced(style) && (style & textstyle::kSingleLine) == 0; }
inline VirtualPoint TextAt(const UiElement* e, uint16_t style) {
    return {static_cast<int32_t>(e->x + (LeftPlaced(style) ? kTextInset : 0)),
            static_cast<int32_t>(e->y + (TopPlaced(style) ? kTextDrop : 0))};
}
inline VirtualPoint TextBox(const UiElement* e, uint16_t style) {
    return {static_cast<int32_t>(e->w - (LeftPlaced(style) ? kTextInset : 0)),
            static_cast<int32_t>(e->h - (TopPlaced(style) ? kTextDrop : 0))};
}
}  // namespace instkit
