// The landscape's files: the world grid of blocks, the two map areas and
// their landscape files (one per reading direction), the order of block
// records in each file, the layout of a decoded block and the tile files
// that block images are painted from. The game's decoder and the data
// builder's landscape generator both name them from here.
#pragma once
#include <cstdint>

// World grid: a block is 0x20000 units square, 32 x 32 height cells of
// 4096 units and 256 x 256 texel squares of 512 units.
inline constexpr int32_t kBlockUnits = 0x20000;
inline constexpr int kBlockShift = 17;
inline constexpr int kHeightCellUnits = 4096;
inline constexpr int kTexelUnits = 512;
inline constexpr int kHeightUnit = 128;  // world units per height byte step

// A landscape file: 112 x 112 block records of 4096 bytes, without header.
inline constexpr int kAreaBlocks = 112;
inline constexpr int kAreaRecords = kAreaBlocks * kAreaBlocks;  // 12544
inline constexpr uint32_t kLandRecordBytes = 4096;
inline constexpr int kDirections = 4;

struct LandArea {
    int32_t originX;                // south-west block corner of the area
    int32_t originZ;
    uint16_t files[kDirections];    // the file of each reading direction
};
inline constexpr int kLandAreaCount = 2;
inline constexpr LandArea kLandAreas[kLandAreaCount] = {
    {0x2100000, 0x800000, {0x8C04, 0x8C01, 0x8C02, 0x8C03}},   // first (default)
    {0x1000000, 0x1400000, {0x8C08, 0x8C05, 0x8C06, 0x8C07}},  // second
};
// The second area holds positions strictly inside these limits.
inline constexpr int32_t kSecondAreaMinX = 0x1000000;
inline constexpr int32_t kSecondAreaMaxX = 0x1E00000;
inline constexpr int32_t kSecondAreaMinZ = 0x1400000;
inline constexpr int32_t kSecondAreaMaxZ = 0x2200000;

// The record index of block (dx, dz) of an area (0-111 each, from the
// area's south-west corner) in the file of a reading direction, so that a
// line of blocks met travelling that way lies in consecutive records.
constexpr int LandRecordIndex(int direction, int dx, int dz) {
    const int last = kAreaBlocks - 1;
    switch (direction & 3) {
        case 0: return kAreaBlocks * dz + (last - dx);          // rows, westward
        case 1: return kAreaBlocks * dx + dz;                   // columns, northward
        case 2: return kAreaBlocks * (last - dz) + dx;          // rows, eastward
        default: return kAreaBlocks * (last - dx) + (last - dz);  // columns, southward
    }
}

// A block record: the height section (0xFF and 35 x 35 plain bytes, or a
// corner byte and a bit stream), then the texel section.
inline constexpr uint8_t kPlainHeights = 0xFF;
inline constexpr int kHeightSide = 35;
inline constexpr int kHeightBytes = kHeightSide * kHeightSide;   // 1225
inline constexpr int kTexelSide = 257;
inline constexpr int kTexelBytes = kTexelSide * kTexelSide;      // 66049

// The decoded block (LandscapeBlock): texel image, a spare byte, the
// height grid at byte 66050, a spare byte.
inline constexpr int kBlockHeightsOffset = kTexelBytes + 1;      // 66050
inline constexpr int kLandscapeBlockBytes = kBlockHeightsOffset + kHeightBytes + 1;  // 67276
inline constexpr int kLandScratchBytes = kLandscapeBlockBytes + 1;                   // 67277

// Texels: 0xFE marks a texel not yet painted; colours 0-15 are feature
// colours resolved after decoding.
inline constexpr uint8_t kUnpainted = 0xFE;
inline constexpr int kFeatureColours = 16;

// Tiles: file 0x9600 + n; a header byte (log2 of the row length in the high
// nibble, log2 of the row count in the low one), then the pixels.
inline constexpr uint16_t kFirstTileFile = 0x9600;
inline constexpr int kMixTile = 2;           // the colour-mix table, 256 x 256
inline constexpr int kFirstLargeTile = 3;    // 3-5: 512 x 512
inline constexpr int kFirstSmallTile = 6;    // 6-23: 256 x 256
inline constexpr int kLastTile = 23;
inline constexpr uint8_t kMixTileHeader = 0x88;
inline constexpr uint8_t kLargeTileHeader = 0x99;
inline constexpr uint8_t kSmallTileHeader = 0x88;

// Codes of a block's code list: 36 x orientation + variant below 144; the
// rest paint a flat colour.
inline constexpr int kCodeVariants = 36;
inline constexpr int kLargeVariants = 12;    // 0-11: tiles 3-5, four quarters each
inline constexpr int kTiledVariants = 30;    // 12-29: tiles 6-23; 30-35 have no tile
inline constexpr int kFirstFlatCode = 144;
inline constexpr uint8_t kFlatColourBase[14] = {0x20, 0x28, 0x30, 0x38, 0x40, 0x50, 0x70,
                                                0x60, 0xA0, 0xC8, 0x90, 0xC0, 0x00, 0x08};
// The flat code of feature colour f (0-15): groups 12 and 13.
constexpr int FeatureCode(int f) { return kFirstFlatCode + 12 * 8 + f; }

// Feature colours after decoding: 4 roads, 7 and 14 water, 10 the
// railway; the rest plain ground.
inline constexpr uint8_t kPlainGround = 0x54;
inline constexpr uint8_t kFeatureRemap[kFeatureColours] = {
    0x54, 0x54, 0x54, 0x54, 0xA5, 0x54, 0x54, 0xC0, 0x54, 0x54, 0xC2, 0x54, 0x54, 0x54, 0xC0, 0x54};

// The world's palettes: image map 247, four palettes of 768 bytes (day,
// dusk, night, dawn) and room for the fifth the renderer blends into;
// each colour stored as (blue, red, green).
inline constexpr int kPaletteImageMap = 247;
inline constexpr uint8_t kPaletteMapSize = 0x66;
inline constexpr int kWorldPalettes = 4;
inline constexpr uint8_t kHazeColour = 201;
inline constexpr uint8_t kNightColour = 250;
inline constexpr uint8_t kCloudFirst = 208;      // 208-223 cloud white to the sky's haze
inline constexpr uint8_t kSkyHaze = 223;
inline constexpr uint8_t kPlaceholderColour = 0x77;
