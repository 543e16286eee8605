// The landscape block format: encoders and the model decoder.
#include "databuild/landenc.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace databuild {

// Appends the low `bits` bits of value, lowest first, filling each byte from bit 0 upward; a new
// zero byte starts whenever bit_ wraps to 0. On an empty stream, Put(5, 3) followed by Put(1, 1)
// gives the one byte 0x0D with bit_ at 4, and BitIn::Get reads the bits back in the same order.
void BitOut::Put(uint32_t value, int bits) {
    for (int k = 0; k < bits; ++k) {
        if (bit_ == 0) bytes.push_back(0);
        if (((value >> k) & 1) != 0) bytes.back() = static_cast<uint8_t>(bytes.back() | (1u << bit_));
        bit_ = (bit_ + 1) & 7;
    }
}

namespace {

// --- Shared rules of the height streams -----------------------------------------------------------------

int LineBits(int length) {
    // Chooses how many bits hold a line's end difference, by the line's length: 34 and up take 7,
    // 17-33 take 6, 8-16 take 5, 4-7 take 4 and 2-3 take 1. Length 1 uses SingleStep instead, and
    // ModelLine uses the same table.
    return length >= 34 ? 7 : length >= 17 ? 6 : length >= 8 ? 5 : length >= 4 ? 4 : 1;
}
// The same table for patches, chosen by the patch width alone.
int PatchBits(int width) {
    return width >= 35 ? 7 : width >= 18 ? 6 : width >= 9 ? 5 : width >= 5 ? 4 : 1;
}
// Gives the height k steps on from s, with step in 8.8 fixed point; the shift floors and the cast
// wraps to a byte. For s 10, d 5 and length 4, step is 320, and k 2 gives (2560 + 640) >> 8 = 12.
uint8_t Step(int s, int k, int step) { return static_cast<uint8_t>((s * 256 + k * step) >> 8); }
// Halves, rounding up: 5 gives 3, so a patch of width 5 splits into parts of width 3 and 3 that
// share the middle column.
int Half(int n) { return (n + 1) / 2; }

// --- Height encoder: it decodes as it writes, so later lines and patches
// start from the heights a reader will have. ---------------------------------------------------------------

class HeightEncoder {
public:
    HeightEncoder(const HeightGrid& wanted, BitOut* out) : want_(wanted), out_(out) {}

    // The order is fixed and ModelHeights reads in the same order: the corner, then the left
    // column (stride one row), then the top row, then the patch tree, which needs both edges
    // already decoded.
    void Encode() {
        grid_[0] = want_[0];
        // The first height is written as 8 raw bits, so it also becomes the record's first byte,
        // which EncodeHeights checks against kPlainHeights.
        out_->Put(want_[0], 8);
        Line(0, kHeightSide, kHeightSide - 1);
        Line(0, 1, kHeightSide - 1);
        Patch(0, 0, kHeightSide, kHeightSide);
    }
    const HeightGrid& Grid() const { return grid_; }

private:
    // A height within 1 of the wanted value counts as met; EncodeHeights and EncodeBlock hold the
    // decoded result to the same tolerance.
    bool Near(int at, int value) const { return std::abs(value - want_[at]) <= 1; }

    // Writes a sign bit, then the clamped magnitude in `bits` bits; d -9 with 4 bits writes 1,
    // then 9.
    void Magnitude(int d, int bits) {
        const int limit = (1 << bits) - 1;
        d = std::clamp(d, -limit, limit);
        out_->Put(d < 0 ? 1 : 0, 1);
        out_->Put(static_cast<uint32_t>(std::abs(d)), bits);
    }
    // The common cases take two bits: 0 is 0,0, 1 is 0,1 and -1 is 1,1. The unused pair 1,0
    // escapes to a sign bit and 7 magnitude bits, and ModelSingle undoes this.
    void SingleStep(int d) {
        d = std::clamp(d, -127, 127);
        if (d == 0 || d == 1 || d == -1) {
            out_->Put(d < 0 ? 1 : 0, 1);
            out_->Put(d != 0 ? 1 : 0, 1);
            return;
        }
        out_->Put(1, 1);
        out_->Put(0, 1);
        out_->Put(d < 0 ? 1 : 0, 1);
        out_->Put(static_cast<uint32_t>(std::abs(d)), 7);
    }
    static int Clamp(int d, int bits) {
        // Zero bits marks a value that SingleStep will write, and its escape holds up to 127.
        const int limit = bits == 0 ? 127 : (1 << bits) - 1;
        return std::clamp(d, -limit, limit);
    }

