// The numbered-file manager: search roots, ROOTS.DIR and the definition
// files, DIR.DIR, path building and the file-access trace; file blocks and
// the file buffer cache with the out-of-memory handler; directory listings.
#include "files/fileman.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "files/wcaches.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/malloc.h"
#include "platform/dos.h"
#include "platform/heap.h"

namespace {

constexpr char kWhere[] = "C:files\\fileman.cpp";

// Fatal sites of the roots parser.
constexpr int kLineDirectoryNumber = 266;
constexpr int kLineParentNumber = 278;
constexpr int kLineBaseNumber = 316;
constexpr int kLineParentUndefined = 321;
constexpr int kLineParentCycle = 322;      // a parent that descends from the directory
constexpr int kLineBadStep = 327;
constexpr int kLineStepsTooLong = 331;     // a step past the 8-bit name offset
// Fatal sites of path building.
constexpr int kLineUndefinedDirectory = 513;
constexpr int kLineStepOutsideText = 520;  // a name offset beyond its packed text
constexpr int kLineStepTooLong = 524;
constexpr int kLinePathTooLong = 530;      // more than the 70 bytes before the name
// Fatal sites of DIR.DIR and the listings.
constexpr int kLineBadDirDir = 690;        // a DIR.DIR that breaks the slot layout
constexpr int kLineIndexBeyondDirDir = 710;
constexpr int kLinePatternTooLong = 760;
// Fatal sites of the file blocks.
constexpr int kLinePieceBeyondEnd = 923;
constexpr int kLineNoMemory = 936;
constexpr int kLineShortRead = 940;        // the file gave fewer bytes than it holds
constexpr int kLineHeldTwice = 1129;
constexpr std::size_t kWholeFileLimit = DefaultLoadLength;  // a whole file's length is a signed 32-bit count

constexpr int kPathNameBytes = 12;         // DOS 8.3 names
constexpr int kMaxStepBytes = 20;          // a step and its NUL
constexpr int kMaxPattern = 15;            // what slot 0 and the search path can hold
constexpr uint32_t kReleasedTolerance = 500;
constexpr int kMaxDirectories = 256;
constexpr char kBadLongName[] = " Bad Long Name";

// While a ROOTS.DIR or a DIR.DIR is being located, every directory's DIR.DIR
// is this list, so that index 0 is DIR.DIR and index 1 ROOTS.DIR.
uint8_t g_builtInNames[2][DirList::kSlotBytes] = {"DIR.DIR", "ROOTS.DIR"};
constexpr uint32_t kBuiltInSlots = 2;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

std::string PastItsEnd(uint32_t offset, uint32_t size) {
    return Formatted("a piece at byte %u is asked for, past its end at byte %u", offset, size);
}

// --- Roots-format texts ---------------------------------------------------------

struct RootsLine {
    bool numbered = false;   // the line begins with a digit
    uint32_t directory = 0;
    bool hasParent = false;
    uint32_t parent = 0;
    uint32_t stepOffset = 0; // in the packed text
    uint32_t stepLength = 0;
};

uint32_t ReadNumber(const uint8_t* text, uint32_t size, uint32_t* pos) {
    uint32_t value = 0;
    while (*pos < size && IsDigit(text[*pos])) {
        value = std::min<uint32_t>(value * 10 + (text[*pos] - '0'), 0xFFFF);  // stays "too big"
        ++*pos;
    }
    return value;
}

void SkipBlanks(const uint8_t* text, uint32_t size, uint32_t* pos) {
    while (*pos < size && text[*pos] <= ' ') ++*pos;
}

// Reads the lines of a roots-format text and packs their path steps from the
// start of the buffer as NUL-terminated strings. A line must begin with a
// digit, and its step follows its number, so the packed text never reaches
// text that is still to be read. Calls `use` for every line; returns the
// packed length.
template <typename Use>
uint32_t PackRootsText(uint8_t* text, uint32_t size, Use&& use) {
    uint32_t pos = 0;
    uint32_t packed = 0;
    while (pos < size && !IsDigit(text[pos])) ++pos;
    while (pos < size) {
        RootsLine line;
        line.numbered = IsDigit(text[pos]);
        if (!line.numbered)
            RefuseDataFile(kWhere, kLineDirectoryNumber, "a line does not begin with a directory number");
        line.directory = ReadNumber(text, size, &pos);
        SkipBlanks(text, size, &pos);
        if (pos < size && IsDigit(text[pos])) {
            line.hasParent = true;
            line.parent = ReadNumber(text, size, &pos);
            SkipBlanks(text, size, &pos);
        }
        uint32_t start = pos;
        while (pos < size && text[pos] > ' ') ++pos;
        line.stepOffset = packed;
        line.stepLength = pos - start;
        std::memmove(text + packed, text + start, line.stepLength);
        text[packed + line.stepLength] = 0;
        packed += line.stepLength + 1;
        while (pos < size && text[pos] != '\n') ++pos;
        while (pos < size && text[pos] < '0') ++pos;
        use(line, reinterpret_cast<const char*>(text + line.stepOffset));
    }
    return packed;
}

// A NUL-terminated string at an offset of a text, or null when the offset or
// the string lies outside the text.
const char* StepAt(const char* text, uint32_t size, uint32_t offset) {
    if (text == nullptr || offset >= size) return nullptr;
    const void* end = std::memchr(text + offset, 0, size - offset);
    return end != nullptr ? text + offset : nullptr;
}

void LinkDir(FileCacheEntry** at, FileCacheEntry* e) {
    e->dirNext = *at;
    e->dirBack = at;
    if (*at != nullptr) (*at)->dirBack = &e->dirNext;
    *at = e;
}

void UnlinkDir(FileCacheEntry* e) {
    *e->dirBack = e->dirNext;
    if (e->dirNext != nullptr) e->dirNext->dirBack = e->dirBack;
}

void LinkGlobal(FileCacheEntry** at, FileCacheEntry* e) {
    e->next = *at;
    e->back = at;
    if (*at != nullptr) (*at)->back = &e->next;
    *at = e;
}

void UnlinkGlobal(FileCacheEntry* e) {
    *e->back = e->next;
    if (e->next != nullptr) e->next->back = e->back;
}

}  // namespace

