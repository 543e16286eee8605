// The driver libraries in the data set.
#include "databuild/drivers.h"

#include <fstream>
#include <iterator>

#include "H/codelib.h"

namespace databuild {
namespace {

// The screen libraries, one per display method; the input libraries, with
// the joystick library also as the one the joystick slot loads at start-up.
constexpr DriverLibrary kLibraries[] = {
    {codelib::kPlanarLibrary, "planex"},   {codelib::kChunkyLibrary, "chunky"},
    {codelib::kBankedLibrary, "bankwin"},  {codelib::kFlipLibrary, "linflip"},
    {codelib::kSoloLibrary, "linsolo"},    {codelib::kStickLibrary, "stickport"},
    {codelib::kPadLibrary, "padread"},     {codelib::kMouseLibrary, "rodent"},
    {codelib::kStartupInputLibrary, "stickport"},
};

}  // namespace

std::span<const DriverLibrary> DriverLibraries() { return kLibraries; }

bool WriteDrivers(const DirTree& tree, const std::filesystem::path& out,
                  const std::filesystem::path& builtFolder, std::string* error) {
    for (const DriverLibrary& l : kLibraries) {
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
