// The ground altitude, the attitude of an item on the ground and the top
// of the cloud layer.
#include "3d/grndalt.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "3d/3dcom.h"
#include "3d/fixmath.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "H/landfile.h"
#include "H/wrap.h"
#include "general/maths.h"

namespace {

constexpr int kCloudMap = 240;
constexpr int32_t kCloudReach = 11100;

int32_t Average(const CornerSet& s) { return s.c00.y / 4 + s.c01.y / 4 + s.c11.y / 4 + s.c10.y / 4; }

bool AllBelow(const CornerSet& s, int32_t y) { return s.c00.y < y && s.c01.y < y && s.c11.y < y && s.c10.y < y; }

// Signed 16-bit difference of two angles.
int32_t AngleDiff(uint16_t a, uint16_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }

// The contact point for an attitude change: the resting height's choice
// (lift false) or the contact lift's mirrored one with its side.
int ContactPoint(int32_t dp, int32_t dr, bool lift, int* side) {
    const int32_t limit = GroundAltitude::kTurnLimit;
    *side = 1;
    if (std::abs(dp) < std::abs(dr)) {
        if (dr > limit) {
            *side = 2;
            return lift ? 0 : 1;
        }
        if (dr < -limit) {
            *side = 3;
            return lift ? 1 : 0;
        }
        return 4;
    }
    if (dp > limit) {
        *side = 4;
        return lift ? 2 : 3;
    }
    if (dp < -limit) return lift ? 3 : 2;
    return 4;
}

// Item altitude + ground under the point - the point's altitude.
int32_t OnPoint(AttitudeItem* item, int point) {
    int32_t px = 0, py = 0, pz = 0;
    g_ShapeInterpreter.ContactPointPos(item, point, px, py, pz);
    return wrap::Sub32(wrap::Add32(item->y, GroundAltitude::AltitudeAt(px, py, pz)), py);
}

}  // namespace

int32_t GroundAltitude::PlaneAltitude(const GroundCorner& a, const GroundCorner& p1, const GroundCorner& p2, int64_t x,
                                      int64_t z) {
    const int64_t ux = int64_t{p1.x} - a.x, uy = int64_t{p1.y} - a.y, uz = int64_t{p1.z} - a.z;
    const int64_t vx = int64_t{p2.x} - a.x, vy = int64_t{p2.y} - a.y, vz = int64_t{p2.z} - a.z;
    const int64_t nx = uy * vz - uz * vy;
    const int64_t ny = uz * vx - ux * vz;
    const int64_t nz = ux * vy - uy * vx;
    if (ny == 0) return a.y;  // a triangle standing on edge: not one of the ground's
    const double d = -(static_cast<double>(nx) * static_cast<double>(x - a.x) +
                       static_cast<double>(nz) * static_cast<double>(z - a.z)) /
                     static_cast<double>(ny);
    return static_cast<int32_t>(a.y + std::llround(d));
}

// A position on the diagonal lies in the triangle c00, c11, c10.
void GroundAltitude::Triangle(const CornerSet& s, int32_t x, int32_t z, GroundCorner& a, GroundCorner& p1,
                              GroundCorner& p2) {
    if (int64_t{x} - s.c00.x >= int64_t{z} - s.c00.z) {
        a = s.c11;
        p1 = s.c00;
        p2 = s.c10;
    } else {
        a = s.c01;
        p1 = s.c00;
        p2 = s.c11;
    }
}

