// The draw tree: its order (larger keys first, equal keys the later first),
// the take-back of the farthest node when a pool is spent, the polls of the
// walk and the snapshots dropped with nodes that are never drawn.
#include <gtest/gtest.h>

#include <vector>

#include "3d/drawtree.h"
#include "3d/items.h"
#include "support/interp.h"

namespace {

int g_polls = 0;
void CountPoll() { ++g_polls; }

// The keys of the tree in the walk's order (higher subtree, node, lower).
void Order(const DrawNode* node, std::vector<const DrawNode*>& nodes) {
    for (; node != nullptr; node = node->lower) {
        Order(node->higher, nodes);
        nodes.push_back(node);
    }
}
void Order(const DrawNode* node, std::vector<int32_t>& keys) {
    std::vector<const DrawNode*> nodes;
    Order(node, nodes);
    for (const DrawNode* n : nodes) keys.push_back(n->depthKey);
}

class DrawTreeTest : public ::testing::Test {
protected:
    void SetUp() override { g_polls = 0; }
    DrawNode* Add(DrawTree& t, int16_t kind, int32_t key) {
        DrawNode* n = t.NewNode(kind);
        n->kind = kind;
        n->depthKey = key;
        t.Insert(n);
        return n;
    }
};

TEST_F(DrawTreeTest, LargerKeysFirstAndEqualKeysTheLaterFirst) {
    DrawTree t(8, 8);
    DrawNode* a = Add(t, 1, 50);
    DrawNode* far = Add(t, 1, 90);
    DrawNode* b = Add(t, 1, 50);
    DrawNode* near = Add(t, 1, 10);
    DrawNode* c = Add(t, 1, 50);
    std::vector<const DrawNode*> order;
    Order(t.root, order);
    // Of the three equal keys the last inserted is walked first.
    EXPECT_EQ(order, (std::vector<const DrawNode*>{far, c, b, a, near}));
    EXPECT_EQ(t.count, 5);
    EXPECT_EQ(t.largestKey, 90);
}

TEST_F(DrawTreeTest, KindsOutsideTheTableGiveNoNode) {
    DrawTree t(2, 2);
    EXPECT_EQ(t.NewNode(-1), nullptr);
    EXPECT_EQ(t.NewNode(8), nullptr);
    EXPECT_EQ(t.nextShape, 0);
    EXPECT_EQ(t.nextLandscape, 0);
}

// A spent pool takes back the farthest node of the tree, whichever pool it
// came from; the tree does not grow.
TEST_F(DrawTreeTest, ASpentPoolTakesBackTheFarthestNode) {
    DrawTree t(1024, 4);
    DrawNode* land = Add(t, 0, 1000000);  // the farthest is a landscape node
    for (int i = 0; i < 1024; ++i) Add(t, 5, i);
    ASSERT_EQ(t.count, 1025);
    DrawNode* again = t.NewNode(5);
    EXPECT_EQ(again, land);
    EXPECT_EQ(again->lower, nullptr);
    EXPECT_EQ(again->higher, nullptr);
    EXPECT_EQ(t.nextShape, 1024);  // stays at the pool's size
    again->kind = 5;
    again->depthKey = -5;
    t.Insert(again);
    EXPECT_EQ(t.count, 1025);
    // Then the farthest shape node (key 1023), then 1022.
    EXPECT_EQ(t.NewNode(6)->depthKey, 1023);
    EXPECT_EQ(t.NewNode(7)->depthKey, 1022);
    std::vector<int32_t> keys;
    Order(t.root, keys);
    ASSERT_EQ(keys.size(), 1023u);
    EXPECT_EQ(keys.front(), 1021);
    EXPECT_EQ(keys.back(), -5);
}

// The root is the farthest when it has no higher link: its lower subtree
// becomes the root.
TEST_F(DrawTreeTest, TakingBackTheRoot) {
    DrawTree t(2, 1);
    DrawNode* root = Add(t, 5, 100);
    Add(t, 5, 40);
    DrawNode* taken = t.NewNode(5);
    EXPECT_EQ(taken, root);
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->depthKey, 40);
    EXPECT_EQ(t.count, 1);
}

