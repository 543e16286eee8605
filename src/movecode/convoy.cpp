// Ground vehicles in columns and their terrain profiles.
#include "movecode/convoy.h"

#include <algorithm>
#include <cmath>

#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "movecode/automove.h"
#include "movecode/movekit.h"

GroundHeightFn g_ProfileGround = GroundAltitude::AltitudeAt;

namespace {

inline constexpr int32_t kNoLandscape = 30480;
using movekit::kWideError;
inline constexpr int32_t kArriveTicks = 12;
inline constexpr int32_t kShortLeg = 3600;
inline constexpr int32_t kShortLead = 600;
inline constexpr int32_t kLongDelay = 3000;
inline constexpr int kMaxColumn = 4096;  // vehicles of a column; more is a cycle

using wrap::Abs;
int32_t CellOf(int32_t v) { return static_cast<int32_t>(std::floor(v / double{kProfileCell})); }
int32_t BlockOf(int32_t v) { return static_cast<int32_t>(std::floor(v / double{kProfileBlock})); }

// Grid lines crossed between the place the profile was built and here.
int32_t LinesCrossed(const TerrainProfileData& p, const GroundItem* v) {
    return Abs(CellOf(v->x) - CellOf(p.x)) + Abs(CellOf(v->z) - CellOf(p.z));
}

// The parameter along the track at which the next grid line of one axis is
// crossed (infinite when the track runs along it).
double NextLine(int32_t start, int32_t cell, int16_t v) {
    if (v == 0) return HUGE_VAL;
    double line = static_cast<double>(v > 0 ? cell + 1 : cell) * kProfileCell;
    return (line - start) / v;
}

// Walks the track from the vehicle to the edge of its block, one sample per
// grid line crossed; false when the walk meets landscape without heights.
bool BuildProfile(TerrainProfileData& p, const GroundItem* v) {
    p.vx = v->vx, p.vz = v->vz, p.x = v->x, p.z = v->z;
    p.index = 0, p.count = 0;
    const int32_t blockX = BlockOf(v->x), blockZ = BlockOf(v->z);
    int32_t cellX = CellOf(v->x), cellZ = CellOf(v->z);
    const double perUnit = std::hypot(static_cast<double>(v->vx), static_cast<double>(v->vz));
    const int32_t speed = std::max<int32_t>(v->horizontalSpeed, 1);
    double height = v->y, last = 0;
    while (p.count < TerrainProfileData::kSamples) {
        double tx = NextLine(v->x, cellX, v->vx), tz = NextLine(v->z, cellZ, v->vz);
        double t = std::min(tx, tz);
        if (tx <= tz) cellX += v->vx > 0 ? 1 : -1;
        else cellZ += v->vz > 0 ? 1 : -1;
        int32_t x = static_cast<int32_t>(std::lround(v->x + v->vx * t));
        int32_t z = static_cast<int32_t>(std::lround(v->z + v->vz * t));
        int32_t ground = g_ProfileGround(x, static_cast<int32_t>(height), z);
        if (ground == 0 || ground == kNoLandscape) return false;
        double distance = std::max(1.0, (t - last) * perUnit);
        last = t;
        double rise = (ground - height) * speed / distance;
        int32_t sample = static_cast<int32_t>(std::clamp(rise, double{-kProfileLimit}, double{kProfileLimit}));
        p.samples[p.count++] = static_cast<int8_t>(sample);
        // Where the vehicle will stand at the line, so the next sample
        // makes up what the limit held back.
        height += sample * distance / speed;
        if (BlockOf(cellX * kProfileCell) != blockX || BlockOf(cellZ * kProfileCell) != blockZ) break;
    }
    return true;
}

// A vehicle without a route point stops where it is and stays.
void Stop(GroundItem* v) {
    v->speed = 0;
    v->vx = v->vy = v->vz = 0;
    v->horizontalSpeed = 0;
}

// Speed and heading towards the route point at the vehicle's own
// height (measured into `s`); true when both are on target.
bool Steer(GroundItem* v, Steering& s) {
    int32_t x, y, z;
    WaypointPosition(v->waypoint, &x, &y, &z);
    s = RangeAndBearing(v, x, v->y, z);
    s.rangeValue = v->waypoint->rangeValue;
    v->roll = 0;
    int32_t wanted = v->waypoint->desiredSpeed != 0 ? v->waypoint->desiredSpeed : v->itemType->cruiseSpeed;
    int32_t error = Abs(static_cast<int16_t>(s.heading - v->heading));
    if (error > kWideError) wanted = wanted * (0x8000 - error) / 0x8000;
    bool speed = SpeedTowards(v, wanted);
    bool heading = TurnFlat(v, s.heading);
    if (v->speed < 1) v->speed = 1;
    v->pitch = 0;
    VelocityFromAttitude(v);
    return speed && heading;
}

// The route's end reached (its last point, or a point whose action ends
// the route): the column stops there for good.
void EndOfRoute(GroundItem* v, const Waypoint* last) {
    int walked = 0;
    for (FormationItem* m = v; m != nullptr && walked++ < kMaxColumn; m = m->nextWingman) {
        if (m->waypoint != last && m->waypoint != nullptr) continue;
        m->waypoint = nullptr;
        Stop(static_cast<GroundItem*>(m));
    }
}

}  // namespace

int32_t TerrainProfile(GroundItem* v) {
    if (v->vx == 0 && v->vz == 0) return 0;
    TerrainProfileData* made = TerrainProfileOf(v);
    if (made == nullptr) {
        made = NewTerrainProfile(v);
        made->vx = kProfileInvalid;
    }
    TerrainProfileData& p = *made;
    bool stale = p.vx == kProfileInvalid || p.vx != v->vx || p.vz != v->vz || BlockOf(p.x) != BlockOf(v->x) ||
                 BlockOf(p.z) != BlockOf(v->z);
    if (stale && !BuildProfile(p, v)) {
        p.vx = kProfileInvalid;
        return 0;
    }
    p.index = LinesCrossed(p, v);
    if (p.index >= p.count) {
        p.vx = kProfileInvalid;
        return 0;
    }
    return p.samples[p.index];
}

void GroundConvoy(MobileItem* item) {
    auto* v = static_cast<GroundItem*>(item);
    const FormationItem* leader = v->leader;
    if (leader != nullptr && leader->waypoint == v->waypoint) {
        v->vx = leader->vx, v->vy = leader->vy, v->vz = leader->vz;
        v->horizontalSpeed = leader->horizontalSpeed;
        v->speed = leader->speed;
        v->heading = leader->heading, v->pitch = leader->pitch, v->roll = leader->roll;
        FollowVelocity(v);
        v->y = leader->y;
        return;
    }
    if (v->waypoint == nullptr) {
        Stop(v);
        return;
    }
    bool due = ThinkDelayTick(v) == 0;
    if (v->roll != 0 || due) {
        Steering s;
        bool on = Steer(v, s);
        int64_t d = int64_t{s.range} * 100 / std::max<int32_t>(v->speed, 1) / 10;
        if (Arrived(v, s) || d <= kArriveTicks) {
            const Waypoint* wp = v->waypoint;
            ArriveAtWaypoint(v);
            if (v->waypoint == nullptr || (v->waypoint == wp && wp->next == nullptr)) EndOfRoute(v, wp);
        } else {
            d = d <= kShortLeg ? d - kShortLead : kLongDelay;
            if (on && d > 0) SetThinkDelay(v, static_cast<int32_t>(d));
        }
    }
    v->vy = wrap::S16(TerrainProfile(v));
    FollowVelocity(v);
}
