// The README's example commands: every line of a block fenced as
// "```sh example" starts a built program (the game, the install program,
// simrun or flyrun) from the repository's root. Each runs here headless with
// a short power-off, in a temporary folder of its own laid out as a clone
// after the build: build/ (and build-check/) with the programs and a copy of
// the demo data, tests/simrun with its scripts. Nothing is written into the
// source or the build tree. What the README's text says an example shows
// is checked in what it printed, and an example leaves nothing outside
// build/.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace readme_test {

constexpr char kFence[] = "```sh example";
// Virtual seconds each example runs before the machine powers off: long
// enough that a flight under a loaded host still runs ahead of host time,
// which the machine's power watch expects of a headless run.
constexpr char kPowerOff[] = "20";
// Examples running side by side.
constexpr unsigned kRunners = 4;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> ExampleCommands(const std::string& readme) {
    std::vector<std::string> commands;
    std::istringstream lines(readme);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside) {
            inside = line == kFence;
        } else if (line.rfind("```", 0) == 0) {
            inside = false;
        } else if (!line.empty() && line[0] != '#') {
            commands.push_back(line);
        }
    }
    return commands;
}

// The program a command starts: the last path step named as one of the
// built programs.
std::string ProgramOf(const std::string& command) {
    static const std::regex program(R"((^|[\s/])(brv|install|simrun|flyrun)(\s|$))");
    std::string found;
    for (auto it = std::sregex_iterator(command.begin(), command.end(), program); it != std::sregex_iterator(); ++it)
        found = (*it)[2];
    return found;
}

struct Example {
    std::string command;
    fs::path root, script, output;
    pid_t pid = 0;
    int status = -1;
};

// What `output` shows of what the README says; an empty text when it
// shows it, else what is missing.
using Shows = std::function<std::string(const std::string& output)>;

// The player's rows of simrun -s: tick, position, heading, pitch, bank.
struct PlayerRow {
    int tick = 0, x = 0, y = 0, z = 0, heading = 0, pitch = 0, bank = 0;
};
std::vector<PlayerRow> PlayerRows(const std::string& output) {
    std::vector<PlayerRow> rows;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        PlayerRow r;
        if (std::sscanf(line.c_str(), "player: %d %d %d %d %d %d %d", &r.tick, &r.x, &r.y, &r.z, &r.heading,
                        &r.pitch, &r.bank) == 7)
            rows.push_back(r);
    }
    return rows;
}

// Takes off and flies a loop: the aircraft climbs well above where it
// started, goes over on its back in the air (banked past 135 degrees) with
// its nose the other way (its heading within 45 degrees of the reverse of
// the first), comes out of it the right way up and near level, and flies
// on: well above the field to the end, the flight not ended.
std::string TakesOffAndLoops(const std::string& output) {
    constexpr int kEighth = 0x2000, kOnItsBack = 0x6000, kNearLevel = 0x1555, kClimbed = 3000;
    const std::vector<PlayerRow> rows = PlayerRows(output);
    if (rows.size() < 1000) return "fewer than 1000 rows of the player";
    const PlayerRow& start = rows.front();
    int highest = start.y;
    for (const PlayerRow& r : rows) highest = std::max(highest, r.y);
    if (highest < start.y + kClimbed) return "no climb: highest y " + std::to_string(highest);
    auto turned = [&](const PlayerRow& r) {
        return std::abs(static_cast<int16_t>(static_cast<uint16_t>(r.heading - start.heading)));
    };
    size_t over = rows.size();
    for (size_t i = 0; i < rows.size() && over == rows.size(); ++i)
        if (std::abs(rows[i].bank) > kOnItsBack && rows[i].y > start.y + kClimbed && turned(rows[i]) > 0x8000 - kEighth)
            over = i;
    if (over == rows.size()) return "never on its back, nose the other way, in the air";
    size_t out = rows.size();
    for (size_t i = over; i < rows.size() && out == rows.size(); ++i)
        if (std::abs(rows[i].bank) < kEighth && std::abs(rows[i].pitch) < kNearLevel) out = i;
    if (out == rows.size()) return "never the right way up and near level after tick " + std::to_string(rows[over].tick);
    // It flies on after the loop: in the air to the end, and the flight
    // still going (no end reason).
    for (size_t i = out; i < rows.size(); ++i)
        if (rows[i].y < start.y + kClimbed) return "down near the field at tick " + std::to_string(rows[i].tick);
    if (output.find("end reason 0,") == std::string::npos) return "the flight ended";
    return "";
}

