// The settings file: first run, round trips, a hand-made file, hostile
// files, and the safe writing of whole files.
#include "ui/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "files/filesave.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/dos.h"
#include "support/fatal.h"
#include "support/files.h"
#include "support/fuzzseed.h"

namespace {

namespace fs = std::filesystem;

// A copy of the installed demo game on drive C:, with the file manager up.
class SettingsFileTest : public ::testing::Test {
protected:
    // Builds a fresh copy of the demo game for each test under a name made from the process id, so
    // two test processes never share one. The remove first clears any copy a killed run left
    // behind. Index 2 of the drive table is the drive the class comment calls C:, and the later
    // drive-space calls use the same 2. ThrowingExit is installed as the exit routine here, and
    // TearDown takes it out again. SAVES is created last, so every test starts with that folder
    // present.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("settings_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::copy(BRV_BINARY_DIR "/demo/game", root_, fs::copy_options::recursive);
        platform::MachineSettings s;
        s.drives[2] = root_.string();
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        InitFileManModule();
        ASSERT_TRUE(g_FileManager.Init());
        SettingsModuleInit();
        saves_ = root_ / "SAVES";
        fs::create_directories(saves_);
    }
    // Undoes SetUp in reverse order: the file manager is released before its module is shut down,
    // then the exit routine is cleared, and only then is the copied tree deleted.
    void TearDown() override {
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        platform::TheMachine().SetExitRoutine(nullptr);
        fs::remove_all(root_);
    }
    // Reads a file from SAVES whole. A file that does not exist gives an empty vector, because the
    // failed stream's iterator already equals the end iterator.
    std::vector<uint8_t> File(const char* name) {
        std::ifstream in(saves_ / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The stream opens for output without append, so an existing file of the same name is cut to
    // the new bytes. An empty vector leaves a file of length zero, which the "empty" hostile case
    // relies on.
    void Put(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(saves_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
    }
    // Turns a record into its fixed-length byte form, so tests compare whole records with a single
    // EXPECT_EQ and a mismatch shows the bytes that differ.
    static std::vector<uint8_t> Bytes(const SettingsRecord& r) {
        std::vector<uint8_t> b(kSettingsRecordBytes);
        SettingsToBytes(r, b.data());
        return b;
    }

    fs::path root_, saves_;
};

// Nothing in this test writes a settings file before loading, so every value checked here is one
// LoadSettings chose itself.
TEST_F(SettingsFileTest, FirstRunTakesTheDefaults) {
    LoadSettings();
    const SettingsRecord& s = g_Settings;
    EXPECT_EQ(s.optionSetA, 0xC4);
    EXPECT_EQ(s.optionSetB, 0xEB);
    EXPECT_EQ(s.detailSetC, 0x7E);
    EXPECT_EQ(s.objectDetail, 2);
    EXPECT_EQ(s.choiceSetting, 1);
    EXPECT_EQ(s.shadingLevel, 1);
    EXPECT_EQ(s.flightScreenWidth, -640);
    for (int16_t v : {s.digitalVolume, s.engineVolume, s.effectsLevel, s.musicVolume}) EXPECT_EQ(v, 64);
    EXPECT_EQ(s.firstUnitDivisor, 3048);
    EXPECT_EQ(s.secondUnitDivisor, 447);
    EXPECT_EQ(s.panelMode, 1);   // the top bar: a first flight shows its instruments
}

// The game's start reads the settings: a temporary file that a save or the
// settings' writing killed midway left in SAVES goes then; the player's
// files stay.
TEST_F(SettingsFileTest, TheStartClearsALeftoverTemporaryFile) {
    // A temporary file sits beside a player's file; after the load only the temporary one is gone.
    std::ofstream(saves_ / kTemporaryName) << "half a career";
    std::ofstream(saves_ / "KEPT.CBV") << "a career";
    LoadSettings();
    EXPECT_FALSE(fs::exists(saves_ / kTemporaryName));
    EXPECT_TRUE(fs::exists(saves_ / "KEPT.CBV"));
}

// The file is 1273 bytes: a 27-byte header and then the record, laid out at the offsets
// HandMadeFile uses.
TEST_F(SettingsFileTest, SavedSettingsComeBackButTheDivisors) {
    LoadSettings();
    g_Settings.deviceSettings[0] = 0x12345678;
    g_Settings.optionSetA = 0x0055;
    g_Settings.objectDetail = 0;
    g_Settings.panelMode = 3;
    g_Settings.musicVolume = 100;
    g_Settings.gameType = 2;
    g_Settings.flightScreenWidth = 800;
    g_Settings.firstUnitDivisor = 10000;
    const SettingsRecord saved = g_Settings;
    ASSERT_EQ(SaveSettingsFile(), WriteFault::None);
    const std::vector<uint8_t> file = File("SETTINGS.CFG");
    ASSERT_EQ(file.size(), 1273u);
    testfuzz::WriteSeed("SETTINGS.CFG", file);  // the settings fuzz target's seed
    EXPECT_EQ(std::string(file.begin(), file.begin() + 27), "Mervo Savegame: Jan 09 1997");
    EXPECT_FALSE(fs::exists(saves_ / kTemporaryName));

    // The module is started again before the second load, in the same order SetUp uses, so the
    // reload works like a fresh start of the game.
    SettingsModuleInit();
    LoadSettings();
    std::vector<uint8_t> expected = Bytes(saved), got = Bytes(g_Settings);
    // Only the first 58 record bytes are compared. They end with the width, the last field
    // HandMadeFile places, at bytes 56 and 57; the divisors fall outside that range.
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 58), std::vector<uint8_t>(expected.begin(), expected.begin() + 58));
    EXPECT_EQ(g_Settings.firstUnitDivisor, 3048);  // always from file 7131
}

// A width asked on the command line is the flights' for its run: the
// settings file keeps its own width, unless the display options chose
// another during the run.
TEST_F(SettingsFileTest, TheCommandLinesWidthIsTheFlightsForItsRunOnly) {
    LoadSettings();
    g_Settings.flightScreenWidth = 1024;
    ASSERT_EQ(SaveSettingsFile(), WriteFault::None);
    // Each call acts as a new run started with a command-line width: it clears g_GetSet, sets the
    // width, restarts the module and loads.
    auto runWith = [](int32_t width) {
        g_GetSet = GetSet{};
        g_GetSet.width = width;
        SettingsModuleInit();
        LoadSettings();
    };
    runWith(800);
    EXPECT_EQ(g_Settings.flightScreenWidth, 800);
    ASSERT_EQ(SaveSettingsFile(), WriteFault::None);
    // Trace: 1024 was saved, and the run with 800 showed 800 and then saved. The next run, given
    // 640, shows 1024, so that save kept the file's width rather than the run's.
    runWith(640);
    EXPECT_EQ(g_Settings.flightScreenWidth, 1024);
    runWith(-640);
    EXPECT_EQ(g_Settings.flightScreenWidth, 1024);

    // A width set in the display options during the run is saved and comes back in a later run,
    // even when that run is given another width on the command line.
    runWith(800);
    g_Settings.flightScreenWidth = -800;   // chosen in the display options
    ASSERT_EQ(SaveSettingsFile(), WriteFault::None);
    runWith(640);
    EXPECT_EQ(g_Settings.flightScreenWidth, -800);
    // Clearing g_GetSet stops this test's command-line width from reaching the tests after it.
    g_GetSet = GetSet{};
}

// The header is copied into the first 27 bytes, and every byte not set below stays zero. Fields of
// two bytes are little-endian: 0x20 followed by 0x03 reads as 0x0320, which is 800.
TEST_F(SettingsFileTest, HandMadeFile) {
    std::vector<uint8_t> f(1273, 0);
    std::memcpy(f.data(), "Mervo Savegame: Jan 09 1997", 27);
    uint8_t* r = f.data() + 27;
    r[0] = 0x01;                 // device setting 0
    r[32] = 0x81;                // option set A
    r[34] = 0x02;                // option set B
    r[36] = 0x0F;                // detail set C
    r[37] = 1;                   // object detail
    r[38] = 2;                   // panel mode
    r[40] = 2;                   // choice setting
    r[42] = 0;                   // shading level
    r[44] = 10, r[46] = 20, r[48] = 30, r[50] = 40;
    r[52] = 3;                   // game type
    r[56] = 0x20, r[57] = 0x03;  // flight screen width 800
    Put("SETTINGS.CFG", f);
    LoadSettings();
    const SettingsRecord& s = g_Settings;
    EXPECT_EQ(s.deviceSettings[0], 1u);
    EXPECT_EQ(s.optionSetA, 0x81);
    EXPECT_EQ(s.optionSetB, 0x02);
    EXPECT_EQ(s.detailSetC, 0x0F);
    EXPECT_EQ(s.objectDetail, 1);
    EXPECT_EQ(s.panelMode, 2);
    EXPECT_EQ(s.choiceSetting, 2);
    EXPECT_EQ(s.shadingLevel, 0);
    EXPECT_EQ(s.digitalVolume, 10);
    EXPECT_EQ(s.engineVolume, 20);
    EXPECT_EQ(s.effectsLevel, 30);
    EXPECT_EQ(s.musicVolume, 40);
    EXPECT_EQ(s.gameType, 3);
    EXPECT_EQ(s.flightScreenWidth, 800);
}

// Each hostile case starts from a good file, and the last step loads that good file itself. Its
// option-set-A mark of 0x99 proves that a file of the right shape is taken, so the defaults in the
// cases are caused by their flaws: one byte short, one byte long, a changed last header character,
// or an empty file.
TEST_F(SettingsFileTest, HostileFilesLeaveTheDefaults) {
    SettingsRecord defaults;
    LoadSettings();
    defaults = g_Settings;
    std::vector<uint8_t> good = WriteSettingsFile(defaults);
    good[27 + 32] = 0x99;  // a mark that shows whether the file was taken
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"1272 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"1274 bytes", [&] { auto f = good; f.push_back(0); return f; }()},
        {"another header", [&] { auto f = good; f[26] = '8'; return f; }()},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        Put("SETTINGS.CFG", c.file);
        SettingsModuleInit();
        LoadSettings();
        EXPECT_EQ(Bytes(g_Settings), Bytes(defaults)) << c.what;
    }
    Put("SETTINGS.CFG", good);
    SettingsModuleInit();
    LoadSettings();
    EXPECT_EQ(g_Settings.optionSetA, 0x99);
}

