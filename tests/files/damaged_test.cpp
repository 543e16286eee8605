// Damaged data files of each kind, read where the game reads them: each is
// refused by the reader's own report, and a second line names the file (its
// DOS path and number) and what was wrong with it. A pipe in a file's place
// is refused at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "3d/3dcode.h"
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

namespace files_damaged_test {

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
        g_FrameRenderer.paletteImageMap = nullptr;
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
    // The same, for a damage that may also be read past: the second line of
    // its report, if it ended in one.
    std::optional<std::string> Detail(const std::string& file, const std::function<std::string(std::string)>& damage,
                                      const std::function<void()>& read) {
        const fs::path path = root_ / file;
        const std::string good = testfiles::ReadBytes(path);
        fs::remove(path);
        testfiles::WriteBytes(path, damage(good));
        std::optional<std::string> detail;
        try {
            StartFiles();
            read();
        } catch (const FatalExit& e) {
            EXPECT_EQ(e.code, 1);
            detail = e.detail;
        }
        ReleaseReaders();
        fs::remove(path);
        testfiles::WriteBytes(path, good);
        return detail;
    }
    fs::path root_;
    bool started_ = false;
};

std::string Cut(const std::string& bytes, size_t size) { return bytes.substr(0, size); }

std::string Flip(std::string bytes, size_t at) {
    if (at < bytes.size()) bytes[at] = static_cast<char>(~bytes[at]);
    return bytes;
}

// The frame renderer's palette of the time of day, built from image map 247
// into a window of its own.
void BuildPalettes() {
    InitImageMapModule();
    std::vector<uint8_t> palette(768);
    uint8_t* slot = palette.data();
    uint8_t changed = 0;
    Window window;
    window.paletteSlot = &slot;
    window.paletteChangedSlot = &changed;
    g_FrameRenderer.window = &window;
    g_FrameRenderer.paletteImageMap = nullptr;
    g_FrameRenderer.ResetPalette(false);
    g_FrameRenderer.TimeOfDayPalette(12 * 3600 * 100);
    g_FrameRenderer.window = nullptr;
}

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
        {"an image map of palettes of zeros", "C/SHAPES/MAPS/PALETTES.MAP",
         [](std::string b) { return std::string(b.size(), '\0'); }, [] { BuildPalettes(); },
         "ERROR! C:3d\\3dcode.cpp118 \n"
         "Data file SHAPES\\MAPS\\PALETTES.MAP (97F7) is damaged: its pixels (1 x 1) are fewer than the 3072 bytes of "
         "its 4 palettes\n"},
        {"an empty ROOTS.DIR", "C/ROOTS.DIR", [](std::string) { return std::string(); }, [] {},
         "ERROR! C:files\\fileman.cpp513 \n"
         "Data file ROOTS.DIR (0001) is damaged: it does not define directory 15\n"},
        {"a ROOTS.DIR without the parent of a directory DEFS6.DIR defines", "C/ROOTS.DIR",
         [](std::string b) { return b.erase(b.find("8\t1\tSHAPES\r\n"), 12); }, [] {},
         "ERROR! C:files\\fileman.cpp321 \n"
         "Directory 105 of DEFS6.DIR (0F06) has the parent 8, which none of ROOTS.DIR (0001), DEFS2.DIR (0F02) and "
         "DEFS4.DIR (0F04) defines: one of these files is damaged\n"},
        {"a DIR.DIR of zeros", "C/DIR.DIR", [](std::string b) { return std::string(b.size(), '\0'); }, [] {},
         "ERROR! C:files\\fileman.cpp: File does not exist for reading(f02=.\\.\\)\n"
         "Data file DIR.DIR (0F00) is damaged: its entry for file 0F02 is empty\n"},
        {"a name in a DIR.DIR flipped", "C/TEXT/DIR.DIR", [](std::string b) { return Flip(b, b.find("TEXT02")); },
         [] { FileBlock block(0x7103); },
         "ERROR! C:files\\fileman.cpp: File does not exist for reading(7103=.\\.\\TEXT\\\xAB" "EXT02.DAT)\n"
         "Its path and name come from TEXT\\DIR.DIR (7100), DEFS2.DIR (0F02) and ROOTS.DIR (0001): it is missing, or "
         "one of them is damaged\n"},
        {"a directory number in a DEFS2.DIR flipped", "C/DEFS2.DIR", [](std::string b) { return Flip(b, 0); },
         [] { FileBlock block(0x7401); },
         "ERROR! C:files\\fileman.cpp: File does not exist for reading(7400=.\\.\\GRAPHICS\\PICTURES\\SOUND\\DIR.DIR)\n"
         "Its path comes from DEFS6.DIR (0F06), ROOTS.DIR (0001) and DEFS2.DIR (0F02): it is missing, or one of them "
         "is damaged\n"},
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

