// Test support for golden files. An image is compared by its checksum (by
// default the one shown) with a checksum file (by default
// tests/graphics/golden/golden.txt) beside the PNG of the golden image; a
// PNG the program wrote, a trace or a record, by its bytes with the golden
// file. With BRV_UPDATE_GOLDEN=1 the golden files are rewritten instead.
// A comparison that fails leaves what the test made in the build tree
// (golden-failed/, under the golden file's path) and names both files and
// how many pixels, lines or bytes differ.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Where a failed comparison leaves what the test made in place of a golden
// file: <build>/golden-failed/tests/3d/golden/sun.png for tests/3d/golden/sun.png.
inline std::string FailedCopy(const std::string& golden) {
    namespace fs = std::filesystem;
    fs::path relative = fs::path(golden).lexically_relative(BRV_SOURCE_DIR);
    if (relative.empty() || *relative.begin() == "..") relative = fs::path(golden).filename();
    return (fs::path(BRV_BINARY_DIR) / "golden-failed" / relative).string();
}

// A copy left by an earlier failure goes when the comparison passes.
inline void RemoveFailedCopy(const std::string& golden) {
    std::error_code ec;
    std::filesystem::remove(FailedCopy(golden), ec);
}

// The pixels in which two images differ, as text for a failure.
inline std::string PixelsDiffering(const platform::Image& made, const platform::Image& golden) {
    if (golden.width == 0) return "an unreadable golden image";
    if (made.width != golden.width || made.height != golden.height)
        return "another size (" + std::to_string(made.width) + " x " + std::to_string(made.height) + " against " +
               std::to_string(golden.width) + " x " + std::to_string(golden.height) + ")";
    size_t count = 0;
    for (size_t i = 0; i < made.rgb.size(); i += 3)
        if (!std::equal(&made.rgb[i], &made.rgb[i] + 3, &golden.rgb[i])) ++count;
    return std::to_string(count) + " of " + std::to_string(made.rgb.size() / 3) + " pixels";
}

// Writes the image drawn beside the build's other failures and says where,
// against which golden PNG and in how many pixels they differ.
inline std::string ImageFailure(const platform::Image& made, const std::string& goldenPng) {
    const std::string copy = FailedCopy(goldenPng);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(copy).parent_path(), ec);
    platform::Image golden;
    platform::ReadPng(goldenPng, &golden);
    const bool written = platform::WritePng(made, copy);
    return "differs from " + goldenPng + " in " + PixelsDiffering(made, golden) + "; the image drawn " +
           (written ? "is " + copy : "could not be written to " + copy);
}

// Compares an image with its golden checksum in folder/sums (or, updating,
// rewrites the checksum and the PNG beside it).
inline void CheckImage(const platform::Image& image, const std::string& name, const std::string& folder = kFolder,
                       const std::string& sums = "golden.txt") {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", image.Checksum());
    const std::string sumsFile = folder + "/" + sums;
    const std::string png = folder + "/" + name + ".png";
    std::map<std::string, std::string> known = Read(sumsFile);
    if (Updating()) {
        known[name] = text;
        std::ofstream out(sumsFile, std::ios::trunc);
        out << "# Checksums of the golden images beside this file (BRV_UPDATE_GOLDEN=1 rewrites them).\n";
        for (const auto& [n, s] : known) out << n << " " << s << "\n";
        EXPECT_TRUE(platform::WritePng(image, png));
        return;
    }
    ASSERT_TRUE(known.count(name)) << "no golden checksum for " << name << " (run with BRV_UPDATE_GOLDEN=1)";
    if (text == known[name]) return RemoveFailedCopy(png);
    ADD_FAILURE() << "the image " << name << " (checksum " << text << ", golden " << known[name] << ") "
                  << ImageFailure(image, png);
}

// The image the video card shows now.
inline void Check(const std::string& name) { CheckImage(platform::TheVideoCard().ScanOut(), name); }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The lines (or, in a file of another kind than text, the bytes) in which
// two files differ, as text for a failure.
inline std::string ContentDiffering(const std::string& made, const std::string& golden, bool text) {
    if (!text) {
        size_t count = std::max(made.size(), golden.size()) - std::min(made.size(), golden.size());
        for (size_t i = 0; i < std::min(made.size(), golden.size()); ++i) count += made[i] != golden[i];
        return std::to_string(count) + " of " + std::to_string(golden.size()) + " bytes";
    }
    std::istringstream a(made), b(golden);
    std::string x, y;
    size_t count = 0, lines = 0;
    for (;;) {
        const bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB) break;
        lines += moreB;
        count += moreA != moreB || x != y;
    }
    return std::to_string(count) + " of " + std::to_string(lines) + " lines";
}

// Compares a file's bytes with a golden file: `made` is the content the
// test produced. Updating, it becomes the golden file. A PNG that differs
// is compared pixel by pixel for the report, a text file (.txt) line by
// line, anything else byte by byte.
inline void CheckFile(const std::string& made, const std::string& golden) {
    namespace fs = std::filesystem;
    if (Updating()) {
        std::ofstream(golden, std::ios::binary | std::ios::trunc) << made;
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << "no golden file " << golden << " (run with BRV_UPDATE_GOLDEN=1)";
    const std::string want = ReadFile(golden);
    if (made == want) return RemoveFailedCopy(golden);
    const std::string copy = FailedCopy(golden);
    std::error_code ec;
    fs::create_directories(fs::path(copy).parent_path(), ec);
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << made;
    const std::string extension = fs::path(golden).extension().string();
    std::string differing;
    if (extension == ".png") {
        platform::Image a, b;
        platform::ReadPng(copy, &a);
        platform::ReadPng(golden, &b);
        differing = a.width == 0 ? "an unreadable image" : PixelsDiffering(a, b);
    } else {
        differing = ContentDiffering(made, want, extension == ".txt");
    }
    ADD_FAILURE() << "what the test made differs from " << golden << " in " << differing << "; it is " << copy;
}

// A file the program wrote compared with a golden file.
inline void CheckWritten(const std::string& path, const std::string& golden) { CheckFile(ReadFile(path), golden); }

}  // namespace testgolden
