// The flight's key codes: what the flight key map (screens/flight/flightkm)
// makes of a key while the 3D flight view has the keyboard, and what the
// flight's code, the joystick's and the pad's driver libraries and the
// tests read. Code c has its held bit at c and its hit latch at c + 1 of the
// keyboard handler's bitmap, so every code is even. Freestanding: the
// driver libraries include it too.
#pragma once

namespace flightkey {

// The controls.
inline constexpr int kElevatorDown = 16;   // grey Down: stick back, nose up
inline constexpr int kElevatorUp = 18;     // grey Up: stick forward, nose down
inline constexpr int kAileronRight = 20;   // grey Right
inline constexpr int kAileronLeft = 22;    // grey Left
inline constexpr int kResponseUp = 24;     // K
inline constexpr int kResponseDown = 26;   // Shift+K
inline constexpr int kRudderLeft = 30;     // keypad 0
inline constexpr int kRudderRight = 32;    // keypad .
inline constexpr int kThrottleUp1 = 38;    // =
inline constexpr int kThrottleDown1 = 40;  // -
inline constexpr int kThrottleFull = 42;   // .
inline constexpr int kThrottleCut = 44;    // ,
inline constexpr int kThrottleUp10 = 46;   // = with the E0 prefix
inline constexpr int kThrottleDown10 = 48; // - with the E0 prefix
inline constexpr int kThrottle10 = 104;    // 1 ... 9: 104, 106 ... 120 for 10 % ... 90 %
inline constexpr int kThrottle100 = 122;   // 0
inline constexpr int kGuns = 100;          // Space, held
inline constexpr int kBomb = 280;          // keypad Enter
inline constexpr int kTakeOver = 292;      // Q: out of the climb-out at the start
inline constexpr int kAltitudeStep = 264;  // U
inline constexpr int kFormationHome = 270; // H
inline constexpr int kBreakOff = 282;      // R

// The view's target.
inline constexpr int kOwnView = 130;           // Esc
inline constexpr int kEnemyView = 132;         // F1
inline constexpr int kFriendView = 134;        // F2
inline constexpr int kObjectiveView = 136;     // F3
inline constexpr int kRouteView = 138;         // F4
inline constexpr int kSubjectView = 266;       // F5: the latest message's subject
inline constexpr int kNearestEnemy = 228;      // Ctrl+F1
inline constexpr int kNearestFriend = 230;     // Ctrl+F2
inline constexpr int kNearestObjective = 232;  // Ctrl+F3
inline constexpr int kRouteRestart = 234;      // Ctrl+F4
inline constexpr int kTargetKept = 268;        // Ctrl+F5
inline constexpr int kEnemyToggle = 164;       // Enter

// The view's mode.
inline constexpr int kCockpitUpView = 144;  // F7
inline constexpr int kOrbitView = 160;      // F6
inline constexpr int kFixedView = 176;      // F10
inline constexpr int kPassByView = 192;     // F9
inline constexpr int kSightView = 14;       // F8
inline constexpr int kViewCycle = 148;      // Backspace
inline constexpr int kKillView = 12;        // F11

// The outside camera, held: by the keypad's digits, and faster with Shift.
inline constexpr int kCamera2 = 72, kCamera8 = 74, kCamera6 = 76, kCamera4 = 78;
inline constexpr int kCamera1 = 80, kCamera3 = 82, kCamera7 = 84, kCamera9 = 86;
inline constexpr int kCameraFarther = 88, kCameraNearer = 90;  // keypad -, keypad +
inline constexpr int kCameraReset = 92;                          // keypad 5
inline constexpr int kCameraFast2 = 52, kCameraFast8 = 54, kCameraFast6 = 56, kCameraFast4 = 58;
inline constexpr int kCameraFast1 = 60, kCameraFast3 = 62, kCameraFast7 = 64, kCameraFast9 = 66;
inline constexpr int kCameraFastFarther = 68, kCameraFastNearer = 70;

// The flight sheet.
inline constexpr int kQuit = 2;               // left Alt+X
inline constexpr int kScreenshot = 94;        // Print Screen
inline constexpr int kPause = 102;            // P
inline constexpr int kPanelRows = 124;        // I
inline constexpr int kDetail = 126;           // left Ctrl+D
inline constexpr int kControlOptions = 256;   // Alt+J
inline constexpr int kOptionsHub = 258;       // F12
inline constexpr int kAcceleratedMap = 260;   // Tab
inline constexpr int kPanelOption = 272;      // Shift+F
inline constexpr int kMap = 284;              // M

// In the map, read by nothing.
inline constexpr int kSlash = 8, kAltSlash = 10, kZ = 96, kRightAltX = 98, kAltF6 = 224, kA = 262;
inline constexpr int kRightCtrlC = 286, kRightCtrlPlus = 288, kRightCtrlMinus = 290;

}  // namespace flightkey
