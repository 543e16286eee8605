// The sound configuration's model: driver files, the catalogue, the
// settings files on disk; the hardware probes; and writing DIG.INI and
// MDI.INI.
#include "install/drvcat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "databuild/soundfmt.h"
#include "install/drvini.h"
#include "install/instfix.h"
#include "install/sndprobe.h"
#include "platform/soundhw.h"

namespace {

using namespace testinstall;
namespace sf = soundfmt;

// Builds a driver file image with sf::DriverFile, passing `music`, 0, the description, the I/O
// table and `card`, and copies its bytes into a std::string so WriteBytes can store it as a file.
std::string Driver(bool music, const char* description, const std::vector<sf::DriverIo>& io,
                   uint8_t card = sf::kNoCard) {
    sf::Bytes b = sf::DriverFile(music, 0, description, io, card);
    return std::string(b.begin(), b.end());
}

// The demo's installed game on C:, the file manager started there.
class SoundModelTest : public InstallTest {
protected:
    // The machine is reset with a virtual clock and no CD letter before anything else, since the
    // reset replaces the state the later steps build on. The game tree is then copied onto C:,
    // drive 2 (C:, as D: is 3) is selected, and the file manager is started quietly there.
    void SetUp() override {
        InstallTest::SetUp();
        settings_.cdLetter = 0;
        platform::TheMachine().Reset(settings_, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        fs::copy(kDemo / "game", Drive('C'), fs::copy_options::recursive);
        ASSERT_TRUE(Dos().SelectDrive(2));
        Quietly([] { g_FileManager.Init(); });
    }
    // g_DriverModel is global and every test fills it through ReadDriverCatalogue, so it is
    // released here before the base teardown, and the next test starts from an empty model.
    void TearDown() override {
        ReleaseDriverModel();
        InstallTest::TearDown();
    }
    fs::path Config() const { return Drive('C') / "SYSTEM" / "SOUNDCFG"; }
    // Only the given driver files and catalogue in the configuration folder.
    void Files(const std::vector<std::pair<std::string, std::string>>& drivers, const std::string& catalogue) {
        for (const auto& e : fs::directory_iterator(Config())) {
            std::string ext = e.path().extension().string();
            if (ext == ".DIG" || ext == ".MDI" || ext == ".INI") fs::remove(e.path());
        }
        for (const auto& [name, bytes] : drivers) WriteBytes(Config() / name, bytes);
        WriteBytes(Config() / "DRIVERS.CAT", catalogue);
    }
    // Walks the entry list from its head and returns the first entry whose name matches exactly.
    // With duplicate names, as in ".E and .NE", it gives the earlier one; it gives null when none
    // matches.
    static const DriverEntry* Entry(const char* name) {
        for (const DriverEntry* e = g_DriverModel.entries; e != nullptr; e = e->next)
            if (std::strcmp(e->name, name) == 0) return e;
        return nullptr;
    }
    // Names in list order, which is the order the expected vectors are written in.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const DriverEntry* e = g_DriverModel.entries; e != nullptr; e = e->next) names.push_back(e->name);
        return names;
    }
    // A value of -1 or -2 is compared like any other, so "unset" and "not known" stay distinct in
    // every check.
    static void ExpectIo(const IoSettings& io, int port, int irq, int dma8, int dma16) {
        EXPECT_EQ(io.port, port);
        EXPECT_EQ(io.irq, irq);
        EXPECT_EQ(io.dma8, dma8);
        EXPECT_EQ(io.dma16, dma16);
    }
};

// The demo's catalogue and settings files as copied in SetUp: three digital and two music driver
// files.
TEST_F(SoundModelTest, TheDemoCatalogue) {
    ASSERT_TRUE(ReadDriverCatalogue());
    const DriverModel& m = g_DriverModel;
    EXPECT_EQ(m.digitalFiles, 3);
    EXPECT_EQ(m.musicFiles, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Digital Mixer (16-bit)", "Digital Mixer (8-bit)",
                                                 "Digital Mixer (high DMA pairs)", "No digital sound",
                                                 "General MIDI", "Basic 8-bit digital card"}));
    const DriverEntry* sixteen = Entry("Digital Mixer (16-bit)");
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->flags, 0u);  // T6 in the default BLASTER
    ExpectIo(sixteen->suggested, 0x220, 5, 1, 5);
    EXPECT_STREQ(sixteen->special,
                 "The stand-in digital mixer in its 16-bit mode.\nPlays through the machine's digital card at "
                 "the settings of its BLASTER line.");
    EXPECT_STREQ(sixteen->driver->fileName, "MIXER.DIG");
    EXPECT_EQ(sixteen->driver->kind, kDigitalKind);
    EXPECT_STREQ(sixteen->driver->description, "Stand-in digital mixer");
    // Found through DIG.INI: the file's settings are suggested and chosen.
    EXPECT_EQ(m.digital.current, sixteen);
    ExpectIo(sixteen->chosen, 0x220, 5, 1, 5);

    const DriverEntry* eight = Entry("Digital Mixer (8-bit)");
    EXPECT_EQ(eight->flags, kNotPreselected);  // .T1 with card type 6
    ExpectIo(eight->suggested, 0x220, 5, 1, -1);
    EXPECT_EQ(Entry("Digital Mixer (high DMA pairs)")->flags, kHighDmaPairs);
    ExpectIo(Entry("Digital Mixer (high DMA pairs)")->suggested, -2, -2, -2, -2);
    EXPECT_EQ(Entry("No digital sound")->flags, kNoSettings);
    const DriverEntry* midi = Entry("General MIDI");
    EXPECT_EQ(midi->flags, 0u);
    // Every choice says what it is under the list, General MIDI too.
    for (const DriverEntry* e = m.entries; e != nullptr; e = e->next) EXPECT_NE(e->special, nullptr) << e->name;
    EXPECT_STREQ(midi->special, "The stand-in General MIDI synthesiser.\nPlays the game's music with the instruments "
                                "of a General MIDI sound set.");
    ExpectIo(midi->suggested, 0x330, -1, -1, -1);
    EXPECT_EQ(m.music.current, midi);
    const DriverEntry* basic = Entry("Basic 8-bit digital card");
    EXPECT_EQ(basic->flags, kNotPreselected);  // offered on its own
    ExpectIo(basic->suggested, 0x220, 5, 1, -1);
    // The strcmp result turns each record's name into its expected `listed` value: true for every
    // record other than NULLMUS.MDI.
    for (const DriverRecord* r = m.records; r != nullptr; r = r->next)
        EXPECT_EQ(r->listed, std::strcmp(r->fileName, "NULLMUS.MDI") != 0) << r->fileName;
}

