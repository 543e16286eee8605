// The device set-up: the full-screen frame that calibrates the joystick
// slot. It walks through the item groups the slot's driver reports, three
// phases a group (the driver's two calibration reads with its own prompt
// texts, then a closing step), each ended by a device button or the next
// button, with live gauges of the group's four readings. Items the driver
// marks faulty or doubtful open the calibration prompt. After the last
// group the settings working copy is committed.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "input/analpub.h"
#include "screens/options/calprmpt.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace devsetup {
inline constexpr int16_t kPicture = 0x657D;
inline constexpr int16_t kPromptPicture = 0x657E;
inline constexpr uint16_t kMarkerPicture = 0x65A6;
using uitools::kNextLabel;   // the words on the next and exit buttons
inline constexpr uint16_t kExitLabel = 0x1A2D;
inline constexpr VirtualPoint kPromptPlace = {2200, 2040};
inline constexpr VirtualPoint kMarkerSize = {1920, 1360};
inline constexpr uint16_t kTitleText = 1400;
inline constexpr uint16_t kReleaseText = 64;     // let go of the button
inline constexpr uint16_t kNextText = 65;        // under the instruction lines
inline constexpr uint16_t kThirdPhaseText = 66;
inline constexpr uint16_t kFaultsText = 67;
inline constexpr uint16_t kDoubtsText = 68;
inline constexpr uint16_t kNoSecondItemText = 1212;
using calprmpt::kLineStep;
using ::kJoystickSlot;
}  // namespace devsetup

// The state byte's values.
enum CalibrationState : uint8_t {
    kGroupStart = 0,
    kFirstReading = 1,
    kFirstRelease = 2,
    kSecondStart = 3,
    kSecondCheck = 4,
    kSecondReading = 5,
    kSecondRelease = 6,
    kThirdPhase = 7,
    kThirdWaiting = 8,
    kThirdRelease = 9,
    kNextGroup = 10,
    kFaultsPrompt = 13,
    kDoubtsPrompt = 14,
};

class DeviceSetupFrame : public Sheet {
public:
    ~DeviceSetupFrame() override;
    void OnPromptClosed(Sheet* closing);
    void Step();

    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawLines(Sheet* sheet, UiElement* element);
    static int32_t RestoreGauge(Sheet* sheet, UiElement* element);
    static int32_t DrawStickMarker(Sheet* sheet, UiElement* element);
    static int32_t DrawRudderMarker(Sheet* sheet, UiElement* element);
    static int32_t DrawThrottleMarker(Sheet* sheet, UiElement* element);
    static int32_t DrawButton(Sheet* sheet, UiElement* element);
    static int32_t DrawButtonHighlighted(Sheet* sheet, UiElement* element);
    static int32_t NextStep(Sheet* sheet, UiElement* element);
    static int32_t Exit(Sheet* sheet, UiElement* element);

    UiElement* lines = nullptr;
    uint8_t state = kGroupStart;
    int16_t readings[AnalogueManager::kGroupSize] = {};
    int32_t groupCount = 0;
    int32_t group = 0;
    uint8_t answer = 0;
    uint16_t lineTexts[AnalogueManager::kGroupSize] = {};
    Window own;
    // The joystick slot's calibration as it was before the set-up began:
    // leaving without committing puts it back, so that the items in force
    // keep reading as they did.
    AnalogueItem keptItems[AnalogueManager::kItems] = {};
    uint8_t keptDriverData[DeviceSlot::kDriverDataBytes] = {};

private:
    void FillLines(bool second);
    void MarkLines();
    void HoldLine();
    void Verdict();
    void OpenPrompt(uint16_t message, CalibrationState waiting);
    void Finish();
    void PutBackCalibration();
};

// The calibration's state machine, run every frame.
int32_t CalibrationStep(Sheet* sheet, UiElement* element);

// The top-left corner of a marker in a gauge's rectangle for a reading.
VirtualPoint StickMarkerPlace(const UiElement& gauge, int16_t x, int16_t y);
VirtualPoint RudderMarkerPlace(const UiElement& gauge, int16_t reading);
VirtualPoint ThrottleMarkerPlace(const UiElement& gauge, int16_t reading);

// Opened on its opener's window at (0, 0) after slot 0 was given the
// working copy's first device setting.
Sheet* NewDeviceSetupFrame(VirtualPoint position, Window* parent);
