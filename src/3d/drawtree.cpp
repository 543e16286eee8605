// The draw tree.
#include "3d/drawtree.h"

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "general/frametim.h"
#include "graphics/wrapper.h"

namespace {


}  // namespace

DrawTree::DrawTree(int32_t shapeCount, int32_t landscapeCount)
    : shapePoolSize(static_cast<uint16_t>(shapeCount)), landscapePoolSize(static_cast<uint16_t>(landscapeCount)) {
    shapePool = new DrawNode*[shapePoolSize];
    landscapePool = new DrawNode*[landscapePoolSize];
    for (int32_t i = 0; i < shapePoolSize; ++i) shapePool[i] = new DrawNode;
    for (int32_t i = 0; i < landscapePoolSize; ++i) landscapePool[i] = new DrawNode;
    poll = PollWorldTick;
    Reset();
}

DrawTree::~DrawTree() {
    for (int32_t i = 0; i < shapePoolSize; ++i) {
        ReleaseSnapshot(shapePool[i]);
        delete shapePool[i];
    }
    for (int32_t i = 0; i < landscapePoolSize; ++i) delete landscapePool[i];
    delete[] shapePool;
    delete[] landscapePool;
}

// A snapshot is freed when its node is drawn; a node dropped before that
// (taken back, or left in the tree at a reset) frees it here.
void DrawTree::ReleaseSnapshot(DrawNode* node) {
    FreeAnimBlock(node->animData);
    node->animData = nullptr;
}

DrawNode* DrawTree::NewNode(int16_t kind) {
    if (kind < drawnode::kCell || kind > drawnode::kPoll) return nullptr;
    bool landscape = kind < drawnode::kShape;
    uint16_t& next = landscape ? nextLandscape : nextShape;
    uint16_t size = landscape ? landscapePoolSize : shapePoolSize;
    if (next < size) {
        DrawNode* node = (landscape ? landscapePool : shapePool)[next++];
        ReleaseSnapshot(node);
        return node;
    }
    return TakeFarthest();
}

// The farthest node is the end of the chain of higher links from the root;
// it leaves the tree and its lower subtree takes its place. The count stays:
// the caller inserts the node again.
DrawNode* DrawTree::TakeFarthest() {
    if (root == nullptr) return nullptr;
    DrawNode* parent = nullptr;
    DrawNode* node = root;
    while (node->higher != nullptr) {
        parent = node;
        node = node->higher;
    }
    if (parent == nullptr) root = node->lower;
    else parent->higher = node->lower;
    node->lower = nullptr;
    node->higher = nullptr;
    --count;
    ReleaseSnapshot(node);
    return node;
}

void DrawTree::Insert(DrawNode* node) {
    node->lower = nullptr;
    node->higher = nullptr;
    if (root == nullptr) {
        root = node;
    } else {
        DrawNode* at = root;
        for (;;) {
            DrawNode*& link = node->depthKey >= at->depthKey ? at->higher : at->lower;
            if (link == nullptr) {
                link = node;
                break;
            }
            at = link;
        }
    }
    ++count;
    if (node->depthKey > largestKey) largestKey = node->depthKey;
}

void DrawTree::Reset() {
    for (int32_t i = 0; i < shapePoolSize; ++i) {
        shapePool[i]->lower = shapePool[i]->higher = nullptr;
        ReleaseSnapshot(shapePool[i]);
    }
    for (int32_t i = 0; i < landscapePoolSize; ++i) landscapePool[i]->lower = landscapePool[i]->higher = nullptr;
    root = nullptr;
    largestKey = 0;
    count = 0;
    nextLandscape = 0;
    nextShape = 0;
}

void DrawTree::Flush(Window* target) {
    window = target;
    if (root != nullptr) Walk(root);
}

// Far to near: the higher subtree first, then the node, then on down the
// lower links. Only the higher links recurse.
void DrawTree::Walk(DrawNode* node) {
    for (; node != nullptr; node = node->lower) {
        if (node->higher != nullptr) Walk(node->higher);
        DrawByKind(node);
        poll();
    }
}

void DrawTree::DrawByKind(DrawNode* node) {
    switch (node->kind) {
        case drawnode::kCell: g_LandscapeRenderer.DrawCell(node); break;
        case drawnode::kCloudUnder: g_LandscapeRenderer.DrawCloudUnderCell(node); break;
        case drawnode::kHorizon: g_LandscapeRenderer.DrawHorizonNode(node); break;
        case drawnode::kCloudTop: g_LandscapeRenderer.DrawCloudTopCell(node); break;
        case drawnode::kShape:
        case drawnode::kShapeAttitude: {
            Matrix3 m = *eye;
            if (node->kind == drawnode::kShapeAttitude) {
                m = FixedMath::ObjectMatrix(node->heading, node->pitch, node->roll);
                FixedMath::MatrixMultiply(m, *eye);
            }
            int16_t mode = kShapeFillMode;
            window->SwapFillMode(&mode);
            g_ShapeInterpreter.DrawShape(window, node, m);
            break;
        }
        default: break;  // 1 and 7: nothing but the poll
    }
}
