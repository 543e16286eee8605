// The install program.
#include "general/main.h"
#include "general/modules.h"
#include "hardware/miles.h"
#include "install/firstsht.h"
#include "install/sndcfg.h"
#include "platform/machine.h"
#include "platform/startup.h"
#include "ui/forms.h"

int main(int argc, char** argv) {
    if (!platform::PowerOn()) return 1;
    platform::PressEarlySwitch();
    // A machine switched off (the window closed) ends with the status the
    // program has come to, as its own end does.
    platform::TheMachine().SetPowerOffRoutine([] { platform::TheMachine().Exit(InstallExitStatus()); });
    StartModules(InstallModules());
    g_SoundManager.refusedDriverFatal = false;
    PendingRootFactory = ChooseFirstSheet;
    int status = RunMain(argc, argv);
    return status != 0 ? status : InstallExitStatus();
}
