// The campaign map module's projection, route table and view placement.
#include "ui/campmap.h"

#include <algorithm>
#include <limits>

#include "3d/items.h"
#include "H/wrap.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "general/maths.h"

int32_t MapProjection::originX = 0;
int32_t MapProjection::originZ = 0;
int32_t MapProjection::scale = 0;

RouteRecord g_RouteTable[campmap::kRouteEntries] = {};

namespace {
constexpr uint8_t kModeOne = 1;
constexpr uint8_t kModeLocal = 3;

// Saturates a 64-bit result to the int32_t range instead of letting it wrap. Both projection
// directions rely on it for large products.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// CurrentWaypoint casts to MobileItem only for the type codes listed here. Any other item type
// gives no waypoint.
bool IsMobile(const Item* item) {
    switch (item->TypeCode()) {
    case item_type::kMobileItem:
    case item_type::kTransientItem:
    case item_type::kGroundItem:
    case item_type::kAirItem:
    case item_type::kAircraft:
        return true;
    default:
        return false;
    }
}

Waypoint* CurrentWaypoint(Item* aircraft) {
    if (aircraft == nullptr || !IsMobile(aircraft)) return nullptr;
    return static_cast<MobileItem*>(aircraft)->waypoint;
}

// The first point of the chain: the previous links followed back. A chain
// whose points link both ways in a circle has no first point: the walk
// that comes back to where it started (or never ends) keeps the start.
Waypoint* FirstOfChain(Waypoint* w) {
    // Example: for the chain A<-B<-C, starting at C the walk reads B, then A, then A's null
    // previous, and returns A.
    Waypoint* first = w;
    for (int steps = 0; steps < campmap::kMostChainSteps; ++steps) {
        Waypoint* previous = first->previous;
        if (previous == nullptr) return first;
        if (previous == w) return w;
        first = previous;
    }
    return w;
}

// Entry 0: the home point, or the player's aircraft where the home item is
// missing (world 0, 0 without either).
void HomeEntry(RouteRecord& e, Item* aircraft, int32_t scale) {
    e.uid = g_Career.live.HomePoint();
    const Item* home = BattleField::ItemByUID(e.uid);
    if (home == nullptr) home = aircraft;
    int32_t x = home != nullptr ? home->x : 0;
    int32_t z = home != nullptr ? home->z : 0;
    e.mapX = MapProjection::ToMap(x, MapProjection::originX, scale);
    e.mapZ = MapProjection::ToMap(z, MapProjection::originZ, scale);
}

}  // namespace

// Divides the centimetre coordinate down first (truncating toward zero), then subtracts the
// origin, then multiplies by scale before dividing by kScaleMetres. The 64-bit product keeps the
// precision of that multiplication.
int32_t MapProjection::ToMap(int32_t v, int32_t origin, int32_t scale) {
    // Up to 2.2 x 10^7 metres times a scale of 25600 needs more than 32 bits.
    int64_t metres = static_cast<int64_t>(v / campmap::kCentimetres) - origin;
    return Clamp32(metres * scale / campmap::kScaleMetres);
}

// Undoes the scaling of ToMap and adds the origin back. Because both directions truncate, a round
// trip can come back a little off the start.
int32_t MapProjection::ToWorld(int32_t m, int32_t origin, int32_t scale) {
    if (scale == 0) return origin;  // a projection never set
    return Clamp32(static_cast<int64_t>(m) * campmap::kScaleMetres / scale + origin);
}

// Modes 1 and 3 have their own map modes; every other game mode shares kMapModeOther.
const MapMode& MapModeOf(uint8_t gameMode) {
    if (gameMode == kModeOne) return kMapModeOne;
    if (gameMode == kModeLocal) return kMapModeLocal;
    return kMapModeOther;
}

// The outputs are zeroed first, so a false return also leaves zeros. A point with no reference has
// its own offset as its position; otherwise the offset is added, with wrapping, to the referenced
// item's position.
bool RoutePointPosition(const Waypoint* w, int32_t* x, int32_t* y, int32_t* z, uint16_t* uid) {
    *x = *y = *z = 0;
    *uid = 0;
    const Item* r = w->reference;
    if (r == kUnresolvedLink) return false;
    if (r != nullptr) {
        *x = r->x;
        *y = r->y;
        *z = r->z;
        *uid = r->Uid();
    }
    *x = wrap::Add32(*x, w->x);
    *y = wrap::Add32(*y, w->y);
    *z = wrap::Add32(*z, w->z);
    return true;
}

