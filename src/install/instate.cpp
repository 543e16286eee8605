// The install state and its file list.
#include "install/instate.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "files/fileman.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

// Searched for in each directory's DIR.DIR path; the text before it is that directory's folder.
constexpr char kDirDirName[] = "dir.dir";
// Used when the folder before DIR.DIR is empty, that is, when it lies in the current folder.
constexpr char kCurrentFolder[] = ".\\";
constexpr char kRootsName[] = "ROOTS.DIR";
constexpr uint32_t kFirstListed = 15;      // directories below are never copied
constexpr uint32_t kLastDirectory = 255;
// Hidden and system files are found along with normal ones; any directories returned are skipped
// in the listing loop.
constexpr uint8_t kListedKinds = platform::kAttrHidden | platform::kAttrSystem;

// Blocks of the list and its texts: the list cannot do without them, so a
// failure is the memory report (the screens do not test for it).
void* Need(std::size_t bytes) {
    void* block = ::operator new(bytes);
    if (block == nullptr) FileManager::MemoryReport(bytes);
    return block;
}

// Lowers ASCII letters only, so FindDirDir can compare against the lower-case kDirDirName.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Where "dir.dir" begins in a path, without regard to case; null when not.
const char* FindDirDir(const char* path) {
    std::size_t n = std::strlen(kDirDirName);
    for (const char* p = path; *p != 0; ++p) {
        std::size_t k = 0;
        while (k < n && p[k] != 0 && Lower(p[k]) == kDirDirName[k]) ++k;
        // For example, "DISC\DIR.DIR" matches at offset 5, and BuildFileList keeps "DISC\" as the
        // folder.
        if (k == n) return p;
    }
    return nullptr;
}

}  // namespace

// The copy includes the terminating 0.
char* CopyText(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Need(n));
    std::memcpy(copy, text, n);
    return copy;
}

// Both arrays start with kFirstCapacity (100) slots and grow together.
InstallState::InstallState() {
    files_ = static_cast<char**>(Need(capacity_ * sizeof(char*)));
    copied_ = static_cast<uint8_t*>(Need(capacity_));
    destination_ = CopyText(kDefaultDestination);
}

InstallState::~InstallState() {
    // listed_ is forced true so ResetList frees the file copies even when the list was marked as
    // not listed.
    listed_ = true;
    ResetList();
    ::operator delete(files_);
    ::operator delete(copied_);
    ::operator delete(source_);
    ::operator delete(destination_);
    ::operator delete(lastCreated_);
    ::operator delete(escaped_);
}

void InstallState::SetSource() {
    platform::DosServices& dos = platform::TheMachine().Dos();
    int drive = dos.CurrentDrive();
    std::string dir;
    dos.CurrentDir(drive, &dir);
    char text[kPathBytes];
    // The drive is zero-based: drive 2 with directory "GAMES" gives "C:\GAMES", cut off at 128
    // bytes.
    std::snprintf(text, sizeof text, "%c:\\%s", 'A' + drive, dir.c_str());
    ::operator delete(source_);
    source_ = CopyText(text);
}

void InstallState::SetDestination(const char* path) {
    // Copying before freeing keeps this correct when `path` is the current destination text
    // itself.
    char* copy = CopyText(path);
    ::operator delete(destination_);
    destination_ = copy;
}

uint32_t InstallState::CycleOption() {
    // 3 goes back to 1, and so does any value outside 1 to 3.
    option_ = option_ < 3 ? option_ + 1 : 1;
    return option_;
}

void InstallState::ResetList() {
    // Only a listed list is freed; the arrays and their capacity stay for the next listing.
    if (!listed_) return;
    for (uint32_t i = 0; i < count_; ++i) ::operator delete(files_[i]);
    count_ = 0;
    totalBytes_ = 0;
    copiedBytes_ = 0;
    clustersNeeded_ = 0;
    listed_ = false;
    complete_ = false;
}

void InstallState::Grow() {
    // The capacity grows by half each time: 100, then 150, then 225.
    uint32_t larger = capacity_ + capacity_ / 2;
    auto** files = static_cast<char**>(Need(larger * sizeof(char*)));
    auto* copied = static_cast<uint8_t*>(Need(larger));
    std::memcpy(files, files_, count_ * sizeof(char*));
    std::memcpy(copied, copied_, count_);
    ::operator delete(files_);
    ::operator delete(copied_);
    files_ = files;
    copied_ = copied;
    capacity_ = larger;
}

void InstallState::AddFile(const char* path) {
    if (count_ == capacity_) Grow();
    files_[count_] = CopyText(path);
    copied_[count_] = 0;
    ++count_;
}

