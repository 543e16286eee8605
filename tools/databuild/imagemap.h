// Image maps of the demo data set: PNG images in the base palette (data/maps,
// described in maps.txt) written as file 0x9700 + n: a size byte (log2 of
// the width in the high four bits, log2 of the height in the low four) and
// the pixels row after row. Other writers of special maps (landscape
// palettes, the height map, clouds) use ImageMapFile.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/dirtree.h"
#include "databuild/graphics.h"

namespace databuild {

inline constexpr uint16_t kImageMapFiles = 0x9700;
inline constexpr int kTransparentTexel = 254;  // see-through in textures

// An image-map file of width x height pixels; false (and why) when a side is
// not a power of two from 1 to 32768 or the pixels do not fill it.
bool ImageMapFile(int width, int height, const std::vector<uint8_t>& pixels, Bytes* out, std::string* error);

class ImageMapSet {
public:
    bool Read(const std::filesystem::path& dataFolder, const DirTree& tree, const Palette& palette,
              std::string* error);
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;

private:
    struct File {
        uint16_t number;
        Bytes bytes;
    };
    std::vector<File> files_;
};

}  // namespace databuild
