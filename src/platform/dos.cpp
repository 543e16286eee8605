// The DOS stand-in: DOS paths on the host folders of the drive table, and
// the INT 21h functions that the programs call.
#include "platform/dos.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "H/bytes.h"
#include "H/nocase.h"
#include "platform/cdrom.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
constexpr size_t kMaxPath = 127;            // a canonical path and its NUL fill 128 bytes
constexpr size_t kMaxString = 128;          // strings read from conventional memory
constexpr uint16_t kDtaSegment = 0x0070;    // the default transfer area, below DOS memory
constexpr uint16_t kDtaOffset = 0x0080;
// The search mark sits at this offset and the search number two bytes after it. The fields from
// kDtaAttributes on sit where the DOS find-first transfer area puts them.
constexpr uint32_t kDtaSearch = 0;          // where our search number sits in the area
constexpr uint32_t kDtaAttributes = 21;
constexpr uint32_t kDtaTime = 22;
constexpr uint32_t kDtaDate = 24;
constexpr uint32_t kDtaSize = 26;
constexpr uint32_t kDtaName = 30;
constexpr size_t kDtaNameRoom = 13;
constexpr size_t kCurrentDirRoom = 64;
// ServeFind reads a search number from a transfer area only when the first two bytes hold this
// value.
constexpr uint16_t kSearchMark = 0xD05E;    // marks a transfer area holding our search
// Besides these characters, ValidCharacter also refuses space and every control byte. The dot is
// not in this list, so callers that split names handle it themselves.
constexpr char kBadCharacters[] = "\"*+,/:;<=>?[\\]|";
// The default digital card's setting (port 220h, IRQ 5, DMA 1 and 5, type 6).
constexpr char kDefaultBlaster[] = "A220 I5 D1 H5 T6";

using nocase::Upper;

std::string UpperCase(std::string text) {
    for (char& c : text) c = Upper(c);
    return text;
}

// Bytes above 127 pass. With wildcards off, '*' and '?' fall through to the list below and are
// refused.
bool ValidCharacter(char c, bool wildcards) {
    auto u = static_cast<unsigned char>(c);
    if (u <= ' ') return false;
    if (wildcards && (c == '*' || c == '?')) return true;
    return std::strchr(kBadCharacters, c) == nullptr;
}

// One path component as DOS keeps it: upper case, the name cut to 8 and the
// extension to 3 characters. False for a name DOS refuses.
bool NormalizeName(std::string_view piece, bool wildcards, std::string* out) {
    // The name splits at its first dot. "readme.text" becomes "README.TEX" and "longfilename.c"
    // becomes "LONGFILE.C". ".profile" has an empty base and is refused, and so is "a.b.c", whose
    // extension still holds a dot.
    size_t dot = piece.find('.');
    std::string_view base = piece.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : piece.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return false;
    // The whole piece is checked, so a bad character past the 8 or 3 characters that are kept
    // still refuses the name.
    for (char c : piece)
        if (c != '.' && !ValidCharacter(c, wildcards)) return false;
    std::string name = UpperCase(std::string(base.substr(0, kBaseLength)));
    if (!ext.empty()) name += "." + UpperCase(std::string(ext.substr(0, kExtensionLength)));
    *out = name;
    return true;
}

// Whether a host name is one DOS could hold: a name of 1 to 8 and an
// extension of at most 3 characters that DOS allows, with at most one dot
// between them. Only such names are listed, so every listed name opens.
bool DosHoldsName(const std::string& host) {
    size_t dot = host.find('.');
    // When there is no dot, dot is npos, so the minimum is the whole length. "readme.txt" holds,
    // "readme.text" does not, and "abc." is refused for its empty extension.
    size_t baseLength = std::min(dot, host.size());
    size_t extLength = dot == std::string::npos ? 0 : host.size() - dot - 1;
    if (baseLength == 0 || baseLength > kBaseLength || extLength > kExtensionLength) return false;
    if (dot != std::string::npos && extLength == 0) return false;
    for (size_t i = 0; i < host.size(); ++i)
        if (i != dot && !ValidCharacter(host[i], false)) return false;
    return true;
}

// Splits a name into name and extension: "." and ".." have no extension,
// other names split at their last dot.
void SplitName(const std::string& name, std::string* base, std::string* ext) {
    // Splitting at the last dot: "A.B" gives "A" and "B". The two special names keep an empty
    // extension.
    size_t dot = (name == "." || name == "..") ? std::string::npos : name.rfind('.');
    *base = name.substr(0, dot);
    *ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// DOS matching of one field: '?' matches any character or none at the end
// of the name, '*' matches the rest of the field.
bool MatchField(const std::string& pattern, const std::string& name) {
    // Example: pattern "AB?" against name "AB" runs past the name on '?', which is allowed, and
    // ends with i = 3 ≥ 2, so it matches. Pattern "A" against "AB" ends with i = 1 < 2, so it does
    // not. An empty pattern matches only an empty field.
    size_t i = 0;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == '*') return true;
        if (i >= name.size()) {
            if (pattern[i] != '?') return false;
            continue;
        }
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return i >= name.size();
}

