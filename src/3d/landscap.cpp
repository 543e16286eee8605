// The landscape renderer: the frame's set-up, the ground rings and the
// cloud layer's rings, their pieces and cells, the drawing of a ground
// cell, the prefetch of level images and the ground altitude. The cloud
// layer's cells, the horizon and the screen tints are in lsky.cpp.
#include "3d/landscap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "3d/drawtree.h"
#include "3d/fixmath.h"
#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/landloc.h"
#include "3d/lstream.h"
#include "3d/viewsel.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "graphics/wrapper.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "H/wrap.h"

LandscapeRenderer g_LandscapeRenderer;

using namespace landrun;

namespace {

constexpr int32_t kHazeStartNear = 0x20000;
constexpr int32_t kHazeStartFar = 0x30000;
constexpr uint8_t kDetailNearHaze = 0x01;
constexpr char kWhere[] = "C:3d\\landscap.cpp";
constexpr int kLineNoCache = 1466;
constexpr int kLinePieceCell = 381;
constexpr int kLinePrefetchCell = 5075;
constexpr int32_t kCellShift = 12;
constexpr int32_t kCacheMask = 255;
constexpr int32_t kStreamReach = 400000;  // beyond this from the eye the streamed ground reads 0
constexpr int32_t kOne = 0x10000;         // 1.0 in 16.16
constexpr int32_t kSquareCells = 16;
constexpr int32_t kInnerCells = 8;
constexpr int32_t kSeamRaise = 10;        // a named side is raised by this << shift

// The cloud layer's haze and relief.
constexpr int32_t kCloudHazeNear = 0x18000;
constexpr int32_t kCloudHazeFar = 0x1C000;
constexpr int kCloudRelief = 240;

// The levels of detail and the one after the last.
constexpr LandLevel kLevelTable[LandscapeRenderer::kLevels + 1] = {
    {65536, 4096},      {131072, 8192},     {262144, 16384},     {524288, 32768},     {1048576, 65536},
    {2097152, 131072},  {4194304, 262144},  {8388608, 524288},   {16777216, 1048576},
};

// From a height the country is seen out to this many times the eye's
// height before the haze takes it, as far as the last far level's rings
// reach; the haze ends a quarter of the way further again, so that the
// farthest country is hazed deep but not wholly into the sky's colour.
constexpr int32_t kHazeReach = 40;
constexpr int32_t kFarCells = 6;  // a level's far distance, in its cells

// First ground level by the eye's height above the ground, first cloud
// level by its height above the cloud base: one finer for each limit the
// height is below.
constexpr int32_t kGroundLimits[] = {366666, 166666, 66666, 33333};
constexpr int32_t kCloudLimits[] = {183333, 83333, 33333};

// Cloud base by the mission's sky code.
constexpr int16_t kHighCloudSkies[] = {1, 3};

constexpr int kDetailBits = 7;            // bits 6-0 of the detail byte
constexpr int32_t kHighEye = 66666;

// The division that keeps the haze factor's (d - start) x 256 within 32
// bits.
constexpr int32_t kHazeExact = 0x7FFFFF;

constexpr uint8_t kQuarterHalf = 16;
constexpr int16_t kTexelLast = 31;
constexpr int16_t kQuarterLast = 15;

int32_t Finer(int32_t h, const int32_t* limits, int n) {
    int32_t level = LandscapeRenderer::kLastLevel;
    for (int k = 0; k < n; ++k)
        if (h < limits[k]) --level;
    return level;
}

int HighestBit(uint64_t v) { return v == 0 ? -1 : 63 - __builtin_clzll(v); }

int32_t NormalisedDepth(const CornerPoint& p) {
    return wrap::Sar32(p.z, static_cast<unsigned>(std::clamp(16 - p.shift, 0, 31)));
}

}  // namespace

// --- Frame ------------------------------------------------------------------------------

void LandscapeRenderer::DrawLandscape(Window* target, const Matrix3* view, int32_t x, int32_t y, int32_t z,
                                      uint16_t heading, const LandscapeInputs& frameInputs) {
    inputs = frameInputs;
    window = target;
    viewMatrix = view;
    eyeX = x;
    eyeY = y;
    eyeZ = z;
    eyeHeading = heading;
    const bool culling = g_PolygonRenderer.SetBackFaceCulling(true);
    SetupFrame();
    PollWorldTick();
    lowestAltitude = INT32_MAX;
    if (eyeY <= cloudBase) DrawGroundRings();
    DrawCloudLayer();
    g_PolygonRenderer.SetBackFaceCulling(culling);
}

