// The block record decoder of the landscape streamer: the bit reader, the
// height grid (plain or as nested lines and patches of interpolated
// heights) and the texel image (patches of runs painted from tiles or in
// flat colours). Nothing here reads outside the record, the tiles or the
// code list, or writes outside the image, whatever the record holds.
#include <algorithm>
#include <cstring>

#include "3d/lstream.h"
#include "files/fileblk.h"

// --- The bit reader -----------------------------------------------------------------------------

uint32_t LandCursor::Bits(int k) {
    uint32_t word = Byte(pos) | (uint32_t{Byte(pos + 1)} << 8);
    uint32_t value = (word >> bit) & ((1u << k) - 1);
    bit += static_cast<uint32_t>(k);
    if (bit > 7) {
        bit -= 8;
        ++pos;
    }
    return value;
}

int32_t LandCursor::Signed3() {
    int32_t v = static_cast<int32_t>(Bits(3));
    return (v & 1) != 0 ? -(v >> 1) : v >> 1;
}

void LandCursor::Align() {
    if (bit != 0) {
        bit = 0;
        ++pos;
    }
}

// --- Heights ------------------------------------------------------------------------------------

namespace {

// Magnitude bits of a line of length L, and of a patch by its width.
int LineBits(int length) {
    if (length >= 34) return 7;
    if (length >= 17) return 6;
    if (length >= 8) return 5;
    if (length >= 4) return 4;
    return 1;
}

int PatchBits(int width) {
    if (width >= 35) return 7;
    if (width >= 18) return 6;
    if (width >= 9) return 5;
    if (width >= 5) return 4;
    return 1;
}

// The single-step change: a magnitude bit, and after a set sign with a
// clear magnitude bit a new sign and seven bits (a change of up to 127).
int32_t SingleStep(LandCursor& c) {
    uint32_t sign = c.Bits(1);
    int32_t d = static_cast<int32_t>(c.Bits(1));
    if (d == 0 && sign != 0) {
        sign = c.Bits(1);
        d = static_cast<int32_t>(c.Bits(7));
    }
    return sign != 0 ? -d : d;
}

int32_t SignedMagnitude(LandCursor& c, int bits) {
    uint32_t sign = c.Bits(1);
    int32_t d = static_cast<int32_t>(c.Bits(bits));
    return sign != 0 ? -d : d;
}

// Interpolated value k of a run from s by step (16.8), as a height byte.
uint8_t Interpolate(int32_t s, int32_t k, int32_t step) {
    return static_cast<uint8_t>((s * 256 + k * step) >> 8);
}

// A line of L heights after the known value at `line[0]`, `stride` apart.
void DecodeLine(LandCursor& c, uint8_t* line, int stride, int length) {
    if (length != 1 && c.Bits(1) != 0) {
        int half = length / 2;
        DecodeLine(c, line, stride, half);
        DecodeLine(c, line + half * stride, stride, length - half);
        return;
    }
    int32_t d = length == 1 ? SingleStep(c) : SignedMagnitude(c, LineBits(length));
    int32_t s = line[0];
    int32_t step = d * 256 / length;
    for (int k = 1; k <= length; ++k) line[k * stride] = Interpolate(s, k, step);
}

// A patch of w x h points of the 35-wide grid whose top row and left
// column are known.
void DecodePatch(LandCursor& c, uint8_t* grid, int w, int h) {
    const int row = kHeightSide;
    if (!(w == 2 && h == 2) && c.Bits(1) != 0) {
        int wl = w == 2 ? w : (w + 1) / 2;
        int ht = h == 2 ? h : (h + 1) / 2;
        int wr = w - wl + 1;
        int hb = h - ht + 1;
        DecodePatch(c, grid, wl, ht);
        if (w != 2) DecodePatch(c, grid + wl - 1, wr, ht);
        if (h != 2) {
            DecodePatch(c, grid + (ht - 1) * row, wl, hb);
            if (w != 2) DecodePatch(c, grid + (ht - 1) * row + wl - 1, wr, hb);
        }
        return;
    }
    int32_t e = (w == 2 && h == 2) ? SingleStep(c) : SignedMagnitude(c, PatchBits(w));
    int32_t tl = grid[0];
    int32_t tr = grid[w - 1];
    int32_t bl = grid[(h - 1) * row];
    int32_t v = bl + tr - tl - e;
    if (w == 2 && h == 2) {
        grid[row + 1] = static_cast<uint8_t>(v);
        return;
    }
    int32_t rightStep = (v - tr) * 256 / (h - 1);
    for (int k = 1; k < h; ++k) grid[k * row + w - 1] = Interpolate(tr, k, rightStep);
    if (w == 2) return;
    for (int k = 1; k < h; ++k) {
        uint8_t* line = grid + k * row;
        int32_t left = line[0];
        int32_t step = (line[w - 1] - left) * 256 / (w - 1);
        for (int j = 1; j < w; ++j) line[j] = Interpolate(left, j - 1, step);
    }
}

}  // namespace

