// The numbered-file manager. No module names a data file by its DOS path:
// every file is a 16-bit file number, the high byte a directory number and
// the low byte the file's index in that directory. ROOTS.DIR and the four
// directory-definition files place each directory in a tree over the search
// roots; each directory's DIR.DIR lists its file names in index order.
//
// The file buffer cache (FileBlock, fileblk.h) and the CD layer (dosfile.cpp)
// keep their state here too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/fileblk.h"
#include "platform/machine.h"

// Directory numbers and files the manager itself knows.
inline constexpr uint8_t kNoDirectory = 0xFF;
inline constexpr uint8_t kScratchDirectory = 0xFF;   // 0xFFnn: an empty buffer
inline constexpr uint8_t kDotStep = 0xFF;            // name offset of a "." step
inline constexpr uint16_t kSearchRootDefinition = 0xFF00;
inline constexpr uint16_t kUndefined = 0xFFFF;
inline constexpr uint16_t kNoFile = 0xFFFF;
inline constexpr uint8_t kRootsFileIndex = 1;        // ROOTS.DIR in a search root
inline constexpr int kSearchRoots = 4;
inline constexpr int kCdAreaFiles = 4;
inline constexpr uint16_t kDefinitionFiles[4] = {0x0F02, 0x0F04, 0x0F06, 0x0F07};

// One directory number's record.
struct DirEntry {
    uint16_t definitionFile = kUndefined;  // roots-format file that defines it
    uint8_t nameOffset = 0;                // its step in that file's packed text
    uint8_t parent = kNoDirectory;         // none: a base directory
    FileCacheEntry* cachedChain = nullptr; // released pieces, ascending file number
    FileCacheEntry* openChain = nullptr;   // held pieces, newest first
    // The file of this directory kept open for piecewise reading.
    uint16_t pieceFile = kNoFile;
    std::FILE* pieceStream = nullptr;
    uint32_t pieceSize = 0;
    uint32_t pieceNext = 0;                // offset after the last piece read
};

// One file of the CD file area, and the current CD file.
struct CdFileArea {
    uint16_t fileNumber = kNoFile;
    std::FILE* stream = nullptr;
    uint32_t size = 0;
    uint32_t firstSector = 0;
};

class FileManager {
public:
    static constexpr int kRootsTextBytes = 200;
    static constexpr int kRootTextOffsets[kSearchRoots] = {0, 2, 70, 135};
    static constexpr int kPathBytes = 86;
    static constexpr int kNameOffset = 70;       // paths end here, names start here
    static constexpr uint32_t kDirDirLimit = 4096;

    // --- Start and paths ------------------------------------------------------
    bool Init();
    void FindRoots();
    FileBlock* LoadRootsFile(uint16_t fileNumber);
    void BuildDirPath(uint8_t directory, int endOffset);
    FileBlock* LoadDirDir(uint8_t directory);
    const char* PathOf(uint16_t fileNumber);
    uint8_t BaseRoot(uint8_t directory) const;
    char* PathPointer() { return path + pathStart; }

    // --- Thin file operations --------------------------------------------------
    std::FILE* OpenRead(uint16_t fileNumber);
    std::FILE* OpenReadOrFail(uint16_t fileNumber);
    bool Exists(uint16_t fileNumber);
    // Whether the number names a file that is there: its directory is
    // defined, its DIR.DIR lists it, and it opens. Never fatal for a number
    // that names nothing (a file number read from a saved game).
    bool Names(uint16_t fileNumber);
    static uint32_t FileSize(std::FILE* stream);
    static uint32_t Seek(std::FILE* stream, uint32_t offset);
    static uint32_t Read(std::FILE* stream, void* buffer, uint32_t length);
    static void Close(std::FILE* stream);

