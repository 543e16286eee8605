// The landscape streamer's image caches: the decoded blocks (at most 16)
// and, for each of the eight levels of detail, up to 256 level images: the
// 32 x 32 textures of the ground squares, taken from the block images at
// the resolution of the square's size. The renderer asks for images while
// it draws; an image not held yet is queued and built after the landscape
// pass, and meanwhile the square is drawn with a quarter of its parent's
// image or with the placeholder.
//
// No near image is ever built from a block whose record the window does
// not hold: the request is dropped and made again by a later frame, so
// nothing stale enters the caches or the altitude cache. The far levels
// (5-7) read the records the window lacks at once, and their blocks'
// heights go to the far rings' corners, never to the altitude cache.
#include <cstring>

#include "3d/landscap.h"
#include "3d/lstream.h"
#include "H/settings.h"
#include "general/frametim.h"

namespace {

constexpr int32_t kBlockKeyMask = ~((kBlockUnits >> LandscapeStreamer::kKeyShift) - 1);
constexpr int kBlockRows = kTexelSide - 1;         // row 256 is the block's southern edge
using option::kSmoothingBit;
constexpr uint32_t kServeTicks = 3;

// A square's side in units of 512 at level L.
constexpr int32_t SquareKeys(int level) { return 8 << level; }

int ImageBytes(int level) { return level <= 1 ? kFineImageBytes : kLevelImageBytes; }

// The quarter of its parent that a square is: 1 south-west, 2 south-east,
// 3 north-west, 4 north-east.
uint8_t QuarterCode(int32_t xKey, int32_t zKey, int level) {
    const int32_t half = SquareKeys(level);
    return static_cast<uint8_t>(1 + ((xKey & half) != 0 ? 1 : 0) + ((zKey & half) != 0 ? 2 : 0));
}

// Holds the streamer busy while a cache entry is allocated, so that the
// out-of-memory path purges no level image; a frame's own busy flag stays.
class BusyHold {
public:
    explicit BusyHold(uint8_t& flag) : flag_(flag), saved_(flag) { flag_ = 1; }
    ~BusyHold() { flag_ = saved_; }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    uint8_t& flag_;
    uint8_t saved_;
};

}  // namespace

// --- The index and the recently-used list -------------------------------------------------------------

CacheEntry* ImageCache::Find(int32_t xKey, int32_t zKey) const {
    CacheEntry* row = index;
    while (row != nullptr && row->zKey < zKey) row = row->nextRow;
    if (row == nullptr || row->zKey != zKey) return nullptr;
    CacheEntry* e = row;
    while (e != nullptr && e->xKey < xKey) e = e->nextInRow;
    return e != nullptr && e->xKey == xKey ? e : nullptr;
}

void ImageCache::Insert(CacheEntry* e) {
    e->nextRow = nullptr;
    e->nextInRow = nullptr;
    CacheEntry** link = &index;
    while (*link != nullptr && (*link)->zKey < e->zKey) link = &(*link)->nextRow;
    CacheEntry* head = *link;
    if (head == nullptr || head->zKey != e->zKey) {  // a new row
        e->nextRow = head;
        *link = e;
    } else if (e->xKey < head->xKey) {               // the row's new head
        e->nextRow = head->nextRow;
        e->nextInRow = head;
        head->nextRow = nullptr;
        *link = e;
    } else {
        CacheEntry** in = &head->nextInRow;
        while (*in != nullptr && (*in)->xKey < e->xKey) in = &(*in)->nextInRow;
        e->nextInRow = *in;
        *in = e;
    }
    ToFront(e);
}

// The entry's link is found by walking its row: the index holds a few
// dozen rows at most.
void ImageCache::Remove(CacheEntry* e) {
    CacheEntry** link = &index;
    while (*link != nullptr && (*link)->zKey < e->zKey) link = &(*link)->nextRow;
    CacheEntry* head = *link;
    if (head == e) {
        if (e->nextInRow != nullptr) {
            e->nextInRow->nextRow = e->nextRow;
            *link = e->nextInRow;
        } else {
            *link = e->nextRow;
        }
    } else if (head != nullptr && head->zKey == e->zKey) {
        CacheEntry** in = &head->nextInRow;
        while (*in != nullptr && *in != e) in = &(*in)->nextInRow;
        if (*in == e) *in = e->nextInRow;
    }
    e->nextRow = nullptr;
    e->nextInRow = nullptr;
    Unlink(e);
}

