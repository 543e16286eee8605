// Writing a whole file safely: the bytes go to a temporary file in the same
// directory, every write and the close are checked, and only then is the
// temporary file renamed onto the name in one step. The temporary file is
// brought to the disk before the rename, and the folder after it, so that
// a power cut leaves either the old file or the new one. A failed or
// interrupted write leaves the old file whole and no temporary file
// behind. The saved game, the settings file, the screenshots and the
// install program's files use it.
#pragma once
#include <cstddef>
#include <cstdint>

// The temporary name: one that none of the game's listings looks for.
inline constexpr char kTemporaryName[] = "BRVTEMP.$$$";

// True when the file now holds exactly the bytes; false (the old file as it
// was) otherwise.
bool WriteWholeFile(const char* path, const uint8_t* bytes, size_t length);

// A temporary file written and closed whole takes the place of `path`:
// the temporary brought to the disk, the rename, then the folder. False
// (the temporary left for the caller to remove) when the temporary cannot
// be brought to the disk or the rename fails.
bool ReplaceFile(const char* temporary, const char* path);
