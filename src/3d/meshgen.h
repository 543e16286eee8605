// The mesh generator: writes shape byte code for a textured grid mesh whose
// heights come from one image map and whose texture is another. Nothing in
// the game draws what it writes.
#pragma once
#include <cstdint>

class MeshGenerator {
public:
    // Writes the mesh into a new buffer (the old one is freed) and returns
    // it; null when a map is missing or there is no room.
    uint8_t* Generate(int32_t textureMap, int32_t heightMap, int32_t step);
    void Free();

    // The records, each an op byte (opcode x 2) and little-endian words;
    // each returns the cursor after what it wrote.
    static uint8_t* PointNo(uint8_t* at, int32_t slot, int32_t x, int32_t y, int32_t z);
    static uint8_t* RetNo(uint8_t* at);
    static uint8_t* CreateIPolyNo(uint8_t* at, int32_t map);
    static uint8_t* DrawIPolyNo(uint8_t* at);
    static uint8_t* CopyIVertNo(uint8_t* at, int32_t slot, int32_t u, int32_t v);
    static uint8_t* CreateBumpPolyNo(uint8_t* at, int32_t value);
    static uint8_t* CopyBVertNo(uint8_t* at, int32_t a, int32_t b, int32_t c);
    static uint8_t* DrawBPolyNo(uint8_t* at);

    uint8_t* code = nullptr;
    uint32_t size = 0;  // bytes allotted
};

extern MeshGenerator g_MeshGenerator;

void InitMeshGenModule();
void DoneMeshGenModule();
