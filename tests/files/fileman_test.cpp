// The numbered-file manager: finding ROOTS.DIR, the roots parser and its
// fatal lines, path building, DIR.DIR, the trace, and directory listings,
// on small trees written with the data builder's writers.
#include "files/fileman.h"

#include <gtest/gtest.h>

#include "general/frametim.h"
#include "support/files.h"

namespace {

using namespace testfiles;
using databuild::RootsLine;

// Every report from the file manager begins with this location; the path-building cases compare it
// on its own, apart from the line number.
constexpr char kFileman[] = "C:files\\fileman.cpp";

// Each test builds its own tree of host folders before it calls Init or FindRoots. Path returns
// the string that PathOf builds for a file number, and it can end in a fatal report just as PathOf
// does.
class FileManagerTest : public FileSystemTest {
protected:
    std::string Path(uint16_t file) { return g_FileManager.PathOf(file); }
};

// --- Finding ROOTS.DIR ------------------------------------------------------------

TEST_F(FileManagerTest, InstalledTreeResolvesEveryKindOfDirectory) {
    InstallSmallTree();
    ASSERT_TRUE(g_FileManager.Init());
    struct Case {
        uint16_t file;
        const char* path;
    };
    // A file number's high byte names its directory and its low byte an index into that
    // directory's DIR.DIR, where index 0 is the DIR.DIR itself. For example, 0x3300 is directory
    // 0x33, index 0, so it gives "dir.dir". On the installed tree each C-drive path starts from
    // ".\\.", while directory 0x8C keeps its disc prefix.
    const Case cases[] = {
        {0x0F02, ".\\.\\DEFS2.DIR"},
        {0x0001, ".\\.\\ROOTS.DIR"},
        {0xC901, ".\\.\\SYSTEM\\PRELOAD.TXT"},   // a "." step: its parent's folder
        {0x3401, ".\\.\\SAVES\\SETTINGS.CFG"},
        {0x3300, ".\\.\\SAVES\\SHOTS\\dir.dir"},
        {0x6602, ".\\.\\SYSTEM\\FONTS\\FONT2.FNT"},
        {0x8C01, "D:\\BRV\\.\\LANDSCAP\\AREA1.LND"},  // base 3 stays on the disc
        {0x0D00, "D:\\BRV\\.\\QUAD\\.\\dir.dir"},
    };
    for (const Case& c : cases) EXPECT_EQ(Path(c.file), c.path) << std::hex << c.file;
    // definitionFile is the file whose lines defined a directory. Directory 0x66 comes from 0x0F06
    // (index 6 of directory 15), and directory 15 itself comes from ROOTS.DIR (0x0001).
    EXPECT_EQ(g_FileManager.dirs[0x66].definitionFile, 0x0F06);
    EXPECT_EQ(g_FileManager.dirs[0x0F].definitionFile, 0x0001);
}

TEST_F(FileManagerTest, DiscTreeGivesBaseDirectoriesTheEmptyPath) {
    DiscSmallTree();
    ASSERT_TRUE(g_FileManager.Init());
    // On the disc tree a base directory of step "." adds nothing to the path, so a file's path is
    // only its steps and name.
    EXPECT_EQ(Path(0x0300), "dir.dir");  // a base directory of step "."
    EXPECT_EQ(Path(0xC901), "SYSTEM\\PRELOAD.TXT");
    EXPECT_EQ(Path(0x8C01), "LANDSCAP\\AREA1.LND");
    // BaseRoot follows parents up to the base directory: 0x8C gives 3, and 0x33 gives 0. A
    // directory that no line defines gives kNoDirectory instead of a number.
    EXPECT_EQ(g_FileManager.BaseRoot(0x8C), 3);
    EXPECT_EQ(g_FileManager.BaseRoot(0x33), 0);
    EXPECT_EQ(g_FileManager.BaseRoot(0x02), 2);
    EXPECT_EQ(g_FileManager.BaseRoot(0x50), kNoDirectory);  // not defined
}

TEST_F(FileManagerTest, WhileLocatingTheBuiltInNamesGiveTheRootsPath) {
    DiscSmallTree();
    // Each trace line is the tick count, a tab and the path opened; the very first open is
    // ROOTS.DIR, found through the built-in names.
    std::string trace = Trace([] { g_FileManager.Init(); });
    EXPECT_EQ(trace.substr(0, trace.find('\n')), "0\t.\\ROOTS.DIR");
    // The definition files' folder is read through its own DIR.DIR.
    EXPECT_NE(trace.find("0\tDIR.DIR\n0\tDEFS2.DIR\n"), std::string::npos) << trace;
}

TEST_F(FileManagerTest, RootsOnlyOnTheCdIsUsed) {
    // A disc whose ROOTS.DIR keeps search root 2 (the CD root) for itself.
    fs::path disc = Drive('D') / "BRV";
    // RootsLine takes a directory, a parent and a step. Directory 15 names search root 2 as its
    // parent, and directory 4 takes the folder SYSTEM under that same root.
    WriteBytes(disc / "ROOTS.DIR", RootsLine(15, 2, ".") + RootsLine(4, 2, "SYSTEM"));
    WriteBytes(disc / "DIR.DIR", DirDir({"dir.dir", "ROOTS.DIR", "DEFS2.DIR", "-", "DEFS4.DIR", "-",
                                         "DEFS6.DIR", "DEFS7.DIR"}));
    for (const char* defs : {"DEFS2.DIR", "DEFS4.DIR", "DEFS6.DIR"}) WriteBytes(disc / defs, "");
    // DEFS7.DIR defines directory 140 (0x8C) under directory 4 with step ".", so 0x8C01 lands in
    // SYSTEM on the disc.
    WriteBytes(disc / "DEFS7.DIR", RootsLine(140, 4, "."));
    WriteBytes(disc / "LANDSCAP" / "DIR.DIR", DirDir({"dir.dir"}));
    WriteBytes(disc / "SYSTEM" / "DIR.DIR", DirDir({"dir.dir", "AREA1.LND"}));
    platform::TheMachine().CdRom().AddDrive('D');

    testing::internal::CaptureStdout();
    std::string trace = Trace([] { g_FileManager.Init(); });
    // The CD drive that is found is announced on standard output as it is searched.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CD-ROM D:\n");
    EXPECT_NE(trace.find("0\tD:\\BRV\\ROOTS.DIR\n"), std::string::npos) << trace;
    // Directory 2, index 1, is the disc's ROOTS.DIR, which shows that the disc's own ROOTS.DIR was
    // the one used.
    EXPECT_EQ(g_FileManager.dirs[15].definitionFile, 0x0201);
    EXPECT_EQ(Path(0x8C01), "D:\\BRV\\SYSTEM\\AREA1.LND");
}

TEST_F(FileManagerTest, NoRootsAnywhereIsFatal) {
    FatalExit e = ExpectFatal([] { g_FileManager.Init(); });
    // With no ROOTS.DIR on any drive the report carries no line number, only the location and a
    // colon.
    EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp: Can't find ROOTS.DIR\n");
}

// --- The roots parser ---------------------------------------------------------------

TEST_F(FileManagerTest, MalformedRootsLinesStopAtTheirLines) {
    // There are twenty directories with 16-character steps, 320 characters together, which is more
    // than the 255 that the packed steps may take.
    std::string longSteps = RootsLine(0, -1, ".");
    for (int d = 20; d < 40; ++d) longSteps += RootsLine(d, 0, "ABCDEFGHIJKLMNOP");
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* detail;  // after "Data file ROOTS.DIR (0001) is damaged: "
    };
    // The line field is the line of the report for each fault. A directory whose parent is itself
    // counts as having no parent, so directory 20 falls under the rule that base directories stay
    // at 16 or below.
    const Case cases[] = {
        {"directory 256", RootsLine(256, -1, "."), 266, "directory 256 is above 255"},
        {"a line without a number", RootsLine(0, -1, ".") + "A\t\tB\r\n", 266,
         "a line does not begin with a directory number"},
        {"parent 300", RootsLine(0, -1, ".") + RootsLine(4, 300, "X"), 278, "directory 4 has the parent 300, above 255"},
        {"base directory 17", RootsLine(17, -1, "."), 316, "directory 17 has no parent and is above 16"},
        {"its own parent is no parent", RootsLine(20, 20, "X"), 316, "directory 20 has no parent and is above 16"},
        {"parent not defined", RootsLine(20, 5, "X"), 321,
         "directory 20 has the parent 5, which is not defined before it"},
        {"step with a backslash", RootsLine(0, -1, ".") + RootsLine(5, 0, "A") + RootsLine(20, 5, "\\X"), 327,
         "the path step of directory 20 begins with a backslash or a drive"},
        {"step with a drive", RootsLine(0, -1, ".") + RootsLine(20, 0, "C:X"), 327,
         "the path step of directory 20 begins with a backslash or a drive"},
        {"no step", RootsLine(0, -1, ".") + "20\t0\r\n", 327,
         "the path step of directory 20 begins with a backslash or a drive"},
        {"a parent cycle", RootsLine(0, -1, ".") + RootsLine(20, 0, "A") + RootsLine(21, 20, "B") +
                               RootsLine(20, 21, "C"), 322, "directory 20 descends from itself"},
        {"steps past 255 packed bytes", longSteps, 331, "its path steps take more than 255 characters"},
    };
    for (const Case& c : cases) {
        // Restart runs before each case, so each ROOTS.DIR is parsed by its own Init.
        Restart();
        WriteBytes(Drive('C') / "ROOTS.DIR", c.text);
        FatalExit e = ExpectFatal([] { g_FileManager.Init(); });
        EXPECT_EQ(e.output, std::string("ERROR! C:files\\fileman.cpp") + std::to_string(c.line) +
                                " \nData file ROOTS.DIR (0001) is damaged: " + c.detail + "\n")
            << c.what;
    }
}

