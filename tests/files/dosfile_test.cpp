// The CD layer: the drive search with its prompt, the door lock and the
// real-mode routine, the CD file area and the streaming protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "files/fileman.h"
#include "general/keyboard.h"
#include "support/files.h"

namespace dosfile_test {

using namespace testfiles;

// Adds entries numbered 8C02 and 8C03 to the small tree's file list so the landscape folder holds
// them; 8C03 is never put in the area that `Area` sets, which lets a test select a file that
// exists but lies outside the area.
constexpr char kFiles[] = "8C02 AREA2.LND\n8C03 AREA3.LND\n";
// 200000 is not a multiple of the 2048-byte sector: a file takes (200000 + 2047) / 2048 = 98
// sectors, and a 4096-byte piece at byte 195905 ends one byte past the end.
constexpr uint32_t kAreaBytes = 200000;

class CdLayerTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteTree(kSmallTree, std::string(kSmallFiles) + kFiles, root_ / "tree");
        fs::copy(root_ / "tree" / "game", Drive('C'), fs::copy_options::recursive);
        // Bytes repeat only every 251, so pieces at the offsets these tests use (0, 50000, 102400,
        // ...) differ from one another and a piece served from the wrong place fails the
        // comparison.
        for (uint32_t i = 0; i < kAreaBytes; ++i) area_ += static_cast<char>(i * 7 % 251);
    }
    // The distribution disc in a drive's folder.
    void Disc(char letter) {
        // overwrite_existing lets the disc be laid again into a drive folder that already holds
        // it, as after each restart in the end-of-file test.
        fs::copy(root_ / "tree" / "cd", Drive(letter),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // All three area files get the same bytes, replacing what the tree wrote, so each is
        // exactly kAreaBytes long.
        for (const char* name : {"AREA1.LND", "AREA2.LND", "AREA3.LND"})
            WriteBytes(Drive(letter) / "BRV" / "LANDSCAP" / name, area_);
    }
    platform::CdRomServices& Cd() { return platform::TheMachine().CdRom(); }
    std::string FindCd() {
        // Zero-filled so that a search which writes no root leaves the empty string the failing
        // cases expect.
        char root[FileManager::kRootsTextBytes] = {};
        testing::internal::CaptureStdout();
        g_FileManager.FindCd(root);
        printed_ = testing::internal::GetCapturedStdout();
        return root;
    }
    // Takes over a block ReadCdBlock returned, copies `length` bytes and frees it; the block must
    // be non-null and at least that long.
    std::string Piece(uint8_t* data, uint32_t length) {
        std::string bytes(reinterpret_cast<char*>(data), length);
        ::operator delete(data);
        return bytes;
    }
    // The area's first file, the disc in D: and nothing else (no CD search).
    void Area() {
        Disc('D');
        ASSERT_TRUE(g_FileManager.Init());
        // Unused slots of the area hold kNoFile.
        const uint16_t files[kCdAreaFiles] = {0x8C01, 0x8C02, kNoFile, kNoFile};
        g_FileManager.SetCdArea(files);
    }

    std::string area_;
    std::string printed_;
};

// --- The drive search -------------------------------------------------------------

TEST_F(CdLayerTest, SearchSkipsOpenDoorEmptyDriveAndOtherDisc) {
    Disc('G');
    WriteBytes(Drive('F') / "OTHER" / "README.TXT", "another disc");
    // D: has its door open, E: no disc, F: a disc without the BRV folder; only G: holds the game's
    // disc.
    for (char letter : {'D', 'E', 'F', 'G'}) Cd().AddDrive(letter);
    Cd().SetDoorOpen('D', true);
    Cd().SetDiscPresent('E', false);
    platform::RealModeAddress int18 = platform::TheMachine().GetRealModeVector(0x18);

    EXPECT_EQ(FindCd(), "G:\\BRV");
    EXPECT_EQ(printed_, "CD-ROM G:\n");
    // Drives count from A: as 0, so G: is 6.
    EXPECT_EQ(g_FileManager.cdDrive, 6);
    EXPECT_EQ(g_FileManager.cdSectorSize, 2048);
    EXPECT_TRUE(Cd().Info('G').locked);
    EXPECT_FALSE(Cd().Info('F').locked);
    // While a CD is open, interrupt vector 0x18 points elsewhere; CloseCd puts the saved one back
    // and unlocks the door.
    EXPECT_FALSE(platform::TheMachine().GetRealModeVector(0x18) == int18);

    g_FileManager.CloseCd();
    EXPECT_FALSE(Cd().Info('G').locked);
    EXPECT_TRUE(platform::TheMachine().GetRealModeVector(0x18) == int18);
    EXPECT_EQ(g_FileManager.cdDrive, 0);
}

