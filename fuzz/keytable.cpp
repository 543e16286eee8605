// Key tables: hostile bytes as a sheet's key table, matched against key
// events of every kind and modifier.
#include "fuzz/harness.h"
#include "general/keyboard.h"
#include "ui/forms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::Survive([&] {
        for (int code : {0x01, 0x1C, 0x39, 0x48, 0x7F})
            for (uint8_t modifiers : {0x00, 0x01, 0x04, 0xFF})
                for (uint8_t kind : {kKeyPress, kKeyRepeat, kKeyRelease}) {
                    KeyEvent event{static_cast<uint8_t>(code), modifiers, kind, 0, 0};
                    MatchKeyTable(data, static_cast<uint32_t>(size), event);
                }
    });
    return 0;
}
