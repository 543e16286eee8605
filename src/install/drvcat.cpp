// The sound driver files and the driver catalogue.
#include "install/drvcat.h"

#include <cstdio>
#include <cstring>

#include "H/bytes.h"
#include "H/nocase.h"
#include "files/fileman.h"
#include "install/instkit.h"
#include "install/sndprobe.h"
#include "platform/dos.h"
#include "platform/machine.h"

DriverModel g_DriverModel;

namespace {

constexpr uint32_t kVersionOffset = 8;
constexpr uint32_t kLeastVersion = 0x112;
constexpr uint32_t kDescriptionOffset = 186;
constexpr int kSignatureLength = 7;
constexpr int kPieceBytes = 80;            // a read takes at most 79 characters
constexpr int kPathBytes = 128;
constexpr int16_t kNotSet = -2;
constexpr uint32_t kLargestDriver = 0xFFFF * 16;  // what one DOS memory block can hold
constexpr char kConfigSys[] = "C:\\CONFIG.SYS";
constexpr char kAutoexecBat[] = "C:\\AUTOEXEC.BAT";
constexpr char kEndSpecial[] = ".END_SPECIAL_TEXT";

platform::DosServices& Dos() { return platform::TheMachine().Dos(); }

void CopyCut(char* to, const char* from, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && from[n] != 0) {
        to[n] = from[n];
        ++n;
    }
    to[n] = 0;
}

bool StartsWith(const char* line, const char* prefix) { return nocase::Equal(line, prefix, std::strlen(prefix)); }

// --- Driver files -----------------------------------------------------------------------

using bytes::Get32;

// The whole file, or null (no record) when it cannot be read or held. A
// file larger than a driver can be (it is loaded into conventional memory,
// at most FFFFh paragraphs) is damaged: it is named on standard error and
// counted, and not read.
uint8_t* ReadWhole(const char* path, uint32_t size) {
    if (size > kLargestDriver) {
        std::fprintf(stderr, "install: driver file %s is damaged: it is %u bytes, more than a driver can be\n", path,
                     static_cast<unsigned>(size));
        ++g_DriverModel.damagedFiles;
        return nullptr;
    }
    std::FILE* f = Dos().Open(path, "rb");
    if (f == nullptr) return nullptr;
    auto* image = static_cast<uint8_t*>(::operator new(size > 0 ? size : 1));
    bool whole = image != nullptr && std::fread(image, 1, size, f) == size;
    std::fclose(f);
    if (!whole) {
        ::operator delete(image);
        return nullptr;
    }
    return image;
}

// The driver's own description when its header is new enough and within
// the image, else its file name.
void Describe(DriverRecord* r) {
    const uint8_t* p = r->image;
    if (r->imageSize >= kVersionOffset + 4 && Get32(p + kVersionOffset) >= kLeastVersion &&
        r->imageSize > kDescriptionOffset) {
        std::size_t room = r->imageSize - kDescriptionOffset;
        std::size_t n = 0;
        while (n < room && n < static_cast<std::size_t>(kDescriptionLimit) && p[kDescriptionOffset + n] != 0) {
            r->description[n] = static_cast<char>(p[kDescriptionOffset + n]);
            ++n;
        }
        r->description[n] = 0;
    } else {
        std::strcpy(r->description, r->fileName);
    }
}

uint32_t KindOf(const DriverRecord* r) {
    if (r->imageSize < kSignatureLength) return 0;
    const char* p = reinterpret_cast<const char*>(r->image);
    if (nocase::Equal(p, "AIL3MDI", kSignatureLength)) return kMusicKind;
    if (nocase::Equal(p, "AIL3DIG", kSignatureLength)) return kDigitalKind;
    return 0;
}

// --- The catalogue's lines ----------------------------------------------------------------

