// The modules' initialisers and teardowns, in an explicit order.
//
// Modules are listed in link order: the start-up module first, then the
// keyboard, the screen code space, sound, fatal errors, communications, the
// allocator, maths, the file manager, texts, analogue input, the sheet
// framework and UI controls; a program's own modules (3D world, simulation,
// screens) follow. Initialisers run from the last entry to the first, so
// the engine base comes up last and the start-up module very last; the
// teardowns run at process exit in link order.
#pragma once
#include <span>
#include <vector>

struct Module {
    const char* name;
    void (*init)();
    void (*done)();  // null when the module has nothing to undo
};

// The engine base's modules, in link order.
std::span<const Module> EngineModules();

// Runs every initialiser (the program's own modules first, then the engine
// base, each list from its end) and registers the teardowns for exit.
void StartModules(std::span<const Module> programModules);

// Runs the initialisers of both lists (the program's first) and returns the
// teardowns in the order they are to run.
std::vector<void (*)()> InitialiseModules(std::span<const Module> programModules,
                                          std::span<const Module> engineModules);
