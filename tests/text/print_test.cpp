// Text layout and printing: line breaking, placement, escapes, tab stops,
// the style word, the text-left-out marker, the print log and the
// printer's fatal reports, drawn into a plain 640 x 480 page (40 units a
// pixel) in the demo's start-up font over the demo's own texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bfields/equates.h"
#include "graphics/charset.h"
#include "support/drawing.h"
#include "support/printlog.h"
#include "support/screen.h"
#include "text/textref.h"

namespace print_test {

constexpr uint16_t kFont = 0x6602;
constexpr uint16_t kLeft = 0x00;
constexpr uint16_t kCentred = 0x10;
constexpr uint16_t kRight = 0x20;
constexpr uint16_t kJustified = 0x30;
constexpr uint16_t kSingle = 0x40;
constexpr uint8_t kInk = 15;

class PrintTest : public testscreen::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        testdraw::GivePage(*screen, memory, 640, 480);
        ASSERT_TRUE(screen->SetFont(kFont, nullptr, &baseline, &height));
        screen->SetColour(kInk);
        InitEquatesModule();
        InitTextModule();
    }
    void TearDown() override {
        DoneTextModule();
        charset::Release(charset::Font());
        screen->DrawBase = nullptr;
        ScreenTest::TearDown();
    }

    static TextManager& Texts() { return *g_TextManager; }

    // The width of a text without escapes, as the breaker measures it.
    int32_t W(const std::string& s) const {
        int32_t w = 0;
        for (char c : s) w += screen->CharWidth(static_cast<unsigned char>(c));
        return w;
    }

    VirtualPoint Str(const std::string& s, VirtualPoint position, VirtualPoint box, uint16_t style) {
        VirtualPoint end{};
        return Texts().PrintString(end, *screen, position, box, style, s.c_str());
    }
    // Prints a new dynamic text through the print call of the screens.
    VirtualPoint Ref(const std::string& s, VirtualPoint position, VirtualPoint box, uint16_t style) {
        VirtualPoint end{};
        return Texts().Print(end, *screen, position, box, style, Texts().StringText(s.c_str()));
    }

    void Clear() {
        screen->Clear(0);
        screen->SetColour(kInk);
    }
    // The inked pixels of the page, row by row.
    std::vector<uint8_t> Page() const {
        return std::vector<uint8_t>(screen->DrawBase, screen->DrawBase + 640 * 480);
    }
    // The columns, rows from y0 to y1, that hold ink: the leftmost and the
    // rightmost (-1, -1 when none).
    std::pair<int, int> InkColumns(int y0, int y1) const {
        int lo = -1, hi = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 640; ++x)
                if (screen->DrawBase[y * 640 + x] == kInk) {
                    if (lo < 0 || x < lo) lo = x;
                    hi = std::max(hi, x);
                }
        return {lo, hi};
    }

    template <typename F>
    void ExpectLine(int line, F&& body) {
        FatalExit e = ExpectFatal(body);
        EXPECT_EQ(e.location, "C:text\\textref.cpp");
        EXPECT_EQ(e.line, line);
    }

    std::vector<uint8_t> memory;
    int32_t baseline = 0;
    int32_t height = 0;
};

// --- Line breaking -------------------------------------------------------------------------

