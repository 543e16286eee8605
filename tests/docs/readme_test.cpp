// The README's example commands: every line of a block fenced as
// "```sh example" starts a built program (the game, the install program,
// simrun or flyrun) from the repository's root. Each runs here headless with
// a short power-off, in a temporary folder of its own laid out as a clone
// after the build: build/ (and build-check/) with the programs and a copy of
// the demo data, tests/simrun with its scripts. Nothing is written into the
// source or the build tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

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

// A folder laid out as a clone after the build, for one command.
void LayOut(const fs::path& root) {
    const fs::path binary(BRV_BINARY_DIR), source(BRV_SOURCE_DIR);
    fs::create_directories(root / "build" / "tests");
    fs::copy(binary / "demo", root / "build" / "demo", fs::copy_options::recursive);
    // What a large installation leaves (the install program's own test
    // checks that it is the built game folder), for the commands that start
    // the game from an installed tree.
    fs::create_directories(root / "build" / "demo" / "hd" / "MERVO");
    fs::copy(binary / "demo" / "game", root / "build" / "demo" / "hd" / "MERVO" / "BRV", fs::copy_options::recursive);
    fs::create_symlink(binary / "brv", root / "build" / "brv");
    fs::create_symlink(binary / "install", root / "build" / "install");
    fs::create_symlink(binary / "tests" / "simrun", root / "build" / "tests" / "simrun");
    fs::create_symlink(binary / "tests" / "flyrun", root / "build" / "tests" / "flyrun");
    fs::create_directory_symlink(root / "build", root / "build-check");
    fs::create_directories(root / "tests");
    fs::copy(source / "tests" / "simrun", root / "tests" / "simrun", fs::copy_options::recursive);
}

struct Example {
    std::string command;
    int status = -1;
    std::string output;
};

// Runs a command from its own folder's root with none of the caller's
// machine settings, headless, and keeps its exit status and output.
void RunExample(Example& e, const fs::path& root) {
    LayOut(root);
    const fs::path script = root / "example.sh", out = root / "example.out";
    std::ofstream(script) << "cd '" << root.string() << "' || exit 99\n"
                          << "for v in $(compgen -e | grep '^BRV_'); do unset \"$v\"; done\n"
                          << "export BRV_BACKEND=headless BRV_POWER_OFF=" << kPowerOff << "\n"
                          << e.command << "\n";
    const std::string run = "bash '" + script.string() + "' >'" + out.string() + "' 2>&1";
    const int status = std::system(run.c_str());
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    e.output = ReadText(out);
}

TEST(ReadmeExamples, EveryExampleStartsABuiltProgramAndEndsWell) {
    std::vector<Example> examples;
    for (const std::string& c : ExampleCommands(ReadText(fs::path(BRV_SOURCE_DIR) / "README.md"))) {
        examples.emplace_back();
        examples.back().command = c;
    }
    const fs::path top = fs::temp_directory_path() / ("brv-readme-" + std::to_string(::getpid()));
    fs::remove_all(top);
    // The examples are independent, each in its own folder: a few run side
    // by side.
    std::atomic<size_t> next{0};
    std::vector<std::thread> runners;
    for (unsigned r = 0; r < kRunners; ++r)
        runners.emplace_back([&] {
            for (size_t i = next++; i < examples.size(); i = next++) RunExample(examples[i], top / std::to_string(i));
        });
    for (std::thread& t : runners) t.join();
    fs::remove_all(top);

    std::set<std::string> programs;
    for (const Example& e : examples) {
        SCOPED_TRACE(e.command);
        const std::string program = ProgramOf(e.command);
        EXPECT_NE(program, "") << "an example starts none of the built programs";
        programs.insert(program);
        EXPECT_EQ(e.status, 0) << e.output;
    }
    // The examples show every program a person starts by hand.
    EXPECT_EQ(programs, (std::set<std::string>{"brv", "install", "simrun", "flyrun"}));
}

}  // namespace
