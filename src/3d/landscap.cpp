// The landscape renderer. The ground rings, the cloud layer and the horizon
// come with the landscape's drawing; until then a frame adds no landscape
// nodes and its node drawers have nothing to draw, while the frame's
// distances and the ground altitude under a point already hold.
#include "3d/landscap.h"

#include <cmath>
#include <cstring>

#include "3d/items.h"
#include "H/settings.h"
#include "H/wrap.h"

LandscapeRenderer g_LandscapeRenderer;

namespace {

constexpr int32_t kFar = 0x40000;
constexpr int32_t kHazeStartNear = 0x20000;
constexpr int32_t kHazeStartFar = 0x30000;
constexpr uint8_t kDetailNearHaze = 0x01;
constexpr int32_t kCellShift = 12;
constexpr int32_t kCell = 1 << kCellShift;
constexpr int32_t kCacheMask = 255;
constexpr int32_t kHeightUnit = 128;
constexpr int32_t kHighest = 60960;
constexpr int32_t kHighestGround = 15240;
constexpr int32_t kAveraged = 30480;

struct Corner {
    int64_t x, y, z;
};

// The altitude at (x, z) of the plane through a, p1 and p2.
int32_t PlaneAltitude(const Corner& a, const Corner& p1, const Corner& p2, int32_t x, int32_t z) {
    int64_t ux = p1.x - a.x, uy = p1.y - a.y, uz = p1.z - a.z;
    int64_t vx = p2.x - a.x, vy = p2.y - a.y, vz = p2.z - a.z;
    int64_t nx = uy * vz - uz * vy;
    int64_t ny = uz * vx - ux * vz;
    int64_t nz = ux * vy - uy * vx;
    if (ny == 0) return static_cast<int32_t>(a.y);
    double d = -(static_cast<double>(nx) * static_cast<double>(x - a.x) +
                 static_cast<double>(nz) * static_cast<double>(z - a.z)) /
               static_cast<double>(ny);
    return static_cast<int32_t>(a.y + std::llround(d));
}

}  // namespace

// --- Frame ------------------------------------------------------------------------------

void LandscapeRenderer::DrawLandscape(Window* target, const Matrix3* view, int32_t x, int32_t y, int32_t z,
                                      uint16_t heading) {
    window = target;
    viewMatrix = view;
    eyeX = x;
    eyeY = y;
    eyeZ = z;
    eyeHeading = heading;
    SetupFrame();
}

// The frame's distances: the item pass reads the haze end as its depth limit.
void LandscapeRenderer::SetupFrame() {
    int32_t altitude = static_cast<int32_t>(wrap::Abs32(eyeY) & 0x7FFFFFFF);
    hazeStart = (g_Settings.detailSetC & kDetailNearHaze) != 0 ? kHazeStartNear : kHazeStartFar;
    int64_t end = int64_t{kFar} + altitude / 4 + altitude / 16 + altitude / 32;
    hazeEnd = static_cast<int32_t>(end > INT32_MAX ? INT32_MAX : end);
    int32_t half = (hazeEnd - hazeStart) / 2;
    hazeStart += eyeY / 2 < half ? eyeY / 2 : half;
}

void LandscapeRenderer::EndFrame() {
    if (work != nullptr) work->current = work->start;
}

// The level images are requested with the landscape's image cache.
void LandscapeRenderer::PrefetchLevels(Item*, bool) {}

// Nothing emits these kinds yet.
void LandscapeRenderer::DrawCell(DrawNode*) {}
void LandscapeRenderer::DrawCloudUnderCell(DrawNode*) {}
void LandscapeRenderer::DrawHorizonNode(DrawNode*) {}
void LandscapeRenderer::DrawCloudTopCell(DrawNode*) {}

// --- Ground altitude -------------------------------------------------------------------

void LandscapeRenderer::CreateAltitudeCache() {
    if (altitudeCache != nullptr) return;
    altitudeCache = new uint8_t[kCacheBytes];
    std::memset(altitudeCache, 0, kCacheBytes);
    altitudeCache[0] = kCacheSize;
}

void LandscapeRenderer::FreeAltitudeCache() {
    delete[] altitudeCache;
    altitudeCache = nullptr;
}

int32_t LandscapeRenderer::CacheAltitude(int32_t x, int32_t row) {
    CreateAltitudeCache();
    int32_t column = wrap::Sar32(x, kCellShift) & kCacheMask;
    int32_t r = wrap::Sar32(row, kCellShift) & kCacheMask;
    return altitudeCache[1 + r * 256 + column] * kHeightUnit;
}

// The cell's corners from the cache; the cell is split along its diagonal
// from the south-west corner to the north-east one.
int32_t LandscapeRenderer::GroundHeight(int32_t x, int32_t y, int32_t z) {
    if (y >= kHighest) return kHighestGround;
    int32_t x0 = x & ~(kCell - 1), z0 = z & ~(kCell - 1);
    auto at = [this](int32_t cx, int32_t cz) {
        return Corner{cx, CacheAltitude(cx, wrap::Sub32(INT32_MAX, cz)), cz};
    };
    Corner c00 = at(x0, z0), c01 = at(x0, wrap::Add32(z0, kCell));
    Corner c11 = at(wrap::Add32(x0, kCell), wrap::Add32(z0, kCell)), c10 = at(wrap::Add32(x0, kCell), z0);
    int32_t average = static_cast<int32_t>(c00.y / 4 + c01.y / 4 + c11.y / 4 + c10.y / 4);
    if (y >= kAveraged) return average;
    if (c00.y == c01.y && c00.y == c11.y && c00.y == c10.y) return static_cast<int32_t>(c00.y);
    if (c00.y < y && c01.y < y && c11.y < y && c10.y < y) return average;
    if (int64_t{x} - x0 >= int64_t{z} - z0) return PlaneAltitude(c11, c00, c10, x, z);
    return PlaneAltitude(c01, c00, c11, x, z);
}

int32_t LandscapeRenderer::GroundHeightUnder(const Item* item) { return GroundHeight(item->x, item->y, item->z); }
