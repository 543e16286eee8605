// The sector grid.
#include "3d/world.h"

#include <new>

#include "3d/3dcom.h"
#include "3d/transite.h"
#include "H/wrap.h"
#include "general/doserror.h"

namespace {

constexpr char kLocation[] = "C:3d\\world.cpp";
constexpr int kLineEmptySector = 140;
constexpr int kLineNotInSector = 163;

int32_t Coordinate(int32_t v) { return wrap::Sar32(v, SectorGrid::kSectorShift) & (SectorGrid::kSide - 1); }

// |a - b| without overflow for any two coordinates.
bool Within(int32_t a, int32_t b, int32_t reach) {
    int64_t d = static_cast<int64_t>(a) - b;
    return d <= reach && d >= -static_cast<int64_t>(reach);
}

}  // namespace

SectorGrid::SectorGrid() {
    for (ShapeItem*& head : heads) head = nullptr;
}

int32_t SectorGrid::SectorX(const Item* item) { return Coordinate(item->x); }
int32_t SectorGrid::SectorZ(const Item* item) { return Coordinate(item->z); }

int32_t SectorGrid::SectorNumber(int32_t sx, int32_t sz) {
    return (sx & (kSide - 1)) + kSide * (sz & (kSide - 1));
}

int32_t SectorGrid::SectorOf(const Item* item) { return SectorNumber(SectorX(item), SectorZ(item)); }

// Sector numbers wrap like the grid itself.
ShapeItem* SectorGrid::GetSector(int32_t n) const { return heads[n & (kSectors - 1)]; }

bool SectorGrid::InReach(const Item* item, const Item* view) {
    return Within(item->x, view->x, kReach) && Within(item->z, view->z, kReach);
}

void SectorGrid::AddToSector(ShapeItem* item) {
    ShapeItem*& head = heads[SectorOf(item)];
    item->sectorLink = head;
    head = item;
}

void SectorGrid::RemoveItem(ShapeItem* item) { RemoveFromSector(item, SectorOf(item)); }

void SectorGrid::RemoveFromSector(ShapeItem* item, int32_t sector) {
    ShapeItem** link = &heads[sector & (kSectors - 1)];
    if (*link == nullptr) FatalLine(kLocation, kLineEmptySector);
    while (*link != item) {
        if (*link == nullptr) FatalLine(kLocation, kLineNotInSector);
        link = &(*link)->sectorLink;
    }
    *link = item->sectorLink;
}

void SectorGrid::DeleteItem(Item* item) {
    uint8_t code = item->TypeCode();
    if (code == item_type::kViewSelector || code > item_type::kAircraft) return;
    // Every level above these two only adds plain fields, so their clean-up
    // is the whole destructor chain. The record is freed through the
    // allocation it was made with, whatever type code was written into it
    // since (temporary records are built as a base and raised in place).
    if (code == item_type::kWaypoint) static_cast<Waypoint*>(item)->next = nullptr;
    else if (code >= item_type::kShapeItem) static_cast<ShapeItem*>(item)->ReleaseAnimData();
    if (code == item_type::kGroundItem) FreeTerrainProfile(item);
    // A transient's record goes back to the transient manager's pool.
    if (g_TransientManager.ReturnSlot(item)) return;
    ::operator delete(static_cast<void*>(item));
}

void SectorGrid::DeleteAllItems() {
    g_TransientManager.Reset();
    for (int s = kSectors - 1; s >= 0; --s) {
        ShapeItem* item = heads[s];
        heads[s] = nullptr;
        while (item != nullptr) {
            ShapeItem* next = item->sectorLink;  // read before the item goes
            if (item->TypeCode() >= item_type::kShapeItem) item->ReleaseAnimData();
            DeleteItem(item);
            item = next;
        }
    }
}

void SectorGrid::EnsureAnimData() {
    for (int s = kSectors - 1; s >= 0; --s)
        for (ShapeItem* item = heads[s]; item != nullptr; item = item->sectorLink)
            if (item->animData == nullptr) g_ShapeInterpreter.NewAnimData(item, 0);
}
