// The display options frame and its resolution pop-ups, opened through the
// options hub as the flight opens it (state 25): the detail and fill
// choices on the live record and their labels, accept and cancel against
// the record and the display, the list's rows by the display hardware's
// widths, the confirmation's answers and countdown, and the display modes
// the frame leaves and enters on cards of several kinds.
#include "screens/options/dispopts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "3d/3dcode.h"
#include "hardware/hardinit.h"
#include "screens/options/respopup.h"
#include "support/golden.h"
#include "support/options.h"

namespace dispopts_test {

using testoptions::Bytes;
using testoptions::OptionsTest;

constexpr int16_t kResolutionX = 400, kResolutionY = 1200;
constexpr int16_t kFillY = 2000;
constexpr int16_t kAcceptX = 0, kCancelX = 3200, kButtonY = 7200;
// The display methods.
constexpr int kBanked = 2, kFlip = 3, kSolo = 4, kPlanar = 5, kChunky = 6;

class DisplayOptionsTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        DefaultsLive();
    }
    // A card of this kind, the display opened for the request.
    void StartDisplay(const platform::VideoConfig& config, VideoMode request) {
        screen->CloseMode();
        card.Configure(config);
        ASSERT_TRUE(screen->Initialise(request));
    }
    DisplayOptionsFrame* Open() {
        if (hub == nullptr) OpenHub(opthub::kFromFlight);
        auto* f = dynamic_cast<DisplayOptionsFrame*>(OpenFrame(testoptions::kDisplayButton));
        EXPECT_NE(f, nullptr);
        // The frame marks the top sheet for drawing on every page: the frame
        // is reached once that has run out.
        RunFrames(screen->PageCount + 1);
        return f;
    }
    ResolutionListPopup* OpenList(DisplayOptionsFrame* f) {
        Press(f, kResolutionX, kResolutionY);
        return dynamic_cast<ResolutionListPopup*>(f->firstChild);
    }
    // The list's rows: their widths by y.
    static std::vector<std::pair<int16_t, int16_t>> Rows(ResolutionListPopup* list) {
        std::vector<std::pair<int16_t, int16_t>> rows;
        for (UiElement* e = list->drawnList; e != nullptr; e = e->firstLink)
            if (auto* t = dynamic_cast<OptionToggle*>(e)) rows.push_back({e->y, list->widths[t->number]});
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static UiElement* BackOf(ResolutionListPopup* list) {
        for (UiElement* e = list->drawnList; e != nullptr; e = e->firstLink)
            if (auto* t = dynamic_cast<TextElement*>(e); t != nullptr && t->text == respopup::kBackText) return e;
        return nullptr;
    }
    void PressRow(ResolutionListPopup* list, int16_t width) {
        for (UiElement* e = list->focusList; e != nullptr; e = e->secondLink)
            if (auto* t = dynamic_cast<OptionToggle*>(e); t != nullptr && list->widths[t->number] == width) {
                list->FocusElement(e);
                Key(testfront::kEnter);
                RunFrames(2);
                return;
            }
        ADD_FAILURE() << "no row of " << width;
    }
};

TEST_F(DisplayOptionsTest, DetailAndFillChangeTheLiveRecord) {
    g_Settings.detailSetC = 0xB0;   // bits 4, 5 and 7 set, the offered ones clear
    DisplayOptionsFrame* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->current->x, kCancelX);   // cancel holds the focus
    EXPECT_EQ(f->current->y, kButtonY);
    EXPECT_EQ(g_FrameRenderer.paletteMinute, FrameRenderer::kFixedNext);
    const char* words[8] = {"Ground detail", "Clouds", "Trees", "Buildings", nullptr, nullptr, "Smoke", nullptr};
    for (int bit : {0, 1, 2, 3, 6}) {
        SCOPED_TRACE(bit);
        EXPECT_TRUE(PrintedString(std::string(words[bit]) + ": off"));
        printed.Clear();
        PressToggle(f, bit);
        EXPECT_EQ(g_Settings.detailSetC, 0xB0 | 1 << bit);
        EXPECT_TRUE(PrintedString(std::string(words[bit]) + ": on"));
        PressToggle(f, bit);
        EXPECT_EQ(g_Settings.detailSetC, 0xB0);
    }
    const char* fills[] = {"Fill: flat", "Fill: shaded", "Fill: textured"};
    for (int expected : {2, 0, 1}) {
        printed.Clear();
        Press(f, 0, kFillY);
        EXPECT_EQ(g_Settings.shadingLevel, expected);
        EXPECT_TRUE(PrintedString(fills[expected]));
    }
    EXPECT_EQ(g_SettingsWork.detailSetC, 0xB0);   // the working copy is the way back
}

