// The settings file: hostile bytes read as settings.cfg over the input
// devices as start-up leaves them (the mouse in slot 1, the start-up
// library in slot 0): the record, the device slots (their libraries loaded
// and started) and the input items. Every device is then read through the
// items and the calibration groups, as the flight and the device set-up
// read them, and the file the record is saved as reads back as the same
// record.
#include <cstdlib>
#include <vector>

#include "H/settings.h"
#include "fuzz/harness.h"
#include "general/main.h"
#include "input/analpub.h"
#include "platform/machine.h"
#include "ui/settings.h"

namespace {

constexpr uint32_t kAllItems = 0xFFFFFFFF;
constexpr platform::Nanos kTick = 10'000'000;
constexpr int kReads = 3;

void ReadDevices(AnalogueManager& m) {
    int16_t values[AnalogueManager::kItems];
    for (int read = 0; read < kReads; ++read) {
        platform::TheMachine().Advance(kTick);
        m.ReadItems(&kAllItems, values);
    }
    for (int slot = 0; slot < AnalogueManager::kSlots; ++slot) {
        const int32_t groups = m.ConfigureSlot(slot);
        for (int g = 0; g < groups; ++g) {
            int16_t group[AnalogueManager::kGroupSize];
            m.ReadGroupCalibrate(g, group);
            m.ReadGroupDetect(g, group);
            m.ReadGroup(g, group);
            for (int k = 0; k < AnalogueManager::kGroupSize; ++k) {
                uint16_t a, b, c;
                m.ItemInfo(g, k, &a, &b, &c);
                m.ItemLimits(g, k, &a, &b, &c);
            }
        }
    }
    m.CheckDevices();
}

std::vector<uint8_t> RecordBytes(const SettingsRecord& r) {
    std::vector<uint8_t> bytes(kSettingsRecordBytes);
    SettingsToBytes(r, bytes.data());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    // The manager's libraries close before the machine goes, as the
    // program's module teardown closes them.
    static const bool closing = (std::atexit(DoneAnalogueModule), true);
    (void)closing;
    // The devices as start-up leaves them, afresh for each input that the
    // one before may have changed: a file refused for its length or header
    // changes nothing, so the next input finds the devices as they were.
    static bool asStarted = false;
    if (!asStarted) {
        DoneAnalogueModule();
        InitAnalogueModule();
        g_Settings = SettingsRecord{};
        StartInputDevices();
        asStarted = true;
    }
    fuzz::Survive([&] {
        asStarted = false;
        if (!ReadSettingsFile(data, size, g_Settings)) {
            asStarted = true;
            return;
        }
        ReadDevices(*g_AnalogueManager);
        const SettingsRecord read = g_Settings;
        const std::vector<uint8_t> file = WriteSettingsFile(read);
        SettingsRecord again{};
        if (!ReadSettingsFile(file.data(), file.size(), again) || RecordBytes(again) != RecordBytes(read))
            __builtin_trap();
    });
    return 0;
}
