// The control options frame: which input items the joystick slot's driver
// is to deliver. It edits the first device setting of the settings working
// copy; OK commits a setting without the joystick at once and leaves one
// with it to the device set-up, which the opener starts on result 3.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace ctrlopts {
inline constexpr int16_t kFramedPicture = 0x6583;
inline constexpr int16_t kFullPicture = 0x6584;
inline constexpr VirtualPoint kFullShift = {2720, 1600};   // the full-screen layout's offset
inline constexpr VirtualPoint kHubSize = {20160, 12800};
inline constexpr VirtualPoint kFullSize = {25600, 19200};
inline constexpr uint16_t kTitleText = 1413;
inline constexpr uint16_t kSetLabels = 8710;     // list: the label of a set bit
inline constexpr uint16_t kClearLabels = 8711;   // of a clear bit
// What the frame writes into the opener's result byte.
inline constexpr uint8_t kCommitted = 1;
inline constexpr uint8_t kToDeviceSetup = 3;
// Bits of the joystick slot's device setting.
inline constexpr uint32_t kDeviceOn = 1u << 0;
inline constexpr uint32_t kDeviceBits = 1u << 0 | 1u << 1;
inline constexpr uint32_t kDeviceOffClears = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 3;
}  // namespace ctrlopts

class ControlOptionsFrame : public Sheet {
public:
    ~ControlOptionsFrame() override;

    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawOption(Sheet* sheet, UiElement* element);
    static int32_t DrawOptionHighlighted(Sheet* sheet, UiElement* element);
    static int32_t Ok(Sheet* sheet, UiElement* element);
    static int32_t Cancel(Sheet* sheet, UiElement* element);
    static int32_t ToggleDevice(Sheet* sheet, UiElement* element);
    static int32_t ToggleBit2(Sheet* sheet, UiElement* element);
    static int32_t ToggleBit3(Sheet* sheet, UiElement* element);
    static int32_t ToggleBit7(Sheet* sheet, UiElement* element);

    uint8_t* result = nullptr;   // the opener's
    Window own;
};

// At x 0 the full-screen layout, anywhere else the framed one.
Sheet* NewControlOptionsFrame(VirtualPoint position, VirtualPoint size, Window* parent, uint8_t* result);
