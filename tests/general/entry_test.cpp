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
// quick missions: Up takes it to the options, and once more (round the
// ring) to the quit button.
constexpr char kQuitScript[] =
    "500 key 1c press\n"
    "550 key 1c release\n"
    "1500 key 48 press\n"
    "1550 key 48 release\n"
    "2000 key 48 press\n"
    "2050 key 48 release\n"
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

// Options, control options, the joystick switched on, OK, a calibration
// by the joystick's own button, back to the title and quit: the settings
// file holds the joystick's device setting and its calibration, which the
// next run reads back.
TEST_F(BrvRun, TheJoystickIsCalibratedAndKeptInTheSettings) {
    std::string script =
        "500 key 1c press\n550 key 1c release\n"          // past the opening video
        "1500 key 48 press\n1550 key 48 release\n"        // the options
        "2000 key 1c press\n2050 key 1c release\n"
        "3000 key 50 press\n3050 key 50 release\n"        // the control options
        "3500 key 1c press\n3550 key 1c release\n"
        "4500 key 50 press\n4550 key 50 release\n"        // the joystick, below cancel
        "5500 key 1c press\n5550 key 1c release\n"
        "6000 key 48 press\n6050 key 48 release\n"        // cancel, then OK left of it
        "6250 key 48 press\n6300 key 48 release\n"
        "6500 key 1c press\n6550 key 1c release\n"
        // The set-up: at rest, then the whole travel, then the third phase.
        "7000 stick 0 0\n7000 stick 1 0\n"
        "7500 stickbutton 1 press\n7700 stickbutton 1 release\n"
        "8000 stick 0 32767\n8300 stick 0 -32768\n8600 stick 0 0\n"
        "8900 stick 1 32767\n9200 stick 1 -32768\n9500 stick 1 0\n"
        "10000 stickbutton 1 press\n10200 stickbutton 1 release\n"
        "11000 stickbutton 1 press\n11200 stickbutton 1 release\n"
        "12000 key 48 press\n12050 key 48 release\n"      // back
        "12500 key 1c press\n12550 key 1c release\n"
        "13500 key 48 press\n13550 key 48 release\n"      // quit
        "14000 key 1c press\n14050 key 1c release\n";
    ASSERT_EQ(Run(script), 0) << out << err;
    EXPECT_NE(out.find("Compiled Jan 09 1997"), std::string::npos) << out << err;
    fs::path settings;
    for (const auto& e : fs::recursive_directory_iterator(folder / "game")) {
        std::string name = e.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "settings.cfg") settings = e.path();
    }
    ASSERT_FALSE(settings.empty());
    const std::string bytes = ReadBytes(settings);
    ASSERT_EQ(bytes.size(), 1273u);
    constexpr size_t kRecord = 27;
    EXPECT_EQ(static_cast<uint8_t>(bytes[kRecord]), 3);  // device setting 0: bits 0 and 1
    // The calibrated items 0 and 1 (31 bytes each after the eight slots):
    // kind 0, a centre between both ends.
    constexpr size_t kItems = kRecord + 62 + 8 * 24;
    for (size_t item : {0u, 1u}) {
        const size_t at = kItems + 31 * item;
        EXPECT_EQ(bytes[at], 0) << item;
        const int centre = static_cast<uint8_t>(bytes[at + 3]) | static_cast<uint8_t>(bytes[at + 4]) << 8;
        const int low = static_cast<uint8_t>(bytes[at + 5]) | static_cast<uint8_t>(bytes[at + 6]) << 8;
        const int high = static_cast<uint8_t>(bytes[at + 7]) | static_cast<uint8_t>(bytes[at + 8]) << 8;
        EXPECT_LT(low, centre) << item;
        EXPECT_GT(high, centre) << item;
    }
    ASSERT_EQ(Run(kQuitScript), 0) << out << err;
    EXPECT_EQ(ReadBytes(settings), bytes);
}

}  // namespace

namespace {

using namespace testfiles;

// Keys half a second apart from the title on: each a press and a release.
std::string KeyScript(const std::string& keys) {
    std::string script = "500 key 1c press\n550 key 1c release\n";   // past the opening video
    int at = 1500;
    for (size_t i = 0; i + 1 < keys.size(); i += 3) {
        const std::string code = keys.substr(i, 2);
        script += std::to_string(at) + " key " + code + " press\n" + std::to_string(at + 50) + " key " + code +
                  " release\n";
        at += 500;
    }
    return script;
}

// Options; flight options: the first toggle (bit 2), then OK or cancel;
// game options: the skill choice, then OK or cancel; back; quit. The keys
// go in reading order: on the hub control, flight, sound, game, back; on
// an option frame OK, cancel (the first focus), then the options row by
// row: bit 2 the second of the flight options, the skill choice the
// eighth of the game options.
std::string OptionsScript(bool ok) {
    const std::string flight = ok ? "50 50 1c 48 48 48 1c " : "50 50 1c 48 48 1c ";
    const std::string game = ok ? "48 48 48 48 1c 50 50 50 1c " : "48 48 48 48 1c 50 50 50 50 1c ";
    return KeyScript("48 1c 50 50 1c " + flight + "50 50 1c " + game + "50 1c 48 1c ");
}

class BrvOptionsRun : public BrvRun {};

// The first run cancels both frames: its settings file holds the defaults.
// The second takes the choices: the file differs in the flight options and
// the computer pilots' skill only.
TEST_F(BrvOptionsRun, FlightAndGameOptionsReachTheSettingsFile) {
    ASSERT_EQ(Run(OptionsScript(false)), 0) << out << err;
    EXPECT_NE(out.find("Compiled Jan 09 1997"), std::string::npos) << out << err;
    fs::path settings;
    for (const auto& e : fs::recursive_directory_iterator(folder / "game")) {
        std::string name = e.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "settings.cfg") settings = e.path();
    }
    ASSERT_FALSE(settings.empty());
    const std::string defaults = ReadBytes(settings);
    ASSERT_EQ(defaults.size(), 1273u);
    constexpr size_t kRecord = 27;
    EXPECT_EQ(static_cast<uint8_t>(defaults[kRecord + 32]), 0xC4);   // flight options: bits 2, 6, 7
    EXPECT_EQ(defaults[kRecord + 40], 1);                           // skill

    ASSERT_EQ(Run(OptionsScript(true)), 0) << out << err;
    std::string chosen = ReadBytes(settings);
    ASSERT_EQ(chosen.size(), defaults.size());
    EXPECT_EQ(static_cast<uint8_t>(chosen[kRecord + 32]), 0xC0);
    EXPECT_EQ(chosen[kRecord + 40], 2);
    chosen[kRecord + 32] = defaults[kRecord + 32];
    chosen[kRecord + 40] = defaults[kRecord + 40];
    EXPECT_EQ(chosen, defaults);
}

}  // namespace