TEST_F(SoundModelTest, CatalogueEdgeCases) {
    const std::string sb = Driver(false, "Sound Card", {{0x220, 5, 1, 5}});
    const std::string none = Driver(false, "Unused settings", {{-1, -1, -1, -1}});
    // 79 characters with no line end, so the reader sees the long line and the ".ND" after it as
    // separate pieces.
    const std::string longLine = std::string(79, 'x');  // then ".ND" in the next piece
    std::string special;
    // Twenty lines of 59 letters plus a line end come to 1,200 characters, past the 900-character
    // limit checked below.
    for (int i = 0; i < 20; ++i) special += std::string(59, 'a' + i) + "\n";
    struct Case {
        const char* name;
        std::string catalogue;
        const char* blaster;   // null: unset
        std::vector<std::string> names;
        uint32_t flags;        // of the first entry
        const char* text;      // its special text, null: not checked
    };
    const Case cases[] = {
        {"section in lower case", "[sb16.dig]\n", "A220 I5 D1 H5 T6", {"Sound Card", "Unused settings"}, 0, nullptr},
        {"two sections, one file", "[SB16.DIG]\n[SB16.DIG]\n.NAME\nSecond\n", "A220",
         {"Sound Card", "Second", "Unused settings"}, 0, nullptr},
        {"a section naming no file", "[NONE.DIG]\n.ND\n", "A220", {"Unused settings", "Sound Card"},
         kNotPreselected, nullptr},  // both offered on their own, in the listing's order
        {"full stop ends a line", "[SB16.DIG]\n.SPECIAL_TEXT\nFirst.\nSecond\n.END_SPECIAL_TEXT\n", "A220",
         {"Sound Card", "Unused settings"}, 0, "First.\nSecond"},
        {"lines joined by a blank", "[SB16.DIG]\n.special_text\none\n\ntwo\n.end_special_text\n", "A220",
         {"Sound Card", "Unused settings"}, 0, "one two"},
        {"special text without its end", "[SB16.DIG]\n.SPECIAL_TEXT\nonly\n", "A220",
         {"Sound Card", "Unused settings"}, 0, "only"},
        {".T1 without T", "[SB16.DIG]\n.T1\n", "A220 I5 D1", {"Sound Card", "Unused settings"}, 0, nullptr},
        {".T1 without BLASTER", "[SB16.DIG]\n.T1\n", nullptr, {"Sound Card", "Unused settings"}, kNotPreselected,
         nullptr},
        {".T3 with T5", "[SB16.DIG]\n.T3\n", "A220 T5", {"Sound Card", "Unused settings"}, kNotPreselected, nullptr},
        {".IOD giving all -1", "[NONE16.DIG]\n.IOD\n", "A220", {"Unused settings", "Sound Card"}, kNoSettings, nullptr},
        {".NAME at the end of the file", "[SB16.DIG]\n.NAME\n", "A220", {"Sound Card", "Unused settings"}, 0, nullptr},
        {"a long line in pieces", "[SB16.DIG]\n" + longLine + ".ND\n", "A220", {"Sound Card", "Unused settings"},
         kNotPreselected, nullptr},
        {"section without ]", "[SB16.DIG\n.ND\n", "A220", {"Sound Card", "Unused settings"}, kNotPreselected, nullptr},
        {"comments and blanks", "; [SB16.DIG]\n   \n\t\n[SB16.DIG]   \n.ND   \n", "A220",
         {"Sound Card", "Unused settings"}, kNotPreselected, nullptr},
        {"the 900-character cut", "[SB16.DIG]\n.SPECIAL_TEXT\n" + special + ".ND\n.END_SPECIAL_TEXT\n", "A220",
         {"Sound Card", "Unused settings"}, kNotPreselected, nullptr},
        {".E and .NE", "[SB16.DIG]\n.E MIDI\n[SB16.DIG]\n.NE BLASTER\n", "A220",
         {"Sound Card", "Sound Card", "Unused settings"}, kNotPreselected, nullptr},
        {".C finds its text in any case", "[SB16.DIG]\n.C SET BLASTER\n", "A220", {"Sound Card", "Unused settings"},
         0, nullptr},
        {".NA on a missing file", "[SB16.DIG]\n.NA ANYTHING\n", "A220", {"Sound Card", "Unused settings"}, 0,
         nullptr},
    };
    // Each case rewrites the driver files and catalogue, and with them removes DIG.INI. It sets
    // BLASTER or clears it. CONFIG.SYS holds "set blaster=A220 I5" in lower case, which the ".C"
    // case finds while searching in upper case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files({{"SB16.DIG", sb}, {"NONE16.DIG", none}}, c.catalogue);
        WriteBytes(Drive('C') / "CONFIG.SYS", "FILES=30\r\nset blaster=A220 I5\r\n");
        if (c.blaster != nullptr) Dos().SetEnv("BLASTER", c.blaster);
        else Dos().ClearEnv("BLASTER");
        ASSERT_TRUE(ReadDriverCatalogue());
        EXPECT_EQ(Names(), c.names);
        ASSERT_NE(g_DriverModel.entries, nullptr);
        EXPECT_EQ(g_DriverModel.entries->flags, c.flags);
        if (c.text != nullptr) { EXPECT_STREQ(g_DriverModel.entries->special, c.text); }
        // Holds for every case, not only those that check the text, so the cut applies to any
        // special text.
        EXPECT_LE(std::strlen(g_DriverModel.entries->special), 900u);
        // Files removed DIG.INI, so no entry can be chosen from it.
        EXPECT_EQ(g_DriverModel.digital.current, nullptr);  // no DIG.INI
    }
}

