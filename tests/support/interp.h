// Test support for the shape interpreter: shape and image-map files as the
// shape tests write them, a guarded 8-bit view whose origin is its centre,
// the demo palette's shade tables, and a draw node placed straight ahead.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/drawtree.h"
#include "3d/fixmath.h"
#include "3d/items.h"
#include "3d/polyren.h"
#include "databuild/graphics.h"
#include "databuild/tiles.h"
#include "files/fileman.h"
#include "graphics/spanfill.h"
#include "support/drawset.h"
#include "support/shapes.h"

namespace testinterp {

using testshapes::Bytes;
using testshapes::Cat;
using testshapes::Op;
using testshapes::W;

// kGuard bytes of kGuardByte sit on each side of the view's pixels; GuardsIntact checks both ends
// at TearDown, so a draw that writes before the first or past the last pixel fails the test.
inline constexpr int kGuard = 64;
inline constexpr uint8_t kGuardByte = 0xA5;
inline constexpr uint32_t kCode = 22;  // file offset of the first instruction

// Instructions the tests use often.
inline Bytes Point(int index, int x, int y, int z) { return Op(1, W({index << 4, x, y, z})); }
inline Bytes Ret() { return Op(6); }
// The colour goes in doubled as a 16-bit word, then the range and texture as single bytes; the
// texture defaults to 255.
inline Bytes Colour256(int colour, int range = 0, int texture = 255) {
    return Op(31, Cat({W({colour << 1}), Bytes{static_cast<uint8_t>(range), static_cast<uint8_t>(texture)}}));
}
// The point count is one byte, and each index is shifted left by four as Point shifts its own, so
// Polygon({0, 1, 2}) names the points that Point(0, ...) to Point(2, ...) set.
inline Bytes Polygon(std::initializer_list<int> indexes) {
    Bytes b{static_cast<uint8_t>(indexes.size())};
    for (int i : indexes) testshapes::Put16(b, i << 4);
    return Op(2, b);
}
// The value's four bytes as testshapes::Put32 writes them, for operands a test lays out by hand.
inline Bytes Long(int64_t v) {
    Bytes b;
    testshapes::Put32(b, v);
    return b;
}

class InterpTest : public testfiles::FileSystemTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        FileSystemTest::SetUp();
        std::string files = testshapes::ShapeFiles();
        char line[32];
        // Each listed shape number n gets a file-list line at 0x6F00 + n; for example, 25 gives
        // "6F19 S25.SHP".
        for (int n : {25, 29, 34, 35, 37, 40, 41, 42, 50, 60, 115, 121, 124, 125, 126, 128}) {
            std::snprintf(line, sizeof line, "%04X S%d.SHP\n", 0x6F00 + n, n);
            files += line;
        }
        WriteTree(testshapes::ShapeTree(), files, root_ / "tree");
        std::filesystem::copy(root_ / "tree" / "game", Drive('C'), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(g_FileManager.Init());
        InitShapesModule();
        InitImageMapModule();

        ASSERT_TRUE(colours.Use());
        OpenWindow(kWidth, kHeight);
        testdraw::PlainRenderer();
        // The interpreter's variables start at zero, so no value set by an earlier test reaches
        // this one.
        std::fill_n(g_ShapeInterpreter.variables, ShapeInterpreter::kVariableCount, 0);
    }
    void TearDown() override {
        // The guards are checked first, while the view's memory is still untouched by the teardown
        // steps below.
        EXPECT_TRUE(GuardsIntact());
        FreeAnimBlock(node.animData);
        node.animData = nullptr;
        g_PolygonRenderer.window = nullptr;
        g_ShapeManager.holds = 0;
        DoneImageMapModule();
        DoneShapesModule();
        SetBlendTable(nullptr);
        SetFillMode(1);
        FileSystemTest::TearDown();
    }

