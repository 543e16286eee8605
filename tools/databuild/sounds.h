// The sound files of the demo data set: samples and the sound-name list
// (data/sounds.txt), tunes (data/tunes.txt), and the sound configuration:
// the kit's driver files and DIG.INI / MDI.INI (data/soundcfg.txt).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/dirtree.h"

namespace databuild {

class SoundSet {
public:
    // Reads the three descriptions and gives their files names in the tree.
    bool Read(const std::filesystem::path& dataFolder, DirTree* tree, std::string* error);
    // Writes every sound file.
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;

private:
    struct File {
        uint16_t number;
        std::string bytes;
    };
    bool ReadSamples(const std::string& text, DirTree* tree, std::string* error);
    bool ReadTunes(const std::string& text, DirTree* tree, std::string* error);
    bool ReadConfig(const std::string& text, DirTree* tree, std::string* error);
    std::vector<File> files_;
    std::filesystem::path dataFolder_;
};

}  // namespace databuild