    // Codes the heights from base + stride to base + length * stride as a straight ramp from the
    // start, which is already known. If the ramp misses any wanted height by more than 1, a 1 bit
    // splits the line into length / 2 and the rest, and the second half starts from the height the
    // first half decodes to. Otherwise a 0 bit and the end difference follow. Length 1 has no
    // split bit and is always accepted.
    void Line(int base, int stride, int length) {
        const int s = grid_[base];
        const int bits = length == 1 ? 0 : LineBits(length);
        const int d = Clamp(want_[base + length * stride] - s, bits);
        // For example, start 100, wanted end 110 and length 7 use 4 bits, and the step is 10 * 256
        // / 7 = 365.
        const int step = d * 256 / length;
        bool fits = true;
        for (int k = 1; k <= length; ++k) fits = fits && Near(base + k * stride, Step(s, k, step));
        if (!fits && length != 1) {
            out_->Put(1, 1);
            const int half = length / 2;
            Line(base, stride, half);
            Line(base + half * stride, stride, length - half);
            return;
        }
        if (length != 1) out_->Put(0, 1);
        if (length == 1) SingleStep(d);
        else Magnitude(d, bits);
        // Stores what a reader will hold, not the wanted heights, so that later segments start
        // from the decoded values.
        for (int k = 1; k <= length; ++k) grid_[base + k * stride] = Step(s, k, step);
    }

    // Fills a patch as a reader does, into `g`.
    static void Fill(HeightGrid& g, int at, int w, int h, int e) {
        const int row = kHeightSide;
        const int tl = g[at], tr = g[at + w - 1], bl = g[at + (h - 1) * row];
        // The bottom-right corner is predicted as bl + tr - tl, less the coded correction e; in a
        // 2 x 2 patch it is the only inner point.
        const int v = bl + tr - tl - e;
        if (w == 2 && h == 2) {
            g[at + row + 1] = static_cast<uint8_t>(v);
            return;
        }
        // The right column ramps from tr down to v over h - 1 steps.
        const int rightStep = (v - tr) * 256 / (h - 1);
        for (int k = 1; k < h; ++k) g[at + k * row + w - 1] = Step(tr, k, rightStep);
        if (w == 2) return;
        // From row 1 down, each row is refilled from its left height with Step(left, j - 1, step),
        // which overwrites the right column. For left 10, right 20 and w 3, step is 1280, column 1
        // gets 10 and column 2 gets 15. ModelPatch does the same, so the encoder's trial matches
        // what a reader gets.
        for (int k = 1; k < h; ++k) {
            const int left = g[at + k * row];
            const int step = (g[at + k * row + w - 1] - left) * 256 / (w - 1);
            for (int j = 1; j < w; ++j) g[at + k * row + j] = Step(left, j - 1, step);
        }
    }