void LandscapeRenderer::SetupFrame() {
    levels = kLevelTable;
    if (work != nullptr) work->current = work->start;
    const int16_t sky = inputs.skyCode;
    const bool high = std::find(std::begin(kHighCloudSkies), std::end(kHighCloudSkies), sky) != std::end(kHighCloudSkies);
    cloudBase = high ? kHighCloudBase : kLowCloudBase;
    lastGroundLevel = lastCloudLevel = kLastLevel;
    if (eyeY < cloudBase) {
        eyeHeight = wrap::Sub32(eyeY, GroundHeight(eyeX, eyeY, eyeZ));
        firstGroundLevel = Finer(eyeHeight, kGroundLimits, 4);
        firstCloudLevel = kLastLevel - firstGroundLevel;
    } else {
        eyeHeight = wrap::Sub32(eyeY, GroundHeight(eyeX, eyeY, eyeZ));
        firstCloudLevel = Finer(wrap::Sub32(eyeY, cloudBase), kCloudLimits, 3);
        firstGroundLevel = firstCloudLevel;
    }
    if (g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyHit(flightkey::kDetail)) StepDetail();

    // The item pass reads the haze end as its depth limit. Below the cloud
    // base the country is seen the farther the higher the eye: the rings go
    // on in far levels until they cover the view out to that reach, and the
    // haze ends a quarter of the way beyond it.
    int32_t altitude = static_cast<int32_t>(wrap::Abs32(eyeY) & 0x7FFFFFFF);
    hazeStart = (g_Settings.detailSetC & kDetailNearHaze) != 0 ? kHazeStartNear : kHazeStartFar;
    int64_t end = int64_t{kFar} + altitude / 4 + altitude / 16 + altitude / 32;
    const int64_t reach = GroundReach(eyeY < cloudBase ? eyeHeight : 0);
    lastGroundLevel = LastLevelFor(reach);
    groundReach = static_cast<int32_t>(reach);
    end = std::max(end, reach + (reach - kFar) / 4);
    hazeEnd = static_cast<int32_t>(end > INT32_MAX ? INT32_MAX : end);
    int32_t half = (hazeEnd - hazeStart) / 2;
    hazeStart += eyeY / 2 < half ? eyeY / 2 : half;

    cloudHazeStart = (g_Settings.detailSetC & kDetailNearHaze) != 0 ? kCloudHazeNear : kCloudHazeFar;
    const int64_t gap = std::abs(int64_t{cloudBase} - eyeY);
    cloudHazeEnd = Clamp32(int64_t{kFar} + gap / 4 + gap / 16 + gap / 32);
}

int32_t LandscapeRenderer::FarDistance(int level) { return kFarCells * kLevelTable[level].cell; }

int32_t LandscapeRenderer::GroundReach(int32_t height) {
    return static_cast<int32_t>(std::min(int64_t{kFar} + int64_t{kHazeReach} * std::max(height, 0),
                                         int64_t{FarDistance(kLastFarLevel)}));
}

int LandscapeRenderer::LastLevelFor(int32_t reach) {
    int level = kLastLevel;
    while (level < kLastFarLevel && FarDistance(level) < reach) ++level;
    return level;
}

void LandscapeRenderer::StepDetail() {
    uint8_t& detail = g_Settings.detailSetC;
    for (int bit = kDetailBits - 1; bit >= 0; --bit) {
        if ((detail & (1u << bit)) == 0) {
            detail = static_cast<uint8_t>(detail | (1u << bit));
            return;
        }
    }
    if (--g_Settings.shadingLevel < 0) {
        g_Settings.shadingLevel = kTopFillLevel;
        detail = 0;
    }
}

int32_t LandscapeRenderer::HazeFactor(int32_t d) const {
    if (d > hazeEnd) return kHazeFull;
    const int64_t span = int64_t{hazeEnd} - hazeStart;
    if (span <= 0) return d >= hazeStart ? kHazeFull : -kHazeFull;
    if (d < hazeStart - span) return -kHazeFull;
    const int64_t over = int64_t{d} - hazeStart;
    int64_t r = 0;
    if (over > kHazeExact) {
        const int64_t step = span / 256;
        r = step == 0 ? kHazeFull : over / step;
    } else {
        r = over * 256 / span;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(r, -kHazeFull, kHazeFull));
}

void LandscapeRenderer::EndFrame() {
    if (work != nullptr) work->current = work->start;
}

// --- The rings of the ground and of the cloud layer ------------------------------------------

