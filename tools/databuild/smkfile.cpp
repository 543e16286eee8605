// The Smacker writer: block runs, balanced code trees, palette records and
// raw sound chunks.
#include "databuild/smkfile.h"

#include <algorithm>

namespace smkfile {
namespace {

// The side of a block in pixels. Check requires width and height to be multiples of it, and Pieces
// and Write divide by it to count the blocks across and down.
constexpr int kBlock = 4;
constexpr int kMaxSide = 0xFFFF;
// Block-type values sit in bits 0-1 of a type code. A fill block also carries its colour in bits
// 8-15, so only full blocks read pixel-pair codes after the type code.
constexpr uint16_t kFullBlock = 1;
constexpr uint16_t kFillBlock = 3;
// The number of escape values BigTree::Emit writes after the byte trees. It looks for this many
// 16-bit values that the tree does not hold.
constexpr int kEscapes = 3;
constexpr uint8_t kPaletteFlag = 0x01;
// ORed into every frame size in the header, which marks each frame as a key frame. Records are
// padded to multiples of 4, so bit 0 of a size is otherwise zero.
constexpr uint32_t kKeyFrame = 1;
constexpr uint8_t kTrackPresent = 0x40;
constexpr uint8_t kTrack16Bit = 0x20;
constexpr uint8_t kTrackStereo = 0x10;
constexpr uint8_t kKeepColours = 0x80;
// A keep entry is 80h + n - 1, so n - 1 must fit in 7 bits, which caps one run of unchanged
// colours at 128.
constexpr int kMostKept = 128;
// Nanoseconds in a second, used by FramePeriod and by TrackSpan to turn frame times into sample
// positions.
constexpr int64_t kSecond = 1000000000;

// The run lengths a block-type code can give, by run index.
int RunLength(int index) { return index < 59 ? index + 1 : 128 << (index - 59); }

using Bytes = std::string;

void Put8(Bytes& b, uint32_t v) { b.push_back(static_cast<char>(v & 0xFF)); }
void Put32(Bytes& b, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) Put8(b, v >> shift);
}
// Overwrites four bytes already in `b`, little-endian. SoundChunk uses it to fill in a length once
// the samples are appended, so `at + 3` must lie inside `b`.
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Bits, the first in the lowest bit of each byte.
class BitWriter {
public:
    // A new byte is pushed only when `used_` has wrapped to 0, and the bit goes to position
    // `used_` of the last byte. After 8 bits `used_` is 0 again, so the ninth bit starts a fresh
    // byte. Only the low bit of `b` counts.
    void Bit(uint32_t b) {
        if (used_ == 0) bytes_.push_back(0);
        if (b & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << used_));
        used_ = (used_ + 1) & 7;
    }
    // Lowest bit first: a value of 6 with a count of 3 writes 0, 1, 1.
    void Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit(value >> i);
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    // Bits already filled in the last byte; 0 means no byte is open.
    int used_ = 0;
};

// A code: the branches from the root, the first in bit 0.
struct Code {
    // Branch k from the root is bit k, so bits above `length` are zero. A tree with one leaf gives
    // that leaf a zero-length code.
    uint32_t bits = 0;
    int length = 0;
};

void PutCode(BitWriter& w, const Code& c) { w.Bits(c.bits, c.length); }

// A balanced tree over sorted leaf values: no code is longer than the
// decoders' depth limits allow (8 bits for bytes, 16 for 16-bit values).
class Tree {
public:
    // `codes_` holds 65536 entries so that any 16-bit value indexes it directly. Values that are
    // not leaves keep an empty code. Leaves are expected ascending and distinct, as
    // ValueSet::Sorted gives them.
    explicit Tree(std::vector<uint16_t> leaves) : leaves_(std::move(leaves)), codes_(0x10000) {
        if (!leaves_.empty()) Assign(0, leaves_.size(), Code{});
    }
    bool empty() const { return leaves_.empty(); }
    size_t size() const { return leaves_.size(); }
    const std::vector<uint16_t>& leaves() const { return leaves_; }
    const Code& CodeOf(uint16_t value) const { return codes_[value]; }

