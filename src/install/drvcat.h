// The sound configuration's model: the driver files found on disk (one
// DriverRecord each), the driver catalogue that turns them into named
// choices with conditions and suggested I/O settings (one DriverEntry each),
// and the settings files already on disk with the current choice of each
// kind. ReadDriverCatalogue builds it; the configuration's sheets read and
// change it. It is one module singleton, released at exit and when it is
// built again.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/soundkit.h"

using IoSettings = AilIoSettings;

// Driver kinds (a bit set).
inline constexpr uint32_t kDigitalKind = 1;
inline constexpr uint32_t kMusicKind = 2;

// DriverEntry flags.
inline constexpr uint32_t kNotPreselected = 1;
inline constexpr uint32_t kHighDmaPairs = 2;
inline constexpr uint32_t kNoSettings = 4;

// Files of the sound configuration directory.
inline constexpr uint16_t kDigIniFile = 0x7201;
inline constexpr uint16_t kMdiIniFile = 0x7202;
inline constexpr uint16_t kDigitalPatternFile = 0x7203;
inline constexpr uint16_t kMusicPatternFile = 0x7204;
inline constexpr uint16_t kCatalogueFile = 0x7205;

inline constexpr int kNameBytes = 256;
inline constexpr int kSpecialBytes = 1000;
inline constexpr int kSpecialLimit = 900;
inline constexpr int kDescriptionLimit = 60;

struct DriverRecord {
    char fileName[kNameBytes];
    char description[kNameBytes];
    uint8_t* image;
    uint32_t imageSize;
    int32_t listed;
    uint32_t kind;
    DriverRecord* next;
};

struct DriverEntry {
    DriverRecord* driver;
    char name[kNameBytes];
    char special[kSpecialBytes];
    IoSettings suggested;
    IoSettings chosen;
    uint32_t flags;
    DriverEntry* next;
};

struct DriverIniState {
    AilIniRecord ini;
    bool found;
    DriverEntry* current;
};

struct DriverModel {
    DriverRecord* records;
    int32_t digitalFiles;
    int32_t musicFiles;
    DriverEntry* entries;
    DriverIniState music;
    DriverIniState digital;
    int32_t damagedFiles;  // driver files refused as damaged (too large to be one)
};

extern DriverModel g_DriverModel;

// Appends a record for every file the pattern matches to the list whose
// last link is *tail; the number appended.
int32_t ListDriverFiles(const char* pattern, DriverRecord*** tail);
// The record of a driver file read whole; it takes over the image (a block
// from operator new).
DriverRecord* NewDriverRecord(const char* fileName, uint8_t* image, uint32_t size);
// Builds the whole model; false when no driver file exists or the catalogue
// cannot be opened or read whole (the settings files are then not read).
bool ReadDriverCatalogue();
// The model's entries over the listed driver files: the catalogue's, read
// from its open stream, then one for each driver file it does not name;
// false, with no automatic entries, when the catalogue is not text read
// whole or holds no section.
bool ReadCatalogueStream(std::FILE* catalogue);
// The entries the settings files read into the model name become the
// current choices, with the files' settings.
void MatchSettingsFiles();
// Frees everything the model holds.
void ReleaseDriverModel();
