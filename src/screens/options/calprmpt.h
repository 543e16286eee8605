// The calibration prompt: a small frame over the device set-up listing the
// items of the group just calibrated that the input driver marked faulty
// or doubtful, asking whether to calibrate the group again. Its answer
// (1 again, 0 no) goes into the opener's byte; any device button answers 1.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace calprmpt {
inline constexpr VirtualPoint kSize = {23400, 5840};
inline constexpr int16_t kLineStep = 800;
inline constexpr uint16_t kClosingText = 69;
inline constexpr uint16_t kRetryLabel = 0x1A2E;   // the words on its two buttons
using uitools::kNoLabel;   // as the question boxes' no
// A problem line by the item's kind bits, with the item's name (and fault).
inline constexpr uint16_t kUncalibratedLine = 1792;
inline constexpr uint16_t kDoubtfulLine = 1793;
inline constexpr uint16_t kFaultLine = 2048;
inline constexpr uint16_t kDoubtfulFaultLine = 2049;
inline constexpr uint8_t kAgain = 1;
inline constexpr uint8_t kNo = 0;
}  // namespace calprmpt

class CalibrationPromptFrame : public Sheet {
public:
    ~CalibrationPromptFrame() override;

    static int32_t DrawMessage(Sheet* sheet, UiElement* element);
    static int32_t Retry(Sheet* sheet, UiElement* element);
    static int32_t Decline(Sheet* sheet, UiElement* element);
    static int32_t PollButton(Sheet* sheet, UiElement* element);

    uint8_t* answer = nullptr;   // the opener's
    int32_t group = 0;
    Window own;
};

// The line text of an item of this kind, 0 for none.
uint16_t ProblemLine(uint8_t kind);

Sheet* NewCalibrationPromptFrame(VirtualPoint position, Window* parent, uint8_t* answer, uint16_t message,
                                 int16_t picture, int32_t group);
