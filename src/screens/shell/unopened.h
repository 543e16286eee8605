// Three front-end sheets that the running game never opens: a full-width
// menu frame whose hot spots write shell states 0-4, a pilot list frame
// with a yes and a no button, and a root sheet with one way back to the
// front end. They behave as the shell's own frames and roots do.
#pragma once
#include <cstdint>

#include "screens/shell/roster.h"
#include "screens/shell/shframe.h"

namespace unopened {
inline constexpr int16_t kMenuPicture = 0x6559;
inline constexpr int16_t kReturnPicture = 0x655A;
inline constexpr int16_t kMenuWidth = 25600;
inline constexpr int16_t kMenuHeight = 11200;
using roster::kTitleText;
using roster::kTitleFont;
using roster::kPilotFont;
inline constexpr uint16_t kTitleStyle = 0x8050;
using roster::kFlightStyle;
using roster::kPilotStyle;
}  // namespace unopened

class ShellMenuSheet : public ShellFrame {
public:
    ShellMenuSheet(VirtualPoint position, Window* parent, uint8_t* state);

    static int32_t Choose0(Sheet* sheet, UiElement* element);
    static int32_t Choose1(Sheet* sheet, UiElement* element);
    static int32_t Choose2(Sheet* sheet, UiElement* element);
    static int32_t Choose3(Sheet* sheet, UiElement* element);
    static int32_t Choose4(Sheet* sheet, UiElement* element);
    static int32_t CloseMenu(Sheet* sheet, UiElement* element);
};

// The title keeps its colour in the element's value and its text beside.
struct TitleElement : ValueElement {
    using ValueElement::ValueElement;
    uint16_t text = 0;
};

class PilotListFrame : public Sheet {
public:
    PilotListFrame(VirtualPoint position, VirtualPoint size, Window* parent, int32_t top, int32_t left,
                   uint8_t titleColour, uint8_t flightColour, uint8_t pilotColour, uint8_t* answer);
    ~PilotListFrame() override;

    static int32_t Yes(Sheet* sheet, UiElement* element);
    static int32_t No(Sheet* sheet, UiElement* element);
    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightName(Sheet* sheet, UiElement* element);
    static int32_t DrawPilot(Sheet* sheet, UiElement* element);

    uint8_t flightColour = 0;
    uint8_t pilotColour = 0;
    uint8_t* answer = nullptr;
    Window own;
};

class FrontEndReturnSheet : public Sheet {
public:
    FrontEndReturnSheet();

    static int32_t Back(Sheet* sheet, UiElement* element);
};

Sheet* NewFrontEndReturnSheet();
