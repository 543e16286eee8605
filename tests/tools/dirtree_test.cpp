// The data builder's directory tree: its formats against hand-made bytes,
// the installed ROOTS.DIR, and the descriptions it refuses.
#include "databuild/dirtree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <vector>

#include "support/files.h"

namespace {

using namespace testfiles;
using databuild::DirTree;

TEST(DirTreeFormat, RootsLinesAsTheInstallProgramWritesThem) {
    EXPECT_EQ(databuild::RootsLine(0, -1, ".\\."), "0\t\t.\\.\r\n");
    EXPECT_EQ(databuild::RootsLine(140, 12, "."), "140\t12\t.\r\n");
}

TEST(DirTreeFormat, DirDirColumnsMatchHandMadeBytes) {
    std::string text;
    std::string error;
    ASSERT_TRUE(databuild::DirDirText({"dir.dir", "ROOTS.DIR", "-", "ABCDEFGHIJK.LMN", "X"}, &text, &error));
    EXPECT_EQ(text,
              "dir.dir         ROOTS.DIR       -               ABCDEFGHIJK.LMN \r\n"
              "X               \r\n");
    EXPECT_FALSE(databuild::DirDirText({"dir.dir", "SIXTEENCHARSLONG"}, &text, &error));
    std::vector<std::string> many(250, "N");
    EXPECT_FALSE(databuild::DirDirText(many, &text, &error));  // more than 4096 bytes
}

TEST(DirTreeFormat, TheDemoDescriptionReads) {
    DirTree tree;
    std::string error;
    ASSERT_TRUE(tree.Read(BRV_SOURCE_DIR "/data", &error)) << error;
    EXPECT_EQ(tree.Folder(0x96), "QUAD/TILES");
    EXPECT_EQ(tree.BaseOf(0x8C), 3);
    EXPECT_FALSE(tree.Installed(0x8C));
    EXPECT_TRUE(tree.Installed(0x34));
    // Every ROOTS.DIR line an installation copies, and the four bases first.
    std::string installed = tree.InstalledRoots();
    EXPECT_EQ(installed.substr(0, installed.find("4\t")),
              "0\t\t.\\.\r\n1\t\t.\\.\r\n2\t\t.\\.\r\n3\t\tD:\\BRV\\.\r\n");
    EXPECT_NE(installed.find("13\t3\tQUAD\\.\r\n"), std::string::npos);
    EXPECT_NE(installed.find("15\t0\t.\r\n"), std::string::npos);
}

TEST(DirTreeFormat, DescriptionsTheBuilderRefuses) {
    struct Case {
        const char* what;
        const char* dirs;
        const char* files;
    };
    const Case cases[] = {
        {"a parent defined later", "00 - . ROOTS.DIR\n05 06 A ROOTS.DIR\n06 00 B ROOTS.DIR\n", ""},
        {"a base directory in a definition file", "00 - . ROOTS.DIR\n05 - . 0F02\n", "0F02 D.DIR\n"},
        {"base directory 17", "11 - . ROOTS.DIR\n", ""},
        {"a step with a drive", "00 - . ROOTS.DIR\n05 00 C:X ROOTS.DIR\n", ""},
        {"a definition file without a name", "00 - . ROOTS.DIR\n20 00 A 0F02\n", ""},
        {"a directory twice", "00 - . ROOTS.DIR\n05 00 A ROOTS.DIR\n05 00 B ROOTS.DIR\n", ""},
        {"one folder, two names for a file", "00 - . ROOTS.DIR\n0F 00 . ROOTS.DIR\n", "0001 ROOTS.DIR\n0F01 OTHER\n"},
        {"no ROOTS.DIR in the root", "00 - . ROOTS.DIR\n", "0001 OTHER\n"},
        {"a name too long", "00 - . ROOTS.DIR\n", "0001 ROOTS.DIR\n0002 ABCDEFGHIJKL.MNO\n"},
    };
    DirTree good;
    std::string error;
    EXPECT_TRUE(good.Parse("00 - . ROOTS.DIR\n05 00 A ROOTS.DIR\n", "0001 ROOTS.DIR\n", &error)) << error;
    for (const Case& c : cases) {
        DirTree tree;
        std::string error;
        std::string files = std::string(c.files).find("0001") == std::string::npos
                                ? std::string("0001 ROOTS.DIR\n") + c.files
                                : std::string(c.files);
        EXPECT_FALSE(tree.Parse(c.dirs, files, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A rebuild over a game folder a player has used: everything of the older
// data set goes, the saved career, the settings file and the screen
// picture stay byte for byte (the builder writes only the DIR.DIR files
// of their folders), in the one player's folder whatever its case: no
// second folder is made beside it, and a second that an older builder
// made, holding only its DIR.DIR files, goes.
TEST(DirTreeRebuild, KeepsWhatThePlayerMade) {
    namespace fs = std::filesystem;
    struct Case {
        const char* folder;       // the player's
        const char* builderMade;  // an older builder's second folder, or null
    };
    const Case cases[] = {{"SAVES", nullptr}, {"saves", nullptr}, {"Saves", nullptr}, {"saves", "SAVES"}};
    for (const Case& c : cases) {
        const fs::path out = fs::temp_directory_path() / ("brvrebuild-" + std::to_string(::getpid()));
        fs::remove_all(out);
        const fs::path saves = out / "game" / c.folder;
        const std::pair<fs::path, std::string> player[] = {
            {saves / "MYCAREER.CBV", std::string("career\0\x01\xFF", 9)},
            {saves / "SETTINGS.CFG", "settings"},
            {saves / "SHOTS" / "SHOT00.LBM", "FORM picture"},
        };
        for (const auto& [file, bytes] : player) WriteBytes(file, bytes);
        if (c.builderMade != nullptr) {
            WriteBytes(out / "game" / c.builderMade / "DIR.DIR", "dir.dir");
            WriteBytes(out / "game" / c.builderMade / "SHOTS" / "DIR.DIR", "dir.dir");
        }
        WriteBytes(out / "game" / "OLDDATA.DAT", "older data set");
        WriteBytes(out / "game" / "SYSTEM" / "OLD.DRV", "older data set");
        WriteBytes(out / "cd" / "BRV" / "OLD.DAT", "older data set");

        DirTree tree;
        std::string error;
        ASSERT_TRUE(tree.Read(BRV_SOURCE_DIR "/data", &error)) << error;
        ASSERT_TRUE(databuild::ClearForRebuild(out, &error)) << error;
        ASSERT_TRUE(tree.WriteTree(out, &error)) << error;

        for (const auto& [file, bytes] : player) EXPECT_EQ(ReadBytes(file), bytes) << file;
        EXPECT_FALSE(fs::exists(out / "game" / "OLDDATA.DAT"));
        EXPECT_FALSE(fs::exists(out / "game" / "SYSTEM" / "OLD.DRV"));
        EXPECT_FALSE(fs::exists(out / "cd" / "BRV" / "OLD.DAT"));
        EXPECT_TRUE(fs::exists(out / "game" / "ROOTS.DIR"));
        EXPECT_TRUE(fs::exists(saves / "DIR.DIR")) << c.folder;  // the builder's own files there are written anew
        EXPECT_TRUE(fs::exists(saves / "SHOTS" / "DIR.DIR")) << c.folder;
        std::vector<std::string> folders;
        for (const fs::directory_entry& e : fs::directory_iterator(out / "game")) {
            std::string name = e.path().filename().string();
            for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (name == "SAVES") folders.push_back(e.path().filename().string());
        }
        EXPECT_EQ(folders, std::vector<std::string>{c.folder});
        fs::remove_all(out);
    }
}

}  // namespace
