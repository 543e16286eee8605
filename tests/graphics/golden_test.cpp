// Golden images: small drawing scripts rendered on the headless video card
// at 640 x 480 and compared by the checksum of the image shown.
//
// The expected checksums are tests/graphics/golden/golden.txt; next to it
// lies a PNG of each image for a person to look at. After a deliberate
// change of the drawing, run the tests once with BRV_UPDATE_GOLDEN=1 to
// rewrite both, and look at the PNGs before keeping them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bfields/equates.h"
#include "files/fileblk.h"
#include "general/frametim.h"
#include "graphics/charset.h"
#include "graphics/picture.h"
#include "graphics/spanfill.h"
#include "support/golden.h"
#include "support/screen.h"
#include "text/textref.h"

namespace golden_test {

class GoldenTest : public testscreen::ScreenTest {
public:
    void TearDown() override {
        Reset();
        ScreenTest::TearDown();
    }

    // A fresh mode in the base palette (as the pictures carry it), the
    // drawing state as at start.
    void Begin() {
        Reset();
        screen->RestoreMode();
        ASSERT_TRUE(screen->Initialise({640, 480, 8}));
        FileBlock title(0x650D);
        uint32_t length = 0;
        const uint8_t* cmap = FindFormChunk(title.Data(), title.Data() + title.Size(), "CMAP", &length);
        ASSERT_NE(cmap, nullptr);
        screen->StorePalette(cmap, 768);
        screen->PaletteChanged = 1;  // the new mode's palette is the card's own
        screen->pictureNumber = -1;
        screen->mouseCharacter = 1;
        screen->Clear(0);
    }

    void Reset() {
        SetFillMode(1);
        SetFadeLevel(0);
        SetSmokeWord(0);
        SetBlendTable(nullptr);
        charset::Release(charset::MouseSet());
        for (PointerPage& page : screen->pointerPages) {
            delete[] page.saveBuffer;
            page = PointerPage{};
            page.save = &page;
        }
        screen->mouseCharSet = nullptr;
    }

    void Present() {
        g_FrameTimer.frameBase = g_FrameTimer.tickCount - 3;
        screen->Present();
    }

    // Shows the page (unless it is shown already) and compares the image
    // with its golden checksum.
    void Check(const std::string& name, bool present = true) {
        if (present) Present();
        testgolden::CheckImage(card.ScanOut(), name);
    }

    void Text(Window& w, int x, int y, const std::string& text) {
        w.SetTextPos(x, y);
        for (char c : text) w.DrawChar(static_cast<uint8_t>(c));
    }
};

// The scripts: each draws into the screen record of a fresh 640 x 480 mode
// and leaves the page to be shown (or shows it itself, `shown`).
struct Script {
    const char* name;
    void (*draw)(GoldenTest& t, ScreenRecord& s);
    bool shown = false;
};

void TitleWithText(GoldenTest& t, ScreenRecord& s) {
    s.DrawPicture(0x650D);
    s.SetFont(0x6605, nullptr, nullptr, nullptr);
    s.SetColour(0x10 + 12);
    t.Text(s, 5600, 2400, "Western Front");
    s.SetFont(0x6602, nullptr, nullptr, nullptr);
    s.SetColour(15);
    t.Text(s, 800, 18400, "Press a key");
}

void LinesRectanglesAndRemaps(GoldenTest&, ScreenRecord& s) {
    s.SetColour(16 + 3);
    s.FillRect(800, 800, 24000, 17600);
    Window panel;
    panel.InitRect(s, {4000, 8000, 4000, 8000}, 1);
    panel.SetColour(48 + 6);
    panel.FillRect(0, 0, 25600, 19200);  // clipped to the panel
    for (int i = 0; i < 16; ++i) {
        s.SetColour(static_cast<uint8_t>(64 + i));
        s.DrawLine(12800, 9600, 12800 + (i - 8) * 3000, 0);
        s.DrawLine(12800, 9600, 25599, i * 1200);
    }
    panel.SetColour(14);
    panel.DrawLine(-40000, 0, 60000, 19200);  // far outside: clipped to the panel
    // The highlight: a ramp shifted onto the lit one.
    s.SetRemapBase(16);
    s.SetColour(32);
    s.RemapRect(16000, 12000, 6000, 4000);
    for (int c = 0; c < 256; ++c) {
        s.SetColour(static_cast<uint8_t>(c));
        s.FillRect(800 + (c % 32) * 600, 14000 + (c / 32) * 500, 600, 500);
    }
}

void FontsAndIcons(GoldenTest& t, ScreenRecord& s) {
    s.Clear(16);
    s.LoadMouseCharacters(0x660D);
    int y = 1600;
    for (uint16_t font : {0x6601, 0x6602, 0x6603, 0x6604, 0x6605, 0x6606, 0x6607, 0x6608, 0x6609, 0x660E}) {
        int32_t advance = 0, baseline = 0, height = 0;
        s.SetFont(font, &advance, &baseline, &height);
        s.SetColour(static_cast<uint8_t>(font == 0x6606 ? 4 : 0));
        t.Text(s, 800, y + baseline, "Sopwith Camel 1917: ~!?");
        y += height;
    }
    for (int n = 0; n < 94; ++n) s.DrawMouseChar(1200 + (n % 16) * 1500, 14600 + (n / 16) * 800, n);
    s.mouseCharacter = 0;  // no pointer in the picture
}

// Each fill kind in the three fill modes and the remap and smoke blocks,
// over the title picture.
void SpanFillers(GoldenTest&, ScreenRecord& s) {
    s.DrawPicture(0x650D);
    static std::vector<uint8_t> blend(65536);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) blend[static_cast<size_t>(a * 256 + b)] = static_cast<uint8_t>((a + b) / 2);
    SetBlendTable(blend.data());
    static uint8_t image[1 + 64];
    image[0] = 0x33;  // 8 x 8
    for (int i = 0; i < 64; ++i) image[1 + i] = static_cast<uint8_t>(((i / 8 + i % 8) % 2) ? 254 : 80 + (i % 16));
    s.SetTexture(image);
    s.SetColour(144 + 4);
    struct Block {
        int16_t mode;
        int16_t smoke;
        uint16_t fade;
    };
    const Block blocks[] = {{1, 0, 0}, {2, 0, 0}, {4, 0, 0}, {1, 0, 6}, {1, 1, 0}};
    for (int b = 0; b < 5; ++b) {
        SetFillMode(blocks[b].mode);
        SetSmokeWord(blocks[b].smoke);
        SetFadeLevel(blocks[b].fade);
        for (int kind = 0; kind < 10; ++kind) {
            SpanFill fill = s.SpanFiller(kind);
            for (int row = 0; row < 16; ++row) {
                int y = 140 + b * 64 + row + (kind / 5) * 24;
                int x0 = 20 + (kind % 5) * 120;
                SpanEdge left{x0 << 16, row * 37, 0, row << 16, 0};
                SpanEdge right{(x0 + 100) << 16, row * 37, 24 << 16, (row + 5) << 16, 15 << 16};
                fill(s.DrawBase + y * s.Pitch, &left, &right);
            }
        }
    }
}