    // Covers w x h points whose top row and left column are already decoded. It codes the
    // correction e for the bottom-right corner and checks the whole fill on a trial copy. On a
    // miss, a 1 bit splits the patch into up to four parts that share their border row and column.
    // They are coded top-left, top-right, bottom-left, bottom-right, so each part finds its top
    // and left edges done. A side of 2 is never split, so splitting never takes a side below 2.
    void Patch(int r0, int c0, int w, int h) {
        const int row = kHeightSide;
        const int at = r0 * row + c0;
        const bool single = w == 2 && h == 2;
        const int bits = single ? 0 : PatchBits(w);
        const int tl = grid_[at], tr = grid_[at + w - 1], bl = grid_[at + (h - 1) * row];
        // The width alone picks the bits, so a 3 x 9 patch uses PatchBits(3) = 1 bit.
        const int e = Clamp(bl + tr - tl - want_[at + (h - 1) * row + w - 1], bits);
        HeightGrid trial = grid_;
        Fill(trial, at, w, h, e);
        bool fits = true;
        for (int k = 1; k < h; ++k)
            for (int j = 1; j < w; ++j) fits = fits && Near(at + k * row + j, trial[at + k * row + j]);
        if (!fits && !single) {
            out_->Put(1, 1);
            // For example, w 9 splits at column c0 + 4 into two parts of width 5, and w 3 splits
            // into two parts of width 2.
            const int wl = w == 2 ? w : Half(w);
            const int ht = h == 2 ? h : Half(h);
            Patch(r0, c0, wl, ht);
            if (w != 2) Patch(r0, c0 + wl - 1, w - wl + 1, ht);
            if (h != 2) {
                Patch(r0 + ht - 1, c0, wl, h - ht + 1);
                if (w != 2) Patch(r0 + ht - 1, c0 + wl - 1, w - wl + 1, h - ht + 1);
            }
            return;
        }
        if (!single) out_->Put(0, 1);
        if (single || (w == 2 && h == 2)) SingleStep(e);
        else Magnitude(e, bits);
        // The trial is committed only when the patch is kept; on a split it is dropped, and the
        // child patches write the grid.
        grid_ = trial;
    }