TEST_F(DisplayOptionsTest, TheWidthIsLabelledBySign) {
    struct Case {
        int16_t width;
        const char* label;
    };
    const Case cases[] = {{-640, "Screen: 640 x 480"}, {640, "Screen: 640 wide"}};
    for (const Case& c : cases) {
        g_Settings.flightScreenWidth = c.width;
        printed.Clear();
        Open();
        EXPECT_TRUE(PrintedString(c.label)) << c.width;
        Reset();
    }
}

TEST_F(DisplayOptionsTest, CancelPutsTheRecordBackAsBeforeTheButton) {
    const Bytes before = LiveBytes();
    DisplayOptionsFrame* f = Open();
    // The hub cleared the ground-contact and collision bits for the frame.
    EXPECT_EQ(g_Settings.optionSetA & 0x80, 0);
    EXPECT_EQ(g_Settings.optionSetB & 0x02, 0);
    PressToggle(f, 3);
    Press(f, 0, kFillY);
    Press(f, kCancelX, kButtonY);
    EXPECT_EQ(hub->firstChild, nullptr);
    EXPECT_EQ(LiveBytes(), before);
    // The next opening shows the record again.
    printed.Clear();
    Open();
    EXPECT_TRUE(PrintedString("Buildings: on"));
    EXPECT_TRUE(PrintedString("Fill: shaded"));
}

TEST_F(DisplayOptionsTest, AcceptKeepsTheDisplayChoicesAndPutsTheOptionBitsBack) {
    const Bytes before = LiveBytes();
    DisplayOptionsFrame* f = Open();
    PressToggle(f, 0);
    Press(f, 0, kFillY);
    ResolutionListPopup* list = OpenList(f);
    ASSERT_NE(list, nullptr);
    PressRow(list, 800);
    ASSERT_NE(dynamic_cast<ResolutionConfirmPopup*>(f->firstChild), nullptr);
    Press(f->firstChild, 0, kButtonY);   // keep
    EXPECT_EQ(f->firstChild, nullptr);
    g_SettingsWork.musicVolume = 1;   // only the two option sets come back
    Press(f, kAcceptX, kButtonY);
    EXPECT_EQ(hub->firstChild, nullptr);
    EXPECT_EQ(g_Settings.optionSetA, g_SettingsWork.optionSetA);
    EXPECT_EQ(g_Settings.optionSetB, g_SettingsWork.optionSetB);
    EXPECT_EQ(g_Settings.detailSetC, 0x7F);
    EXPECT_EQ(g_Settings.shadingLevel, 2);
    EXPECT_EQ(g_Settings.flightScreenWidth, 800);
    EXPECT_EQ(g_Settings.musicVolume, 64);
    EXPECT_EQ(screen->Width, 640);   // the menus at 640
    Bytes after = LiveBytes();
    // Apart from the detail flags, the fill level and the width, as before.
    for (int i : {36, 42, 43, 56, 57}) after[i] = before[i];
    EXPECT_EQ(after, before);
}

// --- The pop-ups ------------------------------------------------------------------------