void ImageCache::Unlink(CacheEntry* e) {
    if (e->prevUsed != nullptr) e->prevUsed->nextUsed = e->nextUsed;
    else if (firstUsed == e) firstUsed = e->nextUsed;
    if (e->nextUsed != nullptr) e->nextUsed->prevUsed = e->prevUsed;
    else if (lastUsed == e) lastUsed = e->prevUsed;
    e->prevUsed = nullptr;
    e->nextUsed = nullptr;
}

void ImageCache::ToFront(CacheEntry* e) {
    if (firstUsed == e) return;
    Unlink(e);
    e->nextUsed = firstUsed;
    if (firstUsed != nullptr) firstUsed->prevUsed = e;
    firstUsed = e;
    if (lastUsed == nullptr) lastUsed = e;
}

void ImageCache::FreeAll() {
    for (CacheEntry* e = firstUsed; e != nullptr;) {
        CacheEntry* next = e->nextUsed;
        delete[] e->buffer;
        delete e;
        e = next;
    }
    index = nullptr;
    firstUsed = nullptr;
    lastUsed = nullptr;
    count = 0;
}

// --- Decoded blocks -------------------------------------------------------------------------------------

uint8_t* LandscapeStreamer::GetDecodedBlock(int32_t x, int32_t z) {
    const int32_t xKey = (x >> LandscapeStreamer::kKeyShift) & kBlockKeyMask;
    const int32_t zKey = (z >> LandscapeStreamer::kKeyShift) & kBlockKeyMask;
    if (CacheEntry* e = decoded.Find(xKey, zKey); e != nullptr) {
        decoded.ToFront(e);
        return e->buffer;
    }
    // Nothing to decode with before the first reset, nor without a record.
    const uint8_t* held = codeTable != nullptr ? WindowRecord(x, z) : nullptr;
    if (held == nullptr) return nullptr;
    // A world tick polled while decoding may give the window slot another
    // record: decode from a copy.
    uint8_t record[kLandRecordBytes];
    std::memcpy(record, held, kLandRecordBytes);
    CacheEntry* e = nullptr;
    if (decoded.count < decoded.limit) {
        BusyHold hold(busy);
        e = new CacheEntry;
        ++decoded.count;
    } else {
        e = decoded.lastUsed;
        decoded.Remove(e);
    }
    if (e->buffer == nullptr) {
        BusyHold hold(busy);
        e->buffer = new uint8_t[kLandscapeBlockBytes]();
    }
    DecodeBlock(record, e->buffer, e->buffer + kBlockHeightsOffset);
    e->xKey = xKey;
    e->zKey = zKey;
    decoded.Insert(e);
    return e->buffer;
}

// --- Level images ----------------------------------------------------------------------------------------

bool LandscapeStreamer::FillLevelImage(uint8_t* image, int32_t xKey, int32_t zKey, int level) {
    if (level >= kFirstFarLevel) return FillFarImage(image, xKey, zKey, level);
    const int32_t x = xKey << LandscapeStreamer::kKeyShift, z = zKey << LandscapeStreamer::kKeyShift;
    const uint8_t* block = GetDecodedBlock(x, z);
    if (block == nullptr) return false;
    const int32_t blockX = xKey & kBlockKeyMask, blockZ = zKey & kBlockKeyMask;
    CopyHeightsToCache(blockX << LandscapeStreamer::kKeyShift, blockZ << LandscapeStreamer::kKeyShift, block + kBlockHeightsOffset);
    const int row0 = kBlockRows - (zKey - blockZ);
    const int col0 = xKey - blockX;
    auto src = [&](int k, int j) { return block[(row0 - k) * kTexelSide + col0 + j]; };
    uint8_t* out = image + 2;
    constexpr int W = kLevelImageSide;
    const bool smoothing = (g_Settings.detailSetC & kSmoothingBit) != 0;
    if (level >= 2) {
        const int step = 1 << (level - 2);
        for (int k = 0; k < W; ++k)
            for (int j = 0; j < W; ++j) out[k * W + j] = src(k * step, j * step);
        return true;
    }
    const int rows = W + 1;
    const int spread = level == 1 ? 2 : 4;
    if (!smoothing || LoadTile(kMixTile) == nullptr) {
        for (int k = 0; k < rows; ++k)
            for (int j = 0; j < W; ++j) out[k * W + j] = src(k / spread, j / spread);
        return true;
    }
    const uint8_t* mixTable = LoadTile(kMixTile);
    auto mix = [mixTable](uint8_t p, uint8_t q) { return mixTable[p * 256 + q]; };
    uint8_t* row = nullptr;
    if (level == 1) {
        for (int i = 0; i <= W / 2; ++i) {
            row = out + 2 * i * W;
            for (int j = 0; j < W / 2; ++j) {
                const uint8_t a = src(i, j), b = src(i, j + 1);
                row[2 * j] = a;
                row[2 * j + 1] = mix(b, a);
            }
        }
        for (int r = 1; r < W; r += 2)
            for (int j = 0; j < W; ++j) out[r * W + j] = mix(out[(r + 1) * W + j], out[(r - 1) * W + j]);
        return true;
    }
    for (int i = 0; i <= W / 4; ++i) {
        row = out + 4 * i * W;
        for (int j = 0; j < W / 4; ++j) {
            const uint8_t a = src(i, j), b = src(i, j + 1), m = mix(b, a);
            row[4 * j] = a;
            row[4 * j + 1] = mix(a, m);
            row[4 * j + 2] = m;
            row[4 * j + 3] = mix(b, m);
        }
    }
    for (int g = 0; g < W; g += 4) {
        const uint8_t* low = out + g * W;
        const uint8_t* high = out + (g + 4) * W;
        uint8_t* middle = out + (g + 2) * W;
        for (int j = 0; j < W; ++j) {
            middle[j] = mix(high[j], low[j]);
            out[(g + 1) * W + j] = mix(low[j], middle[j]);
            out[(g + 3) * W + j] = mix(high[j], middle[j]);
        }
    }
    return true;
}

