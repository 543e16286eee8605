// The sound configuration's sheets on a copy of the demo's installed game:
// the root sheet's rows, saving and leaving, the message sheet, the driver
// lists and the final sheet.
#include "install/sndcfg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "databuild/soundfmt.h"
#include "install/closefix.h"
#include "install/drvcat.h"
#include "install/drvlist.h"
#include "install/finalsht.h"
#include "platform/dos.h"
#include "platform/soundhw.h"
#include "platform/soundkit.h"
#include "install/sndfix.h"

namespace {

using namespace testsound;


TEST_F(SoundSheetTest, RowsByTheKindsOfDriverFiles) {
    struct Case {
        const char* remove;
        bool music, digital;
    } cases[] = {{nullptr, true, true}, {".DIG", true, false}, {".MDI", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove != nullptr ? c.remove : "both");
        fs::remove_all(game_);
        fs::copy(fs::path(BRV_BINARY_DIR) / "demo" / "game", game_, fs::copy_options::recursive);
        if (c.remove != nullptr) RemoveFiles(c.remove);
        printed.Clear();
        Open();
        auto* root = dynamic_cast<SoundConfigSheet*>(TopSheet);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(PrintedRef(82), c.music);
        EXPECT_EQ(PrintedRef(871), c.digital);
        EXPECT_EQ(root->musicValue != nullptr, c.music);
        EXPECT_EQ(root->digitalValue != nullptr, c.digital);
        // OK and cancel in every case.
        EXPECT_NE(At(root, 23840, 14920), nullptr);
        EXPECT_NE(At(root, 23760, 17360), nullptr);
        EXPECT_TRUE(PrintedRef(1061));
        ClearTree();
    }
}

// Tab goes round the two rows' names, OK and cancel, each showing the
// focus; the values beside the names, which press as the names do, are for
// the pointer alone.
TEST_F(SoundSheetTest, TheKeysStopOnTheRowsNamesAndTheButtons) {
    Open();
    auto* root = dynamic_cast<SoundConfigSheet*>(TopSheet);
    ASSERT_NE(root, nullptr);
    std::vector<std::pair<int, int>> stops = WalkTheStops("the sound configuration");
    std::sort(stops.begin(), stops.end());
    EXPECT_EQ(stops, (std::vector<std::pair<int, int>>{{3360, 7960}, {3360, 9560}, {23760, 17360}, {23840, 14920}}));
}

// Every stop of the driver lists, the settings sheet, the confirm sheet and
// the message shows its focus.
TEST_F(SoundSheetTest, EveryStopOfTheDriverSheetsShowsItsFocus) {
    Open();
    auto* root = dynamic_cast<SoundConfigSheet*>(TopSheet);
    ASSERT_NE(root, nullptr);
    for (bool digital : {true, false}) {
        Press(root, digital ? root->digitalValue : root->musicValue);
        auto* list = dynamic_cast<DriverListSheet*>(Top());
        ASSERT_NE(list, nullptr);
        const std::vector<std::pair<int, int>> rows = WalkTheStops(digital ? "the digital list" : "the music list");
        EXPECT_EQ(rows.size(), static_cast<size_t>(list->list.count) + 2);
        PressCancel();
    }
    Press(root, root->digitalValue);
    auto* list = static_cast<DriverListSheet*>(Top());
    DriverEntry* mixer = EntryNamed("Digital Mixer (16-bit)");
    ASSERT_NE(mixer, nullptr);
    list->ChildSheet(ChooseDriver(kDigitalKind, mixer, &list->done));
    RunFrames(2);
    ASSERT_NE(dynamic_cast<DriverSettingsSheet*>(Top()), nullptr);
    std::vector<std::pair<int, int>> stops = WalkTheStops("the settings sheet");
    std::sort(stops.begin(), stops.end());
    EXPECT_EQ(stops, (std::vector<std::pair<int, int>>{{3360, 7960}, {3360, 10360}, {23760, 17360}}));
    PressCancel();
    DriverEntry* none = EntryNamed("No digital sound");
    ASSERT_NE(none, nullptr);
    list->ChildSheet(ChooseDriver(kDigitalKind, none, &list->done));
    RunFrames(2);
    ASSERT_NE(dynamic_cast<DriverConfirmSheet*>(Top()), nullptr);
    stops = WalkTheStops("the confirm sheet");
    std::sort(stops.begin(), stops.end());
    EXPECT_EQ(stops, (std::vector<std::pair<int, int>>{{3360, 7960}, {23840, 14920}}));
    // The choice is made: Escape leaves by OK, back to the root.
    Key(0x01);
    RunFrames(3);
    EXPECT_EQ(Top(), root);
    EXPECT_EQ(g_DriverModel.digital.current, none);
}

// Every sheet of the sound configuration names itself in the bar along its
// top (the seven after the root's own title left it empty): the two driver
// lists, a driver's settings found or typed, the settings typed by hand,
// the confirm sheet, the test and the final sheet; and the music list
// describes General MIDI as it does the digital mixer.
TEST_F(SoundSheetTest, EverySheetNamesItselfInItsTopBar) {
    // The heading's words, printed in the bar (at 600 units down).
    auto named = [this](TextRef heading) {
        return std::any_of(printed.texts.begin(), printed.texts.end(),
                           [heading](const PrintedText& t) { return t.ref == heading && t.position.y == 600; });
    };
    auto opened = [this](const char* what, Sheet* sheet) {
        SCOPED_TRACE(what);
        printed.Clear();
        Top()->ChildSheet(sheet);
        RunFrames(3);
        EXPECT_EQ(Top(), sheet);
    };
    Open();
    auto* root = dynamic_cast<SoundConfigSheet*>(TopSheet);
    ASSERT_NE(root, nullptr);
    printed.Clear();
    Press(root, root->digitalValue, 3);
    auto* list = dynamic_cast<DriverListSheet*>(Top());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(named(heading::kDigitalList));
    opened("the settings", ChooseDriver(kDigitalKind, EntryNamed("Digital Mixer (16-bit)"), &list->done));
    EXPECT_TRUE(named(heading::kDriverSettings));
    printed.Clear();
    DriverSettingsSheet::OpenManual(Top(), nullptr);
    RunFrames(3);
    EXPECT_TRUE(named(heading::kManualSettings));
    ClearTree();

    Open();
    root = dynamic_cast<SoundConfigSheet*>(TopSheet);
    ASSERT_NE(root, nullptr);
    printed.Clear();
    Press(root, root->musicValue, 3);
    list = dynamic_cast<DriverListSheet*>(Top());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(named(heading::kMusicList));
    DriverEntry* midi = EntryNamed("General MIDI");
    ASSERT_NE(midi, nullptr);
    ASSERT_NE(midi->special, nullptr) << "General MIDI without a description";
    EXPECT_NE(std::string(midi->special).find("General MIDI"), std::string::npos);
    // The list opens on it, its description shown under the rows.
    EXPECT_TRUE(std::any_of(printed.texts.begin(), printed.texts.end(), [](const PrintedText& t) {
        return t.text.find("stand-in General MIDI synthesiser") != std::string::npos;
    }));
    midi->flags |= kNoSettings;
    opened("the confirm sheet", ChooseDriver(kMusicKind, midi, &list->done));
    auto* confirm = dynamic_cast<DriverConfirmSheet*>(Top());
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(named(heading::kConfirm));
    printed.Clear();
    DriverConfirmSheet::Test(confirm, nullptr);
    RunFrames(3);
    EXPECT_TRUE(named(heading::kTestPlay));
    ClearTree();

    Open();
    printed.Clear();
    PressCancel();
    ASSERT_NE(dynamic_cast<FinalSheet*>(TopSheet), nullptr);
    EXPECT_TRUE(named(heading::kFinal));
}

// The first row from the top (or column from the left) of a pixel
// rectangle that holds a colour other than `plain`; -1 when none does.
int FirstInk(const platform::Image& image, int left, int top, int right, int bottom, uint32_t plain, bool rows) {
    for (int a = rows ? top : left; a < (rows ? bottom : right); ++a)
        for (int b = rows ? left : top; b < (rows ? right : bottom); ++b)
            if ((rows ? image.Rgb(b, a) : image.Rgb(a, b)) != plain) return a;
    return -1;
}

// The heading stands clear of the screen's left edge; the settings sheet
// shows no button's plate where it has no button, and its notes start level
// with the choices beside them.
TEST_F(SoundSheetTest, TheHeadingTheNotesAndThePlatesStandWhereTheyBelong) {
    Open();
    auto* root = dynamic_cast<SoundConfigSheet*>(TopSheet);
    ASSERT_NE(root, nullptr);
    constexpr int kBand = 40;   // the heading's band at the top, in pixels
    const platform::Image& heading = card.ScanOut();
    EXPECT_GE(FirstInk(heading, 0, 0, 320, kBand - 1, heading.Rgb(0, 0), false), 8);

    Press(root, root->digitalValue);
    auto* list = static_cast<DriverListSheet*>(Top());
    list->ChildSheet(ChooseDriver(kDigitalKind, EntryNamed("Digital Mixer (16-bit)"), &list->done));
    RunFrames(4);
    ASSERT_NE(dynamic_cast<DriverSettingsSheet*>(Top()), nullptr);
    const platform::Image& image = card.ScanOut();
    // Where the other sheets have their OK button, this one's picture is
    // the plain surround.
    const uint32_t surround = image.Rgb(600, 300);
    EXPECT_EQ(FirstInk(image, 596, 373, 630, 410, surround, true), -1);
    // Choice and note: their rectangles' pixels, inside the choice's focus
    // frame; the first inked rows no more than 4 pixels apart.
    const struct {
        const char* name;
        int top;
    } rows[] = {{"detected settings", 199}, {"manual settings", 259}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const uint32_t paper = image.Rgb(322, r.top + 3);
        const int choice = FirstInk(image, 87, r.top + 3, 316, r.top + 47, paper, true);
        const int note = FirstInk(image, 324, r.top + 3, 556, r.top + 47, paper, true);
        ASSERT_GE(choice, 0);
        ASSERT_GE(note, 0);
        EXPECT_LE(std::abs(choice - note), 4) << "choice from row " << choice << ", note from row " << note;
    }
}

// A special text's sentences end its catalogue lines with a line feed,
// which the list shows as a line break; a backslash prints as itself.
TEST(PrintableSpecial, LineFeedsBreakTheLine) {
    struct Case {
        const char* special;
        size_t size;
        const char* shown;
    } cases[] = {
        {"One.\nTwo three.", 64, "One.\\nTwo three."},
        {"C:\\SOUND", 64, "C:\\\\SOUND"},
        {"", 64, ""},
        {"abc\ndef", 5, "abc"},   // a pair that does not fit is left out whole
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_STREQ(PrintableSpecial(c.special, out, c.size), c.shown) << c.special;
    }
}

TEST_F(SoundSheetTest, TheListShowsTheSentencesOfTheDescriptionApart) {
    Open();
    auto* root = static_cast<SoundConfigSheet*>(TopSheet);
    printed.Clear();
    Press(root, root->digitalValue);
    ASSERT_NE(dynamic_cast<DriverListSheet*>(Top()), nullptr);
    EXPECT_TRUE(Printed("The stand-in digital mixer in its 16-bit mode.\\nPlays through the machine's digital card "
                        "at the settings of its BLASTER line."));
}

TEST_F(SoundSheetTest, ValuesShowTheChoicesOrText84) {
    fs::remove(Config() / "MDI.INI");
    Open();
    EXPECT_TRUE(Printed("Digital Mixer (16-bit)"));
    EXPECT_TRUE(Printed("(none)"));
    EXPECT_TRUE(Printed("3.04"));
    EXPECT_TRUE(Printed("6-Mar-96"));
}

TEST_F(SoundSheetTest, CancelLeavesBothFilesAndEndsThroughTheFinalSheet) {
    std::string dig = Dig(), mdi = Mdi();
    Open();
    PressCancel();
    ASSERT_NE(dynamic_cast<FinalSheet*>(TopSheet), nullptr);
    EXPECT_EQ(Dig(), dig);
    EXPECT_EQ(Mdi(), mdi);
    EXPECT_TRUE(Printed("Run INSTALL in the game folder to change the drivers."));  // entry 1 of list 7681
    Sheet* final = TopSheet;
    EXPECT_EQ(WalkTheStops("the final sheet"), (std::vector<std::pair<int, int>>{{23840, 14920}}));
    At(final, 23840, 14920)->Press(final, At(final, 23840, 14920));
    EXPECT_FALSE(RunFrames(1));
    EXPECT_EQ(TopSheet, nullptr);
    EXPECT_EQ(InstallExitStatus(), 0);
}

// The final sheet tells the one thing left to do; its one button, OK, ends
// the program, by Enter or by Esc as on the sound messages.
TEST_F(SoundSheetTest, TheFinalSheetEndsByEnterOrEscape) {
    for (uint8_t key : {uint8_t{0x1C}, uint8_t{0x01}}) {
        SCOPED_TRACE(int(key));
        ResetInstallExitStatus();
        Open();
        PressCancel();
        ASSERT_NE(dynamic_cast<FinalSheet*>(TopSheet), nullptr);
        Key(key);
        EXPECT_FALSE(RunFrames(2)) << "the final sheet still stands";
        EXPECT_EQ(InstallExitStatus(), 0);
        ClearTree();
    }
}

// Closing the window on the configuration as it opened ends the program
// at once; once a driver is chosen that OK has not saved, or while a list
// stands over it, it asks first: a no leaves the sheet as it was, a yes
// ends the program with both files as they were.
TEST_F(SoundSheetTest, ClosingTheWindowAsksWhileAChoiceIsNotSaved) {
    testinstall::InstallClosing closing;
    const std::string dig = Dig(), mdi = Mdi();
    Open();
    platform::RequestWindowClose();
    EXPECT_FALSE(RunFrames(2)) << "nothing chosen: the program ends";
    EXPECT_FALSE(CloseQuestionStands());
    for (bool list : {false, true}) {
        SCOPED_TRACE(list ? "a list open" : "a driver chosen");
        ClearTree();
        ReleaseDriverModel();
        Open();
        auto* config = dynamic_cast<SoundConfigSheet*>(TopSheet);
        ASSERT_NE(config, nullptr);
        if (list) SoundConfigSheet::OpenMusicList(config, nullptr);
        else g_DriverModel.digital.current = nullptr;
        RunFrames(2);
        closing.CheckAsks(0x79, [&](int n) { return RunFrames(n); }, [&] { Key(0x01); });
        EXPECT_EQ(Dig(), dig);
        EXPECT_EQ(Mdi(), mdi);
    }
}

TEST_F(SoundSheetTest, OkRightAfterOpeningRewritesIdenticalFiles) {
    std::string dig = Dig(), mdi = Mdi();
    Open();
    PressOk();
    ASSERT_NE(dynamic_cast<FinalSheet*>(TopSheet), nullptr);
    EXPECT_EQ(Dig(), dig);
    EXPECT_EQ(Mdi(), mdi);
}

TEST_F(SoundSheetTest, OkWithoutADigitalChoiceDeletesDigIni) {
    Open();
    g_DriverModel.digital.current = nullptr;
    PressOk();
    EXPECT_EQ(Dig(), "<none>");
    EXPECT_NE(Mdi(), "<none>");
}

TEST_F(SoundSheetTest, AFailedSaveShowsMessage5AndChangesNothing) {
    std::string dig = Dig(), mdi = Mdi();
    Open();
    g_DriverModel.digital.current = nullptr;
    platform::TheMachine().Dos().SetWriteProtected("C:\\SYSTEM\\SOUNDCFG", true);
    printed.Clear();
    PressOk();
    Sheet* root = TopSheet;
    ASSERT_NE(dynamic_cast<SoundConfigSheet*>(root), nullptr);
    ASSERT_NE(dynamic_cast<SoundMessageSheet*>(Top()), nullptr);
    EXPECT_TRUE(PrintedRef(115));
    EXPECT_EQ(Dig(), dig);
    EXPECT_EQ(Mdi(), mdi);
    // Its OK closes the message; cancel is still there.
    Press(Top(), static_cast<SoundMessageSheet*>(Top())->closer);
    EXPECT_EQ(Top(), root);
    PressCancel();
    EXPECT_NE(dynamic_cast<FinalSheet*>(TopSheet), nullptr);
}

// A stray file under a driver's name, larger than any driver can be (a
// sparse 3 GB file): refused as damaged by its name, left out of the
// choices, and the program ends with the damaged file's status 2, not in
// the memory report.
TEST_F(SoundSheetTest, AnOversizedDriverFileIsRefusedAndEndsWithStatus2) {
    ResetInstallExitStatus();
    {
        std::ofstream stray(Config() / "STRAY.DIG", std::ios::binary);
    }
    fs::resize_file(Config() / "STRAY.DIG", 3ull << 30);
    Open();
    EXPECT_NE(dynamic_cast<SoundConfigSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_DriverModel.damagedFiles, 1);
    for (const DriverRecord* r = g_DriverModel.records; r != nullptr; r = r->next)
        EXPECT_STRNE(r->fileName, "STRAY.DIG");
    EXPECT_EQ(InstallExitStatus(), 2);
    fs::remove(Config() / "STRAY.DIG");
}

TEST_F(SoundSheetTest, AFailedCatalogueShowsWhyAndEndsWithStatus2) {
    struct Case {
        const char* remove;
        uint16_t text;
    } cases[] = {{".CAT", 111}, {"files", 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        ResetInstallExitStatus();
        if (std::strcmp(c.remove, "files") == 0) {
            RemoveFiles(".DIG");
            RemoveFiles(".MDI");
        } else {
            RemoveFiles(c.remove);
        }
        printed.Clear();
        Open();
        auto* message = dynamic_cast<SoundMessageSheet*>(TopSheet);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(PrintedRef(c.text));
        EXPECT_EQ(InstallExitStatus(), 2);
        Press(message, message->closer);
        EXPECT_NE(dynamic_cast<FinalSheet*>(TopSheet), nullptr);
        ClearTree();
    }
}

// A catalogue that cannot be read whole is refused by name, as a missing
// one is, and neither settings file is touched on the way to the end.
TEST_F(SoundSheetTest, ADamagedCatalogueIsRefusedAndBothSettingsFilesStay) {
    const std::string demo = ReadBytes(Config() / "DRIVERS.CAT");
    const size_t firstSection = demo.find("\n[");
    ASSERT_NE(firstSection, std::string::npos);
    std::string random = demo;
    uint32_t seed = 7;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    struct Case {
        const char* damage;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut in its opening comment", demo.substr(0, 100)},
        {"cut at the line end before its first section", demo.substr(0, firstSection + 1)},
        {"cut half-way", demo.substr(0, demo.size() / 2)},
        {"cut before its last line end", demo.substr(0, demo.size() - 1)},
        {"zeroed", std::string(demo.size(), '\0')},
        {"overwritten with other bytes", random},
    };
    const std::string dig = Dig(), mdi = Mdi();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        ResetInstallExitStatus();
        WriteBytes(Config() / "DRIVERS.CAT", c.bytes);
        printed.Clear();
        Open();
        auto* message = dynamic_cast<SoundMessageSheet*>(TopSheet);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(PrintedRef(111));
        EXPECT_EQ(InstallExitStatus(), 2);
        Press(message, message->closer);
        Sheet* final = TopSheet;
        ASSERT_NE(dynamic_cast<FinalSheet*>(final), nullptr);
        At(final, 23840, 14920)->Press(final, At(final, 23840, 14920));
        EXPECT_FALSE(RunFrames(1));
        EXPECT_EQ(InstallExitStatus(), 2);
        EXPECT_EQ(Dig(), dig);
        EXPECT_EQ(Mdi(), mdi);
        ClearTree();
    }
    // The refusal's text names the file.
    EXPECT_NE(std::string(g_TextManager->GetString(111)).find("DRIVERS.CAT"), std::string::npos);
}

TEST_F(SoundSheetTest, MessageBodiesByType) {
    struct Case {
        int32_t type;
        uint16_t text;
    } cases[] = {{1, 110}, {2, 111}, {3, 112}, {5, 115}, {10000, 107}, {10001, 109}, {10002, 108}, {6, 116}};
    Open();
    for (const Case& c : cases) {
        printed.Clear();
        TopSheet->ChildSheet(NewSoundMessage(c.type));
        RunFrames(2);
        EXPECT_TRUE(PrintedRef(91)) << c.type;
        EXPECT_TRUE(PrintedRef(c.text)) << c.type;
        // Every message says how it closes: its one button is labelled.
        EXPECT_TRUE(PrintedRef(uitools::kOkLabel)) << c.type;
        Press(Top(), static_cast<SoundMessageSheet*>(Top())->closer);
        EXPECT_EQ(Top(), TopSheet);
    }
}

// --- Driver lists --------------------------------------------------------------------------

TEST_F(SoundSheetTest, ListsPreselect) {
    Open();
    auto* root = static_cast<SoundConfigSheet*>(TopSheet);
    // DIG.INI names the 16-bit mixer: its row.
    Press(root, root->digitalValue);
    auto* list = dynamic_cast<DriverListSheet*>(Top());
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->list.count, 0);
    EXPECT_STREQ(list->entries[list->list.selected]->name, "Digital Mixer (16-bit)");
    EXPECT_EQ(g_CurrentChoice, &g_DriverModel.digital);
    // Without a choice: the first row without flag 1; all with flag 1: row 0;
    // no row at all: none.
    g_DriverModel.digital.current = nullptr;
    int16_t selected = -1;
    BuildChoiceList(list, kDigitalKind, &selected);
    int16_t expected = 0;
    while (list->entries[expected]->flags & kNotPreselected) ++expected;
    EXPECT_EQ(selected, expected);
    for (DriverEntry* e = g_DriverModel.entries; e != nullptr; e = e->next) e->flags |= kNotPreselected;
    selected = -1;
    BuildChoiceList(list, kDigitalKind, &selected);
    EXPECT_EQ(selected, 0);
    selected = -1;
    EXPECT_EQ(BuildChoiceList(list, 4, &selected), 0);
    EXPECT_EQ(selected, -1);
}


