// The landscape renderer: turns the ground, the cloud layer and the horizon
// around the eye into nodes of the frame's draw tree and draws those nodes
// when the tree is flushed. The ground is laid out in nested square rings
// of cells of five sizes (the levels of detail): small cells near the eye,
// each further ring with cells twice as large, the finest level chosen by
// the eye's height. Each cell is textured with the level image of its
// square and fades into haze far away. It also answers the ground altitude
// under a point from its altitude cache. What it reads of the mission and
// of the player's aircraft its caller hands it with each frame.
#pragma once
#include <cstdint>

#include "3d/polyren.h"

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

// One level of detail: the side of its square around the eye and of its
// cells, in world units.
struct LandLevel {
    int32_t extent;
    int32_t cell;
};

// A corner of a ground triangle being drawn: its point and texture place.
struct TexCorner {
    CornerPoint point;
    int16_t u;
    int16_t v;
};

// What the caller hands the renderer for a frame: the mission's sky (it
// sets the cloud base) and what the screen tints read of the player's
// aircraft and of the eye.
struct LandscapeInputs {
    int16_t skyCode = 0;          // the career's sky code
    bool player = false;          // a player's aircraft is flown: tints A and B count
    int32_t playerCondition = 0;  // tint A rises from 56, falls below
    uint8_t playerTintFlag = 0;   // tint B rises while set (the flight model locked)
    uint8_t inCloud = 0;          // tint C rises while the eye is inside the cloud layer
};

class LandscapeRenderer {
public:
    // The work buffer holds the corner points of the worst frame: below the
    // cloud base the ground rings from level f to the last far level and
    // the cloud rings from 4 - f to 4 (289 + 280 points a further ring), and
    // the horizon takes a few more.
    static constexpr int32_t kWorkPoints = 2 * 289 + 7 * 280 + 46;  // 2584
    static constexpr int32_t kWorkBufferBytes = kWorkPoints * static_cast<int32_t>(sizeof(CornerPoint));
    static constexpr int32_t kCacheBytes = 65538;  // size byte, 256 x 256 heights, a spare byte
    static constexpr uint8_t kCacheSize = 0x88;
    static constexpr int32_t kHighCloudBase = 333332;
    static constexpr int32_t kLowCloudBase = 166666;
    // Levels 0-4 are the near ones (and the cloud layer's); from a height
    // the ground goes on in the far levels 5-7, as far as the haze lets it
    // be seen.
    static constexpr int kLevels = 8;
    static constexpr int kLastLevel = 4;
    static constexpr int kLastFarLevel = kLevels - 1;
    // Edge codes of a piece: its sides facing the coarser ring outside.
    static constexpr uint8_t kNorth = 1, kEast = 2, kSouth = 4, kWest = 8, kAllSides = 15;

    // --- Frame ---------------------------------------------------------------------------
    void DrawLandscape(Window* target, const Matrix3* view, int32_t x, int32_t y, int32_t z, uint16_t heading,
                       const LandscapeInputs& frameInputs);
    void SetupFrame();
    void EndFrame();
    void PrefetchLevels(Item* item, bool queueOnly);
    int32_t HazeFactor(int32_t depth) const;
    // The detail key's step: the highest clear bit of bits 6-0 of the
    // settings' detail byte is set; with all set the fill word goes down.
    static void StepDetail();

    // --- The ground rings (public for the tests) ----------------------------------------------
    void DrawGroundRings();
    // The south-west corner of the level's square around (x, z).
    static void SquareCorner(int level, int32_t x, int32_t z, int32_t& x0, int32_t& z0);
    // The level whose cells have this size; fatal at `line` otherwise.
    static int LevelOfCell(int32_t cell, int line);
    // What a piece of cells lies on: the ground, the cloud layer's flat
    // underside, or the cloud tops over their relief.
    enum class Surface : uint8_t { kGround, kCloudUnder, kCloudTops };
    // Emits the cells of a piece of cols x rows cells of size `cell` whose
    // south-west corner is (x0, z0).
    void EmitPiece(int32_t x0, int32_t z0, int32_t cols, int32_t rows, int32_t cell, uint8_t edges,
                   Surface surface = Surface::kGround);
    int32_t SurfaceAltitude(Surface surface, int32_t x, int32_t z);
    void InsertNode(int16_t kind, int32_t depth, int32_t shift, CornerPoint* const corners[4], const uint8_t* image);
    // True when the quadrilateral of four view-space points at one shift
    // may be seen through the 90-degree view pyramid.
    static bool MayBeVisible(const CornerPoint* const p[4]);
    // The view-space position of a world offset from the eye at a shift.
    void ToView(int32_t dx, int32_t dy, int32_t dz, int32_t shift, CornerPoint& p) const;
    // The smallest shift at which the offsets' view positions fit.
    int32_t ViewShift(const int32_t (*offsets)[3], int n) const;
    // Room for n corner points in the work buffer, or null.
    CornerPoint* TakePoints(int32_t n);
    void ProjectCorner(CornerPoint& p) const;
    void DrawTexturedTriangle(const TexCorner& a, const TexCorner& b, const TexCorner& c, int depth);
    void DrawCellTriangles(const TexCorner& sw, const TexCorner& nw, const TexCorner& ne, const TexCorner& se,
                           int32_t nearest, bool hazed);
    static int Subdivisions(int32_t eyeHeight, int32_t nearest);

