// The manual settings sheet's number reader: hostile bytes as a typed port
// or a choice text, in every radix it is used with.
#include <string>

#include "fuzz/harness.h"
#include "install/manset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int32_t radix : {10, 16}) {
        const char* end = nullptr;
        ParseNumber(text.c_str(), radix, &end);
        if (end < text.c_str() || end > text.c_str() + text.size()) __builtin_trap();
    }
    return 0;
}