TEST_F(DisplayOptionsTest, TheListHasARowPerWidthAndBackAfterTheLast) {
    struct Case {
        const char* what;
        bool vesa;
        std::vector<int16_t> widths;
    };
    const Case cases[] = {
        {"default card", true, {-640, 640, -800, 800, -1024, 1024, -1280, 1280, -320, 320}},
        {"no VESA BIOS", false, {-320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::VideoConfig config;
        config.vesa = c.vesa;
        StartDisplay(config, c.vesa ? VideoMode{640, 480, 8} : VideoMode{320, 240, 8});
        // The list alone on the screen: the rows as built, before any drawing.
        uint8_t result = 0;
        auto* list = static_cast<ResolutionListPopup*>(
            NewResolutionListPopup({0, 0}, dispopts::kSize, root->window, &result));
        std::vector<std::pair<int16_t, int16_t>> rows = Rows(list);
        EXPECT_EQ(rows.size(), c.widths.size());
        for (size_t r = 0; r < rows.size() && r < c.widths.size(); ++r) {
            EXPECT_EQ(rows[r].first, 400 + 720 * static_cast<int>(r));
            EXPECT_EQ(rows[r].second, c.widths[r]);
        }
        UiElement* back = BackOf(list);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->y, 400 + 720 * static_cast<int>(rows.size()));
        EXPECT_EQ(list->current, back);   // back holds the focus
        delete list;
    }
}

TEST_F(DisplayOptionsTest, RowCaptionsBySign) {
    DisplayOptionsFrame* f = Open();
    printed.Clear();
    OpenList(f);
    // Each says how the mode is drawn, so that two rows of one size differ.
    for (const char* s : {"640 wide, linear", "640 x 480, banked", "800 x 600, banked", "1280 wide, linear", "320 x 240, banked"})
        EXPECT_TRUE(PrintedString(s)) << s;
}

TEST_F(DisplayOptionsTest, TheWidthInForceChangesNoModeYetAsksForConfirmation) {
    DisplayOptionsFrame* f = Open();
    const int method = screen->DisplayMethod;
    const int16_t width = screen->Width;
    PressRow(OpenList(f), -640);
    EXPECT_EQ(f->popupResult, kPopupChosen);
    EXPECT_NE(dynamic_cast<ResolutionConfirmPopup*>(f->firstChild), nullptr);
    EXPECT_EQ(screen->DisplayMethod, method);
    EXPECT_EQ(screen->Width, width);
}

// The question stands for 15 seconds (500 frames of 3 ticks) before the
// old width comes back: time to read it in the new size and answer it.
TEST_F(DisplayOptionsTest, WithoutAnAnswerTheConfirmationRevertsAfter15Seconds) {
    DisplayOptionsFrame* f = Open();
    PressRow(OpenList(f), 800);
    EXPECT_EQ(screen->Width, 800);
    EXPECT_EQ(g_Settings.flightScreenWidth, 800);
    auto* confirm = dynamic_cast<ResolutionConfirmPopup*>(f->firstChild);
    ASSERT_NE(confirm, nullptr);
    // Frames in which it drew (its countdown fell, two draws a frame) until
    // it answered, from the frame it came in.
    int drawn = (respopup::kCountdown - confirm->countdown) / 2;
    for (int n = 0; n < 1000 && f->popupResult != kPopupRevert; ++n) {
        const int32_t before = confirm->countdown;
        RunFrames(1);
        // The answering frame may have destroyed it already.
        if (f->popupResult == kPopupRevert || confirm->countdown < before) ++drawn;
    }
    EXPECT_EQ(drawn, 501);
    RunFrames(1);
    EXPECT_EQ(f->popupResult, kPopupRevert);
    EXPECT_EQ(screen->Width, 640);
    EXPECT_EQ(screen->DisplayMethod, kBanked);   // the saved -640
    EXPECT_EQ(g_Settings.flightScreenWidth, -640);
    EXPECT_EQ(f->OnChildClosed, nullptr);
}

TEST_F(DisplayOptionsTest, KeepAndBackAnswer) {
    DisplayOptionsFrame* f = Open();
    PressRow(OpenList(f), 1024);
    Press(f->firstChild, 0, kButtonY);   // keep
    EXPECT_EQ(f->popupResult, kPopupKeep);
    EXPECT_EQ(f->firstChild, nullptr);
    EXPECT_EQ(screen->Width, 1024);
    EXPECT_EQ(g_Settings.flightScreenWidth, 1024);
    EXPECT_EQ(f->OnChildClosed, nullptr);

    ResolutionListPopup* list = OpenList(f);
    ASSERT_NE(list, nullptr);
    Press(list, 400, BackOf(list)->y);
    EXPECT_EQ(f->popupResult, kPopupRevert);
    EXPECT_EQ(f->firstChild, nullptr);
    EXPECT_EQ(screen->Width, 1024);
    EXPECT_EQ(g_Settings.flightScreenWidth, 1024);
}

// --- Display modes ------------------------------------------------------------------------

TEST_F(DisplayOptionsTest, DisplayModesByCardRequestAndStoredWidth) {
    platform::VideoConfig standard;
    platform::VideoConfig noVga320;   // the 320 modes left to the VGA
    noVga320.modes.clear();
    for (const platform::VesaMode& m : platform::VideoConfig::DefaultModes())
        if (m.width != 320) noVga320.modes.push_back(m);
    platform::VideoConfig small;      // two 640 screens do not fit: banked only
    small.memoryBytes = 512u << 10;
    enum Action { kAccept, kCancel, kChoose800ThenCancel, kChooseMinus320ThenKeepThenCancel };
    struct Case {
        const char* what;
        platform::VideoConfig config;
        VideoMode start;
        int16_t stored;
        Action action;
        int openMethod, openWidth;
        int endMethod, endWidth;
        int16_t endStored;
    };
    const Case cases[] = {
        {"640: no change", standard, {640, 480, 8}, 640, kAccept, kFlip, 640, kFlip, 640, 640},
        {"-640: no change", standard, {-640, 480, 8}, -640, kAccept, kBanked, 640, kBanked, 640, -640},
        {"800 opens at 800, accept", standard, {640, 480, 8}, 800, kAccept, kFlip, 800, kFlip, 640, 800},
        {"800 opens at 800, cancel", standard, {640, 480, 8}, 800, kCancel, kFlip, 800, kFlip, 640, 800},
        {"-640 after trying 800", standard, {-640, 480, 8}, -640, kChoose800ThenCancel, kBanked, 640, kBanked, 640,
         -640},
        {"leaving the single-buffer library", standard, {640, 480, -8}, 800, kAccept, kFlip, 800, kFlip, 640, 800},
        {"the single-buffer library kept at 640", standard, {640, 480, -8}, 640, kAccept,
         kSolo, 640, kSolo, 640, 640},
        {"little video memory: banked only", small, {640, 480, 8}, 800, kCancel, kBanked, 800, kBanked, 640, 800},
        {"leaving the 320 x 200 library", noVga320, {320, 200, -8}, 800, kCancel, kFlip, 800, kFlip, 640, 800},
        {"entering the 320 x 240 library", noVga320, {-640, 480, 8}, -640, kChooseMinus320ThenKeepThenCancel, kBanked,
         640, kBanked, 640, -640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartDisplay(c.config, c.start);
        if (c.start.width == 320) {
            EXPECT_EQ(screen->DisplayMethod, kChunky);
        }
        DefaultsLive();
        g_Settings.flightScreenWidth = c.stored;
        DisplayOptionsFrame* f = Open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(screen->DisplayMethod, c.openMethod);
        EXPECT_EQ(screen->Width, c.openWidth);
        EXPECT_EQ(screen->Height, c.openWidth * 3 / 4);
        // The hub's and the frame's windows follow the screen.
        EXPECT_EQ(hub->own.scaleX, screen->scaleX);
        EXPECT_EQ(f->own.Width, 6400 / screen->scaleX);
        switch (c.action) {
        case kAccept:
            Press(f, kAcceptX, kButtonY);
            break;
        case kCancel:
            Press(f, kCancelX, kButtonY);
            break;
        case kChoose800ThenCancel:
            PressRow(OpenList(f), 800);
            EXPECT_EQ(screen->Width, 800);
            Press(f->firstChild, 0, kButtonY);
            Press(f, kCancelX, kButtonY);
            break;
        case kChooseMinus320ThenKeepThenCancel:
            PressRow(OpenList(f), -320);
            EXPECT_EQ(screen->DisplayMethod, kPlanar);
            EXPECT_EQ(screen->Width, 320);
            EXPECT_EQ(f->own.Width, 6400 / screen->scaleX);
            Press(f->firstChild, 0, kButtonY);
            Press(f, kCancelX, kButtonY);
            break;
        }
        EXPECT_EQ(hub->firstChild, nullptr);
        EXPECT_EQ(screen->DisplayMethod, c.endMethod);
        EXPECT_EQ(screen->Width, c.endWidth);
        EXPECT_EQ(hub->own.Width, c.endWidth);
        EXPECT_EQ(g_Settings.flightScreenWidth, c.endStored);
        Reset();
    }
}

// --- Golden images ------------------------------------------------------------------------

TEST_F(DisplayOptionsTest, Golden) {
    DisplayOptionsFrame* f = Open();
    testgolden::Check("dispopts_hub");
    OpenList(f);
    RunFrames(1);
    testgolden::Check("reslist");
    PressRow(dynamic_cast<ResolutionListPopup*>(f->firstChild), 800);
    testgolden::Check("resconfirm_800");
    Press(f->firstChild, 0, kButtonY);
    RunFrames(1);
    testgolden::Check("dispopts_800");
}

}  // namespace
