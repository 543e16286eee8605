// Writing a whole file through a temporary file and one rename.
#include "files/filesave.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"

namespace {

// The directory part of a path, with its closing backslash or colon; empty
// for a name in the current directory.
std::string FolderOf(const char* path) {
    std::string p = path;
    const size_t slash = p.find_last_of("\\:");
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

}  // namespace

bool ReplaceFile(const char* temporary, const char* path) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    if (!dos.Commit(temporary) || !dos.RenameReplace(temporary, path)) return false;
    // The new name is in place; a folder the host cannot bring to the disk
    // (some file systems refuse) does not undo it.
    const std::string folder = FolderOf(path);
    dos.Commit(folder.empty() ? "." : folder.c_str());
    return true;
}

bool WriteWholeFile(const char* path, const uint8_t* bytes, size_t length) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    const std::string temporary = FolderOf(path) + kTemporaryName;
    std::FILE* f = dos.Open(temporary.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = (length == 0 || std::fwrite(bytes, 1, length, f) == length) && std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (written && closed && ReplaceFile(temporary.c_str(), path)) return true;
    dos.Remove(temporary.c_str());
    return false;
}
