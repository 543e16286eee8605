// The ROOTS.DIR rewrite. The old file is read as white-space separated
// tokens; the new text goes to POO.DIR, which replaces ROOTS.DIR in one step
// once it is whole. A file that does not read as ROOTS.DIR (no directory 4,
// a line cut short, no directory 15) leaves ROOTS.DIR as it was.
#include "install/roots.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "files/fileman.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

constexpr int kBaseDirectories = 4;
constexpr int kTokenBytes = 128;
constexpr int kLargestNumber = 255;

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

// One line of the old file after its directory number, copied to the new.
bool CopyLine(std::FILE* in, std::FILE* out, int directory, InstallFault* fault) {
    int parent = 0;
    char step[kTokenBytes];
    if (!ReadNumber(in, &parent) || !ReadToken(in, step)) {
        *fault = InstallFault::ReadError;
        return false;
    }
    if (!WriteLine(out, directory, parent, directory == roots::kQuadDirectory ? "QUAD\\." : step)) {
        *fault = InstallFault::WriteFailed;
        return false;
    }
    return true;
}

// The new text: the four base directories, then directories 4 to 15 of the
// old file with the change to directory 13.
InstallFault WriteNewRoots(const InstallState& state, std::FILE* in, std::FILE* out) {
    const char* source = state.Source() != nullptr ? state.Source() : ".";
    uint32_t installed = state.Option() < kBaseDirectories ? state.Option() : kBaseDirectories;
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
        if (!CopyLine(in, out, directory, &fault)) return fault;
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
    char letter = destination[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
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

InstallFault RewriteRoots(InstallState& state) {
    state.SetComplete(false);
    platform::DosServices& dos = Dos();
    InstallFault fault = InstallFault::None;
    std::FILE* in = dos.Open(roots::kRootsName, "rt");
    std::FILE* out = in != nullptr ? dos.Open(roots::kNewRootsName, "wt") : nullptr;
    if (in == nullptr) {
        fault = InstallFault::SourceMissing;
    } else if (out == nullptr) {
        fault = InstallFault::WriteFailed;
    } else {
        fault = WriteNewRoots(state, in, out);
        if (std::fclose(out) != 0 && fault == InstallFault::None) fault = InstallFault::WriteFailed;
    }
    if (in != nullptr) std::fclose(in);
    if (fault == InstallFault::None && !dos.RenameReplace(roots::kNewRootsName, roots::kRootsName))
        fault = InstallFault::WriteFailed;
    if (fault != InstallFault::None && out != nullptr) dos.Remove(roots::kNewRootsName);
    RestartFileManager();
    if (fault == InstallFault::None) state.SetComplete(state.AllCopied());
    return fault;
}
