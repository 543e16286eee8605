// The front-end shell: the root sheet between the missions of a campaign.
// It shows a frame in the right-hand column (the hub and the other menus)
// and a companion panel that slides in and out beside it. All navigation
// goes through the state byte: a frame writes a ShellState value into it
// and closes; the shell then opens what the value names, switches the root
// or replaces the companion.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "bfields/career.h"
#include "graphics/wrapper.h"
#include "ui/forms.h"
#include "ui/uitools.h"

enum class ShellState : uint8_t {
    BackToHub = 0,
    LoadGame = 1,
    StartMission = 2,
    EventPager = 3,
    Roster = 4,
    HotSpotMenu = 5,
    Hub = 6,
    SaveGame = 7,
    Options = 8,
    ControlOptions = 9,
    CampaignSelect = 10,
    MissionChoice = 11,
    SkipFlight = 12,
    MissionPage = 13,
    SaveSettingsAndQuit = 18,
    CampaignMap = 20,
    MissionSetup = 21,
    FlightPlan = 22,
};

namespace shell {
inline constexpr int kStates = 23;   // a value above 22 opens nothing
inline constexpr VirtualPoint kFramePlace = {20680, 0};
inline constexpr uint8_t kFlagHubOpen = 1;
inline constexpr uint8_t kFlagDeviceSetup = 3;
using ::kRedrawWhole;
using ::kRedrawParent;
}  // namespace shell

class ShellSheet;

// A frame the shell opens: its position, the shell's window and the byte
// it writes its ShellState into.
using ShellFrameFactory = FrameFactory;

// What the shell's background becomes in a state.
enum class ShellBackground : uint8_t { Unchanged, Shell, News, Roster };

// One state's row. A row whose sheet does not exist yet has no frame,
// companion or root; nothing leads to it until its sheet fills it.
struct ShellRow {
    ShellFrameFactory frame;
    VirtualPoint position;
    ShellBackground background;
    SheetFactory companion;     // what the companion handler shows
    SheetFactory root;          // the root the state switches to
    void (*extra)(ShellSheet* shell);
};
extern ShellRow g_ShellRows[shell::kStates];
// The root of state 20 in game mode 3: the local map.
extern SheetFactory g_LocalMapSheet;

// Whether a state leads anywhere yet: a frame, a root or an own step.
bool ShellStateReady(ShellState state);

class ShellSheet : public CompanionSheet {
public:
    ShellSheet();

    void OnChildClosed(Sheet* closed);
    static int32_t UpdateCompanion(Sheet* sheet, UiElement* element);

    // Opens a frame as the shell's current frame.
    void OpenFrame(Sheet* frame);
    // Closes a shown companion at once; no companion waits.
    void DropCompanion();

    uint8_t flag = 0;
    uint8_t state = static_cast<uint8_t>(ShellState::Hub);
    Sheet* currentFrame = nullptr;
    // Where row 0 leads back to once the options (or the control options
    // and the device set-up after them) close: the hub, or the roster,
    // whose buttons opened them and set it.
    ShellState backTo = ShellState::Hub;

    // Shows a companion panel (the companion step calls it).
    bool ShowCompanion(Sheet* panel);
    void SetBackground(ShellBackground background);
private:
    // True when the state switched the root.
    bool ActOnState();
};

Sheet* NewShellSheet();