bool LandscapeStreamer::FillFarImage(uint8_t* image, int32_t xKey, int32_t zKey, int level) {
    if (codeTable == nullptr) return false;  // no tiles read: nothing to decode with
    const int blocks = 1 << (level - kFirstFarLevel);  // a side
    const int part = kLevelImageSide / blocks;         // image texels a block, a side
    const int step = kBlockRows / part;                // block texels between two of them
    if (farBlock == nullptr) {
        BusyHold hold(busy);
        farBlock = new uint8_t[kLandscapeBlockBytes]();
    }
    // The image takes one texel in `step` each way: smoothing off, only
    // those pass through the feature remap, not the whole block's.
    const bool smoothing = (g_Settings.detailSetC & kSmoothingBit) != 0;
    uint8_t record[kLandRecordBytes];
    uint8_t* out = image + 2;
    for (int bz = 0; bz < blocks; ++bz) {
        for (int bx = 0; bx < blocks; ++bx) {
            const int32_t x = (xKey << kKeyShift) + bx * kBlockUnits, z = (zKey << kKeyShift) + bz * kBlockUnits;
            if (!FarRecord(x, z, record)) return false;
            DecodeBlock(record, farBlock, farBlock + kBlockHeightsOffset, smoothing);
            g_LandscapeRenderer.NoteBlockCorners(x, z, farBlock + kBlockHeightsOffset);
            for (int k = 0; k < part; ++k)
                for (int j = 0; j < part; ++j) {
                    const uint8_t texel = farBlock[(kBlockRows - k * step) * kTexelSide + j * step];
                    out[(bz * part + k) * kLevelImageSide + bx * part + j] = smoothing ? texel : featureRemap[texel];
                }
        }
    }
    return true;
}

// Builds the image of a square into a new entry, or into the level's least
// recently used one when the level is full; null (and nothing changed) when
// its block has no record at hand. A far image is made whole before an
// entry is taken for it.
static CacheEntry* BuildLevelImage(LandscapeStreamer& s, int32_t xKey, int32_t zKey, int level) {
    const bool far = level >= LandscapeStreamer::kFirstFarLevel;
    uint8_t farImage[kLevelImageBytes];
    if (far) {
        if (!s.FillFarImage(farImage, xKey, zKey, level)) return nullptr;
    } else if (s.GetDecodedBlock(xKey << LandscapeStreamer::kKeyShift, zKey << LandscapeStreamer::kKeyShift) == nullptr) {
        return nullptr;
    }
    ImageCache& cache = s.levels[level];
    CacheEntry* e = nullptr;
    if (cache.count < cache.limit) {
        BusyHold hold(s.busy);
        e = new CacheEntry;
        e->buffer = new uint8_t[ImageBytes(level)]();
        e->buffer[1] = kLevelImageSize;
        ++cache.count;
    } else {
        e = cache.lastUsed;
        cache.Remove(e);
    }
    // The block was decoded just now and stays the most recent one.
    if (far) std::memcpy(e->buffer + 2, farImage + 2, kLevelImageBytes - 2);
    else s.FillLevelImage(e->buffer, xKey, zKey, level);
    e->buffer[0] = kWholeImage;
    e->xKey = xKey;
    e->zKey = zKey;
    cache.Insert(e);
    return e;
}

