// The hot-spot menu frame of the shell: back to the hub, load a saved
// game, save the settings and quit, and the campaign select; beside it the
// caption panel with a heading and a body text.
#pragma once
#include <cstdint>

#include "screens/shell/shell.h"
#include "screens/shell/shframe.h"
#include "screens/styles.h"

namespace hotspot {
inline constexpr uint16_t kHeadingText = 1145;
inline constexpr uint16_t kBodyText = 1229;
inline constexpr uint16_t kNewCareerQuestion = 0x2ABF;
inline constexpr uint16_t kLoadCareerQuestion = 0x2AB4;
inline constexpr uint16_t kQuitQuestion = 0x2AB5;
using styles::kTitleFont;
inline constexpr uint8_t kTitleColour = 4;
inline constexpr uint8_t kHeadingColour = 16;
using styles::kCentred;
using styles::kPlain;
}  // namespace hotspot

class HotSpotMenuSheet : public ShellFrame {
public:
    HotSpotMenuSheet(VirtualPoint position, Window* parent, uint8_t* state);

    static int32_t BackToHub(Sheet* sheet, UiElement* element);
    // Each way out of the career (a saved one, quitting, a new one): with
    // changes of this career that no save holds, only after a question.
    static int32_t LoadGame(Sheet* sheet, UiElement* element);
    static int32_t SaveAndQuit(Sheet* sheet, UiElement* element);
    static int32_t CampaignSelect(Sheet* sheet, UiElement* element);
    // Asks before leaving for the state; false when it cannot ask now (a
    // question is already open).
    bool AskBeforeLeaving(ShellState to);
    void LeaveAnswered(Sheet* closed);
    // Each pass: a yes to the question leads on once the question is gone.
    static int32_t LeaveWhenAnswered(Sheet* sheet, UiElement* element);

    VirtualPoint place{0, 0};
    Window* parentWindow = nullptr;
    uint8_t answer = 0;
    bool leave = false;
    ShellState leaveTo = ShellState::Hub;   // where a yes leads
};

// The shell's frame factory for state 5.
Sheet* NewHotSpotMenuSheet(VirtualPoint position, Window* parent, uint8_t* state);

class HotSpotCaptionPanel : public Sheet {
public:
    HotSpotCaptionPanel();

    void OnParentClosed(Sheet* closing);
    static int32_t DrawHeading(Sheet* sheet, UiElement* element);
    static int32_t DrawBody(Sheet* sheet, UiElement* element);
};

Sheet* NewHotSpotCaptionPanel();