    // The nodes and leaves, in the order a decoder reads them: `leaf`
    // writes one leaf's payload.
    template <typename LeafFn>
    void Emit(BitWriter& w, LeafFn leaf) const {
        Walk(w, 0, leaves_.size(), leaf);
    }

private:
    // Each split sends the lower half down branch 0 and the upper half down branch 1. Five leaves
    // split as [0,2) and [2,5), then [2,5) as [2,3) and [3,5), which gives code lengths 2, 2, 2,
    // 3, 3 and leaf 4 the bits 7. At most 256 leaves give codes of at most 8 bits.
    void Assign(size_t first, size_t end, Code code) {
        if (end - first == 1) {
            codes_[leaves_[first]] = code;
            return;
        }
        const size_t middle = first + (end - first) / 2;
        Assign(first, middle, Code{code.bits, code.length + 1});
        Assign(middle, end, Code{code.bits | (1u << code.length), code.length + 1});
    }
    template <typename LeafFn>
    void Walk(BitWriter& w, size_t first, size_t end, LeafFn leaf) const {
        if (end - first == 1) {
            w.Bit(0);
            leaf(leaves_[first]);
            return;
        }
        w.Bit(1);
        const size_t middle = first + (end - first) / 2;
        Walk(w, first, middle, leaf);
        Walk(w, middle, end, leaf);
    }

    std::vector<uint16_t> leaves_;
    std::vector<Code> codes_;  // by value
};

// A set of 16-bit values (a flag for each: the sets of a large video hold
// tens of thousands).
class ValueSet {
public:
    void Insert(uint16_t v) { present_[v] = true; }
    bool Has(uint16_t v) const { return present_[v]; }
    // Scans all 65536 flags, so the result is ascending with no duplicates, as Tree needs.
    std::vector<uint16_t> Sorted() const {
        std::vector<uint16_t> values;
        for (uint32_t v = 0; v <= 0xFFFF; ++v)
            if (present_[v]) values.push_back(static_cast<uint16_t>(v));
        return values;
    }

private:
    std::vector<bool> present_ = std::vector<bool>(0x10000);
};

// A 16-bit value tree with the byte trees that code its leaves.
class BigTree {
public:
    // `low_` and `high_` hold the distinct low and high bytes of the values. Each has at most 256
    // leaves, and every byte of every leaf of `tree_` has a code in them.
    explicit BigTree(const ValueSet& values)
        : values_(values), tree_(values.Sorted()), low_(Bytes(values, 0)), high_(Bytes(values, 8)) {}

    bool empty() const { return tree_.empty(); }
    const Code& CodeOf(uint16_t value) const { return tree_.CodeOf(value); }
    // Table bytes a decoder sets aside: every node and leaf, and room for
    // the escapes.
    uint32_t TableBytes() const { return empty() ? 0 : static_cast<uint32_t>(4 * (2 * tree_.size() + 2)); }

