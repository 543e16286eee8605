// Test support for analogue input: a machine whose drive C: is the demo's
// installed game (where the built input libraries lie at their file
// numbers), an open 640 x 480 screen whose DOS buffer the libraries get,
// the keyboard handler as their event sink, and a fresh analogue manager.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "H/codelib.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "input/analpub.h"
#include "platform/gameport.h"
#include "platform/mousedrv.h"
#include "support/screen.h"

namespace testinput {

inline constexpr uint16_t kStick = codelib::kStickLibrary;
inline constexpr uint16_t kPad = codelib::kPadLibrary;
inline constexpr uint16_t kMouse = codelib::kMouseLibrary;
inline constexpr int16_t kNotServed = static_cast<int16_t>(AnalogueManager::kNotServed);

inline uint32_t Items(std::initializer_list<int> items) {
    uint32_t mask = 0;
    for (int n : items) mask |= 1u << n;
    return mask;
}

class InputTest : public testscreen::ScreenTest {
protected:
    void SetUp() override {
        testscreen::ScreenTest::SetUp();
        ASSERT_TRUE(screen->Initialise({640, 480, 8}));
        g_ScreenRecord = screen;  // the manager hands its DOS buffer to the libraries
        InitKeyboardModule();
        InitAnalogueModule();
        g_FrameTimer.frameBase = 0;
        g_FrameTimer.tickCount = 0;
    }

    void TearDown() override {
        DoneAnalogueModule();
        DoneKeyboardModule();
        g_ScreenRecord = nullptr;
        testscreen::ScreenTest::TearDown();
    }

    AnalogueManager& am() { return *g_AnalogueManager; }
    KeyboardHandler& kb() { return *g_KeyboardHandler; }
    platform::MouseDriver& mouse() { return platform::TheMouseDriver(); }
    platform::GamePort& port() { return platform::TheGamePort(); }

    void Use(int slot, uint16_t file, uint32_t mask) {
        am().slots[slot].LibraryFile = static_cast<int16_t>(file);
        am().SetSlotItems(slot, &mask);
    }

    // The wanted items' outputs, in item order.
    std::vector<int16_t> Read(uint32_t mask, bool* reported = nullptr) {
        std::vector<int16_t> out(32, 0x1234);
        bool r = am().ReadItems(&mask, out.data());
        if (reported != nullptr) *reported = r;
        out.resize(static_cast<size_t>(__builtin_popcount(mask)));
        return out;
    }

    std::vector<KeyEvent> Drain() {
        std::vector<KeyEvent> events;
        KeyEvent e;
        while (kb().NextEvent(&e)) events.push_back(e);
        return events;
    }
};

}  // namespace testinput
