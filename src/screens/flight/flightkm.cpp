// The flight key map: {scan code (set 1), variant, key code}. The variant is
// the lowest modifier bit held: 0 none, 1 extended (E0) key, 2 left Alt,
// 3 right Alt, 4 left Ctrl, 5 right Ctrl, 6 left Shift, 7 right Shift. The
// keypad keys are the ones without the extended prefix. The key codes are
// named in H/flightkeys.h.
#include "screens/flight/flightkm.h"

#include "H/flightkeys.h"

using namespace flightkey;

const KeyMapEntry kFlightKeyMap[] = {
    {0x2D, 2, kQuit},                                          // left Alt+X
    {0x35, 0, kSlash}, {0x35, 2, kAltSlash}, {0x35, 3, kAltSlash},  // /
    {0x57, 0, kKillView},                                      // F11
    {0x42, 0, kSightView},                                     // F8
    // The grey arrows.
    {0x50, 1, kElevatorDown}, {0x48, 1, kElevatorUp}, {0x4D, 1, kAileronRight}, {0x4B, 1, kAileronLeft},
    {0x25, 0, kResponseUp}, {0x25, 6, kResponseDown}, {0x25, 7, kResponseDown},  // K
    {0x52, 0, kRudderLeft}, {0x53, 0, kRudderRight},          // keypad 0 and .
    {0x0D, 0, kThrottleUp1}, {0x0C, 0, kThrottleDown1},       // = -
    {0x34, 0, kThrottleFull}, {0x33, 0, kThrottleCut},        // . ,
    {0x0D, 1, kThrottleUp10}, {0x0C, 1, kThrottleDown10},
    // The keypad with Shift: 2 8 6 4 1 3 7 9 - +.
    {0x50, 6, kCameraFast2}, {0x50, 7, kCameraFast2}, {0x48, 6, kCameraFast8}, {0x48, 7, kCameraFast8},
    {0x4D, 6, kCameraFast6}, {0x4D, 7, kCameraFast6}, {0x4B, 6, kCameraFast4}, {0x4B, 7, kCameraFast4},
    {0x4F, 6, kCameraFast1}, {0x4F, 7, kCameraFast1}, {0x51, 6, kCameraFast3}, {0x51, 7, kCameraFast3},
    {0x47, 6, kCameraFast7}, {0x47, 7, kCameraFast7}, {0x49, 6, kCameraFast9}, {0x49, 7, kCameraFast9},
    {0x4A, 6, kCameraFastFarther}, {0x4A, 7, kCameraFastFarther}, {0x4E, 6, kCameraFastNearer},
    {0x4E, 7, kCameraFastNearer},
    // The keypad alone.
    {0x50, 0, kCamera2}, {0x48, 0, kCamera8}, {0x4D, 0, kCamera6}, {0x4B, 0, kCamera4}, {0x4F, 0, kCamera1},
    {0x51, 0, kCamera3}, {0x47, 0, kCamera7}, {0x49, 0, kCamera9}, {0x4A, 0, kCameraFarther},
    {0x4E, 0, kCameraNearer},
    {0x4C, 0, kCameraReset},                                   // keypad 5
    {0x37, 1, kScreenshot},                                    // Print Screen
    {0x2C, 0, kZ},                                             // Z
    {0x2D, 3, kRightAltX},                                     // right Alt+X
    // Space and P with any modifier.
    {0x39, 0, kGuns}, {0x39, 1, kGuns}, {0x39, 2, kGuns}, {0x39, 3, kGuns},
    {0x39, 4, kGuns}, {0x39, 5, kGuns}, {0x39, 6, kGuns}, {0x39, 7, kGuns},
    {0x19, 0, kPause}, {0x19, 1, kPause}, {0x19, 2, kPause}, {0x19, 3, kPause},
    {0x19, 4, kPause}, {0x19, 5, kPause}, {0x19, 6, kPause}, {0x19, 7, kPause},
    // The digits 1 to 9 and 0.
    {0x02, 0, kThrottle10}, {0x03, 0, kThrottle10 + 2}, {0x04, 0, kThrottle10 + 4}, {0x05, 0, kThrottle10 + 6},
    {0x06, 0, kThrottle10 + 8}, {0x07, 0, kThrottle10 + 10}, {0x08, 0, kThrottle10 + 12},
    {0x09, 0, kThrottle10 + 14}, {0x0A, 0, kThrottle10 + 16}, {0x0B, 0, kThrottle100},
    {0x17, 0, kPanelRows},                                     // I
    {0x20, 4, kDetail},                                        // left Ctrl+D
    {0x01, 0, kOwnView},                                       // Esc
    {0x3B, 0, kEnemyView}, {0x3C, 0, kFriendView}, {0x3D, 0, kObjectiveView}, {0x3E, 0, kRouteView},  // F1-F4
    // Ctrl+F1 to Ctrl+F4.
    {0x3B, 4, kNearestEnemy}, {0x3B, 5, kNearestEnemy}, {0x3C, 4, kNearestFriend}, {0x3C, 5, kNearestFriend},
    {0x3D, 4, kNearestObjective}, {0x3D, 5, kNearestObjective}, {0x3E, 4, kRouteRestart}, {0x3E, 5, kRouteRestart},
    {0x41, 0, kCockpitUpView},                                 // F7
    {0x0E, 0, kViewCycle},                                     // Backspace
    {0x40, 0, kOrbitView},                                     // F6
    {0x1C, 0, kEnemyToggle},                                   // Enter
    {0x44, 0, kFixedView},                                     // F10
    {0x43, 0, kPassByView},                                    // F9
    {0x40, 2, kAltF6}, {0x2C, 2, kAltF6},                      // Alt+F6, Alt+Z
    {0x24, 2, kControlOptions}, {0x24, 3, kControlOptions},    // Alt+J
    {0x58, 0, kOptionsHub},                                    // F12
    // Tab, A and U with any modifier.
    {0x0F, 0, kAcceleratedMap}, {0x0F, 1, kAcceleratedMap}, {0x0F, 2, kAcceleratedMap}, {0x0F, 3, kAcceleratedMap},
    {0x0F, 4, kAcceleratedMap}, {0x0F, 5, kAcceleratedMap}, {0x0F, 6, kAcceleratedMap}, {0x0F, 7, kAcceleratedMap},
    {0x1E, 0, kA}, {0x1E, 1, kA}, {0x1E, 2, kA}, {0x1E, 3, kA},
    {0x1E, 4, kA}, {0x1E, 5, kA}, {0x1E, 6, kA}, {0x1E, 7, kA},
    {0x16, 0, kAltitudeStep}, {0x16, 1, kAltitudeStep}, {0x16, 2, kAltitudeStep}, {0x16, 3, kAltitudeStep},
    {0x16, 4, kAltitudeStep}, {0x16, 5, kAltitudeStep}, {0x16, 6, kAltitudeStep}, {0x16, 7, kAltitudeStep},
    {0x3F, 0, kSubjectView},                                   // F5
    {0x3F, 4, kTargetKept}, {0x3F, 5, kTargetKept},            // Ctrl+F5
    {0x23, 0, kFormationHome},                                 // H
    {0x21, 6, kPanelOption}, {0x21, 7, kPanelOption},          // Shift+F
    {0x1C, 1, kBomb},                                          // keypad Enter
    {0x13, 0, kBreakOff},                                      // R
    {0x32, 0, kMap},                                           // M
    {0x2E, 5, kRightCtrlC},                                    // right Ctrl+C
    {0x4E, 5, kRightCtrlPlus}, {0x4A, 5, kRightCtrlMinus},     // right Ctrl with keypad + and -
    {0x10, 0, kTakeOver},                                      // Q
    {0, 0, 0},
};