TEST_F(CdLayerTest, NoExtensionsOrAnOldVersionLeaveRootTwoEmpty) {
    Disc('D');
    Cd().AddDrive('D');
    struct Case {
        bool installed;
        uint8_t major;
        uint8_t minor;
        const char* root;
    };
    // Without the extensions, or below version 2.10 (2.00, 1.99), no drive is searched; 2.10 and
    // 3.00 find D:.
    const Case cases[] = {
        {false, 2, 21, ""}, {true, 2, 0, ""}, {true, 1, 99, ""}, {true, 2, 10, "D:\\BRV"}, {true, 3, 0, "D:\\BRV"},
    };
    for (const Case& c : cases) {
        Cd().SetInstalled(c.installed);
        Cd().SetVersion(c.major, c.minor);
        // int{} makes the minor version print as a number rather than a character.
        EXPECT_EQ(FindCd(), c.root) << c.major << "." << int{c.minor};
        EXPECT_EQ(printed_, *c.root != 0 ? "CD-ROM D:\n" : "");
        g_FileManager.CloseCd();
    }
}

// A key pressed at a virtual moment, after `before` has happened.
void PressLater(uint8_t code, std::function<void()> before = nullptr) {
    // One virtual second on, `before` runs first, so a change such as a shut door is in place when
    // the prompt sees the key.
    platform::TheMachine().AddTimer(platform::TheMachine().Now() + platform::kSecond, 0, [=] {
        if (before) before();
        g_KeyboardHandler->PostEvent(PostedKey{code, 0, kKeyPress});
    });
}

TEST_F(CdLayerTest, PromptRetriesOnAKeyAndGivesUpOnEscape) {
    Disc('D');
    Cd().AddDrive('D');
    Cd().SetDoorOpen('D', true);
    InitKeyboardModule();
    // Scan code 0x01 is Esc, which ends the search with no drive.
    PressLater(0x01);
    EXPECT_EQ(FindCd(), "A:\\BRV");  // after Esc the root names drive A
    EXPECT_EQ(printed_, "Brisvane CD-ROM ?\nPress any key to retry\n");
    EXPECT_EQ(g_FileManager.cdDrive, 0);
    g_FileManager.CloseCd();

    // Scan code 0x1C is Enter; any key other than Esc makes the search look again.
    PressLater(0x1C, [this] { Cd().SetDoorOpen('D', false); });  // the door shut, then Enter
    EXPECT_EQ(FindCd(), "D:\\BRV");
    EXPECT_EQ(printed_, "Brisvane CD-ROM ?\nPress any key to retry\nCD-ROM D:\n");
    g_FileManager.CloseCd();

    // With a display mode set only the first line is printed.
    g_ScreenRecord->RestoreAx = 0x0003;
    Cd().SetDoorOpen('D', true);
    PressLater(0x01);
    FindCd();
    EXPECT_EQ(printed_, "Brisvane CD-ROM ?\n");
    DoneKeyboardModule();

    // Without a keyboard nothing can answer: the search gives up at once.
    FindCd();
    EXPECT_EQ(g_FileManager.cdDrive, 0);
}