TEST_F(FileManagerTest, LaterDefinitionWinsAndBlankLinesAreSkipped) {
    // Directory 5 is defined twice and the second line wins. Text after the step ("rest") is
    // ignored, and empty or tab-only lines are passed over.
    WriteBytes(Drive('C') / "ROOTS.DIR", "junk before\r\n0\t\t.\r\n\r\n\t\r\n15 0 .\r\n5 0 OLD\r\n5\t0\tNEW  rest\r\n");
    // Empty E.DIR files stand at indices 2, 4, 6 and 7, where the definition files are looked for;
    // the "-" entries fill indices 3 and 5.
    WriteBytes(Drive('C') / "DIR.DIR", DirDir({"dir.dir", "ROOTS.DIR", "E.DIR", "-", "E.DIR", "-", "E.DIR",
                                               "E.DIR"}));
    WriteBytes(Drive('C') / "E.DIR", "");
    WriteBytes(Drive('C') / "NEW" / "DIR.DIR", DirDir({"dir.dir", "X.DAT"}));
    ASSERT_TRUE(g_FileManager.Init());
    EXPECT_EQ(Path(0x0501), "NEW\\X.DAT");
}

// --- Path building ------------------------------------------------------------------

TEST_F(FileManagerTest, PathBuildingLimitsAreFatal) {
    // This builds a chain of five directories, 20 to 24, each with an 18-character step, so
    // directory 24 (0x1800) needs about 90 characters of steps.
    std::string deep = RootsLine(0, -1, ".") + RootsLine(15, 0, ".");
    for (int d = 20; d < 25; ++d) deep += RootsLine(d, d == 20 ? 0 : d - 1, "ABCDEFGHIJKLMNOPQR");
    struct Case {
        const char* what;
        std::string roots;
        uint16_t file;
        int line;
    };
    // Both an undefined directory (0x50) and a directory 1 that no line defines stop at 513. A
    // 19-character step stops at 524. Too long a whole path, from deep steps or a 75-character
    // base, stops at 530.
    const Case cases[] = {
        {"an undefined directory", RootsLine(0, -1, ".") + RootsLine(15, 0, "."), 0x5000, 513},
        {"an empty search root", RootsLine(0, -1, ".") + RootsLine(15, 0, "."), 0x0100, 513},
        {"a step of 19 characters", RootsLine(0, -1, ".") + RootsLine(15, 0, ".") +
                                        RootsLine(20, 0, "ABCDEFGHIJKLMNOPQRS"), 0x1400, 524},
        {"five steps of 18", deep, 0x1800, 530},
        {"a long base path", RootsLine(0, -1, std::string(75, 'A')) + RootsLine(15, 0, "."), 0x0000, 530},
    };
    for (const Case& c : cases) {
        Restart();
        WriteBytes(Drive('C') / "ROOTS.DIR", c.roots);
        WriteBytes(Drive('C') / "DIR.DIR", DirDir({"dir.dir", "ROOTS.DIR", "E.DIR", "-", "E.DIR", "-", "E.DIR",
                                                   "E.DIR"}));
        WriteBytes(Drive('C') / "E.DIR", "");
        FatalExit e = ExpectFatal([&] {
            // Only FindRoots runs here, so ROOTS.DIR is the sole file parsed before PathOf meets
            // the fault.
            g_FileManager.FindRoots();
            g_FileManager.PathOf(c.file);
        });
        EXPECT_EQ(e.line, c.line) << c.what << ": " << e.output;
        EXPECT_EQ(e.location, kFileman);
    }
}

