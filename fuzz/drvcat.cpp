// The sound driver catalogue: hostile bytes as DRIVERS.CAT, read with the
// demo's driver files into the sound configuration's model.
#include "files/fileman.h"
#include "fuzz/harness.h"
#include "install/drvcat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::PlantFile(kCatalogueFile, data, size);
    fuzz::Survive([] { ReadDriverCatalogue(); });
    ReleaseDriverModel();
    return 0;
}
