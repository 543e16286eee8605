// The landscape tiles.
#include "databuild/tiles.h"

namespace databuild {

namespace {

constexpr char kBlendTileName[] = "TILE02.TIL";

// Squared distance from colour c to twice the mean of a and b (both sides
// doubled, so the mean needs no rounding).
int64_t Distance(const Palette& p, int c, const int twiceMean[3]) {
    int64_t d = 0;
    for (int k = 0; k < 3; ++k) {
        // Doubling c's component instead of halving the sum keeps the arithmetic exact: components
        // 10 and 21 give twiceMean 31, so a candidate of 15 scores e = -1 and one of 16 scores e =
        // 1.
        int64_t e = 2 * p[static_cast<size_t>(c * 3 + k)] - twiceMean[k];
        d += e * e;
    }
    return d;
}

uint8_t Nearest(const Palette& p, int a, int b) {
    int twiceMean[3];
    for (int k = 0; k < 3; ++k) twiceMean[k] = p[static_cast<size_t>(a * 3 + k)] + p[static_cast<size_t>(b * 3 + k)];
    int best = -1;
    int64_t bestDistance = 0;
    for (int c = 0; c < 256; ++c) {
        if (c == kSeeThroughTexel) continue;
        int64_t d = Distance(p, c, twiceMean);
        // best < 0 takes the first colour not skipped; the strict comparison keeps the
        // lowest-numbered colour on a tie.
        if (best < 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

Bytes BlendTile(const Palette& palette) {
    Bytes tile(1 + 65536);
    tile[0] = kBlendTileSize;
    for (int a = 0; a < 256; ++a)
        for (int b = a; b < 256; ++b) {
            // With a == b the mean is colour a itself, so the diagonal holds the lowest index with
            // a's exact RGB, unless a is the see-through texel.
            uint8_t c = Nearest(palette, a, b);
            tile[static_cast<size_t>(1 + a * 256 + b)] = c;
            tile[static_cast<size_t>(1 + b * 256 + a)] = c;
        }
    return tile;
}

bool TileSet::Read(DirTree* tree, std::string*) {
    tree->names[kTileFiles + kBlendTile] = kBlendTileName;
    return true;
}

bool TileSet::Write(const DirTree& tree, const Palette& palette, const std::filesystem::path& out,
                    std::string* error) const {
    Bytes tile = BlendTile(palette);
    return tree.WriteFile(out, kTileFiles + kBlendTile, std::string(tile.begin(), tile.end()), error);
}

}  // namespace databuild