TEST_F(FileManagerTest, AStepOf18CharactersStillFits) {
    WriteBytes(Drive('C') / "ROOTS.DIR", RootsLine(0, -1, ".") + RootsLine(20, 0, "ABCDEFGHIJKLMNOPQR"));
    WriteBytes(Drive('C') / "DIR.DIR", DirDir({"dir.dir", "ROOTS.DIR"}));
    // DOS keeps 8 characters of a folder's name.
    WriteBytes(Drive('C') / "ABCDEFGH" / "DIR.DIR", DirDir({"dir.dir"}));
    g_FileManager.FindRoots();
    // The path keeps the whole 18-character step even though the host folder holds only 8
    // characters of it.
    EXPECT_EQ(Path(0x1400), "ABCDEFGHIJKLMNOPQR\\dir.dir");
}

TEST_F(FileManagerTest, DefinitionFileChangedOnDiskCannotPointOutsideIt) {
    InstallSmallTree();
    ASSERT_TRUE(g_FileManager.Init());
    // DEFS6.DIR is emptied after Init, and FreeMemory drops every cached copy, so PathOf must read
    // the file again. It then finds directory 0x66 no longer defined there and stops at 520.
    WriteBytes(Drive('C') / "DEFS6.DIR", "");
    g_FileManager.FreeMemory(SIZE_MAX);
    FatalExit e = ExpectFatal([] { g_FileManager.PathOf(0x6602); });
    EXPECT_EQ(e.line, 520);
}

