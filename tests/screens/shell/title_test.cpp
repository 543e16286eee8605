// The title sheet on the demo data: its buttons and focus, Space switched
// off, the buttons hidden while the options hub is open, the hub's back,
// and the quit button ending the loop.
#include "screens/shell/title.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "screens/options/opthub.h"
#include "screens/shell/campsel.h"
#include "screens/shell/textpage.h"
#include "support/front.h"
#include "graphics/picture.h"
#include "ui/controls.h"
#include "support/files.h"
#include "support/gamecopy.h"
#include "support/golden.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

using testfront::FrontTest;

class TitleTest : public FrontTest {
protected:
    TitleSheet* Open() {
        Start(NewTitleSheet);
        RunFrames(1);
        auto* t = dynamic_cast<TitleSheet*>(TopSheet);
        EXPECT_NE(t, nullptr);
        return t;
    }
    // The button whose press is the given text's.
    static UiElement* Button(Sheet* sheet, int16_t y) {
        for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
            if (e->y == y) return e;
        return nullptr;
    }
};

TEST_F(TitleTest, SixButtonsWithTheFocusOnQuickMissions) {
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    int buttons = 0;
    for (UiElement* e = t->focusList; e != nullptr; e = e->secondLink) {
        ++buttons;
        EXPECT_EQ(e->x, title::kButtonX);
        EXPECT_EQ(e->w, title::kButtonWidth);
        EXPECT_EQ(e->h, title::kButtonHeight);
    }
    EXPECT_EQ(buttons, 6);
    EXPECT_EQ(t->current, Button(t, 1840));
    EXPECT_EQ(t->backgroundPicture, 0x650D);
    EXPECT_EQ(screen->remapBase, title::kRemapBase);
    for (uint16_t text : {1408, 1141, 1142, 1143, 1147, 1148, 637}) EXPECT_TRUE(Printed(text)) << text;
}

// Down and Tab move the focus down the screen, Up and Shift+Tab up; both
// come back round at the ends.
TEST_F(TitleTest, TheKeysMoveTheFocusTheWayTheyPoint) {
    Drop(DefaultKeyTable);
    DefaultKeyTable = new FileBlock(forms::kDefaultKeyTableFile);   // the demo's own bindings
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    constexpr uint8_t kTab = 0x0F, kShift = 0x40;
    struct Step {
        uint8_t key, modifiers;
        int16_t y;  // of the button focused after the key
    };
    const Step steps[] = {
        {testfront::kDown, 0, 3280}, {testfront::kDown, 0, 4720}, {kTab, 0, 6160}, {kTab, 0, 7600},
        {testfront::kDown, 0, 400},  {testfront::kUp, 0, 7600},   {testfront::kUp, 0, 6160},
        {kTab, kShift, 4720},        {testfront::kUp, 0, 3280},   {testfront::kUp, 0, 1840},
    };
    for (const Step& s : steps) {
        Key(s.key, kKeyPress, s.modifiers);
        RunFrames(1);
        EXPECT_EQ(t->current, Button(t, s.y)) << "after key " << int(s.key) << ", button at " << s.y;
    }
}

TEST_F(TitleTest, TheTitleLooksAsItDid) {
    Open();
    RunFrames(2);
    testgolden::Check("titlesheet");
}

TEST_F(TitleTest, SpaceDoesNothingAndEnterOpensTheHub) {
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    t->FocusElement(Button(t, 400));
    RunFrames(1);
    Key(testfront::kSpace);
    RunFrames(2);
    EXPECT_EQ(t->firstChild, nullptr);
    Key(testfront::kEnter);
    RunFrames(2);
    auto* hub = dynamic_cast<OptionsHubFrame*>(t->firstChild);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(t->result, title::kFromTitle);
    EXPECT_EQ(hub->state, &t->result);
    EXPECT_EQ(FocusSheet, hub);
}

