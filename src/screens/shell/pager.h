// The event pager: a frame of the shell's strip that pages through the
// career's set event codes, and the caption panel beside it that shows the
// current code's news item. Paging writes the pager's state without
// closing the frame, so the shell renews only the panel.
#pragma once
#include <cstdint>

#include "screens/shell/shframe.h"
#include "screens/shell/uigen.h"
#include "screens/styles.h"

namespace pager {
inline constexpr uint8_t kWrapAbove = 29;   // previous from here finds the highest code
using styles::kTitleFont;
inline constexpr uint16_t kNewsFont = 0x6605;
inline constexpr uint16_t kWideFont = 0x660E;
inline constexpr uint8_t kTitleColour = 4;
inline constexpr uint8_t kHeadingColour = 16;
inline constexpr uint8_t kWideColour = 32;
using uigen::kColourRange;
using styles::kCentred;
inline constexpr uint16_t kNoNewsText = 0x1A67;   // the page of a day without news
inline constexpr uint16_t kNewsHeadingText = 0x1A5E;   // the panel's heading
// The panel's foot: what the frame's plates do, and why they are dimmed.
inline constexpr uint16_t kPlatesGuideText = 0x1A6B;
inline constexpr uint16_t kGuideFont = 0x6603;
}  // namespace pager

// The pager's module state: the code the caption panels show and the
// scratch code that finds whether a second code is set.
extern int8_t g_CurrentEventCode;
extern int8_t g_EventCodeCounter;

class EventPagerSheet : public ShellFrame {
public:
    EventPagerSheet(VirtualPoint position, Window* parent, uint8_t* state);

    static int32_t NextCode(Sheet* sheet, UiElement* element);
    static int32_t PreviousCode(Sheet* sheet, UiElement* element);
    static int32_t BackToHub(Sheet* sheet, UiElement* element);
};

// The shell's frame factory for state 3.
Sheet* NewEventPagerSheet(VirtualPoint position, Window* parent, uint8_t* state);

class EventCaptionPanel : public Sheet {
public:
    EventCaptionPanel();

    void OnParentClosed(Sheet* closing);
    static int32_t DrawHeading(Sheet* sheet, UiElement* element);
    static int32_t DrawNews(Sheet* sheet, UiElement* element);
    static int32_t DrawNewsWide(Sheet* sheet, UiElement* element);
    static int32_t DrawGuide(Sheet* sheet, UiElement* element);

    uint8_t eventCode = 0;
};

Sheet* NewEventCaptionPanel();
