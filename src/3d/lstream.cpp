// The landscape streamer: the code tables and tiles, the decoding of a
// block record into a decoded block with its feature pass, the grid
// reference of a position and the height-only read of one record.
#include "3d/lstream.h"

#include <cstring>

#include "3d/landscap.h"
#include "H/settings.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/frametim.h"

LandscapeStreamer g_LandscapeStreamer;

namespace {

constexpr char kWhere[] = "C:3d\\lstream.cpp";
// Our own checks: a tile whose file is shorter than its header claims, or
// whose size does not suit its use.
constexpr int kLineShortTile = 5101;
constexpr int kLineTileSize = 5102;

using option::kSmoothingBit;

// The feature pass looks at eight texels at once where it can: most of a
// block holds no feature colour, and each of its far images decodes
// thousands of blocks as a flight starts.
constexpr uint64_t kEachByte = 0x0101010101010101ull;
constexpr int kGroup = 8;

uint64_t Group(const uint8_t* p) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// Whether a byte of x is below n (n at most 128).
bool AnyBelow(uint64_t x, uint8_t n) { return ((x - kEachByte * n) & ~x & (kEachByte * 0x80)) != 0; }

// A group of no feature colour through the remap, which keeps every colour
// but the feature colours and the unpainted mark (BuildCodeTables): each
// unpainted mark becomes `plain`.
uint64_t Remapped(uint64_t x, uint8_t plain) {
    const uint64_t y = x ^ (kEachByte * kUnpainted);
    const uint64_t low = kEachByte * 0x7F;
    const uint64_t marks = ~(((y & low) + low) | y) & (kEachByte * 0x80);  // the top bit of each mark
    const uint64_t mask = (marks >> 7) * 0xFF;
    return (x & ~mask) | (kEachByte * plain & mask);
}

void Put(uint8_t* p, uint64_t x) { std::memcpy(p, &x, sizeof x); }

uint8_t ExpectedHeader(int n) {
    if (n >= kFirstLargeTile && n < kFirstSmallTile) return kLargeTileHeader;
    return n == kMixTile ? kMixTileHeader : kSmallTileHeader;
}

}  // namespace

// --- Tiles and tables -------------------------------------------------------------------------------

const uint8_t* LandscapeStreamer::LoadTile(int32_t n) {
    if (n < 0 || n >= kTiles) return nullptr;
    const uint64_t bit = uint64_t{1} << n;
    if ((loadedTiles & bit) == 0) {
        const auto file = static_cast<uint16_t>(kFirstTileFile + n);
        auto* block = new FileBlock(file);
        // A tile shorter than its header claims would be read past its end.
        const uint8_t header = block->Size() > 0 ? block->Data()[0] : 0;
        const uint64_t pixels = (uint64_t{1} << (header >> 4)) << (header & 15);
        const uint32_t size = block->Size();
        if (size < 1 + pixels) {
            delete block;
            RefuseDataFile(kWhere, kLineShortTile, file,
                           size == 0 ? std::string("it is empty")
                                     : Formatted("its header asks for %llu pixels, and it holds %u",
                                                 static_cast<unsigned long long>(pixels), size - 1));
        }
        tiles[n] = block;
        loadedTiles |= bit;
    }
    uint8_t* data = tiles[n]->Data();
    return data != nullptr ? data + 1 : nullptr;
}

uint32_t LandscapeStreamer::TileBytes(int32_t n) const {
    if (n < 0 || n >= kTiles || (loadedTiles >> n & 1) == 0) return 0;
    uint32_t size = tiles[n]->Size();
    return size > 0 ? size - 1 : 0;
}

void LandscapeStreamer::ReleaseTiles() {
    for (int n = 0; n < kTiles; ++n) {
        delete tiles[n];
        tiles[n] = nullptr;
    }
    loadedTiles = 0;
}

