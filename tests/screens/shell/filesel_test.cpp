// The load and save file selectors on a private copy of the installed game:
// typing a name, saving under a new name and over an old one, the full
// directory, deleting, loading from the shell and from the title, refused
// and hostile files, a save that fails part-way, and the screens' images.
#include "screens/shell/filesel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "3d/lstream.h"
#include "3d/shapes.h"
#include "bfields/career.h"
#include "bfields/equates.h"
#include "bfields/persons.h"
#include "bfields/savegame.h"
#include "files/filesave.h"
#include "general/keyboard.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/hub.h"
#include "screens/shell/title.h"
#include "screens/shell/video.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/printlog.h"
#include "support/shell.h"
#include "ui/settings.h"
#include "ui/controls.h"

namespace {

namespace fs = testfiles::fs;
using testshell::ShellTest;

class FileSelTest : public ShellTest {
protected:
    FileSelTest() {
        copy = fs::temp_directory_path() / ("brvfiles-" + std::to_string(::getpid()));
        fs::remove_all(copy);
        fs::copy(BRV_BINARY_DIR "/demo/game", copy, fs::copy_options::recursive);
        copyText = copy.string();
        driveC = copyText.c_str();
        saves = copy / "SAVES";
        fs::create_directories(saves);
    }
    ~FileSelTest() override { fs::remove_all(copy); }
    // The modules a load's trial of the career's next mission reads with.
    void SetUp() override {
        ShellTest::SetUp();
        InitEquatesModule();
        InitShapesModule();
        InitLStreamModule();
    }
    void TearDown() override {
        ClearTree();
        DoneLStreamModule();
        DoneShapesModule();
        ShellTest::TearDown();
    }

    // The shell of a new career of the mode, then the hub's button for the
    // state: the frame and its panel in place.
    ShellSheet* Open(int mode, ShellState state) {
        Career(mode);
        ShellSheet* s = OpenShell();
        if (s == nullptr) return nullptr;
        s->state = static_cast<uint8_t>(state);
        s->currentFrame->Close(shell::kRedrawParent);
        RunFrames(30);
        return s;
    }
    static SaveGamePanel* SavePanel(ShellSheet* s) { return dynamic_cast<SaveGamePanel*>(s->companion); }
    static SaveGameFrame* SaveFrame(ShellSheet* s) { return dynamic_cast<SaveGameFrame*>(s->currentFrame); }
    static LoadGamePanel* LoadPanel(ShellSheet* s) { return dynamic_cast<LoadGamePanel*>(s->companion); }