    const HeightGrid& want_;
    BitOut* out_;
    HeightGrid grid_{};
};

// --- The model's bit reader ---------------------------------------------------------------------------------------

struct BitIn {
    const LandBytes& r;
    size_t pos;
    int bit = 0;
    uint32_t Get(int k) {
        uint32_t v = 0;
        for (int i = 0; i < k; ++i) {
            // Past the end of the record, every bit reads as 0.
            const uint8_t byte = pos < r.size() ? r[pos] : 0;
            v |= static_cast<uint32_t>((byte >> bit) & 1) << i;
            if (++bit == 8) {
                bit = 0;
                ++pos;
            }
        }
        return v;
    }
    // Reads three bits: the low bit is the sign and the upper two the magnitude, giving -3 to 3,
    // so 5 gives -2. The texel encoder writes (-s << 1) | 1 for a negative s.
    int Signed3() {
        const int v = static_cast<int>(Get(3));
        return (v & 1) != 0 ? -(v >> 1) : v >> 1;
    }
    // Moves on to the next whole byte, so the length that ModelHeights returns counts a partly
    // used last byte.
    void Align() {
        if (bit != 0) {
            bit = 0;
            ++pos;
        }
    }
};

// Undoes SingleStep: the pair 1,0 means a sign bit and a 7-bit magnitude follow.
int ModelSingle(BitIn& in) {
    int sign = static_cast<int>(in.Get(1));
    int d = static_cast<int>(in.Get(1));
    if (d == 0 && sign == 1) {
        sign = static_cast<int>(in.Get(1));
        d = static_cast<int>(in.Get(7));
    }
    return sign != 0 ? -d : d;
}
int ModelSigned(BitIn& in, int bits) {
    const int sign = static_cast<int>(in.Get(1));
    const int d = static_cast<int>(in.Get(bits));
    return sign != 0 ? -d : d;
}

// Mirrors HeightEncoder::Line bit for bit, so the two must change together.
void ModelLine(BitIn& in, HeightGrid& g, int base, int stride, int length) {
    if (length != 1 && in.Get(1) != 0) {
        const int half = length / 2;
        ModelLine(in, g, base, stride, half);
        ModelLine(in, g, base + half * stride, stride, length - half);
        return;
    }
    const int d = length == 1 ? ModelSingle(in) : ModelSigned(in, LineBits(length));
    const int s = g[base];
    for (int k = 1; k <= length; ++k) g[base + k * stride] = Step(s, k, d * 256 / length);
}

// Mirrors HeightEncoder::Patch and its Fill, bit for bit and step for step.
void ModelPatch(BitIn& in, HeightGrid& g, int r0, int c0, int w, int h) {
    const int row = kHeightSide;
    const bool single = w == 2 && h == 2;
    if (!single && in.Get(1) != 0) {
        const int wl = w == 2 ? w : Half(w);
        const int ht = h == 2 ? h : Half(h);
        ModelPatch(in, g, r0, c0, wl, ht);
        if (w != 2) ModelPatch(in, g, r0, c0 + wl - 1, w - wl + 1, ht);
        if (h != 2) {
            ModelPatch(in, g, r0 + ht - 1, c0, wl, h - ht + 1);
            if (w != 2) ModelPatch(in, g, r0 + ht - 1, c0 + wl - 1, w - wl + 1, h - ht + 1);
        }
        return;
    }
    const int e = single ? ModelSingle(in) : ModelSigned(in, PatchBits(w));
    const int at = r0 * row + c0;
    const int v = g[at + (h - 1) * row] + g[at + w - 1] - g[at] - e;
    if (single) {
        g[at + row + 1] = static_cast<uint8_t>(v);
        return;
    }
    const int tr = g[at + w - 1];
    for (int k = 1; k < h; ++k) g[at + k * row + w - 1] = Step(tr, k, (v - tr) * 256 / (h - 1));
    if (w == 2) return;
    for (int k = 1; k < h; ++k) {
        const int left = g[at + k * row];
        const int step = (g[at + k * row + w - 1] - left) * 256 / (w - 1);
        for (int j = 1; j < w; ++j) g[at + k * row + j] = Step(left, j - 1, step);
    }
}

// Gives the bits per code index, the smallest b with 2^b >= n: one code needs 0 bits and five
// codes need 3.
int IndexBits(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return bits;
}

// --- The texel encoder --------------------------------------------------------------------------------------------------

// One planned row of a patch: where its run starts (texel index) and its length.
struct PlannedRow {
    int start;
    int length;
};

// Covers the code image with patches in raster order. Each patch starts at the first unpainted
// texel and takes rows of its code downward, each row's start and end moving by -3 to 4 texels
// from the row above. The reader finds each start by the same scan, so only the code index, the
// first length and the edge moves are written.
class TexelEncoder {
public:
    TexelEncoder(const CodeImage& codes, BitOut* out, int indexBits, const std::map<int, int>& index)
        : codes_(codes), out_(out), indexBits_(indexBits), index_(index), painted_(kTexelBytes, false) {}

    void Encode() {
        int next = 0;
        for (;;) {
            while (next < kTexelBytes && painted_[next]) ++next;
            if (next >= kTexelBytes) return;
            Patch(next);
        }
    }

private:
    // The same-code run of row r from column c to the right.
    int RunFrom(int r, int c, int code) const {
        int n = 0;
        while (c + n < kTexelSide && codes_[r * kTexelSide + c + n] == code) ++n;
        return n;
    }

