// The text page: the opening video plays in a loop across the top of the
// screen while ten rows of label and text stand below it on black; any
// press goes back to the title.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace textpage {
inline constexpr VirtualPoint kVideoPlace = {0, 0};
inline constexpr VirtualPoint kVideoSize = {25600, 11200};
inline constexpr int16_t kFirstRowY = 11360;
inline constexpr int16_t kRowHeight = 560;
inline constexpr int16_t kLabelX = 400;
inline constexpr int16_t kLabelWidth = 5600;
inline constexpr int16_t kTextX = 6000;
inline constexpr int16_t kTextWidth = 17200;
inline constexpr uint16_t kFont = 26119;
inline constexpr uint8_t kColour = 255;
inline constexpr uint16_t kStyle = 0x8000;
}  // namespace textpage

// One row on the screen: its label, its text and its height in rows.
struct TextPageRow {
    uint16_t label;
    uint16_t text;
    int16_t lines;
};

class TextPageSheet : public Sheet {
public:
    TextPageSheet();

    static int32_t DrawBlack(Sheet* sheet, UiElement* element);
    static int32_t DrawText(Sheet* sheet, UiElement* element);
    static int32_t Leave(Sheet* sheet, UiElement* element);
    void OnChildClosed(Sheet* closed);

    Sheet* video = nullptr;

private:
    void StartVideo();
};

Sheet* NewTextPageSheet();