// --- DIR.DIR -------------------------------------------------------------------------

TEST_F(FileManagerTest, DirDirInSlotFormIsUsedUnchanged) {
    InstallSmallTree();
    // In slot form each name takes a 16-byte slot padded with NULs, so the file contains three
    // slots.
    std::string slots = std::string("dir.dir") + std::string(9, '\0') + "AREA1.LND" + std::string(7, '\0') +
                        "ABCDEFGHIJKLMNOP";  // 16 characters fill the slot
    WriteBytes(Drive('C') / "SYSTEM" / "DIR.DIR", slots);
    ASSERT_TRUE(g_FileManager.Init());
    EXPECT_EQ(Path(0xC901), ".\\.\\SYSTEM\\AREA1.LND");
    // A name that fills its whole slot has no NUL, and only its first 12 characters go into the
    // path.
    EXPECT_EQ(Path(0xC902), ".\\.\\SYSTEM\\ABCDEFGHIJKL");  // only 12 characters reach the path
}

TEST_F(FileManagerTest, MalformedDirDirIsAFatalReport) {
    std::string manyShort;
    // The file holds 300 short names divided by single spaces, so none of them stand in
    // 16-character columns.
    for (int i = 0; i < 300; ++i) manyShort += "N" + std::to_string(i) + " ";
    // 16 + 16 + 5 bytes: the third slot is cut short, so only two names count, and index 2 is past
    // them.
    std::string slotsAndAHalf = std::string("dir.dir") + std::string(9, '\0') + "A.DAT" + std::string(11, '\0') +
                                "B.DAT";  // 37 bytes: slot 2 is not whole
    struct Case {
        const char* what;
        std::string dirdir;
        uint16_t file;
        int line;
        const char* detail;  // after "Data file SYSTEM\DIR.DIR (C900) is damaged: "
    };
    // Asking for an index past the listed names stops at 710. Names that cannot be split into
    // 16-character columns, or that are longer than 16 characters, stop at 690.
    const Case cases[] = {
        {"index past the names", DirDir({"dir.dir", "A.DAT"}), 0xC902, 710,
         "it lists 2 files, and file C902 is asked for"},
        {"index in a slot cut short", slotsAndAHalf, 0xC902, 710, "it lists 2 files, and file C902 is asked for"},
        {"an empty DIR.DIR", "", 0xC900, 710, "it lists 0 files, and file C900 is asked for"},
        {"a name of 17 characters", "dir.dir         ABCDEFGHIJKLMNOPQ      \r\n", 0xC901, 690,
         "name 1 is longer than 16 characters"},
        {"names not in columns", "dir.dir A.DAT B.DAT C.DAT\r\n", 0xC901, 690,
         "its names do not stand in columns of 16 characters (name 0)"},
        {"300 names", manyShort, 0xC901, 690, "its names do not stand in columns of 16 characters (name 0)"},
        {"a last name without room", "dir.dir         A.DAT", 0xC901, 690,
         "its names do not stand in columns of 16 characters (name 1)"},
    };
    for (const Case& c : cases) {
        Restart();
        InstallSmallTree();
        WriteBytes(Drive('C') / "SYSTEM" / "DIR.DIR", c.dirdir);
        ASSERT_TRUE(g_FileManager.Init());
        FatalExit e = ExpectFatal([&] { g_FileManager.PathOf(c.file); });
        EXPECT_EQ(e.output, std::string("ERROR! C:files\\fileman.cpp") + std::to_string(c.line) +
                                " \nData file SYSTEM\\DIR.DIR (C900) is damaged: " + c.detail + "\n")
            << c.what;
        // Both drives are wiped so the next InstallSmallTree starts from empty folders.
        fs::remove_all(Drive('C'));
        fs::remove_all(Drive('D'));
    }
}

