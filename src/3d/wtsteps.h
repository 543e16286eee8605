// The game's steps of a world tick (the engine base runs them in order).
#pragma once

void InitWorldStepsModule();
void DoneWorldStepsModule();