FileManager g_FileManager;

void InitFileManModule() {
    g_FileManager = FileManager{};
    g_FileManager.previousHandler = SetAllocFailureHandler(&FileManager::OutOfMemory);
}

void DoneFileManModule() { SetAllocFailureHandler(g_FileManager.previousHandler); }

// --- Start ------------------------------------------------------------------------

bool FileManager::Init() {
    definitionsRead = 0;
    FindRoots();
    for (uint16_t file : kDefinitionFiles) {
        delete LoadRootsFile(file);
        ++definitionsRead;
    }
    return true;
}

void FileManager::FindRoots() {
    // Started again (the install program does after a copy): the old texts go.
    ::operator delete(rootsText);
    ::operator delete(rootsFileText);
    rootsFileText = nullptr;
    rootsFileSize = 0;
    rootsText = static_cast<char*>(::operator new(kRootsTextBytes));
    if (rootsText == nullptr) FatalLine(kWhere, kLineNoMemory);
    std::memset(rootsText, 0, kRootsTextBytes);
    rootsText[kRootTextOffsets[0]] = '.';
    lastBuilt = kNoDirectory;
    FindCd(rootsText + kRootTextOffsets[2]);
    for (int r = 0; r < kSearchRoots; ++r) {
        dirs[r].definitionFile = kSearchRootDefinition;
        dirs[r].parent = kNoDirectory;
        dirs[r].nameOffset = static_cast<uint8_t>(kRootTextOffsets[r]);
    }

    ++locatingCount;
    uint16_t roots = kNoFile;
    for (int r = 0; r < kSearchRoots && roots == kNoFile; ++r) {
        uint16_t file = static_cast<uint16_t>((r << 8) | kRootsFileIndex);
        if ((r == 0 || rootsText[kRootTextOffsets[r]] != 0) && Exists(file)) roots = file;
    }
    if (roots == kNoFile) FatalMessage(kWhere, fatal_text::kNoRootsDir);
    rootsFile = roots;
    // A copy cached by path building was packed without defining anything:
    // started again, the file is read afresh.
    FlushDirectory(dirs[roots >> 8]);
    FileBlock* block = LoadRootsFile(roots);
    --locatingCount;

    // The parsed text stays for the whole run, out of the cache's reach.
    rootsFileText = reinterpret_cast<char*>(block->data);
    rootsFileSize = block->Size();
    block->entry->data = nullptr;
    block->data = nullptr;
    delete block;
    for (int r = 1; r < kSearchRoots; ++r)
        if (dirs[r].definitionFile == kSearchRootDefinition && rootsText[kRootTextOffsets[r]] == 0)
            dirs[r].definitionFile = kUndefined;
    lastBuilt = kNoDirectory;
}

FileBlock* FileManager::LoadRootsFile(uint16_t fileNumber) {
    auto* block = new FileBlock(fileNumber, &FileManager::ParseRootsFile);
    if (block == nullptr) FatalLine(kWhere, kLineNoMemory);
    return block;
}

// The load parser of ROOTS.DIR and the definition files: packs the steps and
// defines every directory of the file.
void FileManager::ParseRootsFile(uint8_t** data, uint32_t* size) {
    FileManager& fm = g_FileManager;
    *size = PackRootsText(*data, *size, [&](const RootsLine& line, const char* step) {
        const uint32_t n = line.directory;
        if (n > 255) RefuseDataFile(kWhere, kLineDirectoryNumber, Formatted("directory %u is above 255", n));
        if (line.hasParent && line.parent > 255)
            RefuseDataFile(kWhere, kLineParentNumber,
                           Formatted("directory %u has the parent %u, above 255", n, line.parent));
        bool base = !line.hasParent || line.parent == n;
        if (base && n > 16)
            RefuseDataFile(kWhere, kLineBaseNumber, Formatted("directory %u has no parent and is above 16", n));
        if (!base) {
            if (fm.dirs[line.parent].definitionFile == kUndefined) fm.UndefinedParent(n, line.parent);
            if (line.stepLength == 0 || step[0] == '\\' || (line.stepLength > 1 && step[1] == ':'))
                RefuseDataFile(kWhere, kLineBadStep,
                               Formatted("the path step of directory %u begins with a backslash or a drive", n));
            // A directory defined again must not become its own ancestor:
            // path building would never reach a base directory.
            uint32_t p = line.parent;
            for (int k = 0; p != kNoDirectory && k < kMaxDirectories; ++k, p = fm.dirs[p].parent)
                if (p == n) RefuseDataFile(kWhere, kLineParentCycle, Formatted("directory %u descends from itself", n));
        }
        bool dot = std::strcmp(step, ".") == 0;
        if (!dot && line.stepOffset >= kDotStep)
            RefuseDataFile(kWhere, kLineStepsTooLong, "its path steps take more than 255 characters");
        DirEntry& d = fm.dirs[line.directory];
        d.definitionFile = fm.currentFile;
        d.nameOffset = dot ? kDotStep : static_cast<uint8_t>(line.stepOffset);
        d.parent = base ? kNoDirectory : static_cast<uint8_t>(line.parent);
    });
    fm.lastBuilt = kNoDirectory;  // a path in the buffer may name an old definition
}