// Hostile bytes in ROOTS.DIR or in a DIR.DIR: each case ends as it states,
// in a clean start or in the file manager's report at its line. (Random
// bytes in these files are the business of the fuzz targets.)
TEST_F(FileManagerTest, HostileDirectoryFilesEndInFatalReports) {
    InstallSmallTree();
    // The installed ROOTS.DIR is kept as a base for the cases that append to it, and then the
    // drives are cleared.
    const std::string installed = ReadBytes(Drive('C') / "ROOTS.DIR");
    fs::remove_all(Drive('C'));
    fs::remove_all(Drive('D'));
    fs::create_directories(Drive('C'));
    struct Case {
        const char* what;
        bool roots;         // ROOTS.DIR, else the DIR.DIR of SAVES
        std::string bytes;
        int line;           // 0: a clean start
        const char* detail; // the report's second line
    };
    // Only ROOTS.DIR is read when the folder of the directory files is looked for.
    const char* const undefined = "Data file ROOTS.DIR (0001) is damaged: it does not define directory 15";
    // The report shows both overlong numbers as 65535. Text appended without an ending line break
    // is still parsed as a last line. A NUL inside a step does not stop the start.
    const Case cases[] = {
        {"the installed ROOTS.DIR", true, installed, 0, ""},
        {"an empty ROOTS.DIR", true, "", 513, undefined},
        {"no digit at all", true, std::string("\x1A\xFF\0 ABC", 7), 513, undefined},
        {"a number past 32 bits", true, "99999999999999999999 - .\r\n", 266,
         "Data file ROOTS.DIR (0001) is damaged: directory 65535 is above 255"},
        {"a parent past 32 bits", true, "0\t\t.\r\n4 99999999999 X\r\n", 278,
         "Data file ROOTS.DIR (0001) is damaged: directory 4 has the parent 65535, above 255"},
        {"a last line of one number: base directory 20", true, installed + "20", 316,
         "Data file ROOTS.DIR (0001) is damaged: directory 20 has no parent and is above 16"},
        {"a line cut after its parent", true, installed + "20 0", 327,
         "Data file ROOTS.DIR (0001) is damaged: the path step of directory 20 begins with a backslash or a drive"},
        {"a NUL inside a step", true, installed.substr(0, installed.size() - 2) + std::string("\0X\r\n", 4), 0, ""},
        {"an empty DIR.DIR", false, "", 710,
         "Data file SAVES\\DIR.DIR (3400) is damaged: it lists 0 files, and file 3401 is asked for"},
        {"a name of 64 bytes", false, std::string(64, '\xFF'), 690,
         "Data file SAVES\\DIR.DIR (3400) is damaged: name 0 is longer than 16 characters"},
        {"a name of 17 bytes", false, "dir.dir         SETTINGS.CFG12345", 690,
         "Data file SAVES\\DIR.DIR (3400) is damaged: name 1 is longer than 16 characters"},
        {"slot form of NULs", false, std::string(48, '\0'), 0, ""},
        {"slot form with no NUL in a slot", false, std::string(12, 'A') + std::string(4, '\0') + std::string(32, 'B'), 0,
         ""},
        {"a Ctrl-Z is white space: one name", false, "dir.dir         \x1A\r\n\r\n\r\n\r\n\r\n\r\n\r\n", 710,
         "Data file SAVES\\DIR.DIR (3400) is damaged: it lists 1 file, and file 3401 is asked for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        InstallSmallTree();
        // roots chooses whether the case overwrites ROOTS.DIR or the DIR.DIR of SAVES.
        WriteBytes(c.roots ? Drive('C') / "ROOTS.DIR" : Drive('C') / "SAVES" / "DIR.DIR", c.bytes);
        // Init runs first, then a path for each of three files that Exists reports, so both
        // ROOTS.DIR and the DIR.DIR of SAVES are read.
        auto start = [] {
            ASSERT_TRUE(g_FileManager.Init());
            for (uint16_t file : {0x3401, 0xC901, 0x6602})
                if (g_FileManager.Exists(file)) g_FileManager.PathOf(file);
        };
        if (c.line == 0) {
            try {
                start();
            } catch (const FatalExit& e) {
                ADD_FAILURE() << "stopped with " << e.output;
            }
        } else {
            FatalExit e = ExpectFatal(start);
            EXPECT_EQ(e.output,
                      std::string("ERROR! C:files\\fileman.cpp") + std::to_string(c.line) + " \n" + c.detail + "\n");
        }
        // The drives are wiped and C is made again, matching the state the loop started from.
        fs::remove_all(Drive('C'));
        fs::remove_all(Drive('D'));
        fs::create_directories(Drive('C'));
    }
}

// --- The trace and the thin operations -------------------------------------------------

TEST_F(FileManagerTest, TraceLineIsTheTickCountATabAndThePath) {
    InstallSmallTree();
    ASSERT_TRUE(g_FileManager.Init());
    // The tick count is set so the trace lines can be compared, then put back for the tests that
    // follow.
    uint32_t saved = g_FrameTimer.totalTicks;
    g_FrameTimer.totalTicks = 4321;
    std::string first = Trace([] { g_FileManager.PathOf(0x3401); });
    std::string again = Trace([] { g_FileManager.PathOf(0x3401); });
    g_FrameTimer.totalTicks = saved;
    // SAVES is defined in ROOTS.DIR, read again (through its folder's
    // DIR.DIR) for the step; then the DIR.DIR of SAVES is opened, its own
    // path coming from the built-in list. The second time all is cached.
    EXPECT_EQ(first, "4321\t.\\.\\DIR.DIR\n4321\t.\\.\\ROOTS.DIR\n"
                     "4321\t.\\.\\SAVES\\DIR.DIR\n4321\t.\\.\\SAVES\\SETTINGS.CFG\n");
    // The second time only the file itself is opened, because ROOTS.DIR and both DIR.DIR files
    // were kept from the first call.
    EXPECT_EQ(again, "4321\t.\\.\\SAVES\\SETTINGS.CFG\n");
}

TEST_F(FileManagerTest, MissingFileIsFatalOnlyWhenItMustExist) {
    InstallSmallTree();
    ASSERT_TRUE(g_FileManager.Init());
    // InstallSmallTree writes no SETTINGS.CFG, so the file is absent: Exists and OpenRead only
    // report this, while OpenReadOrFail stops. Its report names each file the path came from, up
    // to ROOTS.DIR.
    EXPECT_FALSE(g_FileManager.Exists(0x3401));
    EXPECT_EQ(g_FileManager.OpenRead(0x3401), nullptr);
    FatalExit e = ExpectFatal([] { g_FileManager.OpenReadOrFail(0x3401); });
    EXPECT_EQ(e.output,
              "ERROR! C:files\\fileman.cpp: File does not exist for reading(3401=.\\.\\SAVES\\SETTINGS.CFG)\n"
              "Its path and name come from SAVES\\DIR.DIR (3400), DEFS4.DIR (0F04) and ROOTS.DIR (0001): it is missing, "
              "or one of them is damaged\n");
}

TEST_F(FileManagerTest, StreamOperations) {
    InstallSmallTree();
    WriteBytes(Drive('C') / "SAVES" / "SETTINGS.CFG", "0123456789");
    ASSERT_TRUE(g_FileManager.Init());
    std::FILE* f = g_FileManager.OpenReadOrFail(0x3401);
    // Seek returns the new position. FileSize gives the whole length, 10, without moving the
    // position, so Read returns the 6 bytes left of the 8 asked for.
    EXPECT_EQ(FileManager::Seek(f, 4), 4u);
    EXPECT_EQ(FileManager::FileSize(f), 10u);
    // The array starts zeroed, so the 6 bytes that are read are followed by a NUL and can be
    // compared as a string.
    char bytes[8] = {};
    EXPECT_EQ(FileManager::Read(f, bytes, 8), 6u);  // the size left the position alone
    EXPECT_STREQ(bytes, "456789");
    FileManager::Close(f);
}

// --- Listings -------------------------------------------------------------------------------

TEST_F(FileManagerTest, ListingsOfTheSavesDirectory) {
    InstallSmallTree();
    ASSERT_TRUE(g_FileManager.Init());
    {
        // Slot 0 always holds the pattern, so a listing with no match has a count of 1.
        DirList none(0x3300, "*.PCX");
        EXPECT_EQ(none.count, 1);
        EXPECT_STREQ(none.slots[0], "*.PCX");
    }
    fs::path saves = Drive('C') / "SAVES";
    WriteBytes(saves / "ONE.CBV", "1");
    WriteBytes(saves / "two.cbv", "2");
    WriteBytes(saves / "AVERYLONGNAME.CBV", "3");
    WriteBytes(saves / "OTHER.HBV", "4");
    // A host name DOS could not hold is not offered: it could not be loaded.
    DirList list(0x3400, "*.CBV");
    // The count is the pattern plus ONE.CBV and TWO.CBV. Lower-case host names are listed in upper
    // case, and the deletion by that listed name removes two.cbv.
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.slots[1], "ONE.CBV");
    EXPECT_STREQ(list.slots[2], "TWO.CBV");
    EXPECT_STREQ(list.PathOf("ONE.CBV"), ".\\.\\SAVES\\ONE.CBV");
    EXPECT_TRUE(list.DeleteFile("TWO.CBV"));
    EXPECT_FALSE(fs::exists(saves / "two.cbv"));

    DirList all;
    // ListAll takes a file number, lists every plain file of its directory and keeps the number as
    // it was given.
    all.ListAll(0x3401);
    EXPECT_EQ(all.count, 4);  // the pattern, DIR.DIR and two more; the subdirectory SHOTS is left out
    EXPECT_EQ(all.fileNumber, 0x3401);
}

