// The shape assembler and the image-map writer: exact bytes of a small
// source, every opcode's operand form against the loader's lengths, the
// refusals, and the demo data set's shapes and image maps through the
// game's own loaders.
#include "databuild/shapeasm.h"

#include <gtest/gtest.h>

#include "H/shapeops.h"
#include "databuild/imagemap.h"
#include "databuild/shapefmt.h"
#include "support/shapes.h"

namespace {

using namespace testshapes;
namespace fs = std::filesystem;

TEST(ShapeAssemblerTest, WritesTheHeaderAndCodeByteForByte) {
    const std::string source =
        "shape 5 7\nclass 1\nradius 12\ntype 4\nbox 1 -2 3\nstrength 65\nrepair 3\n"
        "main start\ndestroyed dead\nlaunchers guns\n"
        "start:\n"
        "  dopointno 2 10 -1 300\n"
        "  dorelpolyno 4 5 3\n"
        "  doifcaseno 1 dead start2\n"
        "start2:\n"
        "  dobitsoffno 2 0 dead\n"
        "dead:\n"
        "  doretno\n"
        "guns:\n"
        "  dolauncherno 0x30 1 2 3\n"
        "  doendno\n";
    databuild::AssembledShape shape;
    std::string error;
    ASSERT_TRUE(databuild::AssembleShape(source, &shape, &error)) << error;
    EXPECT_EQ(shape.numbers, (std::vector<int>{5, 7}));
    const Bytes& b = shape.bytes;
    ASSERT_EQ(b.size(), 62u);
    // Header: length 62, class 1, radius 12, launchers at header offset 51,
    // type 4, the box, main at 20, destroyed at 50, strength 65 & 63 with repair 3.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 22),
              (Bytes{62, 0, 0, 0x40, 12, 0, 51, 0, 4, 0, 1, 0, 0xFE, 0xFF, 3, 0, 20, 0, 50, 0, 1, 3}));
    // dopointno 2 10 -1 300: point 2 stored times 16.
    EXPECT_EQ(Bytes(b.begin() + 22, b.begin() + 31), (Bytes{2, 0x20, 0, 10, 0, 0xFF, 0xFF, 0x2C, 0x01}));
    // dorelpolyno 4 5 3: three points, the first 4 x 16, steps of +1 and -2 points.
    EXPECT_EQ(Bytes(b.begin() + 31, b.begin() + 37), (Bytes{96, 3, 0x40, 0, 0x10, 0xE0}));
    // doifcaseno 1 dead start2: variable 1, two entries, targets as file offsets.
    EXPECT_EQ(Bytes(b.begin() + 37, b.begin() + 45), (Bytes{72, 1, 0, 2, 52, 0, 45, 0}));
    // dobitsoffno 2 0 dead: no first jump, the second to dead, the return byte left 0.
    EXPECT_EQ(Bytes(b.begin() + 45, b.begin() + 52), (Bytes{154, 2, 0, 0, 52, 0, 0}));
    // dead: doretno; guns: a contact point and doendno.
    EXPECT_EQ(Bytes(b.begin() + 52, b.end()), (Bytes{12, 200, 0x30, 1, 0, 2, 0, 3, 0, 28}));
}