// The same packing when a definition file is loaded again for path building;
// the directory table is left alone.
void FileManager::ParseNameList(uint8_t** data, uint32_t* size) {
    *size = PackRootsText(*data, *size, [](const RootsLine&, const char*) {});
}

// DIR.DIR: the names become 16-byte slots, in place from the front. Each
// name with the white space after it must take 16 bytes of the text, or
// its slot would overwrite names not yet read.
void FileManager::ParseDirDir(uint8_t** data, uint32_t* size) {
    uint8_t* text = *data;
    if (*size > kPathNameBytes && text[kPathNameBytes] == 0) return;  // already in slots
    uint32_t pos = 0;
    uint32_t count = 0;
    SkipBlanks(text, *size, &pos);
    while (pos < *size) {
        uint32_t start = pos;
        while (pos < *size && text[pos] > ' ') ++pos;
        uint32_t length = pos - start;
        SkipBlanks(text, *size, &pos);
        uint32_t slot = count * DirList::kSlotBytes;
        if (length > DirList::kSlotBytes)
            RefuseDataFile(kWhere, kLineBadDirDir, Formatted("name %u is longer than 16 characters", count));
        if (slot + DirList::kSlotBytes > pos)
            RefuseDataFile(kWhere, kLineBadDirDir,
                           Formatted("its names do not stand in columns of 16 characters (name %u)", count));
        std::memmove(text + slot, text + start, length);
        std::memset(text + slot + length, 0, DirList::kSlotBytes - length);
        ++count;
    }
    *size = count * DirList::kSlotBytes;
}

// --- Paths -------------------------------------------------------------------------

void FileManager::BuildDirPath(uint8_t directory, int endOffset) { BuildPathFrom(directory, endOffset, 0, false); }

// Writes `length` characters of `text`, and a backslash when asked, so that
// they end at `endOffset`; the path starts there.
bool FileManager::PlacePath(uint8_t directory, const char* text, int length, bool backslash, int endOffset,
                            bool quiet) {
    int total = length + (backslash ? 1 : 0);
    if (total > endOffset) return NoPath(directory, kLinePathTooLong, quiet);
    pathStart = endOffset - total;
    std::memcpy(path + pathStart, text, static_cast<size_t>(length));
    if (backslash) path[endOffset - 1] = '\\';
    return true;
}

// A directory path that cannot be built is fatal, and the report names
// the file that defines the directory (directory numbers in decimal, as
// those files write them). Building the name of a file for a report
// (quiet), there is just no path.
bool FileManager::NoPath(uint8_t directory, int line, bool quiet) {
    if (quiet) return false;
    const uint16_t definition = dirs[directory].definitionFile;
    if (definition == kUndefined && namingFile != kNoFile)
        FatalLine(kWhere, line,
                  Formatted("Data file %s names a file of directory %d, which no directory file defines: it is damaged",
                            NameForReport(namingFile).c_str(), directory));
    if (definition == kUndefined) FatalLine(kWhere, line, UndefinedDirectoryLine(directory));
    if (definition == kSearchRootDefinition) FatalLine(kWhere, line);
    const char* what = line == kLineStepOutsideText ? "the path step of directory %d lies outside it"
                       : line == kLineStepTooLong   ? "the path step of directory %d is longer than 18 characters"
                       : line == kLineParentCycle   ? "directory %d descends from itself"
                                                    : "the path of directory %d is longer than 70 characters";
    RefuseDataFile(kWhere, line, definition, Formatted(what, directory));
}