TEST_F(SoundSheetTest, AListOfOneShowsItsRow) {
    // The demo offers one music driver (NULLMUS.MDI has no catalogue section).
    Open();
    auto* root = static_cast<SoundConfigSheet*>(TopSheet);
    Press(root, root->musicValue);
    auto* list = dynamic_cast<DriverListSheet*>(Top());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list.count, 1);
    ASSERT_EQ(list->list.rows, 1);
    EXPECT_EQ(list->list.rowArray[0]->index, 0);
    EXPECT_EQ(list->list.first, 0);
}

TEST_F(SoundSheetTest, ANoSettingsChoiceConfirmsAndOkIsBackAtTheRoot) {
    Open();
    auto* root = static_cast<SoundConfigSheet*>(TopSheet);
    Press(root, root->digitalValue);
    auto* list = static_cast<DriverListSheet*>(Top());
    DriverEntry* chosen = EntryNamed("Digital Mixer (8-bit)");
    ASSERT_NE(chosen, nullptr);
    chosen->flags |= kNoSettings;
    list->done = 0;
    list->ChildSheet(ChooseDriver(kDigitalKind, chosen, &list->done));
    RunFrames(2);
    ASSERT_NE(dynamic_cast<DriverConfirmSheet*>(Top()), nullptr);
    EXPECT_EQ(g_DriverModel.digital.current, chosen);
    printed.Clear();
    PressOk();
    EXPECT_EQ(Top(), root);
    EXPECT_TRUE(Printed("Digital Mixer (8-bit)"));  // the new name, without a rebuild
}

