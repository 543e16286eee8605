// Test support for the option frames: the front door's harness with a root
// sheet, the options hub opened over it with a caller's state byte, presses
// of elements through the focus and Enter, and the live record's bytes.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "screens/options/opthub.h"
#include "support/devices.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace testoptions {

// The hub's buttons by their x.
inline constexpr int16_t kFlightButton = 23200;
inline constexpr int16_t kGameButton = 21000;
inline constexpr int16_t kDisplayButton = 22680;

using Bytes = std::array<uint8_t, kSettingsRecordBytes>;

class OptionsTest : public testdevices::DeviceTest {
protected:
    // A fresh tree: the root alone.
    void Reset() {
        ClearTree();
        root = new testsheets::LogSheet("root");
        AttachSheet(nullptr, root, screen);
        hub = nullptr;
    }
    OptionsHubFrame* OpenHub(uint8_t caller) {
        state = caller;
        screen->SetRemapBase(224);  // as the title leaves it: the plates' ramp recolours
        hub = static_cast<OptionsHubFrame*>(NewOptionsHubFrame({0, 0}, root->window, &state));
        root->ChildSheet(hub);
        RunFrames(2);
        return hub;
    }
    // The hub's button at x, pressed: the frame it opened.
    Sheet* OpenFrame(int16_t x) {
        Press(hub, x);
        return hub->firstChild;
    }
    static UiElement* Find(Sheet* sheet, int16_t x, int16_t y) {
        for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
            if (e->x == x && (y < 0 || e->y == y)) return e;
        return nullptr;
    }
    void Press(Sheet* sheet, int16_t x, int16_t y = -1) {
        UiElement* e = Find(sheet, x, y);
        if (e == nullptr) {
            ADD_FAILURE() << "no element at " << x << ", " << y;
            return;
        }
        sheet->FocusElement(e);
        Key(testfront::kEnter);
        RunFrames(2);
    }
    void PressToggle(Sheet* sheet, int32_t number) {
        for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
            if (auto* t = dynamic_cast<OptionToggle*>(e); t != nullptr && t->number == number) {
                sheet->FocusElement(e);
                Key(testfront::kEnter);
                RunFrames(2);
                return;
            }
        ADD_FAILURE() << "no toggle of " << number;
    }
    static Bytes LiveBytes() {
        Bytes b{};
        SettingsToBytes(g_Settings, b.data());
        return b;
    }
    static Bytes WorkBytes() {
        Bytes b{};
        SettingsToBytes(g_SettingsWork, b.data());
        return b;
    }
    // A live record with every field in range and unlike the zero record.
    static void DefaultsLive() {
        SettingsRecord& s = g_Settings;
        s = SettingsRecord{};
        s.deviceSettings[0] = 0x3;
        s.optionSetA = 0x00C4;
        s.optionSetB = 0x00EB;
        s.detailSetC = 0x7E;
        s.objectDetail = 2;
        s.choiceSetting = 1;
        s.shadingLevel = 1;
        s.digitalVolume = s.engineVolume = s.effectsLevel = s.musicVolume = 64;
        s.flightScreenWidth = -640;
        s.firstUnitDivisor = s.secondUnitDivisor = 3048;
    }

    uint8_t state = 24;
    OptionsHubFrame* hub = nullptr;
};

}  // namespace testoptions
