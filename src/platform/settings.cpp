// Reads the stand-in machine's configuration from the environment.
#include "platform/settings.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "H/nocase.h"

namespace platform {
namespace {

// Decimal digits only: no sign, no space, nothing after the number (the
// host's conversion would take "+64" or " 64" as 64).
bool ParseInt(const char* text, int64_t min, int64_t max, int64_t* out) {
    // A null pointer or an empty string counts as malformed, not as zero.
    if (text == nullptr || *text == '\0') return false;
    // Any character other than a digit fails, so "+64", " 64" and "64MB" are all refused before
    // strtoll sees them.
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < '0' || *c > '9') return false;
    // errno is cleared first so that only this conversion's overflow counts: twenty digits pass
    // the digit check, but strtoll reports ERANGE and the value is refused.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

// The first malformed value gives the message, with what the variable takes.
void Fail(std::string* error, const char* name, const char* value, const char* accepted) {
    // Only the first failure is kept: once error holds a message, later bad values leave it alone.
    // A null error drops the message and only the caller's defaults remain.
    if (error != nullptr && error->empty())
        *error = std::string(name) + " has a value that cannot be used: \"" + value + "\" (" + accepted + ")";
}

// The drive set by BRV_DRIVE_x whose folder holds `start` most closely, and
// the way down to it (C: by default is the start folder itself: its root).
void FindStartDrive(MachineSettings* s, const std::string& start, const bool* set) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // weakly_canonical resolves the parts of the path that exist, so two spellings of one folder
    // compare equal; on failure or an empty start, C: stays current at its root.
    fs::path here = fs::weakly_canonical(start, ec);
    if (ec || start.empty()) return;
    size_t deepest = 0;
    for (int drive = 2; drive < 26; ++drive) {
        // Only drives named by BRV_DRIVE_x take part; an unset C: holds the start folder but is
        // skipped, which leaves startDrive at 2 and startDirectory empty, its root.
        if (!set[drive] || s->drives[drive].empty()) continue;
        fs::path folder = fs::weakly_canonical(s->drives[drive], ec);
        if (ec) continue;
        // lexically_relative gives the way from the drive folder down to the start folder: /games
        // against /games/brv gives "brv"; /other gives "../other", which is skipped. The folder
        // itself gives ".", kept with an empty directory.
        fs::path below = here.lexically_relative(folder);
        if (below.empty() || *below.begin() == "..") continue;
        // Depth is the number of parts of the drive folder, so the deeper of two enclosing folders
        // wins; with <= a tie keeps the lower letter, since letters are tried from C upward.
        size_t depth = static_cast<size_t>(std::distance(folder.begin(), folder.end()));
        if (depth <= deepest) continue;
        deepest = depth;
        s->startDrive = drive;
        s->startDirectory.clear();
        // The way down becomes a DOS path with backslashes and without "." parts: "brv/data"
        // becomes "brv\data".
        for (const fs::path& part : below) {
            if (part == ".") continue;
            s->startDirectory += (s->startDirectory.empty() ? "" : "\\") + part.string();
        }
    }
}

}  // namespace

