// The sound driver catalogue: hostile bytes as DRIVERS.CAT, read with the
// demo's driver files into the sound configuration's model.
#include "fuzz/drivers.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const std::vector<fuzz::DriverFile> files = fuzz::ListDemoDrivers();
    static const fuzz::DriverSettings settings = fuzz::ReadDemoSettings();
    fuzz::Survive([&] { fuzz::ReadDriverModel(files, settings, data, size); });
    ReleaseDriverModel();
    return 0;
}
