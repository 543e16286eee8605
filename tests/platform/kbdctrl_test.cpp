/*
 * Tests the keyboard controller: keys turned into set-1 scan bytes, host USB usage numbers mapped
 * to PC keys, bytes delivered one INT 9 at a time, and BRV_SCRIPT text that schedules key events
 * or names its bad line. The controller tests put their own protected-mode INT 9 handler in place,
 * which reads port 0x60 and notes the clock's time for each byte. A further byte waits for that
 * handler's end-of-interrupt, for the controller's byte time and for interrupts enabled.
 */
#include "platform/kbdctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/script.h"
#include "support/fatal.h"

namespace kbdctrl_test {

using platform::KeyboardController;
using platform::ScanBytes;

// One millisecond in Nanos, so 5 * kMs is 5,000,000 ns.
constexpr platform::Nanos kMs = 1000000;

TEST(ScanBytesTest, KeysBecomeSetOneBytes) {
    struct Case {
        uint16_t key;
        bool press;
        std::vector<uint8_t> bytes;
    };
    // A release sets bit 7 of each code byte but leaves the 0xE0 prefix as it is: up arrow 0x48 is
    // released as 0xE0, 0xC8. Pause gives all six bytes on press and none on release.
    const Case cases[] = {
        {0x1E, true, {0x1E}},
        {0x1E, false, {0x9E}},
        {0xE048, true, {0xE0, 0x48}},
        {0xE048, false, {0xE0, 0xC8}},
        {0xE01D, true, {0xE0, 0x1D}},
        {KeyboardController::kPrintScreen, true, {0xE0, 0x2A, 0xE0, 0x37}},
        {KeyboardController::kPrintScreen, false, {0xE0, 0xB7, 0xE0, 0xAA}},
        {KeyboardController::kPause, true, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {KeyboardController::kPause, false, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanBytes(c.key, c.press), c.bytes) << std::hex << c.key;
}

// Host keys by their USB usage numbers, which the host's scan codes are.
TEST(HostKeysTest, HostKeysBecomeTheirPcKeys) {
    struct Case {
        int host;
        uint16_t key;
    };
    // Usage numbers with no PC key, such as 0 and 300, give 0.
    const Case cases[] = {
        {4, 0x1E},      // A
        {40, 0x1C},     // Return
        {88, 0xE01C},   // keypad Enter
        {82, 0xE048},   // up arrow
        {96, 0x48},     // keypad 8
        {224, 0x1D},    // left Ctrl
        {228, 0xE01D},  // right Ctrl
        {70, KeyboardController::kPrintScreen},
        {69, 0x58},     // F12
        {0, 0},
        {300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::HostKeyToScanCode(c.host), c.key) << c.host;
}

// A handler of our own on INT 9 that takes every byte and notes the time.
class ControllerTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The write of 0x20 to port 0x20 is the end-of-interrupt that lets the next byte come;
        // clearing acknowledge withholds it.
        platform::TheMachine().SetProtectedModeVector(0x09, [this] {
            platform::Machine& m = platform::TheMachine();
            bytes.push_back(m.PortIn8(0x60));
            times.push_back(m.Now());
            if (acknowledge) m.PortOut8(0x20, 0x20);
        });
    }
    std::vector<uint8_t> bytes;
    std::vector<platform::Nanos> times;
    bool acknowledge = true;
};

TEST_F(ControllerTest, BytesComeOneInterruptEachAMillisecondApart) {
    // The first byte, 0xE0, is delivered inside Key itself, before the clock moves.
    platform::TheKeyboardController().Key(0xE048, true);
    EXPECT_EQ(bytes, std::vector<uint8_t>{0xE0});
    // 5 ms is more than kByteTime, so the second byte 0x48 has arrived and nothing is left queued.
    platform::TheMachine().Advance(5 * kMs);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE0, 0x48}));
    EXPECT_EQ(times[1] - times[0], KeyboardController::kByteTime);
    EXPECT_TRUE(platform::TheKeyboardController().Idle());
}

TEST_F(ControllerTest, NoFurtherByteBeforeTheEndOfInterrupt) {
    acknowledge = false;
    platform::TheKeyboardController().Key(0xE048, true);
    // Without the end-of-interrupt, 50 ms brings no second byte.
    platform::TheMachine().Advance(50 * kMs);
    EXPECT_EQ(bytes.size(), 1u);
    platform::TheMachine().PortOut8(0x20, 0x20);
    platform::TheMachine().Advance(50 * kMs);
    EXPECT_EQ(bytes.size(), 2u);
}

TEST_F(ControllerTest, InterruptsDisabledHoldTheKeyBack) {
    platform::Machine& m = platform::TheMachine();
    m.DisableInterrupts();
    platform::TheKeyboardController().Key(0x1E, true);
    EXPECT_TRUE(bytes.empty());
    m.EnableInterrupts();
    EXPECT_EQ(bytes, std::vector<uint8_t>{0x1E});
}

TEST_F(ControllerTest, ScriptedKeysArriveAtTheirTimes) {
    std::string error;
    ASSERT_TRUE(platform::LoadScriptText("# two keys\n"
                                         "100 key 1c press\n"
                                         "\n"
                                         "  250 key e048 release   # grey up\n",
                                         &error))
        << error;
    // Script times count milliseconds from the start, so at 99 ms the line-two key at 100 ms has
    // not come.
    platform::TheMachine().Advance(99 * kMs);
    EXPECT_TRUE(bytes.empty());
    platform::TheMachine().Advance(200 * kMs);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x1C, 0xE0, 0xC8}));
    // times[1] is the 0xE0 of line four's release, which comes at 250 ms; its 0xC8 comes a byte
    // time later.
    EXPECT_EQ(times[0], 100 * kMs);
    EXPECT_EQ(times[1], 250 * kMs);
}

TEST_F(ControllerTest, MalformedScriptLinesAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each report names the line of the first bad word: 9c has bit 7 set, which is a release byte
    // rather than a make code, and 1c1c is two codes without the e0 prefix.
    const Case cases[] = {
        {"10 key 1c press\nx key 1c press\n", "BRV_SCRIPT line 2: a line starts with a time in milliseconds"},
        {"10 mouse 1 2\n", "BRV_SCRIPT line 1: unknown event"},
        {"10 key 9c press\n", "BRV_SCRIPT line 1: a key is a set-1 make code in hexadecimal, e0 in front for extended keys"},
        {"10 key 1c1c press\n", "BRV_SCRIPT line 1: a key is a set-1 make code in hexadecimal, e0 in front for extended keys"},
        {"10 key 1c down\n", "BRV_SCRIPT line 1: a key is pressed or released"},
        {"10 key 1c press now\n", "BRV_SCRIPT line 1: too many words"},
        {"-5 key 1c press\n", "BRV_SCRIPT line 1: a line starts with a time in milliseconds"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::LoadScriptText(c.text, &error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // A file that cannot be read gives its path in quotes and no line number.
    EXPECT_FALSE(platform::LoadScript("/nonexistent/script.txt", &error));
    EXPECT_EQ(error, "BRV_SCRIPT file cannot be read: \"/nonexistent/script.txt\"");
}

}  // namespace