TEST_F(FileManagerTest, ListingStopsAt99Names) {
    InstallSmallTree();
    for (int i = 0; i < 150; ++i) WriteBytes(Drive('C') / "SAVES" / "SHOTS" / ("F" + std::to_string(i)), "");
    ASSERT_TRUE(g_FileManager.Init());
    DirList list(0x3300, "*");
    // With 150 matches, the count stops at 100: the pattern plus 99 names.
    EXPECT_EQ(list.count, 100);
}

TEST_F(FileManagerTest, ListedNamesStayInTheListedDirectory) {
    InstallSmallTree();
    ASSERT_TRUE(g_FileManager.Init());
    DirList list(0x3400, "*.CBV");
    struct Case {
        const char* name;
        const char* path;
    };
    // A name is cut at its first backslash, colon or slash and kept to 15 characters, so each path
    // stays inside SAVES. For example, "SIXTEENCHARNAMEX" has 16 characters and loses its last.
    const Case cases[] = {
        {"..\\..\\AUTOEXEC.BAT", ".\\.\\SAVES\\.."},
        {"C:\\X", ".\\.\\SAVES\\C"},
        {"A/B", ".\\.\\SAVES\\A"},
        {"SIXTEENCHARNAMEX", ".\\.\\SAVES\\SIXTEENCHARNAME"},
    };
    for (const Case& c : cases) EXPECT_STREQ(list.PathOf(c.name), c.path) << c.name;
    // Deleting a name that tries to climb out of SAVES fails, and the root's ROOTS.DIR is still
    // there.
    EXPECT_FALSE(list.DeleteFile("..\\ROOTS.DIR"));
    EXPECT_TRUE(fs::exists(Drive('C') / "ROOTS.DIR"));
}

