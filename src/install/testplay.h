// Driver test play: the driver installed with the settings to be tried and
// one test sound played through it (a sample for a digital driver, a
// sequence for a music driver) until it ends or a press anywhere stops it.
// The driver is uninstalled when the sheet goes.
#pragma once
#include <cstdint>

#include "files/fileblk.h"
#include "install/drvcat.h"
#include "ui/forms.h"

inline constexpr uint16_t kTestSampleFile = 0x7436;
inline constexpr uint16_t kTestSequenceFile = 0x7313;

class TestPlaySheet : public Sheet {
public:
    explicit TestPlaySheet(DriverEntry* entry);
    ~TestPlaySheet() override;
    bool Digital() const;

    DriverEntry* entry;
    FileBlock* loaded = nullptr;
    AilSample* sample = nullptr;
    AilSequence* sequence = nullptr;
};

// The test-play sheet when the kit installs the entry's driver with `io`,
// else message 4.
Sheet* StartTestPlay(DriverEntry* entry, const IoSettings& io);
