// Test support for golden images: the checksum of an image (by default the
// one shown) compared with a checksum file (by default
// tests/graphics/golden/golden.txt); with BRV_UPDATE_GOLDEN=1 the checksum
// and a PNG for a person to look at are rewritten instead.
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

// The checksums of a folder's golden images, by name.
inline std::map<std::string, std::string> Read(const std::string& sumsFile = kFolder + "/golden.txt") {
    std::map<std::string, std::string> sums;
    std::ifstream in(sumsFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, sum;
        if (words >> name >> sum) sums[name] = sum;
    }
    return sums;
}

// Compares an image with its golden checksum in folder/sums (or, updating,
// rewrites the checksum and the PNG beside it).
inline void CheckImage(const platform::Image& image, const std::string& name, const std::string& folder = kFolder,
                       const std::string& sums = "golden.txt") {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", image.Checksum());
    const std::string sumsFile = folder + "/" + sums;
    std::map<std::string, std::string> known = Read(sumsFile);
    if (Updating()) {
        known[name] = text;
        std::ofstream out(sumsFile, std::ios::trunc);
        out << "# Checksums of the golden images beside this file (BRV_UPDATE_GOLDEN=1 rewrites them).\n";
        for (const auto& [n, s] : known) out << n << " " << s << "\n";
        EXPECT_TRUE(platform::WritePng(image, folder + "/" + name + ".png"));
        return;
    }
    ASSERT_TRUE(known.count(name)) << "no golden checksum for " << name << " (run with BRV_UPDATE_GOLDEN=1)";
    EXPECT_EQ(text, known[name]) << "the image " << name << " differs from " << folder << "/" << name << ".png";
}

// The image the video card shows now.
inline void Check(const std::string& name) { CheckImage(platform::TheVideoCard().ScanOut(), name); }

}  // namespace testgolden
