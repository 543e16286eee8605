// Scripted mouse, joystick and pad input (BRV_SCRIPT): events at their
// times, and the lines that are refused.
#include "platform/script.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gameport.h"
#include "platform/kbdctrl.h"
#include "platform/mousedrv.h"
#include "support/fatal.h"

namespace script_test {

constexpr platform::Nanos kMs = 1000000;

using ScriptTest = MachineTest;

// The script's times are milliseconds from power-on, so the advances below walk the virtual clock
// across them: nothing at 99 ms, the pointer and button lines by 121 ms, the stick lines by 161 ms
// and the pad line by 201 ms.
TEST_F(ScriptTest, DeviceEventsArriveAtTheirTimes) {
    std::string error;
    ASSERT_TRUE(platform::LoadScriptText("100 pointer 5 -7\n"
                                         "120 button 2 press\n"
                                         "150 stick 3 -32768   # throttle back\n"
                                         "160 stickbutton 4 press\n"
                                         "200 pad 2 press\n",
                                         &error))
        << error;
    platform::Machine& m = platform::TheMachine();
    platform::MouseDriver& mouse = platform::TheMouseDriver();
    platform::GamePort& port = platform::TheGamePort();
    platform::RealModeRegs r;
    // 99 ms is one short of the first event at 100, so no button may be down and no device plugged
    // yet.
    m.Advance(99 * kMs);
    EXPECT_EQ(mouse.Buttons(), 0);
    EXPECT_EQ(port.Plugged(), platform::GamePort::Device::None);
    // This reaches 121 ms, past both the pointer line at 100 and the button line at 120, so the
    // motion counter must read 5 across and -7 down.
    m.Advance(22 * kMs);
    r.eax = mousefn::kMotion;
    m.RealModeInterrupt(mousefn::kVector, r);
    EXPECT_EQ(static_cast<int16_t>(r.cx()), 5);
    EXPECT_EQ(static_cast<int16_t>(r.dx()), -7);
    EXPECT_EQ(mouse.Buttons(), 2);
    // This reaches 161 ms, past the stick line at 150 and the stick button line at 160; the stick
    // is then the plugged device and the port's top four bits read 70h.
    m.Advance(40 * kMs);
    EXPECT_EQ(port.Plugged(), platform::GamePort::Device::Stick);
    EXPECT_EQ(m.PortIn8(platform::GamePort::kPort) & 0xF0, 0x70);
    // At 201 ms the pad line at 200 has run, and the pad replaces the stick as the plugged device.
    m.Advance(40 * kMs);
    EXPECT_EQ(port.Plugged(), platform::GamePort::Device::Pad);
}

TEST_F(ScriptTest, MalformedDeviceLinesAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"10 pointer 5\n", "BRV_SCRIPT line 1: pointer motion is two numbers of mickeys, across and down, -32768 to 32767"},
        {"10 pointer 5 40000\n", "BRV_SCRIPT line 1: pointer motion is two numbers of mickeys, across and down, -32768 to 32767"},
        {"10 pointer 1 2 3\n", "BRV_SCRIPT line 1: too many words"},
        {"10 button 4 press\n", "BRV_SCRIPT line 1: a mouse button is 1 to 3"},
        {"10 button 0 press\n", "BRV_SCRIPT line 1: a mouse button is 1 to 3"},
        {"10 button 1 down\n", "BRV_SCRIPT line 1: a button is pressed or released"},
        {"10 stick 4 0\n", "BRV_SCRIPT line 1: a stick line is an axis 0 to 3 and a position -32768 to 32767"},
        {"10 stick 0 32768\n", "BRV_SCRIPT line 1: a stick line is an axis 0 to 3 and a position -32768 to 32767"},
        {"10 stick 0 -x\n", "BRV_SCRIPT line 1: a stick line is an axis 0 to 3 and a position -32768 to 32767"},
        {"10 stickbutton 5 press\n", "BRV_SCRIPT line 1: a stick button is 1 to 4"},
        {"10 pad 15 press\n", "BRV_SCRIPT line 1: a pad button is 1 to 14"},
        {"10 pad 1 press now\n", "BRV_SCRIPT line 1: too many words"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier case's message from passing a later
        // comparison.
        std::string error;
        EXPECT_FALSE(platform::LoadScriptText(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// A script is a regular file of at most 16 MB: a pipe or a device is
// refused at once (a pipe without a writer would hold the power-on), as are
// a folder, a missing file and a larger file, each with its message.
TEST_F(ScriptTest, OnlyARegularFileOfAtMostTheLimitIsRead) {
    namespace fs = std::filesystem;
    // The process id in the name keeps concurrent runs apart, and removing the folder first clears
    // what an interrupted run left behind.
    const fs::path folder = fs::temp_directory_path() / ("brvscript-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string good = (folder / "keys.txt").string();
    std::ofstream(good) << "100 key 1c press\n110 key 1c release\n";
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string large = (folder / "large.txt").string();
    std::ofstream(large).close();
    fs::resize_file(large, platform::kLargestScript + 1);
    // A file of exactly the limit gets past the size check; being all zero bytes, its first line
    // then fails to parse, and that parse message is what proves the size was accepted.
    const std::string atLimit = (folder / "limit.txt").string();
    std::ofstream(atLimit).close();
    fs::resize_file(atLimit, platform::kLargestScript);  // blanks of no event: nothing wrong
    const std::string missing = (folder / "none.txt").string();
    const struct {
        std::string path;
        const char* error;
    } cases[] = {
        {good, ""},
        {atLimit, "BRV_SCRIPT line 1: a line starts with a time in milliseconds"},
        {pipe, "BRV_SCRIPT is not a regular file: \"PATH\" (it names a text file of input events)"},
        {"/dev/zero", "BRV_SCRIPT is not a regular file: \"PATH\" (it names a text file of input events)"},
        {folder.string(), "BRV_SCRIPT is not a regular file: \"PATH\" (it names a text file of input events)"},
        {missing, "BRV_SCRIPT file cannot be read: \"PATH\""},
        {large, "BRV_SCRIPT is larger than 16 MB: \"PATH\""},
    };
    for (const auto& c : cases) {
        std::string error;
        std::string expected = c.error;
        // Each expected message holds "PATH" at most once, and it is replaced by the case's own
        // path.
        if (size_t at = expected.find("PATH"); at != std::string::npos) expected.replace(at, 4, c.path);
        // LoadScript must succeed exactly when no message is expected, which is the case for the
        // good file alone.
        EXPECT_EQ(platform::LoadScript(c.path, &error), expected.empty()) << c.path;
        EXPECT_EQ(error, expected);
    }
    fs::remove_all(folder);
}

// Events of one time arrive in the order of their lines, also when the
// lines are not in time order.
TEST_F(ScriptTest, LinesOfOneTimeArriveInTheirOrder) {
    std::string error;
    // Trace: the 200 ms line comes first but runs last; at 100 ms button 1 goes down and up and
    // then button 2 goes down, leaving 2; at 150 ms button 2 is released, leaving 0; at 200 ms it
    // is pressed again, leaving 2.
    ASSERT_TRUE(platform::LoadScriptText("200 button 2 press\n"
                                         "100 button 1 press\n"
                                         "100 button 1 release\n"
                                         "100 button 2 press\n"
                                         "150 button 2 release\n",
                                         &error))
        << error;
    platform::Machine& m = platform::TheMachine();
    platform::MouseDriver& mouse = platform::TheMouseDriver();
    m.Advance(100 * kMs);
    EXPECT_EQ(mouse.Buttons(), 2);
    m.Advance(50 * kMs);
    EXPECT_EQ(mouse.Buttons(), 0);
    m.Advance(50 * kMs);
    EXPECT_EQ(mouse.Buttons(), 2);
}

}  // namespace