bool FileManager::BuildPathFrom(uint8_t directory, int endOffset, int depth, bool quiet) {
    if (depth >= kMaxDirectories) return NoPath(directory, kLineParentCycle, quiet);
    if (endOffset < 0) return NoPath(directory, kLinePathTooLong, quiet);
    if (directory == lastBuilt) {
        int length = pathEnd - pathStart;
        if (length > endOffset) return NoPath(directory, kLinePathTooLong, quiet);
        std::memmove(path + endOffset - length, path + pathStart, static_cast<size_t>(length));
        pathStart = endOffset - length;
        pathEnd = endOffset;
        return true;
    }
    const DirEntry& d = dirs[directory];
    if (d.definitionFile == kUndefined) return NoPath(directory, kLineUndefinedDirectory, quiet);
    if (d.parent == kNoDirectory) {
        pathStart = endOffset;
        if (d.nameOffset != kDotStep) {
            bool root = d.definitionFile == kSearchRootDefinition;
            const char* step = root ? StepAt(rootsText, kRootsTextBytes, d.nameOffset)
                                    : StepAt(rootsFileText, rootsFileSize, d.nameOffset);
            if (step == nullptr) return NoPath(directory, kLineStepOutsideText, quiet);
            int length = static_cast<int>(std::strlen(step));
            if (length > 0) {
                char last = step[length - 1];
                if (!PlacePath(directory, step, length, last != '\\' && last != ':', endOffset, quiet))
                    return false;
            }
        }
    } else if (d.nameOffset == kDotStep) {
        if (!BuildPathFrom(d.parent, endOffset, depth + 1, quiet)) return false;
    } else {
        // The step is copied out: building the parent's path may load other
        // definition files and so free the cached one. A quiet build takes
        // the definition only from the cache.
        if (quiet && !IsCached(d.definitionFile, 0)) return false;
        char step[kMaxStepBytes];
        int length = 0;
        {
            FileBlock definition(d.definitionFile, &FileManager::ParseNameList);
            const char* text = StepAt(reinterpret_cast<const char*>(definition.Data()), definition.Size(),
                                      d.nameOffset);
            if (text == nullptr) return NoPath(directory, kLineStepOutsideText, quiet);
            length = static_cast<int>(std::strlen(text));
            if (length + 1 >= kMaxStepBytes) return NoPath(directory, kLineStepTooLong, quiet);
            std::memcpy(step, text, static_cast<size_t>(length));
        }
        if (!BuildPathFrom(d.parent, endOffset - (length + 1), depth + 1, quiet)) return false;
        std::memcpy(path + endOffset - (length + 1), step, static_cast<size_t>(length));
        path[endOffset - 1] = '\\';
    }
    pathEnd = endOffset;
    lastBuilt = directory;
    return true;
}

FileBlock* FileManager::LoadDirDir(uint8_t directory) {
    BuildDirPath(directory, kNameOffset);
    if (locatingCount != 0) {
        auto* block = new FileBlock;
        if (block == nullptr) FatalLine(kWhere, kLineNoMemory);
        block->FromData(g_builtInNames[0]);
        return block;
    }
    // The DIR.DIR's own path comes from the built-in list.
    ++locatingCount;
    auto* block = new FileBlock(static_cast<uint16_t>(directory << 8), &FileManager::ParseDirDir, kDirDirLimit);
    --locatingCount;
    if (block == nullptr) FatalLine(kWhere, kLineNoMemory);
    return block;
}

const char* FileManager::PathOf(uint16_t fileNumber) {
    // Held while the slot is looked up: a number beyond the list ends in a
    // fatal report, and a harness that carries on after one (the tests)
    // found the list still held, "asked for at a second place while open".
    const std::unique_ptr<FileBlock> names(LoadDirDir(static_cast<uint8_t>(fileNumber >> 8)));
    currentFile = fileNumber;
    uint32_t index = fileNumber & 0xFF;
    uint32_t slots = names->entry != nullptr ? names->Size() / DirList::kSlotBytes : kBuiltInSlots;
    if (index >= slots) {
        if (names->entry == nullptr) FatalLine(kWhere, kLineIndexBeyondDirDir);
        const auto dirDir = static_cast<uint16_t>(fileNumber & 0xFF00);
        // A number read from a data file may be the fault as well as the list.
        if (namingFile != kNoFile)
            FatalLine(kWhere, kLineIndexBeyondDirDir,
                      Formatted("Data file %s names file %04X, which %s does not list: one of them is damaged",
                                NameForReport(namingFile).c_str(), fileNumber, NameForReport(dirDir).c_str()));
        RefuseDataFile(kWhere, kLineIndexBeyondDirDir, dirDir,
                       Formatted("it lists %u file%s, and file %04X is asked for", slots, slots == 1 ? "" : "s",
                                 fileNumber));
    }
    std::memcpy(path + kNameOffset, names->Data() + index * DirList::kSlotBytes, kPathNameBytes);
    path[kNameOffset + kPathNameBytes] = 0;
    if (traceStream != nullptr)
        std::fprintf(traceStream, "%d\t%s\n", static_cast<int>(g_FrameTimer.totalTicks), PathPointer());
    return PathPointer();
}

// --- Names for reports ------------------------------------------------------------------

std::string FileManager::NameForReport(uint16_t fileNumber) {
    const auto directory = static_cast<uint8_t>(fileNumber >> 8);
    const uint32_t index = fileNumber & 0xFF;
    std::string name;
    if (index == 0) {
        name = "DIR.DIR";
    } else if (locatingCount != 0 && index < kBuiltInSlots) {
        name = reinterpret_cast<const char*>(g_builtInNames[index]);
    } else {
        for (FileCacheEntry* chain : {dirs[directory].cachedChain, dirs[directory].openChain})
            for (FileCacheEntry* e = chain; e != nullptr && name.empty(); e = e->dirNext)
                if (e->fileNumber == (fileNumber & 0xFF00) && e->offset == 0 && e->data != nullptr &&
                    e->size >= (index + 1) * DirList::kSlotBytes)
                    name.assign(reinterpret_cast<const char*>(e->data + index * DirList::kSlotBytes),
                                strnlen(reinterpret_cast<const char*>(e->data + index * DirList::kSlotBytes),
                                        kPathNameBytes));
        if (name.empty() && index < kBuiltInSlots && directory < kSearchRoots)
            name = reinterpret_cast<const char*>(g_builtInNames[index]);
    }
    // The path buffer may be left half-built: no directory's path is in it.
    lastBuilt = kNoDirectory;
    std::string where;
    if (directory != kScratchDirectory && BuildPathFrom(directory, kNameOffset, 0, true))
        where.assign(path + pathStart, path + pathEnd);
    lastBuilt = kNoDirectory;
    where = PathForReport(where);
    std::string number = Formatted("%04X", fileNumber);
    return name.empty() ? number : where + name + " (" + number + ")";
}