    // A character typed into the save panel, as the keys would send it.
    static void Type(SaveGamePanel* panel, char c) {
        g_KeyboardHandler->Sink().eventCharacter = static_cast<uint8_t>(c);
        const CommandEntry& entry = panel->Commands()[forms::kCommandCharacter];
        if (entry.handler != nullptr) entry.handler(panel, entry.argument);
    }
    static void TypeText(SaveGamePanel* panel, const char* text) {
        for (const char* c = text; *c != 0; ++c) Type(panel, *c);
    }
    // The field's text without the cursor mark.
    static std::string Field(SaveGamePanel* panel) {
        std::string text;
        for (const char* c = panel->field->buffer; *c != 0; ++c)
            if (static_cast<uint8_t>(*c) != controls::kCursorMark) text += *c;
        return text;
    }
    // The saved games and whatever else a save left in the saves folder.
    std::vector<std::string> SavesFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(saves)) {
            const std::string name = e.path().filename().string();
            if (name != "DIR.DIR" && name != "SHOTS") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    void PutSave(const std::string& name, int mode) {
        const uint8_t kept = g_GameMode;
        g_GameMode = static_cast<uint8_t>(mode);
        const std::vector<uint8_t> bytes = SaveGameBytes(g_Career.live);
        g_GameMode = kept;
        testfiles::WriteBytes(saves / name, std::string(bytes.begin(), bytes.end()));
    }
    bool PrintedString(const std::string& text) const {
        const std::vector<std::string> texts = printed.Strings();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static std::vector<std::string> Listed(FileListSheet* s) {
        std::vector<std::string> names;
        for (int i = 1; i < s->listing->count; ++i) names.push_back(s->listing->slots[i]);
        std::sort(names.begin(), names.end());
        return names;
    }
    static ListRow* Row(FileListSheet* s, int index) {
        for (int k = 0; k < s->list.rows; ++k)
            if (s->list.rowArray[k]->index == index) return s->list.rowArray[k];
        return nullptr;
    }

    fs::path copy, saves;
    std::string copyText;
};

// Only DOS file-name characters reach the field, letters upper-cased.
TEST_F(FileSelTest, TypingTakesOnlyFileNameCharacters) {
    ShellSheet* s = Open(0, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    SaveGamePanel* panel = SavePanel(s);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(SaveFrame(s), nullptr);
    EXPECT_EQ(g_CurrentSaveListing, panel->listing.get());
    EXPECT_GE(panel->field->cursor, 0);  // editing at once
    struct Case {
        char typed;
        const char* field;
    };
    const Case cases[] = {{'a', "A"}, {'Z', "Z"}, {'7', "7"}, {'_', "_"}, {'~', "~"}, {'!', "!"},
                          {'.', ""},  {'\\', ""}, {'/', ""},  {'*', ""},  {'?', ""},  {' ', ""},
                          {':', ""},  {'"', ""},  {'<', ""},  {'|', ""}};
    for (const Case& c : cases) {
        EditField::ClearText(panel, EditFieldArgument(panel->field));
        Type(panel, c.typed);
        EXPECT_EQ(Field(panel), c.field) << c.typed;
    }
    // Space is switched off: command 32 does nothing while editing.
    EXPECT_EQ(panel->Commands()[32].handler, CommandNothing);
    // The first campaign's field holds eight characters.
    EditField::ClearText(panel, EditFieldArgument(panel->field));
    TypeText(panel, "abcdefghijk");
    EXPECT_EQ(Field(panel), "ABCDEFGH");
}

TEST_F(FileSelTest, ANewNameIsSavedAndListedNextTime) {
    ShellSheet* s = Open(0, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    SaveGamePanel* panel = SavePanel(s);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Listed(panel).empty());
    TypeText(panel, "brown1");
    SaveNamedGame(SaveFrame(s), nullptr);
    RunFrames(40);
    EXPECT_NE(Hub(s), nullptr);
    EXPECT_EQ(SavesFolder(), std::vector<std::string>{"BROWN1.CBV"});
    const std::string file = testfiles::ReadBytes(saves / "BROWN1.CBV");
    ASSERT_EQ(file.size(), static_cast<size_t>(kNewCareerSaveBytes));
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(file.substr(1, 27), "Mervo Savegame: Jan 09 1997");
    // The next save screen lists it.
    s->state = static_cast<uint8_t>(ShellState::SaveGame);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(40);
    ASSERT_NE(SavePanel(s), nullptr);
    EXPECT_EQ(Listed(SavePanel(s)), std::vector<std::string>{"BROWN1.CBV"});
}

TEST_F(FileSelTest, AnExistingNameAsksAndNoKeepsTheNameThenYesReplaces) {
    PutSave("OLD.CBV", 0);
    testfiles::WriteBytes(saves / "OLD.CBV", "stale");
    ShellSheet* s = Open(0, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    SaveGamePanel* panel = SavePanel(s);
    SaveGameFrame* frame = SaveFrame(s);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(frame, nullptr);
    TypeText(panel, "old");
    // Many "no" answers: each question takes the slot of the one before.
    for (int n = 0; n < 40; ++n) {
        SaveNamedGame(frame, nullptr);
        RunFrames(1);
        auto* question = dynamic_cast<QuestionBox*>(frame->firstChild);
        ASSERT_NE(question, nullptr) << n;
        EXPECT_EQ(frame->OnChildClosed, static_cast<SheetRoutine>(&SaveGameFrame::ConfirmOverwrite));
        *question->answer = 0;
        question->Close(7);
        RunFrames(1);
        EXPECT_EQ(s->currentFrame, frame);
        EXPECT_EQ(Field(panel), "OLD");
    }
    EXPECT_EQ(testfiles::ReadBytes(saves / "OLD.CBV"), "stale");
    SaveNamedGame(frame, nullptr);
    RunFrames(1);
    auto* question = dynamic_cast<QuestionBox*>(frame->firstChild);
    ASSERT_NE(question, nullptr);
    *question->answer = 1;
    question->Close(7);
    RunFrames(40);
    EXPECT_NE(Hub(s), nullptr);
    const std::vector<uint8_t> expected = SaveGameBytes(g_Career.live);
    EXPECT_EQ(testfiles::ReadBytes(saves / "OLD.CBV"), std::string(expected.begin(), expected.end()));
}

TEST_F(FileSelTest, AFullDirectoryWaitsForAChosenGameAndDeleteRefreshes) {
    for (int i = 0; i < 24; ++i) PutSave("GAME" + std::to_string(i) + ".CBV", 0);
    ShellSheet* s = Open(0, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    SaveGamePanel* panel = SavePanel(s);
    SaveGameFrame* frame = SaveFrame(s);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->field->buffer, " DIRECTORY FULL ");
    EXPECT_EQ(panel->field->cursor, controls::kNotEditing);
    // Save and delete do nothing until a game is chosen.
    SaveNamedGame(frame, nullptr);
    DeleteNamedGame(frame, nullptr);
    RunFrames(2);
    EXPECT_EQ(frame->firstChild, nullptr);
    EXPECT_EQ(SavesFolder().size(), 24u);
    EXPECT_EQ(s->currentFrame, frame);
    // Choosing one puts its name, without extension, in the field.
    ListRow* row = Row(panel, 0);
    ASSERT_NE(row, nullptr);
    const std::string chosen = panel->listing->slots[1];
    SelectSavedGame(panel, row);
    EXPECT_EQ(Field(panel) + ".CBV", chosen);
    EXPECT_EQ(panel->field->cursor, controls::kNotEditing);
    DeleteNamedGame(frame, nullptr);
    EXPECT_EQ(g_CurrentSaveListing, nullptr);
    EXPECT_EQ(SavesFolder().size(), 23u);
    // The button pressed before the next panel exists does nothing.
    SaveNamedGame(frame, nullptr);
    DeleteNamedGame(frame, nullptr);
    EXPECT_EQ(SavesFolder().size(), 23u);
    RunFrames(60);
    // The frame stays; the new panel lists 23 and edits again.
    EXPECT_EQ(s->currentFrame, frame);
    ASSERT_NE(SavePanel(s), nullptr);
    EXPECT_NE(SavePanel(s), panel);
    EXPECT_EQ(Listed(SavePanel(s)).size(), 23u);
    EXPECT_GE(SavePanel(s)->field->cursor, 0);
}

// A save that cannot be written (a full drive, a write-protected folder,
// a folder, a pipe or a link out of the drive where the file goes, a pipe
// at the temporary name the file is written under first) leaves
// no file, keeps the frame with the name, and says so, with its cause, in
// the game's message box; closing the box draws the screen whole again.
TEST_F(FileSelTest, AFailedSaveSaysWhyAndTheFrameStays) {
    struct Case {
        const char* name;
        void (*arrange)(const fs::path& saves);
        void (*undo)(const fs::path& saves);
        std::vector<std::string> left;  // what the saves folder holds afterwards
        const char* told;
    };
    const char* const full = "FULL.CBV could not be saved. The disk may be full or write-protected.";
    const Case cases[] = {
        {"full drive", [](const fs::path&) { platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1000); },
         [](const fs::path&) { platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1u << 30); }, {}, full},
        {"write-protected", [](const fs::path&) { platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES", true); },
         [](const fs::path&) { platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES", false); }, {}, full},
        {"a folder of the name", [](const fs::path& saves) { fs::create_directories(saves / "FULL.CBV"); },
         [](const fs::path&) {}, {"FULL.CBV"},
         "FULL.CBV could not be saved: a folder of that name stands where the file goes."},
        {"a pipe of the name", [](const fs::path& saves) { ::mkfifo((saves / "FULL.CBV").c_str(), 0644); },
         [](const fs::path&) {}, {"FULL.CBV"},
         "FULL.CBV could not be saved: something that is not a file (a pipe or a device) stands where the file goes."},
        {"a link out of the drive",
         [](const fs::path& saves) { fs::create_symlink(fs::temp_directory_path() / "FULL.CBV", saves / "FULL.CBV"); },
         [](const fs::path&) {}, {"FULL.CBV"}, "FULL.CBV could not be saved: its name leads out of the game's drive."},
        {"a pipe at the temporary name", [](const fs::path& saves) { ::mkfifo((saves / "BRVTEMP.$$$").c_str(), 0644); },
         [](const fs::path& saves) { fs::remove(saves / "BRVTEMP.$$$"); }, {},
         "FULL.CBV could not be saved: a pipe or a device has taken its temporary name BRVTEMP.$$$ beside it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTree();
        ShellSheet* s = Open(0, ShellState::SaveGame);
        ASSERT_NE(s, nullptr);
        SaveGamePanel* panel = SavePanel(s);
        SaveGameFrame* frame = SaveFrame(s);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(frame, nullptr);
        TypeText(panel, "full");
        RunFrames(3);
        const uint32_t before = platform::TheVideoCard().ScanOut().Checksum();
        c.arrange(saves);
        printed.Clear();
        SaveNamedGame(frame, nullptr);
        RunFrames(3);
        c.undo(saves);
        EXPECT_EQ(SavesFolder(), c.left);  // neither the game nor a temporary file
        EXPECT_EQ(SaveFrame(s), frame);
        EXPECT_EQ(Field(panel), "FULL");
        auto* box = dynamic_cast<MessageBox*>(frame->firstChild);
        ASSERT_NE(box, nullptr);
        const std::vector<std::string> texts = printed.Strings();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.told), texts.end());
        if (std::string(c.name) == "full drive")
            testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "selector-notsaved", testgolden::kFolder,
                                   "selectors.txt");
        box->Close(7);
        RunFrames(3);
        EXPECT_EQ(frame->firstChild, nullptr);
        EXPECT_GE(panel->field->cursor, 0);  // another name can be typed
        EXPECT_EQ(platform::TheVideoCard().ScanOut().Checksum(), before);  // nothing of the box stays
        fs::remove_all(saves / "FULL.CBV");
    }
}

// The player's SAVES folder deleted while the game runs: a save makes it
// again, as the screen-picture key makes its folder, and the career is
// written there.
TEST_F(FileSelTest, ASaveMakesTheSavesFolderWhenItHasGone) {
    ShellSheet* s = Open(0, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    SaveGamePanel* panel = SavePanel(s);
    SaveGameFrame* frame = SaveFrame(s);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(frame, nullptr);
    TypeText(panel, "again");
    RunFrames(3);
    fs::remove_all(saves);
    SaveNamedGame(frame, nullptr);
    RunFrames(3);
    EXPECT_EQ(frame->firstChild, nullptr);  // no failure told
    EXPECT_TRUE(fs::is_regular_file(saves / "AGAIN.CBV"));
    EXPECT_FALSE(CareerUnsaved());
}

// Enter in the name saves under it, as the save button does; the hub then
// says, once, what the career was saved as. Enter (or save) with no name
// says what to do and saves nothing.
TEST_F(FileSelTest, EnterInTheNameSavesAndTheHubSaysAsWhat) {
    ShellSheet* s = Open(0, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    SaveGamePanel* panel = SavePanel(s);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(FocusSheet, panel);
    printed.Clear();
    Key(testfront::kEnter);
    RunFrames(3);
    EXPECT_TRUE(SavesFolder().empty());
    EXPECT_EQ(SaveFrame(s), s->currentFrame);
    EXPECT_TRUE(panel->askedForName);
    EXPECT_TRUE(PrintedString("Type a name first"));
    EXPECT_GE(panel->field->cursor, 0);   // still typing
    EXPECT_EQ(FocusSheet, panel);
    TypeText(panel, "brown");
    EXPECT_FALSE(panel->askedForName);
    g_Career.live.SetI16(career::kCampaignCounter, 7);   // a career no other test saved
    EXPECT_TRUE(CareerUnsaved());
    printed.Clear();
    Key(testfront::kEnter);
    RunFrames(40);
    EXPECT_NE(Hub(s), nullptr);
    EXPECT_EQ(SavesFolder(), std::vector<std::string>{"BROWN.CBV"});
    EXPECT_NE(dynamic_cast<StatusPanel*>(s->companion), nullptr);
    EXPECT_TRUE(PrintedString("Saved as BROWN.CBV"));
    EXPECT_FALSE(CareerUnsaved());
    // Once: the next status panel says nothing of it.
    s->state = static_cast<uint8_t>(ShellState::Roster);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(40);
    s->state = static_cast<uint8_t>(ShellState::Hub);
    s->currentFrame->Close(shell::kRedrawParent);
    printed.Clear();
    RunFrames(40);
    EXPECT_NE(dynamic_cast<StatusPanel*>(s->companion), nullptr);
    EXPECT_FALSE(PrintedString("Saved as BROWN.CBV"));
    // A change to the career is a change not saved.
    g_Career.live.SetI16(career::kCampaignCounter, 3);
    EXPECT_TRUE(CareerUnsaved());
}

// With saved games listed, the player meets the save frame from the hub's
// Save, pressed by the keys: the panel slides in, the focus shows on the
// name, the letters typed go there, and Enter saves under the name typed,
// at once, beside the listed game, which stays as it was. With the pointer
// moved onto the listed game (its row takes the focus), a letter typed
// brings the focus back to the name with the letter, and Enter saves the
// name shown.
TEST_F(FileSelTest, TheTypedNameIsSavedWhileSavedGamesAreListed) {
    constexpr uint8_t kN = 0x31, kE = 0x12, kW = 0x11, kX = 0x2D;
    // Frames as the mouse driver runs them: the pointer stays on the screen
    // (the keys put it on the element that takes them, wherever it is).
    auto runFrames = [this](int n) {
        for (int i = 0; i < n; ++i) {
            RunFrames(1);
            const uint8_t* p = g_KeyboardHandler->PointerPosition();
            const int x = p[0] | p[1] << 8, y = p[2] | p[3] << 8;
            MovePointer(static_cast<int16_t>(std::clamp(x, 0, forms::kScreenWidth - 40)),
                        static_cast<int16_t>(std::clamp(y, 0, forms::kScreenHeight - 40)));
        }
    };
    struct Case {
        const char* way;
        bool pointerOnTheList;
        const char* shown;
        const char* saved;
    };
    const Case cases[] = {
        {"typed", false, "NEWX", "NEWX.CBV"},
        {"typed with the pointer moved onto the listed game", true, "NEWX", "NEWX.CBV"},
    };
    UseDemoKeys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        PutSave("OLD.CBV", 0);
        const std::string old = testfiles::ReadBytes(saves / "OLD.CBV");
        Career(0);
        ShellSheet* s = OpenShell();
        ASSERT_NE(s, nullptr);
        runFrames(30);
        UiElement* save = nullptr;
        for (UiElement* e = s->currentFrame->drawnList; e != nullptr; e = e->firstLink)
            if (e->x == 360 && e->y == 6680) save = e;
        ASSERT_NE(save, nullptr);
        GiveKeys(s->currentFrame, save);
        runFrames(2);
        Key(testfront::kEnter);
        runFrames(40);
        SaveGamePanel* panel = SavePanel(s);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(Listed(panel), std::vector<std::string>{"OLD.CBV"});
        EXPECT_EQ(FocusSheet, panel);
        EXPECT_EQ(panel->current, panel->field);
        for (uint8_t scan : {kN, kE, kW}) {
            Key(scan);
            runFrames(2);
        }
        if (c.pointerOnTheList) {
            ListRow* row = Row(panel, 0);
            ASSERT_NE(row, nullptr);
            VirtualPoint at{row->x + 400, row->y + 200}, onScreen = at;
            TopSheet->window->ConvertPoint(onScreen, at, *panel->window);
            MovePointer(static_cast<int16_t>(onScreen.x), static_cast<int16_t>(onScreen.y));
            runFrames(3);
            EXPECT_EQ(panel->current, row);
        }
        Key(kX);
        runFrames(2);
        EXPECT_EQ(Field(panel), c.shown);
        EXPECT_EQ(FocusSheet, panel);
        EXPECT_EQ(panel->current, panel->field);   // where the letters went
        g_Career.live.SetI16(career::kCampaignCounter, 4);
        Key(testfront::kEnter);
        runFrames(40);
        EXPECT_NE(Hub(s), nullptr);   // saved at the first Enter, no question
        EXPECT_EQ(SavesFolder(), (std::vector<std::string>{c.saved, "OLD.CBV"}));
        EXPECT_EQ(testfiles::ReadBytes(saves / "OLD.CBV"), old);
        EXPECT_FALSE(CareerUnsaved());
        ClearTree();
        for (const std::string& name : SavesFolder()) fs::remove(saves / name);
    }
}

// The keys go through the save frame in reading order: from the typed
// name down into the listed games, from the last of them on to the
// frame's buttons, and back up the same way; Tab and Shift+Tab as Down
// and Up. A letter typed on a listed game still goes to the name.
TEST_F(FileSelTest, TheKeysGoFromTheNameThroughTheListedGames) {
    constexpr uint8_t kDown = 0x50, kUp = 0x48, kTab = 0x0F, kA = 0x1E;
    constexpr uint8_t kShift = 0x40;
    UseDemoKeys();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ClearTree();
        for (const std::string& name : SavesFolder()) fs::remove(saves / name);
        const char* extension = mode == 0 ? ".CBV" : ".HBV";
        PutSave(std::string("ALPHA") + extension, mode);
        PutSave(std::string("BRAVO") + extension, mode);
        ShellSheet* s = Open(mode, ShellState::SaveGame);
        ASSERT_NE(s, nullptr);
        SaveGamePanel* panel = SavePanel(s);
        SaveGameFrame* frame = SaveFrame(s);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(FocusSheet, panel);
        ASSERT_EQ(panel->current, panel->field);
        ListRow* first = Row(panel, 0);
        ListRow* second = Row(panel, 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        struct Step {
            uint8_t key, modifiers;
            Sheet* sheet;
            UiElement* element;
        };
        const Step steps[] = {
            {kDown, 0, panel, first},         {kDown, 0, panel, second},        {kUp, 0, panel, first},
            {kUp, 0, panel, panel->field},    {kTab, 0, panel, first},          {kTab, 0, panel, second},
            {kTab, kShift, panel, first},     {kTab, kShift, panel, panel->field},
            {kDown, 0, panel, first},         {kDown, 0, panel, second},        {kDown, 0, frame, frame->saveButton},
            {kUp, 0, panel, second},
        };
        int n = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(n++);
            Key(step.key, kKeyPress, step.modifiers);
            RunFrames(2);
            EXPECT_EQ(FocusSheet, step.sheet);
            if (FocusSheet == step.sheet) { EXPECT_EQ(step.sheet->current, step.element); }
        }
        // A letter typed on a listed game goes to the name.
        Key(kA);
        RunFrames(2);
        EXPECT_EQ(FocusSheet, panel);
        EXPECT_EQ(panel->current, panel->field);
        EXPECT_EQ(Field(panel).back(), 'A');
    }
}

// Esc on a listed game goes back to the hub, in the save frame as in the
// load frame; on the typed name it clears the name and the frame stays.
TEST_F(FileSelTest, EscOnAListedGameGoesBackToTheHub) {
    constexpr uint8_t kDown = 0x50, kEsc = 0x01;
    UseDemoKeys();
    for (ShellState state : {ShellState::SaveGame, ShellState::LoadGame}) {
        SCOPED_TRACE(static_cast<int>(state));
        ClearTree();
        for (const std::string& name : SavesFolder()) fs::remove(saves / name);
        PutSave("ALPHA.CBV", 0);
        ShellSheet* s = Open(0, state);
        ASSERT_NE(s, nullptr);
        auto* panel = dynamic_cast<FileListSheet*>(s->companion);
        ASSERT_NE(panel, nullptr);
        if (state == ShellState::SaveGame) {
            TypeText(SavePanel(s), "ab");
            Key(kEsc);
            RunFrames(2);
            EXPECT_EQ(Field(SavePanel(s)), "");   // the name cleared, the frame still there
            EXPECT_EQ(SavePanel(s), panel);
            Key(kDown);
            RunFrames(2);
        } else {
            GiveKeys(panel, Row(panel, 0));
            RunFrames(2);
        }
        ASSERT_EQ(FocusSheet, panel);
        ASSERT_EQ(panel->current, Row(panel, 0));
        Key(kEsc);
        RunFrames(40);
        EXPECT_NE(Hub(s), nullptr);
    }
}

// Esc on the save frame's empty name (as it opens, or once a typed name is
// cleared) leaves the frame as its back button does.
TEST_F(FileSelTest, EscOnAnEmptyNameLeavesTheSaveFrame) {
    constexpr uint8_t kEsc = 0x01;
    UseDemoKeys();
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a name typed" : "as it opens");
        ClearTree();
        ShellSheet* s = Open(0, ShellState::SaveGame);
        ASSERT_NE(s, nullptr);
        SaveGamePanel* panel = SavePanel(s);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(FocusSheet, panel);
        ASSERT_EQ(panel->current, panel->field);
        if (typed) {
            TypeText(panel, "ab");
            Key(kEsc);
            RunFrames(2);
            EXPECT_EQ(Field(panel), "");   // the name cleared, the frame still there
            ASSERT_EQ(SavePanel(s), panel);
        }
        Key(kEsc);
        RunFrames(40);
        EXPECT_NE(Hub(s), nullptr);
    }
}

// The pointer resting on the panel's margin beside the name redraws the
// name but leaves it the keys: Enter still saves.
TEST_F(FileSelTest, ThePointerBesideTheNameLeavesItTheKeys) {
    ShellSheet* s = Open(1, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    SaveGamePanel* panel = SavePanel(s);
    ASSERT_NE(panel, nullptr);
    VirtualPoint at{400, 400}, onScreen = at;   // in the margin above the name
    TopSheet->window->ConvertPoint(onScreen, at, *panel->window);
    MovePointer(static_cast<int16_t>(onScreen.x), static_cast<int16_t>(onScreen.y));
    RunFrames(3);
    EXPECT_EQ(FocusSheet, panel);
    EXPECT_EQ(panel->current, panel->field);
    TypeText(panel, "mayer");
    Key(testfront::kEnter);
    RunFrames(40);
    EXPECT_NE(Hub(s), nullptr);
    EXPECT_EQ(SavesFolder(), std::vector<std::string>{"MAYER.HBV"});
}

// The hub's line after a save in the other campaigns' status panel: under
// the title, above the time and the sky.
TEST_F(FileSelTest, TheHubSaysSavedAsInEveryLayout) {
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        ClearTree();
        ShellSheet* s = Open(mode, ShellState::SaveGame);
        ASSERT_NE(s, nullptr);
        TypeText(SavePanel(s), "mayer");
        printed.Clear();
        Key(testfront::kEnter);
        RunFrames(60);
        ASSERT_NE(Hub(s), nullptr);
        EXPECT_TRUE(PrintedString(mode == 1 ? "Saved as MAYER.HBV" : "Saved as MAYER.TBV"));
        testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "selector-savedas" + std::to_string(mode),
                               testgolden::kFolder, "selectors.txt");
    }
}

// Replacing a saved game that cannot be written (a full drive, a
// write-protected folder): the question answered yes by the keys, its box
// gone, the failure is shown over the screen and holds the keys; its close
// gives the name back for typing, and the same save goes through once the
// drive takes it.
TEST_F(FileSelTest, AFailedReplacingSaveIsShownAndTheFrameStaysUsable) {
    struct Case {
        const char* name;
        void (*arrange)();
        void (*undo)();
    };
    const Case cases[] = {
        {"full drive", [] { platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1000); },
         [] { platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1u << 30); }},
        {"write-protected", [] { platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES", true); },
         [] { platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES", false); }},
    };
    constexpr uint8_t kUp = 0x48;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTree();
        testfiles::WriteBytes(saves / "OLD.CBV", "stale");
        ShellSheet* s = Open(0, ShellState::SaveGame);
        ASSERT_NE(s, nullptr);
        SaveGamePanel* panel = SavePanel(s);
        SaveGameFrame* frame = SaveFrame(s);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(frame, nullptr);
        TypeText(panel, "old");
        Key(testfront::kEnter);
        RunFrames(3);
        auto* question = dynamic_cast<QuestionBox*>(frame->firstChild);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(FocusSheet, question);
        c.arrange();
        Key(kUp);   // to yes
        RunFrames(1);
        printed.Clear();
        Key(testfront::kEnter);
        RunFrames(6);
        c.undo();
        EXPECT_EQ(testfiles::ReadBytes(saves / "OLD.CBV"), "stale");
        EXPECT_EQ(SavesFolder(), std::vector<std::string>{"OLD.CBV"});   // no temporary file either
        auto* box = dynamic_cast<MessageBox*>(frame->firstChild);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(FocusSheet, box);
        EXPECT_EQ(s->currentFrame, frame);
        // The box was drawn after the panel beside the frame last was, so
        // that nothing covers it.
        const std::vector<std::string> texts = printed.Strings();
        const auto told = std::find(texts.rbegin(), texts.rend(),
                                    "OLD.CBV could not be saved. The disk may be full or write-protected.");
        ASSERT_NE(told, texts.rend());
        EXPECT_LT(told, std::find(texts.rbegin(), texts.rend(), "Save a career"));
        if (std::string(c.name) == "full drive")
            testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "selector-resave-failed", testgolden::kFolder,
                                   "selectors.txt");
        Key(testfront::kEnter);   // the box's OK
        RunFrames(3);
        EXPECT_EQ(frame->firstChild, nullptr);
        EXPECT_EQ(FocusSheet, panel);
        EXPECT_GE(panel->field->cursor, 0);
        EXPECT_EQ(Field(panel), "OLD");
        // The same save again, the drive willing.
        Key(testfront::kEnter);
        RunFrames(3);
        ASSERT_NE(dynamic_cast<QuestionBox*>(frame->firstChild), nullptr);
        Key(kUp);
        RunFrames(1);
        Key(testfront::kEnter);
        RunFrames(40);
        EXPECT_NE(Hub(s), nullptr);
        const std::vector<uint8_t> expected = SaveGameBytes(g_Career.live);
        EXPECT_EQ(testfiles::ReadBytes(saves / "OLD.CBV"), std::string(expected.begin(), expected.end()));
    }
}

