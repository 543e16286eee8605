// The text page on the demo data: the rows in their screen order, the
// looping video, the two ways out, the pointer character, the image, and
// the game itself run headless from the title into the campaign select
// and the career set-up, and into the text page and out.
#include "screens/shell/textpage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "screens/shell/title.h"
#include "screens/shell/video.h"
#include "support/files.h"
#include "support/front.h"
#include "support/golden.h"
#include "ui/uitools.h"

namespace textpage_test {

using testfront::FrontTest;

class TextPageTest : public FrontTest {
protected:
    TextPageSheet* Open() {
        Start(NewTextPageSheet);
        RunFrames(1);
        return dynamic_cast<TextPageSheet*>(TopSheet);
    }
};

TEST_F(TextPageTest, TenRowsInTheirScreenOrderUnderTheVideo) {
    TextPageSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(screen->mouseCharacter, video::kPointerHidden);
    EXPECT_EQ(s->backgroundPicture, forms::kNoPicture);
    // Row by row: y, label, text, the text's height.
    struct Row {
        int16_t y;
        uint16_t label, text;
        int16_t height;
    };
    const Row rows[] = {
        {11360, 617, 618, 1120}, {12480, 619, 620, 560}, {13040, 621, 622, 560}, {13600, 623, 624, 560},
        {14160, 625, 626, 560},  {14720, 629, 630, 560}, {15280, 627, 628, 560}, {15840, 633, 634, 1120},
        {16960, 635, 636, 560},  {17520, 631, 632, 560},
    };
    std::vector<TextElement*> texts;
    int focusable = 0;
    for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink) {
        if (e->Draw == TextPageSheet::DrawText) texts.push_back(static_cast<TextElement*>(e));
        focusable += e->Press == TextPageSheet::Leave;
    }
    EXPECT_EQ(focusable, 1);
    ASSERT_EQ(texts.size(), 20u);
    // The drawn list may run either way: order the texts by their place.
    std::sort(texts.begin(), texts.end(), [](const TextElement* a, const TextElement* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    for (size_t r = 0; r < 10; ++r) {
        SCOPED_TRACE(r + 1);
        const TextElement* label = texts[2 * r];
        const TextElement* text = texts[2 * r + 1];
        EXPECT_EQ(label->y, rows[r].y);
        EXPECT_EQ(label->x, 400);
        EXPECT_EQ(label->w, 5600);
        EXPECT_EQ(label->h, 560);
        EXPECT_EQ(label->text, rows[r].label);
        EXPECT_EQ(text->x, 6000);
        EXPECT_EQ(text->w, 17200);
        EXPECT_EQ(text->h, rows[r].height);
        EXPECT_EQ(text->text, rows[r].text);
    }
    RunFrames(2);
    for (uint16_t t = 617; t <= 636; ++t) EXPECT_TRUE(Printed(t)) << t;
    auto* v = dynamic_cast<VideoFrame*>(s->video);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->videoFile, 0xC801);
    EXPECT_EQ(v->own.virtualWidth, 25600);
    EXPECT_EQ(v->own.virtualHeight, 11200);
}

// The video starts again from its first frame each time it ends; the
// texts stay drawn.
TEST_F(TextPageTest, TheVideoLoops) {
    TextPageSheet* s = Open();
    ASSERT_NE(s, nullptr);
    for (int loop = 0; loop < 2; ++loop) {
        Sheet* playing = s->video;
        ASSERT_NE(playing, nullptr);
        int n = 0;
        while (s->video == playing && n < 600) {
            RunFrames(1);
            ++n;
        }
        ASSERT_LT(n, 600) << "the video never ended";
        ASSERT_NE(s->video, nullptr);
        RunFrames(1);
        EXPECT_EQ(s->firstChild, s->video);
        EXPECT_EQ(Ring(s->firstChild).size(), 1u);
        EXPECT_EQ(static_cast<VideoFrame*>(s->video)->videoFile, 0xC801);
    }
    printed.texts.clear();
    s->Redraw(4, nullptr);
    RunFrames(1);
    EXPECT_TRUE(Printed(617));
    EXPECT_TRUE(Printed(636));
}

// Enter, Space, Esc and a click leave for the title; another key (a
// letter, the arrows) leaves the page as it is.
TEST_F(TextPageTest, EnterSpaceEscOrAClickLeavesForTheTitle) {
    constexpr uint8_t kEsc = 0x01, kLetterA = 0x1E, kClick = 0;
    struct Case {
        uint8_t key;
        bool leaves;
    };
    for (const Case c : {Case{testfront::kEnter, true}, Case{testfront::kSpace, true}, Case{kEsc, true},
                         Case{kClick, true}, Case{kLetterA, false}, Case{testfront::kDown, false}}) {
        SCOPED_TRACE(c.key);
        ClearTree();
        ASSERT_NE(Open(), nullptr);
        RunFrames(2);
        if (c.key == kClick) {
            MovePointer(3000, 15000);
            KeyAt(0, 100, 0);
            KeyAt(1000000, 100, 3);
        } else {
            Key(c.key);
        }
        RunFrames(3);
        EXPECT_EQ(dynamic_cast<TitleSheet*>(TopSheet) != nullptr, c.leaves);
        EXPECT_EQ(dynamic_cast<TextPageSheet*>(TopSheet) != nullptr, !c.leaves);
        if (c.leaves) { EXPECT_EQ(screen->mouseCharacter, video::kPointerShown); }
    }
}

TEST_F(TextPageTest, ThePageLooksAsItDid) {
    ASSERT_NE(Open(), nullptr);
    RunFrames(4);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "text-page", testgolden::kFolder, "campaign.txt");
}

