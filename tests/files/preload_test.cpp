/*
 * Tests that PreloadFileList reads decimal file numbers from C:SYSTEM\FLIGHT.TXT and leaves each
 * named file cached. The fixture builds a small tree with shape and tune directories, copies its
 * game and cd halves to drives C and D, fills the files, then starts the file manager. The cases
 * expect tune numbers to be shifted by the sound manager's tune offset, a zero to end the list,
 * numbers above 0xFFFF to be skipped, files already held by a block to be passed by, and a missing
 * file to be fatal.
 */
#include "files/preload.h"

#include <gtest/gtest.h>

#include "3d/shapes.h"
#include "files/fileman.h"
#include "hardware/miles.h"
#include "support/files.h"
#include "support/shapes.h"

namespace preload_test {

using testfiles::FileSystemTest;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

// Adds directories 0x6F, 0x73 and 0x74, so file numbers 0x6Fnn, 0x73nn and 0x74nn resolve to
// SHAPES, TUNES and TUNES2.
const std::string kTree = std::string(testfiles::kSmallTree) +
                          "6F 04 SHAPES 0F02\n73 04 TUNES 0F02\n74 04 TUNES2 0F02\n";
// No entry exists for 0x6F03 (28419), which the fatal test relies on.
const std::string kFiles = std::string(testfiles::kSmallFiles) +
                           "C90B FLIGHT.TXT\n6F01 A.SHP\n6F02 B.SHP\n7309 T9.XMI\n7302 T2.XMI\n7402 T2B.XMI\n";

class PreloadTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteTree(kTree, kFiles, root_ / "tree");
        fs::copy(root_ / "tree" / "game", Drive('C'), fs::copy_options::recursive);
        fs::copy(root_ / "tree" / "cd", Drive('D'), fs::copy_options::recursive);
        for (const char* name : {"TUNES/T9.XMI", "TUNES/T2.XMI", "TUNES2/T2B.XMI"})
            WriteBytes(Drive('C') / "SYSTEM" / name, "data");
        // Shapes pass the shape fix-up: a lone return.
        for (const char* name : {"SHAPES/A.SHP", "SHAPES/B.SHP"})
            WriteBytes(Drive('C') / "SYSTEM" / name, testshapes::Str(testshapes::Shape(testshapes::Op(6))));
        ASSERT_TRUE(g_FileManager.Init());
        // tuneOffset is global and one test changes it, so TearDown puts the saved value back.
        savedOffset = g_SoundManager.tuneOffset;
    }
    void TearDown() override {
        g_SoundManager.tuneOffset = savedOffset;
        FileSystemTest::TearDown();
    }
    void List(const std::string& text) { WriteBytes(Drive('C') / "SYSTEM" / "FLIGHT.TXT", text); }
    bool Cached(uint16_t file) { return g_FileManager.IsCached(file, 0); }
    int32_t savedOffset = 0;
};

TEST_F(PreloadTest, LoadsEveryNamedFileOnce) {
    List("28417, 28418\n");  // 0x6F01 and 0x6F02
    PreloadFileList();
    EXPECT_TRUE(Cached(0x6F01));
    EXPECT_TRUE(Cached(0x6F02));
}

TEST_F(PreloadTest, TunesTakeTheOffsetExceptTheOne) {
    g_SoundManager.tuneOffset = 0x100;
    // The shifted number 0x7402 is T2B.XMI in TUNES2, so finding it cached shows the offset was
    // applied.
    List("29449 29442");  // 0x7309 as it is, 0x7302 + 0x100 = 0x7402
    PreloadFileList();
    EXPECT_TRUE(Cached(0x7309));
    EXPECT_TRUE(Cached(0x7402));
    EXPECT_FALSE(Cached(0x7302));
}

TEST_F(PreloadTest, EndsAtZeroAtTheEndAndRefusesLargeNumbers) {
    struct Case {
        const char* list;
        bool first;
        bool second;
    };
    const Case cases[] = {
        {"", false, false},
        {"28417 0 28418", true, false},
        {"70000 28418", false, true},    // above 0xFFFF: names no file
        {"28417", true, false},          // no separator after the last number
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh file system and file manager so files cached by an earlier
        // case cannot satisfy a later one.
        Restart();
        ASSERT_TRUE(g_FileManager.Init());
        List(c.list);
        PreloadFileList();
        EXPECT_EQ(Cached(0x6F01), c.first) << c.list;
        EXPECT_EQ(Cached(0x6F02), c.second) << c.list;
    }
}

// A file a block holds (the flight's shapes, the screen's font) is in
// memory: the list passes it by instead of holding it a second time.
TEST_F(PreloadTest, AHeldFileIsPassedBy) {
    List("28417 28418");
    {
        FileBlock held(0x6F01, &ShapeManager::FixupShape);
        EXPECT_TRUE(g_FileManager.IsHeld(0x6F01));
        PreloadFileList();
        EXPECT_TRUE(Cached(0x6F02));
    }
    EXPECT_FALSE(g_FileManager.IsHeld(0x6F01));
}

TEST_F(PreloadTest, AMissingFileIsFatal) {
    List("28419");
    FatalExit e = ExpectFatal([] { PreloadFileList(); });
    // The failure is expected to be reported from the file manager's own source file.
    EXPECT_EQ(e.location, "C:files\\fileman.cpp");
}

}  // namespace
