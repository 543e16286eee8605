// The DOS stand-in: files and directories on DOS paths ("C:\MERVO\BRV\...")
// through the machine's drive table, which gives each drive letter a host
// folder. Paths stay in DOS form everywhere outside this module: here each
// component is checked and shortened to an 8.3 name as DOS does, matched
// without regard to case against the host folder's entries, and "." and ".."
// are followed without ever leaving the drive's folder. A host link whose
// real place lies outside the drive's folder is not there: it is neither
// found, nor listed, nor written through.
//
// Two faces: C++ calls in the form the runtime library offers them (fopen,
// remove, rename, mkdir, chdir, directory reading), and INT 21h with the
// function numbers and registers of DOS for the code that calls DOS through
// real-mode interrupts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Machine;
struct RealModeRegs;

// File attributes as DOS reports them.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// DOS error codes.
inline constexpr uint16_t kDosInvalidFunction = 1;
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidDrive = 15;
inline constexpr uint16_t kDosNoMoreFiles = 18;
inline constexpr uint16_t kDosNotReady = 21;

struct DosDate {
    uint16_t year;
    uint8_t month;    // 1-12
    uint8_t day;      // 1-31
    uint8_t weekday;  // 0 = Sunday
};

struct DosTime {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
};

// INT 21h function 36h's answer.
struct DiskSpace {
    uint16_t sectorsPerCluster;
    uint16_t availableClusters;
    uint16_t bytesPerSector;
    uint16_t totalClusters;
};

// One directory entry of a listing, as DOS fills its transfer area.
struct FindHit {
    uint8_t attributes = 0;
    uint16_t time = 0;   // packed DOS time
    uint16_t date = 0;   // packed DOS date
    uint32_t size = 0;
    std::string name;    // upper case; host names that are no 8.3 name are not listed
};

// A listing in progress (find first / find next): the entry found last.
struct FindData : FindHit {
    std::vector<FindHit> hits;
    size_t next = 0;
};

class DosServices {
public:
    static constexpr int kDrives = 26;
    static constexpr uint32_t kBytesPerSector = 512;
    static constexpr uint32_t kSectorsPerCluster = 64;

    // Starts with drive C: current and the root current on every drive, and
    // serves INT 21h on the machine.
    explicit DosServices(Machine& machine);

    // --- The runtime's calls ----------------------------------------------------
    // fopen on a DOS path. Modes as the runtime knows them: "b" binary, "t"
    // or neither text (a line feed is a carriage return and a line feed in
    // the file, Ctrl-Z ends a text being read).
    std::FILE* Open(const char* path, const char* mode);
    bool Remove(const char* path);
    bool Rename(const char* from, const char* to);
    // A rename that replaces an existing target in one step, as the host's
    // rename does; DOS's own rename refuses an existing target.
    bool RenameReplace(const char* from, const char* to);
    bool MakeDir(const char* path);
    // A file's or folder's attributes (function 4300h); a drive's root is a folder.
    bool Attributes(const char* path, uint8_t* attributes);
    bool RemoveDir(const char* path);
    // Brings a file's or a folder's contents (a folder's entries) to the
    // disk, as DOS's commit (function 68h) does for an open file.
    bool Commit(const char* path);
    bool ChangeDir(const char* path);
    bool SelectDrive(int drive);              // 0 = A
    int CurrentDrive() const { return currentDrive_; }
    // The current directory of a drive without drive and first backslash
    // ("MERVO\BRV"; empty at the root), as function 47h gives it.
    bool CurrentDir(int drive, std::string* directory) const;
    bool FreeSpace(int drive, DiskSpace* space);  // 0 = A
    // The canonical form of a path (function 60h): drive, backslash and the
    // components, wildcards kept; the path need not exist.
    bool Canonical(const char* path, std::string* canonical) const;
    bool FindFirst(const char* pattern, uint8_t attributes, FindData* found);
    bool FindNext(FindData* found);
    // The DOS environment (the runtime's getenv reads it, never the host's).
    // At power-on it holds the default sound card's BLASTER setting.
    const char* GetEnv(const char* name) const;   // null when not set
    void SetEnv(const char* name, const char* value);
    void ClearEnv(const char* name);
    DosDate Date() const;
    DosTime Time() const;
    uint16_t LastError() const { return error_; }

