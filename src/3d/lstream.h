// The landscape streamer: holds the block records around the eye in a
// window of 21 x 21 blocks, read in the background one record per world
// tick, and decodes records into blocks (height grid and texel image),
// painting the images from the landscape tiles. lstream.cpp holds the
// decoding tables and the height-only read, ldecode.cpp the decoders,
// lwindow.cpp the window and its reads.
#pragma once
#include <cstdint>
#include <vector>

#include "H/landfile.h"

class FileBlock;
class Item;

// One slot of the window or of a side store: the record index (its file
// offset / 4096) and the 4096-byte record. Besides, the slot knows which
// block its record belongs to and which read it still waits for, so that a
// record arriving late goes only where it is wanted.
struct LandSlot {
    uint32_t recordIndex = 0;
    uint8_t record[kLandRecordBytes] = {};
    uint8_t held = 0;             // 1: the record is the one of block (heldX, heldZ)
    uint8_t waiting = 0;          // 1: the read of (waitFile, waitOffset) has not arrived
    uint16_t waitFile = 0;
    int32_t heldX = 0;
    int32_t heldZ = 0;
    uint32_t waitOffset = 0;
};

// A pending background read.
struct ReadRequest {
    ReadRequest* next = nullptr;
    uint16_t file = 0;
    int32_t offset = 0;
    LandSlot* destination = nullptr;
};

// A position in a block record's bit streams. Bits are taken from the
// least significant end of each byte first; bytes past the record read as
// zero, so no stream reads outside its record.
struct LandCursor {
    const uint8_t* record = nullptr;
    uint32_t size = kLandRecordBytes;
    uint32_t pos = 0;
    uint32_t bit = 0;

    uint8_t Byte(uint32_t at) const { return at < size ? record[at] : 0; }
    uint32_t Bits(int k);           // k at most 8
    int32_t Signed3();              // -3 to 3
    void Align();                   // on to the next byte unless at a byte start
};

// What a code of a block's code list paints.
struct LandCode {
    uint8_t flat = 0;         // 1: a flat colour
    uint8_t colour = 0;       // the flat colour
    uint8_t tile = 0;         // 0: no tile (variants 30-35)
    uint8_t orientation = 0;
    uint8_t variant = 0;
};

// An entry of an image cache: its place in the index (rows sorted by z,
// each row a chain sorted by x) and in the most-recently-used list, its
// keys (positions >> 9) and its buffer.
struct CacheEntry {
    CacheEntry* nextRow = nullptr;    // row heads only
    CacheEntry* nextInRow = nullptr;
    CacheEntry* prevUsed = nullptr;
    CacheEntry* nextUsed = nullptr;
    int32_t xKey = 0;
    int32_t zKey = 0;
    int16_t spare = 0;
    uint8_t* buffer = nullptr;
};

// One cache: the index, the recently-used list (first = most recent), how
// many entries it holds and how many it may hold.
struct ImageCache {
    int32_t count = 0;
    int32_t limit = 0;
    CacheEntry* index = nullptr;
    CacheEntry* firstUsed = nullptr;
    CacheEntry* lastUsed = nullptr;

    CacheEntry* Find(int32_t xKey, int32_t zKey) const;
    void Insert(CacheEntry* e);
    void Remove(CacheEntry* e);
    void ToFront(CacheEntry* e);     // most recently used
    void Unlink(CacheEntry* e);      // out of the recently-used list
    // Frees every entry and its buffer; the count becomes 0.
    void FreeAll();
};

// A queued level-image request.
struct LevelRequest {
    LevelRequest* link = nullptr;
    int32_t xKey = 0;
    int32_t zKey = 0;
};

class LandscapeStreamer {
public:
    static constexpr int kTiles = 64;

    // --- Code tables and tiles ------------------------------------------------------
    // The pixels of tile n (after its size byte): file 0x9600 + n, loaded
    // on first use and kept until the streamer shuts down; null for a
    // number outside 0-63.
    const uint8_t* LoadTile(int32_t n);
    // How many bytes follow the size byte of a loaded tile.
    uint32_t TileBytes(int32_t n) const;
    // The shutdown's part: hands every loaded tile back.
    void ReleaseTiles();
    void BuildCodeTables();
    void FreeCodeTables();  // tiles, tables, scratch buffer, placeholder and read heights

    // --- Decoding -----------------------------------------------------------------------
    // One record into a decoded block's image and height grid. Unless
    // `remapped`, a texel of the image, smoothing off, is left for its
    // reader to pass through the feature remap (featureRemap[texel]).
    void DecodeBlock(const uint8_t* record, uint8_t* image, uint8_t* heights, bool remapped = true);
    void DecodeHeights(LandCursor& cursor, uint8_t* heights);
    void DecodeTexels(LandCursor& cursor, uint8_t* image);
    void FinishTexels(LandCursor& cursor, uint8_t* image, bool remapped = true);