// The next piece of at most 79 characters, trimmed of trailing characters
// of code 32 or below; false at the end (a last line without a line end is
// not used).
bool ReadLine(std::FILE* f, char* line) {
    int n = 0;
    int c = 0;
    while (n < kPieceBytes - 1 && (c = std::fgetc(f)) != EOF) {
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[n] = 0;
    if (n == 0 || (n < kPieceBytes - 1 && line[n - 1] != '\n')) return false;
    while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') line[--n] = 0;
    return true;
}

DriverEntry* NewEntry(DriverRecord* driver, DriverEntry*** tail) {
    auto* e = KitNew<DriverEntry>();
    e->driver = driver;
    driver->listed = 1;
    e->suggested.port = e->suggested.irq = e->suggested.dma8 = e->suggested.dma16 = kNotSet;
    std::strcpy(e->name, driver->description);
    **tail = e;
    *tail = &e->next;
    return e;
}

DriverEntry* Section(const char* line, DriverEntry*** tail) {
    char name[kPieceBytes];
    const char* end = std::strchr(line + 1, ']');
    std::size_t n = end != nullptr ? static_cast<std::size_t>(end - line - 1) : std::strlen(line + 1);
    std::memcpy(name, line + 1, n);
    name[n] = 0;
    for (DriverRecord* r = g_DriverModel.records; r != nullptr; r = r->next)
        if (nocase::Equal(r->fileName, name)) return NewEntry(r, tail);
    return nullptr;
}

bool StartupFileHolds(const char* file, const char* text) {
    char copy[kPieceBytes];
    CopyCut(copy, text, kPieceBytes - 1);
    return FileContainsText(file, copy);
}

bool BlasterTypeIn(int32_t low, int32_t high) {
    BlasterSettings b;
    return ParseBlaster(&b) && b.type >= low && b.type <= high;
}

void SpecialText(std::FILE* f, DriverEntry* e) {
    char line[kPieceBytes];
    int counter = 0;
    while (ReadLine(f, line)) {
        if (nocase::Equal(line, kEndSpecial) || counter >= kSpecialLimit) break;
        int n = static_cast<int>(std::strlen(line));
        if (n == 0) continue;
        std::memcpy(e->special + counter, line, static_cast<std::size_t>(n));
        counter += n;
        e->special[counter++] = line[n - 1] == '.' ? '\n' : ' ';
    }
    if (counter > 0) --counter;  // the last separator goes
    // At most 900 characters are kept.
    e->special[counter < kSpecialLimit ? counter : kSpecialLimit] = 0;
}

// One keyword line for the current entry; the first of the table that applies.
void Keyword(std::FILE* f, const char* line, DriverEntry* e) {
    const char* argument = std::strchr(line, ' ');
    argument = argument != nullptr ? argument + 1 : "";
    BlasterSettings b;
    if (nocase::Equal(line, ".HIGH_DMA_PAIRS")) {
        e->flags |= kHighDmaPairs;
    } else if (StartsWith(line, ".E ")) {
        if (GetEnvironment(argument) == nullptr) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".C ")) {
        if (!StartupFileHolds(kConfigSys, argument)) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".A ")) {
        if (!StartupFileHolds(kAutoexecBat, argument)) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".NE ")) {
        if (GetEnvironment(argument) != nullptr) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".NC ")) {
        if (StartupFileHolds(kConfigSys, argument)) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".NA ")) {
        if (StartupFileHolds(kAutoexecBat, argument)) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".ND")) {
        e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".T1")) {
        if (!BlasterTypeIn(1, 1) && !BlasterTypeIn(3, 3)) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".T2")) {
        if (!BlasterTypeIn(2, 2) && !BlasterTypeIn(4, 5)) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".T3")) {
        if (!BlasterTypeIn(6, INT32_MAX)) e->flags |= kNotPreselected;
    } else if (StartsWith(line, ".IOB")) {
        if (ParseBlaster(&b)) {
            e->suggested.port = static_cast<int16_t>(b.port);
            e->suggested.irq = static_cast<int16_t>(b.irq);
            e->suggested.dma8 = static_cast<int16_t>(b.dma8);
            e->suggested.dma16 = static_cast<int16_t>(b.dma16);
        }
    } else if (StartsWith(line, ".IOD")) {
        const IoSettings& s = e->suggested;
        if (!GetDriverDefaults(&e->suggested, e->driver) ||
            (s.port == -1 && s.irq == -1 && s.dma8 == -1 && s.dma16 == -1))
            e->flags |= kNoSettings;
    } else if (StartsWith(line, ".ION")) {
        e->flags |= kNoSettings;
    } else if (StartsWith(line, ".IOA")) {
        e->suggested.irq = e->suggested.dma8 = e->suggested.dma16 = -1;
    } else if (StartsWith(line, ".IOL")) {
        e->suggested.dma16 = -1;
    } else if (nocase::Equal(line, ".NAME")) {
        char name[kPieceBytes];
        if (ReadLine(f, name)) CopyCut(e->name, name, kDescriptionLimit);
    } else if (nocase::Equal(line, ".SPECIAL_TEXT")) {
        SpecialText(f, e);
    }
}

// A catalogue is text read whole: something in it, no byte below a blank
// but tab, carriage return and line feed, no read error, and a line end
// after its last line. An empty, cut, zeroed or overwritten catalogue fails
// here instead of reading as one that offers nothing. The stream is rewound.
bool WholeText(std::FILE* f) {
    long count = 0;
    int last = 0;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f), ++count) {
        if (c < ' ' && c != '\t' && c != '\r' && c != '\n') return false;
        last = c;
    }
    bool whole = count > 0 && last == '\n' && std::ferror(f) == 0;
    std::rewind(f);
    return whole;
}

// The number of section lines read.
int ReadCatalogue(std::FILE* f, DriverEntry*** tail) {
    char line[kPieceBytes];
    DriverEntry* current = nullptr;
    int sections = 0;
    while (ReadLine(f, line)) {
        if (line[0] == 0 || line[0] == ';') continue;
        if (line[0] == '[') {
            current = Section(line, tail);
            ++sections;
        } else if (current != nullptr) {
            Keyword(f, line, current);
        }
    }
    return sections;
}