// Three sections for the same file, two named "Card" and one "Other". DIG.INI names the device
// "card" in lower case, and it still matches both "Card" entries.
TEST_F(SoundModelTest, TheLastEntryMatchingDigIniIsTheChoice) {
    Files({{"SB16.DIG", Driver(false, "Sound Card", {{0x220, 5, 1, 5}})}},
          "[SB16.DIG]\n.NAME\nCard\n[SB16.DIG]\n.NAME\nCard\n[SB16.DIG]\n.NAME\nOther\n");
    WriteBytes(Config() / "DIG.INI", sf::DriverIni("card", "SB16.DIG", 0x240, 7, 3, -1));
    ASSERT_TRUE(ReadDriverCatalogue());
    // The second "Card" entry is the last match, so it becomes current and takes the file's
    // settings as both suggested and chosen.
    const DriverEntry* second = g_DriverModel.entries->next;
    EXPECT_EQ(g_DriverModel.digital.current, second);
    ExpectIo(second->suggested, 0x240, 7, 3, -1);
    ExpectIo(second->chosen, 0x240, 7, 3, -1);
    ExpectIo(g_DriverModel.entries->suggested, 0x240, 7, 3, -1);  // it matched too
    // "Other" does not match the device name, so its suggested settings keep -2 in every field.
    ExpectIo(g_DriverModel.entries->next->next->suggested, -2, -2, -2, -2);
    EXPECT_TRUE(g_DriverModel.digital.found);
    EXPECT_FALSE(g_DriverModel.music.found);
}