    // A numbered file as a report names it: its DOS path (without the
    // current directory's ".\" steps) and its number, "SHAPES\BOX.SHP
    // (6F01)", or its number alone where the name cannot be had from what
    // is in memory. Never fatal, never loads a file.
    std::string NameForReport(uint16_t fileNumber);
    // Files as a report lists them.
    std::string FileListForReport(const std::vector<uint16_t>& files);
    // The second line of a report about a directory that nothing defines.
    std::string UndefinedDirectoryLine(uint8_t directory);
    // The report about a directory whose parent is not defined before it.
    [[noreturn]] void UndefinedParent(uint32_t directory, uint32_t parent);
    // The second line of a report about a file that does not open: the
    // files its path and name come from.
    std::string MissingFileLine(uint16_t fileNumber);

    // The load parsers of roots-format files and DIR.DIR.
    static void ParseRootsFile(uint8_t** data, uint32_t* size);
    static void ParseNameList(uint8_t** data, uint32_t* size);
    static void ParseDirDir(uint8_t** data, uint32_t* size);

    // --- The file buffer cache ---------------------------------------------------
    bool IsCached(uint16_t fileNumber, uint32_t offset) const;
    // True while a block holds the file (any piece of it).
    bool IsHeld(uint16_t fileNumber) const;
    uint8_t* FindCached(uint16_t fileNumber, uint32_t offset, FileBlock* block);
    void ReleaseEntry(FileCacheEntry* entry);
    bool FreeMemory(std::size_t size);
    static bool OutOfMemory(std::size_t size);
    // Ends the program with the report of a request that could not be met.
    [[noreturn]] static void MemoryReport(std::size_t size);
    void FlushDirectory(DirEntry& directory);

    // --- The CD layer (dosfile.cpp) ------------------------------------------------
    void FindCd(char* rootText);
    void CloseCd();
    void SetCdArea(const uint16_t fileNumbers[kCdAreaFiles]);
    void SelectCdFile(uint16_t fileNumber);
    void CloseCdArea();
    uint8_t* ReadCdBlock(uint16_t fileNumber, uint32_t length, uint32_t offset, bool streaming);
    // A piece of a file of the CD area read at once into `into`, beside the
    // streaming read under way (which seeks before each read of its own);
    // false when the file is not open in the area or the piece runs past
    // its end.
    bool ReadCdAreaPiece(uint16_t fileNumber, uint8_t* into, uint32_t length, uint32_t offset);
    void CdSkipAhead();
    uint16_t CdDeviceRequest(uint8_t* header, uint8_t* controlBlock, int controlLength);
    uint16_t CdSeek(uint32_t sector);
    int CdDirEntry(uint8_t* entry, const char* path);

    // --- State, in the system's order ------------------------------------------------
    FileCacheEntry* releasedList = nullptr;
    FileCacheEntry* inUseList = nullptr;
    uint8_t lastBuilt = kNoDirectory;
    uint16_t currentFile = kNoFile;
    char* rootsText = nullptr;
    char* rootsFileText = nullptr;
    uint32_t rootsFileSize = 0;             // bytes of the packed roots-file text
    int32_t locatingCount = 0;
    char path[kPathBytes] = {};
    int32_t pathStart = kNameOffset;
    int32_t pathEnd = kNameOffset;          // where the last built path ends
    DirEntry dirs[256];

    CdFileArea cdArea[kCdAreaFiles];
    // Moves on whenever a file of the area is opened or closed, or the disc
    // is let go: a piece read before from an area file is the same piece
    // while this has not moved.
    uint32_t cdAreaChanges = 0;
    CdFileArea cdCurrent;
    uint32_t cdTarget = 0;                  // bit 31: a target is recorded
    int32_t cdReadPosition = -1;
    int32_t cdHeadWait = 0;
    uint16_t cdDrive = 0;                   // 0 = A; 0 also when no CD is used
    uint16_t cdDriveCount = 0;
    uint16_t cdSectorSize = 2048;
    uint16_t cdFirstWord = 0;
    platform::RealModeAddress previousInt18;

    std::FILE* traceStream = nullptr;       // the "F" option's file-access trace
    uint8_t fileOpenedThisFrame = 0;
    bool (*previousHandler)(std::size_t) = nullptr;