    // --- The draw tree's landscape kinds ----------------------------------------------------
    int32_t ProjectCellCorners(CornerPoint* const* corners);
    void DrawCell(DrawNode* node);
    void DrawCloudUnderCell(DrawNode* node);
    void DrawHorizonNode(DrawNode* node);
    void DrawCloudTopCell(DrawNode* node);
    void DrawCloudCell(DrawNode* node);

    // --- The cloud layer, the horizon and the screen tints -------------------------------------
    // The cloud pass of the frame; it ends with the horizon.
    void DrawCloudLayer();
    // The cloud rings: the underside flat at the base, or the tops over the
    // relief (the caller raises the base for them).
    void DrawCloudRings(bool tops);
    // The relief of the tops at a grid point, over the current base.
    int32_t CloudTopPoint(int32_t x, int32_t z) const;
    void DrawHorizon();
    // Bands are cut at the drop altitude by the eye's height: below the
    // farthest ring, under the ground level.
    static int32_t DropAltitude(int32_t eyeAltitude);
    // Updates the tint counters and applies a tint; true when one is active.
    bool ScreenTints();
    // The view's pitch (up positive), from the view matrix.
    uint16_t ViewPitch() const;

    // The far distance of the rings out to a level: the depth to which its
    // square covers the view whichever way the eye looks (six of its cells,
    // the square being aligned to two).
    static int32_t FarDistance(int level);
    // How far the country is seen from a height over the ground, and the
    // last level whose rings reach that far.
    static int32_t GroundReach(int32_t height);
    static int LastLevelFor(int32_t reach);
    // Whether all four corners of a cell lie beyond the haze end.
    bool WhollyHazed(const CornerPoint* const c[4]) const;

    // --- Ground altitude ----------------------------------------------------------------
    // The altitude of a grid point of the ground: the altitude cache's
    // within the square it holds (the level-4 square around the eye),
    // beyond it the far corners' when known.
    int32_t GroundPointAltitude(int32_t x, int32_t z);
    // The corners of a block (its height grid's) noted for the far rings.
    void NoteBlockCorners(int32_t blockX, int32_t blockZ, const uint8_t* heights);
    // The altitude of a block corner from the noted ones; false when unknown.
    bool FarCornerAltitude(int32_t x, int32_t z, int32_t& altitude) const;
    void ForgetFarCorners();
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

    const LandLevel* levels = nullptr;
    int32_t lastGroundLevel = kLastLevel;
    int32_t groundReach = 0;  // how far the frame's country is seen, the far hills' distance
    int32_t firstGroundLevel = kLastLevel;
    int32_t firstCloudLevel = 0;
    int32_t lastCloudLevel = kLastLevel;
    int32_t eyeHeight = 0;           // above the ground under the eye
    int32_t lowestAltitude = INT32_MAX;  // of the points drawn this frame; the horizon reads it
    const uint8_t* cellImage = nullptr;  // the texture of the cell being drawn

    LandWorkBuffer* work = nullptr;
    uint8_t* altitudeCache = nullptr;
    // Nothing written into the cache since a query of the set-up emptied
    // it: the next such query may read its blocks without copying them in.
    bool altitudeCacheEmpty = false;
    // The block corners noted for the far rings: a place for each corner
    // by its block numbers (position >> 17) modulo 128 each way, knowing
    // the corner it holds. The farthest square is 64 blocks across.
    struct FarCorner {
        int16_t blockX = 0;
        int16_t blockZ = 0;
        uint8_t height = 0;  // x 128 units
        uint8_t known = 0;
    };
    static constexpr int kFarCornerSide = 128;
    FarCorner farCorners[kFarCornerSide * kFarCornerSide];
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
    uint8_t texturedClouds = 0;
    uint8_t fadeLevel = 0;         // the last cloud pass's fade level
    int32_t cloudHazeStart = 0;
    int32_t cloudHazeEnd = 0;
    int16_t tintCounters[3] = {};  // A, B, C
    int8_t tintMode = -1;          // the tint shown by the last frame, -1 none
    LandscapeInputs inputs;  // the frame's, as handed to DrawLandscape
};

extern LandscapeRenderer g_LandscapeRenderer;
