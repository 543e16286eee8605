// Test support for the drawing code: a screen record drawing into a plain
// buffer of its own (no display mode), with guard bytes around it, and the
// demo data's file system for fonts, pointers and pictures.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "support/fatal.h"
#include "support/files.h"

namespace testdraw {

inline constexpr int kGuard = 64;
inline constexpr uint8_t kGuardByte = 0xA5;

// Gives the record a page of width x height pixels (pitch may be wider)
// and the scale of a screen that wide, as a display mode would.
inline void GivePage(ScreenRecord& s, std::vector<uint8_t>& memory, int width, int height, int pitch = 0) {
    if (pitch == 0) pitch = width;
    memory.assign(static_cast<size_t>(pitch) * height + 2 * kGuard, kGuardByte);
    std::memset(memory.data() + kGuard, 0, static_cast<size_t>(pitch) * height);
    s.DrawBase = memory.data() + kGuard;
    s.BytesPerPixel = 1;
    s.Pitch = static_cast<int16_t>(pitch);
    s.Left = s.Top = 0;
    s.Width = static_cast<int16_t>(width);
    s.Height = static_cast<int16_t>(height);
    s.Right = static_cast<int16_t>(width - 1);
    s.Bottom = static_cast<int16_t>(height - 1);
    s.scaleX = static_cast<int16_t>(25600 / width);
    s.scaleY = static_cast<int16_t>(19200 / height);
    s.virtualX = s.virtualY = 0;
    s.virtualWidth = width * s.scaleX;
    s.virtualHeight = height * s.scaleY;
    s.PageCount = 1;
}

// Whether every guard byte around the page is as it was.
inline bool GuardsIntact(const std::vector<uint8_t>& memory) {
    for (int i = 0; i < kGuard; ++i)
        if (memory[static_cast<size_t>(i)] != kGuardByte || memory[memory.size() - 1 - i] != kGuardByte) return false;
    return true;
}

// A private copy of the demo's installed game with what the screens draw
// from (its directory files, graphics and saves), so a test may change or
// write files without disturbing others running at the same time.
inline std::filesystem::path CopyGraphicsTree(const std::string& tag) {
    namespace fs = std::filesystem;
    static int counter = 0;
    const fs::path from = BRV_BINARY_DIR "/demo/game";
    const fs::path to =
        fs::temp_directory_path() / ("brvdraw-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(to);
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy(e.path(), to / e.path().filename());
    for (const char* folder : {"GRAPHICS", "SAVES"})
        fs::copy(from / folder, to / folder, fs::copy_options::recursive);
    return to;
}

// A machine whose drive C: is such a copy, its file system started, and a
// screen record over a 640 x 480 buffer.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        drive = CopyGraphicsTree("c");
        platform::MachineSettings settings;
        settings.drives[2] = drive.string();
        platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
        InitFileManModule();
        screen = new ScreenRecord;
        g_ScreenRecord = screen;  // the file system's start uses its transfer buffer
        EXPECT_TRUE(g_FileManager.Init());
        g_ScreenRecord = nullptr;
        GivePage(*screen, memory, 640, 480);
    }

    void TearDown() override {
        delete screen;
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        platform::TheMachine().SetExitRoutine(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(drive, ec);
    }

    uint8_t& At(int x, int y) { return screen->DrawBase[y * screen->Pitch + x]; }
    // The pixels of a row from x, as many as asked.
    std::vector<uint8_t> Row(int x, int y, int n) {
        return std::vector<uint8_t>(&At(x, y), &At(x, y) + n);
    }

    std::filesystem::path drive;
    ScreenRecord* screen = nullptr;
    std::vector<uint8_t> memory;
};

}  // namespace testdraw
