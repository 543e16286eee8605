/*
 * Brings up the engine's and a program's modules in a fixed order and schedules their teardowns
 * for process exit. StartModules hands both lists to InitialiseModules. That runs the program's
 * list first, then the engine's, each from its last entry to its first. It gathers the non-null
 * teardowns in list order, the engine's ahead of the program's. An atexit handler runs that list.
 */
#include "general/modules.h"

#include <cstdlib>
#include <vector>

#include "files/fileman.h"
#include "general/doserror.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "hardware/hardpub.h"
#include "hardware/miles.h"
#include "input/analpub.h"
#include "general/malloc.h"
#include "general/maths.h"
#include "text/textref.h"
#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace {

const Module kEngineModules[] = {
    {"main", InitMainModule, DoneMainModule},
    {"keyboard", InitKeyboardModule, DoneKeyboardModule},
    {"hardpub", InitScreenDriverModule, DoneScreenDriverModule},
    {"miles", InitSoundModule, DoneSoundModule},
    {"doserror", InitErrorModule, nullptr},
    {"malloc", InitAllocatorModule, nullptr},
    {"maths", InitMathsModule, nullptr},
    {"fileman", InitFileManModule, DoneFileManModule},
    {"textref", InitTextModule, DoneTextModule},
    {"analpub", InitAnalogueModule, DoneAnalogueModule},
    {"forms", InitFormsModule, DoneFormsModule},
    {"uitools", InitUiToolsModule, nullptr},
    {"controls", InitControlsModule, nullptr},
};

// Teardowns in the order they are to run at exit.
std::vector<void (*)()>& Teardowns() {
    static std::vector<void (*)()> list;
    return list;
}

void RunTeardowns() {
    for (void (*done)() : Teardowns()) done();
}

void StartList(std::span<const Module> modules, std::vector<void (*)()>& done) {
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
        it->init();
        // Walking backwards while inserting at the front leaves the teardowns in list order: for
        // entries A then B, B's goes in first and A's lands ahead of it.
        if (it->done != nullptr) done.insert(done.begin(), it->done);
    }
}

}  // namespace

std::span<const Module> EngineModules() { return kEngineModules; }

std::vector<void (*)()> InitialiseModules(std::span<const Module> programModules,
                                          std::span<const Module> engineModules) {
    std::vector<void (*)()> engine;
    std::vector<void (*)()> program;
    StartList(programModules, program);
    StartList(engineModules, engine);
    engine.insert(engine.end(), program.begin(), program.end());
    return engine;
}

void StartModules(std::span<const Module> programModules) {
    Teardowns() = InitialiseModules(programModules, EngineModules());
    // Registered only after every initialiser has returned, so an exit during start-up runs no
    // teardown.
    std::atexit(RunTeardowns);
}