void LandscapeRenderer::SquareCorner(int level, int32_t x, int32_t z, int32_t& x0, int32_t& z0) {
    const LandLevel& l = kLevelTable[level];
    const int32_t align = ~(2 * l.cell - 1);
    x0 = wrap::Sub32(x & align, l.extent / 2);
    z0 = wrap::Sub32(z & align, l.extent / 2);
}

int LandscapeRenderer::LevelOfCell(int32_t cell, int line) {
    for (int level = 0; level < kLevels; ++level)
        if (kLevelTable[level].cell == cell) return level;
    FatalLine(kWhere, line);
}

// The first level is one piece; each further level is the ring between its
// square and the square inside it, cut into eight pieces.
template <class Emit>
static void WalkRings(int first, int last, int32_t eyeX, int32_t eyeZ, Emit emit) {
    using L = LandscapeRenderer;
    for (int level = first; level <= last; ++level) {
        const int32_t c = kLevelTable[level].cell;
        int32_t x0 = 0, z0 = 0;
        L::SquareCorner(level, eyeX, eyeZ, x0, z0);
        if (level == first) {
            emit(x0, z0, kSquareCells, kSquareCells, c, L::kAllSides);
            continue;
        }
        int32_t ix0 = 0, iz0 = 0;
        L::SquareCorner(level - 1, eyeX, eyeZ, ix0, iz0);
        const int32_t w = wrap::Sub32(ix0, x0) / c, s = wrap::Sub32(iz0, z0) / c;
        const int32_t e = kSquareCells - kInnerCells - w, n = kSquareCells - kInnerCells - s;
        const int32_t ix1 = wrap::Add32(ix0, kInnerCells * c), iz1 = wrap::Add32(iz0, kInnerCells * c);
        emit(x0, iz1, w, n, c, L::kNorth | L::kWest);
        emit(ix0, iz1, kInnerCells, n, c, L::kNorth);
        emit(ix1, iz1, e, n, c, L::kNorth | L::kEast);
        emit(x0, iz0, w, kInnerCells, c, L::kWest);
        emit(ix1, iz0, e, kInnerCells, c, L::kEast);
        emit(x0, z0, w, s, c, L::kSouth | L::kWest);
        emit(ix0, z0, kInnerCells, s, c, L::kSouth);
        emit(ix1, z0, e, s, c, L::kSouth | L::kEast);
    }
}

void LandscapeRenderer::DrawGroundRings() {
    levels = kLevelTable;
    WalkRings(firstGroundLevel, lastGroundLevel, eyeX, eyeZ,
              [this](int32_t x0, int32_t z0, int32_t cols, int32_t rows, int32_t cell, uint8_t edges) {
                  EmitPiece(x0, z0, cols, rows, cell, edges);
              });
}

void LandscapeRenderer::DrawCloudRings(bool tops) {
    WalkRings(firstCloudLevel, lastCloudLevel, eyeX, eyeZ,
              [this, tops](int32_t x0, int32_t z0, int32_t cols, int32_t rows, int32_t cell, uint8_t edges) {
                  EmitPiece(x0, z0, cols, rows, cell, edges, tops ? Surface::kCloudTops : Surface::kCloudUnder);
              });
}

int32_t LandscapeRenderer::CloudTopPoint(int32_t x, int32_t z) const {
    const uint8_t* map = g_ImageMapCache.GetImageMap(kCloudRelief, 0);
    if (map == nullptr) return cloudBase;
    const uint32_t columns = static_cast<uint32_t>(ImageMapWidth(map[0]));
    const uint32_t rowCount = static_cast<uint32_t>(ImageMapHeight(map[0]));
    const uint32_t c = (static_cast<uint32_t>(x) >> kCellShift) & (columns - 1);
    const uint32_t r = (static_cast<uint32_t>(wrap::Sub32(INT32_MAX, z)) >> kCellShift) & (rowCount - 1);
    return wrap::Add32(cloudBase, map[1 + r * columns + c] * kHeightUnit);
}

void LandscapeRenderer::ToView(int32_t dx, int32_t dy, int32_t dz, int32_t shift, CornerPoint& p) const {
    const int16_t* m = viewMatrix->m;
    const int64_t v[3] = {dx, dy, dz};
    int32_t out[3];
    for (int row = 0; row < 3; ++row) {
        const int64_t sum = (m[row * 3] * v[0] + m[row * 3 + 1] * v[1] + m[row * 3 + 2] * v[2]) * 2;
        out[row] = Clamp32(sum >> std::clamp(shift, 0, 62));
    }
    p.x = out[0];
    p.y = out[1];
    p.z = out[2];
    p.shift = static_cast<int16_t>(shift);
}