// DOS date word: years since 1980 in bits 9 to 15, month in bits 5 to 8, day in bits 0 to 4. Years
// before 1980 clamp to 0.
uint16_t PackDate(const std::tm& t) {
    int year = std::max(0, t.tm_year + 1900 - 1980);
    return static_cast<uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

uint16_t PackTime(const std::tm& t) {
    // DOS time word: hour in bits 11 to 15, minute in bits 5 to 10, and seconds halved in bits 0
    // to 4, so 31 seconds store as 15.
    return static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

std::tm HostModified(const fs::path& p) {
    struct stat info {};
    // A failed stat gives time 0, which comes out as a year before 1980, so PackDate stores year
    // 0. The time is taken as UTC.
    std::time_t seconds = stat(p.c_str(), &info) == 0 ? info.st_mtime : 0;
    std::tm t{};
    gmtime_r(&seconds, &t);
    return t;
}

using bytes::Get16;
using bytes::Put16;
using bytes::Put32;

// --- Text mode: the runtime's translation of line ends ---------------------------

struct TextStream {
    // The underlying binary stream, which this wrapper owns and closes.
    std::FILE* raw;
    // Once set, reads return nothing until TextSeek clears it.
    bool ended = false;   // Ctrl-Z seen
};

// CR LF comes back as LF. A lone CR is kept, and the byte after it is pushed back. A Ctrl-Z byte
// ends the data, so a read of 0 bytes signals end of file to stdio.
ssize_t TextRead(void* cookie, char* buffer, size_t size) {
    auto* t = static_cast<TextStream*>(cookie);
    size_t n = 0;
    while (n < size && !t->ended) {
        int c = std::fgetc(t->raw);
        if (c == EOF) break;
        if (c == 0x1A) {
            t->ended = true;
            break;
        }
        if (c == '\r') {
            int d = std::fgetc(t->raw);
            if (d == '\n') c = '\n';
            else if (d != EOF) std::ungetc(d, t->raw);
        }
        buffer[n++] = static_cast<char>(c);
    }
    return static_cast<ssize_t>(n);
}

// LF is written as CR LF. On a failure the count returned is the number of buffer bytes fully
// written before it.
ssize_t TextWrite(void* cookie, const char* buffer, size_t size) {
    auto* t = static_cast<TextStream*>(cookie);
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] == '\n' && std::fputc('\r', t->raw) == EOF) return static_cast<ssize_t>(i);
        if (std::fputc(static_cast<unsigned char>(buffer[i]), t->raw) == EOF) return static_cast<ssize_t>(i);
    }
    return static_cast<ssize_t>(size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    auto* t = static_cast<TextStream*>(cookie);
    // Offsets are positions in the raw file, not counts of translated characters.
    if (fseeko(t->raw, *offset, whence) != 0) return -1;
    // A seek reopens the data after a Ctrl-Z, so the bytes beyond it can be read again.
    t->ended = false;
    *offset = ftello(t->raw);
    return 0;
}

int TextClose(void* cookie) {
    auto* t = static_cast<TextStream*>(cookie);
    int result = std::fclose(t->raw);
    delete t;
    return result;
}

// Takes ownership of `raw`: if the cookie stream cannot be made, raw is closed and null comes
// back.
std::FILE* OpenText(std::FILE* raw, const char* mode) {
    auto* t = new TextStream{raw};
    cookie_io_functions_t io{TextRead, TextWrite, TextSeek, TextClose};
    std::FILE* f = fopencookie(t, mode, io);
    if (f == nullptr) {
        std::fclose(raw);
        delete t;
    }
    return f;
}

// --- Test faults: a full drive and a damaged file ----------------------------------

struct GuardStream {
    std::FILE* raw;
    // Shared with the drive's entry in driveSpace_, so every counted stream on that drive draws on
    // one budget of free bytes.
    std::shared_ptr<uint64_t> free;   // null: writes are not counted
    // UINT64_MAX when the file has no damage set.
    uint64_t damagedFrom;             // reads fail from this byte on
};

ssize_t GuardRead(void* cookie, char* buffer, size_t size) {
    auto* g = static_cast<GuardStream*>(cookie);
    off_t at = ftello(g->raw);
    size_t room = size;
    // Clips the read at the damaged byte. With damage from byte 100, a 50-byte read at byte 90
    // gets 10 bytes, and a read starting at byte 100 or later fails with -1.
    if (at >= 0 && static_cast<uint64_t>(at) + size > g->damagedFrom)
        room = static_cast<uint64_t>(at) >= g->damagedFrom ? 0 : static_cast<size_t>(g->damagedFrom - at);
    size_t n = std::fread(buffer, 1, room, g->raw);
    if (n == 0 && (room < size || std::ferror(g->raw))) return -1;
    return static_cast<ssize_t>(n);
}

ssize_t GuardWrite(void* cookie, const char* buffer, size_t size) {
    auto* g = static_cast<GuardStream*>(cookie);
    // Writes at most the bytes still free, so a full drive gives a short write. Only the bytes
    // actually written are taken from the budget.
    size_t room = g->free ? static_cast<size_t>(std::min<uint64_t>(size, *g->free)) : size;
    size_t n = std::fwrite(buffer, 1, room, g->raw);
    if (g->free) *g->free -= n;
    return static_cast<ssize_t>(n);
}

int GuardSeek(void* cookie, off64_t* offset, int whence) {
    auto* g = static_cast<GuardStream*>(cookie);
    if (fseeko(g->raw, *offset, whence) != 0) return -1;
    *offset = ftello(g->raw);
    return 0;
}

int GuardClose(void* cookie) {
    auto* g = static_cast<GuardStream*>(cookie);
    int result = std::fclose(g->raw);
    delete g;
    return result;
}

}  // namespace

DosServices::DosServices(Machine& machine)
    : machine_(machine), dtaSegment_(kDtaSegment), dtaOffset_(kDtaOffset) {
    // The handler captures `this`, so INT 21h calls from the programs reach this object's
    // ServeInt21.
    machine_.SetBiosService(0x21, [this](RealModeRegs& regs) { ServeInt21(regs); });
    environment_["BLASTER"] = kDefaultBlaster;
}