// The overwrite question answered no leaves the screen as it was before
// the question.
TEST_F(FileSelTest, TheQuestionLeavesTheScreenWhenAnsweredNo) {
    PutSave("OLD.CBV", 0);
    ShellSheet* s = Open(0, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    TypeText(SavePanel(s), "old");
    RunFrames(3);
    const uint32_t before = platform::TheVideoCard().ScanOut().Checksum();
    SaveNamedGame(SaveFrame(s), nullptr);
    RunFrames(3);
    auto* question = dynamic_cast<QuestionBox*>(SaveFrame(s)->firstChild);
    ASSERT_NE(question, nullptr);
    EXPECT_NE(platform::TheVideoCard().ScanOut().Checksum(), before);
    *question->answer = 0;
    question->Close(7);
    RunFrames(3);
    EXPECT_EQ(platform::TheVideoCard().ScanOut().Checksum(), before);
}

// A listed name longer than the field is cut to it; a display holds any
// listed name, 15 characters and the terminator.
TEST_F(FileSelTest, LongListedNamesStayInTheirBuffers) {
    PutSave("ABCDEFGH.HBV", 1);
    ShellSheet* s = Open(1, ShellState::SaveGame);
    ASSERT_NE(s, nullptr);
    SaveGamePanel* panel = SavePanel(s);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(Listed(panel), std::vector<std::string>{"ABCDEFGH.HBV"});
    SelectSavedGame(panel, Row(panel, 0));
    EXPECT_EQ(Field(panel), "ABCDEF");  // the other campaigns' field holds six
    s->state = static_cast<uint8_t>(ShellState::LoadGame);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(40);
    LoadGamePanel* load = LoadPanel(s);
    ASSERT_NE(load, nullptr);
    std::strcpy(load->listing->slots[1], "ABCDEFGHIJK.HBV");
    SelectSavedGame(load, Row(load, 0));
    EXPECT_STREQ(load->name, "ABCDEFGHIJK.HBV");
    EXPECT_STREQ(load->listing->slots[0], "ABCDEFGHIJK.HBV");
    RunFrames(2);
}

TEST_F(FileSelTest, LoadingTakesOnlyACheckedCampaignGame) {
    // The saved career: the second campaign at step 2 with a name of its own.
    Career(1, 2);
    std::strcpy(g_Career.live.PlayerName(), "SAVED");
    PutSave("GOOD.HBV", 1);
    const std::vector<uint8_t> good = SaveGameBytes(g_Career.live);
    auto put = [&](const char* name, std::vector<uint8_t> bytes) {
        testfiles::WriteBytes(saves / name, std::string(bytes.begin(), bytes.end()));
    };
    std::vector<uint8_t> header = good;
    header[5] ^= 1;
    std::vector<uint8_t> quick = good;
    quick[0] = 5;
    put("HEADER.HBV", header);
    put("QUICK.HBV", quick);
    put("SHORT.HBV", std::vector<uint8_t>(good.begin(), good.begin() + 2000));

    std::vector<uint8_t> later = good;
    later[27] = '8';  // saved by a build of 1998
    std::vector<uint8_t> picture = good;
    picture[682] = 0xFF;  // a picture word that names no picture
    put("LATER.HBV", later);
    put("PICTURE.HBV", picture);
    put("UNREAD.HBV", good);
    platform::TheMachine().Dos().SetDamaged("C:\\SAVES\\UNREAD.HBV", 100);

    ShellSheet* s = Open(1, ShellState::LoadGame);
    ASSERT_NE(s, nullptr);
    LoadGamePanel* panel = LoadPanel(s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Listed(panel), (std::vector<std::string>{"GOOD.HBV", "HEADER.HBV", "LATER.HBV", "PICTURE.HBV",
                                                       "QUICK.HBV", "SHORT.HBV", "UNREAD.HBV"}));
    // Before any row: the pattern itself names nothing, and nothing happens.
    const uint8_t state = s->state;
    LoadChosenGame(s->currentFrame, nullptr);
    EXPECT_EQ(g_Career.live.CampaignCounter(), 0);
    EXPECT_EQ(s->state, state);
    EXPECT_EQ(s->currentFrame->firstChild, nullptr);
    // A refused game names the file and says why; the frame stays, and the
    // file is as it was.
    const struct {
        const char* name;
        const char* told;
    } refusals[] = {
        {"HEADER.HBV", "HEADER.HBV cannot be loaded: the file is damaged."},
        {"QUICK.HBV", "QUICK.HBV cannot be loaded: the file is damaged."},
        {"SHORT.HBV", "SHORT.HBV cannot be loaded: the file is damaged."},
        {"PICTURE.HBV", "PICTURE.HBV cannot be loaded: the file is damaged."},
        {"LATER.HBV", "LATER.HBV cannot be loaded: it was saved by another version of the game."},
        {"UNREAD.HBV", "UNREAD.HBV cannot be loaded: the file cannot be read."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        const std::string bytes = testfiles::ReadBytes(saves / r.name);
        std::strcpy(g_CurrentSaveListing->slots[0], r.name);
        printed.Clear();
        LoadChosenGame(s->currentFrame, nullptr);
        RunFrames(3);
        EXPECT_EQ(g_GameMode, 1);
        EXPECT_EQ(g_Career.live.CampaignCounter(), 0);
        EXPECT_STRNE(g_Career.live.PlayerName(), "SAVED");
        EXPECT_EQ(s->state, state);
        auto* box = dynamic_cast<MessageBox*>(s->currentFrame->firstChild);
        ASSERT_NE(box, nullptr);
        const std::vector<std::string> texts = printed.Strings();
        EXPECT_NE(std::find(texts.begin(), texts.end(), r.told), texts.end());
        EXPECT_EQ(testfiles::ReadBytes(saves / r.name), bytes);
        box->Close(7);
        RunFrames(3);
    }
    // Names that would leave the saves directory are refused.
    for (const char* hostile : {"..\\GOOD.HBV", "A\\..\\GOOD.HBV", "C:GOOD.HBV", "*.HBV"}) {
        std::snprintf(g_CurrentSaveListing->slots[0], filesel::kNameBytes, "%s", hostile);
        LoadChosenGame(s->currentFrame, nullptr);
        EXPECT_EQ(g_Career.live.CampaignCounter(), 0) << hostile;
    }
    RunFrames(40);
    s = dynamic_cast<ShellSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    s->state = static_cast<uint8_t>(ShellState::LoadGame);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(40);
    panel = LoadPanel(s);
    ASSERT_NE(panel, nullptr);
    SelectSavedGame(panel, Row(panel, 0));
    EXPECT_STREQ(panel->name, panel->listing->slots[0]);
    std::strcpy(g_CurrentSaveListing->slots[0], "GOOD.HBV");
    LoadChosenGame(s->currentFrame, nullptr);
    EXPECT_EQ(g_Career.live.CampaignCounter(), 2);
    EXPECT_STREQ(g_Career.live.PlayerName(), "SAVED");
}

// Careers of the fourth campaign that the game itself never writes: each
// loaded, then stopped the next mission's preparation blaming an intact data
// file (an event file, DEFS7.DIR, the battlefield files). The load refuses
// each by its own name and keeps the career in play; the intact career
// loads, and its mission loads as the flight loads it.
TEST_F(FileSelTest, DamagedCareersOfTheFourthCampaignAreRefusedByName) {
    struct Damage {
        const char* name;
        void (*damage)(CareerRecord& c);
    };
    const Damage damages[] = {
        {"COUNTER.EBV", [](CareerRecord& c) { c.SetI32(career::kEventCounter, 50); }},
        {"KIND.EBV",
         [](CareerRecord& c) {
             c.Event(3).Set(c.Event(3).Uid(), 0x0F07, 1);   // the kind names DEFS7.DIR
         }},
        // A route point's UID none of the mission's files loads: the event
        // file names it and waits for it to the end.
        {"UID.EBV", [](CareerRecord& c) { c.Event(0).Set(kBandRoutePoints + 255, career::kBudgetEventKind, 4); }},
        {"TARGET.EBV", [](CareerRecord& c) { c.Event(1).Set(kBandEventTargets + 127, career::kDamageEventKind, 1); }},
        // The area of the second campaign's front under the fourth's battlefield.
        {"AREA.EBV", [](CareerRecord& c) { c.SetU16(career::kAreaFile, 28355); }},
        // A career the career fuzz target found (the file below): its
        // mission resolves, the events the local map loads name a UID none
        // of their files loads.
        {"LOCAL.EBV", nullptr},
    };
    Career(3, 2);
    std::strcpy(g_Career.live.PlayerName(), "SAVED");
    PutSave("GOOD.EBV", 3);
    for (const Damage& d : damages) {
        if (d.damage == nullptr) continue;
        CareerRecord kept = g_Career.live;
        d.damage(g_Career.live);
        PutSave(d.name, 3);
        g_Career.live = kept;
    }
    fs::copy_file(BRV_SOURCE_DIR "/tests/screens/shell/data/localmap-events.ebv", saves / "LOCAL.EBV",
                  fs::copy_options::overwrite_existing);
    ShellSheet* s = Open(3, ShellState::LoadGame);
    ASSERT_NE(s, nullptr);
    const std::vector<uint8_t> before = SaveGameBytes(g_Career.live);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::strcpy(g_CurrentSaveListing->slots[0], d.name);
        printed.Clear();
        LoadChosenGame(s->currentFrame, nullptr);
        RunFrames(3);
        EXPECT_EQ(SaveGameBytes(g_Career.live), before);
        EXPECT_TRUE(PrintedString(std::string(d.name) + " cannot be loaded: the file is damaged."));
        auto* box = dynamic_cast<MessageBox*>(s->currentFrame->firstChild);
        ASSERT_NE(box, nullptr);
        box->Close(7);
        RunFrames(3);
    }
    std::strcpy(g_CurrentSaveListing->slots[0], "GOOD.EBV");
    LoadChosenGame(s->currentFrame, nullptr);
    EXPECT_STREQ(g_Career.live.PlayerName(), "SAVED");
    EXPECT_EQ(g_Career.live.CampaignCounter(), 2);
}

// Careers one byte from careers the game saved, each of which the load took:
// then the next mission's preparation stopped the game blaming an intact
// battlefield file (a mode byte or an area file of another campaign, a
// flight holding the whole roster), or the hub showed another campaign's
// screen over this one's buttons, a wind of thousands of miles an hour or a
// date decades past the war. Each is refused by its own name, and the career in play stays; the
// careers they came from load.
TEST_F(FileSelTest, CareersTheGameNeverWritesAreRefusedByName) {
    // A byte of the file: the mode byte, then the record from its offset 16.
    auto at = [](int recordOffset) { return static_cast<size_t>(kSavedRecordAt + 4 + recordOffset - 16); };
    auto put16 = [](std::vector<uint8_t>& f, size_t i, int v) {
        f[i] = static_cast<uint8_t>(v);
        f[i + 1] = static_cast<uint8_t>(v >> 8);
    };
    struct Damaged {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damaged> damaged;
    const int16_t steps[4] = {2, 1, 3, 2};
    for (int mode = 0; mode < 4; ++mode) {
        Career(mode, steps[mode]);
        const std::vector<uint8_t> good = SaveGameBytes(g_Career.live);
        for (int other = 0; other < 4; ++other) {
            if (other == mode) continue;
            std::vector<uint8_t> f = good;
            f[0] = static_cast<uint8_t>(other);
            damaged.push_back({"MODE" + std::to_string(mode) + "AS" + std::to_string(other) + ".SAV", f});
        }
        // The area of the other stretch of front under this campaign's battlefields.
        std::vector<uint8_t> area = good;
        put16(area, at(career::kAreaFile), mode == 1 ? 28351 : 28355);
        damaged.push_back({"AREA" + std::to_string(mode) + ".SAV", area});
        std::vector<uint8_t> flight = good;
        put16(flight, at(career::kFlightPlan + 8), kRosterSlots);
        damaged.push_back({"FLIGHT" + std::to_string(mode) + ".SAV", flight});
        std::vector<uint8_t> wind = good;
        put16(wind, at(career::kWindSpeed), 7330);
        damaged.push_back({"WIND" + std::to_string(mode) + ".SAV", wind});
        std::vector<uint8_t> date = good;
        put16(date, at(career::kMissionDate) + 2, 0x7FFF);   // 19 January 1969
        damaged.push_back({"DATE" + std::to_string(mode) + ".SAV", date});
        PutSave("GOOD" + std::to_string(mode) + ".SAV", mode);
    }
    for (const Damaged& d : damaged)
        testfiles::WriteBytes(saves / d.name, std::string(d.bytes.begin(), d.bytes.end()));

    Career(1);
    std::strcpy(g_Career.live.PlayerName(), "IN PLAY");
    ShellSheet* s = Open(1, ShellState::LoadGame);
    ASSERT_NE(s, nullptr);
    const std::vector<uint8_t> before = SaveGameBytes(g_Career.live);
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.name);
        std::strcpy(g_CurrentSaveListing->slots[0], d.name.c_str());
        printed.Clear();
        LoadChosenGame(s->currentFrame, nullptr);
        RunFrames(3);
        EXPECT_EQ(g_GameMode, 1);
        EXPECT_EQ(SaveGameBytes(g_Career.live), before);
        EXPECT_TRUE(PrintedString(d.name + " cannot be loaded: the file is damaged."));
        auto* box = dynamic_cast<MessageBox*>(s->currentFrame->firstChild);
        ASSERT_NE(box, nullptr);
        box->Close(7);
        RunFrames(3);
    }
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        const std::string path = "C:\\SAVES\\GOOD" + std::to_string(mode) + ".SAV";
        EXPECT_TRUE(LoadCareerFile(path.c_str()));
        EXPECT_EQ(g_GameMode, mode);
        EXPECT_EQ(g_Career.live.CampaignCounter(), steps[mode]);
    }
}