// As the shape points' rotation: the 16.16 results' whole parts keep
// within 15 bits.
int32_t LandscapeRenderer::ViewShift(const int32_t (*offsets)[3], int n) const {
    const int16_t* m = viewMatrix->m;
    uint64_t largest = 0;
    for (int k = 0; k < n; ++k)
        for (int row = 0; row < 3; ++row) {
            const int64_t sum = (m[row * 3] * int64_t{offsets[k][0]} + m[row * 3 + 1] * int64_t{offsets[k][1]} +
                                 m[row * 3 + 2] * int64_t{offsets[k][2]}) * 2;
            largest = std::max(largest, static_cast<uint64_t>(sum < 0 ? -sum : sum));
        }
    return std::max(0, HighestBit(largest) - 30);
}

CornerPoint* LandscapeRenderer::TakePoints(int32_t n) {
    if (work == nullptr) return nullptr;
    const size_t bytes = static_cast<size_t>(n) * sizeof(CornerPoint);
    if (static_cast<size_t>(work->end - work->current) < bytes) return nullptr;
    auto* points = reinterpret_cast<CornerPoint*>(work->current);
    work->current += bytes;
    return points;
}

// Sides: an edge is horizontally inside when an end lies within the 90
// degrees across or it crosses x = 0.
bool LandscapeRenderer::MayBeVisible(const CornerPoint* const p[4]) {
    int32_t x[4], y[4], z[4];
    for (int k = 0; k < 4; ++k) {  // halved, so that sums and negations stay in 32 bits
        x[k] = p[k]->x >> 1;
        y[k] = p[k]->y >> 1;
        z[k] = p[k]->z >> 1;
    }
    auto within = [](int32_t a, int32_t zz) { return std::abs(int64_t{a}) <= std::abs(int64_t{zz}); };
    auto crosses = [](int32_t a, int32_t b) { return (a < 0) != (b < 0); };
    bool anyInside = false;
    for (int k = 0; k < 4; ++k) {
        const int j = (k + 1) & 3;
        const bool inside = within(x[k], z[k]) || within(x[j], z[j]) || crosses(x[k], x[j]);
        if (!inside) continue;
        anyInside = true;
        if (within(y[k], z[k]) || within(y[j], z[j]) || (y[k] < 0 && y[j] >= 0)) return true;
    }
    const bool diagonal02 = crosses(x[0], x[2]), diagonal13 = crosses(x[1], x[3]);
    if (!anyInside && !diagonal02 && !diagonal13) return false;
    return (diagonal02 && crosses(y[0], y[2])) || (diagonal13 && crosses(y[1], y[3]));
}

// The altitude of a grid point of a surface: the ground's from the cache,
// the cloud tops' over the relief, the underside's flat at the base.
int32_t LandscapeRenderer::SurfaceAltitude(Surface surface, int32_t x, int32_t z) {
    switch (surface) {
        case Surface::kGround: return GroundPointAltitude(x, z);
        case Surface::kCloudTops: return CloudTopPoint(x, z);
        case Surface::kCloudUnder: break;
    }
    return cloudBase;
}

