// How the option frames show the focus, measured in the pixels the screen
// shows: each switch, choice and slider part of the flight, game, control,
// display and sound options, focused by the keys' way (its sheet's focus), against
// the frame with the focus on cancel. The focus frame stands out of what it
// covers (3:1); a label keeps its place and shape and only changes its ink,
// and both inks read on the ground (4.5:1); the check boxes' edges show on
// the ground (3:1); the sound slider's "Off" reads on the dark track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "gallery/focus.h"
#include "graphics/wrapper.h"
#include "platform/display.h"
#include "platform/vidcard.h"
#include "screens/options/soundopt.h"
#include "support/options.h"

namespace focuslook_test {

using testoptions::OptionsTest;

constexpr int16_t kControlButton = 21360, kSoundButton = 21440;
constexpr int16_t kTitleBand = 1600;   // the title and the OK and cancel plates stand above it
constexpr double kMarkContrast = 3.0, kTextContrast = 4.5;
constexpr int kWideRing = 16;   // pixels each way from which the focus ring stands inside the edge

double Luminance(uint32_t rgb) {
    double sum = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = ((rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
        sum += weight[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Box {
    int x0, y0, x1, y1;   // pixels of the screen, right and bottom exclusive
    bool OnRing(int x, int y) const { return x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1; }
};

// An element's rectangle of the sheet's window in pixels of the screen.
Box PixelBox(Sheet* sheet, int32_t x, int32_t y, int32_t w, int32_t h) {
    const Window& win = *sheet->window;
    const Window& screen = *win.screen;
    const ptrdiff_t offset = win.DrawBase - screen.DrawBase;
    const int ox = static_cast<int>((offset % screen.Pitch) / screen.BytesPerPixel);
    const int oy = static_cast<int>(offset / screen.Pitch);
    return {ox + x / win.scaleX, oy + y / win.scaleY, ox + (x + w) / win.scaleX, oy + (y + h) / win.scaleY};
}

class FocusLookTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        screen->mouseCharacter = 0;   // the pointer follows the focus: hidden, it covers nothing judged
    }
    platform::Image Shot() {
        RunFrames(3);
        return card.ScanOut();
    }

    // The keys' Down steps the focus round the frame's elements, each time
    // against the frame with the focus on cancel; those below the look's
    // line are judged.
    struct Look {
        bool labels = true;        // switches or choices with their labels
        bool inkContrast = true;   // the labels' inks against the ground
        int16_t below = kTitleBand;
        int insetX = 0;            // pixels the focus frame stands in from the sides
    };
    void CheckFrame(Sheet* frame, const Look& look) {
        UiElement* cancel = frame->current;
        ASSERT_NE(cancel, nullptr);
        const platform::Image plain = Shot();
        int checked = 0;
        for (int step = 0; step < 40; ++step) {
            Key(testfront::kDown);
            const platform::Image focused = Shot();
            UiElement* e = frame->current;
            ASSERT_EQ(FocusSheet, frame);
            if (e == cancel) break;
            if (e->y < look.below) continue;
            SCOPED_TRACE(testing::Message() << "element at " << e->x << ", " << e->y);
            Box b = PixelBox(frame, e->x, e->y, e->w, e->h);
            b.x0 += look.insetX;
            b.x1 -= look.insetX;
            // The focus ring's two lines, a pixel inside the edge of an
            // element of some size.
            const int in = b.x1 - b.x0 >= kWideRing && b.y1 - b.y0 >= kWideRing ? 1 : 0;
            const Box ring{b.x0 + in, b.y0 + in, b.x1 - in, b.y1 - in};
            // A slider's thumb, a small glyph on its track, is judged as the
            // gallery's focus walk judges a mark.
            if (look.labels) CheckMark(plain, focused, ring);
            else EXPECT_TRUE(gallery::MeasureMark(plain, focused, {b.x0, b.y0, b.x1, b.y1}).Seen());
            if (look.labels) CheckLabel(plain, focused, {ring.x0 + 1, ring.y0 + 1, ring.x1 - 1, ring.y1 - 1}, look.inkContrast);
            ++checked;
        }
        EXPECT_EQ(frame->current, cancel) << "the focus came round";
        EXPECT_GT(checked, 0);
    }

    // Every pixel of the element's edge stands out of what it covered.
    static void CheckMark(const platform::Image& plain, const platform::Image& focused, const Box& b) {
        double least = 100;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (b.OnRing(x, y)) least = std::min(least, Contrast(plain.Rgb(x, y), focused.Rgb(x, y)));
        EXPECT_GE(least, kMarkContrast);
    }

    // Inside the edge only the label's ink changes, all of it, to one ink:
    // no letter moves or wraps anew; both inks read on the ground.
    static void CheckLabel(const platform::Image& plain, const platform::Image& focused, const Box& b,
                           bool inkContrast) {
        std::map<uint32_t, int> ground;
        std::set<std::pair<uint32_t, uint32_t>> changes;
        for (int y = b.y0 + 1; y < b.y1 - 1; ++y)
            for (int x = b.x0 + 1; x < b.x1 - 1; ++x) {
                ++ground[plain.Rgb(x, y)];
                if (plain.Rgb(x, y) != focused.Rgb(x, y)) changes.insert({plain.Rgb(x, y), focused.Rgb(x, y)});
            }
        ASSERT_EQ(changes.size(), 1u) << "the label's ink and nothing else changes";
        const auto [ink, focusInk] = *changes.begin();
        for (int y = b.y0 + 1; y < b.y1 - 1; ++y)
            for (int x = b.x0 + 1; x < b.x1 - 1; ++x)
                if (plain.Rgb(x, y) == ink) {
                    ASSERT_EQ(focused.Rgb(x, y), focusInk) << x << ", " << y;
                }
        const uint32_t most =
            std::max_element(ground.begin(), ground.end(), [](auto& a, auto& c) { return a.second < c.second; })->first;
        if (!inkContrast) return;
        EXPECT_GE(Contrast(ink, most), kTextContrast);
        EXPECT_GE(Contrast(focusInk, most), kTextContrast);
    }

    // The check box's edge in the element's margin against the ground.
    static void CheckBox(const platform::Image& image, Sheet* frame, UiElement* e, int16_t boxY) {
        const Box box = PixelBox(frame, e->x + 800, e->y + boxY, uitools::kCheckBoxSize, uitools::kCheckBoxSize);
        const Box row = PixelBox(frame, e->x, e->y, e->w, e->h);
        EXPECT_GE(Contrast(image.Rgb(box.x0, box.y0 + 4), image.Rgb(row.x0 + 2, box.y0 + 4)), kMarkContrast)
            << e->x << ", " << e->y;
    }
};

TEST_F(FocusLookTest, SwitchesAndChoices) {
    DefaultsLive();
    struct Case {
        int16_t button;
        const char* name;
        bool centredBoxes;   // the control options centre the box down the toggle
    };
    for (const Case& c : {Case{testoptions::kFlightButton, "flight", false},
                          Case{testoptions::kGameButton, "game", false}, Case{kControlButton, "controls", true}}) {
        SCOPED_TRACE(c.name);
        Reset();
        OpenHub(24);
        Sheet* frame = OpenFrame(c.button);
        ASSERT_NE(frame, nullptr);
        CheckFrame(frame, {});
        const platform::Image image = Shot();
        for (UiElement* e = frame->focusList; e != nullptr; e = e->secondLink)
            if (dynamic_cast<OptionToggle*>(e) != nullptr)
                CheckBox(image, frame, e, c.centredBoxes ? (e->h - uitools::kCheckBoxSize) / 2 : 320);
    }
}

// The display options (in a flight) print their labels on a black panel;
// every element is a label, the buttons too. Their plain ink is the
// world's bright magenta, which only a flight's palettes hold: the inks
// are judged in the flight's gallery pictures.
TEST_F(FocusLookTest, DisplayOptions) {
    DefaultsLive();
    OpenHub(opthub::kFromFlight);
    Sheet* frame = OpenFrame(testoptions::kDisplayButton);
    ASSERT_NE(frame, nullptr);
    RunFrames(screen->PageCount + 1);
    CheckFrame(frame, {.labels = true, .inkContrast = false, .below = 0, .insetX = 1});
}

TEST_F(FocusLookTest, SoundSliders) {
    DefaultsLive();
    g_Settings.musicVolume = 0;   // its bar says "Off"
    screen->LoadMouseCharacters(0x660D);
    OpenHub(24);
    auto* frame = dynamic_cast<SoundOptionsFrame*>(OpenFrame(kSoundButton));
    ASSERT_NE(frame, nullptr);
    CheckFrame(frame, {.labels = false});
    // "Off" over the music slider's track.
    const platform::Image image = Shot();
    ScrollPart* page = frame->sliders[kMusicSlider].parts[3];
    ASSERT_NE(page, nullptr);
    const Box b = PixelBox(frame, page->x, page->y, page->w, page->h);
    std::map<uint32_t, int> colours;
    for (int y = b.y0 + 1; y < b.y1 - 1; ++y)
        for (int x = b.x0 + 1; x < b.x1 - 1; ++x) ++colours[image.Rgb(x, y)];
    ASSERT_GE(colours.size(), 2u) << "the word is drawn";
    std::vector<std::pair<int, uint32_t>> byCount;
    for (auto [rgb, n] : colours) byCount.push_back({n, rgb});
    std::sort(byCount.rbegin(), byCount.rend());
    const uint32_t track = byCount[0].second;
    // The track's own black middle line aside, the letters are the other
    // colour.
    int letters = 0;
    for (size_t i = 1; i < byCount.size(); ++i) {
        if (byCount[i].second == 0) continue;
        ++letters;
        EXPECT_GE(Contrast(byCount[i].second, track), kTextContrast) << std::hex << byCount[i].second;
    }
    EXPECT_GT(letters, 0);
}

}  // namespace
