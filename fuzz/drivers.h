// The sound configuration's model over driver files and a catalogue in
// memory: the demo's driver files and settings files are read once through
// the model's own readers, and each input's model is built from copies of
// them, as ReadDriverCatalogue builds it from the disk.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/fileblk.h"
#include "files/fileman.h"
#include "install/drvcat.h"

namespace fuzz {

struct DriverFile {
    std::string name;
    std::vector<uint8_t> image;
    bool digital;  // listed by the digital drivers' pattern
};

// The settings files' records: music, then digital.
struct DriverSettings {
    DriverIniState music{};
    DriverIniState digital{};
};

inline std::vector<DriverFile> ListDemoDrivers() {
    std::vector<DriverFile> files;
    for (uint16_t pattern : {kDigitalPatternFile, kMusicPatternFile}) {
        ReleaseDriverModel();
        DriverRecord** tail = &g_DriverModel.records;
        const std::string path = g_FileManager.PathOf(pattern);
        ListDriverFiles(path.c_str(), &tail);
        for (DriverRecord* r = g_DriverModel.records; r != nullptr; r = r->next)
            files.push_back({r->fileName, {r->image, r->image + r->imageSize}, pattern == kDigitalPatternFile});
    }
    ReleaseDriverModel();
    return files;
}

inline DriverSettings ReadDemoSettings() {
    DriverSettings s;
    for (auto [file, state] : {std::pair{kMdiIniFile, &s.music}, std::pair{kDigIniFile, &s.digital}}) {
        const std::string path = g_FileManager.PathOf(file);
        state->found = AIL_API_read_INI(&state->ini, path.c_str());
    }
    return s;
}

inline std::vector<uint8_t> DemoCatalogue() {
    FileBlock block(kCatalogueFile);
    return {block.Data(), block.Data() + block.Size()};
}

// The model over the files and the catalogue's bytes, as ReadDriverCatalogue
// builds it or refuses the catalogue.
inline void ReadDriverModel(const std::vector<DriverFile>& files, const DriverSettings& settings,
                            const uint8_t* catalogue, size_t size) {
    ReleaseDriverModel();
    DriverModel& m = g_DriverModel;
    DriverRecord** tail = &m.records;
    for (const DriverFile& f : files) {
        auto* image = static_cast<uint8_t*>(::operator new(f.image.empty() ? 1 : f.image.size()));
        if (!f.image.empty()) std::memcpy(image, f.image.data(), f.image.size());
        *tail = NewDriverRecord(f.name.c_str(), image, static_cast<uint32_t>(f.image.size()));
        tail = &(*tail)->next;
        ++(f.digital ? m.digitalFiles : m.musicFiles);
    }
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(catalogue), size, "r");
    if (stream == nullptr) return;
    bool whole = ReadCatalogueStream(stream);
    std::fclose(stream);
    if (!whole) return;  // refused: the settings files are not read
    m.music = settings.music;
    m.digital = settings.digital;
    MatchSettingsFiles();
}

}  // namespace fuzz
