// The landscape tiles of the demo data set. So far tile 2, the colour-mix
// table of the 3D view: entry a x 256 + b is the colour nearest to the mean
// of colours a and b.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "databuild/dirtree.h"
#include "databuild/graphics.h"

namespace databuild {

inline constexpr uint16_t kTileFiles = 0x9600;
inline constexpr int kBlendTile = 2;
inline constexpr uint8_t kBlendTileSize = 0x88;   // 256 x 256
inline constexpr uint8_t kSeeThroughTexel = 254;  // never a mix

// Tile 2: the size byte and the 256 x 256 table.
Bytes BlendTile(const Palette& palette);

class TileSet {
public:
    // Names the tile files in the tree.
    bool Read(DirTree* tree, std::string* error);
    bool Write(const DirTree& tree, const Palette& palette, const std::filesystem::path& out,
               std::string* error) const;
};

}  // namespace databuild