// --- The environment ---------------------------------------------------------------

const char* DosServices::GetEnv(const char* name) const {
    // Names are stored in upper case, so look-ups ignore case; a null name is looked up as the
    // empty name. The pointer returned stays valid until that entry is set again or cleared.
    auto it = environment_.find(UpperCase(name != nullptr ? name : ""));
    return it != environment_.end() ? it->second.c_str() : nullptr;
}

void DosServices::SetEnv(const char* name, const char* value) { environment_[UpperCase(name)] = value; }

void DosServices::ClearEnv(const char* name) { environment_.erase(UpperCase(name)); }

// Records the DOS error code that ServeInt21 puts in AX, and returns false so callers can write
// `return Fail(...)`.
bool DosServices::Fail(uint16_t error) {
    error_ = error;
    return false;
}

// --- Paths ---------------------------------------------------------------------

bool DosServices::Parse(const char* path, bool wildcards, Parsed* parsed) const {
    if (path == nullptr) return false;
    std::string_view p = path;
    parsed->drive = currentDrive_;
    // A drive letter is optional. Without one, the current drive applies, and a relative path
    // starts from that drive's current folder.
    if (p.size() >= 2 && p[1] == ':') {
        char letter = Upper(p[0]);
        if (letter < 'A' || letter > 'Z') return false;
        parsed->drive = letter - 'A';
        p.remove_prefix(2);
    }
    bool absolute = !p.empty() && (p[0] == '\\' || p[0] == '/');
    parsed->components = absolute ? std::vector<std::string>() : currentDirs_[parsed->drive];
    size_t length = 2;
    while (!p.empty()) {
        size_t cut = p.find_first_of("\\/");
        std::string_view piece = p.substr(0, cut);
        p.remove_prefix(cut == std::string_view::npos ? p.size() : cut + 1);
        // Empty pieces and "." are skipped, so doubled separators and a trailing separator are
        // allowed.
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (parsed->components.empty()) return false;  // above the drive's root
            parsed->components.pop_back();
            continue;
        }
        std::string name;
        if (!NormalizeName(piece, wildcards, &name)) return false;
        parsed->components.push_back(name);
    }
    // Length of the canonical form: 2 for "X:", plus each name with its backslash.
    // "C:\GAMES\SAVE.DAT" counts 2 + 6 + 9 = 17.
    for (const std::string& c : parsed->components) length += c.size() + 1;
    return length <= kMaxPath;
}