void LandscapeRenderer::EmitPiece(int32_t x0, int32_t z0, int32_t cols, int32_t rows, int32_t cell, uint8_t edges,
                                  Surface surface) {
    const int level = LevelOfCell(cell, kLinePieceCell);
    if (cols <= 0 || rows <= 0) return;
    const bool ground = surface == Surface::kGround;

    // The piece test on its four corners; the cloud layer's on a flat
    // rectangle at the base.
    const int32_t x1 = wrap::Add32(x0, cols * cell), z1 = wrap::Add32(z0, rows * cell);
    const int32_t cornerXZ[4][2] = {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}};
    int32_t offsets[4][3];
    for (int k = 0; k < 4; ++k) {
        const int32_t altitude = ground ? SurfaceAltitude(surface, cornerXZ[k][0], cornerXZ[k][1]) : cloudBase;
        offsets[k][0] = wrap::Sub32(cornerXZ[k][0], eyeX);
        offsets[k][1] = wrap::Sub32(altitude, eyeY);
        offsets[k][2] = wrap::Sub32(cornerXZ[k][1], eyeZ);
    }
    const int32_t shift = ViewShift(offsets, 4) + (surface == Surface::kCloudTops ? 1 : 0);  // room for the relief
    CornerPoint corners[4];
    const CornerPoint* cp[4];
    bool nearAll = true;
    for (int k = 0; k < 4; ++k) {
        ToView(offsets[k][0], offsets[k][1], offsets[k][2], shift, corners[k]);
        cp[k] = &corners[k];
        if (corners[k].z >= (kOne >> std::min(shift, 31))) nearAll = false;
    }
    if (nearAll || !MayBeVisible(cp)) return;

    // The corner points, row by row from south to north, each west to east.
    const int32_t across = cols + 1;
    CornerPoint* points = TakePoints(across * (rows + 1));
    if (points == nullptr) return;  // the work buffer is full: the piece is left out
    const int32_t raise = kSeamRaise << shift;
    for (int32_t i = 0; i <= rows; ++i) {
        const int32_t z = wrap::Add32(z0, i * cell);
        for (int32_t j = 0; j < across; ++j) {
            const int32_t x = wrap::Add32(x0, j * cell);
            int32_t altitude = SurfaceAltitude(surface, x, z);
            // On a side facing the coarser ring, a point between two of its
            // corners takes their mean, so that no crack opens between them
            // (the flat underside has none to open).
            const bool oddX = (x & cell) != 0, oddZ = (z & cell) != 0;
            const bool northOrSouth = ((edges & kSouth) != 0 && i == 0) || ((edges & kNorth) != 0 && i == rows);
            const bool westOrEast = ((edges & kWest) != 0 && j == 0) || ((edges & kEast) != 0 && j == cols);
            if (surface != Surface::kCloudUnder) {
                if (northOrSouth && oddX)
                    altitude = static_cast<int32_t>(
                        (int64_t{SurfaceAltitude(surface, x - cell, z)} + SurfaceAltitude(surface, x + cell, z)) / 2);
                else if (westOrEast && oddZ)
                    altitude = static_cast<int32_t>(
                        (int64_t{SurfaceAltitude(surface, x, z - cell)} + SurfaceAltitude(surface, x, z + cell)) / 2);
                if (northOrSouth || westOrEast) altitude = wrap::Add32(altitude, raise);
            }
            if (ground) lowestAltitude = std::min(lowestAltitude, altitude);
            CornerPoint& p = points[i * across + j];
            p = CornerPoint{};
            p.xKey = x >> LandscapeStreamer::kKeyShift;
            p.zKey = z >> LandscapeStreamer::kKeyShift;
            ToView(wrap::Sub32(x, eyeX), wrap::Sub32(altitude, eyeY), wrap::Sub32(z, eyeZ), shift, p);
        }
    }

    // A node for each cell that may be seen; a ground cell needs its image.
    const int16_t kind = ground ? drawnode::kCell
                                : surface == Surface::kCloudTops ? drawnode::kCloudTop : drawnode::kCloudUnder;
    const int32_t nearLimit = kOne >> std::min(shift, 31);
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            CornerPoint* const cell4[4] = {&points[i * across + j], &points[(i + 1) * across + j],
                                           &points[(i + 1) * across + j + 1], &points[i * across + j + 1]};
            const int32_t depth = std::max({cell4[0]->z, cell4[1]->z, cell4[2]->z, cell4[3]->z});
            if (depth < nearLimit) continue;
            if (edges != kAllSides && !MayBeVisible(cell4)) continue;
            if (level > kLastLevel && WhollyHazed(cell4)) continue;  // the sky's colour there already
            const uint8_t* image = ground ? g_LandscapeStreamer.GetLevelImage(cell4[0]->xKey, cell4[0]->zKey, level)
                                          : nullptr;
            if ((ground && image == nullptr) || tree == nullptr) continue;
            InsertNode(kind, depth, shift, cell4, image);
        }
    }
    PollWorldTick();
}

bool LandscapeRenderer::WhollyHazed(const CornerPoint* const c[4]) const {
    for (int k = 0; k < 4; ++k)
        if (NormalisedDepth(*c[k]) <= hazeEnd) return false;
    return true;
}

// A landscape node of the frame's tree at its farthest corner's depth; a
// ground cell's image tells the quarter it takes.
void LandscapeRenderer::InsertNode(int16_t kind, int32_t depth, int32_t shift, CornerPoint* const corners[4],
                                   const uint8_t* image) {
    DrawNode* node = tree->NewNode(kind);
    if (node == nullptr) return;
    node->kind = kind;
    node->z = depth;
    node->shift = static_cast<int16_t>(shift);
    node->depthKey = wrap::Sar32(depth, static_cast<unsigned>(std::clamp(16 - shift, 0, 31)));
    for (int k = 0; k < 4; ++k) node->corners[k] = corners[k];
    node->image = image;
    node->quarter = image != nullptr ? image[0] : 0;
    node->flags = 0;
    node->item = nullptr;
    tree->Insert(node);
}