TEST_F(PrintTest, BreakLinesRecords) {
    struct Line {
        int32_t width;
        int32_t characters;
        int32_t words;
        int startAt;
    };
    struct Case {
        const char* name;
        std::string text;
        int32_t box;
        std::vector<Line> lines;
    };
    const int32_t space = screen->CharWidth(' ');
    const std::vector<Case> cases = {
        // Only a line ended by a forced break has its word count complemented.
        {"breaks at the last blank", "aaa bbb ccc", W("aaa bbb") + space, {{W("aaa bbb"), 7, 2, 0}, {W("ccc"), 3, 1, 8}}},
        {"a forced break even when the text fits", "ab\\ncd", 25600, {{W("ab"), 2, ~1, 0}, {W("cd"), 2, 1, 4}}},
        {"a forced break after two words", "a b\\nc d", 25600, {{W("ab") + space, 3, ~2, 0}, {W("cd") + space, 3, 2, 5}}},
        {"a non-breaking space is no break", "a\\sb c", W("ab") + space, {{W("ab") + space, 4, 1, 0}, {W("c"), 1, 1, 5}}},
        {"an escaped blank is no break either", "a\\ b", W("ab") + space, {{W("ab") + space, 4, 1, 0}}},
        {"a tab goes to the next stop", "a\\tb", 25600, {{800 + W("b"), 4, 1, 0}}},
        {"an escape before another character is a glyph", "a\\xb", 25600, {{W("a\\xb"), 4, 1, 0}}},
        {"two escapes are one glyph: an escaped path", "C:\\\\BRV", 25600, {{W("C:\\BRV"), 7, 1, 0}}},
        {"the empty text is one empty line", "", 800, {{0, 0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLine records[8];
        int n = Texts().BreakLines(records, 8, *screen, c.text.c_str(), c.box, space, 0, kEscapeCharacter);
        ASSERT_EQ(n, static_cast<int>(c.lines.size()));
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].width, c.lines[i].width);
            EXPECT_EQ(records[i].characters, c.lines[i].characters);
            EXPECT_EQ(records[i].words, c.lines[i].words);
            EXPECT_EQ(records[i].start, c.text.c_str() + c.lines[i].startAt);
        }
    }
}

TEST_F(PrintTest, BreakLinesNeverWritesMoreRecordsThanItHas) {
    const std::string text = "a\\nb\\nc\\nd\\ne";
    TextLine records[4];
    for (TextLine& r : records) r.width = -7;
    EXPECT_EQ(Texts().BreakLines(records, 2, *screen, text.c_str(), 25600, 0, 0, kEscapeCharacter), 5);
    EXPECT_EQ(records[1].start, text.c_str() + 3);
    EXPECT_EQ(records[2].width, -7);
    EXPECT_EQ(records[3].width, -7);
    // A text of more lines than the printer's records, in a box that
    // would hold them all: what it could not record is left out.
    std::string many;
    for (int i = 0; i < 3 * kMostLines; ++i) many += "x\\n";
    VirtualPoint end = Str(many, {0, 0}, {25600, 1000000}, kLeft);
    EXPECT_EQ(end.x, kTextLeftOut);
    EXPECT_EQ(end.y, (kMostLines - 1) * height);
}

TEST_F(PrintTest, AWordWiderThanItsBoxStopsWhateverTheStyle) {
    const std::string word = "Unserviceable";
    for (uint16_t style : {kLeft, kCentred, kRight, kJustified, static_cast<uint16_t>(kSingle | kRight),
                           static_cast<uint16_t>(0x0001), static_cast<uint16_t>(0x4000)}) {
        SCOPED_TRACE(style);
        ExpectLine(976, [&] { Str("in " + word + " order", {0, 0}, {W(word) / 2, 4000}, style); });
    }
    // A single line of zero width is broken at the whole screen's width.
    std::string huge(25600 / screen->CharWidth('M') + 1, 'M');
    ExpectLine(976, [&] { Str(huge, {0, 0}, {0, 0}, kSingle); });
}

// --- Placement --------------------------------------------------------------------------------

TEST_F(PrintTest, ForcedBreakStartsANewLine) {
    VirtualPoint end = Ref("Yes\\nNo", {800, 1200}, {20000, 8000}, kLeft);
    EXPECT_EQ(end.x, 800 + W("No"));
    EXPECT_EQ(end.y, 1200 + height);
    auto first = InkColumns(30, 30 + height / 40);
    auto second = InkColumns(30 + height / 40, 30 + 2 * height / 40);
    EXPECT_EQ(first.first, 20);
    EXPECT_EQ(second.first, 20);
}