namespace {

// The 3 x 3 blocks around (x, z) a query of the set-up reads, south row
// first, each row west to east: the heights they would put into the
// altitude cache at the corners of the cell holding (x, z), each block's
// rows 1-32 and columns 1-32 copied in turn to its place there.
class SetUpCorners {
public:
    SetUpCorners(int32_t x, int32_t z) {
        const int32_t x0 = x & ~(kHeightCellUnits - 1), z0 = z & ~(kHeightCellUnits - 1);
        const int32_t xs[2] = {x0, wrap::Add32(x0, kHeightCellUnits)}, zs[2] = {z0, wrap::Add32(z0, kHeightCellUnits)};
        for (int k = 0; k < 4; ++k) corners_[k] = Corner{Row(zs[k / 2]), Column(xs[k % 2]), -1};
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                const int32_t bx = wrap::Add32(x, dx * kBlockUnits), bz = wrap::Add32(z, dz * kBlockUnits);
                const uint8_t* heights = g_LandscapeStreamer.ReadBlockHeights(bx, bz);
                if (heights == nullptr) continue;
                const int row0 = Row(bz) & ~31, column0 = Column(bx) & ~31;
                for (Corner& c : corners_)
                    if (c.row - row0 >= 0 && c.row - row0 < 32 && c.column - column0 >= 0 && c.column - column0 < 32)
                        c.height = heights[(c.row - row0 + 1) * kHeightSide + 1 + c.column - column0];
            }
    }
    // The altitude the cache would read at (x, row): a block's, else the
    // cache's own.
    int32_t CacheAltitude(int32_t x, int32_t row) const {
        const int r = static_cast<int>(static_cast<uint32_t>(row) >> 12 & 255), column = Column(x);
        for (const Corner& c : corners_)
            if (c.row == r && c.column == column && c.height >= 0) return c.height * kHeightUnit;
        return g_LandscapeRenderer.CacheAltitude(x, row);
    }

private:
    static int Row(int32_t z) { return static_cast<int>((static_cast<uint32_t>(INT32_MAX) - static_cast<uint32_t>(z)) >> 12 & 255); }
    static int Column(int32_t x) { return static_cast<int>(static_cast<uint32_t>(x) >> 12 & 255); }
    struct Corner {
        int row, column;
        int height;  // -1 until a block holds it
    };
    Corner corners_[4];
};

// The corners of the cell holding (x, z). While a flight is set up (no
// streaming) every query reads the 3 x 3 blocks around the position and
// leaves the cache empty. Copying the blocks into the cache and emptying
// it again took most of a set-up query's time: with the cache empty
// already, the corners are read from the blocks as the cache would hold
// them, and the cache is left as it is.
void QueryCorners(int32_t x, int32_t z, CornerSet& s) {
    LandscapeRenderer& land = g_LandscapeRenderer;
    if (GroundAltitude::groundStreaming != 0) {
        land.CornerAltitudes(x, z, s);
        return;
    }
    land.CreateAltitudeCache();
    if (land.altitudeCacheEmpty) {
        const SetUpCorners corners(x, z);
        s = CellCorners(x, z, [&corners](int32_t cx, int32_t row) { return corners.CacheAltitude(cx, row); });
        return;
    }
    uint8_t heights[kHeightBytes];
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            g_LandscapeStreamer.ReadLandscapeBlock(wrap::Add32(x, dx * kBlockUnits), wrap::Add32(z, dz * kBlockUnits),
                                                   heights);
    land.CornerAltitudes(x, z, s);
    std::memset(land.altitudeCache + 1, 0, LandscapeRenderer::kCacheBytes - 1);
    land.altitudeCacheEmpty = true;
}

}  // namespace

int32_t GroundAltitude::AltitudeAt(int32_t x, int32_t y, int32_t z) {
    if (y >= kHighest) return kHighestGround;
    CornerSet s;
    QueryCorners(x, z, s);
    if (y >= kAveraged) return Average(s);
    if (s.c00.y == s.c01.y && s.c00.y == s.c11.y && s.c00.y == s.c10.y) return s.c00.y;
    if (AllBelow(s, y)) return Average(s);
    GroundCorner a, p1, p2;
    Triangle(s, x, z, a, p1, p2);
    return PlaneAltitude(a, p1, p2, x, z);
}

