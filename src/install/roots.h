// The ROOTS.DIR rewrite after a copy: the base directories that were copied
// become the install directory, the others the source, and the file manager
// starts again over the new file.
#pragma once
#include "install/instate.h"

namespace roots {
inline constexpr char kRootsName[] = "ROOTS.DIR";
inline constexpr char kNewRootsName[] = "POO.DIR";
inline constexpr char kDirDirName[] = "DIR.DIR";
inline constexpr int kQuadDirectory = 13;      // keeps its parent, gets the step QUAD\.
inline constexpr int kLastRootsDirectory = 15; // later lines are dropped
}  // namespace roots

// Makes the destination the current drive and directory and starts the
// file manager again there; false (nothing changed) when either step fails.
bool ChangeToDestination(InstallState& state, InstallFault* fault = nullptr);

// Rewrites ROOTS.DIR of the current directory from the source folder's
// (the disc's) through POO.DIR and starts the file manager again.
// ROOTS.DIR is replaced in one step, and only when the whole new text was
// written; on failure it stays as it was. Sets the state's completion mark
// when every listed file was copied.
InstallFault RewriteRoots(InstallState& state);

// Before the first file is copied: the destination's DIR.DIR (the disc's)
// and a ROOTS.DIR that names the source for every directory of the game,
// so that an installation cut short leaves a game that runs from the disc
// until an install runs through and rewrites it.
InstallFault PrepareRoots(InstallState& state);

// Frees every cached file and runs the file manager's start again.
void RestartFileManager();
