// DIR.DIR: hostile bytes as the name list of the system folder, then every
// path of that directory built.
#include "files/fileman.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::DropFiles();
    fuzz::Plant("C:\\SYSTEM\\DIR.DIR", data, size);
    fuzz::Survive([] {
        for (int index = 0; index < 256; index += 5) g_FileManager.PathOf(static_cast<uint16_t>(0xC900 + index));
    });
    return 0;
}