// The frame opens at once; its panel follows once the status panel has
// slid out. A button pressed in between finds no listing.
TEST_F(FileSelTest, TheButtonsBetweenFrameAndPanelDoNothing) {
    PutSave("GAME.CBV", 0);
    Career(0, 1);
    ShellSheet* s = OpenShell(30);
    ASSERT_NE(s, nullptr);
    // A load panel has come and gone: its listing went with it.
    s->state = static_cast<uint8_t>(ShellState::LoadGame);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(40);
    ASSERT_NE(LoadPanel(s), nullptr);
    std::strcpy(g_CurrentSaveListing->slots[0], "GAME.CBV");
    s->state = static_cast<uint8_t>(ShellState::Hub);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(40);
    EXPECT_EQ(g_CurrentSaveListing, nullptr);
    s->state = static_cast<uint8_t>(ShellState::LoadGame);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(1);
    ASSERT_NE(dynamic_cast<LoadGameFrame*>(s->currentFrame), nullptr);
    ASSERT_EQ(LoadPanel(s), nullptr);
    LoadChosenGame(s->currentFrame, nullptr);
    EXPECT_EQ(g_Career.live.CampaignCounter(), 1);  // nothing loaded
    RunFrames(40);
    s->state = static_cast<uint8_t>(ShellState::SaveGame);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(1);
    ASSERT_NE(SaveFrame(s), nullptr);
    ASSERT_EQ(SavePanel(s), nullptr);
    SaveNamedGame(SaveFrame(s), nullptr);
    DeleteNamedGame(SaveFrame(s), nullptr);
    EXPECT_EQ(SavesFolder(), std::vector<std::string>{"GAME.CBV"});
}

