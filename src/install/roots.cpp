// The ROOTS.DIR rewrite. The disc's ROOTS.DIR (in the source folder) is read
// as white-space separated tokens and is never copied as it is; the new
// text goes to POO.DIR, which replaces the installed ROOTS.DIR in one step
// once it is whole. A file that does not read as ROOTS.DIR (no directory 4,
// a line cut short, no directory 15) leaves the installed one as it was.
#include "install/roots.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "H/nocase.h"
#include "files/filesave.h"
#include "files/fileman.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

constexpr int kBaseDirectories = 4;
constexpr int kTokenBytes = 128;
constexpr int kLargestNumber = 255;
constexpr uint32_t kNothingInstalled = 0;
constexpr int kInstallBase = 0;   // the base directory always installed
constexpr int kDiscBase = 1;      // one that names the disc until the copy is done
constexpr size_t kLargestDirDir = FileManager::kDirDirLimit;

platform::DosServices& Dos() { return platform::TheMachine().Dos(); }

// The next token of the old file; false at its end or for a token too long
// to be one of ROOTS.DIR's.
bool ReadToken(std::FILE* in, char* token) {
    int c = std::fgetc(in);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = std::fgetc(in);
    int n = 0;
    for (; c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n'; c = std::fgetc(in)) {
        if (n == kTokenBytes - 1) return false;
        token[n++] = static_cast<char>(c);
    }
    token[n] = 0;
    return n > 0;
}

// A directory or parent number: decimal digits only, 0-255.
bool ReadNumber(std::FILE* in, int* value) {
    char token[kTokenBytes];
    if (!ReadToken(in, token)) return false;
    int v = 0;
    for (const char* p = token; *p != 0; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > kLargestNumber) return false;
    }
    *value = v;
    return true;
}

bool WriteLine(std::FILE* out, int directory, int parent, const char* step) {
    return std::fprintf(out, "%i\t%i\t%s\n", directory, parent, step) > 0;
}

// One line of the old file after its directory number, copied to the new;
// `moveToDisc` puts a directory of base directory 0 below base directory 1
// (which names the disc) instead.
bool CopyLine(std::FILE* in, std::FILE* out, int directory, bool moveToDisc, InstallFault* fault) {
    int parent = 0;
    char step[kTokenBytes];
    if (!ReadNumber(in, &parent) || !ReadToken(in, step)) {
        *fault = InstallFault::ReadError;
        return false;
    }
    if (moveToDisc && parent == kInstallBase) parent = kDiscBase;
    if (!WriteLine(out, directory, parent, directory == roots::kQuadDirectory ? "QUAD\\." : step)) {
        *fault = InstallFault::WriteFailed;
        return false;
    }
    return true;
}

// The new text: the four base directories, then directories 4 to 15 of the
// old file with the change to directory 13. With nothing installed yet,
// base directory 0 stays the install directory (the file manager reads
// ROOTS.DIR and the folder's DIR.DIR there again by number) and the
// directories below it move to the disc.
InstallFault WriteNewRoots(const InstallState& state, uint32_t installed, std::FILE* in, std::FILE* out) {
    const char* source = state.Source() != nullptr ? state.Source() : ".";
    const bool fromDisc = installed == kNothingInstalled;
    if (fromDisc) installed = 1;
    if (installed > kBaseDirectories) installed = kBaseDirectories;
    for (uint32_t i = 0; i < kBaseDirectories; ++i) {
        int written = i < installed ? std::fprintf(out, "%u\t\t.\\.\n", i)
                                    : std::fprintf(out, "%u\t\t%s\\.\n", i, source);
        if (written <= 0) return InstallFault::WriteFailed;
    }
    // The first token that starts with '4' is directory 4's number.
    char token[kTokenBytes];
    bool found = false;
    while (!found && ReadToken(in, token)) found = token[0] == '4';
    if (!found) return InstallFault::ReadError;
    int directory = 0;
    for (const char* p = token; *p >= '0' && *p <= '9' && directory <= kLargestNumber; ++p)
        directory = directory * 10 + (*p - '0');
    InstallFault fault = InstallFault::None;
    for (;;) {
        if (!CopyLine(in, out, directory, fromDisc, &fault)) return fault;
        if (directory == roots::kLastRootsDirectory) return InstallFault::None;
        if (!ReadNumber(in, &directory)) return InstallFault::ReadError;
    }
}

}  // namespace