// A node taken back, or left undrawn at a reset, frees its snapshot.
TEST_F(DrawTreeTest, UndrawnSnapshotsAreFreed) {
    DrawTree t(2, 1);
    DrawNode* a = Add(t, 5, 100);
    a->animData = NewAnimBlock(95);
    DrawNode* b = Add(t, 5, 50);
    b->animData = NewAnimBlock(95);
    DrawNode* taken = t.NewNode(5);
    EXPECT_EQ(taken, a);
    EXPECT_EQ(taken->animData, nullptr);
    EXPECT_NE(b->animData, nullptr);
    t.Reset();
    EXPECT_EQ(b->animData, nullptr);
    EXPECT_EQ(t.root, nullptr);
    EXPECT_EQ(t.count, 0);
    // One more left for the destructor (LeakSanitizer watches).
    Add(t, 5, 1)->animData = NewAnimBlock(3);
}

TEST_F(DrawTreeTest, EmptyFlushPollsNothingAndKindOneOnlyPolls) {
    DrawTree t(4, 4);
    t.poll = CountPoll;
    t.Flush(nullptr);
    EXPECT_EQ(g_polls, 0);
    Add(t, 1, 5);
    Add(t, 7, 3);
    t.Flush(nullptr);  // kinds 1 and 7 draw nothing: no window is needed
    EXPECT_EQ(g_polls, 2);
}

// Painter's order drawn through the shape interpreter: each shape fills
// the whole view in its own colour, so the one drawn last shows.
class DrawTreeDrawTest : public testinterp::InterpTest {
protected:
    static testshapes::Bytes Wall(int colour) {
        using namespace testinterp;
        return testshapes::Cat({Point(0, -2000, -2000, 0), Point(1, -2000, 2000, 0), Point(2, 2000, 2000, 0),
                                Point(3, 2000, -2000, 0), Colour256(colour), Polygon({0, 1, 2, 3}),
                                Polygon({3, 2, 1, 0}), Ret()});
    }
    DrawNode* Queue(DrawTree& t, int shape, int32_t key) {
        DrawNode* n = t.NewNode(5);
        n->kind = 5;
        n->shape = static_cast<int16_t>(shape);
        n->z = 100 << 16;
        n->shift = 0;
        n->depthKey = key;
        n->item = nullptr;
        n->animData = NewAnimBlock(1);
        t.Insert(n);
        return n;
    }
};

TEST_F(DrawTreeDrawTest, FarToNearAndEqualKeysTheEarlierOnTop) {
    WriteShape(40, testshapes::Shape(Wall(30)));
    WriteShape(41, testshapes::Shape(Wall(60)));
    WriteShape(42, testshapes::Shape(Wall(90)));
    Matrix3 eyeMatrix = FixedMath::EyeMatrix(0, 0, 0);
    struct Row {
        int firstKey, secondKey;
        uint8_t shown;
    };
    // Shape 40 goes in first, then 41.
    const Row rows[] = {{100, 50, 60}, {50, 100, 30}, {70, 70, 30}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.firstKey);
        DrawTree t(4, 1);
        t.eye = &eyeMatrix;
        t.poll = CountPoll;
        g_polls = 0;
        Clear();
        Queue(t, 40, r.firstKey);
        Queue(t, 41, r.secondKey);
        t.Flush(w.get());
        EXPECT_EQ(At(0, 0), r.shown);
        EXPECT_EQ(g_polls, 2);
    }
    // Kind 6 turns the shape by the node's attitude: a one-sided wall turned
    // half round shows its back, which is culled, where kind 5 shows it.
    using namespace testinterp;
    WriteShape(42, testshapes::Shape(testshapes::Cat({Point(0, -2000, -2000, 0), Point(1, -2000, 2000, 0),
                                                      Point(2, 2000, 2000, 0), Point(3, 2000, -2000, 0),
                                                      Colour256(90), Polygon({0, 1, 2, 3}), Ret()})));
    int shown[2];
    for (int kind : {5, 6}) {
        DrawTree t(2, 1);
        t.eye = &eyeMatrix;
        t.poll = CountPoll;
        Clear();
        DrawNode* n = Queue(t, 42, 10);
        n->kind = static_cast<int16_t>(kind);
        n->heading = 0x8000;
        t.Flush(w.get());
        shown[kind - 5] = Count(90);
    }
    EXPECT_NE(shown[0] == 0, shown[1] == 0);
}

}  // namespace
