// Test support for the display: a machine whose drive C: is the demo's
// installed game (where the built screen libraries lie at their file
// numbers), a started file manager, a screen record, and the video card.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "hardware/hardinit.h"
#include "hardware/hardpub.h"
#include "platform/vidcard.h"
#include "support/fatal.h"
#include "support/files.h"

namespace testscreen {

// A palette of 256 distinct colours, 8 bits a component.
inline void FillPalette(uint8_t* p) {
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<uint8_t>(i);
        p[3 * i + 1] = static_cast<uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
}

// What the card shows for an 8-bit palette component: its upper 6 bits.
inline uint8_t Shown(uint8_t component) {
    uint8_t v = component >> 2;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MachineSettings s;
        s.drives[2] = driveC;
        if (driveD != nullptr) s.drives[3] = driveD;
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
        ClosedScreen() = nullptr;
        InitFileManModule();
        screen = new ScreenRecord;
        g_ScreenRecord = screen;  // the file system's start uses its transfer buffer
        ASSERT_TRUE(g_FileManager.Init());
        // The test owns the record: a fatal report must not shut it down.
        g_ScreenRecord = nullptr;
    }

    void TearDown() override {
        // A fatal report shut down the record while the game held it (in
        // the set-up or the test): it is gone, and the test has failed.
        if (screen != nullptr && ClosedScreen() == screen) screen = nullptr;
        if (screen != nullptr) {
            // Whatever a test left open is closed, without the guard checks.
            g_ErrorReporter.reporting = true;
            screen->RestoreMode();
            g_ErrorReporter.reporting = false;
            CodeSlot::Unlock(ScreenCodeSlot());
            delete screen;
        }
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        platform::TheMachine().SetExitRoutine(nullptr);
    }

    // Stores a palette to be loaded at the next presentation.
    void StorePalette() {
        if (screen->Palette == nullptr) screen->Palette = new uint8_t[768];
        FillPalette(screen->Palette);
        screen->PaletteChanged = 1;
    }

    // Drive C:'s folder: the installed demo game, or a test's own copy of it
    // where the test writes files.
    const char* driveC = BRV_BINARY_DIR "/demo/game";
    const char* driveD = nullptr;  // the CD drive, for tests that read the landscape
    ScreenRecord* screen = nullptr;
    platform::VideoCard& card = platform::TheVideoCard();
};

}  // namespace testscreen
