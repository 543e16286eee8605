// The landscape renderer: turns the ground, the cloud layer and the horizon
// around the eye into nodes of the frame's draw tree and draws those nodes
// when the tree is flushed. Only what the frame renderer reaches stands here
// yet: the frame's distances and cloud base, the work buffer and altitude
// cache that 3D drawing hands it, the ground altitude under a point, and the
// per-frame routines, which add no landscape until the ground rings exist.
#pragma once
#include <cstdint>

struct CornerSet;
struct DrawNode;
struct Window;
struct Matrix3;
class DrawTree;
class Item;

// The corner-point work buffer: one allocation taken from in sequence.
struct LandWorkBuffer {
    uint8_t* current;
    uint8_t* start;
    uint8_t* end;
};

class LandscapeRenderer {
public:
    static constexpr int32_t kWorkBufferBytes = 67584;
    static constexpr int32_t kCacheBytes = 65538;  // size byte, 256 x 256 heights, a spare byte
    static constexpr uint8_t kCacheSize = 0x88;
    static constexpr int32_t kHighCloudBase = 333332;

    // --- Frame ---------------------------------------------------------------------------
    void DrawLandscape(Window* target, const Matrix3* view, int32_t x, int32_t y, int32_t z, uint16_t heading);
    void SetupFrame();
    void EndFrame();
    void PrefetchLevels(Item* item, bool queueOnly);

    // --- The draw tree's landscape kinds ----------------------------------------------------
    void DrawCell(DrawNode* node);
    void DrawCloudUnderCell(DrawNode* node);
    void DrawHorizonNode(DrawNode* node);
    void DrawCloudTopCell(DrawNode* node);

    // --- Ground altitude ----------------------------------------------------------------
    void CreateAltitudeCache();
    void FreeAltitudeCache();
    // The cache byte of (x, row coordinate) times 128; the caller passes
    // 0x7FFFFFFF - z as the row coordinate.
    int32_t CacheAltitude(int32_t x, int32_t row);
    // The corner set of the cell holding (x, z), creating the cache on
    // first use.
    void CornerAltitudes(int32_t x, int32_t z, CornerSet& corners);
    int32_t GroundHeight(int32_t x, int32_t y, int32_t z);
    int32_t GroundHeightUnder(const Item* item);
    int32_t CloudTopUnder(int32_t x, int32_t y, int32_t z);

    LandWorkBuffer* work = nullptr;
    uint8_t* altitudeCache = nullptr;
    DrawTree* tree = nullptr;
    Window* window = nullptr;
    const Matrix3* viewMatrix = nullptr;
    int32_t eyeX = 0;
    int32_t eyeY = 0;
    int32_t eyeZ = 0;
    uint16_t eyeHeading = 0;
    int32_t hazeStart = 0;
    int32_t hazeEnd = 0;       // also the item pass's depth limit
    int32_t cloudBase = kHighCloudBase;
    uint8_t insideCloud = 0;
    int16_t tintCounters[3] = {};
};

extern LandscapeRenderer g_LandscapeRenderer;
