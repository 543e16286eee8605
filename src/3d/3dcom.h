// The shape interpreter: runs a shape's byte code to draw one queued draw
// node. So far only the creation of an item's shape state exists; the
// interpreter itself comes with the shapes it draws.
#pragma once
#include <cstdint>

class ShapeItem;

// One entry of the point table, rewritten by every shape that uses it.
struct ShapePoint {
    int32_t x;        // eye space, 16.16 scaled by 2^exponent
    int32_t y;
    int32_t z;
    int32_t screenX;  // projected
    int32_t screenY;
    uint16_t exponent;
    uint16_t spare;
};

class ShapeInterpreter {
public:
    // Size in bytes of the shape state that items of a shape carry.
    int32_t AnimDataSize(int16_t shape);
    // Replaces the item's shape state with a zero-filled block of its
    // shape's size; returns the size.
    int32_t NewAnimData(ShapeItem* item, int32_t count);
};

extern ShapeInterpreter g_ShapeInterpreter;