void LandscapeStreamer::BuildCodeTables() {
    for (int n = kMixTile; n <= kLastTile; ++n) {
        LoadTile(n);
        if (tiles[n]->Data()[0] != ExpectedHeader(n))
            RefuseDataFile(kWhere, kLineTileSize, static_cast<uint16_t>(kFirstTileFile + n),
                           Formatted("its header byte is %02X, where this tile's is %02X", tiles[n]->Data()[0],
                                     ExpectedHeader(n)));
    }
    if (codeTable == nullptr) codeTable = new LandCode[256];
    for (int code = 0; code < 256; ++code) {
        LandCode& c = codeTable[code];
        c = LandCode{};
        if (code >= kFirstFlatCode) {
            const int k = code - kFirstFlatCode;
            c.flat = 1;
            c.colour = static_cast<uint8_t>(kFlatColourBase[k >> 3] + (k & 7));
            continue;
        }
        c.orientation = static_cast<uint8_t>(code / kCodeVariants);
        c.variant = static_cast<uint8_t>(code % kCodeVariants);
        if (c.variant < kLargeVariants)
            c.tile = static_cast<uint8_t>(kFirstLargeTile + c.variant / 4);
        else if (c.variant < kTiledVariants)
            c.tile = static_cast<uint8_t>(c.variant - (kLargeVariants - kFirstSmallTile));
    }
    if (featureRemap == nullptr) featureRemap = new uint8_t[256];
    for (int colour = 0; colour < 256; ++colour)
        featureRemap[colour] = colour < kFeatureColours ? kFeatureRemap[colour] : static_cast<uint8_t>(colour);
    // A texel no patch painted shows plain ground, never the see-through
    // colour 0xFE.
    featureRemap[kUnpainted] = kPlainGround;
    if (placeholder == nullptr) placeholder = new uint8_t[kPlaceholderBytes];
    placeholder[0] = 0;
    placeholder[1] = kLevelImageSize;
    std::memset(placeholder + 2, kPlaceholderColour, kPlaceholderBytes - 2);
    if (scratch == nullptr) scratch = new uint8_t[kLandScratchBytes]();
}

void LandscapeStreamer::FreeCodeTables() {
    ReleaseTiles();
    delete[] codeTable;
    delete[] featureRemap;
    delete[] placeholder;
    delete[] scratch;
    codeTable = nullptr;
    featureRemap = nullptr;
    placeholder = nullptr;
    scratch = nullptr;
    std::vector<ReadHeights>().swap(readHeights);
}

// --- Decoding -------------------------------------------------------------------------------------------

void LandscapeStreamer::DecodeBlock(const uint8_t* record, uint8_t* image, uint8_t* heights, bool remapped) {
    LandCursor cursor;
    cursor.record = record;
    DecodeHeights(cursor, heights);
    FinishTexels(cursor, image, remapped);
}

void LandscapeStreamer::FinishTexels(LandCursor& cursor, uint8_t* image, bool remapped) {
    const bool smoothing = (g_Settings.detailSetC & kSmoothingBit) != 0;
    uint8_t* texels = smoothing ? scratch : image;
    DecodeTexels(cursor, texels);
    PollWorldTick();
    if (!smoothing && remapped) {
        for (int k = 0; k < kTexelBytes;) {
            if (k + kGroup <= kTexelBytes) {
                const uint64_t x = Group(image + k);
                if (!AnyBelow(x, kFeatureColours)) {
                    Put(image + k, Remapped(x, featureRemap[kUnpainted]));
                    k += kGroup;
                    continue;
                }
            }
            uint8_t v = image[k];
            if (v < kFeatureColours || v == kUnpainted) image[k] = featureRemap[v];
            ++k;
        }
    } else if (smoothing) {
        SmoothFeatures(texels);
        WriteSmoothed(texels, image);
    }
    PollWorldTick();
}

