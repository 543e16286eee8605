#include "ui/controls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>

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
