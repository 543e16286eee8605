#include "general/main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/maths.h"
#include "support/fatal.h"
#include "support/files.h"

namespace {

std::string RunProgram(std::vector<std::string> args) {
    args.insert(args.begin(), "brv");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    RunMain(static_cast<int>(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
}

// Start-up opens the file system: drive C: is the demo's installed game.
class StartUpTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        platform::MachineSettings s;
        s.drives[2] = BRV_BINARY_DIR "/demo/game";
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
    }
    void TearDown() override {
        testfiles::ReleaseFileManager();  // what the run's file system held
        MachineTest::TearDown();
    }
};

// The start-up draws from the random generator depend on bits 22-29 of the
// time in seconds.
TEST_F(StartUpTest, RandomGeneratorAdvancesByTheTimeOfDay) {
    struct Case {
        uint32_t seconds;
        uint16_t draws;
    };
    for (const Case& c : {Case{0, 0}, Case{(5u << 22) + 12345, 5}, Case{0xFFFFFFFFu, 255}, Case{852811200u, 203}}) {
        platform::TheMachine().SetRealTimeBase(c.seconds);
        uint16_t before = g_Maths.drawCount;
        RunProgram({});
        EXPECT_EQ(static_cast<uint16_t>(g_Maths.drawCount - before), c.draws) << c.seconds;
    }
}

TEST_F(StartUpTest, RunPrintsTheSettingsAndTheBuildBannerAndShutsDown) {
    std::string out = RunProgram({"-mh800"});
    EXPECT_NE(out.find("Video Mode : 15 bit. 800x600 pixels\n"), std::string::npos);
    EXPECT_NE(out.find("Compiled Jan 09 1997 12:00:00\n"), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(g_ScreenRecord, nullptr);
}

// The real programs, from a shell: no arguments give the default banner.
TEST(ProgramTest, BrvAndInstallStartAndEnd) {
    for (const char* program : {"brv", "install"}) {
        std::string command =
            std::string("cd " BRV_BINARY_DIR "/demo/game && BRV_BACKEND=headless ../../") + program + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buf[256];
        while (fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
        EXPECT_EQ(pclose(pipe), 0) << out;
        EXPECT_NE(out.find("Video Mode : 8 bit. 640x480 pixels"), std::string::npos) << program;
        EXPECT_NE(out.find("Compiled Jan 09 1997"), std::string::npos) << program;
    }
}

}  // namespace
