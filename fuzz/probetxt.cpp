// The sound probe's text search: hostile bytes as a DOS start-up file,
// searched line by line for texts in upper case as the driver catalogue's
// conditions hand them over: short, empty, and as long as a line holds.
#include <cstdint>
#include <cstdio>

#include "install/sndprobe.h"

namespace {

const char* const kTexts[] = {"SET BLASTER", "DEVICE=", "DRIVER", ".NAME", "", "X",
                              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* text : kTexts) {
        std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
        if (f == nullptr) return 0;
        StreamContainsText(f, text);
        std::fclose(f);
    }
    return 0;
}
