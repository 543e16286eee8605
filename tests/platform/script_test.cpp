// Scripted mouse, joystick and pad input (BRV_SCRIPT): events at their
// times, and the lines that are refused.
#include "platform/script.h"

#include <gtest/gtest.h>

#include "platform/gameport.h"
#include "platform/mousedrv.h"
#include "support/fatal.h"

namespace {

constexpr platform::Nanos kMs = 1000000;

using ScriptTest = MachineTest;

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
    m.Advance(99 * kMs);
    EXPECT_EQ(mouse.Buttons(), 0);
    EXPECT_EQ(port.Plugged(), platform::GamePort::Device::None);
    m.Advance(22 * kMs);
    r.eax = mousefn::kMotion;
    m.RealModeInterrupt(mousefn::kVector, r);
    EXPECT_EQ(static_cast<int16_t>(r.cx()), 5);
    EXPECT_EQ(static_cast<int16_t>(r.dx()), -7);
    EXPECT_EQ(mouse.Buttons(), 2);
    m.Advance(40 * kMs);
    EXPECT_EQ(port.Plugged(), platform::GamePort::Device::Stick);
    EXPECT_EQ(m.PortIn8(platform::GamePort::kPort) & 0xF0, 0x70);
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
        std::string error;
        EXPECT_FALSE(platform::LoadScriptText(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
