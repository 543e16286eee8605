#include "ui/controls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>

#include "files/filesave.h"
#include "platform/display.h"
#include "platform/vidcard.h"
#include "support/sheets.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {

using testsheets::LogSheet;
using testsheets::SheetTest;

class ControlsTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        PendingRootFactory = [] {
            auto* s = new LogSheet("root");
            s->InitCommands(0);
            return static_cast<Sheet*>(s);
        };
        RunFrames(1);
        root = TopSheet;
        field = static_cast<EditField*>(root->AddElement(forms::kAddFocusable, new EditField(0, 0, 4000, 800)));
        field->buffer = buffer;
        field->size = 8;
    }
    void Set(const char* text) {
        std::memset(buffer, 0, sizeof buffer);
        std::strcpy(buffer, text);
        field->cursor = controls::kNotEditing;
    }
    // The text with the mark shown as '|'.
    std::string Shown() const {
        std::string s(buffer);
        for (char& c : s)
            if (static_cast<uint8_t>(c) == controls::kCursorMark) c = '|';
        return s;
    }
    void Command(int code, uint16_t character = 0) {
        g_KeyboardHandler->Sink().eventCharacter = character;
        const CommandEntry& e = root->commandTable[code];
        ASSERT_NE(e.handler, nullptr);
        e.handler(root, e.argument);
    }
    Sheet* root = nullptr;
    EditField* field = nullptr;
    char buffer[12] = {};
};

TEST_F(ControlsTest, EditingCommands) {
    struct Step {
        int command;
        char character;
        const char* shown;
    };
    struct Case {
        const char* start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"ab", {{29, 0, "a|b"}, {29, 0, "|ab"}, {29, 0, "|ab"}, {30, 0, "|ab"}, {33, 'x', "x|ab"}}},
        {"ab", {{28, 0, "ab|"}, {31, 0, "ab|"}, {30, 0, "a|"}, {32, 0, "a |"}}},
        {"abc", {{3, 0, "|"}, {33, 'a', "a|"}}},
        {"abcde", {{33, 'f', "abcdef|"}, {33, 'g', "abcdef|"}}},   // full up to size - 2
        {"abcdefgh", {{29, 0, "abcde|f"}}},                        // a full buffer gives way to the mark
    };
    for (const Case& c : cases) {
        Set(c.start);
        EditField::BeginEdit(root, field);
        for (const Step& s : c.steps) {
            Command(s.command, static_cast<uint8_t>(s.character));
            EXPECT_EQ(Shown(), s.shown) << c.start << " command " << s.command;
            EXPECT_EQ(field->length, static_cast<int16_t>(std::strlen(buffer))) << c.start;
        }
        EXPECT_EQ(buffer[11], 0);
        EXPECT_LT(std::strlen(buffer), 8u);
        EditField::EndEdit(root, field);
    }
}

TEST_F(ControlsTest, BeginKeepsTheCursorAndEndRemovesTheMark) {
    Set("abc");
    EditField::BeginEdit(root, field);
    Command(29);
    EditField::BeginEdit(root, field);
    EXPECT_EQ(Shown(), "ab|c");
    EXPECT_EQ(field->cursor, 2);
    EditField::EndEdit(root, field);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(field->cursor, controls::kNotEditing);
    EXPECT_EQ(root->commandTable[28].handler, CommandPreviousElement);
    EXPECT_EQ(root->commandTable[33].handler, nullptr);
    EXPECT_EQ(root->commandTable[3].handler, CommandNothing);
}

TEST_F(ControlsTest, TypedKeysReachTheField) {
    Set("");
    EditField::BeginEdit(root, field);
    Key(0x10);   // a character of the test table: 'a'
    Key(0x11);
    RunFrames(1);
    EXPECT_EQ(Shown(), "ab|");
}

TEST_F(ControlsTest, MessageBoxesHaveTitleBodyAndClose) {
    struct Case {
        Sheet* box;
        uint16_t title;
        int16_t entry;
    };
    Window* w = root->window;
    const Case cases[] = {
        {CreateNoticeBox({4000, 4000}, w), 662, -1},
        {CreateStatusBox({4000, 4000}, w, 3), 662, 3},
        {CreateStatusBox({4000, 4000}, w, 4), 661, 4},
        {CreateResultBox({4000, 4000}, w, 4), 662, 4},
        {CreateResultBox({4000, 4000}, w, 5), 661, 5},
    };
    for (const Case& c : cases) {
        auto* title = static_cast<TextElement*>(c.box->drawnList);
        auto* body = static_cast<TextElement*>(title->firstLink);
        EXPECT_EQ(title->text, c.title);
        EXPECT_EQ(body->listEntry, c.entry);
        EXPECT_EQ(c.box->current, c.box->focusList);
        EXPECT_EQ(c.box->w, 25600);
        delete c.box;
    }
}

