// The programs run from a shell in a copy of the demo's installed game
// whose DIG.INI names settings the machine's card does not answer at (the
// card was moved): the game stops with the kit's report, the install
// program starts without that driver and leaves its sound configuration
// through cancel and the final sheet.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "databuild/soundfmt.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status;
    std::string out;
};

ProgramRun RunIn(const fs::path& folder, const std::string& program, const std::string& script = "",
                 int powerOff = 0) {
    std::string command = "cd " + folder.string() + " && BRV_BACKEND=headless ";
    if (!script.empty()) command += "BRV_SCRIPT=" + script + " ";
    if (powerOff > 0) command += "BRV_POWER_OFF=" + std::to_string(powerOff) + " ";
    command += BRV_BINARY_DIR "/" + program + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe) != nullptr) run.out += buf;
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(InstallProgram, StartsWithADigIniTheCardRefuses) {
    fs::path game = fs::temp_directory_path() / ("brvmoved-" + std::to_string(::getpid()));
    fs::remove_all(game);
    fs::copy(fs::path(BRV_BINARY_DIR) / "demo" / "game", game, fs::copy_options::recursive);
    testfiles::WriteBytes(game / "SYSTEM" / "SOUNDCFG" / "DIG.INI",
                          soundfmt::DriverIni("Digital Mixer (16-bit)", "MIXER.DIG", 0x240, 7, 3, -1));
    // The sound configuration opens with the music row in focus; three times
    // Tab (down, past the digital row and OK) reach cancel, Enter takes it
    // and Enter again the final sheet's button.
    fs::path script = game / "leave.txt";
    std::string keys;
    for (int i = 0; i < 3; ++i)
        keys += std::to_string(2020 + 40 * i) + " key 0f press\n" + std::to_string(2040 + 40 * i) + " key 0f release\n";
    keys += "2400 key 1c press\n2450 key 1c release\n3000 key 1c press\n3050 key 1c release\n";
    testfiles::WriteBytes(script, keys);
    ProgramRun install = RunIn(game, "install", script.string());
    EXPECT_EQ(install.status, 0) << install.out;
    EXPECT_NE(install.out.find("Compiled Jan 09 1997"), std::string::npos) << install.out;
    ProgramRun brv = RunIn(game, "brv");
    EXPECT_EQ(brv.status, 1) << brv.out;
    EXPECT_NE(brv.out.find("ERROR! C:hardware\\miles.cpp: Sound hardware not found at these settings"),
              std::string::npos)
        << brv.out;
    fs::remove_all(game);
}

// Keys at times (milliseconds): "t key" lines, each a press and a release
// 20 ms later; a key after "shift+" is typed with Shift held.
std::string KeyScript(const std::vector<std::pair<int, std::string>>& keys) {
    std::string script;
    for (const auto& [t, key] : keys) {
        bool shift = key.rfind("shift+", 0) == 0;
        std::string code = shift ? key.substr(6) : key;
        if (shift) script += std::to_string(t - 10) + " key 2a press\n";
        script += std::to_string(t) + " key " + code + " press\n";
        script += std::to_string(t + 20) + " key " + code + " release\n";
        if (shift) script += std::to_string(t + 30) + " key 2a release\n";
    }
    return script;
}