    bool Emit(BitWriter& w, std::string* error) const {
        // An empty tree is only its presence bit 0, and TableBytes gives 0 for it.
        if (empty()) {
            w.Bit(0);
            return true;
        }
        // The escapes mark leaves whose values the decoder keeps as recently
        // used ones; the values chosen stand for no leaf.
        std::vector<uint16_t> escapes;
        // The escapes are the three smallest values the set lacks. If the set holds 0 and 2, they
        // are 1, 3 and 4.
        for (uint32_t v = 0; v <= 0xFFFF && escapes.size() < kEscapes; ++v)
            if (!values_.Has(static_cast<uint16_t>(v))) escapes.push_back(static_cast<uint16_t>(v));
        // This fails only when at most two 16-bit values are unused.
        if (escapes.size() < kEscapes) {
            *error = "every 16-bit value is used: no escape values are left";
            return false;
        }
        w.Bit(1);
        EmitByteTree(w, low_);
        EmitByteTree(w, high_);
        for (uint16_t e : escapes) w.Bits(e, 16);
        // Each leaf's payload is its low byte's code, then its high byte's code, as the file's
        // big-tree layout requires.
        tree_.Emit(w, [&](uint16_t v) {
            PutCode(w, low_.CodeOf(v & 0xFF));
            PutCode(w, high_.CodeOf(v >> 8));
        });
        w.Bit(0);
        return true;
    }

private:
    // Collects the distinct bytes at `shift` (0 for low, 8 for high) over all values.
    static std::vector<uint16_t> Bytes(const ValueSet& values, int shift) {
        ValueSet bytes;
        for (uint16_t v : values.Sorted()) bytes.Insert(static_cast<uint16_t>((v >> shift) & 0xFF));
        return bytes.Sorted();
    }
    // Called only for a non-empty BigTree, so the byte tree always has at least one leaf behind
    // its presence bit 1.
    static void EmitByteTree(BitWriter& w, const Tree& t) {
        w.Bit(1);
        t.Emit(w, [&](uint16_t v) { w.Bits(v, 8); });
        w.Bit(0);
    }

    ValueSet values_;
    Tree tree_;
    Tree low_;
    Tree high_;
};

// A run of blocks of one kind: the type value and, for full blocks, the
// blocks' numbers.
struct Piece {
    // Bits 0-1 the block type, 2-7 the run index, 8-15 a fill colour. Pieces lists the covered
    // blocks for every piece, but Write reads them only for full pieces.
    uint16_t type;
    std::vector<int> blocks;
};

struct Blocks {
    int across;
    int down;
};

// Blocks are numbered row by row. With a width of 16 (4 across), block 5 is column 1, row 1, so
// its pixel (x, y) is image pixel (4 + x, 4 + y).
uint8_t PixelOf(const Video& v, const Image& image, int block, int x, int y, Blocks b) {
    const int px = (block % b.across) * kBlock + x;
    const int py = (block / b.across) * kBlock + y;
    return image.pixels[static_cast<size_t>(py) * static_cast<size_t>(v.width) + static_cast<size_t>(px)];
}

uint16_t Pair(uint8_t first, uint8_t second) { return static_cast<uint16_t>(first | (second << 8)); }

// The pixel pairs of a full block in the order they are coded.
std::vector<uint16_t> FullPairs(const Video& v, const Image& image, int block, Blocks b) {
    // Eight pairs per block: for each row, pixels 2-3 first, then 0-1, each pair with its first
    // pixel in the low byte.
    std::vector<uint16_t> pairs;
    for (int y = 0; y < kBlock; ++y) {
        pairs.push_back(Pair(PixelOf(v, image, block, 2, y, b), PixelOf(v, image, block, 3, y, b)));
        pairs.push_back(Pair(PixelOf(v, image, block, 0, y, b), PixelOf(v, image, block, 1, y, b)));
    }
    return pairs;
}

