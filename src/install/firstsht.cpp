// The install program's first root sheet and its modules.
#include "install/firstsht.h"

#include "H/nocase.h"
#include "files/fileman.h"
#include "install/instsht.h"
#include "install/sndcfg.h"

namespace {

constexpr char kDiscDirDir[] = "dir.dir";

const Module kInstallModules[] = {
    {"insthook", InitInstallHooks, nullptr},
    {"instglob", InitInstallGlobals, DoneInstallGlobals},
};

}  // namespace

std::span<const Module> InstallModules() { return kInstallModules; }

bool RunsFromDisc() {
    // A base directory 3 with a path of its own is an installed tree: its
    // DIR.DIR need not be read for that (it lies on the disc, which may be
    // out of the drive).
    FileManager& fm = g_FileManager;
    fm.BuildDirPath(kBaseThreeDirDir >> 8, FileManager::kNameOffset);
    if (fm.pathStart != FileManager::kNameOffset) return false;
    return nocase::Equal(fm.PathOf(kBaseThreeDirDir), kDiscDirDir);
}

Sheet* ChooseFirstSheet() {
    // The copier shrinks its buffer when a whole file does not fit, so from
    // here on a request nothing can be freed for gives null.
    g_FileManager.memoryFailureFatal = false;
    if (RunsFromDisc()) return NewInstallSheet();
    return NewSoundConfig();
}
