// The videos of the demo data set (data/videos.txt): Smacker files drawn
// from a few procedural pictures, with an optional tone as their sound.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/dirtree.h"
#include "databuild/graphics.h"
#include "databuild/smkfile.h"

namespace databuild {

// The video a description line asks for: its size, frame count and rate,
// picture kind ("rings", "bars" or a campaign's "preview0"-"preview3") and
// tone (0: silent). Colours the picture does not set are the base
// palette's; a preview keeps the base palette whole.
smkfile::Video DemoVideo(int width, int height, int frames, int32_t frameRate, const std::string& picture,
                         int tone, const Palette& base);

class VideoSet {
public:
    // Reads data/videos.txt and gives the videos their names in the tree.
    bool Read(const std::filesystem::path& dataFolder, DirTree* tree, std::string* error);
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;

private:
    struct File {
        uint16_t number;
        std::string bytes;
    };
    std::vector<File> files_;
};

}  // namespace databuild