TEST_F(PrintTest, PlacementOfALine) {
    const std::string text = "Sopwith Camel";
    const VirtualPoint at{2000, 2000};
    const VirtualPoint box{16000, 4000};
    const int32_t w = W(text) + screen->CharWidth(' ') - W(" ");  // one blank at the style's width
    struct Case {
        uint16_t style;
        int32_t endX;
    } cases[] = {
        {kLeft, at.x + w},
        {kCentred, at.x + box.x / 2 - w / 2 + w},
        {kRight, at.x + box.x},  // the right edge of the box
        {kJustified, at.x + box.x},  // a justified caption fills its box
    };
    Clear();
    Str(text, at, box, kLeft);
    const std::vector<uint8_t> left = Page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Clear();
        VirtualPoint end = Str(text, at, box, c.style);
        EXPECT_EQ(end.x, c.endX);
        EXPECT_EQ(end.y, at.y);
    }
    // The right-placed line is the left-placed one moved to end at the
    // box's right edge, pixel for pixel.
    Clear();
    Str(text, at, box, kRight);
    const int shift = (box.x - w) / 40;
    std::vector<uint8_t> moved(640 * 480, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x + shift < 640; ++x) moved[y * 640 + x + shift] = left[y * 640 + x];
    EXPECT_EQ(Page(), moved);
}

TEST_F(PrintTest, JustifiedLinesFillTheBoxButOneWordStaysLeft) {
    const VirtualPoint at{2000, 2000};
    // A single word: drawn as left-placed.
    Clear();
    Str("Camel", at, {16000, 4000}, kLeft);
    const std::vector<uint8_t> left = Page();
    Clear();
    EXPECT_EQ(Str("Camel", at, {16000, 4000}, kJustified).x, at.x + W("Camel"));
    EXPECT_EQ(Page(), left);
    // The first of two lines is spread to the box's width; the last, one
    // word, is not.
    const std::string text = "aa bb cc dd";
    const int32_t box = W("aa bb cc") + 400;
    ASSERT_GT(W(" dd"), 400);
    Clear();
    Str(text, at, {box, 8000}, kLeft);
    auto plain = InkColumns(50, 50 + height / 40);
    Clear();
    VirtualPoint end = Str(text, at, {box, 8000}, kJustified);
    auto spread = InkColumns(50, 50 + height / 40);
    EXPECT_EQ(spread.first, plain.first);
    EXPECT_EQ(spread.second, plain.second + 400 / 40);
    EXPECT_EQ(end.x, at.x + W("dd"));
    // A line ended by a forced break stays left-placed; the text's last
    // line of two words is spread like any other.
    Clear();
    Str("aa bb\\ncc dd", at, {box, 8000}, kLeft);
    auto forcedPlain = InkColumns(50, 50 + height / 40);
    auto lastPlain = InkColumns(50 + height / 40, 50 + 2 * height / 40);
    Clear();
    end = Str("aa bb\\ncc dd", at, {box, 8000}, kJustified);
    EXPECT_EQ(InkColumns(50, 50 + height / 40), forcedPlain);
    auto lastSpread = InkColumns(50 + height / 40, 50 + 2 * height / 40);
    EXPECT_EQ(lastSpread.first, lastPlain.first);
    EXPECT_GT(lastSpread.second, lastPlain.second);
    EXPECT_EQ(end.x, at.x + box);
    EXPECT_EQ(end.y, at.y + height);
}

TEST_F(PrintTest, TabStopsCountFromTheLineStart) {
    ASSERT_LT(W("a"), 800);
    EXPECT_EQ(Str("a\\tb", {1000, 0}, {16000, 4000}, kLeft).x, 1000 + 800 + W("b"));
    EXPECT_EQ(Str("\\t\\tb", {1000, 0}, {16000, 4000}, kLeft).x, 1000 + 1600 + W("b"));
    EXPECT_EQ(Str("a\\tb", {1000, 0}, {16000, 4000}, kRight).x, 1000 + 16000);
    ExpectLine(1013, [&] { Str("a\\t\\tb", {0, 0}, {1000, 4000}, kLeft); });
}