uint8_t* LandscapeStreamer::GetLevelImage(int32_t xKey, int32_t zKey, int level) {
    ImageCache& cache = levels[level];
    if (CacheEntry* e = cache.Find(xKey, zKey); e != nullptr) {
        cache.ToFront(e);
        e->buffer[0] = kWholeImage;
        return e->buffer;
    }
    if (level + 1 < kLevels) {
        // A quarter of the parent's image while the square's own is built.
        const int32_t parentMask = ~(SquareKeys(level + 1) - 1);
        if (CacheEntry* p = levels[level + 1].Find(xKey & parentMask, zKey & parentMask); p != nullptr) {
            p->buffer[0] = QuarterCode(xKey, zKey, level);
            RequestLevelImage(xKey, zKey, level);
            return p->buffer;
        }
    }
    // A near square without a parent is built at once, but for the
    // coarsest near level.
    if (level < kNearLevels - 1) {
        if (CacheEntry* e = BuildLevelImage(*this, xKey, zKey, level); e != nullptr) return e->buffer;
    }
    RequestLevelImage(xKey, zKey, level);
    // The coarsest near level, a far square (its image decodes up to 16
    // blocks, after the frame) or no record of the block yet: the
    // placeholder.
    if (placeholder != nullptr) placeholder[0] = kWholeImage;
    return placeholder;
}

void LandscapeStreamer::RequestLevelImage(int32_t xKey, int32_t zKey, int level) {
    if (CacheEntry* e = levels[level].Find(xKey, zKey); e != nullptr) {
        levels[level].ToFront(e);
        return;
    }
    if (requestsInUse >= kRequestPool) return;  // dropped: asked again on a later frame
    if (requestsInUse == 0) {
        for (int k = 0; k < kRequestPool; ++k) freeRequests[k] = &requestPool[k];
    }
    LevelRequest* r = freeRequests[requestsInUse++];
    r->xKey = xKey;
    r->zKey = zKey;
    r->link = requestLists[level];
    requestLists[level] = r;
}

int LandscapeStreamer::RequestCount(int level) const {
    int n = 0;
    for (const LevelRequest* r = requestLists[level]; r != nullptr; r = r->link) ++n;
    return n;
}

// --- Serving requests --------------------------------------------------------------------------------

namespace {

// Serves the first request of the finest level that has any; false when
// none is queued. A square already held (asked twice) is not built again.
bool ServeOne(LandscapeStreamer& s) {
    for (int level = 0; level < LandscapeStreamer::kLevels; ++level) {
        LevelRequest* r = s.requestLists[level];
        if (r == nullptr) continue;
        s.requestLists[level] = r->link;
        s.freeRequests[--s.requestsInUse] = r;
        if (s.levels[level].Find(r->xKey, r->zKey) == nullptr) BuildLevelImage(s, r->xKey, r->zKey, level);
        return true;
    }
    return false;
}

void DiscardRequests(LandscapeStreamer& s) {
    for (LevelRequest*& list : s.requestLists) list = nullptr;
    s.requestsInUse = 0;
}

}  // namespace

void LandscapeStreamer::ServeLevelRequests() {
    if (requestsInUse == 0) return;
    const uint32_t until = g_FrameTimer.Elapsed() + kServeTicks;
    while (ServeOne(*this)) {
        if (g_FrameTimer.Elapsed() > until) break;
    }
    DiscardRequests(*this);
    PollWorldTick();
}

// Every request served, however long it takes (a flight's start builds
// hundreds of images): the clock is read between two images, as the
// frame's serving reads it, so the machine's interrupts and its power
// switch are served on the way.
void LandscapeStreamer::ServeAllLevelRequests() {
    while (ServeOne(*this)) g_FrameTimer.TickCount();
    DiscardRequests(*this);
}

// --- Memory -----------------------------------------------------------------------------------------

void LandscapeStreamer::SetBusy(bool on) { busy = on ? 1 : 0; }

bool LandscapeStreamer::PurgeBlocks(bool oneLevel) {
    if (busy != 0) return false;
    bool freed = false;
    for (int level = 0; level < kLevels; ++level) {
        // The level's queued requests go back to the pool with it.
        while (LevelRequest* r = requestLists[level]) {
            requestLists[level] = r->link;
            freeRequests[--requestsInUse] = r;
        }
        if (levels[level].count == 0) continue;
        levels[level].FreeAll();
        freed = true;
        if (oneLevel) break;
    }
    return freed;
}

void LandscapeStreamer::FreeImageCaches() {
    for (ImageCache& c : levels) c.FreeAll();
    delete[] farBlock;
    farBlock = nullptr;
    decoded.FreeAll();
    decoded.limit = kDecodedLimit;
    DiscardRequests(*this);
}