std::string PathForReport(std::string path) {
    // The "." steps (the current directory, a directory that is its
    // parent) say nothing.
    while (path.rfind(".\\", 0) == 0) path.erase(0, 2);
    for (size_t at = path.find("\\.\\"); at != std::string::npos; at = path.find("\\.\\", at)) path.erase(at, 2);
    return path;
}

// "A", "A and B", "A, B and C".
std::string FileManager::FileListForReport(const std::vector<uint16_t>& files) {
    std::string list;
    for (size_t i = 0; i < files.size(); ++i)
        list += (i == 0 ? "" : i + 1 < files.size() ? ", " : " and ") + NameForReport(files[i]);
    return list;
}

// Only the files read so far can define it: in the start, ROOTS.DIR alone
// defines the folder of the definition files.
std::string FileManager::UndefinedDirectoryLine(uint8_t directory) {
    const size_t read = std::min<size_t>(definitionsRead, std::size(kDefinitionFiles));
    if (read == 0) return DamagedFileLine(rootsFile, Formatted("it does not define directory %d", directory));
    std::vector<uint16_t> files{rootsFile};
    files.insert(files.end(), kDefinitionFiles, kDefinitionFiles + read);
    return Formatted("Directory %d is defined in none of %s: one of them is damaged", directory,
                     FileListForReport(files).c_str());
}

// A directory file's parent that the files read before it do not define:
// the fault may lie in any of them, or in its own line.
void FileManager::UndefinedParent(uint32_t directory, uint32_t parent) {
    const uint16_t file = currentFile;
    if (file == rootsFile)
        RefuseDataFile(kWhere, kLineParentUndefined,
                       Formatted("directory %u has the parent %u, which is not defined before it", directory, parent));
    std::vector<uint16_t> before{rootsFile};
    for (uint16_t f : kDefinitionFiles) {
        if (f == file) break;
        before.push_back(f);
    }
    const std::string which = before.size() == 1 ? NameForReport(before[0]) + " does not define"
                                                 : "none of " + FileListForReport(before) + " defines";
    FatalLine(kWhere, kLineParentUndefined,
              Formatted("Directory %u of %s has the parent %u, which %s: one of these files is damaged", directory,
                        NameForReport(file).c_str(), parent, which.c_str()));
}

// The definition files of its folder and the folders above it, and the
// DIR.DIR that names it, so that a damaged one is named when a path or a
// name it gave leads nowhere.
std::string FileManager::MissingFileLine(uint16_t fileNumber) {
    std::vector<uint16_t> sources;
    auto add = [&sources](uint16_t file) {
        if (file != kUndefined && file != kSearchRootDefinition &&
            std::find(sources.begin(), sources.end(), file) == sources.end())
            sources.push_back(file);
    };
    if ((fileNumber & 0xFF) != 0) add(static_cast<uint16_t>(fileNumber & 0xFF00));
    uint8_t d = static_cast<uint8_t>(fileNumber >> 8);
    for (int n = 0; n < kMaxDirectories && dirs[d].definitionFile != kUndefined; ++n) {
        add(dirs[d].definitionFile);
        if (dirs[d].parent == kNoDirectory) break;
        d = dirs[d].parent;
    }
    if (sources.empty()) return {};
    return Formatted("Its path%s from %s: it is missing, or %s damaged",
                     (fileNumber & 0xFF) != 0 ? " and name come" : " comes", FileListForReport(sources).c_str(),
                     sources.size() == 1 ? "that file is" : "one of them is");
}

DataFileInHand::DataFileInHand(uint16_t fileNumber, bool namesFiles)
    : previous_(g_FileManager.fileInHand), previousNaming_(g_FileManager.namingFile) {
    g_FileManager.fileInHand = fileNumber;
    g_FileManager.namingFile = namesFiles ? fileNumber : kNoFile;
}

DataFileInHand::~DataFileInHand() {
    g_FileManager.fileInHand = previous_;
    g_FileManager.namingFile = previousNaming_;
}

std::string DamagedFileLine(uint16_t fileNumber, const std::string& what) {
    if (fileNumber == kNoFile) return "A data file is damaged: " + what;
    return "Data file " + g_FileManager.NameForReport(fileNumber) + " is damaged: " + what;
}

void RefuseDataFile(const char* location, int line, uint16_t fileNumber, const std::string& what) {
    FatalLine(location, line, DamagedFileLine(fileNumber, what));
}

void RefuseDataFile(const char* location, int line, const std::string& what) {
    RefuseDataFile(location, line, g_FileManager.fileInHand, what);
}

void RefuseFileInHand(const char* location, int line, const std::string& what) {
    if (g_FileManager.fileInHand == kNoFile) FatalLine(location, line);
    RefuseDataFile(location, line, what);
}

// A file asked for at a second place while a block holds it at another:
// the file being read that asked is named as the damaged one, else the
// file itself.
namespace {
[[noreturn]] void RefuseHeldTwice(uint16_t fileNumber) {
    const std::string what = g_FileManager.NameForReport(fileNumber) + " is asked for at a second place while open";
    if (g_FileManager.fileInHand != kNoFile && g_FileManager.fileInHand != fileNumber)
        RefuseDataFile(kWhere, kLineHeldTwice, "it reads " + what);
    FatalLine(kWhere, kLineHeldTwice, "Data file " + what);
}
}  // namespace

