/*
 * Checks the fatal error reporter's two report forms, `FatalLine` and `FatalMessage`, which print
 * an "ERROR! " line and end with code 1. `ExpectFatal` runs a call and returns a `FatalExit`
 * holding the exit code, the printed text, the location and the line. The video BIOS service 0x10
 * is hooked so the tests can see the shutdown restore the start-up mode. That restore happens only
 * when `g_ScreenRecord` exists, and it frees the record and clears the global. Shutdown runs its
 * work once, even when a report is raised while it runs.
 */
#include "general/doserror.h"

#include <gtest/gtest.h>

#include "general/main.h"
#include "graphics/wrapper.h"
#include "support/fatal.h"

namespace doserror_test {

using ErrorReporterTest = MachineTest;

// The number follows the path with no separator, then a space and a newline, so 266 prints
// "fileman.cpp266 \n".
TEST_F(ErrorReporterTest, LineFormPrintsPathLineAndBlank) {
    FatalExit e = ExpectFatal([] { FatalLine("C:files\\fileman.cpp", 266); });
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp266 \n");
    EXPECT_EQ(e.location, "C:files\\fileman.cpp");
    EXPECT_EQ(e.line, 266);
}

TEST_F(ErrorReporterTest, MessageFormPrintsLocationAndFormattedMessage) {
    // Each case wraps its report in a lambda that captures nothing, so it converts to the plain
    // function pointer `raise` and fits in a constant table.
    struct Case {
        const char* location;
        const char* expected;
        FatalExit (*raise)();
    };
    const Case cases[] = {
        {"C:files\\fileman.cpp", "ERROR! C:files\\fileman.cpp: Can't find ROOTS.DIR\n",
         [] { return ExpectFatal([] { FatalMessage("C:files\\fileman.cpp", fatal_text::kNoRootsDir); }); }},
        {"C:files\\fileman.cpp",
         "ERROR! C:files\\fileman.cpp: Memory request failed for 9437184bytes ( 9M   0K   0B)\n",
         [] {
             return ExpectFatal([] {
                 // 9437184 is 9 × 1048576, so the following arguments 9, 0 and 0 give the " 9M
                 // 0K   0B" split of the expected text.
                 FatalMessage("C:files\\fileman.cpp", fatal_text::kMemoryRequest, 9437184LL, 9LL, 0, 0);
             });
         }},
        // A message ending in a newline leaves an empty line after it, and
        // the start-up messages carry their location a second time.
        {"C:general\\main.cpp",
         "ERROR! C:general\\main.cpp: C:general\\main:Failed to create screen record\n\n",
         [] { return ExpectFatal([] { FatalMessage("C:general\\main.cpp", fatal_text::kCreateScreenRecord); }); }},
        {"C:graphics\\winsmack.cpp",
         "ERROR! C:graphics\\winsmack.cpp: smk && \"Smk small has finished badly\\n\"\n",
         [] { return ExpectFatal([] { FatalMessage("C:graphics\\winsmack.cpp", fatal_text::kSmackerFinished); }); }},
    };
    for (const Case& c : cases) {
        FatalExit e = c.raise();
        EXPECT_EQ(e.output, c.expected);
        EXPECT_EQ(e.location, c.location);
        // The message form carries no line number, so the reporter records -1.
        EXPECT_EQ(e.line, -1);
        EXPECT_EQ(e.code, 1);
    }
}

TEST_F(ErrorReporterTest, PrefixIsSetByTheFirstReport) {
    // The prefix pointer is only filled in by the first report, so it must still be null here.
    EXPECT_EQ(g_ErrorReporter.messagePrefix, nullptr);
    ExpectFatal([] { FatalLine("C:ui\\savegame.cpp", 186); });
    EXPECT_STREQ(g_ErrorReporter.messagePrefix, "ERROR! ");
}

TEST_F(ErrorReporterTest, ReportBeforeTheScreenRecordSetsNoMode) {
    int modeSets = 0;
    // Interrupt 0x10 is the BIOS video service, so a count of zero shows that no mode was set.
    platform::TheMachine().SetBiosService(0x10, [&](platform::RealModeRegs&) { ++modeSets; });
    ASSERT_EQ(g_ScreenRecord, nullptr);
    ExpectFatal([] { FatalLine("C:general\\main.cpp", 1); });
    EXPECT_EQ(modeSets, 0);
}

TEST_F(ErrorReporterTest, ReportRestoresTheModeOnceAndFreesTheScreenRecord) {
    std::vector<uint16_t> modes;
    // For a mode set, AH is 0 and AL is the mode, so AX 0x0003 asks for text mode 3.
    platform::TheMachine().SetBiosService(0x10, [&](platform::RealModeRegs& r) { modes.push_back(r.ax()); });
    g_ScreenRecord = new ScreenRecord;
    g_ScreenRecord->RestoreAx = 0x0003;  // the mode found at start-up: text mode 3
    FatalExit e = ExpectFatal([] { FatalLine("C:files\\fileman.cpp", 300); });
    EXPECT_EQ(g_ScreenRecord, nullptr);
    EXPECT_EQ(modes, std::vector<uint16_t>{0x0003});
    EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp300 \n");
}

// A second report raised while the first one shuts down prints its own line
// and does not shut down again.
TEST_F(ErrorReporterTest, ReportDuringShutdownIsPrintedOnce) {
    int modeSets = 0;
    platform::TheMachine().SetBiosService(0x10, [&](platform::RealModeRegs&) {
        ++modeSets;
        // The hook raises a second fatal report from inside the first one's mode restore.
        FatalLine("C:hardware\\hardinit.cpp", 77);
    });
    ScreenRecord* screen = g_ScreenRecord = new ScreenRecord;
    g_ScreenRecord->RestoreAx = 0x0003;  // the mode found at start-up: text mode 3
    testing::internal::CaptureStdout();
    FatalExit e = ExpectFatal([] { FatalLine("C:files\\fileman.cpp", 300); });
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(modeSets, 1);
    // Standard output holds only the nested report's line, and `e.line` is 77, so the exit
    // `ExpectFatal` returns is the inner one.
    EXPECT_EQ(printed, "ERROR! C:hardware\\hardinit.cpp77 \n");
    EXPECT_EQ(e.line, 77);
    EXPECT_EQ(g_ScreenRecord, nullptr);
    delete screen;  // the second report ended the shutdown before it freed the record
}

TEST_F(ErrorReporterTest, ShutDownTwiceDoesNothingTheSecondTime) {
    int modeSets = 0;
    platform::TheMachine().SetBiosService(0x10, [&](platform::RealModeRegs&) { ++modeSets; });
    g_ScreenRecord = new ScreenRecord;
    g_ScreenRecord->RestoreAx = 0x0003;  // the mode found at start-up: text mode 3
    // `ShutDown` is called directly, without a report. The second call finds the record already
    // gone and sets no mode.
    GetSet::ShutDown(g_GetSet);
    GetSet::ShutDown(g_GetSet);
    EXPECT_EQ(modeSets, 1);
    EXPECT_EQ(g_ScreenRecord, nullptr);
}

// The real exit path: code 1, and the line on standard output.
TEST(ErrorReporterDeathTest, ExitsWithCodeOne) {
    // With the exit routine cleared, the report ends the process itself. `EXPECT_EXIT` runs the
    // block in a child process and checks for code 1, and the empty pattern accepts any error
    // output.
    EXPECT_EXIT(
        {
            platform::TheMachine().SetExitRoutine(nullptr);
            FatalLine("C:files\\fileman.cpp", 266);
        },
        testing::ExitedWithCode(1), "");
}

}  // namespace
