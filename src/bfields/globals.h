// The game globals: 121 program variables that battlefield files read and
// write by number (SetVal statements, trigger actions, value code 19). Each
// number has a descriptor naming its 32-bit word and the bits of it that
// hold the value. The variables start with the program's values and are
// never reset: a value one mission's battlefield files set is still there
// in the next.
#pragma once
#include <cstdint>

inline constexpr int kGlobalCount = 121;

// Globals with a role in the program; all others are free variables of the
// battlefield logic.
inline constexpr int kGlobalEventParameter = 10;   // parameter of the current mission event
inline constexpr int kGlobalAircraftType = 21;     // the squadron's aircraft type number
inline constexpr int kGlobalGunAiFirst = 25;       // gun AI variables 25 and 26
inline constexpr int kGlobalGunAiHits = 26;        // also counted by the hit effects
inline constexpr int kGlobalFrontEnd37 = 37;
inline constexpr int kGlobalEventTargetA = 47;     // mission-event target UIDs
inline constexpr int kGlobalEventTargetB = 48;
inline constexpr int kGlobalEventUid = 49;         // UID of the current mission event
inline constexpr int kGlobalEventRouteTarget = 50;
inline constexpr int kGlobalFrontEnd51 = 51;
inline constexpr int kGlobalFrontEnd53 = 53;
inline constexpr int kGlobalTriggerActor = 54;     // UID of the actor of the firing trigger
inline constexpr int kGlobalTriggerSubject = 55;   // UID of its subject
inline constexpr int kGlobalSkillLow = 78;         // skill range of computer pilots
inline constexpr int kGlobalSkillHigh = 79;
inline constexpr int kGlobalSecondEndCode = 84;    // flight-screen variables
inline constexpr int kGlobalFlightEndReason = 85;  // `FlightEndReason`
inline constexpr int kGlobalSoundFirst = 96;       // sound manager variables 96-98
inline constexpr int kGlobalSoundLast = 98;
inline constexpr int kGlobalMode3EventsFirst = 99; // mission-event variables of game mode 3: 99-104, 119, 120
inline constexpr int kGlobalMode3EventsLast = 104;
inline constexpr int kGlobalMode3EventsExtraA = 119;
inline constexpr int kGlobalMode3EventsExtraB = 120;

// One descriptor: the word, and the value's width code w (bits 0-4) and
// shift s (bits 5-9). The value holds w - 1 bits from bit s; w = 0 all 32.
struct GlobalDescriptor {
    uint32_t* word;
    uint16_t format;
};

// Word = (word with the value's bits cleared) | ((value & mask) << s).
void SetGlobal(int index, int32_t value);
// (word >> s) & mask.
int32_t GetGlobal(int index);
// The descriptor of a global (for the equate tables and the multiplayer block).
const GlobalDescriptor& GlobalDescriptorOf(int index);
// Every global back to the program's start value (a fresh run of the
// program, as a test harness starts one).
void ResetGlobals();

// The globals module's fatal line: an index outside 0-120.
inline constexpr char kGlobalsLocation[] = "C:bfields\\globals.cpp";
inline constexpr int kGlobalIndexLine = 61;
