// The sound options frame: four sliders of 128 steps for the digital,
// engine, video and music volumes. Moving a slider plays a test sound at
// the new level; OK stores the four values in the live settings record and
// applies them, cancel applies the values found on opening.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "hardware/miles.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace soundopt {
inline constexpr int16_t kPicture = 0x6585;
inline constexpr VirtualPoint kSize = {20160, 16000};
inline constexpr uint16_t kTitleText = 1411;
inline constexpr uint16_t kSilentText = 1386;    // across a slider at 0
inline constexpr int16_t kSteps = 128;
inline constexpr int32_t kFull = 127;
inline constexpr int32_t kNormalThumb = 61;      // mouse characters
inline constexpr int32_t kHighlightedThumb = 62;
// The test sounds.
inline constexpr int32_t kVideoSample = 0x744E;
inline constexpr int32_t kEngineSample = 0x7401;
inline constexpr int32_t kDigitalSample = 0x7411;
inline constexpr int32_t kTestTune = 0x731A;
}  // namespace soundopt

enum SoundSlider : int { kDigitalSlider, kEngineSlider, kVideoSlider, kMusicSlider, kSoundSliders };

class SoundOptionsFrame : public Sheet {
public:
    ~SoundOptionsFrame() override;

    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t Ok(Sheet* sheet, UiElement* element);
    static int32_t Cancel(Sheet* sheet, UiElement* element);
    static int32_t DrawDigitalSlider(Sheet* sheet, UiElement* part);
    static int32_t DrawDigitalSliderHighlighted(Sheet* sheet, UiElement* part);
    static int32_t DrawEngineSlider(Sheet* sheet, UiElement* part);
    static int32_t DrawEngineSliderHighlighted(Sheet* sheet, UiElement* part);
    static int32_t DrawVideoSlider(Sheet* sheet, UiElement* part);
    static int32_t DrawVideoSliderHighlighted(Sheet* sheet, UiElement* part);
    static int32_t DrawMusicSlider(Sheet* sheet, UiElement* part);
    static int32_t DrawMusicSliderHighlighted(Sheet* sheet, UiElement* part);

    struct VolumePair {
        int32_t current;   // the slider's: its thumb writes the step here
        int32_t opening;
    };
    VolumePair volumes[kSoundSliders] = {};
    ScrollList sliders[kSoundSliders];
    Window own;

    int32_t DrawPart(UiElement* part, SoundSlider slider, bool highlighted);
    void PlayTest(SoundSlider slider, int32_t value);
};

Sheet* NewSoundOptionsFrame(VirtualPoint position, Window* parent);