// The headless machine with nothing to press a key (no script event, no
// power-off time to come): the prompt could never be answered, so the run
// ends with a line on standard error and exit code 1 instead of waiting on.
TEST_F(CdLayerTest, HeadlessPromptNothingCanAnswerEndsTheRun) {
    Cd().AddDrive('D');
    Cd().SetDiscPresent('D', false);
    InitKeyboardModule();
    // FindCd is called directly because standard error must be captured too and the call ends in a
    // fatal exit.
    char root[FileManager::kRootsTextBytes] = {};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    FatalExit e = ExpectFatal([&] { g_FileManager.FindCd(root); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Brisvane CD-ROM ?\nPress any key to retry\n");
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(err, "machine: the program waits for a key, and no BRV_SCRIPT event or BRV_POWER_OFF time is "
                   "left to come\n");
    DoneKeyboardModule();
}

TEST_F(CdLayerTest, AfterEscapeTheCurrentDirectoryStillServes) {
    Cd().AddDrive('D');
    Cd().SetDiscPresent('D', false);
    InitKeyboardModule();
    PressLater(0x01);
    testing::internal::CaptureStdout();
    // Init still succeeds after Esc: files resolve through the current directory, as the DEFS2.DIR
    // path shows.
    EXPECT_TRUE(g_FileManager.Init());
    testing::internal::GetCapturedStdout();
    DoneKeyboardModule();
    EXPECT_STREQ(g_FileManager.rootsText + 70, "A:\\BRV");
    EXPECT_STREQ(g_FileManager.PathOf(0x0F02), ".\\.\\DEFS2.DIR");
}

// --- The CD file area -----------------------------------------------------------------

TEST_F(CdLayerTest, AreaRecordsSizesAndFirstSectors) {
    Disc('D');
    Cd().AddDrive('D');
    testing::internal::CaptureStdout();
    ASSERT_TRUE(g_FileManager.Init());
    testing::internal::GetCapturedStdout();
    const uint16_t files[kCdAreaFiles] = {0x8C01, 0x8C02, kNoFile, kNoFile};
    g_FileManager.SetCdArea(files);
    EXPECT_EQ(g_FileManager.cdArea[0].size, kAreaBytes);
    EXPECT_EQ(g_FileManager.cdArea[0].firstSector, Cd().FirstSector('D', "\\BRV\\LANDSCAP\\AREA1.LND"));
    // The second file starts right after the first's 98 sectors.
    EXPECT_EQ(g_FileManager.cdArea[1].firstSector,
              g_FileManager.cdArea[0].firstSector + (kAreaBytes + 2047) / 2048);
    // Slots given kNoFile have no stream.
    EXPECT_EQ(g_FileManager.cdArea[2].stream, nullptr);
    // 8C03 is in the tree but not in the area, so selecting it is fatal.
    FatalExit e = ExpectFatal([] { g_FileManager.SelectCdFile(0x8C03); });
    EXPECT_EQ(e.output, "ERROR! C:files\\dosfile.cpp: Requested CD file is not in the current area\n");
}

TEST_F(CdLayerTest, StreamedPieceFarAheadComesAfterSkippingIn16KSteps) {
    Area();
    // A read that is not streamed returns its piece at once and leaves the read position just
    // after it.
    uint8_t* first = g_FileManager.ReadCdBlock(0x8C01, 4096, 0, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Piece(first, 4096), area_.substr(0, 4096));
    EXPECT_EQ(g_FileManager.cdReadPosition, 4096);

    const uint32_t ahead = 102400;
    std::vector<int32_t> positions;
    uint8_t* data = nullptr;
    // Streaming calls return null while they work; the loop is bounded so a stall fails instead of
    // spinning.
    for (int call = 0; call < 20 && data == nullptr; ++call) {
        data = g_FileManager.ReadCdBlock(0x8C01, 4096, ahead, true);
        positions.push_back(g_FileManager.cdReadPosition);
    }
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Piece(data, 4096), area_.substr(ahead, 4096));
    // Traced: the first call records the target and stays at 4096; five calls skip 16384 each up
    // to 86016; the seventh serves the piece and leaves the position 16384 past the target.
    EXPECT_EQ(positions, (std::vector<int32_t>{4096, 20480, 36864, 53248, 69632, 86016, 102400 + 16384}));
    EXPECT_EQ(g_FileManager.cdTarget, 0u);
}

TEST_F(CdLayerTest, StreamingFromTheDriveSeeksAndWaitsForTheHead) {
    Disc('D');
    Cd().AddDrive('D');
    Cd().SetSeekPolls(2);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(g_FileManager.Init());
    testing::internal::GetCapturedStdout();
    const uint16_t files[kCdAreaFiles] = {0x8C01, 0x8C02, kNoFile, kNoFile};
    g_FileManager.SetCdArea(files);
    const uint32_t offset = 8192;
    int nulls = 0;
    uint8_t* data = nullptr;
    // Bounded to 50 calls so a head that never arrives fails the test.
    while (data == nullptr && nulls < 50) {
        data = g_FileManager.ReadCdBlock(0x8C02, 4096, offset, true);
        if (data == nullptr) ++nulls;
    }
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Piece(data, 4096), area_.substr(offset, 4096));
    // The seek, three polls of the head (two before it arrives), the target.
    EXPECT_EQ(nulls, 5);
    EXPECT_EQ(Cd().Info('D').seeks, 1);
    EXPECT_EQ(Cd().Info('D').headPolls, 3);
    // The head stops on the piece's sector: the file's first sector plus 8192 / 2048 = 4.
    EXPECT_EQ(Cd().Info('D').head, g_FileManager.cdArea[1].firstSector + offset / 2048);
}

