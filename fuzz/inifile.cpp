// The sound kit's INI files: hostile bytes read as DIG.INI.
#include <cstddef>
#include <cstdint>

#include "platform/soundkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AilIniRecord ini{};
    AIL_API_read_INI_image(&ini, data, static_cast<uint32_t>(size));
    return 0;
}
