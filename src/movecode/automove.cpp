// The world position of a route point.
#include "movecode/automove.h"

#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/wrap.h"
#include "bfields/persons.h"
#include "general/doserror.h"
#include "general/maths.h"

SteeringGlobals g_Steering;

namespace {

// A reference still waiting for its item (the loader's marker) has no
// position to give: the point has none either.
Waypoint* ReferencePoint(Waypoint* wp) {
    Item* ref = wp->reference;
    if (ref == kUnresolvedLink) FatalLine(kAutomoveLocation, kNoWaypointLine);
    return ref != nullptr && ref->TypeCode() == item_type::kWaypoint ? static_cast<Waypoint*>(ref) : nullptr;
}

// A point without a reference: a height below 1 is a height above the
// ground, stored back once the ground is known (not 0).
void AbsolutePosition(Waypoint* wp, int32_t* x, int32_t* y, int32_t* z) {
    if (wp->y < 1) {
        int32_t ground = GroundAltitude::AltitudeAt(wp->x, wp->y, wp->z);
        int32_t above = wrap::Sub32(ground, wp->y);
        if (ground != 0) wp->y = above;
        *y = above;
    } else {
        *y = wp->y;
    }
    *x = wp->x;
    *z = wp->z;
}

}  // namespace

void WaypointPosition(Waypoint* waypoint, int32_t* x, int32_t* y, int32_t* z) {
    if (waypoint == nullptr) FatalLine(kAutomoveLocation, kNoWaypointLine);
    // The chain of points each relative to the next, walked without
    // recursion; a longer chain than any route holds is a cycle.
    Waypoint* chain[kMaxWaypointChain];
    int n = 0;
    for (Waypoint* wp = waypoint; wp != nullptr; wp = ReferencePoint(wp)) {
        if (n == kMaxWaypointChain) FatalLine(kAutomoveLocation, kNoWaypointLine);
        chain[n++] = wp;
    }
    Waypoint* last = chain[n - 1];
    int32_t px = 0, py = 0, pz = 0;
    if (last->reference != nullptr) {
        Item* ref = last->reference;
        if (ref->y == 0 && last->y < 0) {
            ref->y = GroundAltitude::AltitudeAt(ref->x, ref->y, ref->z);
            last->y = wrap::Neg32(last->y);
        }
        px = wrap::Add32(ref->x, last->x);
        py = wrap::Add32(ref->y, last->y);
        pz = wrap::Add32(ref->z, last->z);
    } else {
        AbsolutePosition(last, &px, &py, &pz);
    }
    for (int i = n - 2; i >= 0; --i) {
        Waypoint* wp = chain[i];
        if (py == 0 && wp->y < 0) wp->y = wrap::Neg32(wp->y);  // reference on flat ground
        px = wrap::Add32(px, wp->x);
        py = wrap::Add32(py, wp->y);
        pz = wrap::Add32(pz, wp->z);
    }
    *x = px;
    *y = py;
    *z = pz;
}

void RangeAndBearing(const Item* item, int32_t x, int32_t y, int32_t z) {
    RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(x, item->x), wrap::Sub32(y, item->y), wrap::Sub32(z, item->z));
    g_Steering.range = r.range;
    g_Steering.heading = r.heading;
    g_Steering.pitch = r.pitch;
}