// Widens every feature texel to 2 x 2: colours 0, 1 and 2 take the colour
// left, above and above-left; colours 3-15 mark their right, lower and
// lower-right neighbours so. A neighbour outside the image leaves the
// texel as it is.
void LandscapeStreamer::SmoothFeatures(uint8_t* t) {
    const int last = kTexelSide - 1;
    for (int at = 0; at < kTexelBytes;) {
        // Texels of no feature colour are left as they are; a feature
        // colour set ahead by the texels before is seen as the pass comes to it.
        if (at + kGroup <= kTexelBytes && !AnyBelow(Group(t + at), kFeatureColours)) {
            at += kGroup;
            continue;
        }
        const int r = at / kTexelSide, c = at % kTexelSide;
        uint8_t* p = t + at;
        const uint8_t v = *p;
        if (v == 0) {
            if (c > 0) *p = p[-1];
        } else if (v == 1) {
            if (r > 0) *p = p[-kTexelSide];
        } else if (v == 2) {
            if (r > 0 && c > 0) *p = p[-kTexelSide - 1];
        } else if (v < kFeatureColours) {
            if (c < last && p[1] >= kFeatureColours) p[1] = 0;
            if (r < last && p[kTexelSide] >= kFeatureColours) p[kTexelSide] = 1;
            if (r < last && c < last && p[kTexelSide + 1] >= kFeatureColours) p[kTexelSide + 1] = 2;
        }
        ++at;
    }
}

// The image from the widened texels: a feature texel becomes its remapped
// colour mixed in turn with each remapped neighbour through tile 2.
void LandscapeStreamer::WriteSmoothed(const uint8_t* t, uint8_t* image) {
    const uint8_t* mix = LoadTile(kMixTile);
    constexpr int W = kTexelSide;
    static constexpr int kInner[] = {-W - 1, -W, -W + 1, -1, 1, W - 1, W, W + 1};
    static constexpr int kFirstTexel[] = {W + 1, 1, W};
    static constexpr int kFirstRow[] = {W - 1, W + 1, -1, 1, W};
    static constexpr int kFirstColumn[] = {-W + 1, W + 1, 1, W, -W};
    const int last = kTexelSide - 1;
    for (int at = 0; at < kTexelBytes;) {
        if (at + kGroup <= kTexelBytes) {
            const uint64_t x = Group(t + at);
            if (!AnyBelow(x, kFeatureColours)) {
                Put(image + at, Remapped(x, featureRemap[kUnpainted]));
                at += kGroup;
                continue;
            }
        }
        const int r = at / W, c = at % W;
        const uint8_t v = t[at];
        if (v >= kFeatureColours) {
            image[at++] = featureRemap[v];  // itself, or plain ground for 0xFE
            continue;
        }
        int a = featureRemap[v];
        const int* around = nullptr;
        int count = 0;
        if (r == last || c == last) {
            count = 0;
        } else if (r == 0) {
            around = c == 0 ? kFirstTexel : kFirstRow;
            count = c == 0 ? 3 : 5;
        } else if (c == 0) {
            around = kFirstColumn;
            count = 5;
        } else {
            around = kInner;
            count = 8;
        }
        for (int k = 0; k < count; ++k) a = mix[featureRemap[t[at + around[k]]] * 256 + a];
        image[at++] = static_cast<uint8_t>(a);
    }
}

// --- Positions ---------------------------------------------------------------------------------------------

uint32_t LandscapeStreamer::BlockOffsetAt(int32_t x, int32_t z) {
    const uint32_t ux = static_cast<uint32_t>(x);
    const uint32_t uz = static_cast<uint32_t>(z);
    return (((ux >> 17) & 7) << 12) | (((uz >> 17) & 7) << 15) | (((ux >> 20) & 7) << 18) |
           (((uz >> 20) & 7) << 21) | (((ux >> 23) & 7) << 24) | (((uz >> 23) & 7) << 27);
}

bool LandscapeStreamer::ReadLandscapeBlock(int32_t x, int32_t z, uint8_t* heights) {
    const uint8_t* held = HeldHeights(x, z);
    if (held == nullptr) return false;
    std::memcpy(heights, held, kHeightBytes);
    CopyHeightsToCache(static_cast<int32_t>(x & ~(kBlockUnits - 1)), static_cast<int32_t>(z & ~(kBlockUnits - 1)),
                       heights);
    return true;
}