// The title's load frame lists the four campaigns' games; a load sets the
// game mode and goes to the shell, anything else back to a new title.
TEST_F(FileSelTest, TheTitleLoadsAnyCampaign) {
    Career(2, 3);
    PutSave("THIRD.SBV", 2);
    Career(0);
    PutSave("FIRST.CBV", 0);
    PutSave("SECOND.HBV", 1);
    PutSave("FOURTH.TBV", 3);
    testfiles::WriteBytes(saves / "OTHER.TXT", "x");
    Start(NewTitleSheet);
    RunFrames(1);
    auto* t = dynamic_cast<TitleSheet*>(TopSheet);
    ASSERT_NE(t, nullptr);
    for (UiElement* e = t->focusList; e != nullptr; e = e->secondLink)
        if (e->y == 4720) e->Press(t, e);
    RunFrames(2);
    auto* frame = dynamic_cast<TitleLoadFrame*>(t->firstChild);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Listed(frame), (std::vector<std::string>{"FIRST.CBV", "FOURTH.TBV", "SECOND.HBV", "THIRD.SBV"}));
    // Back: a new title.
    for (UiElement* e = frame->focusList; e != nullptr; e = e->secondLink)
        if (e->y == 2400) e->Press(frame, e);
    RunFrames(3);
    auto* again = dynamic_cast<TitleSheet*>(TopSheet);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->firstChild, nullptr);
    for (UiElement* e = again->focusList; e != nullptr; e = e->secondLink)
        if (e->y == 4720) e->Press(again, e);
    RunFrames(2);
    frame = dynamic_cast<TitleLoadFrame*>(again->firstChild);
    ASSERT_NE(frame, nullptr);
    for (int k = 0; k < 4; ++k)
        if (std::string(frame->listing->slots[Row(frame, k)->index + 1]) == "THIRD.SBV") SelectSavedGame(frame, Row(frame, k));
    EXPECT_STREQ(frame->name, "THIRD.SBV");
    LoadFromTitle(frame, nullptr);
    EXPECT_EQ(again->result, filesel::kLoaded);
    EXPECT_EQ(g_GameMode, 2);
    EXPECT_EQ(g_Career.live.CampaignCounter(), 3);
    RunFrames(3);
    EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
}

