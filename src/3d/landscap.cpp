// The landscape renderer. The ground rings, the cloud layer and the horizon
// come with the landscape's drawing; until then a frame adds no landscape
// nodes and its node drawers have nothing to draw, while the frame's
// distances and the ground altitude under a point already hold.
#include "3d/landscap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/lstream.h"
#include "3d/viewsel.h"
#include "general/doserror.h"
#include "H/settings.h"
#include "H/wrap.h"

LandscapeRenderer g_LandscapeRenderer;

namespace {

constexpr int32_t kFar = 0x40000;
constexpr int32_t kHazeStartNear = 0x20000;
constexpr int32_t kHazeStartFar = 0x30000;
constexpr uint8_t kDetailNearHaze = 0x01;
constexpr char kWhere[] = "C:3d\\landscap.cpp";
constexpr int kLineNoCache = 1466;
constexpr int32_t kCellShift = 12;
constexpr int32_t kCacheMask = 255;
constexpr int32_t kStreamReach = 400000;  // beyond this from the eye the streamed ground reads 0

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
    if (altitudeCache == nullptr) FatalLine(kWhere, kLineNoCache);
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