// The number of the first file of a kind a folder's DIR.DIR lists (its
// names stand in the order of their numbers), and its path below the
// drives' folder.
struct KindFile {
    uint16_t number = 0;
    std::string path;
};

std::optional<KindFile> FirstOfKind(const fs::path& root, const std::string& folder, uint8_t directory,
                                    const std::string& extension) {
    std::istringstream names(testfiles::ReadBytes(root / folder / "DIR.DIR"));
    std::string name;
    for (int index = 0; names >> name; ++index)
        if (name.size() > extension.size() && name.ends_with("." + extension))
            return KindFile{static_cast<uint16_t>(directory << 8 | index), folder + "/" + name};
    return std::nullopt;
}

// Each kind of data file, the first the demo has of it, damaged every way
// tools/damage damages it (emptied, zeroed, cut, bytes flipped) and read as
// the game reads it: it is read past, or refused by a report whose second
// line names it. (tools/damage runs the whole game on damaged copies of
// every kind; this is its quick part.)
TEST_F(DamagedFileTest, EveryDamageIsReadPastOrRefusedByName) {
    const struct {
        const char* folder;  // below the drives' folder
        uint8_t directory;
        const char* extension;
        std::function<void(uint16_t)> read;
    } kinds[] = {
        {"C/GRAPHICS/FONTS", 0x66, "FNT", [](uint16_t n) { charset::Load(charset::Font(), n); }},
        {"C/TEXT", 0x71, "DAT",
         [](uint16_t n) {
             InitTextModule();
             g_TextManager->Snip0(static_cast<TextRef>((n - kTextBlockFiles) << 8 | 1));
         }},
        {"C/SHAPES", 0x6F, "SHP",
         [](uint16_t n) {
             InitShapesModule();
             InitImageMapModule();
             g_ShapeManager.GetShape(n & 0xFF);
         }},
        {"C/SHAPES/MAPS", 0x97, "MAP",
         [](uint16_t n) {
             InitImageMapModule();
             g_ImageMapCache.GetImageMap(n & 0xFF, 0);
         }},
        {"D/BRV/QUAD/TILES", 0x96, "TIL", [](uint16_t n) { g_LandscapeStreamer.LoadTile(n & 0xFF); }},
        {"C/BFIELDS", 0x6E, "BF",
         [](uint16_t n) {
             InitShapesModule();
             InitImageMapModule();
             // What a stopped load has placed goes with the grid, as the
             // flight's end takes it.
             SectorGrid grid;
             try {
                 g_BattleField.LoadBattlefield(&grid, n);
             } catch (const FatalExit&) {
                 grid.DeleteAllItems();
                 throw;
             }
             grid.DeleteAllItems();
         }},
    };
    // The directory files and the lists that name files, with a file they
    // lead to.
    const struct {
        const char* path;
        std::function<void()> read;
    } lists[] = {
        {"C/ROOTS.DIR", [] { FileBlock block(0x7103); }},
        {"C/DEFS2.DIR", [] { FileBlock block(0x7103); }},
        {"C/DIR.DIR", [] { FileBlock block(0x7103); }},
        {"C/TEXT/DIR.DIR", [] { FileBlock block(0x7103); }},
        {"D/BRV/QUAD/TILES/DIR.DIR", [] { g_LandscapeStreamer.LoadTile(3); }},
        {"C/SYSTEM/PRELOAD.TXT", [] { PreloadFileList(); }},
        {"C/SHAPES/MAPS/PALETTES.MAP", [] { BuildPalettes(); }},
    };
    struct Case {
        std::string path;
        std::function<void()> read;
    };
    std::vector<Case> cases;
    for (const auto& k : kinds) {
        std::optional<KindFile> file = FirstOfKind(root_, k.folder, k.directory, k.extension);
        ASSERT_TRUE(file.has_value()) << k.folder << " " << k.extension;
        cases.push_back({file->path, [read = k.read, n = file->number] { read(n); }});
    }
    for (const auto& l : lists) cases.push_back({l.path, l.read});

    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
    } damages[] = {
        {"emptied", [](const std::string&) { return std::string(); }},
        {"zeroed", [](const std::string& b) { return std::string(b.size(), '\0'); }},
        {"cut after 1 byte", [](const std::string& b) { return Cut(b, 1); }},
        {"cut after 16 bytes", [](const std::string& b) { return Cut(b, 16); }},
        {"cut at half", [](const std::string& b) { return Cut(b, b.size() / 2); }},
        {"cut before its last byte", [](const std::string& b) { return Cut(b, b.size() - 1); }},
        {"first byte flipped", [](const std::string& b) { return Flip(b, 0); }},
        {"16th byte flipped", [](const std::string& b) { return Flip(b, 16); }},
        {"middle byte flipped", [](const std::string& b) { return Flip(b, b.size() / 2); }},
        {"last byte flipped", [](const std::string& b) { return Flip(b, b.size() - 1); }},
    };
    for (const Case& c : cases) {
        // The file as a report names it: its DOS path from the game's folder
        // or from the disc's root.
        std::string name = c.path.substr(2);
        std::replace(name.begin(), name.end(), '/', '\\');
        for (const auto& d : damages) {
            SCOPED_TRACE(c.path + ", " + d.what);
            std::optional<std::string> detail = Detail(c.path, d.damage, c.read);
            if (detail.has_value()) {
                EXPECT_NE(detail->find(name), std::string::npos) << *detail;
            }
        }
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
    EXPECT_EQ(e.output,
              "ERROR! C:files\\fileman.cpp: File does not exist for reading(7103=.\\.\\TEXT\\TEXT02.DAT)\n"
              "Its path and name come from TEXT\\DIR.DIR (7100), DEFS2.DIR (0F02) and ROOTS.DIR (0001): it is missing, "
              "or one of them is damaged\n");
}