TEST_F(CdLayerTest, PieceEndingAtTheEndIsServedOnePastItIsRefused) {
    Area();
    // A piece ending exactly at byte 200000 is served, streamed or not.
    uint8_t* last = g_FileManager.ReadCdBlock(0x8C01, 4096, kAreaBytes - 4096, false);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Piece(last, 4096), area_.substr(kAreaBytes - 4096));
    uint8_t* streamed = nullptr;
    for (int call = 0; call < 20 && streamed == nullptr; ++call)
        streamed = g_FileManager.ReadCdBlock(0x8C01, 100, kAreaBytes - 100, true);
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(Piece(streamed, 100), area_.substr(kAreaBytes - 100));
    for (bool streaming : {false, true}) {
        // 4096 bytes at 195905 would end at 200001, one byte past the end, and both ways of
        // reading refuse it.
        FatalExit e = ExpectFatal([&] { g_FileManager.ReadCdBlock(0x8C01, 4096, kAreaBytes - 4095, streaming); });
        EXPECT_EQ(e.output, "ERROR! C:files\\dosfile.cpp: Seek past end of file\n"
                            "Data file D:\\BRV\\LANDSCAP\\AREA1.LND (8C01) is damaged: a piece of 4096 bytes at "
                            "byte 195905 is asked for, past its end at byte 200000\n");
        // The fatal exit leaves the file system mid-read, so it is started afresh and the area set
        // again before the next way is tried.
        Restart();
        Area();
    }
}

TEST_F(CdLayerTest, AnotherOffsetWhileATargetIsRecordedGetsItsOwnPiece) {
    Area();
    // A streaming read first records its target and returns nothing.
    EXPECT_EQ(g_FileManager.ReadCdBlock(0x8C01, 4096, 0, true), nullptr);  // target 0 recorded
    // A read at another offset does not wait for the recorded target; it is served its own bytes.
    uint8_t* other = g_FileManager.ReadCdBlock(0x8C01, 4096, 50000, true);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Piece(other, 4096), area_.substr(50000, 4096));  // never the piece at 0
    EXPECT_EQ(g_FileManager.cdTarget, 0u);
}

TEST_F(CdLayerTest, SelectingAnotherFileWhileSeekingIsFatal) {
    Area();
    Piece(g_FileManager.ReadCdBlock(0x8C01, 4096, 0, false), 4096);
    // The target at 100000 is still pending in 8C01 when 8C02 is asked for.
    EXPECT_EQ(g_FileManager.ReadCdBlock(0x8C01, 4096, 100000, true), nullptr);  // target recorded
    FatalExit e = ExpectFatal([] { g_FileManager.ReadCdBlock(0x8C02, 4096, 0, true); });
    EXPECT_EQ(e.output, "ERROR! C:files\\dosfile.cpp: Still seeking in different file\n");
}

TEST_F(CdLayerTest, SkipAheadMovesOn16KAndNeedsAFile) {
    Area();
    // With no file selected the read position stays at -1.
    g_FileManager.CdSkipAhead();  // nothing selected yet: nothing happens
    EXPECT_EQ(g_FileManager.cdReadPosition, -1);
    Piece(g_FileManager.ReadCdBlock(0x8C01, 10, 0, false), 10);
    g_FileManager.CdSkipAhead();
    // Skipping moves the position 16384 bytes on from where the 10-byte read left it.
    EXPECT_EQ(g_FileManager.cdReadPosition, 10 + 16384);
    g_FileManager.CloseCdArea();
    // Closing the area drops the current stream and empties every slot.
    EXPECT_EQ(g_FileManager.cdCurrent.stream, nullptr);
    EXPECT_EQ(g_FileManager.cdArea[0].fileNumber, kNoFile);
}

}  // namespace