// Whether a host path leads to a folder.
static bool IsFolder(const std::string& host) {
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A drive needs a configured folder that exists on the host and, for the CD drive, a disc that is
// ready. The first two fail as an invalid drive, the last as not ready.
bool DosServices::DriveRoot(int drive, std::string* root) {
    if (drive < 0 || drive >= kDrives) return Fail(kDosInvalidDrive);
    const std::string& folder = machine_.Settings().drives[drive];
    if (folder.empty() || !IsFolder(folder)) return Fail(kDosInvalidDrive);
    if (!machine_.CdRom().Ready(static_cast<char>('A' + drive))) return Fail(kDosNotReady);
    *root = folder;
    return true;
}

// Appends to `path`, the host path of a folder, the folder's entry whose
// name in upper case is `name`: the first in name order when several
// differ only in case. False, with the path as it was, when there is none.
// `link`: whether the entry is a symbolic link.
static bool FindEntry(std::string* path, const std::string& name, bool* link) {
    const size_t folderEnd = path->size();
    if (!path->empty() && path->back() != '/') *path += '/';
    const size_t nameAt = path->size();
    // Capitals sort before small letters, so the name as DOS writes it is
    // the first of its forms when it is there: one look-up, not a listing.
    *path += name;
    struct stat info {};
    // lstat, not stat, so the link itself is found and reported, not the place it leads to.
    if (::lstat(path->c_str(), &info) == 0) {
        *link = S_ISLNK(info.st_mode);
        return true;
    }
    path->resize(nameAt);
    std::error_code ec;
    std::string match;
    for (fs::directory_iterator it(*path, ec), end; !ec && it != end; it.increment(ec)) {
        std::string host = it->path().filename().string();
        // Keeps the smallest host name among those that upper-case to `name`, the same one that
        // FindFirst lists first.
        if (UpperCase(host) != name || (!match.empty() && host >= match)) continue;
        match = host;
        std::error_code linkError;
        *link = it->is_symlink(linkError);
    }
    if (match.empty()) {
        // Also removes the '/' added above, so the caller's path is exactly as it was.
        path->resize(folderEnd);
        return false;
    }
    *path += match;
    return true;
}

// Anything that is not a link stays in the drive. A link stays only when its fully resolved target
// lies under the drive's resolved root: a target of "/etc" beside root "/r" gives "../etc" and is
// refused.
bool StaysInDrive(const fs::path& entry, const fs::path& realRoot) {
    std::error_code ec;
    if (!fs::is_symlink(entry, ec)) return true;
    const fs::path real = fs::canonical(entry, ec);
    if (ec) return false;  // a link that leads nowhere, or round in a circle
    const fs::path inside = real.lexically_relative(realRoot);
    return !inside.empty() && *inside.begin() != "..";
}

// fopen of a host file that never waits: the name is opened without
// blocking and kept only when it is a regular file, so a pipe put in a
// file's place after Resolve looked cannot hold the program either.
static std::FILE* OpenRegularFile(const std::string& host, const std::string& mode) {
    // Mode letters map to open flags: "r" to read only, "w" to write with create and truncate, "a"
    // to write with create and append. A '+' makes any of them read and write.
    const bool update = mode.find('+') != std::string::npos;
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end.
    int flags = O_CLOEXEC | O_NONBLOCK | (update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
    const int fd = ::open(host.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Once the file is known to be regular, blocking is restored so that reads and writes behave
    // as usual.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, mode.c_str());
    if (f == nullptr) ::close(fd);
    return f;
}

bool DosServices::Resolve(const Parsed& parsed, bool lastMayBeNew, Found* found) {
    std::string root;
    if (!DriveRoot(parsed.drive, &root)) return false;
    // The host path grows a step at a time in one buffer.
    std::string at = root;
    // Reserving room for the longest DOS path means that appending the steps does not reallocate.
    at.reserve(root.size() + kMaxPath + 1);
    std::error_code ec;
    fs::path realRoot;  // the drive's real place, found when a link needs it
    for (size_t i = 0; i < parsed.components.size(); ++i) {
        bool last = i + 1 == parsed.components.size();
        bool link = false;
        if (!FindEntry(&at, parsed.components[i], &link)) {
            if (!last) return Fail(kDosPathNotFound);
            if (!lastMayBeNew) return Fail(kDosFileNotFound);
            // A name that is still to be created is made from the DOS form, in upper case, inside
            // the folder found so far.
            found->host = (fs::path(at) / parsed.components[i]).string();
            found->exists = false;
            found->directory = false;
            return true;
        }
        // A link whose real place is outside the drive's folder is not
        // there; the name it takes cannot be written either.
        if (link && realRoot.empty()) realRoot = fs::canonical(root, ec);
        if (link && !StaysInDrive(at, realRoot)) {
            if (!last) return Fail(kDosPathNotFound);
            return Fail(lastMayBeNew ? kDosAccessDenied : kDosFileNotFound);
        }
        // Every step before the last must be a folder, including a link that leads to one.
        if (!last && !IsFolder(at)) return Fail(kDosPathNotFound);
    }
    // DOS knows files and folders only: a pipe, a socket or a device under
    // a DOS name would block its opening or never end its reading.
    struct stat info {};
    if (::stat(at.c_str(), &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)))
        return Fail(kDosAccessDenied);
    found->directory = S_ISDIR(info.st_mode);
    found->host = std::move(at);
    found->exists = true;
    return true;
}

// Only names that already exist resolve. Parse failures report path not found, and Resolve reports
// its own errors.
bool DosServices::HostPath(const char* path, std::string* host) {
    Parsed parsed;
    Found found;
    if (!Parse(path, false, &parsed)) return Fail(kDosPathNotFound);
    if (!Resolve(parsed, false, &found)) return false;
    *host = found.host;
    return true;
}

DosServices::NameKind DosServices::Kind(const char* path) {
    Parsed parsed;
    Found found;
    if (!Parse(path, false, &parsed)) return NameKind::NoFolder;
    if (Resolve(parsed, true, &found))
        return !found.exists ? NameKind::Free : found.directory ? NameKind::Folder : NameKind::File;
    // Access denied can come from two places: a link out of the drive when the name may be new, or
    // a final entry that is neither a file nor a folder.
    if (error_ != kDosAccessDenied) return NameKind::NoFolder;
    // Refused as a name to write: a link out of the drive is not there to
    // read either, while a pipe or a device is there but no file.
    return !Resolve(parsed, false, &found) && error_ == kDosFileNotFound ? NameKind::OutsideDrive
                                                                         : NameKind::NotAFile;
}

// Purely textual, with no look-up on the host, so names that do not exist and wildcards still get
// a canonical form. "c:games\..\x.txt" from the root gives "C:\X.TXT".
bool DosServices::Canonical(const char* path, std::string* canonical) const {
    Parsed parsed;
    if (!Parse(path, true, &parsed)) return false;
    std::string text = std::string(1, static_cast<char>('A' + parsed.drive)) + ":\\";
    for (size_t i = 0; i < parsed.components.size(); ++i)
        text += (i > 0 ? "\\" : "") + parsed.components[i];
    *canonical = text;
    return true;
}

// --- Files and directories -----------------------------------------------------------

std::FILE* DosServices::Open(const char* path, const char* mode) {
    if (mode == nullptr || std::strchr("rwa", mode[0]) == nullptr) {
        Fail(kDosInvalidFunction);
        return nullptr;
    }
    bool update = std::strchr(mode, '+') != nullptr;
    bool binary = std::strchr(mode, 'b') != nullptr;
    Parsed parsed;
    Found found;
    // A path naming only a drive or its root has no file to open.
    if (!Parse(path, false, &parsed) || parsed.components.empty()) {
        Fail(kDosPathNotFound);
        return nullptr;
    }
    // Reading needs an existing file. Writing and appending may create one.
    if (!Resolve(parsed, mode[0] != 'r', &found)) return nullptr;
    if (found.directory) {
        Fail(kDosAccessDenied);
        return nullptr;
    }
    bool writing = mode[0] != 'r' || update;
    if (writing && !Writable(parsed)) return nullptr;
    // The host stream is always binary; any line-end translation is layered on top by OpenText.
    std::string hostMode = std::string(1, mode[0]) + (update ? "+" : "") + "b";
    std::FILE* f = OpenRegularFile(found.host, hostMode);
    if (f == nullptr) {
        Fail(kDosAccessDenied);
        return nullptr;
    }
    // The stream order, from outside in, is the text layer, then the guard layer, then the host
    // file. WrapStream closes f itself when it fails.
    f = WrapStream(f, parsed.drive, found.host, writing);
    if (f == nullptr) {
        Fail(kDosAccessDenied);
        return nullptr;
    }
    // Text translation for streams that only read or only write; a text
    // stream opened for update is left binary.
    if (!binary && !update) f = OpenText(f, hostMode.c_str());
    return f;
}

bool DosServices::Remove(const char* path) {
    Parsed parsed;
    Found found;
    if (!Parse(path, false, &parsed) || parsed.components.empty()) return Fail(kDosPathNotFound);
    if (!Resolve(parsed, false, &found)) return false;
    if (found.directory || !Writable(parsed)) return Fail(kDosAccessDenied);
    std::error_code ec;
    if (!fs::remove(found.host, ec)) return Fail(kDosAccessDenied);
    return true;
}

bool DosServices::Rename(const char* from, const char* to) { return RenameChecked(from, to, false); }

bool DosServices::RenameReplace(const char* from, const char* to) { return RenameChecked(from, to, true); }

bool DosServices::RenameChecked(const char* from, const char* to, bool replace) {
    Parsed a;
    Parsed b;
    Found source;
    Found target;
    if (!Parse(from, false, &a) || !Parse(to, false, &b) || a.components.empty() ||
        b.components.empty())
        return Fail(kDosPathNotFound);
    // Moves across drives are refused before either name is looked up.
    if (a.drive != b.drive) return Fail(kDosAccessDenied);  // DOS: not the same device
    if (!Resolve(a, false, &source) || !Resolve(b, true, &target)) return false;
    if (!Writable(a) || !Writable(b)) return false;
    // Replacing is allowed only file over file, and only through RenameReplace. rename then swaps
    // in the new file in one step.
    if (target.exists && (!replace || target.directory || source.directory)) return Fail(kDosAccessDenied);
    std::error_code ec;
    fs::rename(source.host, target.host, ec);
    if (ec) return Fail(kDosAccessDenied);
    // The journal records the host paths of each rename that succeeded.
    if (journal_ != nullptr) journal_->push_back("rename " + source.host + " " + target.host);
    return true;
}

bool DosServices::Attributes(const char* path, uint8_t* attributes) {
    Parsed parsed;
    Found found;
    if (!Parse(path, false, &parsed)) return Fail(kDosPathNotFound);
    if (!Resolve(parsed, false, &found)) return false;
    *attributes = found.directory ? kAttrDirectory : kAttrArchive;
    return true;
}

bool DosServices::MakeDir(const char* path) {
    // Counted before any check, so calls that fail are counted too.
    ++makeDirCalls_;
    Parsed parsed;
    Found found;
    if (!Parse(path, false, &parsed) || parsed.components.empty()) return Fail(kDosPathNotFound);
    if (!Resolve(parsed, true, &found)) return false;
    if (found.exists || !Writable(parsed)) return Fail(kDosAccessDenied);
    std::error_code ec;
    return fs::create_directory(found.host, ec) ? true : Fail(kDosAccessDenied);
}

bool DosServices::RemoveDir(const char* path) {
    Parsed parsed;
    Found found;
    if (!Parse(path, false, &parsed) || parsed.components.empty()) return Fail(kDosPathNotFound);
    if (!Resolve(parsed, false, &found)) return false;
    std::error_code ec;
    // An error from the emptiness check also counts as not empty and is refused.
    if (!found.directory || !fs::is_empty(found.host, ec) || !Writable(parsed)) return Fail(kDosAccessDenied);
    return fs::remove(found.host, ec) ? true : Fail(kDosAccessDenied);
}

bool DosServices::Commit(const char* path) {
    Parsed parsed;
    Found found;
    if (!Parse(path, false, &parsed)) return Fail(kDosPathNotFound);
    if (!Resolve(parsed, false, &found)) return false;
    // fsync needs a descriptor, and O_DIRECTORY lets a folder be synced as well as a file.
    const int fd = ::open(found.host.c_str(), O_RDONLY | O_CLOEXEC | (found.directory ? O_DIRECTORY : 0));
    if (fd < 0) return Fail(kDosAccessDenied);
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // The journal records the commit whether or not the sync succeeded.
    if (journal_ != nullptr) journal_->push_back("commit " + found.host);
    return synced ? true : Fail(kDosAccessDenied);
}

bool DosServices::ChangeDir(const char* path) {
    Parsed parsed;
    Found found;
    if (!Parse(path, false, &parsed)) return Fail(kDosPathNotFound);
    // Every failure to resolve reports path not found, whatever Resolve recorded.
    if (!Resolve(parsed, false, &found)) return Fail(kDosPathNotFound);
    if (!found.directory) return Fail(kDosPathNotFound);
    // Stores the DOS names, not the host ones, so later relative paths are parsed from them.
    currentDirs_[parsed.drive] = parsed.components;
    return true;
}

bool DosServices::SelectDrive(int drive) {
    std::string root;
    // Only a bad drive number or a missing folder refuses. A CD drive with no disc ready can still
    // be selected.
    if (!DriveRoot(drive, &root) && error_ == kDosInvalidDrive) return false;
    currentDrive_ = drive;
    return true;
}

bool DosServices::CurrentDir(int drive, std::string* directory) const {
    if (drive < 0 || drive >= kDrives || machine_.Settings().drives[drive].empty()) return false;
    std::string text;
    // DOS form: no drive, no leading backslash, names joined by backslashes. The root gives an
    // empty string.
    for (const std::string& c : currentDirs_[drive]) text += (text.empty() ? "" : "\\") + c;
    *directory = text;
    return true;
}

void DosServices::SetDriveCluster(int drive, uint16_t sectorsPerCluster) {
    // 0 restores the default cluster size.
    driveCluster_[drive] = sectorsPerCluster != 0 ? sectorsPerCluster : kSectorsPerCluster;
}

void DosServices::SetDriveSpace(int drive, uint64_t totalBytes, uint64_t freeBytes) {
    // A fresh counter each time: streams already open keep drawing on the counter they were given.
    driveSpace_[drive] = {totalBytes, std::make_shared<uint64_t>(freeBytes)};
}

bool DosServices::SetWriteProtected(const char* path, bool on) {
    Parsed parsed;
    if (!Parse(path, false, &parsed)) return false;
    auto same = [&](const Parsed& p) { return p.drive == parsed.drive && p.components == parsed.components; };
    // Removes any equal entry first, so entries never repeat and turning protection off drops it.
    protected_.erase(std::remove_if(protected_.begin(), protected_.end(), same), protected_.end());
    if (on) protected_.push_back(parsed);
    return true;
}

bool DosServices::SetDamaged(const char* path, uint64_t fromByte) {
    std::string host;
    if (!HostPath(path, &host)) return false;
    // Keyed by the host path that the name resolves to now. Only the file's existing name can be
    // marked, and only streams opened afterwards are affected.
    damaged_[host] = fromByte;
    return true;
}

bool DosServices::Writable(const Parsed& parsed) {
    char cd = machine_.Settings().cdLetter;
    // The CD drive is always read-only, whatever protected_ holds.
    if (cd != 0 && Upper(cd) - 'A' == parsed.drive) return Fail(kDosAccessDenied);  // a disc is read-only
    for (const Parsed& p : protected_) {
        // An entry protects its own path and everything under it. C:\SAVES covers
        // C:\SAVES\GAME1.SAV, but not C:\SAVESX, because whole names are compared.
        if (p.drive != parsed.drive || p.components.size() > parsed.components.size()) continue;
        if (std::equal(p.components.begin(), p.components.end(), parsed.components.begin()))
            return Fail(kDosAccessDenied);
    }
    return true;
}

std::FILE* DosServices::WrapStream(std::FILE* f, int drive, const std::string& host, bool writing) {
    auto space = driveSpace_.find(drive);
    auto damage = damaged_.find(host);
    // Only writing streams on a drive given a space budget are counted. Damage applies to reads on
    // any stream of that file.
    bool counted = writing && space != driveSpace_.end();
    if (!counted && damage == damaged_.end()) return f;
    auto* g = new GuardStream{f, counted ? space->second.free : nullptr,
                              damage != damaged_.end() ? damage->second : UINT64_MAX};
    cookie_io_functions_t io{GuardRead, GuardWrite, GuardSeek, GuardClose};
    // "r+" makes stdio use both the read and write functions of the guard. A reading stream gets
    // "r" and never writes.
    std::FILE* guarded = fopencookie(g, writing ? "r+" : "r", io);
    if (guarded == nullptr) {
        std::fclose(f);
        delete g;
    }
    return guarded;
}

bool DosServices::FreeSpace(int drive, DiskSpace* space) {
    std::string root;
    if (!DriveRoot(drive, &root)) return false;
    uint64_t total = 0;
    uint64_t free = 0;
    // A budget set through SetDriveSpace replaces the host's figures. A host error leaves total
    // and free at 0.
    if (auto it = driveSpace_.find(drive); it != driveSpace_.end()) {
        total = it->second.total;
        free = *it->second.free;
    } else {
        std::error_code ec;
        fs::space_info info = fs::space(root, ec);
        if (!ec) {
            total = info.capacity;
            free = info.available;
        }
    }
    // The answer is in 16-bit cluster counts, as DOS gives them: a larger
    // drive reports as much as the counts can hold.
    auto sectors = driveCluster_.find(drive);
    const uint16_t perCluster = sectors != driveCluster_.end() ? sectors->second : kSectorsPerCluster;
    const uint64_t cluster = uint64_t{kBytesPerSector} * perCluster;
    space->sectorsPerCluster = perCluster;
    space->bytesPerSector = kBytesPerSector;
    // A drive larger than 65535 clusters reports 65535: with 32768-byte clusters, 4 GiB would be
    // 131072 clusters.
    space->totalClusters = static_cast<uint16_t>(std::min<uint64_t>(total / cluster, 0xFFFF));
    space->availableClusters = static_cast<uint16_t>(std::min<uint64_t>(free / cluster, 0xFFFF));
    return true;
}

// --- Listings ------------------------------------------------------------------------

bool DosServices::MatchName(const std::string& pattern, const std::string& name) {
    // The pattern splits at its first dot and the name at its last. "*.SAV" matches "GAME1.SAV",
    // while "*" has an empty extension field and so matches only names with no extension.
    size_t dot = pattern.find('.');
    std::string patternBase = pattern.substr(0, dot);
    std::string patternExt = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
    std::string base;
    std::string ext;
    SplitName(name, &base, &ext);
    return MatchField(patternBase, base) && MatchField(patternExt, ext);
}

bool DosServices::FindFirst(const char* pattern, uint8_t attributes, FindData* found) {
    Parsed parsed;
    Found folder;
    if (!Parse(pattern, true, &parsed) || parsed.components.empty()) return Fail(kDosPathNotFound);
    // The last component is the name pattern, and the components before it name the folder to
    // list.
    std::string namePattern = parsed.components.back();
    parsed.components.pop_back();
    if (!Resolve(parsed, false, &folder)) return Fail(kDosPathNotFound);
    if (!folder.directory) return Fail(kDosPathNotFound);

    std::vector<FindHit> hits;
    auto add = [&](const std::string& name, uint8_t attr, uint32_t size, const fs::path& host) {
        if (!MatchName(namePattern, name)) return;
        std::tm t = HostModified(host);
        hits.push_back({attr, PackTime(t), PackDate(t), size, name});
    };
    // The root folder has no "." or "..". Elsewhere they are listed only when directories are
    // asked for, and the pattern still has to take them.
    if (!parsed.components.empty() && (attributes & kAttrDirectory) != 0) {
        add(".", kAttrDirectory, 0, folder.host);
        add("..", kAttrDirectory, 0, folder.host);
    }
    // Only the entries the pattern takes are looked at further: a file's own
    // name looks at that file, not at every file beside it.
    std::vector<fs::path> entries;
    std::error_code ec;
    std::string root;
    DriveRoot(parsed.drive, &root);
    fs::path realRoot;  // the drive's real place, found when a link needs it
    for (fs::directory_iterator it(folder.host, ec), end; !ec && it != end; it.increment(ec)) {
        if (!MatchName(namePattern, UpperCase(it->path().filename().string()))) continue;
        std::error_code linkError;
        if (realRoot.empty() && it->is_symlink(linkError)) realRoot = fs::canonical(root, linkError);
        // Links that lead out of the drive, or nowhere, are left out of the listing.
        if (StaysInDrive(it->path(), realRoot)) entries.push_back(it->path());
    }
    // Sorting by the upper-case name, then by the host name, puts the forms of one DOS name next
    // to each other, with the form FindEntry opens first.
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        std::string x = a.filename().string(), y = b.filename().string();
        return std::make_pair(UpperCase(x), x) < std::make_pair(UpperCase(y), y);
    });
    std::string previous;
    for (const fs::path& p : entries) {
        std::string host = p.filename().string();
        // Names that differ only in case are one name to DOS: the first in
        // name order is the one that opens, so it alone is listed.
        if (!DosHoldsName(host) || UpperCase(host) == previous) continue;
        previous = UpperCase(host);
        // What is neither a file nor a folder does not open: not listed.
        const fs::file_status status = fs::status(p, ec);
        if (!fs::is_regular_file(status) && !fs::is_directory(status)) continue;
        bool directory = fs::is_directory(status);
        uint8_t attr = directory ? kAttrDirectory : kAttrArchive;
        // Any bit other than archive and read-only must be asked for, so files are always listed
        // and folders only with the directory bit.
        if ((attr & ~(kAttrArchive | kAttrReadOnly) & ~attributes) != 0) continue;
        uintmax_t size = directory ? 0 : fs::file_size(p, ec);
        add(UpperCase(host), attr, static_cast<uint32_t>(std::min<uintmax_t>(size, 0xFFFFFFFF)), p);
    }
    found->hits = std::move(hits);
    found->next = 0;
    // Hands back the first hit at once. An empty list fails with no more files.
    return FindNext(found);
}