void AutomaticEntries(DriverEntry*** tail) {
    for (DriverRecord* r = g_DriverModel.records; r != nullptr; r = r->next) {
        if (r->listed != 0 || nocase::Equal(r->fileName, "NULL", 4)) continue;
        DriverEntry* e = NewEntry(r, tail);
        e->flags |= kNotPreselected;
        if (!GetDriverDefaults(&e->suggested, r)) e->flags |= kNoSettings;
    }
}

void ReadIni(uint16_t file, DriverIniState* state) {
    char path[kPathBytes];
    CopyCut(path, g_FileManager.PathOf(file), kPathBytes - 1);
    state->found = AIL_API_read_INI(&state->ini, path);
    state->current = nullptr;
}

// A choice found through its settings file takes the file's settings as
// both its suggested and its chosen settings, so that accepting it
// unchanged writes the same file again.
void Take(DriverIniState* state, DriverEntry* e) {
    state->current = e;
    e->suggested = state->ini.io;
    e->chosen = state->ini.io;
}

}  // namespace

void MatchSettingsFiles() {
    DriverModel& m = g_DriverModel;
    for (DriverEntry* e = m.entries; e != nullptr; e = e->next) {
        uint32_t kind = e->driver->kind;
        if ((kind & kMusicKind) != 0) {
            if (m.music.found && nocase::Equal(e->name, m.music.ini.deviceName)) Take(&m.music, e);
        } else if ((kind & kDigitalKind) != 0 && m.digital.found &&
                   nocase::Equal(e->name, m.digital.ini.deviceName)) {
            Take(&m.digital, e);
        }
    }
}

int32_t ListDriverFiles(const char* pattern, DriverRecord*** tail) {
    char directory[kPathBytes];
    CopyCut(directory, pattern, kPathBytes - 1);
    char* slash = std::strrchr(directory, '\\');
    if (slash != nullptr) slash[1] = 0;
    else directory[0] = 0;
    int32_t count = 0;
    platform::FindData found;
    for (bool more = Dos().FindFirst(pattern, 0, &found); more; more = Dos().FindNext(&found)) {
        char path[kPathBytes * 2];
        std::snprintf(path, sizeof path, "%s%s", directory, found.name.c_str());
        uint8_t* image = ReadWhole(path, found.size);
        if (image == nullptr) continue;  // not read whole: no record
        DriverRecord* r = NewDriverRecord(found.name.c_str(), image, found.size);
        **tail = r;
        *tail = &r->next;
        ++count;
    }
    return count;
}

DriverRecord* NewDriverRecord(const char* fileName, uint8_t* image, uint32_t size) {
    auto* r = KitNew<DriverRecord>();
    CopyCut(r->fileName, fileName, kNameBytes - 1);
    for (char* c = r->fileName; *c != 0; ++c) *c = nocase::Upper(*c);
    r->image = image;
    r->imageSize = size;
    Describe(r);
    r->kind = KindOf(r);
    return r;
}

void ReleaseDriverModel() {
    DriverModel& m = g_DriverModel;
    while (m.entries != nullptr) {
        DriverEntry* next = m.entries->next;
        m.entries->~DriverEntry();
        ::operator delete(m.entries);
        m.entries = next;
    }
    while (m.records != nullptr) {
        DriverRecord* next = m.records->next;
        ::operator delete(m.records->image);
        m.records->~DriverRecord();
        ::operator delete(m.records);
        m.records = next;
    }
    m = DriverModel{};
}

bool ReadDriverCatalogue() {
    ReleaseDriverModel();
    DriverModel& m = g_DriverModel;
    DriverRecord** records = &m.records;
    char pattern[kPathBytes];
    CopyCut(pattern, g_FileManager.PathOf(kDigitalPatternFile), kPathBytes - 1);
    m.digitalFiles = ListDriverFiles(pattern, &records);
    CopyCut(pattern, g_FileManager.PathOf(kMusicPatternFile), kPathBytes - 1);
    m.musicFiles = ListDriverFiles(pattern, &records);
    if (m.digitalFiles == 0 && m.musicFiles == 0) return false;

    char path[kPathBytes];
    CopyCut(path, g_FileManager.PathOf(kCatalogueFile), kPathBytes - 1);
    std::FILE* f = Dos().Open(path, "rt");
    if (f == nullptr) return false;
    bool whole = ReadCatalogueStream(f);
    std::fclose(f);
    if (!whole) return false;
    ReadIni(kMdiIniFile, &m.music);
    ReadIni(kDigIniFile, &m.digital);
    MatchSettingsFiles();
    return true;
}

bool ReadCatalogueStream(std::FILE* catalogue) {
    if (!WholeText(catalogue)) return false;
    DriverEntry** entries = &g_DriverModel.entries;
    // Without one section the catalogue names no choice: nothing in it can
    // be used, and its settings files would match nothing.
    if (ReadCatalogue(catalogue, &entries) == 0) return false;
    AutomaticEntries(&entries);
    return true;
}