// The block runs of one frame: a block of one colour is a fill block,
// any other a full block; neighbours of the same kind share runs.
std::vector<Piece> Pieces(const Video& v, const Image& image) {
    // Flat blocks of different colours get different kinds, since the colour is in the high byte,
    // so they never share a run.
    const Blocks b{v.width / kBlock, v.height / kBlock};
    const int count = b.across * b.down;
    std::vector<uint16_t> kinds(static_cast<size_t>(count));
    for (int block = 0; block < count; ++block) {
        const uint8_t first = PixelOf(v, image, block, 0, 0, b);
        bool flat = true;
        for (int y = 0; y < kBlock && flat; ++y)
            for (int x = 0; x < kBlock && flat; ++x) flat = PixelOf(v, image, block, x, y, b) == first;
        kinds[static_cast<size_t>(block)] = flat ? static_cast<uint16_t>(kFillBlock | (first << 8)) : kFullBlock;
    }
    std::vector<Piece> pieces;
    for (int block = 0; block < count;) {
        int same = 1;
        while (block + same < count && kinds[static_cast<size_t>(block + same)] == kinds[static_cast<size_t>(block)])
            ++same;
        // Splits a run of equal kinds greedily into the longest run lengths that fit. A run of 70
        // becomes 59 (index 58, since index 59 gives 128) and then 11 (index 10). Index 0 gives 1,
        // so the loop always ends.
        while (same > 0) {
            int index = 63;
            while (RunLength(index) > same) --index;
            Piece p{static_cast<uint16_t>(kinds[static_cast<size_t>(block)] | (index << 2)), {}};
            for (int i = 0; i < RunLength(index); ++i) p.blocks.push_back(block + i);
            pieces.push_back(std::move(p));
            block += RunLength(index);
            same -= RunLength(index);
        }
    }
    return pieces;
}

bool Check(const Video& v, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    // Width and height must be at most 65535 and divisible into 4 x 4 blocks. Every image must
    // hold exactly width x height pixels, because PixelOf indexes them without checks.
    if (v.width <= 0 || v.height <= 0 || v.width > kMaxSide || v.height > kMaxSide || v.width % kBlock != 0 ||
        v.height % kBlock != 0)
        return fail("width and height must be positive multiples of 4");
    if (v.frames.empty()) return fail("a video needs a frame");
    if (FramePeriod(v.frameRate) <= 0) return fail("frame rate out of range");
    for (const Image& image : v.frames) {
        if (image.pixels.size() != static_cast<size_t>(v.width) * static_cast<size_t>(v.height))
            return fail("an image is not width x height pixels");
        for (uint8_t c : image.palette)
            if (c > 63) return fail("palette components are 6-bit (0-63)");
    }
    // Flags for the track numbers already seen, so a repeated number is refused.
    bool numbered[kTracks] = {};
    for (const Track& t : v.tracks) {
        if (t.number < 0 || t.number >= kTracks || numbered[t.number])
            return fail("sound tracks are numbered 0-6, each once");
        numbered[t.number] = true;
        // The rate must fit in bits 0-23 of the header's track word, since the format byte fills
        // the top 8. The sample count must split evenly across the channels.
        if (t.rate <= 0 || t.rate > 0xFFFFFF || (t.channels != 1 && t.channels != 2) || (t.bits != 8 && t.bits != 16) ||
            t.samples.size() % static_cast<size_t>(t.channels) != 0)
            return fail("a sound track needs a rate, 1 or 2 channels and 8 or 16 bits");
    }
    return true;
}

// A palette record: new colours where the palette differs from the last
// one, kept runs where it does not.
Bytes PaletteRecord(const Image& image, const Image* previous) {
    Bytes entries;
    for (int colour = 0; colour < 256;) {
        int kept = 0;
        // Counts colours equal to the previous palette's, stopping at 128, at colour 256, or at
        // the first change. For the first frame `previous` is null, so every colour is new.
        while (previous != nullptr && colour + kept < 256 && kept < kMostKept &&
               std::equal(&image.palette[3 * (colour + kept)], &image.palette[3 * (colour + kept) + 3],
                          &previous->palette[3 * (colour + kept)]))
            ++kept;
        if (kept > 0) {
            // 200 unchanged leading colours give FFh (128 kept), then C7h (72 kept).
            Put8(entries, kKeepColours | (kept - 1));
            colour += kept;
            continue;
        }
        // Components are at most 63 (Check), so a new colour's first byte never has bits 6 or 7
        // set and cannot be read as a keep or copy entry.
        for (int c = 0; c < 3; ++c) Put8(entries, image.palette[3 * colour + c]);
        ++colour;
    }
    // The first byte is a placeholder for the length and is counted in it. A full palette takes 1
    // + 768 = 769 bytes, padded to 772, which gives a length byte of 193.
    Bytes record(1, '\0');
    record += entries;
    while (record.size() % 4 != 0) record.push_back('\0');
    record[0] = static_cast<char>(record.size() / 4);
    return record;
}