// --- The game itself, headless ----------------------------------------------------------

namespace fs = testfiles::fs;

class CampaignProgramTest : public ::testing::Test {
protected:
    CampaignProgramTest() {
        copy = fs::temp_directory_path() / ("brvcamp-" + std::to_string(::getpid()));
        fs::remove_all(copy);
        fs::copy(BRV_BINARY_DIR "/demo/game", copy, fs::copy_options::recursive);
    }
    ~CampaignProgramTest() override { fs::remove_all(copy); }

    // Runs brv on the copy with the script; its exit status and output.
    int Run(const std::string& script, const std::string& extra, std::string* text) {
        const std::string file = (copy / "script.txt").string();
        testfiles::WriteBytes(file, script);
        const std::string command = "cd " + copy.string() + " && BRV_BACKEND=headless " + extra + " BRV_SCRIPT=" +
                                    file + " BRV_SCREEN_OUT=" + (copy / "screen.png").string() + " " BRV_BINARY_DIR
                                    "/brv 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        char buf[256];
        while (fgets(buf, sizeof buf, pipe) != nullptr) *text += buf;
        return pclose(pipe);
    }
    bool SettingsWritten() const {
        for (const auto& entry : fs::directory_iterator(copy / "SAVES")) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "settings.cfg") return true;
        }
        return false;
    }
    fs::path copy;
};

std::string Press(int at, const char* key) {
    return std::to_string(at) + " key " + key + " press\n" + std::to_string(at + 100) + " key " + key + " release\n";
}

// Past the opening video to the title; down to the campaign button, into
// the campaign select; down to next, pressed twice; up to select, pressed:
// the third campaign's career set-up.
TEST_F(CampaignProgramTest, TitleToTheCampaignSelectAndTheCareerSetUp) {
    const std::string script = Press(1000, "1c") + Press(3000, "e050") + Press(3300, "1c") + Press(5000, "e050") +
                               Press(5300, "1c") + Press(5600, "1c") + Press(5900, "e048") + Press(6200, "1c");
    std::string text;
    const int status = Run(script, "BRV_POWER_OFF=10", &text);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    const std::string golden = testgolden::kFolder + "/campaign-brvsetup.png";
    testgolden::CheckWritten((copy / "screen.png").string(), golden);
}

// Title, three downs to the text page, in; a press back to the title, the
// focus on the button that opened the page; one down to quit, which writes
// the settings and ends the game.
TEST_F(CampaignProgramTest, TitleToTheTextPageAndBackThenQuit) {
    std::string script = Press(1000, "1c");
    for (int k = 0; k < 3; ++k) script += Press(3000 + 300 * k, "e050");
    script += Press(4000, "1c") + Press(6000, "1c") + Press(8000, "e050") + Press(9500, "1c");
    std::string text;
    const int status = Run(script, "BRV_POWER_OFF=30", &text);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_TRUE(SettingsWritten()) << "the game did not end through the title's quit";
}

}  // namespace
