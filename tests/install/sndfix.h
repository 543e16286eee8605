// Test support for the sound configuration's sheets: the sheet harness on a
// fresh copy of the demo's installed game (drive C:), the file manager and
// the text system over it, the sound kit started with a recording sink,
// and the usual key-to-character table loaded from the copy.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/fileman.h"
#include "install/drvcat.h"
#include "install/keywalk.h"
#include "install/sndcfg.h"
#include "platform/dos.h"
#include "platform/soundout.h"
#include "platform/soundkit.h"
#include "support/files.h"
#include "support/sheets.h"
#include "text/textref.h"

namespace testsound {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

class SoundSheetTest : public testsheets::SheetTest {
protected:
    SoundSheetTest() {
        game_ = fs::temp_directory_path() / ("brvsound-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(game_);
        fs::copy(fs::path(BRV_BINARY_DIR) / "demo" / "game", game_, fs::copy_options::recursive);
    }
    void SetUp() override {
        SheetTest::SetUp();
        // The sheets write DIG.INI and MDI.INI: drive C: becomes the copy,
        // the file manager started again over it.
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        // The machine reads its drive table at each access; the screen's
        // fixture gives no other way to name drive C:'s folder.
        const_cast<platform::MachineSettings&>(platform::TheMachine().Settings()).drives[2] = game_.string();
        InitFileManModule();
        ASSERT_TRUE(g_FileManager.Init());
        InitTextModule();
        ResetInstallExitStatus();
        // The manual settings sheet swaps the key-to-character table for
        // files of the data set: the harness's own table makes way.
        Drop(KeyCharTable);
        KeyCharTable = new FileBlock(forms::kKeyCharTableFile);
        platform::SetSoundSink(&sink);
        AIL_startup();
    }
    void TearDown() override {
        ClearTree();
        AIL_shutdown();
        platform::SetSoundSink(nullptr);
        delete KeyCharTable;
        KeyCharTable = nullptr;
        DoneTextModule();
        ReleaseDriverModel();
        SheetTest::TearDown();
        std::error_code ec;
        fs::remove_all(game_, ec);
    }

    fs::path Config() const { return game_ / "SYSTEM" / "SOUNDCFG"; }
    std::string Dig() const { return fs::exists(Config() / "DIG.INI") ? ReadBytes(Config() / "DIG.INI") : "<none>"; }
    std::string Mdi() const { return fs::exists(Config() / "MDI.INI") ? ReadBytes(Config() / "MDI.INI") : "<none>"; }
    void RemoveFiles(const std::string& extension) {
        for (const auto& e : fs::directory_iterator(Config()))
            if (e.path().extension() == extension) fs::remove(e.path());
    }

    void Open() {
        PendingRootFactory = NewSoundConfig;
        RunFrames(2);
    }
    // The sheet with the input.
    static Sheet* Top() {
        Sheet* s = TopSheet;
        while (s != nullptr && s->firstChild != nullptr) s = s->firstChild;
        return s;
    }
    // The element of a sheet at a position, null when there is none.
    static UiElement* At(Sheet* sheet, int16_t x, int16_t y) {
        for (UiElement* e = sheet->drawnList; e != nullptr; e = e->firstLink)
            if (e->x == x && e->y == y) return e;
        return nullptr;
    }
    void Press(Sheet* sheet, UiElement* e, int frames = 2) {
        ASSERT_NE(e, nullptr);
        e->Press(sheet, e);
        RunFrames(frames);
    }
    void PressOk() { Press(Top(), At(Top(), 23840, 14920)); }
    void PressCancel() { Press(Top(), At(Top(), 23760, 17360)); }
    bool Printed(const std::string& text) const {
        std::vector<std::string> s = printed.Strings();
        return std::find(s.begin(), s.end(), text) != s.end();
    }
    bool PrintedRef(uint16_t ref) const {
        return std::any_of(printed.texts.begin(), printed.texts.end(), [ref](const PrintedText& t) { return t.ref == ref; });
    }

    // Tab round the sheet with the input: each stop once, each showing its
    // focus; the stops' places in the order Tab reached them.
    std::vector<std::pair<int, int>> WalkTheStops(const std::string& what) {
        return ExpectEveryStopShowsItsFocus(
            what,
            [this] {
                Key(keywalk::kTab);
                RunFrames(2);
            },
            [this] { RunFrames(1); }, [](Sheet* s, UiElement* e) { return PixelsOf(s, e); }, [this]() -> const platform::Image& { return card.ScanOut(); });
    }

    fs::path game_;
    platform::RecordingSink sink;
    static inline int counter_ = 0;
};

// The catalogue entry of a name.
inline DriverEntry* EntryNamed(const char* name) {
    for (DriverEntry* e = g_DriverModel.entries; e != nullptr; e = e->next)
        if (std::strcmp(e->name, name) == 0) return e;
    return nullptr;
}

}  // namespace testsound
