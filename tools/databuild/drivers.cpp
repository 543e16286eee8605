// The driver libraries in the data set.
#include "databuild/drivers.h"

#include <fstream>
#include <iterator>

namespace databuild {
namespace {

struct Library {
    uint16_t fileNumber;
    const char* name;
};

// The screen libraries, one per display method.
constexpr Library kLibraries[] = {
    {0xC901, "planex"}, {0xC902, "chunky"}, {0xC903, "bankwin"}, {0xC904, "linflip"}, {0xC906, "linsolo"},
};

}  // namespace

bool WriteDrivers(const DirTree& tree, const std::filesystem::path& out,
                  const std::filesystem::path& builtFolder, std::string* error) {
    for (const Library& l : kLibraries) {
        std::filesystem::path path = builtFolder / (std::string(l.name) + ".drv");
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *error = "no driver library " + path.string();
            return false;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (!tree.WriteFile(out, l.fileNumber, bytes, error)) return false;
    }
    return true;
}

}  // namespace databuild