    uint16_t rootsFile = kNoFile;           // the ROOTS.DIR found
    // How many of the definition files the start has read: a directory the
    // start finds undefined can only be one of the files before.
    uint8_t definitionsRead = 0;
    uint16_t fileInHand = kNoFile;          // see DataFileInHand
    uint16_t namingFile = kNoFile;          // the file in hand names the files loaded

    uint8_t cacheUpdate = 0;                // an entry is being linked
    // The install program clears it: an allocation nothing can be freed for
    // then gives null instead of ending the program.
    bool memoryFailureFatal = true;

private:
    bool BuildPathFrom(uint8_t directory, int endOffset, int depth, bool quiet);
    bool PlacePath(uint8_t directory, const char* text, int length, bool backslash, int endOffset, bool quiet);
    bool NoPath(uint8_t directory, int line, bool quiet);
    void FreeEntry(FileCacheEntry* entry);
    bool CdDriveReady(uint16_t drive);
    bool SearchCd();
    void OpenCdDrive();
    void InstallCdRoutine();
    uint16_t CdHeadLocation(uint32_t* sector);
    uint8_t* ReadCdPiece(uint32_t length, uint32_t offset);
};

extern FileManager g_FileManager;

// Reports about damaged data files. Where a data file breaks its format, the
// site's own report gets a second line that names the file and says what was
// wrong with it, so that a player or a packager knows which file to replace:
//   ERROR! C:files\fileman.cpp690
//   Data file SHAPES\DIR.DIR (6F00) is damaged: <what>
// A reader names the file it works through with a DataFileInHand (the
// innermost counts; a load parser runs with its file in hand), or the site
// names it itself.
// A reader whose file names the files it loads (`namesFiles`) has a file
// that is missing, or not in its DIR.DIR, reported as named by it.
class DataFileInHand {
public:
    explicit DataFileInHand(uint16_t fileNumber, bool namesFiles = false);
    ~DataFileInHand();
    DataFileInHand(const DataFileInHand&) = delete;
    DataFileInHand& operator=(const DataFileInHand&) = delete;

private:
    uint16_t previous_;
    uint16_t previousNaming_;
};
std::string DamagedFileLine(uint16_t fileNumber, const std::string& what);
// A DOS path as a report shows it: without the current directory's ".\" steps.
std::string PathForReport(std::string path);
[[noreturn]] void RefuseDataFile(const char* location, int line, uint16_t fileNumber, const std::string& what);
// The file in hand.
[[noreturn]] void RefuseDataFile(const char* location, int line, const std::string& what);
// The file in hand when there is one; without one, the site's own report
// alone (a fault that code, not a file, can bring about).
[[noreturn]] void RefuseFileInHand(const char* location, int line, const std::string& what);

// A listing of files for the file selectors: slot 0 the pattern, then up to
// 99 file names, each in a 16-byte slot.
class DirList {
public:
    static constexpr int kSlotBytes = 16;
    static constexpr int kMaxSlots = 100;
    static constexpr int kNameRoom = 18;     // search-path bytes beyond the directory part

    DirList() = default;
    DirList(uint16_t fileNumber, const char* pattern);
    ~DirList();
    DirList(const DirList&) = delete;
    DirList& operator=(const DirList&) = delete;

    void ListAll(uint16_t fileNumber);
    void ListPath(const char* directoryPath, const char* pattern);
    // The full path of a name of the listed directory (the name need not exist).
    const char* PathOf(const char* name);
    bool DeleteFile(const char* name);
    bool DeleteEntry(int slot);   // the same for a slot; nothing calls it

    int32_t fileNumber = -1;
    char* searchPath = nullptr;
    int32_t directoryLength = 0;
    const char* pattern = nullptr;
    bool ownsSlots = false;
    char (*slots)[kSlotBytes] = nullptr;
    int32_t count = 0;

private:
    void Scan(const char* directoryPath, int pathLength, const char* pattern);
    void Free();
};

void InitFileManModule();
void DoneFileManModule();
