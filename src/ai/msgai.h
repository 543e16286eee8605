// The sighting AI's table of the mission's aircraft. Only the table, its
// filling and the target choices the battlefield loader's engagements ask
// for exist so far; the sighting scan and the engagement decisions come
// with the sighting AI.
#pragma once
#include <cstdint>

class Aircraft;

inline constexpr char kMsgaiLocation[] = "C:ai\\msgai.cpp";
inline constexpr int kKnownTwiceLine = 104;
inline constexpr int kKnownFullLine = 114;

class KnownAircraftTable {
public:
    static constexpr int kSlots = 100;

    // Empties the 100 slots (before a mission is loaded).
    static void ClearKnownAircraft();
    // Puts the aircraft in a free slot, searching down from a random start
    // and then down from the last slot.
    static void AddKnownAircraft(Aircraft* aircraft);
    // The target an aircraft takes from `target`'s formation, by its
    // wingman tactic (a wingman) or its leader tactic (an element leader);
    // null for none.
    static Aircraft* WingmanChoice(const Aircraft* aircraft, Aircraft* target);
    static Aircraft* LeaderChoice(const Aircraft* aircraft, Aircraft* target);

    static Aircraft* slots[kSlots];
    static int32_t scanIndex;   // 0-99, cyclic
    static int32_t enemiesSeen; // in the current scan
};