// A catalogue cut short is refused by name: the program ends with status 2,
// through the final sheet, with the machine switched off or with the
// window closed on the message (nothing chosen there: no question), and
// DIG.INI and MDI.INI stay as they were.
TEST(InstallProgram, ACutCatalogueEndsWithStatus2AndKeepsBothSettingsFiles) {
    fs::path game = fs::temp_directory_path() / ("brvcutcat-" + std::to_string(::getpid()));
    fs::remove_all(game);
    fs::copy(fs::path(BRV_BINARY_DIR) / "demo" / "game", game, fs::copy_options::recursive);
    const fs::path config = game / "SYSTEM" / "SOUNDCFG";
    const std::string catalogue = testfiles::ReadBytes(config / "DRIVERS.CAT");
    testfiles::WriteBytes(config / "DRIVERS.CAT", catalogue.substr(0, catalogue.size() / 2));
    const std::string dig = testfiles::ReadBytes(config / "DIG.INI");
    const std::string mdi = testfiles::ReadBytes(config / "MDI.INI");
    // Enter closes the message, Enter again takes the final sheet's button.
    fs::path script = game / "leave.txt";
    testfiles::WriteBytes(script, "2000 key 1c press\n2050 key 1c release\n3000 key 1c press\n3050 key 1c release\n");
    fs::path close = game / "close.txt";
    testfiles::WriteBytes(close, "2000 close\n");
    for (const auto& [keys, powerOff] :
         {std::pair{script.string(), 0}, std::pair{std::string(), 3}, std::pair{close.string(), 60}}) {
        SCOPED_TRACE(powerOff);
        ProgramRun install = RunIn(game, "install", keys, powerOff);
        EXPECT_EQ(install.status, 2) << install.out;
        EXPECT_EQ(testfiles::ReadBytes(config / "DIG.INI"), dig);
        EXPECT_EQ(testfiles::ReadBytes(config / "MDI.INI"), mdi);
    }
    fs::remove_all(game);
}

TEST(InstallProgram, ChoosesTheDigitalDriverByHandTestsItAndBrvStartsWithIt) {
    fs::path game = fs::temp_directory_path() / ("brvmanual-" + std::to_string(::getpid()));
    fs::remove_all(game);
    fs::copy(fs::path(BRV_BINARY_DIR) / "demo" / "game", game, fs::copy_options::recursive);
    fs::path dig = game / "SYSTEM" / "SOUNDCFG" / "DIG.INI";
    fs::remove(dig);  // no digital driver chosen yet
    const std::string tab = "0f", enter = "1c";
    // The root opens on the music row: Shift Tab three times (up, round the
    // ring) reaches the digital value, which opens the list on its first
    // row (the 16-bit mixer, whose suggested settings are the card's),
    // Enter; the settings sheet opens on the detected settings, Tab reaches
    // manual settings; the manual sheet opens on the port, the top stop,
    // and Shift Tab goes up round the ring: cancel, OK, then TEST, whose
    // sound plays to its end; then Tab down to OK. Back on the root Tab
    // reaches OK; Enter on the final sheet ends.
    std::string keys = KeyScript({{2000, "shift+" + tab}, {2100, "shift+" + tab}, {2200, "shift+" + tab},
                                  {2300, enter}, {2700, enter},
                                  {2900, tab}, {3000, enter},
                                  {3200, "shift+" + tab}, {3300, "shift+" + tab}, {3400, "shift+" + tab},
                                  {3500, enter},
                                  {5000, tab}, {5200, enter},
                                  {5400, tab}, {5600, enter}, {6000, enter}});
    fs::path script = game / "manual.txt";
    testfiles::WriteBytes(script, keys);
    // Keys that miss their stop leave the program waiting: it powers off.
    ProgramRun install = RunIn(game, "install", script.string(), 60);
    EXPECT_EQ(install.status, 0) << install.out;
    ASSERT_TRUE(fs::exists(dig));
    EXPECT_EQ(testfiles::ReadBytes(dig), soundfmt::DriverIni("Digital Mixer (16-bit)", "MIXER.DIG", 0x220, 5, 1, 5));
    ProgramRun brv = RunIn(game, "brv", "", 3);
    EXPECT_EQ(brv.status, 0) << brv.out;
    EXPECT_EQ(brv.out.find("ERROR"), std::string::npos) << brv.out;
    fs::remove_all(game);
}

// The programs started in `folder` with the demo disc in D: and `driveC`
// as C:.
ProgramRun RunWithDisc(const fs::path& folder, const fs::path& driveC, const std::string& program,
                       const std::string& script, int powerOff = 0) {
    std::string command = "cd " + folder.string() + " && BRV_BACKEND=headless BRV_DRIVE_C=" + driveC.string() +
                          " BRV_DRIVE_D=" BRV_BINARY_DIR "/demo/cd BRV_CD=D ";
    if (!script.empty()) command += "BRV_SCRIPT=" + script + " ";
    if (powerOff > 0) command += "BRV_POWER_OFF=" + std::to_string(powerOff) + " ";
    command += BRV_BINARY_DIR "/" + program + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe) != nullptr) run.out += buf;
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Every file below a folder, relative path -> bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = testfiles::ReadBytes(e.path());
    return files;
}

