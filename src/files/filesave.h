// Writing a whole file safely: the bytes go to a temporary file in the same
// directory, every write and the close are checked, and only then is the
// temporary file renamed onto the name in one step. The temporary file is
// brought to the disk before the rename, and the folder after it, so that
// a power cut leaves either the old file or the new one. A failed or
// interrupted write leaves the old file whole and no temporary file
// behind; one that a killed program left is removed by its next write
// in that folder, or by ClearLeftoverTemporary. The saved game, the settings file, the screenshots and the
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

// Why a file the player keeps could not be written.
enum class WriteFault : uint8_t {
    None,             // written
    FullOrProtected,  // the disk is full, or the file or its folder write-protected
    FolderInPlace,    // a folder stands where the file goes
    NotAFile,         // something that is no file (a pipe, a device) stands there
    OutsideDrive,     // the name, or its folder, is a link that leads out of the drive
    NoFolder,         // its folder is missing and could not be made
    NoFreeName,       // every name the file may take is taken (the screen pictures)
    FileForFolder,    // a file stands where a folder of its path goes
    // The temporary name beside the file, which the bytes are written under
    // first, is taken by a folder, by something that is no file, or by a
    // link that leads out of the drive.
    TemporaryFolder,
    TemporaryNotAFile,
    TemporaryOutsideDrive,
};

// Writes a file the player keeps (a saved career, the settings file, a
// screen picture) as WriteWholeFile does. A folder of its path that is
// missing (the player's SAVES folder deleted) is made first; a write that
// fails is told by its cause.
WriteFault WritePlayerFile(const char* path, const uint8_t* bytes, size_t length);
// Makes each missing folder of a file's path, from the drive's root down.
void MakeFoldersOf(const char* path);
// Removes the temporary file that a write cut off (the program killed
// before its rename) left in a folder ("SAVES\" or "" for the current
// one); a folder, or anything else that is no plain file, of that name
// stays.
void ClearLeftoverTemporary(const char* folder);
// The cause in a few words, for the report on the error output.
const char* WriteFaultText(WriteFault fault);
