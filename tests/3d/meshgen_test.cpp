// The mesh generator: its exact records for a 4 x 4 height map, and code
// that the shape loader accepts.
#include "3d/meshgen.h"

#include <gtest/gtest.h>

#include "support/shapes.h"

namespace {

using namespace testshapes;

// Sets up the maps for each test: map 3 is an 8 x 8 image of colour 5, and map 4 a 4 x 4 height
// map whose pixels rise from 100 to 115. The generator starts only once both are written, and
// TearDown stops it before the shape files are removed.
class MeshGenTest : public ShapeFilesTest {
protected:
    void SetUp() override {
        ShapeFilesTest::SetUp();
        Bytes texture(1 + 64, 5);
        texture[0] = 0x33;  // 8 x 8
        WriteMap(3, texture);
        Bytes heights{0x22};  // 4 x 4: pixel k is 100 + k
        for (int k = 0; k < 16; ++k) heights.push_back(static_cast<uint8_t>(100 + k));
        WriteMap(4, heights);
        InitMeshGenModule();
    }
    void TearDown() override {
        DoneMeshGenModule();
        ShapeFilesTest::TearDown();
    }
};

// At step 2 the 4 x 4 map gives a 2 x 2 grid of points from pixels 0, 2, 8 and 10. For example,
// pixel 2 has height 102, so its y is (128 - 102) x 4 = 104, which is 0x68. The one cell is two
// triangles of three vertices each, with u and v of 0 or 4.
TEST_F(MeshGenTest, StepTwoWritesFourPointsAndOneCell) {
    const uint8_t* code = g_MeshGenerator.Generate(-3, 4, 2);
    ASSERT_NE(code, nullptr);
    const Bytes expected = {
        // dopointno: slot x 16, x, (128 - height) x 4, z
        0x02, 0x00, 0x00, 0xFC, 0xFF, 0x70, 0x00, 0xFC, 0xFF,
        0x02, 0x10, 0x00, 0x00, 0x00, 0x68, 0x00, 0xFC, 0xFF,
        0x02, 0x20, 0x00, 0xFC, 0xFF, 0x50, 0x00, 0x00, 0x00,
        0x02, 0x30, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00,
        // docreateipolyno -3, three docopyivertno (slot, u, v), dodrawipolyno
        0x7A, 0xFD, 0xFF,
        0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x80, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00,
        0x80, 0x03, 0x00, 0x04, 0x00, 0x04, 0x00,
        0x7E,
        0x7A, 0xFD, 0xFF,
        0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x80, 0x03, 0x00, 0x04, 0x00, 0x04, 0x00,
        0x80, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00,
        0x7E,
        0x0C,
    };
    EXPECT_EQ(Bytes(code, code + expected.size()), expected);
    // The size counts 54 bytes per cell, four more than the 50 that the cell's two triangles take,
    // so only the expected bytes are compared.
    EXPECT_EQ(g_MeshGenerator.size, 4u * 9 + 1 * 54 + 1);
}

// At step 1 every pixel is a point, which gives 16 points and a 3 x 3 grid of cells. Only the
// written bytes go into shape 9. Loading that shape marks image map 3, the generator's first
// argument, as wanted.
TEST_F(MeshGenTest, StepOneCoversTheMapAndLoads) {
    const uint8_t* code = g_MeshGenerator.Generate(3, 4, 1);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(g_MeshGenerator.size, 16u * 9 + 9 * 54 + 1);
    const size_t written = 16 * 9 + 9 * 50 + 1;
    // The last point: slot 15, x 2, height of pixel 15, z 2.
    const Bytes last = {0x02, 0xF0, 0x00, 0x02, 0x00, 0x34, 0x00, 0x02, 0x00};
    EXPECT_EQ(Bytes(code + 15 * 9, code + 16 * 9), last);
    EXPECT_EQ(code[written - 1], 0x0C);
    WriteShape(9, Shape(Bytes(code, code + written)));
    g_ShapeManager.GetShape(9);
    EXPECT_TRUE(g_ImageMapCache.Wanted(3));
}

// Each emitter writes one record and returns the byte just after it: 5, 7 and 1 bytes, 13 in all.
TEST_F(MeshGenTest, TheUnusedEmittersWriteTheirRecords) {
    uint8_t buffer[16] = {};
    uint8_t* at = MeshGenerator::CreateBumpPolyNo(buffer, 7);
    at = MeshGenerator::CopyBVertNo(at, 1, 2, 3);
    at = MeshGenerator::DrawBPolyNo(at);
    const Bytes expected = {188, 7, 0, 7, 0, 190, 1, 0, 2, 0, 3, 0, 192};
    EXPECT_EQ(at - buffer, 13);
    EXPECT_EQ(Bytes(buffer, buffer + 13), expected);
}

}  // namespace