TEST(InstallProgram, InstallsTheDemoDiscAndTheGameRunsFromTheResult) {
    const fs::path disc = fs::path(BRV_BINARY_DIR) / "demo" / "cd" / "BRV";
    const std::string tab = "0f", enter = "1c";
    for (bool large : {true, false}) {
        SCOPED_TRACE(large ? "option 3" : "option 2");
        fs::path c = fs::temp_directory_path() / ("brvhd-" + std::to_string(::getpid()) + (large ? "-3" : "-2"));
        fs::remove_all(c);
        fs::create_directories(c);
        // The install sheet opens on the destination: Tab reaches the size
        // (Enter: the next size), once more the install button. The
        // copy is done well before 40 s; the sound configuration then has
        // its cancel in focus (the pointer stayed there): Shift Tab reaches
        // OK, and Enter on the final sheet ends. The smaller install first
        // has General MIDI's settings detected: Enter on the music row, on
        // General MIDI in its list, on Detect and on the sheet saying the
        // driver is set, which gives the keys back to the music row; Shift
        // Tab twice reaches OK.
        std::vector<std::pair<int, std::string>> keys;
        if (large) keys = {{2000, tab}, {2200, enter}};
        keys.insert(keys.end(), {{2400, tab}, {2600, enter}});
        if (large) {
            keys.insert(keys.end(), {{40000, "shift+" + tab}, {40300, enter}, {41000, enter}});
        } else {
            keys.insert(keys.begin(), {2000, tab});
            keys.insert(keys.end(), {{40000, enter}, {40700, enter}, {41400, enter}, {42100, enter},
                                     {42800, "shift+" + tab}, {43000, "shift+" + tab}, {43300, enter},
                                     {44000, enter}});
        }
        fs::path script = c.parent_path() / (c.filename().string() + ".txt");
        testfiles::WriteBytes(script, KeyScript(keys));
        ProgramRun install = RunWithDisc(disc, c, "install", script.string(), 300);
        EXPECT_EQ(install.status, 0) << install.out;
        // The final sheet's button ended it, not the machine switched off
        // at 300 s: the banner printed after the last frame.
        EXPECT_NE(install.out.find("Compiled Jan 09 1997"), std::string::npos) << install.out;
        fs::path game = c / "MERVO" / "BRV";
        if (large) {
            auto built = Files(fs::path(BRV_BINARY_DIR) / "demo" / "game");
            auto installed = Files(game);
            EXPECT_TRUE(installed == built) << installed.size() << " files installed, " << built.size() << " built";
            fs::remove_all(c);
            fs::remove(script);
            continue;
        }
        // Option 2 leaves base directories 2 and 3 on the disc.
        std::string roots = testfiles::ReadBytes(game / "ROOTS.DIR");
        EXPECT_NE(roots.find("2\t\tD:\\BRV\\."), std::string::npos) << roots;
        EXPECT_NE(roots.find("3\t\tD:\\BRV\\."), std::string::npos) << roots;
        // The game opens its files from both drives.
        ProgramRun brv = RunWithDisc(game, c, "brv /f", "", 3);
        EXPECT_EQ(brv.status, 0) << brv.out;
        EXPECT_EQ(brv.out.find("ERROR"), std::string::npos) << brv.out;
        // Installed directories are the current directory (the game starts on
        // C: in MERVO\BRV, where its folder lies).
        EXPECT_NE(brv.out.find("\t.\\.\\SYSTEM\\"), std::string::npos);
        EXPECT_NE(brv.out.find("D:\\BRV\\"), std::string::npos);
        // The install program started there is the sound configuration: OK
        // rewrites MDI.INI in its own form.
        fs::path mdi = game / "SYSTEM" / "SOUNDCFG" / "MDI.INI";
        std::string standard = testfiles::ReadBytes(mdi);
        EXPECT_NE(standard.find("General MIDI"), std::string::npos) << standard;
        testfiles::WriteBytes(mdi, standard + "; a line of our own\r\n");
        testfiles::WriteBytes(script,
                              KeyScript({{2000, "shift+" + tab}, {2100, "shift+" + tab}, {2300, enter}, {3000, enter}}));
        ProgramRun sound = RunWithDisc(game, c, "install", script.string(), 300);
        EXPECT_EQ(sound.status, 0) << sound.out;
        EXPECT_EQ(testfiles::ReadBytes(mdi), standard);
        fs::remove_all(c);
        fs::remove(script);
    }
}