    std::vector<PlannedRow> Plan(int start) {
        const int code = codes_[start];
        const int r0 = start / kTexelSide;
        int c = start % kTexelSide;
        // The first row's length goes out in 7 bits, which is why it is capped at 127.
        int n = std::min(RunFrom(r0, c, code), 127);
        std::vector<PlannedRow> rows{{start, n}};
        for (int r = r0 + 1; r < kTexelSide; ++r) {
            // The next row's run: start and end within the slopes' reach
            // of this row's, covering only texels of this code.
            const int end = c + n;  // one past
            int best = -1;
            int bestEnd = -1;
            // Tries starts from 3 left to 4 right of the row above, and takes the first one that
            // passes.
            for (int s = -3; s <= 4; ++s) {
                const int nc = c + s;
                if (nc < 0 || nc >= kTexelSide || codes_[r * kTexelSide + nc] != code) continue;
                if (painted_[r * kTexelSide + nc]) continue;
                // Prefer the leftmost start: nothing of the code left behind.
                if (nc > 0 && s > -3 && codes_[r * kTexelSide + nc - 1] == code && !painted_[r * kTexelSide + nc - 1])
                    continue;
                const int reach = RunFrom(r, nc, code);
                // The end may move at most 4 to the right and at most 3 to the left, which is the
                // range one slope plus one extra bit can give. For example, if the row above ends
                // at 10 and this run reaches 20, the end is cut to 14.
                const int ne = std::min(nc + reach, end + 4);
                if (ne < end - 3 || ne <= nc) continue;
                best = nc;
                bestEnd = ne;
                break;
            }
            if (best < 0) break;
            rows.push_back({r * kTexelSide + best, bestEnd - best});
            c = best;
            n = bestEnd - best;
        }
        return rows;
    }

    void Patch(int start) {
        std::vector<PlannedRow> rows = Plan(start);
        // Writes the code's index into the list in indexBits_ bits, which is none when the block
        // has a single code.
        out_->Put(static_cast<uint32_t>(index_.at(codes_[start])), indexBits_);
        for (const PlannedRow& row : rows)
            for (int k = 0; k < row.length; ++k) painted_[row.start + k] = true;
        // A lone texel is coded as a count of 0.
        if (rows.size() == 1 && rows[0].length == 1) {
            out_->Put(0, 3);  // the start alone
            return;
        }
        // Groups of rows with one left and one right slope each.
        size_t at = 1;
        bool first = true;
        while (first || at < rows.size()) {
            size_t count = 0;
            int s1 = 0, s2 = 0;
            // The first group's count goes out as count + 1 in 3 bits, so the first group takes at
            // most 6 rows and later groups take up to 7.
            const size_t limit = first ? 6 : 7;
            while (at + count < rows.size() && count < limit) {
                // ds is how far this row's start moved from the row above, and de how far its end
                // moved; Plan keeps both in -3 to 4. A group keeps rows whose moves equal its
                // slopes or one more, so slopes 2 and 0 accept ds 2 or 3 and de 0 or 1.
                const int ds = rows[at + count].start - rows[at + count - 1].start - kTexelSide;
                const int de = ds + rows[at + count].length - rows[at + count - 1].length;
                if (count == 0) {
                    // The slopes are capped at 3 so that they fit Signed3; a move of 4 is then the
                    // slope 3 plus its one-bit extra.
                    s1 = std::min(ds, 3);
                    s2 = std::min(de, 3);
                } else if ((ds != s1 && ds != s1 + 1) || (de != s2 && de != s2 + 1)) {
                    break;
                }
                ++count;
            }
            if (first) {
                out_->Put(static_cast<uint32_t>(count + 1), 3);
                out_->Put(static_cast<uint32_t>(rows[0].length), 7);
                first = false;
                if (count == 0) return;  // a count of 1: one run
            } else {
                out_->Put(static_cast<uint32_t>(count), 3);
            }
            out_->Put(0, 1);  // both edges follow their own slopes
            out_->Put(static_cast<uint32_t>(s1 < 0 ? ((-s1) << 1) | 1 : s1 << 1), 3);
            out_->Put(static_cast<uint32_t>(s2 < 0 ? ((-s2) << 1) | 1 : s2 << 1), 3);
            // For each row, one bit each gives the start's and the end's extra over the slopes.
            for (size_t k = 0; k < count; ++k) {
                const int ds = rows[at + k].start - rows[at + k - 1].start - kTexelSide;
                const int de = ds + rows[at + k].length - rows[at + k - 1].length;
                out_->Put(static_cast<uint32_t>(ds - s1), 1);
                out_->Put(static_cast<uint32_t>(de - s2), 1);
            }
            at += count;
        }
        // A group count of 0 ends the patch; each group after the first holds at least one row, so
        // a real group is never written as 0.
        out_->Put(0, 3);
    }

