// brv end to end on a private copy of the installed demo game: the opening
// video skipped, the title's quit button reached with the arrows, and the
// game ending by itself.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "support/files.h"

namespace {

using namespace testfiles;

const fs::path kDemoGame = fs::path(BRV_BINARY_DIR) / "demo" / "game";

class BrvRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brventry-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(kDemoGame, folder / "game", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs brv headless in the copy with a script; returns its exit status.
    int Run(const std::string& script) {
        WriteBytes(folder / "script.txt", script);
        std::string command = "cd '" + (folder / "game").string() +
                              "' && env BRV_BACKEND=headless BRV_POWER_OFF=120 BRV_SCRIPT='" +
                              (folder / "script.txt").string() + "' BRV_SCREEN_OUT='" +
                              (folder / "screen.png").string() + "' '" + BRV_BINARY_DIR + "/brv' >'" +
                              (folder / "out").string() + "' 2>'" + (folder / "err").string() + "'";
        int status = std::system(command.c_str());
        out = ReadBytes(folder / "out");
        err = ReadBytes(folder / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path folder;
    std::string out, err;
};

// Enter during the opening video; on the title the focus starts on the
// quick missions: the next button is the options, the one after it (round
// the ring) the quit button.
constexpr char kQuitScript[] =
    "500 key 1c press\n"
    "550 key 1c release\n"
    "1500 key 50 press\n"
    "1550 key 50 release\n"
    "2000 key 50 press\n"
    "2050 key 50 release\n"
    "2500 key 1c press\n"
    "2550 key 1c release\n";

TEST_F(BrvRun, TheTitlesQuitButtonEndsTheGame) {
    ASSERT_EQ(Run(kQuitScript), 0) << out << err;
    // The banner is printed only when the main loop ends by itself, not
    // when the machine powers off.
    EXPECT_NE(out.find("Compiled Jan 09 1997"), std::string::npos) << out << err;
    EXPECT_EQ(out.find("ERROR!"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(folder / "screen.png"));
}

// The settings file the first run's quit writes is read by the next run: a
// value changed in the file between the runs is written back unchanged.
TEST_F(BrvRun, TheNextRunReadsTheSettingsBack) {
    ASSERT_EQ(Run(kQuitScript), 0) << out << err;
    fs::path settings;
    for (const auto& e : fs::recursive_directory_iterator(folder / "game")) {
        std::string name = e.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "settings.cfg") settings = e.path();
    }
    ASSERT_FALSE(settings.empty());
    std::string bytes = ReadBytes(settings);
    ASSERT_EQ(bytes.size(), 1273u);
    // The music volume: the record's word at 50, after the 27-byte header.
    constexpr size_t kMusicVolume = 27 + 50;
    ASSERT_EQ(bytes[kMusicVolume], 64);  // the default
    bytes[kMusicVolume] = 100;
    WriteBytes(settings, bytes);
    ASSERT_EQ(Run(kQuitScript), 0) << out << err;
    EXPECT_EQ(ReadBytes(settings), bytes);
}

}  // namespace