// A whole file larger than all of the program's memory (64 MB here), or
// than a whole-file read can be, is refused by its name, not by the
// memory report that blames the memory setting. Sparse files: nothing big
// is written.
TEST_F(DamagedFileTest, AFileLargerThanTheProgramCanHoldIsRefusedByName) {
    const struct {
        const char* file;
        uint16_t number;
        uint64_t size;
        const char* name;
    } cases[] = {
        {"C/GRAPHICS/PICTURES/TITLE.LBM", 0x650D, 200ull << 20, "GRAPHICS\\PICTURES\\TITLE.LBM (650D)"},
        {"C/TEXT/TEXT02.DAT", 0x7103, 3ull << 30, "TEXT\\TEXT02.DAT (7103)"},
        {"C/TEXT/TEXT02.DAT", 0x7103, 5ull << 30, "TEXT\\TEXT02.DAT (7103)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = root_ / c.file;
        const std::string good = testfiles::ReadBytes(path);
        fs::remove(path);
        testfiles::WriteBytes(path, "");
        fs::resize_file(path, c.size);
        FatalExit e = ExpectFatal([&] {
            StartFiles();
            FileBlock block(c.number);
        });
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp936 \nData file " + std::string(c.name) + " is damaged: it is " +
                                std::to_string(c.size) + " bytes, more than the program can hold\n");
        fs::remove(path);
        testfiles::WriteBytes(path, good);
    }
    // A piece of such a file is read as ever.
    const fs::path path = root_ / "C/TEXT/TEXT02.DAT";
    fs::remove(path);
    testfiles::WriteBytes(path, "");
    fs::resize_file(path, 3ull << 30);
    StartFiles();
    { FileBlock piece(0x7103, nullptr, 16, 1000); EXPECT_EQ(piece.Size(), 16u); }
}

}  // namespace
