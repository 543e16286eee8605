// The flight preload list: before a flight starts, the files a flight needs
// are read into the file buffer cache so that its first frames read
// nothing from disk.
#pragma once
#include <cstdint>

inline constexpr uint16_t kPreloadListFile = 0xC90B;

void PreloadFileList();