TEST_F(FileManagerTest, PatternLongerThanTheSearchPathAllowsIsRefused) {
    InstallSmallTree();
    ASSERT_TRUE(g_FileManager.Init());
    // A pattern of 15 characters fits; one of 16 stops at 760, with a report that has no detail
    // line.
    DirList fits(0x3400, "ABCDEFGHIJK.CBV");
    EXPECT_EQ(fits.count, 1);
    FatalExit e = ExpectFatal([] { DirList list(0x3400, "ABCDEFGHIJKL.CBV"); });
    EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp760 \n");
}

TEST_F(FileManagerTest, ExplicitPathListing) {
    fs::create_directories(Drive('C') / "EMPTY");
    DirList empty;
    // ListPath lists a host path that is given outright instead of a numbered directory.
    empty.ListPath("C:\\EMPTY", "*.*");
    EXPECT_EQ(empty.count, 1);
    EXPECT_STREQ(empty.slots[0], "*.*");

    WriteBytes(Drive('C') / "X" / "A.TXT", "");
    DirList list;
    list.ListPath("C:\\X", "*.TXT");
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.slots[1], "A.TXT");
    // PathOf joins the given path and any name with a backslash, even a name the listing does not
    // hold.
    EXPECT_STREQ(list.PathOf("B.TXT"), "C:\\X\\B.TXT");
    // A listing made from an explicit path keeps -1 as its file number.
    EXPECT_EQ(list.fileNumber, -1);
}

}  // namespace
