#include "general/main.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "general/maths.h"
#include "hardware/miles.h"
#include "support/fatal.h"
#include "support/files.h"
#include "platform/display.h"
#include "platform/vidcard.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace main_test {

std::string RunProgram(std::vector<std::string> args) {
    args.insert(args.begin(), "brv");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    try {
        RunMain(static_cast<int>(argv.size()), argv.data());
    } catch (FatalExit& e) {
        // The capture ends with the run, or the next test's capture aborts
        // the whole process.
        e.printed = testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

// Start-up opens the file system: drive C: is the demo's installed game.
class StartUpTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        PowerOn();
    }
    // The machine as it comes on: its clock at 0.
    static void PowerOn() {
        platform::MachineSettings s;
        s.drives[2] = BRV_BINARY_DIR "/demo/game";
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
    }
    void TearDown() override {
        // The runs started the sound drivers, which the program's exit stops.
        DoneSoundModule();
        testfiles::ReleaseFileManager();  // what the run's file system held
        g_GetSet = GetSet{};              // no width asked for the tests after
        MachineTest::TearDown();
    }
};

// The start-up draws from the random generator depend on bits 22-29 of the
// time in seconds. Each run starts on a machine just switched on: a run may
// take a virtual second, which would carry the last time over its wrap.
TEST_F(StartUpTest, RandomGeneratorAdvancesByTheTimeOfDay) {
    struct Case {
        uint32_t seconds;
        uint16_t draws;
    };
    for (const Case& c : {Case{0, 0}, Case{(5u << 22) + 12345, 5}, Case{0xFFFFFFFFu, 255}, Case{852811200u, 203}}) {
        PowerOn();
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

// The main loop runs frames until the root sheet switches to NoNextSheet;
// the root here does so in its third frame.
TEST_F(StartUpTest, MainLoopRunsUntilTheRootSwitchesToNoNextSheet) {
    InitFormsModule();
    static int frames;
    frames = 0;
    PendingRootFactory = [] {
        auto* root = new Sheet;
        root->AddElement(forms::kAddEveryPass, (new UiElement)->SetDraw([](Sheet* s, UiElement*) {
            if (++frames == 3) s->SwitchRoot(NoNextSheet);
            return 0;
        }));
        return root;
    };
    std::string out = RunProgram({});
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(TopSheet, nullptr);
    EXPECT_NE(out.find("Compiled Jan 09 1997"), std::string::npos);
    DoneFormsModule();  // the key tables go back to the file cache
}

// The front end is drawn for 640 x 480 and runs there whatever width the
// command line asks; the width asked is checked (the banner names it) and
// becomes the flights' screen width for the run.
TEST_F(StartUpTest, TheFrontEndRunsAt640AndTheWidthAskedIsTheFlights) {
    struct Case {
        std::vector<std::string> args;
        int16_t flightWidth;   // 0: none asked, the settings file's stays
        const char* banner;
    };
    const Case cases[] = {
        {{}, 0, "8 bit. 640x480"},
        {{"-m320"}, 320, "8 bit. 320x240"},
        {{"-m800"}, 800, "8 bit. 800x600"},
        {{"-m1024"}, 1024, "8 bit. 1024x768"},
        {{"-m1280"}, 1280, "8 bit. 1280x960"},
        {{"-ms800"}, -800, "8 bit. -800x-600"},
        {{"-ms"}, 0, "8 bit. -640x-480"},
    };
    InitFormsModule();
    static int width, height, shown, flightWidth;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no option") : c.args[0]);
        PowerOn();
        width = height = shown = flightWidth = 0;
        PendingRootFactory = [] {
            auto* root = new Sheet;
            root->AddElement(forms::kAddEveryPass, (new UiElement)->SetDraw([](Sheet* s, UiElement*) {
                width = g_ScreenRecord->Width;
                height = g_ScreenRecord->Height;
                shown = platform::TheVideoCard().ScanOut().width;
                LoadSettings();
                flightWidth = g_Settings.flightScreenWidth;
                s->SwitchRoot(NoNextSheet);
                return 0;
            }));
            return root;
        };
        const std::string out = RunProgram(c.args);
        EXPECT_NE(out.find(std::string("Video Mode : ") + c.banner + " pixels\n"), std::string::npos) << out;
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_EQ(shown, 640);
        EXPECT_EQ(flightWidth, c.flightWidth != 0 ? c.flightWidth : -640);
        g_GetSet = GetSet{};
    }
    DoneFormsModule();
}

// The real programs, run from a shell in the demo's installed game.
struct ProgramRun {
    int status;
    std::string out;
};

// A shell script run in the demo's installed game.
ProgramRun RunScript(const std::string& script) {
    std::string command = "cd " BRV_BINARY_DIR "/demo/game && " + script;
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe) != nullptr) run.out += buf;
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun RunFromShell(const std::string& environment, const std::string& program) {
    return RunScript("BRV_BACKEND=headless " + environment + " ../../" + program + " 2>&1");
}

