// Sound samples: hostile bytes decoded as a RIFF WAVE or Creative voice file.
#include <string>

#include "fuzz/harness.h"
#include "platform/wavefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::DecodedSound sound;
    std::string error;
    platform::DecodeSoundFile(data, size, &sound, &error);
    return 0;
}
