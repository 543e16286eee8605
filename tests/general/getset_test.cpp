#include "general/getset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/fileman.h"
#include "support/fatal.h"

namespace getset_test {

const std::string kRule(80, '=');

struct Parsed {
    GetSet settings;
    std::string printed;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "brv");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p;
    testing::internal::CaptureStdout();
    try {
        GetSet::ReadCommandLine(p.settings, static_cast<int>(argv.size()), argv.data());
    } catch (FatalExit& e) {
        e.printed = testing::internal::GetCapturedStdout();
        throw;
    }
    p.printed = testing::internal::GetCapturedStdout();
    return p;
}

using CommandLineTest = MachineTest;

TEST_F(CommandLineTest, OptionsSetWidthHeightAndDepth) {
    struct Case {
        std::vector<std::string> args;
        int width, height, depth;
    };
    const Case cases[] = {
        {{}, 640, 480, 8},
        {{"-mh800"}, 800, 600, 15},
        {{"/MSD800"}, -800, -600, -8},
        {{"/mt1024"}, 1024, 768, 24},
        {{"-mdh"}, 640, 480, -15},          // the sign survives a new depth
        {{"-mdv"}, 640, 480, -8},
        {{"-mhv"}, 640, 480, 8},            // letters act left to right
        {{"-mx1024"}, 1024, 768, 8},        // unknown letters are skipped
        {{"-m"}, 640, 480, 8},              // no digits: the width stays
        {{"-mh"}, 640, 480, 15},
        {{"-m800", "-m1024"}, 800, 600, 8}, // the first option on the line wins
        {{"-mt", "-mh"}, 640, 480, 24},
        {{"-m800", "-ms"}, -800, -600, 8},  // S in a later option negates the number
        {{"-ms", "-ms"}, 640, 480, 8},
        {{"-m802"}, 802, 601, 8},           // height truncates toward zero
        {{"-ms802"}, -802, -601, 8},
        {{"/x800", "m800", "800", "-"}, 640, 480, 8},  // not options
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(p.settings.width, c.width) << what;
        EXPECT_EQ(p.settings.height, c.height) << what;
        EXPECT_EQ(p.settings.depth, c.depth) << what;
    }
}

// An M option that does nothing says so on standard error, after the
// banner, in line order; the game starts as it would without it.
TEST_F(CommandLineTest, AnOptionThatDoesNothingSaysSo) {
    struct Case {
        std::vector<std::string> args;
        std::string told;
        int width;
    };
    const std::string passed = " is no display letter (D, H, T, V or S) and is passed over\n";
    const Case cases[] = {
        {{"-m"}, "Display option -m names neither a letter nor a width, and changes nothing\n", 640},
        {{"-mq"}, "Display option -mq: q" + passed, 640},
        {{"-mx1024"}, "Display option -mx1024: x" + passed, 1024},
        {{"/Mqz", "-m800", "-M"},
         "Display option /Mqz: qz" + passed + "Display option -M names neither a letter nor a width, and changes nothing\n",
         800},
        {{"-mhs800", "-md"}, "", -800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        testing::internal::CaptureStderr();
        const Parsed p = Parse(c.args);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
        EXPECT_EQ(p.settings.width, c.width);
    }
}

TEST_F(CommandLineTest, BannerIsPrintedExactly) {
    EXPECT_EQ(Parse({}).printed,
              kRule + "GetSet::EchoParamters\n" + kRule + "Video Mode : 8 bit. 640x480 pixels\n");
    EXPECT_EQ(Parse({"/MSD800"}).printed,
              kRule + "GetSet::EchoParamters\n" + kRule + "Video Mode : -8 bit. -800x-600 pixels\n");
}

TEST_F(CommandLineTest, TraceOptionAnywhere) {
    struct Case {
        std::vector<std::string> args;
        bool traced;
    };
    const Case cases[] = {
        {{}, false},
        {{"/f"}, true},
        {{"-F", "-mh800"}, true},
        {{"-mh800", "/f", "game"}, true},
        {{"f", "/x"}, false},
    };
    for (const Case& c : cases) {
        g_FileManager.traceStream = stdout;
        Parse(c.args);
        EXPECT_EQ(g_FileManager.traceStream, c.traced ? stderr : nullptr);
    }
    g_FileManager.traceStream = nullptr;
}

// A width that cannot be displayed, or anything but a number after the
// letters, is refused after the banner, before it can reach a division or
// the display set-up.
TEST_F(CommandLineTest, UnusableWidthIsRefused) {
    const char* refused[] = {"-m0",    "-ms0",   "-m000", "-m4097", "-m99999999999999999999", "-mh4294967936",
                             "-m-800", "-ms-800", "-m+800", "-m=800", "-mh 800",              "-m.5",
                             // anything after the number: no width 1, 640 or 800 to go on with
                             "-m1e3",  "-m640 ",  "-m800x", "-m640.0"};
    for (const char* option : refused) {
        SCOPED_TRACE(option);
        FatalExit e = ExpectFatal([&] { Parse({option}); });
        EXPECT_EQ(e.output, std::string("ERROR! C:general\\getset.cpp: Display width must be 1 to 4096 "
                                        "pixels in option ") + option + "\n\n");
        EXPECT_NE(e.printed.find("Video Mode : "), std::string::npos) << option;
    }
    EXPECT_EQ(Parse({"-m4096"}).settings.height, 3072);
    // Only the width that takes effect is checked: a refused width later on
    // the line is overridden by the first option; a refused first one stops.
    struct Case {
        std::vector<std::string> args;
        int width;  // 0: refused
    } cases[] = {
        {{"-m800", "-m0"}, 800},
        {{"-mh1024", "-m4097", "-m0"}, 1024},
        {{"-m800", "-ms0"}, -800},  // the S still acts; the number was refused
        {{"-m0", "-m800"}, 0},
        {{"-m0", "-mh"}, 0},
        {{"-mh", "-m0"}, 0},        // no width in the first option: the refused one takes effect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        if (c.width == 0) {
            ExpectFatal([&] { Parse(c.args); });
        } else {
            EXPECT_EQ(Parse(c.args).settings.width, c.width);
        }
    }
}

// The display options of the line, as typed and in line order, for the
// report of a display that cannot be had.
TEST_F(CommandLineTest, DisplayOptionsAreKeptInLineOrder) {
    Parse({"-mh", "/f", "game", "-M1280"});
    EXPECT_EQ(DisplayOptions(), "-mh -M1280");
    Parse({"/f"});
    EXPECT_EQ(DisplayOptions(), "");
}

}  // namespace
