// The draw tree: the depth-sorted nodes of one 3D frame, drawn from the
// farthest to the nearest. The frame renderer puts a node for every visible
// item or item part into it, the landscape renderer one for every piece of
// landscape; the flush hands shape nodes to the shape interpreter and
// landscape nodes back to the landscape renderer. Nodes come from two pools
// built once, so a frame allocates nothing: when a pool runs out, the
// farthest node in the tree is taken back and used again.
#pragma once
#include <cstdint>

#include "3d/fixmath.h"

class ShapeItem;
struct CornerPoint;
struct Window;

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
    // Landscape nodes: the corner points (south-west, north-west,
    // north-east, south-east), the level image and its quarter code.
    CornerPoint* corners[4] = {};
    const uint8_t* image = nullptr;
    uint8_t quarter = 0;
    uint8_t flags = 0;
};

namespace drawnode {
inline constexpr int16_t kCell = 0;
inline constexpr int16_t kNothing = 1;
inline constexpr int16_t kCloudUnder = 2;
inline constexpr int16_t kHorizon = 3;
inline constexpr int16_t kCloudTop = 4;
inline constexpr int16_t kShape = 5;
inline constexpr int16_t kShapeAttitude = 6;
inline constexpr int16_t kPoll = 7;
}  // namespace drawnode

// The fill mode the tree's shapes are drawn with.
inline constexpr int16_t kShapeFillMode = 1;

class DrawTree {
public:
    DrawTree(int32_t shapeCount, int32_t landscapeCount);
    ~DrawTree();
    DrawTree(const DrawTree&) = delete;
    DrawTree& operator=(const DrawTree&) = delete;

    // A node of the kind's pool; when the pool is spent, the farthest node
    // of the tree instead, whatever its kind. Null for a kind outside 0-7.
    DrawNode* NewNode(int16_t kind);
    // Equal keys go behind the nodes already there (are drawn before them).
    void Insert(DrawNode* node);
    void Reset();
    // Draws the tree far to near into the window with the eye matrix.
    void Flush(Window* target);

    DrawNode** shapePool = nullptr;
    DrawNode** landscapePool = nullptr;
    int32_t largestKey = 0;
    int32_t count = 0;
    DrawNode* root = nullptr;
    Window* window = nullptr;
    uint16_t shapePoolSize = 0;
    uint16_t landscapePoolSize = 0;
    uint16_t nextLandscape = 0;
    uint16_t nextShape = 0;

    // The eye matrix of the frame; the frame renderer sets it.
    const Matrix3* eye = nullptr;
    // Called after every node walked (the world tick's poll).
    void (*poll)() = nullptr;

private:
    DrawNode* TakeFarthest();
    void Walk(DrawNode* node);
    void DrawByKind(DrawNode* node);
    void ReleaseSnapshot(DrawNode* node);
};