// The base record holds values that are in range but differ from the defaults. A field put back to
// its default therefore shows in the bytes, and each case expects only its own field reset while
// the others keep their base values.
TEST_F(SettingsFileTest, EachFieldOutOfRangeAloneTakesItsDefault) {
    LoadSettings();
    SettingsRecord base = g_Settings;
    base.objectDetail = 1, base.choiceSetting = 0, base.shadingLevel = 2, base.panelMode = 2;
    base.digitalVolume = 5, base.engineVolume = 6, base.effectsLevel = 7, base.musicVolume = 8;
    base.gameType = 1, base.flightScreenWidth = 1024;
    struct Case {
        const char* what;
        void (*spoil)(SettingsRecord&);
        void (*fix)(SettingsRecord&);
    } cases[] = {
        {"object detail 3", [](SettingsRecord& r) { r.objectDetail = 3; }, [](SettingsRecord& r) { r.objectDetail = 2; }},
        {"choice -1", [](SettingsRecord& r) { r.choiceSetting = -1; }, [](SettingsRecord& r) { r.choiceSetting = 1; }},
        {"shading 3", [](SettingsRecord& r) { r.shadingLevel = 3; }, [](SettingsRecord& r) { r.shadingLevel = 1; }},
        {"panel mode 4", [](SettingsRecord& r) { r.panelMode = 4; }, [](SettingsRecord& r) { r.panelMode = 1; }},
        {"digital 128", [](SettingsRecord& r) { r.digitalVolume = 128; }, [](SettingsRecord& r) { r.digitalVolume = 64; }},
        {"engine -1", [](SettingsRecord& r) { r.engineVolume = -1; }, [](SettingsRecord& r) { r.engineVolume = 64; }},
        {"effects 300", [](SettingsRecord& r) { r.effectsLevel = 300; }, [](SettingsRecord& r) { r.effectsLevel = 64; }},
        {"music -32768", [](SettingsRecord& r) { r.musicVolume = -32768; }, [](SettingsRecord& r) { r.musicVolume = 64; }},
        {"game type 4", [](SettingsRecord& r) { r.gameType = 4; }, [](SettingsRecord& r) { r.gameType = 0; }},
        {"width 100", [](SettingsRecord& r) { r.flightScreenWidth = 100; }, [](SettingsRecord& r) { r.flightScreenWidth = -640; }},
        {"width -5000", [](SettingsRecord& r) { r.flightScreenWidth = -5000; }, [](SettingsRecord& r) { r.flightScreenWidth = -640; }},
        // Byte 83 of the file = 189: -579, a width no display mode has.
        {"width -579", [](SettingsRecord& r) { r.flightScreenWidth = -579; }, [](SettingsRecord& r) { r.flightScreenWidth = -640; }},
        {"width 0", [](SettingsRecord& r) { r.flightScreenWidth = 0; }, [](SettingsRecord& r) { r.flightScreenWidth = -640; }},
        {"width 1000", [](SettingsRecord& r) { r.flightScreenWidth = 1000; }, [](SettingsRecord& r) { r.flightScreenWidth = -640; }},
        {"option set A bit 8", [](SettingsRecord& r) { r.optionSetA = 0x0155; }, [](SettingsRecord& r) { r.optionSetA = 0xC4; }},
        {"option set B bit 9", [](SettingsRecord& r) { r.optionSetB = 0x0203; }, [](SettingsRecord& r) { r.optionSetB = 0xEB; }},
        {"detail set C bit 7", [](SettingsRecord& r) { r.detailSetC = 0x81; }, [](SettingsRecord& r) { r.detailSetC = 0x7E; }},
    };
    for (const Case& c : cases) {
        SettingsRecord spoiled = base;
        c.spoil(spoiled);
        Put("SETTINGS.CFG", WriteSettingsFile(spoiled));
        SettingsModuleInit();
        LoadSettings();
        SettingsRecord expected = base;
        c.fix(expected);
        EXPECT_EQ(Bytes(g_Settings), Bytes(expected)) << c.what;
    }
}