// On the demo data: each kind of box labels its one button, so that a
// player sees how to close it.
TEST_F(ControlsTest, EveryBoxSaysHowToCloseIt) {
    InitTextModule();
    Window* w = root->window;
    const std::pair<const char*, Sheet*> boxes[] = {
        {"notice", CreateNoticeBox({4000, 4000}, w)},
        {"status", CreateStatusBox({4000, 4000}, w, 3)},
        {"result", CreateResultBox({4000, 4000}, w, 5)},
        {"failure", CreateFailureBox({4000, 4000}, w, g_TextManager->StringText("OLD.CBV could not be saved."))},
    };
    for (const auto& [kind, box] : boxes) {
        SCOPED_TRACE(kind);
        printed.Clear();
        root->ChildSheet(box);
        RunFrames(3);
        ASSERT_EQ(FocusSheet, box);
        std::vector<uint16_t> refs;
        for (const PrintedText& t : printed.texts) refs.push_back(t.ref);
        EXPECT_NE(std::find(refs.begin(), refs.end(), uitools::kOkLabel), refs.end());
        Key(0x1C);   // Enter presses it
        RunFrames(1);
        EXPECT_EQ(root->firstChild, nullptr);
    }
    DoneTextModule();
}

// The lines the printer draws, and what it could not fit.
class LinesWatch : public PrintWatch {
public:
    LinesWatch() { g_PrintWatch = this; }
    ~LinesWatch() override { g_PrintWatch = nullptr; }
    LinesWatch(const LinesWatch&) = delete;
    LinesWatch& operator=(const LinesWatch&) = delete;
    void Line(Window&, const char* text, const TextLine& line, const VirtualRect&, const VirtualRect&) override {
        lines.push_back({text, std::string(line.start, static_cast<size_t>(line.characters))});
    }
    void Misfit(Window&, const char* text, const VirtualRect&, const char* why) override {
        misfits.push_back(std::string(text) + ": " + why);
    }
    // The letters of `whole` that its lines showed (blanks left out).
    std::string Shown(const std::string& whole) const {
        std::string letters;
        for (const auto& [text, part] : lines)
            if (text == whole)
                for (char c : part)
                    if (c != ' ') letters += c;
        return letters;
    }
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<std::string> misfits;
};

// On the demo data: every text a failure box can tell shows whole, each
// cause of a save, of the settings file at the game's end ("The game ends
// when this box closes.") and of a screen picture, with the longest name
// each can have; none is cut after three lines.
TEST_F(ControlsTest, EveryFailureTextShowsWhole) {
    InitTextModule();
    constexpr uint16_t kTheGameEnds = 0x07F4;
    const WriteFault faults[] = {WriteFault::FullOrProtected,  WriteFault::FolderInPlace,   WriteFault::NotAFile,
                                 WriteFault::OutsideDrive,     WriteFault::NoFolder,        WriteFault::NoFreeName,
                                 WriteFault::FileForFolder,    WriteFault::TemporaryFolder, WriteFault::TemporaryNotAFile,
                                 WriteFault::TemporaryOutsideDrive};
    TextManager& t = *g_TextManager;
    for (WriteFault fault : faults) {
        for (const char* name : {"ABCDEFGH.CBV", "settings.cfg", "SHOT00.LBM"}) {
            SCOPED_TRACE(std::string(WriteFaultText(fault)) + ", " + name);
            TextRef text = t.Snip1(NotSavedText(fault), t.StringText(name));
            if (name[0] == 's') text = t.Snip1(kTheGameEnds, text);
            const std::string whole = t.GetString(text);
            LinesWatch watch;
            root->ChildSheet(CreateFailureBox({6760, 6840}, root->window, text));
            RunFrames(3);
            std::string letters;
            for (char c : whole)
                if (c != ' ') letters += c;
            // Each page of the screen draws the box once: the text each time whole.
            const std::string shown = watch.Shown(whole);
            std::string drawn;
            while (!letters.empty() && drawn.size() < shown.size()) drawn += letters;
            EXPECT_FALSE(shown.empty());
            EXPECT_EQ(shown, drawn) << whole;
            if (fault == WriteFault::TemporaryOutsideDrive && name[0] == 's')   // the longest text
                platform::WritePng(platform::TheVideoCard().ScanOut(), BRV_BINARY_DIR "/failure-box.png");
            for (const std::string& m : watch.misfits) ADD_FAILURE() << m;
            Key(0x1C);
            RunFrames(1);
            ASSERT_EQ(root->firstChild, nullptr);
        }
    }
    DoneTextModule();
}

// On the demo data: the box is drawn whole over its parent (picture, texts
// and the highlighted close button) and its close button closes it.
TEST_F(ControlsTest, StatusBoxDrawsAndCloses) {
    InitTextModule();
    uint32_t before = ScreenChecksum();
    Sheet* box = CreateStatusBox({4000, 4000}, root->window, 5);
    root->ChildSheet(box);
    RunFrames(4);
    EXPECT_EQ(FocusSheet, box);
    EXPECT_NE(ScreenChecksum(), before);
    // The title text and the status list's entry were printed.
    std::vector<uint16_t> refs;
    for (const PrintedText& t : printed.texts) refs.push_back(t.ref);
    EXPECT_NE(std::find(refs.begin(), refs.end(), 661), refs.end());
    EXPECT_FALSE(printed.Strings().empty());
    EXPECT_TRUE(box->current->flags & forms::kHighlightFlag);
    Key(0x1C);
    RunFrames(1);
    EXPECT_EQ(root->firstChild, nullptr);
    DoneTextModule();
}

}  // namespace