TEST_F(SoundSheetTest, ACancelledSettingsSheetKeepsTheListOpen) {
    Open();
    auto* root = static_cast<SoundConfigSheet*>(TopSheet);
    Press(root, root->digitalValue);
    auto* list = static_cast<DriverListSheet*>(Top());
    DriverEntry* before = g_DriverModel.digital.current;
    DriverEntry* entry = EntryNamed("Digital Mixer (8-bit)");
    ASSERT_NE(entry, nullptr);
    entry->flags &= ~kNoSettings;
    list->ChildSheet(ChooseDriver(kDigitalKind, entry, &list->done));
    RunFrames(2);
    ASSERT_NE(dynamic_cast<DriverSettingsSheet*>(Top()), nullptr);
    PressCancel();
    EXPECT_EQ(Top(), list);
    EXPECT_EQ(list->done, 0);
    EXPECT_EQ(g_DriverModel.digital.current, before);
}

TEST_F(SoundSheetTest, ARefusedHardwareSearchShowsMessage4) {
    Open();
    auto* root = static_cast<SoundConfigSheet*>(TopSheet);
    Press(root, root->digitalValue);
    auto* list = static_cast<DriverListSheet*>(Top());
    DriverEntry* before = g_DriverModel.digital.current;
    DriverEntry* entry = EntryNamed("Digital Mixer (8-bit)");
    ASSERT_NE(entry, nullptr);
    platform::TheSoundCards().digital.present = false;
    entry->flags |= kNoSettings;
    printed.Clear();
    list->ChildSheet(ChooseDriver(kDigitalKind, entry, &list->done));
    RunFrames(2);
    auto* message = dynamic_cast<SoundMessageSheet*>(Top());
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->error, "Sound hardware not found");
    EXPECT_TRUE(PrintedRef(114));
    Press(Top(), static_cast<SoundMessageSheet*>(Top())->closer);
    EXPECT_EQ(Top(), list);
    EXPECT_EQ(g_DriverModel.digital.current, before);
}

}  // namespace