// The flight's end as the README gives it: end reason `reason` within
// kNear seconds of the time the README's sentence "The flight's end comes
// near N s" gives.
constexpr double kNear = 10;
Shows EndsAsTheReadmeSays(int reason) {
    return [=](const std::string& output) -> std::string {
        static const std::regex figure(R"(The flight's end comes near (\d+) s)");
        std::smatch m;
        const std::string readme = ReadText(fs::path(BRV_SOURCE_DIR) / "README.md");
        if (!std::regex_search(readme, m, figure)) return "the README gives no time for the flight's end";
        const double said = std::stod(m[1]);
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            int r = 0;
            double at = 0;
            if (std::sscanf(line.c_str(), "end reason %d at %lf s", &r, &at) != 2) continue;
            if (r == reason && std::abs(at - said) <= kNear) return "";
            return line + ", where the README says end reason " + std::to_string(reason) + " near " + m[1].str() +
                   " s";
        }
        return "no end reason";
    };
}

// What the README's text says of the examples whose command holds
// `command`: each pattern matches at least `lines` lines of the output,
// `shows` (when set) finds in the output what the example is said to do,
// and `written` (when set) is a file the example leaves, under its folder.
struct Said {
    const char* command;
    std::vector<std::pair<const char*, int>> patterns;
    const char* written = nullptr;
    Shows shows = nullptr;
};
const Said kSaid[] = {
    // The sortie from take-off until its two bombers have landed and
    // parked, each message in words as it arrives, the tracks in build/.
    {"simrun -m 0x7920",
     {{R"(^ *\d+ +\d+ take-off -> route$)", 1},
      {R"(^ *\d+ +\d+ route -> landing$)", 2},
      {R"(^ *\d+ +\d+ parked$)", 2},
      {R"(^ *\d+ message: [A-Z][a-z]+ )", 1},
      {R"(^flight log:$)", 1}},
     "build/sortie.png"},
    // The player on the flight keys takes off, flies a loop and flies on.
    {"simrun -m 0x7901 -s", {}, nullptr, TakesOffAndLoops},
    // A minute of the dogfight, second by second.
    {"simrun -d 60", {{R"(^ *\d+ checksum )", 60}}},
    // The summer squadron's escort flown to its end: the mission's own end
    // over home, at the time the README gives.
    {"flyrun c2.1.0 --pilot --report --minutes 12", {}, nullptr, EndsAsTheReadmeSays(11)},
    // How the flight went, with the ticks the aircraft fired.
    {"flyrun c0.1.2 --pilot --report",
     {{R"(^route points reached:)", 1}, {R"(^guns fired or bombs dropped in \d+ ticks$)", 1}}},
};

// How many lines of `text` match `pattern`.
int LinesMatching(const std::string& text, const char* pattern) {
    const std::regex re(pattern);
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) n += std::regex_search(line, re);
    return n;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Writes the script that lays out the example's folder as a clone after
// the build and runs the command from its root, headless, with none of the
// caller's machine settings; its output is kept beside it. The copying is
// the shell's: the program's own heap, under the sanitizers, makes a
// directory walk in this process slow.
void WriteScript(const Example& e) {
    const fs::path binary(BRV_BINARY_DIR), source(BRV_SOURCE_DIR), build = e.root / "build";
    std::ofstream s(e.script);
    s << "exec >" << Quoted(e.output) << " 2>&1\n"
      << "mkdir -p " << Quoted(build / "tests") << " " << Quoted(build / "demo" / "hd" / "MERVO") << " "
      << Quoted(e.root / "tests") << " || exit 98\n"
      << "cp -r " << Quoted(binary / "demo" / "cd") << " " << Quoted(binary / "demo" / "game") << " "
      << Quoted(build / "demo") << " || exit 98\n"
      // What a large installation leaves (the install program's own test
      // checks that it is the built game folder), for the examples that
      // start the game from an installed tree.
      << "cp -r " << Quoted(binary / "demo" / "game") << " " << Quoted(build / "demo" / "hd" / "MERVO" / "BRV")
      << " || exit 98\n"
      << "cp -r " << Quoted(source / "tests" / "simrun") << " " << Quoted(e.root / "tests") << " || exit 98\n";
    for (const char* program : {"brv", "install", "tests/simrun", "tests/flyrun"})
        s << "ln -s " << Quoted(binary / program) << " " << Quoted(build / program) << " || exit 98\n";
    s << "ln -s " << Quoted(build) << " " << Quoted(e.root / "build-check") << " || exit 98\n"
      << "cd " << Quoted(e.root) << " || exit 98\n"
      << "for v in $(compgen -e | grep '^BRV_'); do unset \"$v\"; done\n"
      << "export BRV_BACKEND=headless BRV_POWER_OFF=" << kPowerOff << "\n"
      << e.command << "\n";
}

