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

void ClearLeftoverTemporary(const char* folder) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    const std::string temporary = std::string(folder) + kTemporaryName;
    if (dos.Kind(temporary.c_str()) == platform::DosServices::NameKind::File) dos.Remove(temporary.c_str());
}

bool WriteWholeFile(const char* path, const uint8_t* bytes, size_t length) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    const std::string folder = FolderOf(path);
    const std::string temporary = folder + kTemporaryName;
    // A leftover temporary file goes first: opened as it stands, a link of
    // that name would carry the bytes into the file it leads to.
    ClearLeftoverTemporary(folder.c_str());
    std::FILE* f = dos.Open(temporary.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = (length == 0 || std::fwrite(bytes, 1, length, f) == length) && std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (written && closed && ReplaceFile(temporary.c_str(), path)) return true;
    dos.Remove(temporary.c_str());
    return false;
}

void MakeFoldersOf(const char* path) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    const std::string folder = FolderOf(path);
    // Each folder of the path in turn, past the drive and the root.
    for (size_t at = folder.find('\\'); at != std::string::npos; at = folder.find('\\', at + 1)) {
        if (at == 0 || folder[at - 1] == ':') continue;
        const std::string step = folder.substr(0, at);
        if (dos.Kind(step.c_str()) == platform::DosServices::NameKind::Free) dos.MakeDir(step.c_str());
    }
}

namespace {

using NameKind = platform::DosServices::NameKind;

// Why the folders of a path do not all stand: one of them is a link out
// of the drive, or a file.
WriteFault CauseInFolders(const char* path) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    std::string folder = FolderOf(path);
    while (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
        switch (dos.Kind(folder.c_str())) {
        case NameKind::OutsideDrive: return WriteFault::OutsideDrive;
        case NameKind::File: return WriteFault::FileForFolder;
        default: break;
        }
        folder = FolderOf(folder.c_str());
    }
    return WriteFault::NoFolder;
}

// What stands in the way of a write that failed: at the file's name, in
// its folders, or at the temporary name beside it; with none of these the
// disk is full or write-protected.
WriteFault CauseAt(const char* path) {
    platform::DosServices& dos = platform::TheMachine().Dos();
    switch (dos.Kind(path)) {
    case NameKind::Folder: return WriteFault::FolderInPlace;
    case NameKind::NotAFile: return WriteFault::NotAFile;
    case NameKind::OutsideDrive: return WriteFault::OutsideDrive;
    case NameKind::NoFolder: return CauseInFolders(path);
    default: break;
    }
    const std::string temporary = FolderOf(path) + kTemporaryName;
    switch (dos.Kind(temporary.c_str())) {
    case NameKind::Folder: return WriteFault::TemporaryFolder;
    case NameKind::NotAFile: return WriteFault::TemporaryNotAFile;
    case NameKind::OutsideDrive: return WriteFault::TemporaryOutsideDrive;
    default: return WriteFault::FullOrProtected;
    }
}

}  // namespace

WriteFault WritePlayerFile(const char* path, const uint8_t* bytes, size_t length) {
    if (platform::TheMachine().Dos().Kind(path) == NameKind::NoFolder) MakeFoldersOf(path);
    if (WriteWholeFile(path, bytes, length)) return WriteFault::None;
    return CauseAt(path);
}

const char* WriteFaultText(WriteFault fault) {
    switch (fault) {
    case WriteFault::None: return "it was written";
    case WriteFault::FolderInPlace: return "a folder stands where the file goes";
    case WriteFault::NotAFile: return "something that is no file (a pipe or a device) stands where the file goes";
    case WriteFault::OutsideDrive: return "its name is a link that leads out of the game's drive";
    case WriteFault::NoFolder: return "its folder is missing and could not be made";
    case WriteFault::NoFreeName: return "every name it may take is taken";
    case WriteFault::FileForFolder: return "a file stands where its folder goes";
    case WriteFault::TemporaryFolder: return "a folder has taken its temporary name BRVTEMP.$$$ beside it";
    case WriteFault::TemporaryNotAFile: return "a pipe or a device has taken its temporary name BRVTEMP.$$$ beside it";
    case WriteFault::TemporaryOutsideDrive: return "its temporary name BRVTEMP.$$$ beside it leads out of the game's drive";
    default: return "the disk may be full or write-protected";
    }
}