// The load frames with no career chosen: the name line says to choose one,
// or that there is none; load pressed then says it in red and hands the
// keys to the list's first name. A focused name shows its focus, which the
// chosen one without the focus does not.
TEST_F(FileSelTest, LoadWithNothingChosenSaysWhatToDo) {
    auto PrintedString = [this](const std::string& text) {
        const std::vector<std::string> texts = printed.Strings();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    UseDemoKeys();
    constexpr uint8_t kUp = 0x48;
    auto openTitleFrame = [this] {
        ClearTree();
        Start(NewTitleSheet);
        RunFrames(1);
        auto* t = static_cast<TitleSheet*>(TopSheet);
        TopSheet->ChildSheet(NewTitleLoadFrame(title::kLoadFramePlace, TopSheet->window, &t->result));
        printed.Clear();
        RunFrames(3);
        return dynamic_cast<TitleLoadFrame*>(t->firstChild);
    };
    TitleLoadFrame* frame = openTitleFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(PrintedString("No saved careers"));
    Key(testfront::kEnter);
    RunFrames(3);
    EXPECT_TRUE(frame->askedToChoose);
    EXPECT_EQ(dynamic_cast<TitleSheet*>(TopSheet)->firstChild, frame);

    PutSave("BROWN.CBV", 0);
    PutSave("SMITH.HBV", 1);
    frame = openTitleFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(PrintedString("Choose a career below"));
    EXPECT_FALSE(frame->askedToChoose);
    printed.Clear();
    Key(testfront::kEnter);
    RunFrames(3);
    EXPECT_TRUE(frame->askedToChoose);
    EXPECT_TRUE(PrintedString("Choose a career below"));
    EXPECT_EQ(frame->name[0], 0);
    ASSERT_EQ(FocusSheet, frame);
    ListRow* first = Row(frame, 0);
    ASSERT_EQ(frame->current, first);
    const uint64_t focused = PictureOf(frame, first);
    Key(testfront::kEnter);   // chosen
    RunFrames(3);
    EXPECT_STREQ(frame->name, "BROWN.CBV");
    Key(kUp);                 // the focus back to the frame's buttons
    RunFrames(3);
    ASSERT_NE(frame->current, first);
    EXPECT_NE(PictureOf(frame, first), focused);

    // The shell's load frame hands the keys to its panel's list.
    ClearTree();
    ShellSheet* s = Open(0, ShellState::LoadGame);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(LoadPanel(s), nullptr);
    GiveKeys(s->currentFrame, nullptr);   // on load, as Page Down from the list leaves them
    Key(testfront::kEnter);
    RunFrames(3);
    EXPECT_TRUE(LoadPanel(s)->askedToChoose);
    EXPECT_EQ(FocusSheet, LoadPanel(s));
    EXPECT_EQ(LoadPanel(s)->current, Row(LoadPanel(s), 0));
    EXPECT_EQ(g_Career.live.CampaignCounter(), 0);   // nothing loaded
}

// A damaged game chosen on the title's load frame: the frame stays, with
// the box that names the file and why; the title stays the title.
TEST_F(FileSelTest, TheTitleToldOfARefusedGameKeepsItsFrame) {
    Career(0);
    PutSave("BROKEN.CBV", 0);
    std::string bytes = testfiles::ReadBytes(saves / "BROKEN.CBV");
    bytes[682] = static_cast<char>(0xFF);
    testfiles::WriteBytes(saves / "BROKEN.CBV", bytes);
    Start(NewTitleSheet);
    RunFrames(1);
    auto* t = dynamic_cast<TitleSheet*>(TopSheet);
    ASSERT_NE(t, nullptr);
    TopSheet->ChildSheet(NewTitleLoadFrame(title::kLoadFramePlace, TopSheet->window, &t->result));
    RunFrames(2);
    auto* frame = dynamic_cast<TitleLoadFrame*>(t->firstChild);
    ASSERT_NE(frame, nullptr);
    SelectSavedGame(frame, Row(frame, 0));
    const uint8_t result = t->result;
    printed.Clear();
    LoadFromTitle(frame, nullptr);
    RunFrames(3);
    EXPECT_EQ(t->result, result);
    EXPECT_EQ(TopSheet, t);
    EXPECT_EQ(t->firstChild, frame);
    auto* box = dynamic_cast<MessageBox*>(frame->firstChild);
    ASSERT_NE(box, nullptr);
    const std::vector<std::string> texts = printed.Strings();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "BROKEN.CBV cannot be loaded: the file is damaged."), texts.end());
    box->Close(7);
    RunFrames(3);
    EXPECT_EQ(frame->firstChild, nullptr);
    EXPECT_EQ(t->firstChild, frame);
}

