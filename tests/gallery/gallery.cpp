// gallery: every screen and frame of the game, headless, in its main states
// (empty, filled, focused, a message shown), each written as a PNG into one
// folder with a contact sheet and an index; after each picture the keys go
// round the screen's stops. The text printer's legibility checks judge every
// text drawn, focused and not, the focus walk every stop's focus mark, and
// the run fails on any that fails but the known ones.
//
//   gallery [folder]        (default: gallery)
//
// First it runs itself once for each display width a command line may ask
// (640, then 320, 800 and 1024): "gallery --width W folder" starts the game
// as "brv -mW" starts it and shows the title, the quick missions, the load
// frame, the options hub and the sound options as width-W-<name>.png. The
// front end runs at 640 x 480 whatever width is asked, so each picture at
// 320, 800 and 1024 must be the one at 640, pixel for pixel: a label placed
// for another width stands off its plate.
//
// The game starts as it does (its modules, start-up, fonts and input
// devices) on a copy of the installed demo game as drive C: and the demo
// disc as D:; each case then sets up what its screen needs and opens it as
// the game's own code opens it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "brv/gamemods.h"
#include "general/getset.h"
#include "general/main.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "screens/maps/fltmap.h"
#include "screens/shell/title.h"
#include "ui/forms.h"
#include "ui/settings.h"
#include "gallery/cases.h"
#include "gallery/shots.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMemoryMB = 64;
constexpr int kFrontEndWidth = 640;
// The widths a command line may ask, the front end's first.
constexpr int kWidths[] = {kFrontEndWidth, 320, 800, 1024};

}  // namespace

namespace {

// The game started as the program starts it, with its command line's
// display option, on a fresh copy of the installed demo game.
void StartGame(const fs::path& game, const std::string& displayOption) {
    fs::remove_all(game);
    fs::copy(BRV_BINARY_DIR "/demo/game", game, fs::copy_options::recursive);

    platform::MachineSettings s;
    s.drives[2] = game.string();
    s.drives[3] = BRV_BINARY_DIR "/demo/cd";
    s.cdLetter = 'D';
    s.memoryMB = kMemoryMB;
    platform::SetHeapLimit(static_cast<std::size_t>(kMemoryMB) << 20);
    platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
    RegisterGameHooks();
    StartModules(GameModules());

    std::string name = "brv", option = displayOption;
    char* args[] = {name.data(), option.data(), nullptr};
    GetSet::ReadCommandLine(g_GetSet, option.empty() ? 1 : 2, args);
    GetSet::StartUp(g_GetSet);
    LoadStartupFonts();
    StartInputDevices();
    LoadSettings();
}

fs::path GameCopy() { return fs::temp_directory_path() / ("brvgallery-" + std::to_string(::getpid())); }

// The front end at one display width, its pictures compared with those at
// 640 (which this run makes when the width is 640).
int AtWidth(const std::string& folder, int width) {
    const fs::path game = GameCopy();
    StartGame(game, "-m" + std::to_string(width));
    int status = 0;
    {
        gallery::Gallery g(folder, "width-" + std::to_string(width));
        if (width != kFrontEndWidth) g.sameAs = "width-" + std::to_string(kFrontEndWidth);
        gallerycases::WidthCases(g, game);
        gallery::Gallery::ClearTree();
        status = g.Finish();
    }
    GetSet::ShutDown(g_GetSet);
    fs::remove_all(game);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--width") return AtWidth(argv[3], std::atoi(argv[2]));
    const std::string folder = argc > 1 ? argv[1] : "gallery";
    fs::create_directories(folder);
    int status = 0;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (int width : kWidths) {
        const std::string command = "'" + self + "' --width " + std::to_string(width) + " '" + folder + "'";
        if (std::system(command.c_str()) != 0) status = 1;
    }

    const fs::path game = GameCopy();
    StartGame(game, "");
    {
        gallery::Gallery g(folder, "game");
        gallerycases::FrontCases(g, game);
        gallerycases::CareerCases(g, game);
        gallerycases::FlightCases(g);
        gallery::Gallery::ClearTree();
        if (g.Finish() != 0) status = 1;
    }
    GetSet::ShutDown(g_GetSet);
    fs::remove_all(game);
    return status;
}
