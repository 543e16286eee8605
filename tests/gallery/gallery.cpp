// gallery: every screen and frame of the game, headless, in its main states
// (empty, filled, focused, a message shown), each written as a PNG into one
// folder with a contact sheet and an index; after each picture the keys go
// round the screen's stops. The text printer's legibility checks judge every
// text drawn, focused and not, the focus walk every stop's focus mark, and
// the run fails on any that fails but the known ones.
//
//   gallery [folder]        (default: gallery)
//
// The game starts as it does (its modules, start-up, fonts and input
// devices) on a copy of the installed demo game as drive C: and the demo
// disc as D:; each case then sets up what its screen needs and opens it as
// the game's own code opens it.
#include <unistd.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "gallery";
    const fs::path game = fs::temp_directory_path() / ("brvgallery-" + std::to_string(::getpid()));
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

    char name[] = "brv";
    char* args[] = {name, nullptr};
    GetSet::ReadCommandLine(g_GetSet, 1, args);
    GetSet::StartUp(g_GetSet);
    LoadStartupFonts();
    StartInputDevices();
    LoadSettings();

    int status = 0;
    {
        gallery::Gallery g(folder, "game");
        gallerycases::FrontCases(g, game);
        gallerycases::CareerCases(g, game);
        gallerycases::FlightCases(g);
        gallery::Gallery::ClearTree();
        status = g.Finish();
    }
    GetSet::ShutDown(g_GetSet);
    fs::remove_all(game);
    return status;
}
