// The title sheet on the demo data: its buttons and focus, Space switched
// off, the buttons hidden while the options hub is open, the hub's back,
// and the quit button ending the loop.
#include "screens/shell/title.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "screens/options/opthub.h"
#include "screens/shell/campsel.h"
#include "screens/shell/textpage.h"
#include "support/front.h"
#include "support/files.h"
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
class TitleCopyTest : public TitleTest {
protected:
    TitleCopyTest() {
        copy = testfiles::fs::temp_directory_path() / ("brvtitle-" + std::to_string(::getpid()));
        testfiles::fs::remove_all(copy);
        testfiles::fs::copy(BRV_BINARY_DIR "/demo/game", copy, testfiles::fs::copy_options::recursive);
        copyText = copy.string();
        driveC = copyText.c_str();
    }
    ~TitleCopyTest() override { testfiles::fs::remove_all(copy); }
    // The settings file, whatever the case of its name on the host.
    testfiles::fs::path SettingsFile() const {
        for (const auto& entry : testfiles::fs::directory_iterator(copy / "SAVES")) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "settings.cfg") return entry.path();
        }
        return copy / "SAVES" / "settings.cfg";
    }
    testfiles::fs::path copy;
    std::string copyText;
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

TEST_F(TitleCopyTest, AFailedWriteKeepsTheOldFileAndStillEnds) {
    const std::string old(1273, 'x');
    testfiles::WriteBytes(SettingsFile(), old);
    TitleSheet* t = Open();
    ASSERT_NE(t, nullptr);
    // Drive C: fills up after 100 bytes.
    platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 100);
    t->FocusElement(Button(t, 7600));
    Key(testfront::kEnter);
    EXPECT_FALSE(RunFrames(2));
    platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1u << 30);
    EXPECT_EQ(testfiles::ReadBytes(SettingsFile()), old);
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