const uint8_t* LandscapeStreamer::ReadBlockHeights(int32_t x, int32_t z) {
    const uint8_t* held = HeldHeights(x, z);
    if (held != nullptr)
        g_LandscapeRenderer.NoteBlockCorners(static_cast<int32_t>(x & ~(kBlockUnits - 1)),
                                             static_cast<int32_t>(z & ~(kBlockUnits - 1)), held);
    return held;
}

const uint8_t* LandscapeStreamer::HeldHeights(int32_t x, int32_t z) {
    // While a flight is being set up no area has been chosen yet: the
    // position's own area is made the current one.
    const bool second = x > kSecondAreaMinX && x < kSecondAreaMaxX && z > kSecondAreaMinZ && z < kSecondAreaMaxZ;
    const LandArea& area = kLandAreas[second ? 1 : 0];
    const int64_t dx = (int64_t{x} - area.originX) >> kBlockShift;
    const int64_t dz = (int64_t{z} - area.originZ) >> kBlockShift;
    if (dx < 0 || dz < 0 || dx >= kAreaBlocks || dz >= kAreaBlocks) return nullptr;  // no file holds it
    if (area.originX != areaOriginX || area.originZ != areaOriginZ || g_FileManager.cdArea[0].fileNumber != area.files[0])
        SelectLandscapeArea(x, z);
    const uint32_t index = static_cast<uint32_t>(LandRecordIndex(0, static_cast<int>(dx), static_cast<int>(dz)));
    const uint32_t changes = g_FileManager.cdAreaChanges;
    if (readHeights.empty()) readHeights.resize(kReadHeightsSide * kReadHeightsSide);
    ReadHeights& held = readHeights[(dz % kReadHeightsSide) * kReadHeightsSide + dx % kReadHeightsSide];
    if (held.file == areaFiles[0] && held.recordIndex == index && held.areaChanges == changes) return held.heights;
    uint8_t* record = g_FileManager.ReadCdBlock(areaFiles[0], kLandRecordBytes, index * kLandRecordBytes, false);
    if (record == nullptr) return nullptr;
    uint8_t* grid = scratch != nullptr ? scratch + kBlockHeightsOffset : held.heights;
    LandCursor cursor;
    cursor.record = record;
    DecodeHeights(cursor, grid);
    ::operator delete(record);
    if (grid != held.heights) std::memcpy(held.heights, grid, kHeightBytes);
    held.areaChanges = changes;
    held.recordIndex = index;
    held.file = areaFiles[0];
    return held.heights;
}

void LandscapeStreamer::DropReadHeights() {
    for (ReadHeights& r : readHeights) r.file = kNoReadFile;
}

void LandscapeStreamer::CopyHeightsToCache(int32_t blockX, int32_t blockZ, const uint8_t* heights) {
    g_LandscapeRenderer.NoteBlockCorners(blockX, blockZ, heights);
    uint8_t* cache = g_LandscapeRenderer.altitudeCache;
    if (cache == nullptr) return;
    g_LandscapeRenderer.altitudeCacheEmpty = false;
    constexpr int kSideCells = 256;
    constexpr int kBlockCells = 32;
    const int row0 = static_cast<int>((static_cast<uint32_t>(INT32_MAX) - static_cast<uint32_t>(blockZ)) >> 12 & 255) &
                     ~(kBlockCells - 1);
    const int column0 = static_cast<int>(static_cast<uint32_t>(blockX) >> 12 & 255) & ~(kBlockCells - 1);
    for (int r = 1; r <= kBlockCells; ++r)
        std::memcpy(cache + 1 + (row0 + r - 1) * kSideCells + column0, heights + r * kHeightSide + 1, kBlockCells);
}

// --- The module ---------------------------------------------------------------------------------------------

void InitLStreamModule() { g_LandscapeStreamer = LandscapeStreamer{}; }

void DoneLStreamModule() {
    g_LandscapeStreamer.FreeImageCaches();
    g_LandscapeStreamer.FreeCodeTables();
    g_LandscapeStreamer.FreeWindow();
    g_LandscapeStreamer.FreeRequests();
}