    void OpenWindow(int width, int height) {
        w = std::make_unique<Window>();
        // Memory is the view plus a guard at each end; 64 x 48 gives 3072 + 128 = 3200 bytes, all
        // guard bytes before the middle is zeroed.
        memory.assign(static_cast<size_t>(width * height + 2 * kGuard), kGuardByte);
        std::fill(memory.begin() + kGuard, memory.end() - kGuard, 0);
        testdraw::CentreWindow(*w, memory.data() + kGuard, width, height);
        // The perspective is taken from the new window, so it has to follow CentreWindow.
        g_FixedMath.SetPerspective(*w);
    }
    bool GuardsIntact() const {
        for (int i = 0; i < kGuard; ++i)
            if (memory[static_cast<size_t>(i)] != kGuardByte || memory[memory.size() - 1 - i] != kGuardByte)
                return false;
        return true;
    }
    uint8_t& At(int x, int y) { return w->DrawBase[y * w->Pitch + x]; }
    int Count(uint8_t colour) const {
        int n = 0;
        // Only the bytes between the guards are counted.
        for (size_t i = kGuard; i < memory.size() - kGuard; ++i) n += memory[i] == colour;
        return n;
    }
    // Any pixel that is not colour 0 counts as drawn, since Clear and OpenWindow leave every pixel
    // at 0.
    int Drawn() const { return static_cast<int>(memory.size() - 2 * kGuard) - Count(0); }
    void Clear() { std::fill(memory.begin() + kGuard, memory.end() - kGuard, 0); }

    // Writes a shape file anew; the loaded shapes and the file cache's copies
    // are dropped, so the next use reads the new file.
    void WriteShape(int n, const Bytes& bytes) {
        g_ShapeManager.holds = 0;
        g_ShapeManager.FreeAll();
        // SIZE_MAX asks the file manager for as much memory as it can free, which drops its cached
        // copy of the old file.
        g_FileManager.FreeMemory(SIZE_MAX);
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "SHAPES" / ("S" + std::to_string(n) + ".SHP"),
                              testshapes::Str(bytes));
    }
    void WriteMap(int n, const Bytes& bytes) {
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "MAPS" / ("M" + std::to_string(n) + ".MAP"),
                              testshapes::Str(bytes));
    }

    // The node of shape n straight ahead at `depth` whole units, drawn
    // without attitude.
    void Place(int shape, int32_t depth = 100) {
        FreeAnimBlock(node.animData);
        node = DrawNode{};
        node.kind = 5;
        node.shape = static_cast<int16_t>(shape);
        node.shift = 0;
        // Depth becomes 16.16 fixed point, halved until it is no more than INT32_MAX / 2, with
        // each halving counted in shift; depth 100 gives 6553600 and shift 0, while depth 20000
        // gives 1310720000, which is halved once to 655360000 with shift 1.
        int64_t z = int64_t{depth} << 16;
        while (z > INT32_MAX / 2) {
            z >>= 1;
            ++node.shift;
        }
        node.z = static_cast<int32_t>(z);
        // The depth key keeps the whole units, whatever the shift.
        node.depthKey = depth;
    }
    void Draw() {
        eye = FixedMath::EyeMatrix(0, 0, 0);
        g_ShapeInterpreter.DrawShape(w.get(), &node, eye);
    }
    // Writes shape n with this code and draws it.
    void DrawCode(const Bytes& code, int shape = 1, testshapes::Header h = {}) {
        WriteShape(shape, testshapes::Shape(code, h));
        // The member depth, not a parameter, sets the distance, so a test sets depth before
        // calling DrawCode.
        Place(shape, depth);
        Draw();
    }

    testdraw::DemoPalette colours;
    // Both refer into colours, so they stay valid only while the fixture lives.
    databuild::Palette& palette = colours.palette;
    std::vector<uint8_t>& blend = colours.blend;
    std::vector<uint8_t> memory;
    std::unique_ptr<Window> w;
    DrawNode node;
    Matrix3 eye{};
    int32_t depth = 100;
};

}  // namespace testinterp
