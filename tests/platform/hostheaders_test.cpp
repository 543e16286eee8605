// Only the stand-in machine may know the host: no file outside src/platform
// includes an SDL, libav or FluidSynth header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(HostHeadersTest, OnlyThePlatformIncludesHostHeaders) {
    const fs::path src = fs::path(BRV_SOURCE_DIR) / "src";
    const std::regex hostInclude(R"(^\s*#\s*include\s*[<"](SDL|libav|libsw|fluidsynth))",
                                 std::regex::icase);
    std::vector<std::string> offenders;
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), src);
        if (*rel.begin() == "platform") continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".S") continue;
        ++scanned;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
            if (std::regex_search(line, hostInclude)) offenders.push_back(rel.string() + ": " + line);
    }
    EXPECT_GT(scanned, 0);
    EXPECT_TRUE(offenders.empty()) << offenders.front();
}

}  // namespace
