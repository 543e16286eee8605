// The game's start-up as every program of the game makes it (the game, its
// flight and screen tools, the fuzz target of the career): the game's own
// modules and the game's side of the engine's hooks.
#pragma once
#include <span>

#include "general/modules.h"

// The game's own modules (3D world, simulation, screens), in link order.
std::span<const Module> GameModules();
// Hands the engine the world's caches and the equate tables.
void RegisterGameHooks();
