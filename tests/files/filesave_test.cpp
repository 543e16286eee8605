// Files the player keeps: what a failed write tells, and the temporary file
// a killed write leaves behind.
#include "files/filesave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "support/files.h"

namespace {

using testfiles::fs::path;
namespace fs = testfiles::fs;

class FileSaveTest : public testfiles::FileSystemTest {
protected:
    path Saves() const { return Drive('C') / "SAVES"; }
    path Outside() const { return root_ / "outside"; }
};

// The cause told is the cause found, wherever the blocker stands: at the
// file's own name, in its folders' places, or at the temporary name beside
// it that the bytes are written under first (each of these was told "the
// disk may be full or write-protected", or "its folder is missing" for a
// file named SAVES). Nothing of the player's is touched, and the old file
// stays whole.
TEST_F(FileSaveTest, TheCauseToldIsTheCauseFound) {
    struct Case {
        const char* name;
        std::function<void(const path& saves, const path& outside)> arrange;
        WriteFault fault;
    };
    const Case cases[] = {
        {"nothing in the way", [](const path&, const path&) {}, WriteFault::None},
        {"a folder at the name",
         [](const path& saves, const path&) { fs::create_directories(saves / "CAREER.CBV"); },
         WriteFault::FolderInPlace},
        {"a pipe at the name", [](const path& saves, const path&) { ::mkfifo((saves / "CAREER.CBV").c_str(), 0644); },
         WriteFault::NotAFile},
        {"a link out of the drive at the name",
         [](const path& saves, const path& outside) { fs::create_symlink(outside / "CAREER.CBV", saves / "CAREER.CBV"); },
         WriteFault::OutsideDrive},
        {"a file named SAVES",
         [](const path& saves, const path&) {
             fs::remove_all(saves);
             testfiles::WriteBytes(saves, "the player's");
         },
         WriteFault::FileForFolder},
        {"SAVES a link out of the drive",
         [](const path& saves, const path& outside) {
             fs::remove_all(saves);
             fs::create_directory_symlink(outside, saves);
         },
         WriteFault::OutsideDrive},
        {"a folder at the temporary name",
         [](const path& saves, const path&) { fs::create_directories(saves / kTemporaryName / "KEPT"); },
         WriteFault::TemporaryFolder},
        {"a pipe at the temporary name",
         [](const path& saves, const path&) { ::mkfifo((saves / kTemporaryName).c_str(), 0644); },
         WriteFault::TemporaryNotAFile},
        {"a link out of the drive at the temporary name",
         [](const path& saves, const path& outside) {
             fs::create_symlink(outside / "TAKEN", saves / kTemporaryName);
         },
         WriteFault::TemporaryOutsideDrive},
    };
    const uint8_t bytes[] = {1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Saves());
        fs::remove_all(Outside());
        fs::create_directories(Saves());
        fs::create_directories(Outside());
        c.arrange(Saves(), Outside());
        EXPECT_EQ(WritePlayerFile("C:\\SAVES\\CAREER.CBV", bytes, sizeof bytes), c.fault);
        EXPECT_TRUE(fs::is_empty(Outside())) << "written out of the drive";
        if (c.fault == WriteFault::None) { EXPECT_EQ(testfiles::ReadBytes(Saves() / "CAREER.CBV"), "\x01\x02\x03"); }
        if (c.fault == WriteFault::FileForFolder) { EXPECT_EQ(testfiles::ReadBytes(Saves()), "the player's"); }
        if (c.fault == WriteFault::TemporaryFolder) { EXPECT_TRUE(fs::is_directory(Saves() / kTemporaryName / "KEPT")); }
    }
}

// A write cut off by a kill leaves its temporary file behind: the game's
// start clears it from a folder, and so does the next write there; a link
// of that name goes (its file is left as it was, never written through), a
// folder of that name stays.
TEST_F(FileSaveTest, ALeftoverTemporaryFileIsCleared) {
    fs::create_directories(Saves());
    testfiles::WriteBytes(Saves() / kTemporaryName, "half a career");
    ClearLeftoverTemporary("C:\\SAVES\\");
    EXPECT_FALSE(fs::exists(Saves() / kTemporaryName));

    // A link inside the drive at the temporary name, to another of the
    // player's files: the write does not go through it.
    testfiles::WriteBytes(Saves() / "OTHER.CBV", "another career");
    fs::create_symlink(Saves() / "OTHER.CBV", Saves() / kTemporaryName);
    const uint8_t bytes[] = {'n', 'e', 'w'};
    EXPECT_EQ(WritePlayerFile("C:\\SAVES\\CAREER.CBV", bytes, sizeof bytes), WriteFault::None);
    EXPECT_EQ(testfiles::ReadBytes(Saves() / "OTHER.CBV"), "another career");
    EXPECT_EQ(testfiles::ReadBytes(Saves() / "CAREER.CBV"), "new");
    EXPECT_FALSE(fs::is_symlink(Saves() / "CAREER.CBV"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Saves() / kTemporaryName)));

    fs::create_directories(Saves() / kTemporaryName);
    ClearLeftoverTemporary("C:\\SAVES\\");
    EXPECT_TRUE(fs::is_directory(Saves() / kTemporaryName));
}

}  // namespace
