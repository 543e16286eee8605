// The install program's ROOTS.DIR rewrite: hostile bytes as the disc's
// ROOTS.DIR (on a private copy of the disc), rewritten into the destination
// (the current folder, C:\) for the install-size option the input's last
// byte picks, and the file manager started again over the result, paths
// built through it.
#include "files/fileman.h"
#include "fuzz/harness.h"
#include "install/instate.h"
#include "install/roots.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

constexpr int kDiscDrive = 3;
constexpr int kDestinationDrive = 2;
constexpr uint32_t kOptions = 4;

// The source as the install program takes it: the disc's folder.
InstallState* NewState() {
    auto* state = new InstallState;
    platform::DosServices& dos = platform::TheMachine().Dos();
    dos.SelectDrive(kDiscDrive);
    dos.ChangeDir("\\BRV");
    state->SetSource();
    dos.SelectDrive(kDestinationDrive);
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::UsePrivateDisc();
    fuzz::Start();
    static InstallState* const state = NewState();
    state->SetOption(size > 0 ? 1 + data[size - 1] % kOptions : 2);
    fuzz::DropFiles();
    fuzz::PlantOnDisc("BRV/ROOTS.DIR", data, size, size);
    fuzz::Survive([] {
        if (RewriteRoots(*state) != InstallFault::None) return;
        for (uint16_t file : {0x0001, 0x0F02, 0x3401, 0x6F01, 0x7101, 0xC901, 0x6602, 0x7301, 0x7401})
            if (g_FileManager.Exists(file)) g_FileManager.PathOf(file);
    });
    return 0;
}
