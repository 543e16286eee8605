// Test support for the file system: fresh host folders as drives, small
// trees written with the data builder's writers, and a file manager that
// starts clean and gives back everything it held.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "databuild/dirtree.h"
#include "files/fileman.h"
#include "support/fmfree.h"
#include "general/frametim.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/cdrom.h"
#include "platform/dos.h"
#include "support/fatal.h"

namespace testfiles {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// A DIR.DIR text of these names, as the builder writes it.
inline std::string DirDir(const std::vector<std::string>& names) {
    std::string text;
    std::string error;
    EXPECT_TRUE(databuild::DirDirText(names, &text, &error)) << error;
    return text;
}

// The demo tree's description, small enough to read in a test: bases 0-3,
// the definition directory, one child of each kind.
inline constexpr char kSmallTree[] =
    "00 - . ROOTS.DIR\n"
    "01 - . ROOTS.DIR\n"
    "02 - . ROOTS.DIR\n"
    "03 - . ROOTS.DIR\n"
    "04 00 SYSTEM ROOTS.DIR\n"
    "07 00 SAVES ROOTS.DIR\n"
    "0C 03 LANDSCAP ROOTS.DIR\n"
    "0D 03 QUAD ROOTS.DIR\n"
    "0F 00 . ROOTS.DIR\n"
    "C9 04 . 0F02\n"
    "34 07 . 0F04\n"
    "33 07 SHOTS 0F04\n"
    "66 04 FONTS 0F06\n"
    "8C 0C . 0F07\n";
inline constexpr char kSmallFiles[] =
    "0F01 ROOTS.DIR\n0F02 DEFS2.DIR\n0F04 DEFS4.DIR\n0F06 DEFS6.DIR\n0F07 DEFS7.DIR\n"
    "C901 PRELOAD.TXT\n3401 SETTINGS.CFG\n6602 FONT2.FNT\n8C01 AREA1.LND\n";

// A machine whose drives C: to F: are fresh host folders (no CD drive until
// a test adds one), with a screen record for the CD layer's transfer buffer
// and a file manager started as the module initialiser starts it.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseFileManager();  // whatever an earlier program run in this process left
        root_ = fs::temp_directory_path() /
                ("brvfs-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(root_);
        platform::MachineSettings s;
        for (char letter : {'C', 'D', 'E', 'F', 'G'}) {
            fs::create_directories(Drive(letter));
            s.drives[letter - 'A'] = Drive(letter).string();
        }
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        // The file trace stamps each access with the game clock: from 0, as
        // the program starts, whatever flight an earlier test ran.
        g_FrameTimer.totalTicks = 0;
    }

    void TearDown() override {
        ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        platform::TheMachine().SetExitRoutine(nullptr);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Drive(char letter) const { return root_ / std::string(1, letter); }

    // Writes a tree from its description into folder `out` (out/cd/BRV and
    // out/game).
    void WriteTree(const std::string& directories, const std::string& files, const fs::path& out) {
        databuild::DirTree tree;
        std::string error;
        ASSERT_TRUE(tree.Parse(directories, files, &error)) << error;
        ASSERT_TRUE(tree.WriteTree(out, &error)) << error;
    }

    // The small tree as an installation leaves it: C: the installed game,
    // D: the disc (not yet a CD drive).
    void InstallSmallTree() {
        WriteTree(kSmallTree, kSmallFiles, root_ / "tree");
        fs::copy(root_ / "tree" / "game", Drive('C'), fs::copy_options::recursive);
        fs::copy(root_ / "tree" / "cd", Drive('D'), fs::copy_options::recursive);
    }
    // The small tree run from the disc itself: C: the disc's BRV folder.
    void DiscSmallTree() {
        WriteTree(kSmallTree, kSmallFiles, root_ / "tree");
        fs::copy(root_ / "tree" / "cd" / "BRV", Drive('C'), fs::copy_options::recursive);
    }
    // A clean file manager again, as after a fatal report in the middle of a case.
    void Restart() {
        ReleaseFileManager();
        DoneFileManModule();
        InitFileManModule();
        if (g_ScreenRecord == nullptr) g_ScreenRecord = new ScreenRecord;
    }

    // Collects the file-access trace of `body`.
    template <typename F>
    std::string Trace(F&& body) {
        std::FILE* trace = std::tmpfile();
        g_FileManager.traceStream = trace;
        body();
        g_FileManager.traceStream = nullptr;
        std::string text;
        std::rewind(trace);
        for (int c; (c = std::fgetc(trace)) != EOF;) text += static_cast<char>(c);
        std::fclose(trace);
        return text;
    }

    fs::path root_;
    static inline int counter_ = 0;
};

}  // namespace testfiles
