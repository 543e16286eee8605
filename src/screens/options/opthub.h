// The options hub: a full-screen frame of buttons from which the player
// opens the option frames. It takes the settings snapshot before it opens
// one, so that a cancelled frame leaves the live settings as they were.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace opthub {
inline constexpr int16_t kPicture = 0x657A;
inline constexpr uint16_t kCaptionText = 1408;
inline constexpr uint16_t kCaptionFont = 0x6608;
inline constexpr uint16_t kCaptionStyle = 0x8050;
// The caller's state byte that lets the display options open: the flight's.
inline constexpr uint8_t kFromFlight = 25;
// What the control options frame writes into the hub's result byte.
inline constexpr uint8_t kControlsAccepted = 1;
inline constexpr uint8_t kControlsToDeviceSetup = 3;
using ::kRedrawParent;
// Cleared in the live record while the display options are open.
inline constexpr uint16_t kDisplayClearsA = 0x0080;
inline constexpr uint16_t kDisplayClearsB = 0x0002;
// The guide printed in the field where the option frames open, and the
// labels beneath the buttons (white on the dark column).
inline constexpr uint16_t kGuideText = 0x1A30;
inline constexpr uint16_t kInFlightOnlyText = 0x1A5B;   // under the display button that cannot open
inline constexpr uint16_t kGuideFont = 0x6602;
inline constexpr uint8_t kGuideColour = 15;
inline constexpr uint16_t kGuideStyle = 0x8000;
inline constexpr uint8_t kLabelColour = 15;
}  // namespace opthub

// The frames the hub opens, by button.
enum OptionFrame : int {
    kControlOptions,
    kFlightOptions,
    kGameOptions,
    kSoundOptions,
    kDisplayOptions,
    kDeviceSetup,    // after the control options, on their request
    kHubFrames
};

// An option frame's factory: its position, the screen it draws on and the
// hub's result byte (which only the control options frame writes).
using HubFrameFactory = Sheet* (*)(VirtualPoint position, Window* screen, uint8_t* result);
struct HubFrameEntry {
    HubFrameFactory factory;   // null: the frame does not exist yet
    VirtualPoint position;
};
// The hub's table of frames; a button whose frame is missing does nothing.
extern HubFrameEntry g_HubFrames[kHubFrames];

class OptionsHubFrame : public Sheet {
public:
    ~OptionsHubFrame() override;
    void OnControlOptionsClosed(Sheet* closing);

    Window own;
    uint8_t result = 0;              // written by the control options frame
    const uint8_t* state = nullptr;  // the caller's state byte, only read
};

Sheet* NewOptionsHubFrame(VirtualPoint position, Window* screen, uint8_t* state);