void LandscapeStreamer::DecodeHeights(LandCursor& c, uint8_t* heights) {
    if (c.Byte(c.pos) == kPlainHeights) {
        for (int k = 0; k < kHeightBytes; ++k) heights[k] = c.Byte(c.pos + 1 + k);
        c.pos += 1 + kHeightBytes;
        c.bit = 0;
        return;
    }
    heights[0] = static_cast<uint8_t>(c.Bits(8));
    DecodeLine(c, heights, kHeightSide, kHeightSide - 1);  // column 0
    DecodeLine(c, heights, 1, kHeightSide - 1);            // row 0
    DecodePatch(c, heights, kHeightSide, kHeightSide);
    c.Align();
}

// --- Texels --------------------------------------------------------------------------------------

namespace {

// Bits needed for an index below n.
int IndexBits(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return bits;
}

// Where a tile patch takes its texels: the tile, its row and column for
// the patch start, and how they move.
struct TileWalk {
    const uint8_t* pixels;
    int32_t rows;
    int32_t columns;
    int32_t row;
    int32_t column;
    int32_t rowStep;     // +1 or -1 per image row
    bool backwards;      // runs step the column down (orientations 2, 3)

    // A run of n texels into out. Forwards: consecutive bytes from (row,
    // column), and past the tile's last byte the run goes on from its
    // first. Backwards: down the row from the column, round to its end.
    // Copied in whole pieces: the far images decode thousands of blocks
    // as a flight starts.
    void Run(uint8_t* out, int32_t n) const {
        if (!backwards) {
            const int32_t size = rows * columns;
            int32_t at = (row * columns + column) % size;
            if (at < 0) at += size;
            while (n > 0) {
                const int32_t piece = std::min(n, size - at);
                std::memcpy(out, pixels + at, static_cast<size_t>(piece));
                out += piece;
                n -= piece;
                at = 0;
            }
            return;
        }
        const uint8_t* line = pixels + row * columns;
        int32_t c = column & (columns - 1);
        while (n > 0) {
            const int32_t piece = std::min(n, c + 1);
            std::reverse_copy(line + c - piece + 1, line + c + 1, out);
            out += piece;
            n -= piece;
            c = columns - 1;
        }
    }
    void NextRow(int32_t shift) {
        column += backwards ? -shift : shift;
        row = (row + rowStep) & (rows - 1);
    }
};

TileWalk StartWalk(const LandCode& code, const uint8_t* pixels, int32_t rows, int32_t columns, int32_t r,
                   int32_t c) {
    const int o = code.orientation;
    const int i = code.variant;
    // Quarter offsets: every large variant in orientation 0, variants 0-3
    // in the others; small tiles none.
    const bool large = i < kLargeVariants;
    const bool quarters = large && (o == 0 || i < 4);
    const int32_t b0 = quarters ? (i & 1) : 0;
    const int32_t b1 = quarters ? ((i >> 1) & 1) : 0;
    const int32_t q0 = quarters ? 1 - b0 : 0;
    const int32_t q1 = quarters ? 1 - b1 : 0;
    TileWalk w{pixels, rows, columns, 0, 0, 1, false};
    switch (o) {
        case 0:
            w.row = r + 256 * b1;
            w.column = c + 256 * b0;
            break;
        case 1:
            w.row = (large ? 255 : rows - 1) - r + 256 * q0;
            w.column = c + 256 * b1;
            w.rowStep = -1;
            break;
        case 2:
            w.row = (large ? 255 : rows - 1) - r + 256 * q1;
            w.column = (large ? 255 : columns - 1) - c + 256 * q0;
            w.rowStep = -1;
            w.backwards = true;
            break;
        default:
            w.row = r + 256 * b0;
            w.column = (large ? 255 : columns - 1) - c + 256 * q1;
            w.backwards = true;
            break;
    }
    w.row &= rows - 1;
    w.column &= columns - 1;
    return w;
}

}  // namespace

