// Damaged data files of each kind, read where the game reads them: each is
// refused by the reader's own report, and a second line names the file (its
// DOS path and number) and what was wrong with it. A pipe in a file's place
// is refused at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "3d/imagemap.h"
#include "3d/lstream.h"
#include "3d/shapes.h"
#include "3d/world.h"
#include "bfields/persons.h"
#include "files/fileman.h"
#include "files/preload.h"
#include "graphics/charset.h"
#include "graphics/wrapper.h"
#include "support/fatal.h"
#include "support/files.h"
#include "text/textref.h"

namespace {

namespace fs = std::filesystem;

// A machine whose drive C: is a private copy of the demo's installed game
// and whose drive D: a private copy of its disc (hard links: a case
// replaces a file, never writes into one), with the file system started.
class DamagedFileTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        testfiles::ReleaseFileManager();
        root_ = fs::temp_directory_path() / ("brvdamaged-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(BRV_BINARY_DIR "/demo/game", root_ / "C", fs::copy_options::recursive);
        CopyDisc(root_ / "D");
        platform::MachineSettings settings;
        settings.drives[2] = (root_ / "C").string();
        settings.drives[3] = (root_ / "D").string();
        platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        StartFiles();
    }
    void TearDown() override {
        ReleaseReaders();
        testfiles::ReleaseFileManager();
        if (started_) DoneFileManModule();
        MachineTest::TearDown();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Hard links where the temporary folder shares the build tree's file
    // system; copies where it does not (a tmpfs /tmp, say).
    static void CopyDisc(const fs::path& to) {
        std::error_code ec;
        fs::copy(BRV_BINARY_DIR "/demo/cd", to,
                 fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
        if (!ec) return;
        fs::remove_all(to);
        fs::copy(BRV_BINARY_DIR "/demo/cd", to, fs::copy_options::recursive);
    }
    void StartFiles() {
        testfiles::ReleaseFileManager();
        // Its allocation-failure handler is installed once, as in the program.
        if (started_) DoneFileManModule();
        InitFileManModule();
        started_ = true;
        // The file system's start uses the screen record's transfer
        // buffer; a start that fails takes the record down with it.
        auto* record = new ScreenRecord;
        g_ScreenRecord = record;
        g_FileManager.Init();
        g_ScreenRecord = nullptr;
        delete record;
    }
    // What a reader holds goes back before the file system is started again.
    static void ReleaseReaders() {
        charset::Release(charset::Font());
        DoneTextModule();
        DoneShapesModule();
        DoneImageMapModule();
        g_LandscapeStreamer.ReleaseTiles();
        g_BattleField.FreeFlightLog();
        g_BattleField.Reset();
    }
    // Puts `bytes` in place of the file (below the drives' folder), runs
    // `read` on a file system started afresh and returns its report; the
    // file is put back.
    std::string Report(const std::string& file, const std::function<std::string(std::string)>& damage,
                       const std::function<void()>& read) {
        const fs::path path = root_ / file;
        const std::string good = testfiles::ReadBytes(path);
        fs::remove(path);  // a link to the disc stays as it is
        testfiles::WriteBytes(path, damage(good));
        std::string output;
        try {
            StartFiles();
            read();
            ADD_FAILURE() << "no fatal report";
        } catch (const FatalExit& e) {
            EXPECT_EQ(e.code, 1);
            output = e.output;
        }
        ReleaseReaders();
        fs::remove(path);
        testfiles::WriteBytes(path, good);
        return output;
    }
    fs::path root_;
    bool started_ = false;
};

std::string Cut(const std::string& bytes, size_t size) { return bytes.substr(0, size); }

TEST_F(DamagedFileTest, EachKindIsRefusedByName) {
    const struct {
        const char* what;
        const char* file;
        std::function<std::string(std::string)> damage;
        std::function<void()> read;
        const char* report;
    } cases[] = {
        {"a cut DIR.DIR", "C/SHAPES/DIR.DIR", [](std::string b) { return Cut(b, 5 * 16); },
         [] { g_FileManager.PathOf(0x6F19); },
         "ERROR! C:files\\fileman.cpp710 \n"
         "Data file SHAPES\\DIR.DIR (6F00) is damaged: it lists 5 files, and file 6F19 is asked for\n"},
        {"a DIR.DIR name too long", "C/SHAPES/DIR.DIR",
         [](std::string b) { return "ABCDEFGHIJKLMNOPQRSTUVWX " + b; }, [] { g_FileManager.PathOf(0x6F01); },
         "ERROR! C:files\\fileman.cpp690 \n"
         "Data file SHAPES\\DIR.DIR (6F00) is damaged: name 0 is longer than 16 characters\n"},
        {"ROOTS.DIR with a base directory above 16", "C/ROOTS.DIR",
         [](std::string b) { return b + "17\t\tELSEWHERE\\.\r\n"; }, [] {},
         "ERROR! C:files\\fileman.cpp316 \n"
         "Data file ROOTS.DIR (0001) is damaged: directory 17 has no parent and is above 16\n"},
        {"an empty directory file", "C/DEFS2.DIR", [](std::string) { return std::string(); },
         [] { g_FileManager.PathOf(0x650D); },
         "ERROR! C:files\\fileman.cpp513 \n"
         "Directory 101 is defined in none of ROOTS.DIR (0001), DEFS2.DIR (0F02), DEFS4.DIR (0F04), "
         "DEFS6.DIR (0F06) and DEFS7.DIR (0F07): one of them is damaged\n"},
        {"a cut font", "C/GRAPHICS/FONTS/FONT02.FNT", [](std::string b) { return Cut(b, 5); },
         [] { charset::Load(charset::Font(), 0x6602); },
         "ERROR! C:graphics\\wrapper.cpp932 \n"
         "Data file GRAPHICS\\FONTS\\FONT02.FNT (6602) is damaged: it is shorter than its 8-byte header\n"},
        {"a cut text file", "C/TEXT/TEXT02.DAT", [](std::string b) { return Cut(b, 40); },
         [] {
             InitTextModule();
             g_TextManager->Snip0(0x0201);
         },
         "ERROR! C:text\\textref.cpp394 \n"
         "Data file TEXT\\TEXT02.DAT (7103) is damaged: it is shorter than its table of plain texts\n"},
        {"a cut shape", "C/SHAPES/BOX.SHP", [](std::string b) { return Cut(b, 100); },
         [] {
             InitShapesModule();
             InitImageMapModule();
             g_ShapeManager.GetShape(1);
         },
         "ERROR! C:3d\\shapes.cpp553 \n"
         "Data file SHAPES\\BOX.SHP (6F01) is damaged: its code's length 195 lies outside its 100 bytes\n"},
        {"a cut image map", "C/SHAPES/MAPS/CROWN.MAP", [](std::string b) { return Cut(b, 100); },
         [] {
             InitImageMapModule();
             g_ImageMapCache.GetImageMap(2, 0);
         },
         "ERROR! C:3d\\imagemap.cpp120 \n"
         "Data file SHAPES\\MAPS\\CROWN.MAP (9702) is damaged: its size byte asks for 256 pixels, and it holds 99\n"},
        {"a cut landscape tile on the disc", "D/BRV/QUAD/TILES/TILE03.TIL", [](std::string b) { return Cut(b, 10); },
         [] { g_LandscapeStreamer.LoadTile(3); },
         "ERROR! C:3d\\lstream.cpp5101 \n"
         "Data file D:\\BRV\\QUAD\\TILES\\TILE03.TIL (9603) is damaged: its header asks for 262144 pixels, and it "
         "holds 9\n"},
        {"a battlefield cut after its header", "C/BFIELDS/AREA1.BF", [](std::string b) { return Cut(b, 26); },
         [] {
             SectorGrid grid;
             g_BattleField.LoadBattlefield(&grid, 0x6EBF);
         },
         "ERROR! C:bfields\\persons.cpp4000 \n"
         "Data file BFIELDS\\AREA1.BF (6EBF) is damaged: it ends inside a construct\n"},
        {"a preload list naming a file that is not there", "C/SYSTEM/PRELOAD.TXT",
         [](std::string) { return std::string("25857\r\n"); }, [] { PreloadFileList(); },
         "ERROR! C:files\\fileman.cpp: File does not exist for reading(6501=.\\.\\GRAPHICS\\PICTURES\\-)\n"
         "Data file SYSTEM\\PRELOAD.TXT (C90B) names it: it is missing, or that file is damaged\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Report(c.file, c.damage, c.read), c.report);
    }
}

// A pipe (or a device) under a data file's name would block its opening
// for ever: the DOS layer refuses it at once, as a file that cannot be
// opened. Were it opened, the alarm would end the test program.
TEST_F(DamagedFileTest, APipeInPlaceOfATextFileIsRefusedAtOnce) {
    const fs::path text = root_ / "C" / "TEXT" / "TEXT02.DAT";
    fs::remove(text);
    ASSERT_EQ(::mkfifo(text.c_str(), 0644), 0);
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(60);
    FatalExit e = ExpectFatal([] { FileBlock block(0x7103); });
    ::alarm(0);
    EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp: File does not exist for reading(7103=.\\.\\TEXT\\TEXT02.DAT)\n");
}

}  // namespace
