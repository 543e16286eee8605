// The mesh generator.
#include "3d/meshgen.h"

#include <cstdlib>
#include <cstring>

#include "3d/imagemap.h"
#include "H/shapeops.h"

MeshGenerator g_MeshGenerator;

namespace {

using namespace shapeop;

// Each point record is the op byte plus four 16-bit words (slot, x, y, z): 1 + 4 × 2 = 9 bytes.
constexpr int32_t kPointBytes = 9;
// Bytes allotted in the buffer for each grid cell's two triangle records.
constexpr int32_t kCellBytes = 54;
constexpr int32_t kGroundLevel = 128;  // height-map value of height 0

// The stored byte is opcode × 2, kept to its low 8 bits.
uint8_t* Op(uint8_t* at, uint8_t opcode) {
    *at = static_cast<uint8_t>(opcode * 2);
    return at + 1;
}

// Writes the low 16 bits little-endian and drops the rest: 0x12345 is written as 0x45, 0x23.
uint8_t* Put16(uint8_t* at, int32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    return at + 2;
}

// One triangle of a cell: three grid corners (column, row) textured from
// the texture map scaled onto the grid.
struct Grid {
    int32_t columns;
    int32_t rows;
    int32_t textureWidth;
    int32_t textureHeight;
};

// The vertex slot row × columns + column matches the slot PointNo gives each point. The texture
// coordinate scales the grid onto the texture with integer division: column 3 of 10 on a 64-wide
// texture gives u = 19.
uint8_t* Triangle(uint8_t* at, int32_t map, const Grid& g, const int32_t (&corners)[3][2]) {
    at = MeshGenerator::CreateIPolyNo(at, map);
    for (const auto& c : corners)
        at = MeshGenerator::CopyIVertNo(at, c[1] * g.columns + c[0], c[0] * g.textureWidth / g.columns,
                                        c[1] * g.textureHeight / g.rows);
    return MeshGenerator::DrawIPolyNo(at);
}

}  // namespace

void InitMeshGenModule() { g_MeshGenerator = MeshGenerator{}; }
void DoneMeshGenModule() { g_MeshGenerator.Free(); }

// Nulls the pointer and zeroes the size, so a second call frees nothing twice.
void MeshGenerator::Free() {
    ::operator delete(code);
    code = nullptr;
    size = 0;
}

uint8_t* MeshGenerator::PointNo(uint8_t* at, int32_t slot, int32_t x, int32_t y, int32_t z) {
    at = Put16(Op(at, kPoint), slot * 16);
    return Put16(Put16(Put16(at, x), y), z);
}
uint8_t* MeshGenerator::RetNo(uint8_t* at) { return Op(at, kReturn); }
uint8_t* MeshGenerator::CreateIPolyNo(uint8_t* at, int32_t map) { return Put16(Op(at, kCreateIPoly), map); }
uint8_t* MeshGenerator::DrawIPolyNo(uint8_t* at) { return Op(at, kDrawIPoly); }
uint8_t* MeshGenerator::CopyIVertNo(uint8_t* at, int32_t slot, int32_t u, int32_t v) {
    return Put16(Put16(Put16(Op(at, kCopyIVert), slot), u), v);
}
uint8_t* MeshGenerator::CreateBumpPolyNo(uint8_t* at, int32_t value) {
    return Put16(Put16(Op(at, kCreateBumpPoly), value), value);
}
uint8_t* MeshGenerator::CopyBVertNo(uint8_t* at, int32_t a, int32_t b, int32_t c) {
    return Put16(Put16(Put16(Op(at, kCopyBVert), a), b), c);
}
uint8_t* MeshGenerator::DrawBPolyNo(uint8_t* at) { return Op(at, kDrawBPoly); }

// Points on a grid of spacing 2 x step, one per `step` pixels of the height
// map, rows along z and columns along x; then two triangles a cell.
uint8_t* MeshGenerator::Generate(int32_t textureMap, int32_t heightMap, int32_t step) {
    // Frees first, so a Generate that returns null also leaves no buffer behind.
    Free();
    const uint8_t* texture = g_ImageMapCache.GetImageMap(std::abs(textureMap), 0);
    const uint8_t* heights = g_ImageMapCache.GetImageMap(std::abs(heightMap), 0);
    // A step of 0 or less is refused before it can divide the map sizes.
    if (texture == nullptr || heights == nullptr || step <= 0) return nullptr;
    int32_t width = ImageMapWidth(heights[0]);
    int32_t height = ImageMapHeight(heights[0]);
    Grid g{width / step, height / step, ImageMapWidth(texture[0]), ImageMapHeight(texture[0])};
    // For a 64 × 64 height map and step 8 there are 8 × 8 points and 7 × 7 cells. The size is then
    // 64 × 9 + 49 × 54 + 1 = 3223, where the last byte is the return op.
    int32_t cells = ((height - 1) / step) * ((width - 1) / step);
    size = static_cast<uint32_t>(g.rows * g.columns * kPointBytes + cells * kCellBytes + 1);
    code = static_cast<uint8_t*>(::operator new(size));
    if (code == nullptr) return nullptr;
    std::memset(code, 0, size);

    uint8_t* at = code;
    for (int32_t r = 0; r < g.rows; ++r)
        for (int32_t c = 0; c < g.columns; ++c) {
            // Byte 0 of the map holds what ImageMapWidth and ImageMapHeight read, and the pixels
            // follow row by row, each row width bytes long.
            int32_t pixel = heights[1 + r * step * width + c * step];
            // Centres the grid: with width 64 and step 8, x runs from -64 at column 0 to 48 at
            // column 7. A pixel of 128 gives y = 0, and brighter pixels give a negative y.
            at = PointNo(at, r * g.columns + c, -(width / 2) * 2 + c * 2 * step, (kGroundLevel - pixel) * 4,
                         -(height / 2) * 2 + r * 2 * step);
        }
    for (int32_t r = 0; r + 1 < g.rows; ++r)
        for (int32_t c = 0; c + 1 < g.columns; ++c) {
            // The cell is split along its diagonal from (c, r) to (c+1, r+1).
            at = Triangle(at, textureMap, g, {{c, r}, {c + 1, r}, {c + 1, r + 1}});
            at = Triangle(at, textureMap, g, {{c, r}, {c + 1, r + 1}, {c, r + 1}});
        }
    RetNo(at);
    return code;
}
