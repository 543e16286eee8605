// The view's four key tables: the abstract key codes of the flight key map
// and what each does. The first three are read as hits, the camera table as
// held keys whose parameter is camera move bits (0: reset the preset).
#pragma once
#include <cstdint>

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

inline constexpr ViewKey kTargetKeys[] = {
    {0x82, kTarget, 0},  {0x84, kTarget, 1},       {0x86, kTarget, 2},   {0x88, kTarget, 3},
    {0x8A, kTarget, 4},  {0x10A, kTarget, 5},      {0xE4, kAnew, 1},     {0xE6, kAnew, 2},
    {0xE8, kAnew, 3},    {0xEA, kRestartRoute, 0}, {0x10C, kNothing, 0}, {0xA4, kEnemyToggle, 0},
};

inline constexpr ViewKey kModeKeys[] = {
    {0x90, kMode, 1}, {0xA0, kMode, 3}, {0xB0, kModePair, 5},
    {0xC0, kModePair, 7}, {0x0E, kMode, 9}, {0x94, kModeCycle, 0},
};

inline constexpr ViewKey kOptionKeys[] = {
    {0x0C, kKillOption, 0},
};

inline constexpr ViewKey kCameraKeys[] = {
    {0x5C, kCamera, 0},    {0x58, kCamera, 0x01}, {0x5A, kCamera, 0x02}, {0x48, kCamera, 0x08},
    {0x4A, kCamera, 0x04}, {0x4C, kCamera, 0x20}, {0x4E, kCamera, 0x10}, {0x50, kCamera, 0x18},
    {0x52, kCamera, 0x28}, {0x54, kCamera, 0x14}, {0x56, kCamera, 0x24}, {0x44, kCamera, 0x81},
    {0x46, kCamera, 0x82}, {0x34, kCamera, 0x88}, {0x36, kCamera, 0x84}, {0x38, kCamera, 0xA0},
    {0x3A, kCamera, 0x90}, {0x3C, kCamera, 0x98}, {0x3E, kCamera, 0xA8}, {0x40, kCamera, 0x94},
    {0x42, kCamera, 0xA4},
};

}  // namespace viewkeys