// The settings file reaches the disk under its temporary name before it
// takes its own, and the folder after.
TEST_F(SettingsFileTest, TheFileReachesTheDiskBeforeAndAfterItsRename) {
    // The journal records the DOS calls in the order they are made: the temporary file is
    // committed, renamed over SETTINGS.CFG, and then its folder is committed.
    LoadSettings();
    std::vector<std::string> journal;
    platform::TheMachine().Dos().SetJournal(&journal);
    ASSERT_EQ(SaveSettingsFile(), WriteFault::None);
    platform::TheMachine().Dos().SetJournal(nullptr);
    const std::string folder = saves_.string();
    EXPECT_EQ(journal, (std::vector<std::string>{"commit " + folder + "/" + kTemporaryName,
                                                 "rename " + folder + "/" + kTemporaryName + " " + folder + "/SETTINGS.CFG",
                                                 "commit " + folder}));
}

// A flight width must be one the screen's mode list holds (the menus' 640
// always is): the demo's card lists 640, 800, 1024 and 1280 pixels wide,
// and 320 banked; 1600 and 400 divide the screen but are no mode of it.
TEST_F(SettingsFileTest, AFlightWidthMustBeAModeOfTheScreen) {
    // A screen record is installed so the width check has a mode list to consult. Widths that are
    // not modes of the screen fall back to -640, as in the last two cases.
    LoadSettings();
    SettingsRecord base = g_Settings;
    auto screen = std::make_unique<ScreenRecord>();
    g_ScreenRecord = screen.get();
    const struct {
        int16_t width;
        int16_t loaded;
    } cases[] = {{800, 800}, {-1024, -1024}, {640, 640}, {-640, -640}, {-320, -320}, {1600, -640}, {-400, -640}};
    for (const auto& c : cases) {
        SettingsRecord stored = base;
        stored.flightScreenWidth = c.width;
        Put("SETTINGS.CFG", WriteSettingsFile(stored));
        SettingsModuleInit();
        LoadSettings();
        EXPECT_EQ(g_Settings.flightScreenWidth, c.loaded) << c.width;
    }
    // The global is cleared before the unique_ptr frees the record at the end of scope, so no
    // later test sees a pointer to freed memory.
    g_ScreenRecord = nullptr;
}