// Entry 0 is always the home entry, so the count is at least 1. Only the campaign variant marks
// every entry empty and sets altitude, flags and kind; the other variant leaves those fields as
// they were.
int BuildRouteTable(RouteRecord* route, RouteVariant variant, int32_t scale) {
    const bool campaign = variant == RouteVariant::kCampaign;
    if (campaign)
        for (int i = 0; i < campmap::kRouteEntries; ++i) route[i].flags = routeflag::kEmpty;
    Item* aircraft = PlayerAircraft();
    HomeEntry(route[0], aircraft, scale);
    if (campaign) {
        route[0].flags = 0;
        route[0].waypointKind = campmap::kHomeKind;
    }
    int count = 1;
    Waypoint* start = CurrentWaypoint(aircraft);
    // The campaign route starts at the aircraft's current waypoint. The other variant starts at
    // the first point of its chain, so it also shows points already passed.
    if (start != nullptr && !campaign) start = FirstOfChain(start);
    Waypoint* w = start;
    for (int steps = 0; w != nullptr && count < campmap::kRouteEntries && steps < campmap::kMostChainSteps;
         ++steps) {
        int32_t x, y, z;
        uint16_t uid;
        // A point still waiting for its item has no position to show.
        if ((w->uidWord & campmap::kSkipWaypoint) == 0 && RoutePointPosition(w, &x, &y, &z, &uid)) {
            RouteRecord& e = route[count];
            e.uid = uid;
            e.mapX = MapProjection::ToMap(x, MapProjection::originX, scale);
            e.mapZ = MapProjection::ToMap(z, MapProjection::originZ, scale);
            if (campaign) {
                e.altitude = y;
                e.flags = 0;
                e.waypointKind = w->action;
            }
            ++count;
        }
        w = w->next;
        // Comparing with the start stops a circular chain after one pass, before the table or the
        // step limit would.
        if (w == start) break;  // a circular route
    }
    return count;
}

// Later tests win over earlier ones. The right-edge test can move left back below the range set
// just before it, and top ends at most height even if that breaks the other two top limits.
void ClampView(MapView& v) {
    using namespace campmap;
    if (v.left > kViewLimit) v.left = kViewLimit;
    if (v.left < 0) v.left = 0;
    if (v.left + kScreenWidth > v.width) v.left = v.width - kScreenWidth;
    if (v.height - v.top > kViewLimit) v.top = v.height - kViewLimit;
    if (v.top < kScreenHeight) v.top = kScreenHeight;
    if (v.top > v.height) v.top = v.height;
}

// Each pass centres the view on the box around the pivot and entries step to count - 2 x step. A
// pass that leaves the pivot beyond that range instead centres the screen on the pivot alone, with
// zero size, which ends the loop. Example: count 6 and pivot 1 with step 0 spans entries 0-5. Step
// 1 spans 1-3. At step 2 the range 2-1 is empty, the size is 0, and the loop stops with step left
// at 3 for the caller.
void FitRouteView(MapView& v, const RouteRecord* route, int count, int pivot, int16_t* step,
                  const MapMode& mode) {
    constexpr int32_t kFitWidth = 24000, kFitHeight = 18080;
    int32_t width, height;
    do {
        width = height = 0;
        const RouteRecord& p = route[pivot];
        v.left = p.mapX;
        v.top = p.mapZ;
        int end = count - 2 * *step;
        if (pivot > end) {
            v.left -= campmap::kScreenWidth / 2;
            v.top += campmap::kScreenHeight / 2;
        } else {
            int32_t minX = p.mapX, maxX = p.mapX, minZ = p.mapZ, maxZ = p.mapZ;
            for (int i = *step; i < end; ++i) {
                minX = std::min(minX, route[i].mapX);
                maxX = std::max(maxX, route[i].mapX);
                minZ = std::min(minZ, route[i].mapZ);
                maxZ = std::max(maxZ, route[i].mapZ);
            }
            width = maxX - minX;
            height = maxZ - minZ;
            v.left = minX - (campmap::kScreenWidth - width) / 2;
            v.top = maxZ + (campmap::kScreenHeight - height) / 2;
        }
        v.width = mode.width;
        v.height = mode.height;
        ClampView(v);
        ++*step;
    } while (width > kFitWidth || height > kFitHeight);
}