// The install program powered off in the middle of its copy: the tree it
// leaves runs the game from the disc (its ROOTS.DIR puts every directory
// of the game on the disc; the disc's own ROOTS.DIR is never copied), and
// the install run again completes it.
TEST(InstallProgram, AnInterruptedInstallRunsFromTheDiscUntilASecondOneCompletesIt) {
    const fs::path disc = fs::path(BRV_BINARY_DIR) / "demo" / "cd" / "BRV";
    const std::string tab = "0f", enter = "1c";
    fs::path c = fs::temp_directory_path() / ("brvcut-" + std::to_string(::getpid()));
    fs::remove_all(c);
    fs::create_directories(c);
    const fs::path game = c / "MERVO" / "BRV";
    fs::path script = c.parent_path() / (c.filename().string() + ".txt");
    // Install (option 2; Shift Tab past quit) at 2.6 s; the power goes at
    // 3 s, a few files in.
    testfiles::WriteBytes(script, KeyScript({{2000, "shift+" + tab}, {2400, "shift+" + tab}, {2600, enter}}));
    ProgramRun cut = RunWithDisc(disc, c, "install", script.string(), 3);
    EXPECT_EQ(cut.status, 0) << cut.out;
    const std::string roots = testfiles::ReadBytes(game / "ROOTS.DIR");
    const std::string fromDisc =
        "0\t\t.\\.\r\n1\t\tD:\\BRV\\.\r\n2\t\tD:\\BRV\\.\r\n3\t\tD:\\BRV\\.\r\n4\t1\tSYSTEM\r\n";
    EXPECT_EQ(roots.substr(0, fromDisc.size()), fromDisc) << roots;
    EXPECT_FALSE(fs::exists(game / "SHAPES"));  // the copy did not get that far
    ProgramRun brv = RunWithDisc(game, c, "brv /f", "", 3);
    EXPECT_EQ(brv.status, 0) << brv.out;
    EXPECT_EQ(brv.out.find("ERROR"), std::string::npos) << brv.out;
    EXPECT_EQ(brv.out.find("\t.\\.\\SYSTEM\\"), std::string::npos);  // nothing read from the install yet
    EXPECT_NE(brv.out.find("D:\\BRV\\.\\SYSTEM\\"), std::string::npos);

    // The install again, through to its end, as the first test's option 2.
    testfiles::WriteBytes(script, KeyScript({{2000, "shift+" + tab}, {2400, "shift+" + tab}, {2600, enter},
                                             {40000, tab}, {40300, enter}, {41000, enter}}));
    ProgramRun again = RunWithDisc(disc, c, "install", script.string(), 300);
    EXPECT_EQ(again.status, 0) << again.out;
    const std::string done = testfiles::ReadBytes(game / "ROOTS.DIR");
    const std::string installed = "0\t\t.\\.\r\n1\t\t.\\.\r\n2\t\tD:\\BRV\\.\r\n3\t\tD:\\BRV\\.\r\n";
    EXPECT_EQ(done.substr(0, installed.size()), installed) << done;
    brv = RunWithDisc(game, c, "brv /f", "", 3);
    EXPECT_EQ(brv.status, 0) << brv.out;
    EXPECT_NE(brv.out.find("\t.\\.\\SYSTEM\\"), std::string::npos);
    fs::remove_all(c);
    fs::remove(script);
}

}  // namespace
