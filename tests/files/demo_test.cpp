// The demo tree the build writes: the installed game finds ROOTS.DIR with
// the disc in the drive or without it, and brv started in the installed
// game's folder runs, tracing every file it opens with /f.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/files.h"

namespace {

using namespace testfiles;

const fs::path kDemo = fs::path(BRV_BINARY_DIR) / "demo";

class DemoTreeTest : public ::testing::Test {
protected:
    void Start(const fs::path& driveC, char cdLetter) {
        ReleaseFileManager();  // whatever an earlier program run in this process left
        platform::MachineSettings s;
        s.drives[2] = driveC.string();
        s.drives[3] = (kDemo / "cd").string();
        s.cdLetter = cdLetter;
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
    }
    void TearDown() override {
        ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        platform::TheMachine().SetExitRoutine(nullptr);
    }
    bool Init() {
        testing::internal::CaptureStdout();
        bool ok = g_FileManager.Init();
        printed_ = testing::internal::GetCapturedStdout();
        return ok;
    }
    std::string printed_;
};

TEST_F(DemoTreeTest, InstalledGameWithTheDiscInTheDrive) {
    Start(kDemo / "game", 'D');
    ASSERT_TRUE(Init());
    EXPECT_EQ(printed_, "CD-ROM D:\n");
    EXPECT_STREQ(g_FileManager.PathOf(0x0F07), ".\\.\\DEFS7.DIR");
    EXPECT_STREQ(g_FileManager.PathOf(0x8C00), "D:\\BRV\\.\\LANDSCAP\\dir.dir");
    EXPECT_TRUE(g_FileManager.Exists(0x8C00));
    // An installed tree: base directory 3 does not have the empty path.
    EXPECT_STRNE(g_FileManager.PathOf(0x0300), "dir.dir");
}

TEST_F(DemoTreeTest, InstalledGameWithoutADisc) {
    Start(kDemo / "game", 0);
    ASSERT_TRUE(Init());
    EXPECT_EQ(printed_, "");
    EXPECT_TRUE(g_FileManager.Exists(0x0F02));
}

TEST_F(DemoTreeTest, TheDiscRunFromItsOwnFolder) {
    Start(kDemo / "cd" / "BRV", 0);
    ASSERT_TRUE(Init());
    EXPECT_STREQ(g_FileManager.PathOf(0x0300), "dir.dir");  // the install program's test of a disc
    EXPECT_TRUE(g_FileManager.Exists(0x8C00));
}

// Runs brv in the installed game's folder; returns its exit status.
int RunBrv(const std::string& arguments, const std::string& environment, std::string* out, std::string* err) {
    fs::path temp = fs::temp_directory_path() / ("brvdemo-" + std::to_string(::getpid()));
    fs::create_directories(temp);
    std::string command = "cd '" + (kDemo / "game").string() + "' && env BRV_BACKEND=headless " + environment +
                          " '" + BRV_BINARY_DIR + "/brv' " + arguments + " >'" + (temp / "out").string() +
                          "' 2>'" + (temp / "err").string() + "'";
    int status = std::system(command.c_str());
    *out = ReadBytes(temp / "out");
    *err = ReadBytes(temp / "err");
    fs::remove_all(temp);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoProgram, BrvStartsInTheInstalledGameAndTracesEveryFileItOpens) {
    std::string out;
    std::string err;
    // The game waits on its title screen: the machine powers off.
    std::string disc = "BRV_POWER_OFF=5 BRV_CD=D BRV_DRIVE_D='" + (kDemo / "cd").string() + "'";
    ASSERT_EQ(RunBrv("/f", disc, &out, &err), 0) << out << err;
    EXPECT_NE(out.find("CD-ROM D:\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR!"), std::string::npos) << out;
    EXPECT_EQ(err.rfind("0\t.\\ROOTS.DIR\n", 0), 0u) << err;  // located through root 0
    for (const char* path : {".\\.\\DEFS2.DIR", ".\\.\\DEFS4.DIR", ".\\.\\DEFS6.DIR", ".\\.\\DEFS7.DIR"})
        EXPECT_NE(err.find(std::string("\t") + path + "\n"), std::string::npos) << path;
    // Every line: the tick count, a tab, a path.
    std::istringstream lines(err);
    for (std::string l; std::getline(lines, l);) {
        size_t tab = l.find('\t');
        bool ok = tab != std::string::npos && tab > 0 && l.find_first_not_of("0123456789") == tab &&
                  tab + 1 < l.size() && l.find('\t', tab + 1) == std::string::npos;
        EXPECT_TRUE(ok) << l;
    }

    ASSERT_EQ(RunBrv("", "BRV_POWER_OFF=5", &out, &err), 0) << out << err;
    EXPECT_EQ(err, "");  // without /f nothing is traced
}

}  // namespace
