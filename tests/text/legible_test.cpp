// The screen gallery's legibility checks over the text printer: a table of
// texts printed on a plain 640 x 480 page, each with the verdict the
// checks give it (passed, or the fault they name with the text).
#include "gallery/legible.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bfields/equates.h"
#include "graphics/charset.h"
#include "support/drawing.h"
#include "support/screen.h"
#include "text/textref.h"

namespace legible_test {

constexpr uint16_t kFont = 0x6602;           // 16 pixels high, 8 pixels a cell
constexpr uint16_t kBox = 0x8000;            // left, in a box, the blank halved
constexpr uint16_t kSingleLine = 0x8040;
constexpr uint8_t kBlack = 0, kWhite = 15, kGrey = 7, kDarkGrey = 8, kPaper = 16;

class LegibleTest : public testscreen::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        testdraw::GivePage(*screen, memory, 640, 480);
        screen->screen = screen;
        ASSERT_TRUE(screen->SetFont(kFont, nullptr, nullptr, nullptr));
        InitEquatesModule();
        InitTextModule();
        palette.assign(768, 0);
        Set(kWhite, 255, 255, 255);
        Set(kGrey, 128, 128, 128);
        Set(kDarkGrey, 110, 110, 110);
        Set(kPaper, 236, 220, 180);
    }
    void TearDown() override {
        DoneTextModule();
        charset::Release(charset::Font());
        screen->DrawBase = nullptr;
        ScreenTest::TearDown();
    }
    void Set(uint8_t c, uint8_t r, uint8_t g, uint8_t b) {
        palette[3 * c] = r;
        palette[3 * c + 1] = g;
        palette[3 * c + 2] = b;
    }
    // The page in one colour, then a text in another.
    void Print(uint8_t ground, uint8_t ink, const char* text, VirtualPoint at, VirtualPoint box, uint16_t style) {
        screen->Clear(ground);
        screen->SetColour(ink);
        VirtualPoint end{};
        g_TextManager->PrintString(end, *screen, at, box, style, text);
    }

    std::vector<uint8_t> memory;
    std::vector<uint8_t> palette;
};

TEST_F(LegibleTest, EachTextIsJudgedAndAFaultNamesTheText) {
    struct Case {
        const char* name;
        uint8_t ground, ink;
        const char* text;
        VirtualPoint at, box;
        uint16_t style;
        const char* fault;   // the start of the failure, or null when the text passes
    };
    const Case cases[] = {
        {"black on white", kWhite, kBlack, "Load a career", {400, 400}, {12000, 800}, kBox, nullptr},
        {"black on parchment", kPaper, kBlack, "Load a career", {400, 400}, {12000, 800}, kBox, nullptr},
        {"white on parchment", kPaper, kWhite, "Events of the flight", {400, 400}, {12000, 800}, kBox,
         "\"Events of the flight\": contrast 1.3"},
        {"grey on dark grey", kDarkGrey, kGrey, "Lower", {400, 400}, {12000, 800}, kBox, "\"Lower\": contrast 1.2"},
        {"in the colour it lies on", kPaper, kPaper, "Pilot's name", {400, 400}, {12000, 800}, kBox,
         "\"Pilot's name\": drawn in the colour it lies on"},
        {"a box lower than its font", kWhite, kBlack, "Digital Mixer", {400, 400}, {12000, 400}, kBox,
         "\"Digital Mixer\": nothing drawn: its font is taller than its box"},
        {"a box that leaves a line out", kWhite, kBlack, "the first line and the second", {400, 400}, {4000, 800},
         kBox, "\"the first line and the second\": lines left out of its box"},
        {"one line cut at its box's width", kWhite, kBlack, "Join a game on this network", {400, 400}, {4000, 800},
         kSingleLine, "\"Join a game on this network\": cut at its box's width"},
        {"letters out of a low row", kWhite, kBlack, "Pilot", {400, 400}, {4000, 240}, kSingleLine,
         "\"Pilot\": its letters stand out of its box"},
        {"past the window's edge", kWhite, kBlack, "Saint-Aubry", {24800, 400}, {0, 0}, kSingleLine,
         "\"Saint-Aubry\": cut by its window's edge"},
    };
    gallery::LegibilityWatch watch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Print(c.ground, c.ink, c.text, c.at, c.box, c.style);
        const std::vector<std::string> failed = watch.Judge(palette.data());
        if (c.fault == nullptr) {
            EXPECT_TRUE(failed.empty()) << failed.front();
            continue;
        }
        ASSERT_FALSE(failed.empty());
        EXPECT_EQ(failed.front().rfind(c.fault, 0), 0u) << failed.front();
    }
}

// A text printed where another one's letters still show overlaps it; a
// box drawn over the first covers it, and the second then stands alone.
TEST_F(LegibleTest, ATextOverAnotherOverlapsItUnlessTheOtherWasCovered) {
    // The bearing's side letter 14 pixels on from three digits 8 wide.
    gallery::LegibilityWatch watch;
    Print(kWhite, kBlack, "090", {17200, 1280}, {2400, 680}, kBox);
    VirtualPoint end{};
    g_TextManager->PrintString(end, *screen, {17760, 1280}, {1840, 680}, kBox, "R");
    std::vector<std::string> failed = watch.Judge(palette.data());
    EXPECT_NE(std::find(failed.begin(), failed.end(), "\"R\": overlaps \"090\""), failed.end());

    Print(kWhite, kBlack, "090", {17200, 1280}, {2400, 680}, kBox);
    screen->SetColour(kWhite);
    screen->FillRect(17200, 1280, 2400, 680);
    screen->SetColour(kBlack);
    g_TextManager->PrintString(end, *screen, {17760, 1280}, {1840, 680}, kBox, "R");
    failed = watch.Judge(palette.data());
    EXPECT_TRUE(failed.empty()) << failed.front();
}

}  // namespace
