// The flight and pilot choice frames: small framed pop-ups with a header,
// one row per choice and, below the rows, the description of the row under
// the focus. Pressing a row stores its value in the career data being
// edited (a flight's choice in the working flight plan, or a pilot's
// choice in the working roster) and closes the frame. Both classes are one
// implementation over a table of their items.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace choicefr {
inline constexpr int16_t kPicture = 0x6563;
inline constexpr uint16_t kHeaderText = 1373;
inline constexpr uint16_t kFlightChoices = 8194;
inline constexpr uint16_t kFlightDescriptions = 8195;
inline constexpr uint16_t kPilotChoices = 7937;
inline constexpr uint16_t kPilotDescriptions = 7938;
inline constexpr int16_t kFlightRows = 6;
inline constexpr int16_t kPilotRows = 5;
inline constexpr uint16_t kHeaderFont = 0x660E;
inline constexpr uint16_t kRowFont = 0x6607;
inline constexpr uint8_t kHeaderColour = 40;
inline constexpr uint8_t kRowColour = 4;
inline constexpr uint8_t kRowHighlightColour = 12;
inline constexpr uint8_t kDescriptionColour = 0;
using ::kRedrawHighlighted;
using ::kRedrawParent;
}  // namespace choicefr

// What one class of choice frame offers and where its pick goes.
struct ChoiceItems {
    int16_t rows;
    uint16_t rowList;
    uint16_t descriptionList;
    uint16_t header;
    void (*store)(int16_t target, uint8_t value);
};

// A row: its value.
struct ChoiceRow : UiElement {
    using UiElement::UiElement;
    int32_t value = 0;
};

// The header: its text.
struct ChoiceHeader : UiElement {
    using UiElement::UiElement;
    uint16_t text = 0;
};

class ChoiceFrame : public Sheet {
public:
    ChoiceFrame(const ChoiceItems& items, VirtualPoint position, VirtualPoint size, Window* parent,
                int16_t value, int16_t target);
    ~ChoiceFrame() override;

    static int32_t Pick(Sheet* sheet, UiElement* element);
    static int32_t FocusRow(Sheet* sheet, UiElement* element);
    static int32_t DrawRow(Sheet* sheet, UiElement* element);
    static int32_t DrawRowHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawDescription(Sheet* sheet, UiElement* element);
    static int32_t DrawHeader(Sheet* sheet, UiElement* element);

    UiElement* description = nullptr;
    int16_t currentValue = 0;
    int16_t target = 0;
    Window own;
    const ChoiceItems* items = nullptr;
};

// The two classes differ only in their items.
class FlightChoiceFrame : public ChoiceFrame {
public:
    using ChoiceFrame::ChoiceFrame;
};

class PilotChoiceFrame : public ChoiceFrame {
public:
    using ChoiceFrame::ChoiceFrame;
};

// A frame at a position with a size in the parent window's units, showing
// `value`'s description until a row takes the focus; the pick goes to
// flight (0-2) or pilot (0-23) `target`.
Sheet* NewFlightChoiceFrame(VirtualPoint position, VirtualPoint size, Window* parent, int16_t value,
                            int16_t target);
Sheet* NewPilotChoiceFrame(VirtualPoint position, VirtualPoint size, Window* parent, int16_t value,
                           int16_t target);