bool DosServices::FindNext(FindData* found) {
    if (found->next >= found->hits.size()) return Fail(kDosNoMoreFiles);
    // Copies the hit into the FindHit part of `found`, which is what callers read.
    static_cast<FindHit&>(*found) = found->hits[found->next++];
    return true;
}

// --- Date and time ---------------------------------------------------------------------

DosDate DosServices::Date() const {
    std::time_t seconds = machine_.TimeOfDaySeconds();
    std::tm t{};
    gmtime_r(&seconds, &t);
    // Weekday 0 is Sunday, as std::tm counts it. The time of day comes from the machine, not the
    // host clock.
    return {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint8_t>(t.tm_mon + 1),
            static_cast<uint8_t>(t.tm_mday), static_cast<uint8_t>(t.tm_wday)};
}

DosTime DosServices::Time() const {
    std::time_t seconds = machine_.TimeOfDaySeconds();
    std::tm t{};
    gmtime_r(&seconds, &t);
    // The part of the current second, Now() % kSecond, divided by a hundredth of a second, gives 0
    // to 99.
    auto hundredths = static_cast<uint8_t>((machine_.Now() % kSecond) / (kSecond / 100));
    return {static_cast<uint8_t>(t.tm_hour), static_cast<uint8_t>(t.tm_min),
            static_cast<uint8_t>(t.tm_sec), hundredths};
}

