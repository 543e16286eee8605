// The landscape block format as the data builder writes it: a height grid
// compressed as nested lines and patches of interpolated heights (or
// stored plainly when the compression would miss the wanted heights by
// more than one height unit), and a texel image of codes encoded as
// patches of runs in scan order. The builder keeps its own model of the
// format, a decoder of the bit streams it writes, to check every record
// before it is written.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "H/landfile.h"

namespace databuild {

using LandBytes = std::vector<uint8_t>;

// Bits least significant first, as the records hold them.
class BitOut {
public:
    void Put(uint32_t value, int bits);
    void Align() { bit_ = 0; }
    LandBytes bytes;

private:
    int bit_ = 0;
};

// Heights: 35 x 35 bytes, row-major (row 0 the block's north edge).
using HeightGrid = std::array<uint8_t, kHeightBytes>;
// Codes of a block's texels, 257 x 257, row-major.
using CodeImage = std::vector<uint8_t>;

// The height section: compressed when that decodes within one unit of
// `wanted` everywhere, else plain.
LandBytes EncodeHeights(const HeightGrid& wanted);
// The texel section of a code image; false (and why) with more than 255
// codes in one block.
bool EncodeTexels(const CodeImage& codes, LandBytes* out, std::string* error);

// Tiles by number (the pixels after the header byte and the header), for
// the model's painting of colours.
struct LandTile {
    uint8_t header = 0;
    std::vector<uint8_t> pixels;
};
using LandTiles = std::vector<LandTile>;  // index = tile number

// The model decoder. Heights from a record; the position after them.
size_t ModelHeights(const LandBytes& record, HeightGrid* heights);
// Texels from a record's texel section at `at`: per texel its code (-1:
// never painted) and, with tiles, its colour before the feature pass.
void ModelTexels(const LandBytes& record, size_t at, std::vector<int>* codes, const LandTiles* tiles,
                 std::vector<uint8_t>* colours);

// A whole record of 4096 bytes, checked with the model: false (and why)
// when it does not fit or does not decode to what was wanted.
bool EncodeBlock(const HeightGrid& heights, const CodeImage& codes, LandBytes* record, std::string* error);

}  // namespace databuild