// Over the title the options hub's buttons look three ways: the back
// button with the focus recoloured and ringed in black a pixel inside its
// rim, the display
// options (not to be had outside a flight) in the darker greyed ramp, the
// others as the picture draws them.
TEST_F(TitleTest, TheHubsFocusedGreyedAndPlainButtonsLookDifferent) {
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    t->FocusElement(Button(t, 400));
    Key(testfront::kEnter);
    RunFrames(3);
    auto* hub = dynamic_cast<OptionsHubFrame*>(t->firstChild);
    ASSERT_NE(hub, nullptr);
    const platform::Image image = platform::TheVideoCard().ScanOut();
    struct Button {
        int16_t x, y;
    };
    const Button back{23920, 8760}, sound{21440, 3000}, display{22680, 3480};
    auto corner = [&](Button b) { return image.Rgb(b.x / 40 + 1, b.y / 40 + 1); };
    auto plate = [&](Button b) { return image.Rgb(b.x / 40 + 3, b.y / 40 + 3); };
    EXPECT_EQ(corner(back), 0x000000u);
    EXPECT_NE(corner(sound), 0x000000u);
    EXPECT_NE(corner(display), 0x000000u);
    EXPECT_NE(plate(back), plate(sound));
    EXPECT_NE(plate(display), plate(sound));
    EXPECT_NE(plate(display), plate(back));
}

TEST_F(TitleTest, NoButtonIsDrawnWhileTheHubIsOpenAndBackReturns) {
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    t->FocusElement(Button(t, 400));
    Key(testfront::kEnter);
    RunFrames(3);
    ASSERT_NE(t->firstChild, nullptr);
    printed.Clear();
    t->Redraw(4, nullptr);
    RunFrames(1);
    for (uint16_t text : {1141, 1142, 1143, 1147, 1148}) EXPECT_FALSE(Printed(text)) << text;
    testgolden::Check("hubovertitle");
    // Back has the hub's first focus.
    Key(testfront::kEnter);
    RunFrames(3);
    EXPECT_EQ(t->firstChild, nullptr);
    EXPECT_EQ(FocusSheet, t);
    EXPECT_TRUE(Printed(1141));
}

TEST_F(TitleTest, TheCampaignAndTextPageButtonsOpenTheirSheets) {
    for (int16_t y : {3280, 6160}) {
        SCOPED_TRACE(y);
        ClearTree();
        TitleSheet* t = Open();
        ASSERT_NE(t, nullptr);
        t->FocusElement(Button(t, y));
        Key(testfront::kEnter);
        RunFrames(2);
        if (y == 3280) EXPECT_NE(dynamic_cast<CampaignSelectSheet*>(TopSheet), nullptr);
        else EXPECT_NE(dynamic_cast<TextPageSheet*>(TopSheet), nullptr);
    }
}

// On a private copy of the installed game, where the settings are written.
class TitleCopyTest : public testscreen::OnGameCopy<TitleTest> {
protected:
    TitleCopyTest() : OnGameCopy("brvtitle-") {}
};

TEST_F(TitleCopyTest, QuitWritesTheSettingsAndEndsTheLoop) {
    ASSERT_FALSE(testfiles::fs::exists(SettingsFile()));
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    g_Settings.musicVolume = 17;
    t->FocusElement(Button(t, 7600));
    Key(testfront::kEnter);
    EXPECT_FALSE(RunFrames(2));
    EXPECT_EQ(TopSheet, nullptr);
    ASSERT_TRUE(testfiles::fs::exists(SettingsFile()));
    EXPECT_EQ(testfiles::fs::file_size(SettingsFile()), 1273u);
}

// Quit with the player's SAVES folder gone: the folder is made again and
// the settings written there, as the screen-picture key makes its folder.
TEST_F(TitleCopyTest, QuitMakesTheSavesFolderWhenItHasGone) {
    testfiles::fs::remove_all(SettingsFile().parent_path());
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    t->FocusElement(Button(t, 7600));
    Key(testfront::kEnter);
    EXPECT_FALSE(RunFrames(2));
    EXPECT_EQ(TopSheet, nullptr);  // no box: the settings were written
    ASSERT_TRUE(testfiles::fs::is_regular_file(SettingsFile()));
    EXPECT_EQ(testfiles::fs::file_size(SettingsFile()), 1273u);
}

