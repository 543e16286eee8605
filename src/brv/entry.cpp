// The game program brv.
#include "brv/gamemods.h"
#include "general/main.h"
#include "platform/startup.h"
#include "screens/shell/video.h"
#include "ui/forms.h"

int main(int argc, char** argv) {
    if (!platform::PowerOn()) return 1;
    platform::PressEarlySwitch();
    // The hooks go in before the modules start. autohook keeps the same order for the tools by
    // registering before main.
    RegisterGameHooks();
    StartModules(GameModules());
    PendingRootFactory = FirstScreen;
    return RunMain(argc, argv);
}