uint8_t FileManager::BaseRoot(uint8_t directory) const {
    for (int n = 0; n < kMaxDirectories; ++n) {
        const DirEntry& d = dirs[directory];
        if (d.definitionFile == kUndefined) return kNoDirectory;
        if (d.parent == kNoDirectory) return directory;
        directory = d.parent;
    }
    FatalLine(kWhere, kLineParentCycle);
}

// --- Thin file operations -------------------------------------------------------------

std::FILE* FileManager::OpenRead(uint16_t fileNumber) {
    return platform::TheMachine().Dos().Open(PathOf(fileNumber), "rb");
}

std::FILE* FileManager::OpenReadOrFail(uint16_t fileNumber) {
    std::FILE* stream = OpenRead(fileNumber);
    if (stream == nullptr) {
        const std::string missing =
            Formatted(fatal_text::kFileMissing, static_cast<unsigned>(fileNumber), PathPointer());
        // A number read from a data file may be the fault.
        if (namingFile != kNoFile)
            FatalMessageAbout(kWhere, missing.c_str(),
                              "Data file " + NameForReport(namingFile) +
                                  " names it: it is missing, or that file is damaged");
        // An empty entry of its DIR.DIR (one in slot form) names no file.
        if ((fileNumber & 0xFF) != 0 && path[kNameOffset] == 0)
            FatalMessageAbout(kWhere, missing.c_str(),
                              DamagedFileLine(static_cast<uint16_t>(fileNumber & 0xFF00),
                                              Formatted("its entry for file %04X is empty", fileNumber)));
        const std::string sources = MissingFileLine(fileNumber);
        if (sources.empty()) FatalMessage(kWhere, "%s", missing.c_str());
        FatalMessageAbout(kWhere, missing.c_str(), sources);
    }
    return stream;
}

bool FileManager::Exists(uint16_t fileNumber) {
    std::FILE* stream = OpenRead(fileNumber);
    Close(stream);
    return stream != nullptr;
}

bool FileManager::Names(uint16_t fileNumber) {
    const auto directory = static_cast<uint8_t>(fileNumber >> 8);
    if (dirs[directory].definitionFile == kUndefined) return false;
    FileBlock* names = LoadDirDir(directory);
    const uint32_t index = fileNumber & 0xFF;
    const uint32_t slots = names->entry != nullptr ? names->Size() / DirList::kSlotBytes : kBuiltInSlots;
    const bool listed = index < slots && names->Data()[index * DirList::kSlotBytes] != 0;
    delete names;
    return listed && Exists(fileNumber);
}

uint32_t FileManager::FileSize(std::FILE* stream) {
    long at = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long size = std::ftell(stream);
    std::fseek(stream, at, SEEK_SET);
    return static_cast<uint32_t>(std::clamp<long>(size, 0, 0xFFFFFFFF));
}

uint32_t FileManager::Seek(std::FILE* stream, uint32_t offset) {
    std::fseek(stream, static_cast<long>(offset), SEEK_SET);
    return static_cast<uint32_t>(std::ftell(stream));
}

uint32_t FileManager::Read(std::FILE* stream, void* buffer, uint32_t length) {
    return static_cast<uint32_t>(std::fread(buffer, 1, length, stream));
}

void FileManager::Close(std::FILE* stream) {
    if (stream != nullptr) std::fclose(stream);
}

// --- File blocks ------------------------------------------------------------------------

namespace {

// A whole file larger than all of the program's memory could never be held:
// it is refused by its name as damaged, where the allocation would end in
// the memory report that blames the memory setting.
void RefuseBeyondMemory(uint16_t fileNumber, std::FILE* stream) {
    const long at = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    const long long size = std::ftell(stream);
    std::fseek(stream, at, SEEK_SET);
    const long long most = static_cast<long long>(std::min<std::size_t>(platform::HeapLimit(), kWholeFileLimit));
    if (size > most)
        RefuseDataFile(kWhere, kLineNoMemory, fileNumber,
                       Formatted("it is %lld bytes, more than the program can hold", size));
}

}  // namespace