// One patch from its start texel: groups of runs, each run a row of the
// image. A run that would pass the image's end abandons the patch.
void LandscapeStreamer::PaintPatch(LandCursor& c, const LandCode& code, int32_t start, uint8_t* image) {
    TileWalk walk{};
    if (code.flat == 0) {
        const uint8_t* pixels = LoadTile(code.tile);
        const uint8_t header = tiles[code.tile]->Data()[0];
        walk = StartWalk(code, pixels, 1 << (header & 15), 1 << (header >> 4), start / kTexelSide,
                         start % kTexelSide);
    }
    auto paint = [&](int32_t q, int32_t n) {
        if (n <= 0) return true;  // the slopes have left nothing of this row
        if (q + n > kTexelBytes) return false;
        if (code.flat != 0) {
            std::memset(image + q, code.colour, static_cast<size_t>(n));
        } else {
            walk.Run(image + q, n);
        }
        return true;
    };
    uint32_t count = c.Bits(3);
    if (count == 0) {
        paint(start, 1);
        return;
    }
    int32_t n = static_cast<int32_t>(c.Bits(7));
    int32_t q = start;
    if (!paint(q, n) || count == 1) return;
    uint32_t rows = count - 1;  // the first group's first row is painted
    for (;;) {
        uint32_t edge = c.Bits(1);
        int32_t s1 = c.Signed3();
        int32_t s2 = edge == 0 ? c.Signed3() : 0;
        for (uint32_t k = 0; k < rows; ++k) {
            int32_t shift = static_cast<int32_t>(c.Bits(1)) + s1;
            if (edge == 0) n += s2 + static_cast<int32_t>(c.Bits(1)) - shift;
            q += kTexelSide + shift;
            if (code.flat == 0) walk.NextRow(shift);
            if (!paint(q, n)) return;
        }
        rows = c.Bits(3);
        if (rows == 0) return;
    }
}

void LandscapeStreamer::DecodeTexels(LandCursor& c, uint8_t* image) {
    std::memset(image, kUnpainted, kTexelBytes + 1);
    const uint32_t listStart = c.pos;
    const int n = static_cast<int>(c.Bits(8));
    c.pos = listStart + 1 + static_cast<uint32_t>(n);
    // No list, no patch: every texel stays unpainted.
    if (n == 0) return;
    const int indexBits = IndexBits(n);
    int32_t previous = -1;
    int32_t scan = 0;
    for (;;) {
        const void* next = std::memchr(image + scan, kUnpainted, static_cast<size_t>(kTexelBytes - scan));
        scan = next != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(next) - image) : kTexelBytes;
        if (scan >= kTexelBytes || scan == previous) break;
        const uint32_t index = indexBits != 0 ? c.Bits(indexBits) : 0;
        // An index past the list reads the record's bytes that follow it,
        // as the list lies in the record.
        const LandCode& code = codeTable[c.Byte(listStart + 1 + index)];
        if (code.flat == 0 && code.tile == 0) break;  // no tile: nothing painted
        PaintPatch(c, code, scan, image);
        previous = scan;
    }
    c.Align();
}
