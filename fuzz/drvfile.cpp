// Sound driver files: hostile bytes as a digital driver beside the demo's
// catalogue, read into the sound configuration's model (the driver list,
// its descriptions and default settings).
#include <string>

#include "files/fileman.h"
#include "fuzz/harness.h"
#include "install/drvcat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const std::string path = [] {
        std::string p = g_FileManager.PathOf(kCatalogueFile);
        return p.substr(0, p.find_last_of('\\') + 1) + "MIXER.DIG";
    }();
    fuzz::DropFiles();
    fuzz::Plant(path.c_str(), data, size);
    fuzz::Survive([] { ReadDriverCatalogue(); });
    ReleaseDriverModel();
    return 0;
}