    // The host path of an existing file or directory named by a DOS path.
    bool HostPath(const char* path, std::string* host);

    // What stands at a DOS path, so that a write that failed can say why:
    // nothing (the name is free), a file, a folder, something that is no
    // file (a pipe or a device), a link whose real place is outside the
    // drive, or no folder for the name (a folder of the path is missing).
    enum class NameKind : uint8_t { Free, File, Folder, NotAFile, OutsideDrive, NoFolder };
    NameKind Kind(const char* path);

    // Tests: the space a drive reports instead of its host file system's.
    // Writes to the drive then count against the free bytes: a write past
    // them comes back short.
    void SetDriveSpace(int drive, uint64_t totalBytes, uint64_t freeBytes);
    // Tests: the sectors a cluster of a drive holds (64 unless set).
    void SetDriveCluster(int drive, uint16_t sectorsPerCluster);
    // Tests: a write-protected drive (C:\) or folder: nothing in it can be
    // written, created, deleted or renamed (access denied).
    bool SetWriteProtected(const char* path, bool on);
    // Tests: how many folders were asked to be made.
    uint32_t MakeDirCalls() const { return makeDirCalls_; }
    // Tests: a damaged file whose reads fail from a byte on.
    bool SetDamaged(const char* path, uint64_t fromByte);
    // Tests: each commit and rename from now on as a line ("commit HOST",
    // "rename HOST HOST"); null ends the record.
    void SetJournal(std::vector<std::string>* journal) { journal_ = journal; }

    // DOS-style matching of a name against a pattern with * and ?.
    static bool MatchName(const std::string& pattern, const std::string& name);

private:
    struct Parsed {
        int drive = 0;
        std::vector<std::string> components;  // DOS names, from the drive's root
    };
    struct Found {
        std::string host;
        bool exists = false;
        bool directory = false;
    };

    bool Parse(const char* path, bool wildcards, Parsed* parsed) const;
    // False (access denied) when the path lies on the CD drive or below a
    // write-protected folder.
    bool Writable(const Parsed& parsed);
    bool RenameChecked(const char* from, const char* to, bool replace);
    std::FILE* WrapStream(std::FILE* f, int drive, const std::string& host, bool writing);
    bool DriveRoot(int drive, std::string* root);
    bool Resolve(const Parsed& parsed, bool lastMayBeNew, Found* found);
    bool Fail(uint16_t error);
    void ServeInt21(RealModeRegs& regs);
    void ServeFind(RealModeRegs& regs, bool first);
    std::string ReadString(uint16_t segment, uint32_t offset) const;
    void WriteString(uint16_t segment, uint32_t offset, const std::string& text, size_t room);

    Machine& machine_;
    int currentDrive_ = 2;
    std::vector<std::string> currentDirs_[kDrives];
    struct SpaceSetting {
        uint64_t total = 0;
        std::shared_ptr<uint64_t> free;   // shared with the drive's open write streams
    };
    std::map<int, SpaceSetting> driveSpace_;
    std::map<int, uint16_t> driveCluster_;
    std::vector<Parsed> protected_;
    std::map<std::string, uint64_t> damaged_;   // host path -> first unreadable byte
    uint16_t error_ = 0;
    uint32_t makeDirCalls_ = 0;
    uint16_t dtaSegment_;
    uint16_t dtaOffset_;
    std::map<std::string, std::string> environment_;
    std::map<uint16_t, FindData> searches_;   // listings through INT 21h, by number
    uint16_t nextSearch_ = 1;
    std::vector<std::string>* journal_ = nullptr;
};

// Whether a host entry of a drive stays in the drive: true unless it is a
// link whose real place is outside `realRoot` (the drive folder's real
// path) or that leads nowhere.
bool StaysInDrive(const std::filesystem::path& entry, const std::filesystem::path& realRoot);

}  // namespace platform