// The sound frames [first, end) of a track that go with frame n.
std::pair<size_t, size_t> TrackSpan(const Video& v, const Track& t, size_t n) {
    // Counts sample frames, one sample per channel.
    const size_t total = t.samples.size() / static_cast<size_t>(t.channels);
    const unsigned __int128 period = static_cast<unsigned __int128>(FramePeriod(v.frameRate));
    auto at = [&](size_t frame) {
        // The 128-bit product keeps frame x period x rate from overflowing. At 100 ms a frame and
        // 22050 Hz, frame 3 starts at 3 * 1e8 * 22050 / 1e9 = 6615. The result is capped at
        // `total`, so frames past the sound's end get empty spans.
        return static_cast<size_t>(std::min<unsigned __int128>(frame * period * static_cast<unsigned>(t.rate) / kSecond, total));
    };
    const size_t first = at(n);
    // The last frame takes every remaining sample, so sound longer than the video is still
    // written.
    const size_t end = n + 1 == v.frames.size() ? total : at(n + 1);
    return {first, end};
}

Bytes SoundChunk(const Track& t, std::pair<size_t, size_t> span) {
    Bytes chunk;
    // A placeholder for the chunk length, patched at the end. The length counts these four bytes.
    Put32(chunk, 0);
    for (size_t i = span.first * static_cast<size_t>(t.channels); i < span.second * static_cast<size_t>(t.channels); ++i) {
        const int16_t s = t.samples[i];
        if (t.bits == 8) {
            // The upper byte moved to unsigned: -32768 becomes 0 and 0 becomes 128.
            Put8(chunk, static_cast<uint32_t>((s >> 8) + 128));
        } else {
            Put8(chunk, static_cast<uint16_t>(s));
            Put8(chunk, static_cast<uint16_t>(s) >> 8);
        }
    }
    Set32(chunk, 0, static_cast<uint32_t>(chunk.size()));
    return chunk;
}

}  // namespace

// 100 gives 1e8 ns (100 ms), -5000 gives 5e7 ns, and 0 gives 1e8 ns (10 frames a second).
int64_t FramePeriod(int32_t frameRate) {
    if (frameRate > 0) return static_cast<int64_t>(frameRate) * 1000000;
    if (frameRate < 0) return -static_cast<int64_t>(frameRate) * 10000;
    return kSecond / 10;
}