// A new career as far as the screens go today: the set-up with a typed
// name, its start (the mission's video, then the shell until the flight
// exists), the hub's save under a typed name; then, from the title, the
// load of that game back into the shell.
TEST_F(FileSelTest, ANewCareerIsNamedSavedAndLoadedBack) {
    Career(0);
    Start(NewCareerSetupSheet);
    RunFrames(2);
    auto* setup = dynamic_cast<CareerSetupSheet*>(TopSheet);
    ASSERT_NE(setup, nullptr);
    setup->state = carsetup::kPilotName;
    setup->sideFrame->Close(7);
    RunFrames(40);
    auto* namePanel = dynamic_cast<PilotNamePanel*>(setup->companion);
    ASSERT_NE(namePanel, nullptr);
    EditField::ClearText(namePanel, EditFieldArgument(namePanel->field));
    for (const char* c = "ROY BROWN"; *c != 0; ++c) {
        g_KeyboardHandler->Sink().eventCharacter = static_cast<uint8_t>(*c);
        const CommandEntry& entry = namePanel->Commands()[*c == ' ' ? 32 : forms::kCommandCharacter];
        entry.handler(namePanel, entry.argument);
    }
    setup->state = carsetup::kStart;
    setup->sideFrame->Close(7);
    RunFrames(2);
    ASSERT_GE(RunWhile<VideoSheet>(4000), 0);
    RunFrames(30);
    auto* s = dynamic_cast<ShellSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    s->state = static_cast<uint8_t>(ShellState::SaveGame);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(40);
    ASSERT_NE(SavePanel(s), nullptr);
    TypeText(SavePanel(s), "roy");
    SaveNamedGame(SaveFrame(s), nullptr);
    RunFrames(40);
    EXPECT_NE(Hub(s), nullptr);
    const std::string file = testfiles::ReadBytes(saves / "ROY.CBV");
    ASSERT_EQ(file.size(), static_cast<size_t>(kNewCareerSaveBytes));
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(file.substr(1, 27), "Mervo Savegame: Jan 09 1997");
    EXPECT_EQ(file.substr(28 + 4 + career::kPlayerName - 16, 10), std::string("ROY BROWN\0", 10));

    // Another career in between; then the title's load.
    Career(2);
    ClearTree();
    Start(NewTitleSheet);
    RunFrames(1);
    auto* t = dynamic_cast<TitleSheet*>(TopSheet);
    ASSERT_NE(t, nullptr);
    for (UiElement* e = t->focusList; e != nullptr; e = e->secondLink)
        if (e->y == 4720) e->Press(t, e);
    RunFrames(2);
    auto* frame = dynamic_cast<TitleLoadFrame*>(t->firstChild);
    ASSERT_NE(frame, nullptr);
    SelectSavedGame(frame, Row(frame, 0));
    LoadFromTitle(frame, nullptr);
    RunFrames(40);
    ASSERT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_GameMode, 0);
    EXPECT_STREQ(g_Career.live.PlayerName(), "ROY BROWN");
    EXPECT_STREQ(g_TextManager->GetString(g_Career.live.PilotNameText()), "ROY BROWN");
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "selector-loaded", testgolden::kFolder,
                           "selectors.txt");
}

