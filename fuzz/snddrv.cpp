// The game's sound drivers: hostile bytes installed by the sound kit as a
// digital and as a music driver image, with the settings the demo's
// DIG.INI and MDI.INI give and with the kit's search of the driver's own
// settings, then used as the sound manager uses its drivers: every sample
// handle it offers plays a demo sample, and a sequence handle a demo tune,
// for a few timer ticks.
#include <string>
#include <vector>

#include "files/fileblk.h"
#include "files/fileman.h"
#include "fuzz/harness.h"
#include "hardware/miles.h"
#include "platform/machine.h"
#include "platform/soundkit.h"

namespace {

constexpr platform::Nanos kPlayTime = 50'000'000;
// The demo's shortest wave (S138.WAV, 0.1 s): it still plays through the
// whole play time, and every handle decodes it afresh, so a long one would
// spend the input's time in the wave reader rather than in the driver.
constexpr uint16_t kDemoSample = kFirstSample + 137;
constexpr uint16_t kDemoTune = kFirstTune;
constexpr int kMostHandles = 32;

std::vector<uint8_t> FileBytes(uint16_t file) {
    FileBlock block(file);
    return {block.Data(), block.Data() + block.Size()};
}

AilIoSettings IniSettings(uint16_t file) {
    AilIniRecord ini{};
    const std::string path = g_FileManager.PathOf(file);
    AIL_API_read_INI(&ini, path.c_str());
    return ini.io;
}

struct Demo {
    std::vector<uint8_t> sample = FileBytes(kDemoSample);
    std::vector<uint8_t> tune = FileBytes(kDemoTune);
    AilIoSettings digital = IniSettings(kDigIni);
    AilIoSettings music = IniSettings(kMdiIni);
};

void PlayDigital(AilDigDriver* driver, const Demo& demo) {
    AilSample* handles[kMostHandles] = {};
    int n = 0;
    while (n < kMostHandles && (handles[n] = AIL_allocate_sample_handle(driver)) != nullptr) ++n;
    AIL_set_digital_master_volume(driver, 127);
    for (int k = 0; k < n; ++k) {
        AIL_init_sample(handles[k]);
        if (AIL_set_sample_file(handles[k], demo.sample.data(), static_cast<uint32_t>(demo.sample.size()), 0) == 0)
            continue;
        AIL_set_sample_volume(handles[k], 127);
        AIL_set_sample_pan(handles[k], k * 127 / kMostHandles);
        AIL_start_sample(handles[k]);
    }
    platform::TheMachine().Advance(kPlayTime);
    for (int k = 0; k < n; ++k) {
        AIL_end_sample(handles[k]);
        AIL_release_sample_handle(handles[k]);
    }
    AIL_uninstall_DIG_driver(driver);
}

void PlayMusic(AilMdiDriver* driver, const Demo& demo) {
    AIL_MDI_driver_type(driver);
    AIL_set_XMIDI_master_volume(driver, 127);
    if (AilSequence* s = AIL_allocate_sequence_handle(driver)) {
        if (AIL_init_sequence(s, demo.tune.data(), static_cast<uint32_t>(demo.tune.size()), 0) != 0) {
            AIL_set_sequence_volume(s, 127, 0);
            AIL_start_sequence(s);
            platform::TheMachine().Advance(kPlayTime);
            AIL_end_sequence(s);
        }
        AIL_release_sequence_handle(s);
    }
    AIL_uninstall_MDI_driver(driver);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const bool started = (AIL_startup(), AIL_set_preference(kAilSearchHardware, 1), true);
    (void)started;
    static const Demo demo;
    const auto bytes = static_cast<uint32_t>(size);
    for (const AilIoSettings* io : {&demo.digital, static_cast<const AilIoSettings*>(nullptr)})
        if (AilDigDriver* d = AIL_install_DIG_driver_image(data, bytes, io)) PlayDigital(d, demo);
    for (const AilIoSettings* io : {&demo.music, static_cast<const AilIoSettings*>(nullptr)})
        if (AilMdiDriver* m = AIL_install_MDI_driver_image(data, bytes, io)) PlayMusic(m, demo);
    return 0;
}
