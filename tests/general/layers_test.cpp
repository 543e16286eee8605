// The layers of the source tree: a folder includes only folders of its own
// layer or below. The shared definitions (H) read nothing but themselves,
// so every layer, the stand-in machine too, may read them. The engine knows
// nothing of the game or its screens (it calls up only through the hooks a
// program registers), and the game knows nothing of its screens. Every folder of src/ has its place in the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum Layer { kShared, kPlatform, kEngine, kGame, kScreens, kPrograms };

const std::map<std::string, Layer> kLayers = {
    {"H", kShared},
    {"platform", kPlatform},
    {"general", kEngine}, {"hardware", kEngine}, {"files", kEngine},
    {"text", kEngine},     {"graphics", kEngine}, {"input", kEngine},   {"ui", kEngine},
    {"drivers", kEngine},
    {"3d", kGame},         {"bfields", kGame},   {"movecode", kGame},   {"ai", kGame},
    {"screens", kScreens},
    {"brv", kPrograms},    {"install", kPrograms},
};

TEST(LayersTest, IncludesPointDownTheLayers) {
    const fs::path src = fs::path(BRV_SOURCE_DIR) / "src";
    const std::regex include(R"re(^\s*#\s*include\s*"([^/"]+)/)re");
    std::vector<std::string> offenders;
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path rel = fs::relative(entry.path(), src);
        if (entry.is_directory() && rel.has_filename() && rel.parent_path().empty()) {
            EXPECT_TRUE(kLayers.count(rel.string())) << "src/" << rel.string() << " has no layer";
            continue;
        }
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
        const auto from = kLayers.find(rel.begin()->string());
        if (from == kLayers.end()) continue;
        ++scanned;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, include)) continue;
            const auto to = kLayers.find(m[1].str());
            if (to != kLayers.end() && to->second > from->second) offenders.push_back(rel.string() + ": " + line);
        }
    }
    EXPECT_GT(scanned, 0);
    EXPECT_TRUE(offenders.empty()) << offenders.size() << " includes point up, the first: " << offenders.front();
}

}  // namespace