// --- INT 21h -----------------------------------------------------------------------------

std::string DosServices::ReadString(uint16_t segment, uint32_t offset) const {
    // Real-mode address: segment × 16 + offset. DS 0x1234 with DX 0x0010 gives 0x12350.
    uint32_t at = (static_cast<uint32_t>(segment) << 4) + offset;
    std::string text;
    const uint8_t* memory = const_cast<Machine&>(machine_).Conventional();
    // Stops at the NUL, at the end of conventional memory, or after 128 characters, whichever
    // comes first.
    while (at < Machine::kConventionalSize && text.size() < kMaxString && memory[at] != 0)
        text += static_cast<char>(memory[at++]);
    return text;
}

void DosServices::WriteString(uint16_t segment, uint32_t offset, const std::string& text, size_t room) {
    uint32_t at = (static_cast<uint32_t>(segment) << 4) + offset;
    // `room` counts the NUL, so the text is cut to room − 1 bytes. A DOS name, 8 + 1 + 3
    // characters and a NUL, just fills 13.
    size_t n = std::min(text.size(), room - 1);
    // A string that would run past conventional memory is not written at all.
    if (at + n + 1 > Machine::kConventionalSize) return;
    std::memcpy(machine_.Linear(at), text.data(), n);
    machine_.Linear(at)[n] = 0;
}

