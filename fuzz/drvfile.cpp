// Sound driver files: hostile bytes as a digital driver beside the demo's
// catalogue, read into the sound configuration's model (the driver list,
// its descriptions and default settings).
#include "fuzz/drivers.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static std::vector<fuzz::DriverFile> files = fuzz::ListDemoDrivers();
    static const fuzz::DriverSettings settings = fuzz::ReadDemoSettings();
    static const std::vector<uint8_t> catalogue = fuzz::DemoCatalogue();
    for (fuzz::DriverFile& f : files)
        if (f.name == "MIXER.DIG") f.image.assign(data, data + size);
    fuzz::Survive([&] { fuzz::ReadDriverModel(files, settings, catalogue.data(), catalogue.size()); });
    ReleaseDriverModel();
    return 0;
}