// Both programs start, open their display mode and wait on their first
// screen (the game's title, the install program's sound configuration in an
// installed tree) until the machine powers off; their own ways out, which
// print the build banner, are run end to end by the entry test and the
// install program's test.
TEST(ProgramTest, BrvAndInstallStartAndEnd) {
    for (const char* program : {"brv", "install"}) {
        SCOPED_TRACE(program);
        ProgramRun run = RunFromShell("BRV_POWER_OFF=5", program);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Video Mode : 8 bit. 640x480 pixels"), std::string::npos) << run.out;
    }
}

// A machine without 9 MB to spare stops at start-up's memory probe, through
// the out-of-memory path, with exit code 1 and no build banner; down to the
// smallest setting, since the machine's own buffers are not the program's
// memory. The machine says which setting gave the memory; 10 MB start.
// A setting of 0 is refused at power-on.
TEST(ProgramTest, TooLittleMemoryStopsAtTheProbe) {
    for (const char* mb : {"1", "4", "6", "8", "9"}) {
        SCOPED_TRACE(mb);
        ProgramRun run = RunFromShell(std::string("BRV_MEMORY_MB=") + mb, "brv");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("ERROR! C:files\\fileman.cpp: Memory request failed for 9437184bytes ( 9M   0K   0B)\n"),
                  std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("machine: the program has spent its ") + mb +
                               " MB of extended memory (BRV_MEMORY_MB, 1 to 4096 MB, default 64; the game needs at "
                               "least 10)\n"),
                  std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Compiled"), std::string::npos) << run.out;
    }
    ProgramRun run = RunFromShell("BRV_MEMORY_MB=10 BRV_POWER_OFF=5", "brv");
    EXPECT_EQ(run.status, 0) << run.out;
    run = RunFromShell("BRV_MEMORY_MB=0", "brv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "machine: BRV_MEMORY_MB has a value that cannot be used: \"0\" (1 to 4096 MB; the game needs at least "
              "10)\n");
}

