// The one build date of the system. The banner, both library keycodes, the
// battlefield header and the saved-game header all carry it, so data files
// and saved games stay valid across rebuilds.
#pragma once

inline constexpr char kBuildDate[] = "Jan 09 1997";
inline constexpr int kBuildDateBytes = sizeof kBuildDate - 1;  // 11 characters
inline constexpr char kBuildTime[] = "12:00:00";     // 8 characters