// Driver files without a catalogue, and a catalogue without driver files, both fail.
TEST_F(SoundModelTest, NoDriverFilesOrNoCatalogueFails) {
    Files({}, "[SB16.DIG]\n");
    EXPECT_FALSE(ReadDriverCatalogue());
    Files({{"SB16.DIG", Driver(false, "Sound Card", {})}}, "");
    fs::remove(Config() / "DRIVERS.CAT");
    EXPECT_FALSE(ReadDriverCatalogue());
}

TEST_F(SoundModelTest, HostileDriverFilesAndCataloguesEndCleanly) {
    // Only a few bytes, shorter than a header.
    std::string shortDig = "AIL3DIG\x1A\x12\x01";                      // shorter than its header
    std::string noZero = Driver(false, "", {});
    // Every byte from offset 186 onward becomes 'D', then the image is cut to 200 bytes, so no
    // zero ends the description.
    std::fill(noZero.begin() + 186, noZero.end(), 'D');                  // a description without its zero
    noZero.resize(200);
    std::string badTable = Driver(false, "Bad table", {{0x220, 5, 1, 5}});
    badTable[18] = static_cast<char>(0xF0);                              // the table past the image
    badTable[19] = static_cast<char>(0xFF);
    // A repeating byte pattern with no line structure, standing for a binary music driver.
    std::string binary(3000, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37 + 11);
    // 3,000 printable characters with no line end. They lead the catalogue and also fill a special
    // text, testing the line and text limits together.
    std::string text(3000, ' ');  // long lines of text without a line end
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(' ' + (i * 37 + 11) % 95);
    Files({{"SHORT.DIG", shortDig}, {"NOZERO.DIG", noZero}, {"BADTABLE.DIG", badTable}, {"EMPTY.MDI", ""},
           {"JUNK.MDI", binary}},
          text + "\n[BADTABLE.DIG]\n.IOD\n[NOZERO.DIG]\n.IOD\n[SHORT.DIG]\n.IOD\n.SPECIAL_TEXT\n" + text + "\n");
    // The catalogue still ends with a line end and has sections, so it is read whole despite the
    // junk.
    ASSERT_TRUE(ReadDriverCatalogue());
    for (const DriverEntry* e = g_DriverModel.entries; e != nullptr; e = e->next) {
        // Each name stays within 255 characters, each special text within 900 and each description
        // within 60, whatever the files hold.
        EXPECT_LE(std::strlen(e->name), 255u);
        EXPECT_LE(std::strlen(e->special), 900u);
    }
    for (const DriverRecord* r = g_DriverModel.records; r != nullptr; r = r->next)
        EXPECT_LE(std::strlen(r->description), 60u);
    const DriverEntry* bad = Entry("Bad table");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->flags & kNoSettings, kNoSettings);  // the kit refused the image
}

