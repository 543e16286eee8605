// The trial of a loaded career: its next mission's world loaded as the
// maps and the flight load it, before the career becomes the live one.
#pragma once

class CareerRecord;
struct DeadWorldData;

// Whether the mission the career flies next loads: its area file is one
// its campaign gives it at its step, and the area file, its battlefield and
// its events leave no reference open (a UID the career names that none of
// them loads). The career's game mode is `mode`, its dead-world
// data `table`. The live career, the game mode, the globals, the random
// numbers and the dead world are as they were afterwards, and nothing of
// the loaded world stays.
bool MissionLoads(const CareerRecord& career, int mode, DeadWorldData& table);