TEST_F(PrintTest, ABoxTooSmallLeavesTextOutAndSaysSo) {
    const std::string text = "one\\ntwo\\nthree";
    const VirtualPoint at{800, 800};
    // Room for exactly three lines: all drawn.
    VirtualPoint end = Str(text, at, {16000, 3 * height}, kLeft);
    EXPECT_EQ(end.x, at.x + W("three"));
    EXPECT_EQ(end.y, at.y + 2 * height);
    // Room for one line and a little: the first is drawn, the end says the rest is left out.
    Clear();
    end = Str(text, at, {16000, 2 * height - 1}, kLeft);
    EXPECT_EQ(end.x, kTextLeftOut);
    EXPECT_EQ(end.y, at.y);
    EXPECT_NE(InkColumns(20, 20 + 2 * height / 40).first, -1);
    EXPECT_EQ(InkColumns(20 + 2 * height / 40, 480).first, -1);
}

// --- The style word ----------------------------------------------------------------------------

TEST_F(PrintTest, StyleWord) {
    const int32_t blank = screen->CharWidth(' ');
    const VirtualPoint at{4000, 4000};
    const VirtualPoint box{16000, 8000};
    struct Case {
        const char* name;
        std::string text;
        uint16_t style;
        VirtualPoint end;
    };
    const Case cases[] = {
        {"margin 2", "a", 0x0002, {at.x + 64 + W("a"), at.y + 64}},
        {"margin 15 from the right", "a", 0x002F, {at.x + box.x - 15 * 32, at.y + 15 * 32}},
        {"spacing 2 adds 80", "a\\nb", 0x0200, {at.x + W("b"), at.y + height + 80}},
        {"spacing 3 adds nothing", "a\\nb", 0x0300, {at.x + W("b"), at.y + height}},
        {"spacing 4 adds 160", "a\\nb", 0x0400, {at.x + W("b"), at.y + height + 160}},
        {"spacing 5 adds nothing", "a\\nb", 0x0500, {at.x + W("b"), at.y + height}},
        {"spacing 6 adds 320", "a\\nb", 0x0600, {at.x + W("b"), at.y + height + 320}},
        {"spacing 7 takes 160", "a\\nb", 0x0700, {at.x + W("b"), at.y + height - 160}},
        {"space doubled", "a b", 0x4000, {at.x + W("ab") + 2 * blank, at.y}},
        {"space halved", "a b", 0x8000, {at.x + W("ab") + blank / 2, at.y}},
        {"space of no width", "a b", 0xC000, {at.x + W("ab"), at.y}},
        {"no escape, 8 units between glyphs", "a\\nb", 0x0800, {at.x + W("a\\nb") + 4 * 8, at.y}},
        {"no escape without the extra", "a\\nb", 0x1800, {at.x + W("a\\nb"), at.y}},
        {"single line centred in the box's height", "a b", kSingle,
         {at.x + W("ab") + blank, at.y + (box.y - height) / 2}},
        {"single line of zero width centred on the point", "ab", kSingle | kCentred,
         {12800 - W("ab") / 2 + W("ab"), at.y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualPoint end{};
        if (std::string(c.name).find("zero width") != std::string::npos)
            end = Str(c.text, {12800, at.y}, {0, 0}, c.style);
        else
            end = Str(c.text, at, box, c.style);
        EXPECT_EQ(end.x, c.end.x);
        EXPECT_EQ(end.y, c.end.y);
    }
}

TEST_F(PrintTest, ASingleLineWithAWidthDrawsItsFirstLine) {
    VirtualPoint end = Str("one two", {800, 800}, {W("one") + 40, 0}, kSingle);
    EXPECT_EQ(end.x, 800 + W("one"));
    EXPECT_EQ(end.y, 800);
}

// --- Printing refs and the fatal lines ---------------------------------------------------------

TEST_F(PrintTest, PrintingRefs) {
    VirtualPoint end{};
    const VirtualPoint at{800, 800};
    const VirtualPoint box{16000, 4000};
    EXPECT_EQ(Texts().PrintSnip0(0x0100, end, *screen, at, box, kLeft).x, at.x + W("Yes"));
    EXPECT_EQ(Texts().PrintSimple(0x0101, end, *screen, at, box, kLeft).x, at.x + W("No"));
    EXPECT_EQ(Texts().Print(end, *screen, at, box, kLeft, 0x0102).x, at.x + W("OK"));
    // A dynamic text is freed once printed; a permanent one stays.
    TextRef dynamic = Texts().StringText("Camel");
    EXPECT_EQ(Texts().PrintSimple(dynamic, end, *screen, at, box, kLeft).x, at.x + W("Camel"));
    EXPECT_EQ(Texts().dynamicPage->texts[dynamic & 0xFF], nullptr);
    uint16_t page = 0;
    TextRef permanent = Texts().MakePermanent(&page, Texts().StringText("Pup"));
    EXPECT_EQ(Texts().PrintSimple(permanent, end, *screen, at, box, kLeft).x, at.x + W("Pup"));
    EXPECT_EQ(Texts().Print(end, *screen, at, box, kLeft, permanent).x, at.x + W("Pup"));
    EXPECT_STREQ(Texts().GetString(permanent), "Pup");
    Texts().FreePermPage(&page);
}

TEST_F(PrintTest, PrintLogKeepsEveryPrintedText) {
    VirtualPoint end{};
    Texts().PrintSnip0(0x0100, end, *screen, {800, 800}, {16000, 4000}, kLeft);  // not logged
    testprint::PrintLog printed;
    const std::vector<PrintedText>& log = printed.texts;
    TextRef dynamic = Texts().StringText("Camel");
    Texts().Print(end, *screen, {800, 800}, {16000, 4000}, kRight, dynamic);
    Texts().PrintSnip0(0x0101, end, *screen, {0, 0}, {8000, 2000}, kLeft);
    Str("bare", {40, 80}, {0, 0}, kSingle);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].ref, dynamic);
    EXPECT_EQ(log[0].text, "Camel");
    EXPECT_EQ(log[0].style, kRight);
    EXPECT_EQ(log[0].position.x, 800);
    EXPECT_EQ(log[0].box.x, 16000);
    EXPECT_EQ(log[1].ref, 0x0101);
    EXPECT_EQ(log[1].text, "No");
    EXPECT_EQ(log[2].ref, kNoText);
    EXPECT_EQ(log[2].text, "bare");
    EXPECT_EQ(log[2].position.y, 80);
    EXPECT_EQ(printed.Strings(), (std::vector<std::string>{"Camel", "No", "bare"}));
}

