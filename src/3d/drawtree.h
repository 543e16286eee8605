// The draw tree: the depth-sorted nodes of one 3D frame, drawn from the
// farthest to the nearest. So far only the node record stands here; the
// shape interpreter draws one node of it at a time.
#pragma once
#include <cstdint>

class ShapeItem;

// Kinds 0-4 are landscape nodes, 5 and 6 shapes without and with attitude,
// 7 a poll of the world tick.
struct DrawNode {
    DrawNode* lower = nullptr;    // nearer: smaller depth keys
    DrawNode* higher = nullptr;   // farther: equal or larger keys
    int16_t kind = 0;
    int16_t shift = 0;            // exponent of the eye-space position
    int32_t depthKey = 0;         // whole-unit depth less the radius
    ShapeItem* item = nullptr;    // the item drawn
    uint8_t* animData = nullptr;  // snapshot of the item's shape state; freed once drawn
    int32_t partSlice = 0;        // where a composite part's state starts in the item's block
    int32_t x = 0;                // eye space, 16.16 scaled by 2^shift
    int32_t y = 0;
    int32_t z = 0;
    int16_t shape = 0;
    uint16_t heading = 0;         // kind 6 only
    uint16_t pitch = 0;
    uint16_t roll = 0;
};