// --- Drawing a cell ---------------------------------------------------------------------------

void LandscapeRenderer::ProjectCorner(CornerPoint& p) const {
    g_FixedMath.ProjectCorner(p.x, p.y, p.z, p.screenX, p.screenY);
}

// Near the ground and close to the eye a cell's texture is cut into smaller
// triangles, so that its perspective holds.
int LandscapeRenderer::Subdivisions(int32_t h, int32_t t) {
    if (h < 1024) return t <= 4095 ? 3 : 0;
    if (h < 2048) return t <= 8191 ? 2 : 0;
    if (h < 4096) return t < 8192 ? 1 : 0;
    return 0;
}

// Projects the corners not yet projected and hazes them by their depth;
// returns the nearest corner's whole-unit depth.
int32_t LandscapeRenderer::ProjectCellCorners(CornerPoint* const* c) {
    int32_t nearest = INT32_MAX;
    for (int k = 0; k < 4; ++k) {
        CornerPoint& p = *c[k];
        if (p.projected == 0) {
            ProjectCorner(p);
            p.haze = static_cast<int16_t>(HazeFactor(NormalisedDepth(p)));
            p.projected = 1;
        }
        nearest = std::min<int32_t>(nearest, static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{NormalisedDepth(p)}), INT32_MAX)));
    }
    return nearest;
}

void LandscapeRenderer::DrawCell(DrawNode* node) {
    CornerPoint* const* c = node->corners;
    if (c[0] == nullptr || node->image == nullptr || window == nullptr) return;
    const int32_t nearest = ProjectCellCorners(c);
    bool hazed = false;
    for (int k = 0; k < 4; ++k)
        if (c[k]->haze > 0) hazed = true;
    // Texture places by the quarter of the image the cell takes.
    const int16_t u0 = (node->quarter == 2 || node->quarter == 4) ? kQuarterHalf : 0;
    const int16_t v0 = (node->quarter == 3 || node->quarter == 4) ? kQuarterHalf : 0;
    const int16_t last = node->quarter == 0 ? kTexelLast : kQuarterLast;
    const TexCorner sw{*c[0], u0, v0};
    const TexCorner nw{*c[1], u0, static_cast<int16_t>(v0 + last)};
    const TexCorner ne{*c[2], static_cast<int16_t>(u0 + last), static_cast<int16_t>(v0 + last)};
    const TexCorner se{*c[3], static_cast<int16_t>(u0 + last), v0};
    cellImage = node->image + 1;  // from the size byte on
    // Crossings of the window's edges are found in eye space, so that the
    // texture stays in place at the edges.
    const bool exact = g_PolygonRenderer.exactClip;
    g_PolygonRenderer.SetExactClipping(true);
    DrawCellTriangles(sw, nw, ne, se, nearest, hazed);
    g_PolygonRenderer.SetExactClipping(exact);
}

void LandscapeRenderer::DrawCellTriangles(const TexCorner& sw, const TexCorner& nw, const TexCorner& ne,
                                          const TexCorner& se, int32_t nearest, bool hazed) {
    const int16_t fill = FillLevel();
    if (!hazed) {
        int16_t mode = fill >= 1 ? 2 : 1;
        window->SwapFillMode(&mode);
        const int k = Subdivisions(eyeHeight, nearest);
        DrawTexturedTriangle(sw, nw, ne, k);
        DrawTexturedTriangle(sw, ne, se, k);
        window->SwapFillMode(&mode);
        return;
    }
    int16_t mode = static_cast<int16_t>(1 << fill);
    window->SwapFillMode(&mode);
    g_PolygonRenderer.highEye = eyeY >= kHighEye;
    const TexCorner* triangles[2][3] = {{&sw, &nw, &ne}, {&sw, &ne, &se}};
    for (const auto& t : triangles) {
        g_PolygonRenderer.BeginTexturedShadedImage(cellImage);
        for (const TexCorner* v : t)
            g_PolygonRenderer.AddCornerTexturedShaded(v->point, v->u, v->v,
                                                      static_cast<int16_t>(std::max<int16_t>(v->point.haze, 0)));
        g_PolygonRenderer.DrawPolygon();
    }
    g_PolygonRenderer.highEye = false;
    window->SwapFillMode(&mode);
}

