// Test support for the install program: a machine whose drive D: is the CD
// drive holding a disc tree (BRV folder), C: an empty hard disk, and a file
// manager started in D:\BRV as the install program starts from the disc.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "files/fileman.h"
#include "install/instate.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "support/fatal.h"
#include "support/files.h"

namespace testinstall {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

const fs::path kDemo = fs::path(BRV_BINARY_DIR) / "demo";

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::ReleaseFileManager();
        root_ = fs::temp_directory_path() / ("brvinst-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(root_);
        for (char letter : {'C', 'D', 'E'}) fs::create_directories(Drive(letter));
        settings_.drives[2] = Drive('C').string();
        settings_.drives[3] = Drive('D').string();
        settings_.drives[4] = Drive('E').string();
        settings_.cdLetter = 'D';
        platform::TheMachine().Reset(settings_, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
    }

    void TearDown() override {
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        platform::TheMachine().SetExitRoutine(nullptr);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Drive(char letter) const { return root_ / std::string(1, letter); }
    platform::DosServices& Dos() { return platform::TheMachine().Dos(); }

    // A small disc: the test support's small tree, with a few files.
    void SmallDisc() {
        databuild::DirTree tree;
        std::string error;
        ASSERT_TRUE(tree.Parse(testfiles::kSmallTree, testfiles::kSmallFiles, &error)) << error;
        ASSERT_TRUE(tree.WriteTree(root_ / "tree", &error)) << error;
        fs::copy(root_ / "tree" / "cd", Drive('D'), fs::copy_options::recursive);
    }
    // The demo data set's disc.
    void DemoDisc() { testfiles::LinkTree(kDemo / "cd", Drive('D')); }

    // The program started in D:\BRV: the file manager over the disc's ROOTS.DIR.
    void StartOnDisc() {
        ASSERT_TRUE(Dos().SelectDrive(3));
        ASSERT_TRUE(Dos().ChangeDir("\\BRV"));
        Quietly([] { g_FileManager.Init(); });
    }

    // Runs `body` with standard output captured (the CD layer prints its drive).
    template <typename F>
    void Quietly(F&& body) {
        testing::internal::CaptureStdout();
        try {
            body();
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
    }

    // Every file below a host folder, relative path -> bytes. Files larger
    // than the machine's memory could hold twice (the landscape areas) stand
    // as their size and a digest of their bytes, read in pieces.
    static std::map<std::string, std::string> Files(const fs::path& folder) {
        std::map<std::string, std::string> files;
        if (!fs::exists(folder)) return files;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            if (!e.is_regular_file()) continue;
            std::string& entry = files[fs::relative(e.path(), folder).string()];
            entry = e.file_size() <= kWholeFileLimit ? ReadBytes(e.path()) : Digest(e.path());
        }
        return files;
    }
    static constexpr uintmax_t kWholeFileLimit = 1u << 20;
    static std::string Digest(const fs::path& file) {
        uintmax_t size = 0;
        const uint64_t h = testfiles::FileDigest(file, &size);
        return "size " + std::to_string(size) + " digest " + std::to_string(h);
    }

    fs::path root_;
    platform::MachineSettings settings_;
    static inline int counter_ = 0;
};

}  // namespace testinstall