// The pointer moved about on the page on show, between presentations.
void PointerOnTheShownPage(GoldenTest& t, ScreenRecord& s) {
    s.DrawPicture(0x650D);
    s.LoadMouseCharacters(0x660D);
    s.mouseCharacter = 0;  // hidden while the frame is presented
    t.Present();
    s.DrawMousePointer(12800, 9600, 1);
    s.DrawMousePointer(13000, 9700, 1);
    s.DrawMousePointer(6400, 4800, 85);
}

// Printed boxes: each placement, tab stops and a box too small, each box
// framed so its edges show.
void PrintedBoxes(GoldenTest&, ScreenRecord& s) {
    InitEquatesModule();
    InitTextModule();
    s.Clear(16 + 2);
    s.SetFont(0x6602, nullptr, nullptr, nullptr);
    const char* story =
        "The patrol crossed the lines at dawn. Two scouts climbed out of the haze, "
        "and the flight leader turned to meet them.\\nAll returned.";
    struct Box {
        VirtualPoint at;
        VirtualPoint size;
        uint16_t style;
        const char* text;
    } boxes[] = {
        {{800, 800}, {11200, 5200}, 0x00, story},
        {{13600, 800}, {11200, 5200}, 0x20, story},
        {{800, 6800}, {11200, 5200}, 0x10, story},
        {{13600, 6800}, {11200, 5200}, 0x30, story},
        {{800, 12800}, {11200, 5200}, 0x00,
         "Pilot\\t\\tKills\\tHours\\nAlbert\\t\\t12\\t140\\nCharles\\t\\t7\\t95\\nEdward\\t\\t\\t3"},
        {{13600, 12800}, {11200, 2000}, 0x0201, story},
    };
    for (const Box& b : boxes) {
        s.SetColour(16 + 8);
        s.FillRect(b.at.x, b.at.y, b.size.x, b.size.y);
        s.SetColour(15);
        VirtualPoint end{};
        g_TextManager->Print(end, s, b.at, b.size, b.style, g_TextManager->StringText(b.text));
    }
    // A single line centred on a point, and one centred in a strip.
    VirtualPoint end{};
    s.SetColour(14);
    g_TextManager->PrintString(end, s, {12800, 18400}, {0, 0}, 0x50, "Press a key");
    g_TextManager->PrintString(end, s, {13600, 15200}, {11200, 2400}, 0x50, "Out of ammunition");
    DoneTextModule();
}

const Script kScripts[] = {
    {"title", TitleWithText},
    {"shapes", LinesRectanglesAndRemaps},
    {"fonts", FontsAndIcons},
    {"spans", SpanFillers},
    {"pointer", PointerOnTheShownPage, true},
    {"printed", PrintedBoxes},
};

TEST_F(GoldenTest, DrawingScripts) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        Begin();
        script.draw(*this, *screen);
        Check(script.name, !script.shown);
    }
}

}  // namespace