    // --- The image caches (lcache.cpp) ---------------------------------------------------
    // Levels 0-4 are the near ones, built from the window's decoded blocks;
    // levels 5-7, the far country a high eye sees, take 1, 2 and 4 blocks a
    // side, each block's record decoded on its own for them.
    static constexpr int kLevels = 8;
    static constexpr int kNearLevels = 5;
    static constexpr int kFirstFarLevel = kNearLevels;
    static constexpr int kKeyShift = 9;   // keys are positions in units of 512
    static constexpr int kDecodedLimit = 16;
    static constexpr int kLevelLimit = 256;
    static constexpr int kRequestPool = 256;

    // The decoded block holding a position, decoded from the window's
    // record on a miss; null when the window has no record of it.
    uint8_t* GetDecodedBlock(int32_t x, int32_t z);
    // The image of a level-L square (keys in units of 512), or a stand-in:
    // the parent's image with the quarter code in its status byte, or the
    // placeholder.
    uint8_t* GetLevelImage(int32_t xKey, int32_t zKey, int level);
    void RequestLevelImage(int32_t xKey, int32_t zKey, int level);
    // Builds queued images: the finest level first, for about 3 ticks.
    void ServeLevelRequests();
    void ServeAllLevelRequests();
    // Frees level images (one level at a time when asked); true when it
    // freed something. Refused while the streamer is busy.
    bool PurgeBlocks(bool oneLevel);
    // Held while a frame draws the landscape and while a cache entry is
    // being allocated, so that the out-of-memory path frees no image in use.
    void SetBusy(bool busy);
    // Every image, decoded block and request given back (Reset, Shutdown).
    void FreeImageCaches();

    // A level image's own texels built from its decoded block: false when
    // the window has no record of the block yet. A far level's image is
    // built from the records of its blocks (FillFarImage).
    bool FillLevelImage(uint8_t* image, int32_t xKey, int32_t zKey, int level);
    // A far level's image: every block of its square decoded into the far
    // buffer in turn and sampled at the image's texel spacing, its corner
    // heights noted for the far rings; false when a record cannot be had.
    bool FillFarImage(uint8_t* image, int32_t xKey, int32_t zKey, int level);
    // The record of the block holding (x, z): the window's, else read at
    // once from the area's direction-0 file; zeros outside the area (flat,
    // unpainted ground); false when it cannot be read.
    bool FarRecord(int32_t x, int32_t z, uint8_t* record);
    int RequestCount(int level) const;

    ImageCache decoded{0, kDecodedLimit};
    ImageCache levels[kLevels] = {{0, kLevelLimit}, {0, kLevelLimit}, {0, kLevelLimit}, {0, kLevelLimit},
                                  {0, kLevelLimit}, {0, kLevelLimit}, {0, kLevelLimit}, {0, kLevelLimit}};
    uint8_t* farBlock = nullptr;  // a LandscapeBlock the far images decode into, taken at first use
    LevelRequest requestPool[kRequestPool] = {};
    LevelRequest* freeRequests[kRequestPool] = {};  // from `requestsInUse` on: the free records
    int32_t requestsInUse = 0;
    LevelRequest* requestLists[kLevels] = {};
    uint8_t busy = 0;

    // --- The block window -------------------------------------------------------------------
    static constexpr int kWindowSide = 21;
    static constexpr int kWindowSlots = kWindowSide * kWindowSide;  // 441
    static constexpr int kSideDepth = 5;
    static constexpr int kSideSlots = kWindowSide * kSideDepth;     // 105
    static constexpr int kRunRecords = kWindowSide + 2 * kSideDepth;  // 31
    static constexpr int kIdleTicks = 300;
    static constexpr int kIdleSkips = 100;

    void Reset();
    void InitWindow();
    void Restart();
    void Shutdown();
    void StreamLandscapeTick();
    void SelectLandscapeArea(int32_t x, int32_t z);
    // The record of the block holding (x, z) when it lies in the window
    // and its read has arrived; null otherwise.
    const uint8_t* WindowRecord(int32_t x, int32_t z) const;
    // True from the window's set-up to its shutdown.
    bool HasWindow() const { return window[0] != nullptr; }
    bool InWindowCentre(int32_t x, int32_t z) const;
    bool EdgePushBack(const Item* item, int32_t& dx, int32_t& dz) const;
    void AddReadRequest(ReadRequest* request);
    void ServeReadRequest();
    // The landscape renderer's altitude cache takes a block's height grid
    // (rows and columns 1-32) at the block's place.
    static void CopyHeightsToCache(int32_t blockX, int32_t blockZ, const uint8_t* heights);
    int PendingReads() const;

