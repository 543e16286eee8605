// Codes that pass between the layers: the movecode that picks an item's
// mover each world tick, the reason a flight ended (a game global that the
// simulation writes and the flight and grading screens read), and the sheet
// framework's redraw and command codes that every screen passes to it.
#pragma once
#include <cstdint>

// The low six bits of an item's movecode byte; the top two bits are its side.
namespace movecode {
inline constexpr uint8_t kRoute = 0;          // route following
inline constexpr uint8_t kStopped = 1;        // stopped for good
inline constexpr uint8_t kTransit = 3;        // level transit to the next waypoint
inline constexpr uint8_t kTakeOff = 4;        // take-off run and climb-out: on the ground at the start
inline constexpr uint8_t kColumn = 5;         // ground vehicle on its route
inline constexpr uint8_t kKeeping = 6;        // formation keeping; also flying to a reported enemy
inline constexpr uint8_t kFallingWreck = 7;
inline constexpr uint8_t kClimbOut = 8;       // the player's climb-out at the mission start
inline constexpr uint8_t kOutOfControl = 9;   // going down after damage
inline constexpr uint8_t kFullModel = 11;     // the full flight model under air-combat manoeuvres
inline constexpr uint8_t kRunOut = 12;        // down on the ground, running out
inline constexpr uint8_t kTipOver = 13;       // down on the ground, tipping over
inline constexpr uint8_t kBombing = 14;
inline constexpr uint8_t kGunAttack = 16;     // also the player's flight on its way home
inline constexpr uint8_t kEscort = 53;        // escort, interception and attack in formation
inline constexpr uint8_t kLanding = 54;
inline constexpr uint8_t kAirCombat = 55;     // above it in battlefield data: with a first manoeuvre

// Transient movecodes.
inline constexpr uint8_t kLifetimeFollow = 22;   // a lifetime, following the launcher
inline constexpr uint8_t kLifetimeCrowded = 23;  // a lifetime cut short when the list is crowded
inline constexpr uint8_t kLifetimeNow = 24;      // ended at once
}  // namespace movecode

// The flight's end reason. The grading knows them by number only; what the
// numbers without a name of their own mean is the missions' business.
inline constexpr int32_t kNoEndReason = 0;     // the player ended the flight
inline constexpr int32_t kEndReasonTwo = 2;
inline constexpr int32_t kEndReasonThree = 3;
inline constexpr int32_t kEndReasonFour = 4;
inline constexpr int32_t kEndCrashed = 6;      // the player's aircraft destroyed
inline constexpr int32_t kEndDown = 7;         // came down without burning
inline constexpr int32_t kEndAway = 10;        // landed away from home
inline constexpr int32_t kEndHome = 11;        // landed at home
inline constexpr int32_t kEndReasonFourteen = 14;
inline constexpr int32_t kEndReasonFifteen = 15;
inline constexpr int32_t kEndNetwork = 16;     // the one reason that ends a network game

// Redraw codes for Sheet::Redraw and Sheet::Close. To mark is to have the
// thing drawn again on every display page; codes 9-11 mark it for a full
// redraw on every pass instead.
inline constexpr int32_t kRedrawNothing = 0;
inline constexpr int32_t kRedrawElement = 1;
inline constexpr int32_t kRedrawPlain = 2;        // the element, highlight off
inline constexpr int32_t kRedrawHighlighted = 3;  // the element, highlight on
inline constexpr int32_t kRedrawSheet = 4;
inline constexpr int32_t kRedrawWhole = 5;        // this sheet, as kRedrawSheet
inline constexpr int32_t kRedrawRing = 6;         // this sheet and its siblings
inline constexpr int32_t kRedrawParent = 7;
inline constexpr int32_t kRedrawTop = 8;
inline constexpr int32_t kRedrawSheetFull = 9;
inline constexpr int32_t kRedrawParentFull = 10;
inline constexpr int32_t kRedrawTopFull = 11;

// Command codes (the index into a sheet's command table) that screens
// give handlers of their own.
inline constexpr int kCommandPress = 1;         // the press of the current element (Enter)
inline constexpr int kCommandEscape = 3;        // nothing by default; an edit field clears its text,
                                                // a frame presses its cancel button
inline constexpr int kCommandArrowDown = 21;    // the Down arrow: as Tab (4) unless a screen moves something with it
inline constexpr int kCommandArrowUp = 22;      // the Up arrow: as Shift+Tab (5)
inline constexpr int kCommandRight = 28;        // an edit field's cursor right
inline constexpr int kCommandLeft = 29;
inline constexpr int kCommandDeleteBefore = 30;
inline constexpr int kCommandDeleteAfter = 31;
inline constexpr int kCommandBlank = 32;        // a press by default; an edit field inserts a blank