void GroundAltitude::GroundAttitude(const Item* item, const GroundCorner& corner, const GroundCorner& a,
                                    const GroundCorner& b, uint16_t heading, uint16_t& pitch, uint16_t& roll) {
    const SinCosPair t = Maths::SinCos(heading);
    const int32_t h0 = PlaneAltitude(a, corner, b, item->x, item->z) - a.y;
    // The points a step ahead and aside, measured past the edge of the
    // world too (an item placed near it): the plane goes on there.
    const int64_t x = item->x, z = item->z;
    const int32_t hf = PlaneAltitude(a, corner, b, x + t.sin, z + t.cos) - a.y;
    const int32_t hs = PlaneAltitude(a, corner, b, x + t.cos, z - t.sin) - a.y;
    const Matrix3 back = FixedMath::HeadingMatrix(wrap::U16(-heading));
    const Vector3 f = FixedMath::Transform(back, Vector3{t.sin, hf - h0, t.cos});
    pitch = Maths::ArcTanFine(f.y, f.z);
    Vector3 side = FixedMath::Transform(back, Vector3{t.cos, hs - h0, -t.sin});
    side = FixedMath::Transform(FixedMath::PitchMatrix(wrap::U16(-pitch)), side);
    roll = static_cast<uint16_t>(0x4000 - Maths::ArcTanFine(side.x, side.y));
}

int32_t GroundAltitude::RestingHeight(AttitudeItem* item, uint16_t pitch, uint16_t roll) {
    int side = 0;
    const int point = ContactPoint(AngleDiff(pitch, item->pitch), AngleDiff(roll, item->roll), false, &side);
    return OnPoint(item, point);
}

void GroundAltitude::SettleOnGround(AttitudeItem* item, uint16_t& pitch, uint16_t& roll) {
    CornerSet s;
    QueryCorners(item->x, item->z, s);
    GroundCorner a, p1, p2;
    Triangle(s, item->x, item->z, a, p1, p2);
    GroundAttitude(item, p1, a, p2, item->heading, pitch, roll);
    item->y = RestingHeight(item, pitch, roll);
}

int GroundAltitude::GroundContact(AttitudeItem* item, uint16_t& pitch, uint16_t& roll) {
    if (item->y >= kAveraged) return 0;
    CornerSet s;
    QueryCorners(item->x, item->z, s);
    const int64_t low = int64_t{item->y} - kContactReach;
    if (low >= s.c00.y && low >= s.c01.y && low >= s.c11.y && low >= s.c10.y) return 0;
    GroundCorner a, p1, p2;
    Triangle(s, item->x, item->z, a, p1, p2);
    GroundAttitude(item, p1, a, p2, item->heading, pitch, roll);
    int side = 0;
    const int point = ContactPoint(AngleDiff(pitch, item->pitch), AngleDiff(roll, item->roll), true, &side);
    const int32_t lifted = OnPoint(item, point);
    if (lifted < item->y) return 0;
    item->y = lifted;
    return side;
}

int32_t GroundAltitude::CloudTopAt(int32_t x, int32_t y, int32_t z) {
    const uint8_t* map = g_ImageMapCache.GetImageMap(kCloudMap, 0);
    const int32_t base = g_LandscapeRenderer.cloudBase;
    const uint32_t columns = map != nullptr ? static_cast<uint32_t>(ImageMapWidth(map[0])) : 1;
    const uint32_t rows = map != nullptr ? static_cast<uint32_t>(ImageMapHeight(map[0])) : 1;
    CornerSet s = CellCorners(x, z, [&](int32_t cx, int32_t row) {
        if (map == nullptr) return base;
        const uint32_t c = (static_cast<uint32_t>(cx) >> 12) & (columns - 1);
        const uint32_t r = (static_cast<uint32_t>(row) >> 12) & (rows - 1);
        return wrap::Add32(map[1 + r * columns + c] * kHeightUnit, base);
    });
    if (std::abs(int64_t{y} - base) > kCloudReach || AllBelow(s, y)) return Average(s);
    GroundCorner a, p1, p2;
    Triangle(s, x, z, a, p1, p2);
    return PlaneAltitude(a, p1, p2, x, z);
}
