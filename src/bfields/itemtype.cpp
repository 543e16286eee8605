// The item-type table's accessor.
#include "bfields/itemtype.h"

#include "general/doserror.h"

ItemType& ItemTypeOf(int n) {
    // Battlefield files and saved games can hold any number: never a read
    // outside the table.
    if (n < 0 || n >= kItemTypeSlots) FatalLine(kItemTypeLocation, kItemTypeIndexLine);
    return *g_ItemTypeSlots[n];
}