// Changes made to g_SettingsWork reach g_Settings only through CopyWorkingCopyToSettings.
TEST_F(SettingsFileTest, WorkingCopy) {
    LoadSettings();
    CopySettingsToWorkingCopy();
    g_SettingsWork.musicVolume = 1;
    EXPECT_EQ(g_Settings.musicVolume, 64);  // cancelled: nothing copied
    CopyWorkingCopyToSettings();
    EXPECT_EQ(g_Settings.musicVolume, 1);
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheOldFile) {
    // A drive with this many free bytes left: a write past them comes back short.
    constexpr uint64_t kRoomy = 1u << 30;
    const std::vector<uint8_t> old(300, 0xAB);
    Put("SETTINGS.CFG", old);
    const std::vector<uint8_t> fresh(2000, 0x11);
    const std::string path = "C:\\SAVES\\SETTINGS.CFG";
    // Each limit is below the 2000 bytes being written, so every write comes back short. The old
    // 300-byte file must stay untouched, with no temporary file left beside it.
    for (uint64_t limit : {0u, 1u, 1000u, 1999u}) {
        platform::TheMachine().Dos().SetDriveSpace(2, kRoomy, limit);
        EXPECT_FALSE(WriteWholeFile(path.c_str(), fresh.data(), fresh.size())) << limit;
        EXPECT_EQ(File("SETTINGS.CFG"), old) << limit;
        EXPECT_FALSE(fs::exists(saves_ / kTemporaryName)) << limit;
    }
    // With exactly 2000 bytes of room the write fits and replaces the file. The drive is then made
    // roomy again so the next check fails only because the directory is missing.
    platform::TheMachine().Dos().SetDriveSpace(2, kRoomy, 2000);
    EXPECT_TRUE(WriteWholeFile(path.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(File("SETTINGS.CFG"), fresh);
    platform::TheMachine().Dos().SetDriveSpace(2, kRoomy, kRoomy);
    // A directory that does not exist: nothing written, nothing left.
    EXPECT_FALSE(WriteWholeFile("C:\\NOWHERE\\X.CFG", fresh.data(), fresh.size()));
}

// Rename refuses when the target already exists, but RenameReplace replaces it. A second
// RenameReplace fails because the source has already moved, and a directory is refused as a
// target.
TEST_F(SettingsFileTest, ReplaceTakesThePlaceOfTheTarget) {
    Put("A.DAT", {1, 2, 3});
    Put("B.DAT", {9});
    platform::DosServices& dos = platform::TheMachine().Dos();
    EXPECT_FALSE(dos.Rename("C:\\SAVES\\A.DAT", "C:\\SAVES\\B.DAT"));  // DOS refuses
    EXPECT_TRUE(dos.RenameReplace("C:\\SAVES\\A.DAT", "C:\\SAVES\\B.DAT"));
    EXPECT_EQ(File("B.DAT"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(saves_ / "A.DAT"));
    EXPECT_FALSE(dos.RenameReplace("C:\\SAVES\\A.DAT", "C:\\SAVES\\B.DAT"));  // no source
    EXPECT_FALSE(dos.RenameReplace("C:\\SAVES\\B.DAT", "C:\\SAVES"));         // a directory
}

}  // namespace