void InstallState::BuildFileList() {
    FileManager& fm = g_FileManager;
    for (uint32_t d = kFirstListed; d <= kLastDirectory; ++d) {
        uint8_t base = fm.BaseRoot(static_cast<uint8_t>(d));
        // Only directories whose base root is below the option are listed: option 2 takes bases 0
        // and 1, option 1 only base 0.
        if (base == kNoDirectory || base >= option_) continue;
        const char* dirDir = fm.PathOf(static_cast<uint16_t>(d << 8));
        const char* cut = FindDirDir(dirDir);
        if (cut == nullptr) continue;  // not the path of a directory's DIR.DIR
        char path[kPathBytes];
        std::size_t length = static_cast<std::size_t>(cut - dirDir);
        // A folder too long for the buffer is left out of the list.
        if (length >= sizeof path) continue;
        std::memcpy(path, dirDir, length);
        path[length] = 0;
        ListDirectory(path);
    }
}

void InstallState::ListDirectory(const char* path) {
    if (*path == 0) path = kCurrentFolder;
    char pattern[kPathBytes];
    // A pattern that would be cut short is not searched.
    if (std::snprintf(pattern, sizeof pattern, "%s*.*", path) >= static_cast<int>(sizeof pattern)) return;
    platform::DosServices& dos = platform::TheMachine().Dos();
    platform::FindData found;
    for (bool more = dos.FindFirst(pattern, kListedKinds, &found); more; more = dos.FindNext(&found)) {
        if ((found.attributes & platform::kAttrDirectory) != 0) continue;
        // The disc's ROOTS.DIR names the disc's folders: the install writes
        // its own in the destination instead of copying it.
        if (std::strcmp(path, kCurrentFolder) == 0 && found.name == kRootsName) continue;
        char name[kPathBytes * 2];
        std::snprintf(name, sizeof name, "%s%s", path, found.name.c_str());
        totalBytes_ += found.size;
        // Each file counts one cluster more than its whole clusters: at 2048 bytes a cluster, a
        // file of 4096 bytes counts 3 and an empty file counts 1. The cluster size used is
        // whatever MeasureDestination last recorded (1 before that).
        clustersNeeded_ += found.size / clusterSize_ + 1;
        AddFile(name);
    }
}

uint64_t InstallState::MeasureDestination() {
    // 'C' is 67, which gives drive 3; FreeSpace is then given drive - 1, a zero-based number.
    int drive = static_cast<unsigned char>(destination_[0]) - 64;  // A = 1
    platform::DiskSpace space{};
    // A drive that does not answer has no room; its cluster size stays.
    if (drive < 1 || !platform::TheMachine().Dos().FreeSpace(drive - 1, &space)) return 0;
    uint64_t cluster = uint64_t{space.sectorsPerCluster} * space.bytesPerSector;
    // A reported size of 0 keeps the cluster size recorded before.
    if (cluster != 0) clusterSize_ = cluster;
    return uint64_t{space.availableClusters} * space.sectorsPerCluster * space.bytesPerSector;
}

void InstallState::ClearCopied() {
    copiedBytes_ = 0;
    // Only the marks and the byte count are cleared; the list itself stays.
    std::memset(copied_, 0, count_);
    complete_ = false;
}

const char* InstallState::EscapedName(uint32_t i) {
    // An index past the list returns the text from the last call, or "" before the first.
    if (i >= count_) return escaped_ != nullptr ? escaped_ : "";
    const char* name = files_[i];
    std::size_t slashes = 0;
    for (const char* p = name; *p != 0; ++p) slashes += *p == '\\';
    // Every call allocates a new text and frees the one before, so a returned pointer is good only
    // until the next call. For example, "A\B" becomes "A\\B", four characters.
    auto* text = static_cast<char*>(Need(std::strlen(name) + slashes + 1));
    char* out = text;
    for (const char* p = name; *p != 0; ++p) {
        *out++ = *p;
        if (*p == '\\') *out++ = '\\';
    }
    *out = 0;
    ::operator delete(escaped_);
    escaped_ = text;
    return escaped_;
}

void InstallState::MarkCopied(uint32_t i, uint64_t size) {
    // A file marked a second time adds nothing, so its size counts only once.
    if (i >= count_ || copied_[i] != 0) return;
    copied_[i] = 1;
    copiedBytes_ += size;
}

bool InstallState::AllCopied() const {
    // An unlisted or empty list never counts as all copied.
    if (!listed_ || count_ == 0) return false;
    for (uint32_t i = 0; i < count_; ++i)
        if (copied_[i] == 0) return false;
    return true;
}

void InstallState::SetLastCreated(const char* path) {
    // The copy is made before the old one is freed, so passing LastCreated() itself works.
    char* copy = path != nullptr ? CopyText(path) : nullptr;
    ::operator delete(lastCreated_);
    lastCreated_ = copy;
}
