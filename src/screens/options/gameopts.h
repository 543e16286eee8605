// The game options frame: bits 0-7 of the settings' second option set as
// on/off toggles, and two three-step choices, the computer pilots' skill and
// the size of the targets that bullets are tested against, all over the
// working copy. OK commits the whole working copy; cancel leaves the live
// record alone.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace gameopts {
inline constexpr int16_t kPicture = 0x6580;
inline constexpr VirtualPoint kSize = {20160, 16000};
inline constexpr uint16_t kTitleText = 1410;
inline constexpr uint16_t kSetLabels = 8707;     // list: the label of a set bit
inline constexpr uint16_t kClearLabels = 8704;   // of a clear bit
inline constexpr uint16_t kSkillLabels = 7428;
inline constexpr uint16_t kTargetSizeLabels = 7429;
}  // namespace gameopts

class GameOptionsFrame : public Sheet {
public:
    ~GameOptionsFrame() override;

    static int32_t DrawOption(Sheet* sheet, UiElement* element);
    static int32_t DrawOptionHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawSkill(Sheet* sheet, UiElement* element);
    static int32_t DrawSkillHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawTargetSize(Sheet* sheet, UiElement* element);
    static int32_t DrawTargetSizeHighlighted(Sheet* sheet, UiElement* element);
    static int32_t ToggleOption(Sheet* sheet, UiElement* element);
    static int32_t CycleSkill(Sheet* sheet, UiElement* element);
    static int32_t CycleTargetSize(Sheet* sheet, UiElement* element);
    static int32_t Ok(Sheet* sheet, UiElement* element);

    Window own;
};

Sheet* NewGameOptionsFrame(VirtualPoint position, Window* parent);
