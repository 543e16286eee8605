// The gallery's front door: the title and what it opens.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "H/codelib.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/savegame.h"
#include "gallery/cases.h"
#include "general/main.h"
#include "input/analpub.h"
#include "platform/gameport.h"
#include "screens/options/devsetup.h"
#include "screens/options/opthub.h"
#include "screens/setup/quickmis.h"
#include "screens/shell/campsel.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/textpage.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "screens/shell/video.h"
#include "ui/settings.h"

namespace gallerycases {
namespace {

using gallery::Gallery;
namespace fs = std::filesystem;

constexpr uint16_t kEnter = 0x1C, kDown = 0xE050;
// The title's buttons by their height: options, load.
constexpr int16_t kOptionsY = 400, kLoadY = 4720;
// The options hub's buttons (x, y).
constexpr int16_t kHubControlsX = 21360, kHubControlsY = 760;
constexpr int16_t kHubFlightX = 23200, kHubFlightY = 640;
constexpr int16_t kHubGameX = 21000, kHubGameY = 6120;
constexpr int16_t kHubSoundX = 21440, kHubSoundY = 3000;

void Title(Gallery& g) {
    g.Root(NewTitleSheet, 4);
    g.Shot("title", "the title, the focus on quick missions");
    g.Focus(title::kButtonX, kLoadY);
    g.Shot("title-focus-load", "the title, the focus on load");
    g.Root(NewTextPageSheet, 6);
    g.Shot("about", "the text page", gallery::Walk::None);   // Enter, Space, Esc or a click returns to the title
}

void QuickMissions(Gallery& g) {
    g.Root(NewScenarioList, 4);
    g.Shot("quick-scenarios", "the quick missions' six scenarios");
    ChooseScenario(TopSheet, 2);
    g.Frames(4);
    g.Shot("quick-missions", "the eight missions of scenario 3, the first described");
}

// The title with the options hub open over it, the focus on one of the
// hub's buttons, then that button pressed.
void HubFrame(Gallery& g, int16_t x, int16_t y, const char* name, const char* caption) {
    g.Root(NewTitleSheet, 3);
    g.Press(title::kButtonX, kOptionsY, 4);
    g.Press(x, y, 4);
    g.Shot(name, caption);
}

void Options(Gallery& g) {
    g.Root(NewTitleSheet, 3);
    g.Press(title::kButtonX, kOptionsY, 4);
    g.Shot("hub", "the options hub over the title");
    g.Focus(kHubSoundX, kHubSoundY);
    g.Shot("hub-focus-sound", "the options hub, the focus on the sound options");
    HubFrame(g, kHubControlsX, kHubControlsY, "controls", "the control options");
    HubFrame(g, kHubFlightX, kHubFlightY, "flight-options", "the flight options");
    HubFrame(g, kHubGameX, kHubGameY, "game-options", "the game options");
    HubFrame(g, kHubSoundX, kHubSoundY, "sound-options", "the sound options");
}

// Saved careers of the four campaigns in the game's saves folder.
void PutSaves(const fs::path& game) {
    const char* names[] = {"BROWN.CBV", "SMITH.HBV", "JONES.CBV", "MAYNE.HBV"};
    const uint8_t kept = g_GameMode;
    fs::create_directories(game / "SAVES");
    for (int mode = 0; mode < 4; ++mode) {
        g_GameMode = static_cast<uint8_t>(mode);
        NewCareer();
        const std::vector<uint8_t> bytes = SaveGameBytes(g_Career.live);
        std::ofstream(game / "SAVES" / names[mode], std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    g_GameMode = kept;
}

void LoadFrame(Gallery& g, const fs::path& game) {
    fs::remove_all(game / "SAVES");
    fs::create_directories(game / "SAVES");
    g.Root(NewTitleSheet, 3);
    g.Press(title::kButtonX, kLoadY, 4);
    g.Shot("load-empty", "the title's load frame without saved careers");
    PutSaves(game);
    g.Root(NewTitleSheet, 3);
    g.Press(title::kButtonX, kLoadY, 4);
    g.Shot("load-filled", "the title's load frame with four saved careers");
    // Load with no career chosen: the line says what to do, and the keys
    // go to the list.
    g.Keys({kEnter}, 3);
    g.Shot("load-choose", "the title's load frame after load with no career chosen");
    g.Keys({kDown}, 3);
    g.Shot("load-focus", "the title's load frame, the second saved career focused by the keys");
}

void CampaignSelect(Gallery& g) {
    g.Root(NewCampaignSelectSheet, 8);
    for (int c = 0; c < campsel::kCampaigns; ++c) {
        auto* s = dynamic_cast<CampaignSelectSheet*>(TopSheet);
        if (s == nullptr) return;
        g.Shot("campaign-select-" + std::to_string(c), "the campaign select, campaign " + std::to_string(c + 1));
        CampaignSelectSheet::NextCampaign(s, nullptr);
        g.Frames(8);
    }
}

// The career set-up of a new career of the mode: the opening text, the
// further text and the pilot's name, each by the side frame's state.
void CareerSetup(Gallery& g, int mode) {
    g_GameMode = static_cast<uint8_t>(mode);
    NewCareer();
    g.Root(NewCareerSetupSheet, 40);
    const std::string m = std::to_string(mode);
    g.Shot("setup-opening-" + m, "the career set-up's opening text, game mode " + m);
    if (mode == 0) {
        // A name typed on the page: the first key opens the name panel and
        // replaces the name, the plate follows; Enter confirms it.
        g.Keys({0x1F}, 40);                    // s
        g.Keys({0x32, 0x17, 0x14, 0x23}, 2);   // m i t h
        g.Shot("setup-typed-0", "the career set-up after typing a name on the page");
        g.Keys({kEnter}, 3);
        g.Shot("setup-confirmed-0", "the career set-up after Enter: the name confirmed, start focused");
        NewCareer();
        g.Root(NewCareerSetupSheet, 40);
    }
    for (uint8_t state : {carsetup::kFurtherText, carsetup::kPilotName}) {
        auto* s = dynamic_cast<CareerSetupSheet*>(TopSheet);
        if (s == nullptr || s->sideFrame == nullptr) return;
        s->state = state;
        s->sideFrame->Close(carsetup::kRedrawParent);
        g.Frames(40);
        g.Shot((state == carsetup::kFurtherText ? "setup-further-" : "setup-name-") + m,
               (state == carsetup::kFurtherText ? "the career set-up's further text, game mode "
                                                : "the career set-up's pilot name, game mode ") + m);
    }
}

// The joystick's set-up over the title: slot 0 served by the game port's
// joystick for the stick, rudder and throttle; mid-way through the first
// group's calibration, then the prompt about a doubtful axis.
void DeviceSetup(Gallery& g) {
    constexpr uint32_t kStickRudderThrottle = 0xF;
    platform::GamePort& port = platform::TheGamePort();
    port.Plug(platform::GamePort::Device::Stick);
    auto rest = [&port] {
        for (int axis = 0; axis < 3; ++axis) port.SetAxis(axis, 0);
        port.SetAxis(3, platform::GamePort::kLowest);
    };
    auto click = [&port, &g] {
        port.SetStickButton(1, true);
        g.Frames(1);
        port.SetStickButton(1, false);
        g.Frames(1);
    };
    rest();
    AnalogueManager& am = *g_AnalogueManager;
    uint32_t mask = kStickRudderThrottle;
    am.slots[0].LibraryFile = static_cast<int16_t>(codelib::kStickLibrary);
    g_SettingsWork.deviceSettings[0] = mask;
    am.SetSlotItems(0, &mask);
    am.LoadDrivers();
    g.Root(NewTitleSheet, 3);
    TopSheet->ChildSheet(NewDeviceSetupFrame({0, 0}, TopSheet->window));
    g.Frames(3);
    g.Shot("device-setup", "the joystick's set-up, at its start");
    click();
    for (auto [axis, at] : {std::pair{0, 16000}, {1, -20000}, {2, 8000}, {3, 0}}) {
        port.SetAxis(axis, at);
        g.Frames(1);
    }
    g.Frames(2);
    g.Shot("device-setup-travel", "the joystick's set-up, the axes moving");
    for (auto [axis, at] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, platform::GamePort::kLowest}}) {
        port.SetAxis(axis, at);
        g.Frames(1);
    }
    click();
    g.Frames(3);
    g.Shot("calibration-prompt", "the joystick's set-up asking again about an axis");
    Gallery::ClearTree();
    port.Plug(platform::GamePort::Device::None);
    g_SettingsWork.deviceSettings[0] = g_Settings.deviceSettings[0];
    StartInputDevices();   // the slots as the game starts them
}

// The opening video, as the game starts.
void Opening(Gallery& g) {
    g.Root(FirstScreen, 30);
    g.Shot("opening", "the opening video", gallery::Walk::None);   // a key skips it
}

}  // namespace

void WidthCases(Gallery& g, const fs::path& game) {
    g.Root(NewTitleSheet, 4);
    g.Shot("title", "the title");
    g.Root(NewScenarioList, 4);
    ChooseScenario(TopSheet, 2);
    g.Frames(4);
    g.Shot("quick-missions", "the eight missions of scenario 3, the first described");
    PutSaves(game);
    g.Root(NewTitleSheet, 3);
    g.Press(title::kButtonX, kLoadY, 4);
    g.Shot("load-filled", "the title's load frame with four saved careers");
    g.Root(NewTitleSheet, 3);
    g.Press(title::kButtonX, kOptionsY, 4);
    g.Shot("hub", "the options hub over the title");
    HubFrame(g, kHubSoundX, kHubSoundY, "sound-options", "the sound options");
    Gallery::ClearTree();
}

void FrontCases(Gallery& g, const fs::path& game) {
    Opening(g);
    Title(g);
    QuickMissions(g);
    Options(g);
    LoadFrame(g, game);
    CampaignSelect(g);
    for (int mode = 0; mode < 4; ++mode) CareerSetup(g, mode);
    DeviceSetup(g);
}

}  // namespace gallerycases