TEST_F(FileSelTest, TheScreensLookAsTheyDid) {
    PutSave("BROWN.CBV", 0);
    PutSave("SMITH.HBV", 1);
    struct Case {
        int mode;
        ShellState state;
        const char* name;
    };
    for (const Case& c : {Case{0, ShellState::SaveGame, "savepanel0"}, Case{1, ShellState::SaveGame, "savepanel1"},
                          Case{0, ShellState::LoadGame, "loadpanel0"}}) {
        SCOPED_TRACE(c.name);
        ClearTree();
        ShellSheet* s = Open(c.mode, c.state);
        ASSERT_NE(s, nullptr);
        if (SavePanel(s) != nullptr) TypeText(SavePanel(s), c.mode == 0 ? "brown" : "smith");
        if (SavePanel(s) != nullptr) {
            // The keys on the save button, as Tab leaves them: the name
            // shows no focus any more.
            // The pointer stays where it was for the cases after this.
            uint8_t pointer[4];
            std::memcpy(pointer, g_KeyboardHandler->PointerPosition(), sizeof pointer);
            GiveKeys(SaveFrame(s), SaveFrame(s)->saveButton);
            std::memcpy(g_KeyboardHandler->PointerPosition(), pointer, sizeof pointer);
            RunFrames(2);
            testprint::PrintLog log;
            SaveNamedGame(SaveFrame(s), SaveFrame(s)->saveButton);  // the name exists: the question
            RunFrames(3);
            // The panel beside the frame is drawn after the frame's boxes:
            // its field stays as it was while the question stands over it.
            const std::vector<std::string> printed = log.Strings();
            EXPECT_NE(std::find_if(printed.begin(), printed.end(),
                                   [](const std::string& t) { return t.find("saved already") != std::string::npos; }),
                      printed.end());
            EXPECT_EQ(std::find_if(printed.begin(), printed.end(),
                                   [](const std::string& t) { return t == "BROWN.CBV" || t == "SMITH.HBV"; }),
                      printed.end());
        }
        testgolden::CheckImage(platform::TheVideoCard().ScanOut(), std::string("selector-") + c.name,
                               testgolden::kFolder, "selectors.txt");
    }
    ClearTree();
    Start(NewTitleSheet);
    RunFrames(1);
    TopSheet->ChildSheet(NewTitleLoadFrame(title::kLoadFramePlace, TopSheet->window,
                                           &static_cast<TitleSheet*>(TopSheet)->result));
    RunFrames(3);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "selector-titleload", testgolden::kFolder,
                           "selectors.txt");
}

}  // namespace

namespace {

// The game itself, headless, on the private copy: past the opening video
// to the title, its load frame, the saved game's row, load; in the shell
// the hub's save, a typed name, save; back on the hub until the machine
// powers off.
TEST_F(FileSelTest, TheGameLoadsASavedCareerFromTheTitle) {
    Career(0);
    std::strcpy(g_Career.live.PlayerName(), "ROY BROWN");
    PutSave("ROY.CBV", 0);
    // Enter skips the video; two downs reach the load button, Enter opens the
    // frame; up to the row, Enter chooses it; down to load, Enter. The
    // shell's hub opens on the start of the mission: two downs (the roster,
    // then save), Enter; "brn" typed (the name field has the keys), Page
    // Down to the frame, up twice (delete, then save), Enter.
    const std::string script = (copy / "load.txt").string();
    testfiles::WriteBytes(script,
                          "1000 key 1c press\n1100 key 1c release\n"
                          "3000 key e050 press\n3100 key e050 release\n"
                          "3300 key e050 press\n3400 key e050 release\n"
                          "3600 key 1c press\n3700 key 1c release\n"
                          "5000 key e048 press\n5100 key e048 release\n"
                          "5300 key 1c press\n5400 key 1c release\n"
                          "5600 key e050 press\n5700 key e050 release\n"
                          "5900 key 1c press\n6000 key 1c release\n"
                          "7700 key e050 press\n7750 key e050 release\n"
                          "7850 key e050 press\n7900 key e050 release\n"
                          "8000 key 1c press\n8100 key 1c release\n"
                          "10300 key 30 press\n10400 key 30 release\n"
                          "10500 key 13 press\n10600 key 13 release\n"
                          "10700 key 31 press\n10800 key 31 release\n"
                          "11500 key 51 press\n11600 key 51 release\n"
                          "11700 key e048 press\n11750 key e048 release\n"
                          "11850 key e048 press\n11900 key e048 release\n"
                          "12100 key 1c press\n12200 key 1c release\n");
    const std::string out = (copy / "screen.png").string();
    const std::string command = "cd " + copy.string() + " && BRV_BACKEND=headless BRV_POWER_OFF=15 BRV_SCRIPT=" +
                                script + " BRV_SCREEN_OUT=" + out + " " BRV_BINARY_DIR "/brv 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe) != nullptr) text += buf;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(SavesFolder(), (std::vector<std::string>{"BRN.CBV", "ROY.CBV"}));
    const std::string file = testfiles::ReadBytes(saves / "BRN.CBV");
    ASSERT_EQ(file.size(), static_cast<size_t>(kNewCareerSaveBytes));
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(file.substr(1, 27), "Mervo Savegame: Jan 09 1997");
    EXPECT_EQ(file.substr(28 + 4 + career::kPlayerName - 16, 10), std::string("ROY BROWN\0", 10));
    // The last image, byte for byte: the hub and the loaded career's status.
    const std::string golden = testgolden::kFolder + "/selector-brvload.png";
    testgolden::CheckWritten(out, golden);
}

}  // namespace
