// The data builder's key tables against hand-made bytes, the lines it
// refuses, and the demo's default table as the sheet framework reads it.
#include "databuild/uikeys.h"

#include <gtest/gtest.h>

#include "H/codes.h"

#include "general/keyboard.h"
#include "support/screen.h"
#include "ui/forms.h"

namespace {

using databuild::UiTables;

TEST(UiKeysFormat, EntriesCharactersAndTheLastEntry) {
    std::string bytes, chars, error;
    ASSERT_TRUE(UiTables::KeyTableBytes("# c\nkey 1C 01 0 1\r\nkey 64 ff 3 10\nchars 2 10 QW\n", &bytes, &chars, &error))
        << error;
    EXPECT_EQ(bytes, std::string("\x1C\x01\x00\x01\x64\xFF\x03\x0A\x00\x00\x05\x00", 12));
    ASSERT_EQ(chars.size(), 8u * 54 * 2);
    EXPECT_EQ(chars.substr((2 * 54 + 0x10) * 2, 4), std::string("Q\0W\0", 4));
    EXPECT_EQ(chars[0x10 * 2], 0);
}

TEST(UiKeysFormat, RefusesWhatTheTablesCannotHold) {
    for (const char* text : {"key 1C 01 0 34\n", "key 1C 01 5 1\n", "key 1C 01\n", "chars 8 02 1\n",
                             "chars 0 35 abc\n", "kee 1C 01 0 1\n"}) {
        std::string bytes, chars, error;
        EXPECT_FALSE(UiTables::KeyTableBytes(text, &bytes, &chars, &error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos) << text;
    }
}

class DemoKeysTest : public testscreen::ScreenTest {};

TEST_F(DemoKeysTest, DefaultTableAndCharactersOfTheDemo) {
    FileBlock table(forms::kDefaultKeyTableFile);
    FileBlock chars(forms::kKeyCharTableFile);
    ASSERT_EQ(table.Size() % 4, 0u);
    EXPECT_EQ(table.Data()[table.Size() - 2], 5);
    EXPECT_EQ(MatchKeyTable(table.Data(), table.Size(), KeyEvent{0x1C, 0, kKeyPress, 0, 0}), 1);
    KeyCharTable = &chars;
    EXPECT_EQ(KeyToChar(KeyEvent{0x1E, 0, kKeyPress, 0, 0}), 'a');
    EXPECT_EQ(KeyToChar(KeyEvent{0x1E, kModRightShift, kKeyPress, 0, 0}), 'A');
    EXPECT_EQ(KeyToChar(KeyEvent{0x56, 0, kKeyPress, 0, 0}), '\\');
    KeyCharTable = nullptr;
}

// The focus lists hold the newest element first and screens add their
// elements from the top down: every table moving the focus takes Down and
// Tab to the previous element (4, down the screen), Up and Shift+Tab to the
// next (5, up), and gives Escape command 3, the screens' back or cancel. The
// default table gives the Down and Up arrows commands of their own (21 and
// 22, which step as 4 and 5 do unless a screen moves something with them).
TEST_F(DemoKeysTest, MovingKeysGoTheWayTheyPointInEveryTable) {
    struct Case {
        uint8_t scan, modifiers, command;
    };
    const Case cases[] = {
        {0x50, 0, 4},    {0x50, kModExtended, 4}, {0x0F, 0, 4}, {0x48, 0, 5}, {0x48, kModExtended, 5},
        {0x0F, kModLeftShift, 5}, {0x0F, kModRightShift, 5},  {0x01, 0, 3}, {0x4D, kModExtended, 28},
        {0x4B, kModExtended, 29},
    };
    for (uint16_t file : {forms::kDefaultKeyTableFile, uint16_t{0x7502}, uint16_t{0x7503}}) {
        FileBlock table(file);
        for (const Case& c : cases) {
            const bool arrow = c.scan == 0x50 || c.scan == 0x48;
            const uint8_t command = file == forms::kDefaultKeyTableFile && arrow
                                        ? static_cast<uint8_t>(c.command == 4 ? kCommandArrowDown : kCommandArrowUp)
                                        : c.command;
            EXPECT_EQ(MatchKeyTable(table.Data(), table.Size(), KeyEvent{c.scan, c.modifiers, kKeyPress, 0, 0}),
                      command)
                << std::hex << "table " << file << ", key " << int(c.scan) << " modifiers " << int(c.modifiers);
        }
    }
}

}  // namespace
