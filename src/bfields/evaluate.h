// The end-of-mission evaluation: when a flight ends, the state of every
// aircraft and of a few marked items becomes the pilots' skill, morale,
// score and state in the working roster, the squadron's score counter, the
// mission-event bookkeeping of game mode 3, outcome bits of the career's
// flag set and the mission tallies that grade escorts. The flight sheet's
// destructor calls it before the world is cleared.
#pragma once
#include <cstdint>

class Aircraft;

// Returns, in its low byte, the previous state of flag 43 when one of the
// flags 0, 1, 2, 40, 50, 51 or 52 is set (setting flag 43), else 0.
int32_t EvaluateMission();

// Morale of a working-roster slot, kept within 0-255; a slot outside the
// roster is left alone.
void AdjustMorale(int32_t slot, int32_t delta);
// Every pilot flying in the four flights.
void AdjustSquadronMorale(int32_t delta);
// The squadron's score counter: a sum of 65536 or more gives 0xFFFE, one
// below 0 gives 0.
void AddScore(int32_t points);
// What a pilot learns in the flight: more for a low skill and a high morale.
uint32_t SkillGain(const Aircraft* aircraft, int32_t slot);
// The working-roster slot of an aircraft of the player's squadron; -1 when
// its formation position names none.
int32_t PilotSlot(const Aircraft* aircraft);
