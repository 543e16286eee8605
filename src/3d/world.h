// The sector grid: the items of the flight world sorted by ground square,
// so that drawing, hit tests, the gun AI and the movement dispatcher look
// only at the items near a point. 32 x 32 sectors of 2^20 world units each
// hold a list of items linked through their sector links; the grid is a
// torus, so positions outside 0 to 2^25 wrap onto it.
#pragma once
#include <cstdint>

#include "3d/items.h"

class SectorGrid {
public:
    static constexpr int kSide = 32;
    static constexpr int kSectors = kSide * kSide;
    static constexpr int kSectorShift = 20;
    static constexpr int32_t kReach = 1 << 24;

    SectorGrid();
    ~SectorGrid() {}  // the items are freed by DeleteAllItems
    SectorGrid(const SectorGrid&) = delete;
    SectorGrid& operator=(const SectorGrid&) = delete;

    void AddToSector(ShapeItem* item);
    void RemoveItem(ShapeItem* item);
    void RemoveFromSector(ShapeItem* item, int32_t sector);

    static int32_t SectorX(const Item* item);
    static int32_t SectorZ(const Item* item);
    static int32_t SectorNumber(int32_t sx, int32_t sz);
    static int32_t SectorOf(const Item* item);
    ShapeItem* GetSector(int32_t n) const;

    // True when the item lies within 2^24 units of the view along x and z.
    static bool InReach(const Item* item, const Item* view);

    void DeleteAllItems();
    // Deletes an item of any class by its type code; the view object (9)
    // and unknown codes are left alone.
    static void DeleteItem(Item* item);
    void EnsureAnimData();

    ShapeItem* heads[kSectors];
};