// What is a catalogue read whole: text with a line end after its last line
// and at least one section, whatever the sections name.
TEST_F(SoundModelTest, ACatalogueIsReadOnlyWhole) {
    struct Case {
        const char* what;
        std::string catalogue;
        bool whole;
    };
    const Case cases[] = {
        {"a section", "[SB16.DIG]\n", true},
        {"carriage returns and tabs", "; cards\r\n[SB16.DIG]\r\n.NAME\r\n\tCard\r\n", true},
        {"a section naming no driver file", "[OTHER.DIG]\n", true},
        {"characters above 127", "[SB16.DIG]\n.NAME\n\x82\xE9\n", true},
        {"nothing but comments", "; cards\n;\n", false},
        {"blank lines", "\n\r\n  \n", false},
        {"no line end after its last line", "[SB16.DIG]\n.NAME\nCard", false},  // cut short
        {"a last keyword without its line end", "[SB16.DIG]\n.ND", false},
        {"a zero byte", std::string("[SB16.DIG]\n.NAME\nCa\0d\n", 19), false},
        {"a control byte", "[SB16.DIG]\n.NAME\nCa\x1B" "d\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files({{"SB16.DIG", Driver(false, "Sound Card", {})}}, c.catalogue);
        // DIG.INI names SB16.DIG, so `found` shows whether the settings file was read at all.
        WriteBytes(Config() / "DIG.INI", "DEVICE Sound Card\nDRIVER SB16.DIG\n");
        EXPECT_EQ(ReadDriverCatalogue(), c.whole);
        // A refused catalogue reads no settings file, so no choice can be lost.
        EXPECT_EQ(g_DriverModel.digital.found, c.whole);
        EXPECT_EQ(g_DriverModel.entries != nullptr, c.whole);
    }
}

// --- Probes ---------------------------------------------------------------------------

TEST_F(SoundModelTest, BlasterSettings) {
    // The cases trace the parser: fields missing from the text give -1 and a missing T gives type
    // 1. A letter outside the table, or any non-digit within a field, is skipped, so "I1x0" reads
    // as 10.
    struct Case {
        const char* text;
        bool set;
        BlasterSettings expected;
    };
    const Case cases[] = {
        {"A220 I5 D1 H5 T6", true, {0x220, 5, 1, 5, 6}},
        {"a220 i7 d3", true, {0x220, 7, 3, -1, 1}},
        {"A220  I5   D1", true, {0x220, 5, 1, -1, 1}},       // more blanks still separate
        {"A220 P330 I7", true, {0x220, 7, -1, -1, 1}},       // P is no letter of the table
        {"A2G2Z0 I1x0", true, {0x220, 10, -1, -1, 1}},       // letters not digits are passed over
        {"I5 I9", true, {-1, 9, -1, -1, 1}},                 // a later field wins
        {"A2200000000000000000 I99999999999999 D", true, {0, 276447231, 0, -1, 1}},  // long fields wrap
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(unset)");
        if (c.text != nullptr) Dos().SetEnv("BLASTER", c.text);
        else Dos().ClearEnv("BLASTER");
        // Every field starts at 7, so a failed parse can be seen to leave the struct untouched.
        BlasterSettings b{7, 7, 7, 7, 7};
        EXPECT_EQ(ParseBlaster(&b), c.set);
        if (!c.set) {
            EXPECT_EQ(b.port, 7);
            continue;
        }
        EXPECT_EQ(b.port, c.expected.port);
        EXPECT_EQ(b.irq, c.expected.irq);
        EXPECT_EQ(b.dma8, c.expected.dma8);
        EXPECT_EQ(b.dma16, c.expected.dma16);
        EXPECT_EQ(b.type, c.expected.type);
    }
}

// FileContainsText upper-cases the caller's buffer in place ("Set Blaster" becomes "SET BLASTER").
// Because of this the searched text is passed in writable char arrays, not string literals.
TEST_F(SoundModelTest, FileContainsTextInAnyCase) {
    WriteBytes(Drive('C') / "CONFIG.SYS", "files=30\r\nset blaster=A220\r\nlast line");
    char text[] = "Set Blaster";
    EXPECT_TRUE(FileContainsText("C:\\CONFIG.SYS", text));
    EXPECT_STREQ(text, "SET BLASTER");
    char last[] = "line";
    // The file's last line has no line end, so its text is not found even though it is there.
    EXPECT_FALSE(FileContainsText("C:\\CONFIG.SYS", last));  // a last line without its end
    char any[] = "FILES";
    EXPECT_FALSE(FileContainsText("C:\\AUTOEXEC.BAT", any));
}

// The traced mapping: the default resting status gives 1, a resting status of 00h gives 2, and no
// chip gives 0.
TEST_F(SoundModelTest, TheFmChipsTimerTest) {
    platform::FmChip& fm = platform::TheSoundCards().fm;
    EXPECT_EQ(DetectOpl(), 1);  // resting status 06h
    fm.SetRestingStatus(0x00);
    EXPECT_EQ(DetectOpl(), 2);
    fm.SetPresent(false);
    EXPECT_EQ(DetectOpl(), 0);
}

// --- Settings files ----------------------------------------------------------------------

TEST_F(SoundModelTest, WritingASettingsFile) {
    // Zero-initialised record and entry with only the file name, device name and chosen settings
    // filled in, which is all WriteDriverIni reads here.
    DriverRecord record{};
    std::strcpy(record.fileName, "MIXCARD.DIG");
    DriverEntry entry{};
    entry.driver = &record;
    std::strcpy(entry.name, "Mixer Card");
    entry.chosen = {0x220, 7, 1, 5, {}};
    const fs::path file = Drive('C') / "TEST.INI";
    // The file reaches the disk before it takes the name, the folder after.
    std::vector<std::string> journal;
    Dos().SetJournal(&journal);
    ASSERT_TRUE(WriteDriverIni(&entry, "C:\\TEST.INI"));
    Dos().SetJournal(nullptr);
    const std::string c = Drive('C').string();
    EXPECT_EQ(journal, (std::vector<std::string>{"commit " + c + "/TEST.$$$", "rename " + c + "/TEST.$$$ " + c + "/TEST.INI",
                                                 "commit " + c}));
    EXPECT_EQ(ReadBytes(file),
              ";\r\n;Miles Design Audio Interface Library V3.04 of 6-Mar-96\r\n;\r\n\r\n"
              "DEVICE      Mixer Card\r\nDRIVER      MIXCARD.DIG\r\nIO_ADDR     220h\r\nIRQ         7\r\n"
              "DMA_8_BIT   1\r\nDMA_16_BIT  5\r\n");
    struct Case {
        IoSettings io;
        const char* port;
        const char* irq;
    };
    // The port is written in hex with an "h" suffix, except -1, which stays -1. A port of -2 is
    // written as FFFFFFFEh, its 32-bit form, while an IRQ of -2 stays decimal. Reading each file
    // back with AIL_API_read_INI gives the same values.
    const Case cases[] = {
        {{-1, -1, -1, -1, {}}, "IO_ADDR     -1\r\n", "IRQ         -1\r\n"},
        {{-2, -2, 3, -1, {}}, "IO_ADDR     FFFFFFFEh\r\n", "IRQ         -2\r\n"},
        {{0x388, 15, 0, 7, {}}, "IO_ADDR     388h\r\n", "IRQ         15\r\n"},
    };
    for (const Case& c : cases) {
        entry.chosen = c.io;
        ASSERT_TRUE(WriteDriverIni(&entry, "C:\\TEST.INI"));
        std::string text = ReadBytes(file);
        EXPECT_NE(text.find(c.port), std::string::npos) << text;
        EXPECT_NE(text.find(c.irq), std::string::npos) << text;
        AilIniRecord ini;
        ASSERT_TRUE(AIL_API_read_INI(&ini, "C:\\TEST.INI"));
        EXPECT_STREQ(ini.deviceName, "Mixer Card");
        EXPECT_STREQ(ini.driverName, "MIXCARD.DIG");
        ExpectIo(ini.io, c.io.port, c.io.irq, c.io.dma8, c.io.dma16);
    }
    // After every write the temporary file is gone, because each one was renamed into place.
    EXPECT_FALSE(fs::exists(Drive('C') / "TEST.$$$"));
}

TEST_F(SoundModelTest, ASettingsFileThatCannotBeWrittenStaysAsItWas) {
    ASSERT_TRUE(ReadDriverCatalogue());
    const std::string dig = ReadBytes(Config() / "DIG.INI");
    const std::string mdi = ReadBytes(Config() / "MDI.INI");
    // The choice is changed first, so any write that succeeded would change DIG.INI.
    g_DriverModel.digital.current->chosen = {0x240, 7, 3, -1, {}};
    struct Case {
        const char* name;
        void (*arrange)(platform::DosServices& dos);
    };
    const Case cases[] = {
        {"write-protected folder", [](platform::DosServices& d) { d.SetWriteProtected("C:\\SYSTEM\\SOUNDCFG", true); }},
        {"full disk", [](platform::DosServices& d) { d.SetDriveSpace(2, 1 << 20, 150); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure must reach both the single write and SaveDriverChoices, and leave both .INI
        // files with their bytes and no .$$$ file behind.
        c.arrange(Dos());
        EXPECT_FALSE(WriteDriverIni(g_DriverModel.digital.current, "C:\\SYSTEM\\SOUNDCFG\\DIG.INI"));
        EXPECT_FALSE(SaveDriverChoices());
        EXPECT_EQ(ReadBytes(Config() / "DIG.INI"), dig);
        EXPECT_EQ(ReadBytes(Config() / "MDI.INI"), mdi);
        EXPECT_FALSE(fs::exists(Config() / "DIG.$$$"));
        EXPECT_FALSE(fs::exists(Config() / "MDI.$$$"));
        // Both faults are undone after each case, so the next case fails only for its own reason.
        Dos().SetWriteProtected("C:\\SYSTEM\\SOUNDCFG", false);
        Dos().SetDriveSpace(2, 1ull << 40, 1ull << 40);
    }
}

// Saving an unchanged choice writes the same bytes again. Saving with no music choice deletes
// MDI.INI. Saving again with nothing left to delete still succeeds, and DIG.INI is unchanged
// throughout.
TEST_F(SoundModelTest, SavingWritesOrDeletesEachKind) {
    ASSERT_TRUE(ReadDriverCatalogue());
    const std::string dig = ReadBytes(Config() / "DIG.INI");
    const std::string mdi = ReadBytes(Config() / "MDI.INI");
    // Accepted unchanged: the same files again.
    ASSERT_TRUE(SaveDriverChoices());
    EXPECT_EQ(ReadBytes(Config() / "DIG.INI"), dig);
    EXPECT_EQ(ReadBytes(Config() / "MDI.INI"), mdi);
    // No music choice: MDI.INI goes; a second time nothing is there to go.
    g_DriverModel.music.current = nullptr;
    ASSERT_TRUE(SaveDriverChoices());
    EXPECT_FALSE(fs::exists(Config() / "MDI.INI"));
    EXPECT_TRUE(SaveDriverChoices());
    EXPECT_EQ(ReadBytes(Config() / "DIG.INI"), dig);
}

}  // namespace
