// Test support for shapes and image maps: shape files written byte by byte
// (a fixture the loader has never seen through a writer of ours), and a
// file system holding shape and image-map folders with the shape manager
// and the image-map cache started as the game starts them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "3d/imagemap.h"
#include "3d/shapes.h"
#include "support/files.h"

namespace testshapes {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, int v) { b.push_back(static_cast<uint8_t>(v)); }
inline void Put16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, int64_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
inline uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One instruction: the op byte, then operand bytes.
inline Bytes Op(int opcode, const Bytes& operands = {}) {
    Bytes b{static_cast<uint8_t>(opcode * 2)};
    b.insert(b.end(), operands.begin(), operands.end());
    return b;
}
inline Bytes W(std::initializer_list<int> words) {
    Bytes b;
    for (int w : words) Put16(b, w);
    return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// The header fields a test sets; entries are offsets from the header start
// (20 is the first byte of code, file offset 22).
struct Header {
    int classByte = 0;
    int radius = 10;
    int launchers = 0;
    int type = 0;
    int main = 20;
    int destroyed = 20;
    int strength = 0;
};

inline Bytes Shape(const Bytes& code, const Header& h = {}) {
    Bytes b;
    Put16(b, static_cast<int>(22 + code.size()));
    Put8(b, 0);
    Put8(b, h.classByte);
    Put16(b, h.radius);
    Put16(b, h.launchers);
    Put16(b, h.type);
    Put16(b, 1);
    Put16(b, 2);
    Put16(b, 3);
    Put16(b, h.main);
    Put16(b, h.destroyed);
    Put16(b, h.strength);
    b.insert(b.end(), code.begin(), code.end());
    return b;
}

inline std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A tree with shapes 1-16, 120, 130 and 191 (directory 6F), image maps 1-9
// and 240 (directory 97) and the preload list, all in C:\SYSTEM.
inline std::string ShapeTree() {
    return std::string(testfiles::kSmallTree) + "6F 04 SHAPES 0F02\n97 04 MAPS 0F02\n";
}
inline std::string ShapeFiles() {
    std::string files = std::string(testfiles::kSmallFiles) + "C90B FLIGHT.TXT\n";
    char line[32];
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 120, 130, 191}) {
        std::snprintf(line, sizeof line, "%04X S%d.SHP\n", 0x6F00 + n, n);
        files += line;
    }
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 240}) {
        std::snprintf(line, sizeof line, "%04X M%d.MAP\n", 0x9700 + n, n);
        files += line;
    }
    return files;
}

class ShapeFilesTest : public testfiles::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteTree(ShapeTree(), ShapeFiles(), root_ / "tree");
        std::filesystem::copy(root_ / "tree" / "game", Drive('C'), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(g_FileManager.Init());
        InitShapesModule();
        InitImageMapModule();
    }
    void TearDown() override {
        g_ShapeManager.holds = 0;
        DoneImageMapModule();
        DoneShapesModule();
        FileSystemTest::TearDown();
    }
    // A clean start again after a fatal report.
    void RestartShapes() {
        g_ShapeManager.holds = 0;
        DoneImageMapModule();
        DoneShapesModule();
        Restart();
        ASSERT_TRUE(g_FileManager.Init());
        InitShapesModule();
        InitImageMapModule();
    }
    void WriteShape(int n, const Bytes& bytes) {
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "SHAPES" / ("S" + std::to_string(n) + ".SHP"), Str(bytes));
    }
    void WriteMap(int n, const Bytes& bytes) {
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "MAPS" / ("M" + std::to_string(n) + ".MAP"), Str(bytes));
    }
    // The loaded shape's whole file.
    const uint8_t* File(int n) { return g_ShapeManager.GetShape(n)->FileStart(); }
};

}  // namespace testshapes
