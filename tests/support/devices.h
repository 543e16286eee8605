// Test support for the control and device set-up frames: the front door's
// harness with the analogue manager up, the game port's joystick plugged
// into slot 0 (stickport) and a root sheet to open frames on.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "H/codelib.h"
#include "input/analpub.h"
#include "platform/gameport.h"
#include "support/front.h"

namespace testdevices {

class DeviceTest : public testfront::FrontTest {
public:
    struct Move {
        int axis;
        int32_t position;
    };

protected:
    void SetUp() override {
        FrontTest::SetUp();
        InitAnalogueModule();
        root = new testsheets::LogSheet("root");
        AttachSheet(nullptr, root, screen);
    }
    void TearDown() override {
        ClearTree();
        DoneAnalogueModule();
        FrontTest::TearDown();
    }

    AnalogueManager& am() { return *g_AnalogueManager; }
    static platform::GamePort& port() { return platform::TheGamePort(); }

    // Slot 0 served by stickport for the items of the mask, which the
    // working copy asks for too (as the openers leave it).
    void UseStick(uint32_t mask) {
        am().slots[0].LibraryFile = static_cast<int16_t>(codelib::kStickLibrary);
        g_SettingsWork.deviceSettings[0] = mask;
        am().SetSlotItems(0, &mask);
        ASSERT_TRUE(am().LoadDrivers());
    }

    // Every axis at rest: sticks centred, throttle closed.
    static void Rest() {
        for (int axis = 0; axis < 3; ++axis) port().SetAxis(axis, 0);
        port().SetAxis(3, platform::GamePort::kLowest);
    }
    static void Buttons(bool down) {
        for (int b = 1; b <= platform::GamePort::kStickButtons; ++b) port().SetStickButton(b, down);
    }
    // A press and release of button 1, a frame each.
    void Click() {
        port().SetStickButton(1, true);
        RunFrames(1);
        port().SetStickButton(1, false);
        RunFrames(1);
    }
    // The axis positions one after another, a frame each.
    void Moves(const std::vector<Move>& moves) {
        for (const Move& m : moves) {
            port().SetAxis(m.axis, m.position);
            RunFrames(1);
        }
    }

    std::vector<AnalogueItem> Items() const {
        return std::vector<AnalogueItem>(g_AnalogueManager->items, g_AnalogueManager->items + AnalogueManager::kItems);
    }
    static bool SameItems(const std::vector<AnalogueItem>& a, const std::vector<AnalogueItem>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(AnalogueItem)) == 0;
    }
    bool PrintedString(const std::string& s) const {
        for (const PrintedText& t : printed.texts)
            if (t.text == s) return true;
        return false;
    }

    testsheets::LogSheet* root = nullptr;
};

}  // namespace testdevices