TEST(ShapeAssemblerTest, RefusesWhatTheLoaderRefuses) {
    const std::string head = "shape 1\nmain a\ndestroyed a\na:\n";
    const std::pair<const char*, std::string> cases[] = {
        {"unknown opcode", "  dofrobno\n  doretno\n"},
        {"no return at the end", "  dopointno 1 0 0 0\n"},
        {"point 300", "  dopointno 300 0 0 0\n  doretno\n"},
        {"plain point 300", "  docopyivertno 300 0 0\n  doretno\n"},
        {"variable 24", "  dodrawrpoly 24\n  doretno\n"},
        {"image map 256", "  docreateipolyno 256\n  doretno\n"},
        {"image map -256", "  docreateipolyno -256\n  doretno\n"},
        {"part 0", "  dogroupno 0 0 0 0 0\n  doretno\n"},
        {"part 1023", "  dogroupno 1023 0 0 0 0\n  doretno\n"},
        {"dial source 4", "  dodialno 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4\n  doretno\n"},
        {"empty relative polygon", "  dorelpolyno\n  doretno\n"},
        {"relative step of 8 points", "  dorelpolyno 1 9\n  doretno\n"},
        {"empty case table", "  doifcaseno 1\n  doretno\n"},
        {"goto backwards", "  doretno\nb:\n  dogotono a\n  doretno\n"},
        {"case jump backwards", "  doretno\nb:\n  doifcaseno 1 a\n  doretno\n"},
        {"unknown label", "  dogotono nowhere\n  doretno\n"},
        {"label after the code", "  dogotono z\n  doretno\nz:\n"},
        {"switch into an instruction", "  doswitchno 2\n  dopointno 1 0 0 0\n  doretno\n"},
        {"too few operands", "  dopointno 1 0 0\n  doretno\n"},
        {"too many operands", "  dopointno 1 0 0 0 0\n  doretno\n"},
        {"byte out of range", "  donopno 256\n  doretno\n"},
        {"incomplete record", "  donpointsno 0 1 2\n  doretno\n"},
    };
    for (const auto& [name, code] : cases) {
        databuild::AssembledShape shape;
        std::string error;
        EXPECT_FALSE(databuild::AssembleShape(head + code, &shape, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    databuild::AssembledShape shape;
    std::string error;
    EXPECT_FALSE(databuild::AssembleShape("main a\ndestroyed a\na:\n  doretno\n", &shape, &error));  // no number
    EXPECT_FALSE(databuild::AssembleShape("shape 1\nmain a\na:\n  doretno\n", &shape, &error));  // no destroyed
}

TEST(ShapeAssemblerTest, ImageMapSizeBytesHoldTheWidthHigh) {
    Bytes out;
    std::string error;
    ASSERT_TRUE(databuild::ImageMapFile(8, 2, Bytes(16, 5), &out, &error)) << error;
    EXPECT_EQ(out[0], 0x31);
    EXPECT_EQ(out.size(), 17u);
    ASSERT_TRUE(databuild::ImageMapFile(1, 1, {9}, &out, &error));
    EXPECT_EQ(out, (Bytes{0x00, 9}));
    EXPECT_FALSE(databuild::ImageMapFile(3, 4, Bytes(12, 0), &out, &error));
    EXPECT_FALSE(databuild::ImageMapFile(65536, 1, Bytes(65536, 0), &out, &error));
    EXPECT_FALSE(databuild::ImageMapFile(2, 2, Bytes(3, 0), &out, &error));
}

// --- Through the game's loaders -----------------------------------------------------------

class AssembledShapesTest : public ShapeFilesTest {};

// One instruction of every opcode with plain operands, assembled and then
// walked by the loader: the operand forms and the loader's lengths agree.
TEST_F(AssembledShapesTest, EveryOpcodeFormMatchesTheLoader) {
    for (int op = 1; op < kShapeOpcodeCount; ++op) {
        const char* form = databuild::kShapeOperandForms[op];
        if (form == nullptr) continue;
        std::string line = std::string("  ") + kShapeOpcodes[op].name;
        std::string f = form;
        if (f == "R") f = "ccc";
        for (char k : f) {
            if (k == '(' || k == ')' || k == 'n' || k == 'N' || k == '.') continue;
            line += (k == 'j' || k == 'k') ? " end" : " 1";
        }
        std::string source = "shape 3\nmain a\ndestroyed a\na:\n" + line + "\nend:\n  doretno\n";
        databuild::AssembledShape shape;
        std::string error;
        ASSERT_TRUE(databuild::AssembleShape(source, &shape, &error)) << kShapeOpcodes[op].name << ": " << error;
        RestartShapes();
        WriteShape(3, shape.bytes);
        ShapeHeader* h = nullptr;
        try {
            h = g_ShapeManager.GetShape(3);
        } catch (const FatalExit&) {
        }
        EXPECT_NE(h, nullptr) << kShapeOpcodes[op].name;
    }
}

// The demo data set the build wrote: every shape passes the loader and
// every image map fills its size.
class DemoShapesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::ReleaseFileManager();
        platform::MachineSettings s;
        s.drives[2] = (fs::path(BRV_BINARY_DIR) / "demo" / "game").string();
        s.drives[3] = (fs::path(BRV_BINARY_DIR) / "demo" / "cd").string();
        s.cdLetter = 'D';
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        testing::internal::CaptureStdout();
        bool ok = g_FileManager.Init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok);
        InitShapesModule();
        InitImageMapModule();
    }
    void TearDown() override {
        DoneImageMapModule();
        DoneShapesModule();
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        platform::TheMachine().SetExitRoutine(nullptr);
    }
};