// Only the first usable point from the current waypoint counts. Example: a heading plus bias of
// 0x6000 shifted right 13 gives octant 3.
int BearingOctant(const Item* aircraft) {
    Waypoint* w = CurrentWaypoint(const_cast<Item*>(aircraft));
    Waypoint* start = w;
    for (int steps = 0; w != nullptr && steps < campmap::kMostChainSteps; ++steps) {
        int32_t x, y, z;
        uint16_t uid;
        if ((w->uidWord & campmap::kSkipWaypoint) == 0 && RoutePointPosition(w, &x, &y, &z, &uid)) {
            RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(x, aircraft->x), 0, wrap::Sub32(z, aircraft->z));
            return static_cast<uint16_t>(r.heading + campmap::kOctantBias) >> 13;
        }
        w = w->next;
        if (w == start) break;
    }
    return campmap::kNoNextWaypointOctant;
}

// The local map pins the view to its left edge and to the top of the map's height, without
// clamping.
void PlaceViewByOctant(MapView& v, int32_t ax, int32_t az, int octant, bool localMap) {
    if (localMap) {
        v.left = 0;
        v.top = v.height;
        return;
    }
    // Where the aircraft sits on the screen, opposite its next waypoint.
    static constexpr MapPoint kSpot[8] = {{12800, 14400}, {6400, 14400}, {6400, 9600}, {6400, 4800},
                                          {12800, 4800},  {19200, 4800}, {19200, 9600}, {19200, 14400}};
    // Masking keeps any octant, kNoNextWaypointOctant included, inside the table.
    const MapPoint& s = kSpot[octant & 7];
    v.left = ax - s.x;
    v.top = az + s.y;
    ClampView(v);
}

// Steps of 8192 put eight label positions around a 16-bit turn; an index of 8 wraps back to index
// 0's angle. Adding 16384 before the 15-bit shift rounds to nearest.
LabelOffset LabelOffsetOf(int index) {
    uint16_t angle = static_cast<uint16_t>(index * 8192);
    SinCosPair sc = Maths::SinCos(angle);
    int32_t dx = wrap::Sar32(400 * sc.sin + 16384, 15) - 200;
    int32_t dy = wrap::Sar32(16384 - 280 * sc.cos, 15) - 280;
    return {dx, dy};
}

// Each flagged line is applied in turn to the b already moved by the ones before. Example: with a
// (0,0), b (100,50) and the right line and place at 80, y becomes 0 + 50 x 80 / 100 = 40, so b
// becomes (80,40).
MapPoint EdgePoint(MapPoint a, MapPoint b, uint16_t flags, const EdgeLines& l) {
    // from + span x part / extent in 64 bits; zero extent across the crossed
    // line leaves the end where it is.
    auto along = [](int32_t from, int32_t to, int32_t line, int32_t start, int32_t end) {
        int64_t extent = static_cast<int64_t>(end) - start;
        return Clamp32(from + (static_cast<int64_t>(to) - from) * (static_cast<int64_t>(line) - start) / extent);
    };
    if ((flags & routeflag::kLeft) && b.x != a.x) {
        b.y = along(a.y, b.y, l.leftLine, a.x, b.x);
        b.x = l.leftPlace;
    }
    if ((flags & routeflag::kRight) && b.x != a.x) {
        b.y = along(a.y, b.y, l.rightLine, a.x, b.x);
        b.x = l.rightPlace;
    }
    if ((flags & routeflag::kAbove) && b.y != a.y) {
        b.x = along(a.x, b.x, l.topLine, a.y, b.y);
        b.y = l.topPlace;
    }
    if ((flags & routeflag::kBelow) && b.y != a.y) {
        b.x = along(a.x, b.x, l.bottomLine, a.y, b.y);
        b.y = l.bottomPlace;
    }
    return b;
}