    const CodeImage& codes_;
    BitOut* out_;
    int indexBits_;
    const std::map<int, int>& index_;
    std::vector<bool> painted_;
};

// --- The model's painting of tile texels --------------------------------------------------------------------------

struct ModelWalk {
    // Holds the position in a tile's pixels that follows the painted texels, so that the texels'
    // colours can be taken from the tile.
    const LandTile* tile = nullptr;
    int rows = 0, columns = 0, row = 0, column = 0, rowStep = 1;
    bool backwards = false;
    uint8_t At(int k) const {
        if (!backwards) {
            const int size = rows * columns;
            // A forward walk reads on along the row and past its end into the next rows, wrapping
            // at the end of the tile. A backwards walk steps left within the row, and its mask
            // needs a power-of-two width.
            int i = (row * columns + column + k) % size;
            return tile->pixels[static_cast<size_t>(i < 0 ? i + size : i)];
        }
        return tile->pixels[static_cast<size_t>(row * columns + ((column - k) & (columns - 1)))];
    }
};

// Finds where texel (r, c) falls in its tile for code = o * kCodeVariants + i; the sides come from
// a header laid out like an image map's size byte. For large variants, bits of i pick a 256 offset
// for the row and the column, swapped or complemented by o. For o 1 and 2 rows are mirrored as top
// - r and step by -1; for o 2 and 3 columns are mirrored and the walk runs backwards. Both results
// are masked into the tile.
ModelWalk StartModelWalk(const LandTile& t, int code, int r, int c) {
    ModelWalk w;
    w.tile = &t;
    w.columns = 1 << (t.header >> 4);
    w.rows = 1 << (t.header & 15);
    const int o = code / kCodeVariants, i = code % kCodeVariants;
    int b0 = 0, b1 = 0, q0 = 0, q1 = 0;
    // Offsets apply only to large variants, and for i of 4 or more only with o 0; otherwise b and
    // q stay 0.
    if (i < kLargeVariants && (o == 0 || i < 4)) {
        b0 = i & 1;
        b1 = (i >> 1) & 1;
        q0 = 1 - b0;
        q1 = 1 - b1;
    }
    const int top = i < kLargeVariants ? 255 : w.rows - 1;
    const int right = i < kLargeVariants ? 255 : w.columns - 1;
    if (o == 0) {
        w.row = r + 256 * b1;
        w.column = c + 256 * b0;
    } else if (o == 1) {
        w.row = top - r + 256 * q0;
        w.column = c + 256 * b1;
        w.rowStep = -1;
    } else if (o == 2) {
        w.row = top - r + 256 * q1;
        w.column = right - c + 256 * q0;
        w.rowStep = -1;
        w.backwards = true;
    } else {
        w.row = r + 256 * b0;
        w.column = right - c + 256 * q1;
        w.backwards = true;
    }
    w.row &= w.rows - 1;
    w.column &= w.columns - 1;
    return w;
}

// Gives the tile of a code: large variants share a tile four at a time (i / 4), small ones get one
// tile each, and any other variant gives -1.
int TileOf(int code) {
    const int i = code % kCodeVariants;
    if (i < kLargeVariants) return kFirstLargeTile + i / 4;
    return i < kTiledVariants ? i - kLargeVariants + kFirstSmallTile : -1;
}

}  // namespace

