// Test support: the fuzz targets' seed files that only a run of the game's
// code can make (a saved career, a settings file with calibrated devices),
// written where tools/fuzz takes them from.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testfuzz {

inline void WriteSeed(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(BRV_BINARY_DIR "/fuzzseed");
    std::ofstream(BRV_BINARY_DIR "/fuzzseed/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testfuzz