// The child processes are started and reaped from this thread alone: the
// program's own heap serves one thread.
pid_t Start(const Example& e) {
    const std::string script = e.script.string();
    char bash[] = "bash";
    char* argv[] = {bash, const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    return posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// The text after each block of examples, up to the next block or heading,
// says what its lines do without a display: a by-hand line that sets no
// power-off runs headless until Ctrl-C, silently, and a reader who tries
// it with no display must be told so.
TEST(ReadmeExamples, EachBlockSaysWhatItDoesWithoutADisplay) {
    std::istringstream lines(ReadText(fs::path(BRV_SOURCE_DIR) / "README.md"));
    std::string line, block, after;
    bool inside = false;
    int blocks = 0;
    auto check = [&] {
        std::string lower = after;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!block.empty()) {
            EXPECT_NE(lower.find("without a display"), std::string::npos)
                << "nothing after this block says what it does without a display:\n" << block;
        }
        block.clear();
        after.clear();
    };
    while (std::getline(lines, line)) {
        if (inside) {
            if (line.rfind("```", 0) == 0) inside = false;
            else block += line + "\n";
        } else if (line == kFence) {
            check();
            inside = true;
            ++blocks;
        } else if (line.rfind("```", 0) == 0 || line.rfind("#", 0) == 0) {
            check();
        } else {
            after += line + " ";
        }
    }
    check();
    EXPECT_GE(blocks, 5);
}

TEST(ReadmeExamples, EveryExampleStartsABuiltProgramAndEndsWell) {
    const fs::path top = fs::temp_directory_path() / ("brv-readme-" + std::to_string(::getpid()));
    fs::create_directories(top);
    std::vector<Example> examples;
    for (const std::string& c : ExampleCommands(ReadText(fs::path(BRV_SOURCE_DIR) / "README.md"))) {
        Example& e = examples.emplace_back();
        const std::string n = std::to_string(examples.size());
        e.command = c;
        e.root = top / n;
        e.script = top / (n + ".sh");
        e.output = top / (n + ".out");
        WriteScript(e);
    }
    // The examples are independent, each in its own folder: a few run side
    // by side.
    size_t next = 0;
    unsigned running = 0;
    while (next < examples.size() || running > 0) {
        if (next < examples.size() && running < kRunners) {
            Example& e = examples[next++];
            e.pid = Start(e);
            if (e.pid > 0) ++running;
            continue;
        }
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, 0);
        if (done <= 0) break;
        for (Example& e : examples)
            if (e.pid == done) {
                e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                --running;
            }
    }

    std::set<std::string> programs;
    for (const Example& e : examples) {
        SCOPED_TRACE(e.command);
        const std::string program = ProgramOf(e.command);
        EXPECT_NE(program, "") << "an example starts none of the built programs";
        programs.insert(program);
        const std::string output = ReadText(e.output);
        EXPECT_EQ(e.status, 0) << output;
        for (const Said& said : kSaid) {
            if (e.command.find(said.command) == std::string::npos) continue;
            for (const auto& [pattern, lines] : said.patterns)
                EXPECT_GE(LinesMatching(output, pattern), lines) << pattern << "\n" << output.substr(0, 4000);
            if (said.written != nullptr) {
                EXPECT_TRUE(fs::is_regular_file(e.root / said.written)) << said.written;
            }
            if (said.shows) {
                EXPECT_EQ(said.shows(output), "") << output.substr(0, 4000);
            }
        }
        // A clone's root holds what it held: the example writes under build/.
        for (const fs::directory_entry& entry : fs::directory_iterator(e.root)) {
            const fs::path name = entry.path().filename();
            EXPECT_TRUE(name == "build" || name == "build-check" || name == "tests")
                << name << " left in the repository's root";
        }
    }
    // Every promise is about an example the README still has.
    for (const Said& said : kSaid) {
        bool found = false;
        for (const Example& e : examples) found |= e.command.find(said.command) != std::string::npos;
        EXPECT_TRUE(found) << said.command;
    }
    EXPECT_EQ(std::system(("rm -rf " + Quoted(top)).c_str()), 0);
    // The examples show every program a person starts by hand.
    EXPECT_EQ(programs, (std::set<std::string>{"brv", "install", "simrun", "flyrun"}));
}

}  // namespace
