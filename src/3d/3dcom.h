// The shape interpreter: runs a shape's byte code to draw one queued draw
// node. So far only the creation of an item's shape state exists; the
// interpreter itself comes with the shapes it draws.
#pragma once
#include <cstdint>

class ShapeItem;

class ShapeInterpreter {
public:
    // Size in bytes of the shape state that items of a shape carry.
    int32_t AnimDataSize(int16_t shape);
    // Replaces the item's shape state with a zero-filled block of its
    // shape's size; returns the size.
    int32_t NewAnimData(ShapeItem* item, int32_t count);
};

extern ShapeInterpreter g_ShapeInterpreter;
