// The sound kit's INI files: hostile bytes read as DIG.INI.
#include "fuzz/harness.h"
#include "platform/soundkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::Plant("C:\\FUZZ.INI", data, size);
    AilIniRecord ini{};
    AIL_API_read_INI(&ini, "C:\\FUZZ.INI");
    return 0;
}