    // --- Positions -------------------------------------------------------------------------
    static uint32_t BlockOffsetAt(int32_t x, int32_t z);
    // The record of the block holding (x, z) read at once from the
    // direction-0 file of the area that holds the position (made the
    // current area when it is not), its height grid decoded into `heights`
    // and copied into the altitude cache when there is one; false when the
    // block lies outside that area.
    bool ReadLandscapeBlock(int32_t x, int32_t z, uint8_t* heights);
    // The same read with the grid's corners noted for the far rings, the
    // altitude cache left as it is: the grid as kept (below) until the
    // next read, or null.
    const uint8_t* ReadBlockHeights(int32_t x, int32_t z);

    // The height grids of the blocks read at once, one for each place of
    // a square of 16 x 16 blocks (as the altitude cache wraps): each query
    // of the set-up reads the 3 x 3 blocks around its position, mostly ones
    // a query before it read. A grid is the one of its record while the
    // area's file has not changed (FileManager::cdAreaChanges); a change of
    // area drops them all.
    struct ReadHeights {
        uint32_t areaChanges = 0;
        uint32_t recordIndex = 0;
        uint16_t file = kNoReadFile;
        uint8_t heights[kHeightBytes] = {};
    };
    static constexpr uint16_t kNoReadFile = 0xFFFF;
    static constexpr int kReadHeightsSide = 16;
    std::vector<ReadHeights> readHeights;  // taken at the first read
    void DropReadHeights();

    // --- State ------------------------------------------------------------------------------
    int32_t areaOriginX = kLandAreas[0].originX;
    int32_t areaOriginZ = kLandAreas[0].originZ;
    uint16_t areaFiles[kDirections] = {kLandAreas[0].files[0], kLandAreas[0].files[1],
                                       kLandAreas[0].files[2], kLandAreas[0].files[3]};
    uint8_t firstUse = 1;     // the code tables are built at the next reset

    LandSlot* window[kWindowSlots] = {};  // row-major, row 0 north, column 0 west
    LandSlot* sideA[kSideSlots] = {};     // 5 entries a line
    LandSlot* sideB[kSideSlots] = {};
    int32_t windowX = 0;                  // x of the western column's blocks
    int32_t windowZ = 0;                  // z of the northern row's blocks
    uint8_t direction = 0;
    uint16_t currentFile = 0;
    ReadRequest* pending = nullptr;
    int32_t idleTicks = 0;                // idle counter A
    int32_t idleSkips = 0;                // idle counter B

    FileBlock* tiles[kTiles] = {};
    uint64_t loadedTiles = 0;            // one bit per loaded tile number
    LandCode* codeTable = nullptr;       // 256 codes
    uint8_t* featureRemap = nullptr;     // 256 colours
    uint8_t* placeholder = nullptr;      // a level image of the placeholder colour
    uint8_t* scratch = nullptr;          // 67277 bytes

    // The window, side stores and pending reads freed (Shutdown's part).
    void FreeWindow();
    void FreeRequests();

private:
    // The read of both: the grid decoded into its place among the kept
    // ones, or kept there from a read before; null when there is none.
    const uint8_t* HeldHeights(int32_t x, int32_t z);
    void RotateRows(int count);           // rows move south by count
    void RotateColumns(int count);        // columns move east by count
    void RotateSideStores();
    void MoveOneLine(int d);
    void Recentre(int d);
    void RequestLine(int d, int k, bool sync);
    void RequestRun(int d, int line, LandSlot* const before[], LandSlot* const after[], bool sync);
    void AssignSlot(LandSlot* slot, int d, int32_t blockX, int32_t blockZ, bool sync);
    void PaintPatch(LandCursor& cursor, const LandCode& code, int32_t start, uint8_t* image);
    void SmoothFeatures(uint8_t* texels);
    void WriteSmoothed(const uint8_t* texels, uint8_t* image);
};

extern LandscapeStreamer g_LandscapeStreamer;

void InitLStreamModule();
void DoneLStreamModule();

// A level image (and the placeholder): a status byte, the size byte of
// 32 x 32, texels row by row from the square's southern edge northward.
// Images of levels 0 and 1 carry a 33rd row.
inline constexpr int kLevelImageSide = 32;
inline constexpr uint8_t kLevelImageSize = 0x55;
inline constexpr int kPlaceholderBytes = 2 + kLevelImageSide * kLevelImageSide;
inline constexpr int kFineImageBytes = 2 + (kLevelImageSide + 1) * kLevelImageSide;  // 1058
inline constexpr int kLevelImageBytes = kPlaceholderBytes;                           // 1026
// Status codes of a returned image: 0 the whole image, 1-4 a quarter of the
// parent's (south-west, south-east, north-west, north-east).
inline constexpr uint8_t kWholeImage = 0;