TEST_F(PrintTest, FatalLines) {
    VirtualPoint end{};
    const VirtualPoint at{0, 0};
    const VirtualPoint box{16000, 4000};
    std::string wide;
    while (W(wide) <= 25600) wide += "Camel ";
    ExpectLine(1237, [&] { Str("a", at, {0, 4000}, kSingle | 0x0001); });
    ExpectLine(1247, [&] { Str(wide, at, {0, 0}, kSingle); });
    ExpectLine(1255, [&] { Str("a", at, {16000, 0}, kLeft); });
    ExpectLine(1255, [&] { Str("a", at, {0, 4000}, kLeft); });
    ExpectLine(1255, [&] { Str("a", at, {64, 4000}, 0x0001); });  // the margin leaves no width
    // Refs without a string: a free dynamic slot, a free permanent slot.
    ExpectLine(1279, [&] { Texts().Print(end, *screen, at, box, kLeft, 0xC007); });
    ExpectLine(1279, [&] { Texts().PrintText(end, *screen, at, box, kLeft, 0xC109); });
    // Not plain texts: a template, a list, a sequence, a dynamic text, an equate.
    TextRef dynamic = Texts().StringText("x");
    for (TextRef ref : {TextRef{0x2B00}, TextRef{0x1D04}, TextRef{0x2700}, dynamic, TextRef{0xD000}}) {
        SCOPED_TRACE(ref);
        ExpectLine(1303, [&] { Texts().PrintSnip0(ref, end, *screen, at, box, kLeft); });
        if (ref != dynamic) ExpectLine(1324, [&] { Texts().PrintSimple(ref, end, *screen, at, box, kLeft); });
    }
    Texts().FreeDynamic(dynamic);
}

}  // namespace