// A game started with -m800 flies at 800 x 600 (flyrun: the game's start-up
// with a quick mission's flight as its first screen), and the screens after
// the flight (Alt+X ends it) are at 640 x 480 again.
TEST(ProgramTest, TheFlightsFlyAtTheWidthAskedAndTheScreensAfterAt640) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("brvwidth-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string script = (folder / "end.txt").string();
    std::ofstream(script) << "30000 key 38 press\n30100 key 2d press\n30200 key 2d release\n30300 key 38 release\n";
    struct Case {
        std::string environment;
        int width, height;
    } cases[] = {
        {"BRV_POWER_OFF=25", 800, 600},
        {"BRV_POWER_OFF=60 BRV_SCRIPT=" + script, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::string picture = (folder / "shown.png").string();
        fs::remove(picture);
        ProgramRun run = RunScript("BRV_BACKEND=headless BRV_SCREEN_OUT=" + picture + " " + c.environment +
                                   " BRV_DRIVE_D=$PWD/../cd BRV_CD=D ../../tests/flyrun 0 -m800 2>&1");
        EXPECT_EQ(run.status, 0) << run.out;
        platform::Image shown;
        ASSERT_TRUE(platform::ReadPng(picture, &shown)) << run.out;
        EXPECT_EQ(shown.width, c.width);
        EXPECT_EQ(shown.height, c.height);
    }
    fs::remove_all(folder);
}

// Command-line options and machine settings that cannot be used: each ends
// the run with exit code 1 and a message that names the option or the
// variable, the value and what is accepted (a pipe given as a file would
// otherwise hold the run until something reads or writes it).
TEST(ProgramTest, UnusableOptionsAndSettingsAreNamed) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("brvoptions-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string missing = (folder / "none").string();
    const std::string widths8 = "in 8 bits it shows 320, 640, 800, 1024 and 1280 pixels wide\n";
    const std::string widths15 = "in 15 bits it shows 320, 640, 800 and 1024 pixels wide\n";
    auto noMode = [](const std::string& option, const char* size) {
        return "ERROR! C:graphics\\wrapper.cpp446 \nOption " + option + ": " + size +
               ", a display the video card cannot show; ";
    };
    auto badWidth = [](const std::string& option) {
        return "ERROR! C:general\\getset.cpp: Display width must be 1 to 4096 pixels in option " + option + "\n";
    };
    const struct {
        std::string environment, arguments, message;
    } cases[] = {
        {"", "-m1", noMode("-m1", "1 x 0 pixels in 8 bits") + widths8},
        {"", "-m319", noMode("-m319", "319 x 239 pixels in 8 bits") + widths8},
        {"", "-m1281", noMode("-m1281", "1281 x 960 pixels in 8 bits") + widths8},
        {"", "-m4096", noMode("-m4096", "4096 x 3072 pixels in 8 bits") + widths8},
        {"", "-mh1280", noMode("-mh1280", "1280 x 960 pixels in 15 bits") + widths15},
        {"", "-mt1280", noMode("-mt1280", "1280 x 960 pixels in 24 bits") +
                            "in 24 bits it shows 320, 640, 800 and 1024 pixels wide\n"},
        {"", "-m-640", badWidth("-m-640")},
        {"", "-mabc=800", badWidth("-mabc=800")},
        {"", "-m4097", badWidth("-m4097")},
        {"BRV_DRIVE_C=" + missing, "",
         "machine: BRV_DRIVE_C names no folder: \"" + missing + "\" (it takes the host folder that is drive C:)\n"},
        {"BRV_SCRIPT=" + pipe, "",
         "machine: BRV_SCRIPT is not a regular file: \"" + pipe + "\" (it names a text file of input events)\n"},
        {"BRV_SCRIPT=/dev/zero", "",
         "machine: BRV_SCRIPT is not a regular file: \"/dev/zero\" (it names a text file of input events)\n"},
        {"BRV_SCREEN_OUT=" + pipe, "",
         "machine: BRV_SCREEN_OUT is not a regular file: \"" + pipe +
             "\" (it names the PNG file that receives the last image)\n"},
        {"BRV_MEMORY_MB=abc", "",
         "machine: BRV_MEMORY_MB has a value that cannot be used: \"abc\" (1 to 4096 MB; the game needs at least "
         "10)\n"},
        {"BRV_POWER_OFF=-1", "",
         "machine: BRV_POWER_OFF has a value that cannot be used: \"-1\" (1 to 1000000 seconds)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment + " brv " + c.arguments);
        ProgramRun run = RunScript("BRV_BACKEND=headless BRV_POWER_OFF=5 " + c.environment + " ../../brv " +
                                   c.arguments + " 2>&1");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Compiled"), std::string::npos) << run.out;
    }
    fs::remove_all(folder);
}

// A damaged data file on the way to the title ends the game with its
// report, whose second line names the file and what was wrong: the title
// picture empty or cut, the pictures' DIR.DIR cut after its first line.
TEST(ProgramTest, ADamagedFileIsNamedInTheReport) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::temp_directory_path() / ("brvdamage-" + std::to_string(::getpid()));
    const fs::path pictures = copy / "GRAPHICS" / "PICTURES";
    const struct {
        const char* file;
        size_t size;
        const char* report;
    } cases[] = {
        {"TITLE.LBM", 0,
         "ERROR! C:graphics\\picture.cpp120 \n"
         "Data file GRAPHICS\\PICTURES\\TITLE.LBM (650D) is damaged: it has no BMHD chunk\n"},
        {"TITLE.LBM", 40,
         "ERROR! C:graphics\\picture.cpp121 \n"
         "Data file GRAPHICS\\PICTURES\\TITLE.LBM (650D) is damaged: it has no BODY chunk\n"},
        {"DIR.DIR", 66,
         "ERROR! C:files\\fileman.cpp710 \n"
         "Data file GRAPHICS\\PICTURES\\DIR.DIR (6500) is damaged: it lists 4 files, and file 650D is asked for\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " cut to " + std::to_string(c.size));
        fs::remove_all(copy);
        fs::copy(BRV_BINARY_DIR "/demo/game", copy, fs::copy_options::recursive);
        testfiles::WriteBytes(pictures / c.file, testfiles::ReadBytes(pictures / c.file).substr(0, c.size));
        ProgramRun run = RunScript("cd " + copy.string() + " && BRV_BACKEND=headless BRV_POWER_OFF=20 " +
                                   BRV_BINARY_DIR "/brv 2>&1");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
    }
    fs::remove_all(copy);
}

// The CD prompt of a run without a disc. Headless with nothing to answer
// it, the run ends at once with a line on standard error. With a window
// that shows nothing yet the prompt waits; the host's SIGINT, and SIGHUP
// (a closed terminal), then power the machine off (exit code 0) in both
// programs, while the game's Ctrl-Break stays ignored.
TEST(ProgramTest, CdPromptEndsOrPowersOff) {
    const std::string noDisc = "BRV_CD=D BRV_DRIVE_D=. ";
    ProgramRun run = RunFromShell(noDisc, "brv");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Brisvane CD-ROM ?\nPress any key to retry\nmachine: the program waits for a key"),
              std::string::npos) << run.out;
    const struct {
        const char* program;
        const char* signal;
    } cases[] = {{"brv", "INT"}, {"brv", "HUP"}, {"install", "HUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.signal);
        // Once the prompt shows, the signal; the script prints the program's status.
        const std::string script =
            "out=$(mktemp) && (" + noDisc + "BRV_BACKEND=sdl SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
            "../../" + c.program + " > $out 2>&1 & pid=$!; "
            "for i in $(seq 1200); do grep -q 'Press any key' $out && break; sleep 0.1; done; "
            "kill -" + c.signal + " $pid; wait $pid; echo \"status $?\"; cat $out; rm -f $out)";
        run = RunScript(script);
        EXPECT_NE(run.out.find("status 0\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Press any key to retry\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Compiled"), std::string::npos) << run.out;
    }
}

}  // namespace
