// Writing a whole file safely: the bytes go to a temporary file in the same
// directory, every write and the close are checked, and only then is the
// temporary file renamed onto the name in one step. A failed or interrupted
// write leaves the old file whole and no temporary file behind. The saved
// game, the settings file and every later writer of a whole file use it.
#pragma once
#include <cstddef>
#include <cstdint>

// The temporary name: one that none of the game's listings looks for.
inline constexpr char kTemporaryName[] = "BRVTEMP.$$$";

// True when the file now holds exactly the bytes; false (the old file as it
// was) otherwise.
bool WriteWholeFile(const char* path, const uint8_t* bytes, size_t length);