// Tries the bit form and keeps it only if it decodes within 1 everywhere, is shorter than the
// plain form and does not start with kPlainHeights. Its first byte is the first height, so a grid
// whose first height equals kPlainHeights is always stored plain, as the marker byte followed by
// every height.
LandBytes EncodeHeights(const HeightGrid& wanted) {
    BitOut out;
    HeightEncoder encoder(wanted, &out);
    encoder.Encode();
    HeightGrid back{};
    LandBytes record = out.bytes;
    ModelHeights(record, &back);
    bool near = true;
    for (int k = 0; k < kHeightBytes; ++k) near = near && std::abs(back[k] - wanted[k]) <= 1;
    if (near && record[0] != kPlainHeights && record.size() < 1 + kHeightBytes) return record;
    LandBytes plain{kPlainHeights};
    plain.insert(plain.end(), wanted.begin(), wanted.end());
    return plain;
}

bool EncodeTexels(const CodeImage& codes, LandBytes* out, std::string* error) {
    std::map<int, int> index;
    std::vector<uint8_t> list;
    // Lists the codes in the order they first appear in raster order, and the map gives each code
    // its index in that list.
    for (uint8_t code : codes) {
        if (index.count(code) != 0) continue;
        index[code] = static_cast<int>(list.size());
        list.push_back(code);
    }
    // The count must fit in the one byte it is written to.
    if (list.size() > 255) {
        *error = "more than 255 codes";
        return false;
    }
    BitOut bits;
    // The header is the count, then each code as a byte; it starts byte-aligned because the bit
    // stream is new.
    bits.Put(static_cast<uint32_t>(list.size()), 8);
    for (uint8_t code : list) bits.Put(code, 8);
    TexelEncoder encoder(codes, &bits, IndexBits(static_cast<int>(list.size())), index);
    encoder.Encode();
    *out = bits.bytes;
    return true;
}

size_t ModelHeights(const LandBytes& record, HeightGrid* heights) {
    // In the plain form, missing bytes read as 0, and the length returned is always 1 +
    // kHeightBytes.
    if (!record.empty() && record[0] == kPlainHeights) {
        for (int k = 0; k < kHeightBytes; ++k)
            (*heights)[k] = static_cast<size_t>(1 + k) < record.size() ? record[1 + k] : 0;
        return 1 + kHeightBytes;
    }
    BitIn in{record, 0};
    HeightGrid& g = *heights;
    g.fill(0);
    g[0] = static_cast<uint8_t>(in.Get(8));
    ModelLine(in, g, 0, kHeightSide, kHeightSide - 1);
    ModelLine(in, g, 0, 1, kHeightSide - 1);
    ModelPatch(in, g, 0, 0, kHeightSide, kHeightSide);
    in.Align();
    // Returns the number of bytes used, so that EncodeBlock can check the texels begin right after
    // them.
    return in.pos;
}