void LandscapeRenderer::DrawTexturedTriangle(const TexCorner& a, const TexCorner& b, const TexCorner& c, int depth) {
    if (a.point.z < 0 && b.point.z < 0 && c.point.z < 0) return;
    if (depth <= 0) {
        g_PolygonRenderer.BeginTexturedImage(cellImage);
        g_PolygonRenderer.AddCornerTextured(a.point, a.u, a.v);
        g_PolygonRenderer.AddCornerTextured(b.point, b.u, b.v);
        g_PolygonRenderer.AddCornerTextured(c.point, c.u, c.v);
        g_PolygonRenderer.DrawPolygon();
        return;
    }
    auto mid = [this](const TexCorner& p, const TexCorner& q) {
        TexCorner m{};
        m.point.x = static_cast<int32_t>((int64_t{p.point.x} + q.point.x) / 2);
        m.point.y = static_cast<int32_t>((int64_t{p.point.y} + q.point.y) / 2);
        m.point.z = static_cast<int32_t>((int64_t{p.point.z} + q.point.z) / 2);
        m.point.shift = static_cast<int16_t>((p.point.shift + q.point.shift) / 2);
        m.u = static_cast<int16_t>((p.u + q.u) / 2);
        m.v = static_cast<int16_t>((p.v + q.v) / 2);
        ProjectCorner(m.point);
        m.point.projected = 1;
        return m;
    };
    const TexCorner ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    DrawTexturedTriangle(a, ab, ca, depth - 1);
    DrawTexturedTriangle(ab, b, bc, depth - 1);
    DrawTexturedTriangle(ab, bc, ca, depth - 1);
    DrawTexturedTriangle(ca, bc, c, depth - 1);
}

// --- Prefetch ----------------------------------------------------------------------------------

void LandscapeRenderer::PrefetchLevels(Item* item, bool queueOnly) {
    LandscapeStreamer& s = g_LandscapeStreamer;
    for (int level = 0; level <= kLastLevel; ++level) {
        if (work != nullptr) work->current = work->start;
        const int32_t cell = kLevelTable[level].cell;
        const int l = LevelOfCell(cell, kLinePrefetchCell);
        int32_t x0 = 0, z0 = 0;
        SquareCorner(l, item->x, item->z, x0, z0);
        for (int32_t i = 0; i < kSquareCells; ++i)
            for (int32_t j = 0; j < kSquareCells; ++j)
                s.RequestLevelImage(wrap::Add32(x0, j * cell) >> LandscapeStreamer::kKeyShift, wrap::Add32(z0, i * cell) >> LandscapeStreamer::kKeyShift, l);
        if (!queueOnly) s.ServeAllLevelRequests();
    }
    if (queueOnly) return;
    // As a flight starts, the far squares the item's height lets be seen,
    // so that its first frames show the far country whole.
    const int32_t reach = GroundReach(wrap::Sub32(item->y, GroundHeight(item->x, item->y, item->z)));
    for (int level = kLastLevel + 1; level <= LastLevelFor(reach); ++level) {
        const int32_t cell = kLevelTable[level].cell;
        int32_t x0 = 0, z0 = 0;
        SquareCorner(level, item->x, item->z, x0, z0);
        for (int32_t i = 0; i < kSquareCells; ++i)
            for (int32_t j = 0; j < kSquareCells; ++j) {
                const int32_t x = wrap::Add32(x0, j * cell), z = wrap::Add32(z0, i * cell);
                const int64_t dx = std::abs(int64_t{wrap::Sub32(x, item->x)} + cell / 2);
                const int64_t dz = std::abs(int64_t{wrap::Sub32(z, item->z)} + cell / 2);
                if (std::max(dx, dz) > int64_t{reach} + cell) continue;
                s.RequestLevelImage(x >> LandscapeStreamer::kKeyShift, z >> LandscapeStreamer::kKeyShift, level);
            }
        s.ServeAllLevelRequests();
    }
}

// --- Ground altitude -------------------------------------------------------------------

void LandscapeRenderer::CreateAltitudeCache() {
    if (altitudeCache != nullptr) return;
    altitudeCache = new uint8_t[kCacheBytes];
    if (altitudeCache == nullptr) FatalLine(kWhere, kLineNoCache);
    std::memset(altitudeCache, 0, kCacheBytes);
    altitudeCache[0] = kCacheSize;
}

void LandscapeRenderer::FreeAltitudeCache() {
    delete[] altitudeCache;
    altitudeCache = nullptr;
}