FileBlock::FileBlock(uint16_t fileNumber, LoadParser parser, uint32_t maxLength, uint32_t offset) {
    FileManager& fm = g_FileManager;
    const uint8_t directory = static_cast<uint8_t>(fileNumber >> 8);
    data = fm.FindCached(fileNumber, offset, this);
    // A cached scratch buffer smaller than this request is not handed out.
    if (data != nullptr && directory == kScratchDirectory && entry->size < maxLength) {
        ::operator delete(data);
        entry->data = data = nullptr;
    }
    if (data != nullptr) return;

    DirEntry& dir = fm.dirs[directory];
    std::FILE* stream = nullptr;
    uint32_t available = 0;  // bytes of this piece that lie in the file
    if (directory == kScratchDirectory) {
        entry->size = maxLength;
    } else if (fileNumber == dir.pieceFile) {
        stream = dir.pieceStream;
        if (maxLength >= dir.pieceSize || maxLength == DefaultLoadLength) RefuseBeyondMemory(fileNumber, stream);
        if (maxLength >= dir.pieceSize) {
            // The whole file, even while it is open for pieces: never a
            // buffer of the asked length for a file that is shorter.
            entry->size = available = dir.pieceSize;
            FileManager::Seek(stream, 0);
        } else {
            if (offset > dir.pieceSize)
                RefuseDataFile(kWhere, kLinePieceBeyondEnd, fileNumber, PastItsEnd(offset, dir.pieceSize));
            entry->size = maxLength;
            FileManager::Seek(stream, offset);
            dir.pieceNext = offset + maxLength;
            available = std::min(maxLength, dir.pieceSize - offset);
        }
    } else {
        stream = fm.OpenReadOrFail(fileNumber);
        fm.fileOpenedThisFrame = 1;
        uint32_t fileSize = FileManager::FileSize(stream);
        if (maxLength >= fileSize || maxLength == DefaultLoadLength) RefuseBeyondMemory(fileNumber, stream);
        entry->size = available = fileSize;
        if (maxLength < fileSize) {
            if (dir.pieceFile != kNoFile) FileManager::Close(dir.pieceStream);
            dir.pieceFile = fileNumber;
            dir.pieceStream = stream;
            dir.pieceSize = fileSize;
            dir.pieceNext = offset + maxLength;
            if (offset > fileSize)
                RefuseDataFile(kWhere, kLinePieceBeyondEnd, fileNumber, PastItsEnd(offset, fileSize));
            entry->size = maxLength;
            if (offset != 0) FileManager::Seek(stream, offset);
            available = std::min(maxLength, fileSize - offset);
        }
    }

    auto* buffer = static_cast<uint8_t*>(::operator new(entry->size));
    if (buffer == nullptr) FatalLine(kWhere, kLineNoMemory);
    entry->data = buffer;  // owned by the entry from here on, whatever happens next
    if (stream != nullptr) {
        if (FileManager::Read(stream, buffer, available) != available)
            RefuseDataFile(kWhere, kLineShortRead, fileNumber, "it could not be read to its end");
        // A piece that ends past the end of the file is filled up with zeros.
        std::memset(buffer + available, 0, entry->size - available);
        if (stream != dir.pieceStream) FileManager::Close(stream);
    }
    uint32_t size = entry->size;
    uint8_t* parsed = buffer;
    if (parser != nullptr) {
        DataFileInHand inHand(fileNumber);
        parser(&parsed, &size);
        if (parsed != buffer) ::operator delete(buffer);
    }
    entry->size = size;
    entry->data = data = parsed;
}

FileBlock::~FileBlock() { Release(); }

void FileBlock::Release() {
    if (entry != nullptr) g_FileManager.ReleaseEntry(entry);
    entry = nullptr;
    data = nullptr;
}

void FileBlock::FromData(uint8_t* bytes) {
    Release();
    data = bytes;
}

void FileBlock::TakeOver(FileBlock* other) {
    Release();
    entry = other->entry;
    data = other->data;
    other->entry = nullptr;
    other->data = nullptr;
    delete other;
}

// --- The cache ------------------------------------------------------------------------------

bool FileManager::IsCached(uint16_t fileNumber, uint32_t offset) const {
    for (FileCacheEntry* e = dirs[fileNumber >> 8].cachedChain; e != nullptr; e = e->dirNext)
        if (e->fileNumber == fileNumber && e->offset == offset) return true;
    return false;
}

bool FileManager::IsHeld(uint16_t fileNumber) const {
    for (FileCacheEntry* e = dirs[fileNumber >> 8].openChain; e != nullptr; e = e->dirNext)
        if (e->fileNumber == fileNumber) return true;
    return false;
}

uint8_t* FileManager::FindCached(uint16_t fileNumber, uint32_t offset, FileBlock* block) {
    DirEntry& dir = dirs[fileNumber >> 8];
    int32_t carried = -1;
    for (FileCacheEntry* e = dir.cachedChain; e != nullptr; e = e->dirNext) {
        if (e->fileNumber != fileNumber) continue;
        if (e->offset != offset) {
            carried = e->carried;
            continue;
        }
        UnlinkDir(e);
        UnlinkGlobal(e);
        LinkDir(&dir.openChain, e);
        LinkGlobal(&inUseList, e);
        block->entry = e;
        return e->data;
    }
    for (FileCacheEntry* e = dir.openChain; e != nullptr; e = e->dirNext)
        if (e->fileNumber == fileNumber) RefuseHeldTwice(fileNumber);
    cacheUpdate = 1;
    auto* e = new FileCacheEntry;
    if (e == nullptr) FatalLine(kWhere, kLineNoMemory);
    e->fileNumber = fileNumber;
    e->offset = offset;
    e->carried = carried;
    LinkDir(&dir.openChain, e);
    LinkGlobal(&inUseList, e);
    cacheUpdate = 0;
    block->entry = e;
    return nullptr;
}

void FileManager::ReleaseEntry(FileCacheEntry* e) {
    UnlinkDir(e);
    UnlinkGlobal(e);
    if (e->data == nullptr) {
        delete e;
        return;
    }
    FileCacheEntry** at = &dirs[e->fileNumber >> 8].cachedChain;
    while (*at != nullptr && (*at)->fileNumber <= e->fileNumber) at = &(*at)->dirNext;
    LinkDir(at, e);
    at = &releasedList;
    while (*at != nullptr && uint64_t{(*at)->size} <= uint64_t{e->size} + kReleasedTolerance) at = &(*at)->next;
    LinkGlobal(at, e);
}

void FileManager::FreeEntry(FileCacheEntry* e) {
    UnlinkDir(e);
    UnlinkGlobal(e);
    ::operator delete(e->data);
    delete e;
}

