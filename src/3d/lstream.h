// The landscape streamer: reads block records of the landscape files and
// decodes them into blocks (height grid and texel image), painting the
// images from the landscape tiles. This part holds the decoding: the code
// tables and tiles, the height and texel decoders, the feature pass, the
// grid reference of a position and the synchronous height-only read.
#pragma once
#include <cstdint>

#include "H/landfile.h"

class FileBlock;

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
    void FreeCodeTables();  // tiles, tables, scratch buffer and placeholder

    // --- Decoding -----------------------------------------------------------------------
    // One record into a decoded block's image and height grid.
    void DecodeBlock(const uint8_t* record, uint8_t* image, uint8_t* heights);
    void DecodeHeights(LandCursor& cursor, uint8_t* heights);
    void DecodeTexels(LandCursor& cursor, uint8_t* image);
    void FinishTexels(LandCursor& cursor, uint8_t* image);

    // --- The image caches -----------------------------------------------------------------
    // Frees level images (one level at a time when asked); true when it
    // freed something.
    bool PurgeBlocks(bool oneLevel);

    // --- The frame's calls ------------------------------------------------------------------
    // The renderer's frame holds the streamer busy while it adds the
    // landscape, and serves queued level-image requests between its steps.
    void SetBusy(bool busy);
    void ServeLevelRequests();
    void Shutdown();

    // --- Positions -------------------------------------------------------------------------
    static uint32_t BlockOffsetAt(int32_t x, int32_t z);
    // The current area's record of the block holding (x, z) read from its
    // direction-0 file, its height grid decoded into `heights`; false when
    // the block lies outside the area or the record cannot be read.
    bool ReadLandscapeBlock(int32_t x, int32_t z, uint8_t* heights);

    // --- State ------------------------------------------------------------------------------
    int32_t areaOriginX = kLandAreas[0].originX;
    int32_t areaOriginZ = kLandAreas[0].originZ;
    uint16_t areaFiles[kDirections] = {kLandAreas[0].files[0], kLandAreas[0].files[1],
                                       kLandAreas[0].files[2], kLandAreas[0].files[3]};
    uint8_t firstUse = 1;     // the code tables are built at the next reset

    FileBlock* tiles[kTiles] = {};
    uint64_t loadedTiles = 0;            // one bit per loaded tile number
    LandCode* codeTable = nullptr;       // 256 codes
    uint8_t* featureRemap = nullptr;     // 256 colours
    uint8_t* placeholder = nullptr;      // a level image of the placeholder colour
    uint8_t* scratch = nullptr;          // 67277 bytes

private:
    void PaintPatch(LandCursor& cursor, const LandCode& code, int32_t start, uint8_t* image);
    void SmoothFeatures(uint8_t* texels);
    void WriteSmoothed(const uint8_t* texels, uint8_t* image);
};

extern LandscapeStreamer g_LandscapeStreamer;

void InitLStreamModule();
void DoneLStreamModule();

// The placeholder image: a status byte, the size byte of 32 x 32, texels.
inline constexpr int kLevelImageSide = 32;
inline constexpr uint8_t kLevelImageSize = 0x55;
inline constexpr int kPlaceholderBytes = 2 + kLevelImageSide * kLevelImageSide;