TEST_F(DemoShapesTest, EveryDemoShapeAndImageMapLoads) {
    std::vector<int> shapes = {1, 40, 41, 42, 60, 61, 62, 63, 100, 120, 124, 127, 191, 32, 33};
    for (int n = 130; n <= 146; ++n) shapes.push_back(n);
    for (int n : shapes) {
        ASSERT_TRUE(g_FileManager.Exists(static_cast<uint16_t>(0x6F00 + n))) << n;
        g_ShapeManager.MarkWanted(n);
    }
    g_ShapeManager.LoadWantedShapes();
    for (int n : shapes) EXPECT_TRUE(g_ShapeManager.Loaded(n)) << n;
    // The aircraft: type 1, launchers, a far form first.
    ShapeHeader* plane = g_ShapeManager.GetShape(130);
    EXPECT_EQ(plane->ShapeType(), 1);
    EXPECT_EQ(*plane->At(plane->MainEntry()), shapeop::kDrawBetween * 2);
    EXPECT_NE(plane->LauncherList(), 0);
    EXPECT_EQ(g_ShapeManager.GetShape(100)->ShapeType(), 14);
    EXPECT_EQ(g_ShapeManager.GetShape(127)->ShapeType(), 10);
    EXPECT_EQ(g_ShapeManager.GetShape(63)->ShapeType(), 9);
    ShapeHeader* airfield = g_ShapeManager.GetShape(60);
    EXPECT_EQ(ShapeManager::ShapeClass(airfield), 3);
    EXPECT_EQ(*airfield->At(airfield->MainEntry()), shapeop::kDrawBetween * 2);
    EXPECT_EQ(*g_ShapeManager.GetShape(191)->At(g_ShapeManager.GetShape(191)->MainEntry()), shapeop::kReturn * 2);
    // Textured polygons mark their maps at load; the ramp and the smoke
    // come on demand when drawn.
    for (int m : {1, 2}) EXPECT_TRUE(g_ImageMapCache.Wanted(m)) << m;
    g_ImageMapCache.LoadWanted();
    EXPECT_TRUE(g_ImageMapCache.Loaded(1));
    EXPECT_EQ(g_ImageMapCache.GetImageMap(3, 0)[0], 0x45);  // 16 x 32
    const uint8_t* ramp = g_ImageMapCache.GetImageMap(4, 0);
    EXPECT_EQ(ramp[0], 0x09);  // 1 x 512
    const uint8_t* crown = g_ImageMapCache.GetImageMap(2, 0);
    EXPECT_EQ(crown[0], 0x44);
    EXPECT_EQ(crown[1], databuild::kTransparentTexel);  // a corner is see-through
    EXPECT_NE(crown[1 + 8 * 16 + 8], databuild::kTransparentTexel);
}

}  // namespace