bool Write(const Video& v, std::string* bytes, std::string* error) {
    if (!Check(v, error)) return false;
    const Blocks b{v.width / kBlock, v.height / kBlock};

    // The block runs of every frame, and the values the trees must hold.
    std::vector<std::vector<Piece>> pieces;
    // Every frame's pieces are built before any output, because the trees precede all frames in
    // the file and must hold every type and pixel pair that any frame uses.
    ValueSet types, pairs;
    for (const Image& image : v.frames) {
        pieces.push_back(Pieces(v, image));
        for (const Piece& p : pieces.back()) {
            types.Insert(p.type);
            if ((p.type & 3) == kFullBlock)
                for (int block : p.blocks)
                    for (uint16_t pair : FullPairs(v, image, block, b)) pairs.Insert(pair);
        }
    }
    // The mono bitmap and mono colour trees are empty, since mono blocks are never written. Each
    // is emitted as a single 0 bit with a table size of 0.
    const BigTree mono{ValueSet{}}, colours{ValueSet{}}, full{pairs}, type{types};
    BitWriter trees;
    // The trees are emitted in the same order their table sizes follow in the header.
    for (const BigTree* t : {&mono, &colours, &full, &type})
        if (!t->Emit(trees, error)) return false;
    Bytes treeData = trees.bytes();
    while (treeData.size() % 4 != 0) treeData.push_back('\0');

    // The frames.
    std::vector<Bytes> records;
    std::vector<uint8_t> kinds;
    std::array<uint32_t, kTracks> largest{};
    for (size_t n = 0; n < v.frames.size(); ++n) {
        const Image& image = v.frames[n];
        const Image* previous = n > 0 ? &v.frames[n - 1] : nullptr;
        Bytes record;
        uint8_t kind = 0;
        // A palette record is written for the first frame and for any frame whose palette differs
        // from the one before.
        if (previous == nullptr || previous->palette != image.palette) {
            record += PaletteRecord(image, previous);
            kind |= kPaletteFlag;
        }
        // Chunks go in track-number order whatever the order of `v.tracks`, and track t sets kind
        // bit 1 + t.
        for (int number = 0; number < kTracks; ++number)
            for (const Track& t : v.tracks) {
                if (t.number != number) continue;
                const auto span = TrackSpan(v, t, n);
                // An empty span adds no chunk and sets no kind bit for this frame.
                if (span.second <= span.first) continue;
                const Bytes chunk = SoundChunk(t, span);
                // The header's largest-chunk size excludes the 4-byte length word.
                largest[number] = std::max(largest[number], static_cast<uint32_t>(chunk.size() - 4));
                record += chunk;
                kind = static_cast<uint8_t>(kind | (2 << number));
            }
        BitWriter w;
        for (const Piece& p : pieces[n]) {
            // Each piece starts with its type code. Full pieces then carry eight pair codes for
            // each of their blocks, in block order.
            PutCode(w, type.CodeOf(p.type));
            if ((p.type & 3) != kFullBlock) continue;
            for (int block : p.blocks)
                for (uint16_t pair : FullPairs(v, image, block, b)) PutCode(w, full.CodeOf(pair));
        }
        Bytes stream = w.bytes();
        if (stream.empty()) stream.push_back('\0');  // a frame carries at least one byte of blocks
        record += stream;
        while (record.size() % 4 != 0) record.push_back('\0');
        records.push_back(std::move(record));
        kinds.push_back(kind);
    }

    // The header and the tables.
    Bytes out = "SMK2";
    Put32(out, static_cast<uint32_t>(v.width));
    Put32(out, static_cast<uint32_t>(v.height));
    Put32(out, static_cast<uint32_t>(v.frames.size()));
    Put32(out, static_cast<uint32_t>(v.frameRate));
    Put32(out, 0);  // flags: no ring frame, no interlacing or doubling
    for (uint32_t size : largest) Put32(out, size);
    Put32(out, static_cast<uint32_t>(treeData.size()));
    for (const BigTree* t : {&mono, &colours, &full, &type}) Put32(out, t->TableBytes());
    for (int number = 0; number < kTracks; ++number) {
        uint32_t word = 0;
        for (const Track& t : v.tracks) {
            if (t.number != number) continue;
            uint8_t format = kTrackPresent;
            if (t.bits == 16) format |= kTrack16Bit;
            if (t.channels == 2) format |= kTrackStereo;
            // The rate fills bits 0-23 and the format byte bits 24-31. A track number with no
            // track leaves a zero word.
            word = static_cast<uint32_t>(t.rate) | (static_cast<uint32_t>(format) << 24);
        }
        Put32(out, word);
    }
    Put32(out, 0);
    // After the header come the frame sizes, the kinds, the padded tree data and the records, all
    // in frame order. A decoder needs the sizes to find each record.
    for (const Bytes& r : records) Put32(out, static_cast<uint32_t>(r.size()) | kKeyFrame);
    for (uint8_t k : kinds) Put8(out, k);
    out += treeData;
    for (const Bytes& r : records) out += r;
    *bytes = std::move(out);
    return true;
}

}  // namespace smkfile