bool FileManager::FreeMemory(std::size_t size) {
    for (FileCacheEntry* e = releasedList; e != nullptr; e = e->next) {
        if (e->size >= size) {
            FreeEntry(e);
            return true;
        }
    }
    WorldCaches& world = TheWorldCaches();
    if ((releasedList == nullptr || cacheUpdate != 0) && world.PurgeLandscape(true)) return true;
    if (releasedList == nullptr) {
        world.FreeShapes();
        if (releasedList == nullptr) world.FreeImageMaps();
    }
    if (cacheUpdate == 0 && releasedList != nullptr) {
        while (releasedList != nullptr) FreeEntry(releasedList);
        return true;
    }
    return false;
}

bool FileManager::OutOfMemory(std::size_t size) {
    FileManager& fm = g_FileManager;
    if (fm.previousHandler != nullptr && fm.previousHandler(size)) return true;
    if (fm.FreeMemory(size)) return true;
    if (!fm.memoryFailureFatal) return false;
    MemoryReport(size);
}

void FileManager::MemoryReport(std::size_t size) {
    platform::TellHeapSpent();
    FatalMessage(kWhere, fatal_text::kMemoryRequest, static_cast<long long>(size),
                 static_cast<long long>(size >> 20), static_cast<int>((size >> 10) & 1023),
                 static_cast<int>(size & 1023));
}

void FileManager::FlushDirectory(DirEntry& directory) {
    while (directory.cachedChain != nullptr) FreeEntry(directory.cachedChain);
}

// --- Directory listings -------------------------------------------------------------------

DirList::DirList(uint16_t number, const char* pattern) {
    FileManager& fm = g_FileManager;
    fm.BuildDirPath(static_cast<uint8_t>(number >> 8), FileManager::kNameOffset);
    fm.path[FileManager::kNameOffset] = 0;
    Scan(fm.PathPointer(), fm.pathEnd - fm.pathStart, pattern);
    fileNumber = number;
}

void DirList::ListAll(uint16_t number) {
    Free();
    FileManager& fm = g_FileManager;
    fm.BuildDirPath(static_cast<uint8_t>(number >> 8), FileManager::kNameOffset);
    fm.path[FileManager::kNameOffset] = 0;
    Scan(fm.PathPointer(), fm.pathEnd - fm.pathStart, "*.*");
    fileNumber = number;
}

void DirList::ListPath(const char* directoryPath, const char* pattern) {
    Free();
    Scan(directoryPath, static_cast<int>(std::strlen(directoryPath)), pattern);
    fileNumber = -1;
}

void DirList::Scan(const char* directoryPath, int pathLength, const char* patternText) {
    // Slot 0 and the room after the directory part hold 15 characters.
    if (std::strlen(patternText) > kMaxPattern) FatalLine(kWhere, kLinePatternTooLong);
    searchPath = new char[static_cast<size_t>(pathLength) + kNameRoom];
    if (searchPath == nullptr) FatalLine(kWhere, kLineNoMemory);
    std::memcpy(searchPath, directoryPath, static_cast<size_t>(pathLength));
    if (pathLength > 0 && searchPath[pathLength - 1] != '\\') searchPath[pathLength++] = '\\';
    directoryLength = pathLength;
    std::strcpy(searchPath + pathLength, patternText);

    auto* scratch = new char[kMaxSlots][DirList::kSlotBytes];
    if (scratch == nullptr) FatalLine(kWhere, kLineNoMemory);
    std::memset(scratch, 0, sizeof(char[kMaxSlots][DirList::kSlotBytes]));
    std::strcpy(scratch[0], patternText);
    int used = 1;
    platform::DosServices& dos = platform::TheMachine().Dos();
    platform::FindData found;
    for (bool more = dos.FindFirst(searchPath, platform::kAttrDirectory, &found); more && used < kMaxSlots;
         more = dos.FindNext(&found)) {
        if ((found.attributes & platform::kAttrDirectory) != 0) continue;
        const char* name = found.name.size() >= DirList::kSlotBytes ? kBadLongName : found.name.c_str();
        std::strncpy(scratch[used++], name, DirList::kSlotBytes - 1);
    }
    slots = new char[used][DirList::kSlotBytes];
    if (slots == nullptr) FatalLine(kWhere, kLineNoMemory);
    std::memcpy(slots, scratch, static_cast<size_t>(used) * DirList::kSlotBytes);
    delete[] scratch;
    ownsSlots = true;
    count = used;
    pattern = slots[0];
}

// The name is cut at a path separator or a drive colon, so that the path
// always names a file of the listed directory, whatever a user typed.
const char* DirList::PathOf(const char* name) {
    char* out = searchPath + directoryLength;
    int n = 0;
    while (n < kMaxPattern && name[n] != 0 && name[n] != '\\' && name[n] != '/' && name[n] != ':') {
        out[n] = name[n];
        ++n;
    }
    out[n] = 0;
    return searchPath;
}

bool DirList::DeleteFile(const char* name) {
    return platform::TheMachine().Dos().Remove(PathOf(name));
}

bool DirList::DeleteEntry(int slot) { return slot > 0 && slot < count && DeleteFile(slots[slot]); }

void DirList::Free() {
    if (ownsSlots) delete[] slots;
    delete[] searchPath;
    slots = nullptr;
    searchPath = nullptr;
    ownsSlots = false;
    count = 0;
}

DirList::~DirList() { Free(); }
