// The view's four key tables: the flight's key codes (H/flightkeys.h) and
// what each does. The first three are read as hits, the camera table as
// held keys whose parameter is camera move bits (0: reset the preset).
#pragma once
#include <cstdint>

#include "H/flightkeys.h"

namespace viewkeys {

enum Action : uint8_t {
    kTarget,        // target kind `param`
    kAnew,          // nearest of kind `param`, searched anew
    kRestartRoute,  // the waypoint cursor back at the current waypoint
    kNothing,
    kEnemyToggle,   // target 1, or 0 when 1 is in force
    kMode,          // mode `param`, keeping the target
    kModePair,      // mode `param`, then `param` + 1, then `param` again
    kModeCycle,     // 0, 2, 1, 3
    kKillOption,
    kCamera,        // camera move bits `param`
};

struct ViewKey {
    uint16_t key;
    Action action;
    uint8_t param;
};

namespace key = flightkey;

inline constexpr ViewKey kTargetKeys[] = {
    {key::kOwnView, kTarget, 0},          {key::kEnemyView, kTarget, 1},
    {key::kFriendView, kTarget, 2},       {key::kObjectiveView, kTarget, 3},
    {key::kRouteView, kTarget, 4},        {key::kSubjectView, kTarget, 5},
    {key::kNearestEnemy, kAnew, 1},       {key::kNearestFriend, kAnew, 2},
    {key::kNearestObjective, kAnew, 3},   {key::kRouteRestart, kRestartRoute, 0},
    {key::kTargetKept, kNothing, 0},      {key::kEnemyToggle, kEnemyToggle, 0},
};

inline constexpr ViewKey kModeKeys[] = {
    {key::kCockpitUpView, kMode, 1},   {key::kOrbitView, kMode, 3},  {key::kFixedView, kModePair, 5},
    {key::kPassByView, kModePair, 7},  {key::kSightView, kMode, 9},  {key::kViewCycle, kModeCycle, 0},
};

inline constexpr ViewKey kOptionKeys[] = {
    {key::kKillView, kKillOption, 0},
};

inline constexpr ViewKey kCameraKeys[] = {
    {key::kCameraReset, kCamera, 0},
    {key::kCameraFarther, kCamera, 0x01},     {key::kCameraNearer, kCamera, 0x02},
    {key::kCamera2, kCamera, 0x08},           {key::kCamera8, kCamera, 0x04},
    {key::kCamera6, kCamera, 0x20},           {key::kCamera4, kCamera, 0x10},
    {key::kCamera1, kCamera, 0x18},           {key::kCamera3, kCamera, 0x28},
    {key::kCamera7, kCamera, 0x14},           {key::kCamera9, kCamera, 0x24},
    {key::kCameraFastFarther, kCamera, 0x81}, {key::kCameraFastNearer, kCamera, 0x82},
    {key::kCameraFast2, kCamera, 0x88},       {key::kCameraFast8, kCamera, 0x84},
    {key::kCameraFast6, kCamera, 0xA0},       {key::kCameraFast4, kCamera, 0x90},
    {key::kCameraFast1, kCamera, 0x98},       {key::kCameraFast3, kCamera, 0xA8},
    {key::kCameraFast7, kCamera, 0x94},       {key::kCameraFast9, kCamera, 0xA4},
};

}  // namespace viewkeys