// Repaints the codes, and the colours when asked, from the texel section that starts at byte `at`.
// Texels left unpainted keep -1 and kUnpainted. Painting stops when every texel is painted, when a
// patch leaves its start texel unpainted (scan == previous), or when a code has neither a flat
// colour nor a tile.
void ModelTexels(const LandBytes& record, size_t at, std::vector<int>* codes, const LandTiles* tiles,
                 std::vector<uint8_t>* colours) {
    codes->assign(kTexelBytes, -1);
    if (colours != nullptr) colours->assign(kTexelBytes, kUnpainted);
    BitIn in{record, at};
    const int n = static_cast<int>(in.Get(8));
    std::vector<int> list;
    for (int k = 0; k < n; ++k) list.push_back(static_cast<int>(in.Get(8)));
    if (n == 0) return;
    const int bits = IndexBits(n);
    int previous = -1;
    int scan = 0;
    for (;;) {
        while (scan < kTexelBytes && (*codes)[scan] >= 0) ++scan;
        if (scan >= kTexelBytes || scan == previous) return;
        const uint32_t i = in.Get(bits);
        const int code = i < list.size() ? list[i] : (at + 1 + i < record.size() ? record[at + 1 + i] : 0);
        const bool flat = code >= kFirstFlatCode;
        if (!flat && TileOf(code) < 0) return;
        ModelWalk walk;
        if (!flat && tiles != nullptr) walk = StartModelWalk((*tiles)[static_cast<size_t>(TileOf(code))], code,
                                                             scan / kTexelSide, scan % kTexelSide);
        const int k0 = code - kFirstFlatCode;
        // Flat codes come in groups of eight per base colour, so k0 11 gives kFlatColourBase[1] +
        // 3.
        const uint8_t flatColour = flat ? static_cast<uint8_t>(kFlatColourBase[k0 >> 3] + (k0 & 7)) : 0;
        auto paint = [&](int q, int len) {
            // A length of 0 or less paints nothing but lets decoding go on, while a run past the
            // last texel stops the patch.
            if (len <= 0) return true;
            if (q + len > kTexelBytes) return false;
            for (int k = 0; k < len; ++k) {
                (*codes)[q + k] = code;
                if (colours != nullptr) (*colours)[q + k] = flat ? flatColour : tiles != nullptr ? walk.At(k) : 0;
            }
            return true;
        };
        previous = scan;
        uint32_t count = in.Get(3);
        if (count == 0) {
            paint(scan, 1);
            continue;
        }
        int len = static_cast<int>(in.Get(7));
        int q = scan;
        if (!paint(q, len) || count == 1) continue;
        uint32_t rows = count - 1;
        for (bool going = true; going;) {
            const uint32_t m = in.Get(1);
            const int s1 = in.Signed3();
            // The encoder always writes m as 0. A 1 reads a single slope and keeps the length, so
            // both edges move together.
            const int s2 = m == 0 ? in.Signed3() : 0;
            for (uint32_t k = 0; k < rows && going; ++k) {
                const int shift = static_cast<int>(in.Get(1)) + s1;
                if (m == 0) len += s2 + static_cast<int>(in.Get(1)) - shift;
                q += kTexelSide + shift;
                // Keeps the tile walk in step with the texel row as it moves.
                walk.column += walk.backwards ? -shift : shift;
                if (walk.rows != 0) walk.row = (walk.row + walk.rowStep) & (walk.rows - 1);
                going = paint(q, len);
            }
            if (!going) break;
            // Reads the next group's row count, where 0 ends the patch.
            rows = in.Get(3);
            going = rows != 0;
        }
    }
}

// Builds a record of exactly kLandRecordBytes, heights first and then texels. It hands the record
// back only once decoding the padded record gives every height within 1 and exactly the same
// codes; on any failure *record is left untouched.
bool EncodeBlock(const HeightGrid& heights, const CodeImage& codes, LandBytes* record, std::string* error) {
    LandBytes out = EncodeHeights(heights);
    const size_t texelsAt = out.size();
    LandBytes texels;
    if (!EncodeTexels(codes, &texels, error)) return false;
    out.insert(out.end(), texels.begin(), texels.end());
    if (out.size() > kLandRecordBytes) {
        *error = "the record needs " + std::to_string(out.size()) + " bytes";
        return false;
    }
    // Padding with zeros before the checks makes them decode exactly what a reader will get.
    out.resize(kLandRecordBytes, 0);
    HeightGrid back{};
    if (ModelHeights(out, &back) != texelsAt) {
        *error = "the height section does not end where the texels begin";
        return false;
    }
    for (int k = 0; k < kHeightBytes; ++k) {
        if (std::abs(back[k] - heights[k]) > 1) {
            *error = "height " + std::to_string(k) + " decodes to " + std::to_string(back[k]);
            return false;
        }
    }
    std::vector<int> got;
    // Without tiles, only the codes are decoded and compared.
    ModelTexels(out, texelsAt, &got, nullptr, nullptr);
    for (int k = 0; k < kTexelBytes; ++k) {
        if (got[k] != codes[k]) {
            *error = "texel " + std::to_string(k) + " decodes to code " + std::to_string(got[k]) + ", not " +
                     std::to_string(codes[k]);
            return false;
        }
    }
    *record = out;
    return true;
}

}  // namespace databuild