void DosServices::ServeFind(RealModeRegs& regs, bool first) {
    uint8_t* dta = machine_.Linear(RealModeAddress{dtaSegment_, dtaOffset_});
    uint16_t number = 0;
    bool ok = false;
    if (first) {
        number = nextSearch_++;
        // The numbers wrap and skip 0.
        if (nextSearch_ == 0) nextSearch_ = 1;
        FindData& search = searches_[number];
        ok = FindFirst(ReadString(regs.ds, regs.dx()).c_str(), static_cast<uint8_t>(regs.cx()), &search);
    } else if (Get16(dta + kDtaSearch) == kSearchMark) {
        number = Get16(dta + kDtaSearch + 2);
        auto it = searches_.find(number);
        ok = it != searches_.end() ? FindNext(&it->second) : Fail(kDosNoMoreFiles);
    } else {
        Fail(kDosNoMoreFiles);
    }
    if (!ok) {
        // A finished or failed search frees its results.
        searches_.erase(number);
        regs.setAx(error_);
        regs.setCarry(true);
        return;
    }
    const FindData& f = searches_[number];
    Put16(dta + kDtaSearch, kSearchMark);
    Put16(dta + kDtaSearch + 2, number);
    dta[kDtaAttributes] = f.attributes;
    Put16(dta + kDtaTime, f.time);
    Put16(dta + kDtaDate, f.date);
    Put32(dta + kDtaSize, f.size);
    WriteString(dtaSegment_, dtaOffset_ + kDtaName, f.name, kDtaNameRoom);
    regs.setCarry(false);
}