void RestartFileManager() {
    g_FileManager.FreeMemory(SIZE_MAX);
    g_FileManager.Init();
}

bool ChangeToDestination(InstallState& state, InstallFault* fault) {
    const char* destination = state.Destination();
    platform::DosServices& dos = Dos();
    char letter = nocase::Upper(destination[0]);
    int drive = letter - 'A';
    int previous = dos.CurrentDrive();
    bool ok = std::strlen(destination) >= 2 && destination[1] == ':' && drive >= 0 &&
              drive < platform::DosServices::kDrives && dos.SelectDrive(drive) && dos.CurrentDrive() == drive;
    if (ok) {
        const char* folder = destination[2] != 0 ? destination + 2 : "\\";
        ok = dos.ChangeDir(folder);
        if (!ok) dos.SelectDrive(previous);
    }
    if (fault != nullptr) *fault = ok ? InstallFault::None : InstallFault::NoFolder;
    if (ok) RestartFileManager();
    return ok;
}

namespace {

// "folder\name", or the name alone for the current folder.
void PathIn(const char* folder, const char* name, char* path) {
    if (folder == nullptr || *folder == 0) std::snprintf(path, kTokenBytes, "%s", name);
    else std::snprintf(path, kTokenBytes, "%s\\%s", folder, name);
}

// The installed ROOTS.DIR of `folder` from the disc's, with the first
// `installed` base directories in the install directory.
InstallFault WriteRootsFile(const InstallState& state, const char* folder, uint32_t installed) {
    platform::DosServices& dos = Dos();
    char discRoots[kTokenBytes];
    char newRoots[kTokenBytes];
    char roots[kTokenBytes];
    PathIn(state.Source(), roots::kRootsName, discRoots);
    PathIn(folder, roots::kNewRootsName, newRoots);
    PathIn(folder, roots::kRootsName, roots);
    InstallFault fault = InstallFault::None;
    std::FILE* in = dos.Open(discRoots, "rt");
    std::FILE* out = in != nullptr ? dos.Open(newRoots, "wt") : nullptr;
    if (in == nullptr) {
        fault = InstallFault::SourceMissing;
    } else if (out == nullptr) {
        fault = InstallFault::WriteFailed;
    } else {
        fault = WriteNewRoots(state, installed, in, out);
        if (std::fclose(out) != 0 && fault == InstallFault::None) fault = InstallFault::WriteFailed;
    }
    if (in != nullptr) std::fclose(in);
    if (fault == InstallFault::None && !ReplaceFile(newRoots, roots)) fault = InstallFault::WriteFailed;
    if (fault != InstallFault::None && out != nullptr) dos.Remove(newRoots);
    return fault;
}

}  // namespace

InstallFault PrepareRoots(InstallState& state) {
    // The folder's DIR.DIR first: the file manager finds ROOTS.DIR again
    // through it.
    char from[kTokenBytes];
    char to[kTokenBytes];
    PathIn(state.Source(), roots::kDirDirName, from);
    PathIn(state.Destination(), roots::kDirDirName, to);
    std::FILE* in = Dos().Open(from, "rb");
    if (in == nullptr) return InstallFault::SourceMissing;
    std::vector<uint8_t> bytes(kLargestDirDir + 1);
    const size_t length = std::fread(bytes.data(), 1, bytes.size(), in);
    const bool read = !std::ferror(in) && length <= kLargestDirDir;
    std::fclose(in);
    if (!read) return InstallFault::ReadError;
    if (!WriteWholeFile(to, bytes.data(), length)) return InstallFault::WriteFailed;
    return WriteRootsFile(state, state.Destination(), kNothingInstalled);
}

InstallFault RewriteRoots(InstallState& state) {
    state.SetComplete(false);
    InstallFault fault = WriteRootsFile(state, nullptr, state.Option());
    RestartFileManager();
    if (fault == InstallFault::None) state.SetComplete(state.AllCopied());
    return fault;
}