MachineSettings ReadMachineSettings(EnvLookup lookup, const std::string& startFolder,
                                    std::string* error) {
    MachineSettings s;
    const char* display = lookup("DISPLAY");
    const char* wayland = lookup("WAYLAND_DISPLAY");
    // A set, non-empty X11 or Wayland display makes the window the default; BRV_BACKEND can still
    // override it either way.
    bool hasDisplay = (display && *display) || (wayland && *wayland);
    s.backend = hasDisplay ? Backend::Sdl : Backend::Headless;
    if (const char* v = lookup("BRV_BACKEND")) {
        std::string b = v;
        if (b == "sdl") s.backend = Backend::Sdl;
        else if (b == "headless") s.backend = Backend::Headless;
        else Fail(error, "BRV_BACKEND", v, "sdl or headless");
    }
    int64_t n = 0;
    if (const char* v = lookup("BRV_MEMORY_MB")) {
        // A value outside 1 to 4096 keeps the default and records the message.
        if (ParseInt(v, 1, 4096, &n)) s.memoryMB = static_cast<uint32_t>(n);
        else Fail(error, "BRV_MEMORY_MB", v, "1 to 4096 MB; the game needs at least 10");
    }
    // C: is the start folder unless BRV_DRIVE_C replaces it below.
    s.drives[2] = startFolder;
    std::string name = "BRV_DRIVE_?";
    bool set[26] = {};
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        // One string is reused for every letter, only its last character replaced.
        name.back() = letter;
        if (const char* v = lookup(name.c_str())) {
            // Set but empty names no folder (unset, C: is the start folder).
            if (*v == '\0') Fail(error, name.c_str(), v, "a host folder");
            // An empty value is still stored and marked as set; FindStartDrive and CheckHostPaths
            // both skip empty folders.
            s.drives[letter - 'A'] = v;
            set[letter - 'A'] = true;
        }
    }
    FindStartDrive(&s, startFolder, set);
    if (const char* v = lookup("BRV_CD")) {
        // An empty value gives '\0', which is outside C to Z; the characters after the first are
        // read only once the letter passes. "d", "D" and "D:" are accepted; "DD" and "D:\" are
        // not.
        char c = nocase::Upper(v[0]);
        if (c >= 'C' && c <= 'Z' && (v[1] == '\0' || (v[1] == ':' && v[2] == '\0')))
            s.cdLetter = c;
        else Fail(error, "BRV_CD", v, "a drive letter C to Z");
    }
    if (const char* v = lookup("BRV_SCALE")) {
        if (ParseInt(v, 1, 16, &n)) s.scale = static_cast<int>(n);
        else Fail(error, "BRV_SCALE", v, "1 to 16");
    }
    // The script path is not checked here; LoadScript checks it as it reads it.
    if (const char* v = lookup("BRV_SCRIPT")) s.script = v;
    if (const char* v = lookup("BRV_POWER_OFF")) {
        // 0, the default, is not accepted here.
        if (ParseInt(v, 1, 1000000, &n)) s.powerOffSeconds = n;
        else Fail(error, "BRV_POWER_OFF", v, "1 to 1000000 seconds");
    }
    if (const char* v = lookup("BRV_SCREEN_OUT")) s.screenOut = v;
    return s;
}

bool CheckHostPaths(const MachineSettings& s, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Drives are checked in letter order and the first non-empty path that is not a directory
    // fails. An error from is_directory counts as not a directory.
    for (int drive = 2; drive < 26; ++drive) {
        const std::string& folder = s.drives[drive];
        if (folder.empty() || fs::is_directory(folder, ec)) continue;
        const char letter = static_cast<char>('A' + drive);
        *error = std::string("BRV_DRIVE_") + letter + " names no folder: \"" + folder +
                 "\" (it takes the host folder that is drive " + letter + ":)";
        return false;
    }
    // A pipe or a device would hold the exit until something reads it.
    if (s.backend == Backend::Headless && !s.screenOut.empty()) {
        // Known before the run, not only at its end.
        const fs::path folder = fs::path(s.screenOut).parent_path();
        // A bare file name has no parent part and lands in the current folder, which is not
        // checked.
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
            *error = "BRV_SCREEN_OUT names a file in no folder: \"" + s.screenOut +
                     "\" (it names the PNG file that receives the last image)";
            return false;
        }
        fs::file_status st = fs::status(s.screenOut, ec);
        // A file that does not exist yet passes; one that exists as a directory, pipe or device
        // fails.
        if (fs::exists(st) && !fs::is_regular_file(st)) {
            *error = "BRV_SCREEN_OUT is not a regular file: \"" + s.screenOut +
                     "\" (it names the PNG file that receives the last image)";
            return false;
        }
    }
    return true;
}

}  // namespace platform