void DosServices::ServeInt21(RealModeRegs& regs) {
    auto done = [&](bool ok) {
        regs.setCarry(!ok);
        if (!ok) regs.setAx(error_);
    };
    switch (regs.ah()) {
        case 0x0E:  // select drive
            SelectDrive(regs.dx() & 0xFF);
            // AL always returns the number of drives, whether or not the selection was taken.
            regs.setAx(static_cast<uint16_t>((regs.ax() & 0xFF00) | kDrives));
            break;
        case 0x19:  // current drive
            regs.setAx(static_cast<uint16_t>((regs.ax() & 0xFF00) | currentDrive_));
            break;
        case 0x1A:  // set the transfer area
            dtaSegment_ = regs.ds;
            dtaOffset_ = regs.dx();
            break;
        case 0x2F:  // get the transfer area
            regs.es = dtaSegment_;
            regs.setBx(dtaOffset_);
            break;
        // Get date: CX holds the year, DH the month, DL the day and AL the weekday.
        case 0x2A: {
            DosDate d = Date();
            regs.setCx(d.year);
            regs.setDx(static_cast<uint16_t>((d.month << 8) | d.day));
            regs.setAx(static_cast<uint16_t>((regs.ax() & 0xFF00) | d.weekday));
            break;
        }
        // Get time: CH holds the hour, CL the minute, DH the second and DL the hundredths.
        case 0x2C: {
            DosTime t = Time();
            regs.setCx(static_cast<uint16_t>((t.hour << 8) | t.minute));
            regs.setDx(static_cast<uint16_t>((t.second << 8) | t.hundredths));
            break;
        }
        case 0x36: {  // free disk space; DL 0 = the current drive, 1 = A
            int drive = (regs.dx() & 0xFF) == 0 ? currentDrive_ : (regs.dx() & 0xFF) - 1;
            DiskSpace s{};
            if (!FreeSpace(drive, &s)) {
                // DOS reports an invalid drive here with AX = FFFFh rather than with the carry
                // flag.
                regs.setAx(0xFFFF);
                break;
            }
            regs.setAx(s.sectorsPerCluster);
            regs.setBx(s.availableClusters);
            regs.setCx(s.bytesPerSector);
            regs.setDx(s.totalClusters);
            break;
        }
        case 0x39: done(MakeDir(ReadString(regs.ds, regs.dx()).c_str())); break;
        case 0x3A: done(RemoveDir(ReadString(regs.ds, regs.dx()).c_str())); break;
        case 0x3B: done(ChangeDir(ReadString(regs.ds, regs.dx()).c_str())); break;
        case 0x41: done(Remove(ReadString(regs.ds, regs.dx()).c_str())); break;
        case 0x47: {  // current directory; DL 0 = the current drive
            int drive = (regs.dx() & 0xFF) == 0 ? currentDrive_ : (regs.dx() & 0xFF) - 1;
            std::string dir;
            bool ok = CurrentDir(drive, &dir) || Fail(kDosInvalidDrive);
            // Only the low 16 bits of ESI form the offset, as in real mode.
            if (ok) WriteString(regs.ds, regs.esi & 0xFFFF, dir, kCurrentDirRoom);
            done(ok);
            break;
        }
        case 0x4E: ServeFind(regs, true); break;
        case 0x4F: ServeFind(regs, false); break;
        case 0x56:
            done(Rename(ReadString(regs.ds, regs.dx()).c_str(),
                        ReadString(regs.es, regs.edi & 0xFFFF).c_str()));
            break;
        case 0x60: {  // canonical name
            std::string canonical;
            bool ok = Canonical(ReadString(regs.ds, regs.esi & 0xFFFF).c_str(), &canonical) ||
                      Fail(kDosPathNotFound);
            // Room for the longest canonical path and its NUL.
            if (ok) WriteString(regs.es, regs.edi & 0xFFFF, canonical, kMaxPath + 1);
            done(ok);
            break;
        }
        default:
            // Any function not listed fails with carry set and invalid function in AX.
            Fail(kDosInvalidFunction);
            done(false);
            break;
    }
}

}  // namespace platform
