// Test support for the front door's sheets: the sheet harness with the
// demo texts and the sound manager, the key bindings the title uses
// (Space for command 32, the arrows), and a clean career, game mode,
// settings record and options-hub table for every test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "hardware/miles.h"
#include "screens/options/opthub.h"
#include "support/sheets.h"
#include "text/textref.h"

namespace testfront {

inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kUp = 0x48;

class FrontTest : public testsheets::SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        InitSoundModule();
        g_SoundManager.Init();
        InitTextModule();
        Drop(DefaultKeyTable);
        DefaultKeyTable = MakeTable(KeyTableBytes(Keys()));
        g_GameMode = 0;
        ClearResultFlags(g_Career.live);
        g_Settings = SettingsRecord{};
        g_SettingsWork = SettingsRecord{};
        screen->mouseCharacter = 1;
        std::memcpy(savedFrames, g_HubFrames, sizeof savedFrames);
    }
    void TearDown() override {
        ClearTree();
        std::memcpy(g_HubFrames, savedFrames, sizeof savedFrames);
        DoneTextModule();
        DoneSoundModule();
        SheetTest::TearDown();
    }
    static std::vector<testsheets::KeyEntry> Keys() {
        // As the demo's tables: Down to the previous element of the newest-first
        // focus list, the one below on the screen; Up to the next.
        std::vector<testsheets::KeyEntry> keys = {{kSpace, 1, 0, 32}, {kDown, 1, 0, 4}, {kUp, 1, 0, 5}};
        for (const testsheets::KeyEntry& k : DefaultKeys()) keys.push_back(k);
        return keys;
    }
    // The demo's own key table and key-to-character table in place of the
    // harness's bindings.
    void UseDemoKeys() {
        Drop(DefaultKeyTable);
        DefaultKeyTable = new FileBlock(forms::kDefaultKeyTableFile);
        Drop(KeyCharTable);
        KeyCharTable = new FileBlock(forms::kKeyCharTableFile);
    }
    // Starts the loop on a root factory: the next frame builds it.
    void Start(SheetFactory factory) {
        PendingRootFactory = factory;
        RunFrames(1);
    }
    // Runs frames while the top sheet is a T; the frames run, or -1 when
    // it still is one after `most`.
    template <class T>
    int RunWhile(int most) {
        for (int n = 0; n < most; ++n) {
            if (dynamic_cast<T*>(TopSheet) == nullptr) return n;
            RunFrames(1);
        }
        return dynamic_cast<T*>(TopSheet) == nullptr ? most : -1;
    }
    // The printed texts' numbers.
    std::vector<uint16_t> PrintedRefs() const {
        std::vector<uint16_t> refs;
        for (const PrintedText& t : printed.texts) refs.push_back(t.ref);
        return refs;
    }
    bool Printed(uint16_t ref) const {
        for (const PrintedText& t : printed.texts)
            if (t.ref == ref) return true;
        return false;
    }
    // The windows listed behind the screen record.
    int WindowCount() const {
        int n = 0;
        for (Window* w = screen->nextWindow; w != nullptr && n < 1000; w = w->nextWindow) ++n;
        return n;
    }

    HubFrameEntry savedFrames[kHubFrames];
};

}  // namespace testfront
