// Test support for golden images: the checksum of the image shown compared
// with tests/graphics/golden/golden.txt; with BRV_UPDATE_GOLDEN=1 the
// checksum and a PNG for a person to look at are rewritten instead.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/display.h"
#include "platform/vidcard.h"

namespace testgolden {

inline const std::string kFolder = BRV_SOURCE_DIR "/tests/graphics/golden";

inline bool Updating() {
    const char* v = std::getenv("BRV_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

inline std::map<std::string, std::string> Read() {
    std::map<std::string, std::string> sums;
    std::ifstream in(kFolder + "/golden.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, sum;
        if (words >> name >> sum) sums[name] = sum;
    }
    return sums;
}

inline void Check(const std::string& name) {
    const platform::Image& image = platform::TheVideoCard().ScanOut();
    char text[16];
    std::snprintf(text, sizeof text, "%08x", image.Checksum());
    std::map<std::string, std::string> sums = Read();
    if (Updating()) {
        sums[name] = text;
        std::ofstream out(kFolder + "/golden.txt", std::ios::trunc);
        out << "# Checksums of the golden images (tests/graphics/golden_test.cpp).\n";
        for (const auto& [n, s] : sums) out << n << " " << s << "\n";
        EXPECT_TRUE(platform::WritePng(image, kFolder + "/" + name + ".png"));
        return;
    }
    ASSERT_TRUE(sums.count(name)) << "no golden checksum for " << name << " (run with BRV_UPDATE_GOLDEN=1)";
    EXPECT_EQ(text, sums[name]) << "the image " << name << " differs from tests/graphics/golden/" << name << ".png";
}

}  // namespace testgolden
