// The flight options frame: the eight flight options, bits 0-7 of the
// settings' first option set, as on/off toggles over the working copy.
// OK commits the whole working copy; cancel leaves the live record alone.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace flightop {
inline constexpr int16_t kPicture = 0x6581;
inline constexpr VirtualPoint kSize = {20160, 12800};
inline constexpr uint16_t kTitleText = 1409;
inline constexpr uint16_t kSetLabels = 8708;     // list: the label of a set bit
inline constexpr uint16_t kClearLabels = 8709;   // of a clear bit
}  // namespace flightop

class FlightOptionsFrame : public Sheet {
public:
    ~FlightOptionsFrame() override;

    static int32_t DrawOption(Sheet* sheet, UiElement* element);
    static int32_t DrawOptionHighlighted(Sheet* sheet, UiElement* element);
    static int32_t ToggleOption(Sheet* sheet, UiElement* element);
    static int32_t Ok(Sheet* sheet, UiElement* element);

    Window own;
};

Sheet* NewFlightOptionsFrame(VirtualPoint position, Window* parent);