// Quit on a drive that cannot take the settings (full, or write-protected):
// the old file stays whole, a box says so before the game ends, and its OK
// ends the loop.
TEST_F(TitleCopyTest, AFailedWriteIsToldKeepsTheOldFileAndThenEnds) {
    using Path = testfiles::fs::path;
    struct Case {
        const char* name;
        void (*arrange)(const Path& settings);
        void (*undo)(const Path& settings);
        const char* told;
    };
    const char* const full =
        "settings.cfg could not be saved. The disk may be full or write-protected. The game ends when this box "
        "closes.";
    const Case cases[] = {
        {"full drive", [](const Path&) { platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 100); },
         [](const Path&) { platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1u << 30); }, full},
        {"write-protected", [](const Path&) { platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES", true); },
         [](const Path&) { platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES", false); }, full},
        {"a pipe of its name",
         [](const Path& settings) {
             testfiles::fs::remove(settings);
             ::mkfifo(settings.c_str(), 0644);
         },
         [](const Path& settings) {
             testfiles::fs::remove(settings);
             testfiles::WriteBytes(settings, std::string(1273, 'x'));
         },
         "settings.cfg could not be saved: something that is not a file (a pipe or a device) stands where the file "
         "goes. The game ends when this box closes."},
    };
    const std::string old(1273, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTree();
        testfiles::WriteBytes(SettingsFile(), old);
        TitleSheet* t = Open();
        ASSERT_NE(t, nullptr);
        c.arrange(SettingsFile());
        t->FocusElement(Button(t, 7600));
        printed.Clear();
        Key(testfront::kEnter);
        EXPECT_TRUE(RunFrames(2));
        c.undo(SettingsFile());
        EXPECT_EQ(testfiles::ReadBytes(SettingsFile()), old);
        ASSERT_NE(dynamic_cast<MessageBox*>(TopSheet), nullptr);
        const std::vector<std::string> texts = printed.Strings();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.told), texts.end());
        Key(testfront::kEnter);  // the box's OK
        EXPECT_FALSE(RunFrames(2));
        EXPECT_EQ(TopSheet, nullptr);
    }
}

// The screen-picture key on a full drive: nothing written, a box says so
// over the title, and its OK gives the title back; the game goes on.
TEST_F(TitleCopyTest, APictureThatCannotBeWrittenIsToldInABox) {
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    ScreenshotCounter() = 0;
    platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 100);
    printed.Clear();
    CommandScreenShot(t, 0);
    EXPECT_TRUE(RunFrames(2));
    platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1u << 30);
    EXPECT_FALSE(testfiles::fs::exists(copy / "SAVES" / "SHOTS" / "SHOT00.LBM"));
    auto* box = dynamic_cast<MessageBox*>(t->firstChild);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(FocusSheet, box);
    const std::vector<std::string> texts = printed.Strings();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "SHOT00.LBM could not be saved. The disk may be full or write-protected."),
              texts.end());
    Key(testfront::kEnter);  // the box's OK
    EXPECT_TRUE(RunFrames(2));
    EXPECT_EQ(TopSheet, t);
    EXPECT_EQ(t->firstChild, nullptr);
    ScreenshotCounter() = 0;
}

TEST_F(TitleCopyTest, OnlyTheFirstTitleLoadsTheSettings) {
    Start(NewFirstTitleSheet);
    ASSERT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_Settings.musicVolume, 64);  // the defaults: no settings file yet
    g_Settings.musicVolume = 5;
    TopSheet->SwitchRoot(NewTitleSheet);
    RunFrames(2);
    ASSERT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_Settings.musicVolume, 5);
}

}  // namespace
