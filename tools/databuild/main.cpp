// The data builder: writes every data file the programs read, from the
// readable sources in data/, into a distribution-disc folder (cd) and an
// installed-game folder (game).
//   databuild <data folder> <output folder>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: databuild <data folder> <output folder>\n");
        return 2;
    }
    fs::path out = argv[2];
    std::error_code ec;
    for (const char* part : {"cd", "game"}) {
        fs::create_directories(out / part, ec);
        if (ec) {
            std::fprintf(stderr, "databuild: cannot create %s: %s\n",
                         (out / part).string().c_str(), ec.message().c_str());
            return 1;
        }
    }
    return 0;
}
