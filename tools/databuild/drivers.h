// The driver libraries in the data set: the built flat images, placed at
// their file numbers in the driver directory 0xC9.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "databuild/dirtree.h"

namespace databuild {

// A library of the data set: its file number and the name of its image.
struct DriverLibrary {
    uint16_t fileNumber;
    const char* name;
};
std::span<const DriverLibrary> DriverLibraries();

// Copies each library image <name>.drv of `builtFolder` to its file number.
bool WriteDrivers(const DirTree& tree, const std::filesystem::path& out,
                  const std::filesystem::path& builtFolder, std::string* error);

}  // namespace databuild