int32_t LandscapeRenderer::GroundPointAltitude(int32_t x, int32_t z) {
    int32_t x0 = 0, z0 = 0;
    SquareCorner(kLastLevel, eyeX, eyeZ, x0, z0);
    const uint32_t across = static_cast<uint32_t>(kLevelTable[kLastLevel].extent);
    const bool cached = static_cast<uint32_t>(wrap::Sub32(x, x0)) < across && static_cast<uint32_t>(wrap::Sub32(z, z0)) < across;
    int32_t altitude = 0;
    if (!cached && FarCornerAltitude(x, z, altitude)) return altitude;
    return CacheAltitude(x, wrap::Sub32(INT32_MAX, z));
}

namespace {

int FarPlace(int32_t bx, int32_t bz) {
    constexpr int32_t kMask = LandscapeRenderer::kFarCornerSide - 1;
    return (bz & kMask) * LandscapeRenderer::kFarCornerSide + (bx & kMask);
}

}  // namespace

void LandscapeRenderer::NoteBlockCorners(int32_t blockX, int32_t blockZ, const uint8_t* heights) {
    const int32_t bx = wrap::Sar32(blockX, kBlockShift), bz = wrap::Sar32(blockZ, kBlockShift);
    // Row 0 of the grid is the block's north edge, row 32 its south edge;
    // column 1 its west edge, column 33 its east edge.
    constexpr int kNorthRow = 0, kSouthRow = 32, kWestColumn = 1, kEastColumn = 33;
    const struct {
        int32_t dx, dz;
        int row, column;
    } corners[] = {{0, 0, kSouthRow, kWestColumn}, {1, 0, kSouthRow, kEastColumn},
                   {0, 1, kNorthRow, kWestColumn}, {1, 1, kNorthRow, kEastColumn}};
    for (const auto& c : corners) {
        FarCorner& f = farCorners[FarPlace(bx + c.dx, bz + c.dz)];
        f.blockX = static_cast<int16_t>(bx + c.dx);
        f.blockZ = static_cast<int16_t>(bz + c.dz);
        f.height = heights[c.row * kHeightSide + c.column];
        f.known = 1;
    }
}

bool LandscapeRenderer::FarCornerAltitude(int32_t x, int32_t z, int32_t& altitude) const {
    if ((x & (kBlockUnits - 1)) != 0 || (z & (kBlockUnits - 1)) != 0) return false;
    const int32_t bx = wrap::Sar32(x, kBlockShift), bz = wrap::Sar32(z, kBlockShift);
    const FarCorner& f = farCorners[FarPlace(bx, bz)];
    if (f.known == 0 || f.blockX != static_cast<int16_t>(bx) || f.blockZ != static_cast<int16_t>(bz)) return false;
    altitude = f.height * kHeightUnit;
    return true;
}

void LandscapeRenderer::ForgetFarCorners() {
    for (FarCorner& f : farCorners) f = FarCorner{};
}

int32_t LandscapeRenderer::CacheAltitude(int32_t x, int32_t row) {
    CreateAltitudeCache();
    int32_t column = wrap::Sar32(x, kCellShift) & kCacheMask;
    int32_t r = wrap::Sar32(row, kCellShift) & kCacheMask;
    return altitudeCache[1 + r * 256 + column] * kHeightUnit;
}

// With the landscape streaming, the cache holds the ground only around the
// eye: elsewhere the corners read 0.
void LandscapeRenderer::CornerAltitudes(int32_t x, int32_t z, CornerSet& corners) {
    corners = CellCorners(x, z, [this](int32_t cx, int32_t row) { return CacheAltitude(cx, row); });
    if (GroundAltitude::groundStreaming == 0) return;
    const int64_t far = std::max(std::abs(int64_t{x} - g_ViewSelector.x), std::abs(int64_t{z} - g_ViewSelector.z));
    if (g_LandscapeStreamer.InWindowCentre(x, z) && far <= kStreamReach) return;
    corners.c00.y = corners.c01.y = corners.c11.y = corners.c10.y = 0;
}

int32_t LandscapeRenderer::GroundHeight(int32_t x, int32_t y, int32_t z) { return GroundAltitude::AltitudeAt(x, y, z); }

int32_t LandscapeRenderer::GroundHeightUnder(const Item* item) { return GroundAltitude::AltitudeAt(item->x, item->y, item->z); }

int32_t LandscapeRenderer::CloudTopUnder(int32_t x, int32_t y, int32_t z) { return GroundAltitude::CloudTopAt(x, y, z); }
