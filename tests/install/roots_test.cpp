// The ROOTS.DIR rewrite after a copy: the generated and copied lines, the
// whole install of the demo disc, and old files or destinations that leave
// ROOTS.DIR as it was.
#include "install/roots.h"

#include <gtest/gtest.h>

#include "install/copier.h"
#include "install/firstsht.h"
#include "install/instfix.h"

namespace {

using namespace testinstall;

class RootsTest : public InstallTest {
protected:
    // The small tree copied whole to C:\GAME, started from a source folder
    // D:\XYZ, and the destination made current.
    void SmallInstall(InstallState& s) {
        SmallDisc();
        fs::create_directories(Drive('D') / "XYZ");
        fs::copy(Drive('D') / "BRV", Drive('C') / "GAME", fs::copy_options::recursive);
        // The rewrite reads the disc's ROOTS.DIR in the source folder.
        fs::copy(Drive('D') / "BRV" / "ROOTS.DIR", Drive('D') / "XYZ" / "ROOTS.DIR");
        ASSERT_TRUE(Dos().SelectDrive(3));
        ASSERT_TRUE(Dos().ChangeDir("\\XYZ"));
        s.SetSource();
        s.SetDestination("C:\\GAME");
        InstallFault fault = InstallFault::NoFolder;
        Quietly([&] { ASSERT_TRUE(ChangeToDestination(s, &fault)); });
        EXPECT_EQ(fault, InstallFault::None);
    }
    fs::path Roots() const { return Drive('C') / "GAME" / "ROOTS.DIR"; }
    fs::path DiscRoots() const { return Drive('D') / "XYZ" / "ROOTS.DIR"; }
    InstallFault Rewrite(InstallState& s) {
        InstallFault fault = InstallFault::None;
        Quietly([&] { fault = RewriteRoots(s); });
        return fault;
    }
};

TEST_F(RootsTest, BaseDirectoriesAndDirectoryThirteen) {
    InstallState s;
    s.SetOption(2);
    SmallInstall(s);
    EXPECT_STREQ(s.Source(), "D:\\XYZ");
    std::vector<std::string> journal;
    Dos().SetJournal(&journal);
    EXPECT_EQ(Rewrite(s), InstallFault::None);
    Dos().SetJournal(nullptr);
    // POO.DIR reaches the disk before it takes the name, the folder after.
    const std::string game = (Drive('C') / "GAME").string();
    EXPECT_EQ(journal, (std::vector<std::string>{"commit " + game + "/POO.DIR",
                                                 "rename " + game + "/POO.DIR " + game + "/ROOTS.DIR",
                                                 "commit " + game}));
    std::string text = ReadBytes(Roots());
    const std::string first = "0\t\t.\\.\r\n1\t\t.\\.\r\n2\t\tD:\\XYZ\\.\r\n3\t\tD:\\XYZ\\.\r\n4\t0\tSYSTEM\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    // Directory 13 keeps its parent and gets QUAD\.; nothing after 15.
    EXPECT_NE(text.find("\r\n13\t3\tQUAD\\.\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 9), "\n15\t0\t.\r\n");
    EXPECT_FALSE(fs::exists(Drive('C') / "GAME" / "POO.DIR"));
    // Rewritten again: the same bytes.
    EXPECT_EQ(Rewrite(s), InstallFault::None);
    EXPECT_EQ(ReadBytes(Roots()), text);
    // Nothing was listed, so the install is not complete.
    EXPECT_FALSE(s.Complete());
    // The file manager runs over the new file.
    g_FileManager.BuildDirPath(13, FileManager::kNameOffset);
    g_FileManager.path[FileManager::kNameOffset] = 0;
    EXPECT_STREQ(g_FileManager.PathPointer(), "D:\\XYZ\\.\\QUAD\\.\\");
}

TEST_F(RootsTest, TheDemoDiscInstallsAsTheBuilderInstallsIt) {
    DemoDisc();
    StartOnDisc();
    auto disc = Files(Drive('D'));
    InstallState s;
    s.SetSource();
    s.SetOption(3);
    s.MeasureDestination();
    s.BuildFileList();
    s.SetListed(true);
    ASSERT_GT(s.FileCount(), 0u);
    for (uint32_t i = 0; i < s.FileCount(); ++i) EXPECT_STRNE(s.File(i), "ROOTS.DIR");  // never copied as it is
    for (uint32_t i = 0; i < s.FileCount(); ++i) {
        InstallFault fault = InstallFault::None;
        EXPECT_TRUE(CopyOneFile(s, i, &fault)) << s.File(i) << " " << static_cast<int>(fault);
    }
    EXPECT_EQ(s.CopiedBytes(), s.TotalBytes());
    EXPECT_FALSE(s.Complete());
    Quietly([&] { ASSERT_TRUE(ChangeToDestination(s)); });
    EXPECT_EQ(Rewrite(s), InstallFault::None);
    EXPECT_TRUE(s.Complete());
    const fs::path installed = Drive('C') / "MERVO" / "BRV";
    EXPECT_EQ(ReadBytes(installed / "ROOTS.DIR"), ReadBytes(kDemo / "game" / "ROOTS.DIR"));
    auto names = [](const std::map<std::string, std::string>& files) {
        std::string text;
        for (const auto& [name, bytes] : files) text += name + " " + std::to_string(bytes.size()) + "\n";
        return text;
    };
    auto copied = Files(installed);
    auto built = Files(kDemo / "game");
    // The builder's installed game is what an installation leaves (no
    // DIR.DIR for GRAPHICS, which only directory 6 names).
    EXPECT_EQ(names(copied), names(built));
    EXPECT_TRUE(copied == built);
    EXPECT_EQ(Files(Drive('D')), disc);  // the disc is as it was
    EXPECT_FALSE(RunsFromDisc());  // the install program now opens the sound configuration
}

// Disc files that do not read as ROOTS.DIR leave the installed ROOTS.DIR
// as it was.
TEST_F(RootsTest, OldFilesThatDoNotReadAsRootsDirStayAsTheyWere) {
    struct Case {
        const char* name;
        std::string text;
        InstallFault fault;
    };
    const std::string good = "4\t0\tSYSTEM\r\n";
    const Case cases[] = {
        {"empty", "", InstallFault::ReadError},
        {"no directory 4", "0\t\t.\r\n1\t\t.\r\n", InstallFault::ReadError},
        {"ends before 15", "4\t0\tSYSTEM\r\n5\t0\tTEXT\r\n", InstallFault::ReadError},
        {"a line cut short", "4\t0\tSYSTEM\r\n5\t0", InstallFault::ReadError},
        {"a parent that is no number", "4\tX\tSYSTEM\r\n15\t0\t.\r\n", InstallFault::ReadError},
        {"a directory that is no number", good + "FIVE\t0\tTEXT\r\n15\t0\t.\r\n", InstallFault::ReadError},
        {"numbers past 255", good + "99999999999999999999\t0\tX\r\n15\t0\t.\r\n", InstallFault::ReadError},
        {"never 15", good + "16\t0\tA\r\n17\t0\tB\r\n", InstallFault::ReadError},
        {"a token too long", good + "15\t0\t" + std::string(300, 'S') + "\r\n", InstallFault::ReadError},
        {"binary", std::string("4\0\xff\x01\n\x1a", 6), InstallFault::ReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallState s;
        SmallInstall(s);
        const std::string installed = ReadBytes(Roots());
        WriteBytes(DiscRoots(), c.text);
        InstallFault fault = InstallFault::None;
        // The file manager starts again over the old file: that may end in
        // its own fatal report, never in anything worse.
        try {
            fault = Rewrite(s);
        } catch (const FatalExit&) {
            fault = InstallFault::ReadError;
        }
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(ReadBytes(Roots()), installed);
        EXPECT_FALSE(fs::exists(Drive('C') / "GAME" / "POO.DIR"));
        EXPECT_FALSE(s.Complete());
        TearDown();
        SetUp();
    }
}

TEST_F(RootsTest, ADestinationThatCannotBeWrittenKeepsItsRootsDir) {
    struct Case {
        const char* name;
        void (*arrange)(platform::DosServices& dos);
    };
    const Case cases[] = {
        {"write-protected folder", [](platform::DosServices& dos) { dos.SetWriteProtected("C:\\GAME", true); }},
        {"write-protected drive", [](platform::DosServices& dos) { dos.SetWriteProtected("C:\\", true); }},
        {"full disk", [](platform::DosServices& dos) { dos.SetDriveSpace(2, 1 << 20, 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallState s;
        SmallInstall(s);
        std::string before = ReadBytes(Roots());
        c.arrange(Dos());
        EXPECT_EQ(Rewrite(s), InstallFault::WriteFailed);
        EXPECT_EQ(ReadBytes(Roots()), before);
        EXPECT_FALSE(fs::exists(Drive('C') / "GAME" / "POO.DIR"));
        EXPECT_STREQ(g_FileManager.PathOf(0x0D00), "QUAD\\dir.dir");  // started again over the old file
        TearDown();
        SetUp();
    }
}

TEST_F(RootsTest, NothingIsRewrittenWhereTheDestinationCannotBeReached) {
    SmallDisc();
    StartOnDisc();
    auto disc = Files(Drive('D'));
    for (const char* destination : {"Q:\\GAME", "C:\\NOWHERE", "", "C", "D:\\BRV\\NONE"}) {
        InstallState s;
        s.SetSource();
        s.SetDestination(destination);
        InstallFault fault = InstallFault::None;
        EXPECT_FALSE(ChangeToDestination(s, &fault)) << destination;
        EXPECT_EQ(fault, InstallFault::NoFolder);
        EXPECT_EQ(Dos().CurrentDrive(), 3) << destination;
    }
    // Run on the disc itself, the rewrite cannot touch it.
    InstallState s;
    s.SetSource();
    EXPECT_EQ(Rewrite(s), InstallFault::WriteFailed);
    EXPECT_EQ(Files(Drive('D')), disc);
}

}  // namespace
