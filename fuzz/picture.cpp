// IFF pictures: hostile bytes drawn as a picture on a 640 x 480 page.
#include "fuzz/harness.h"
#include "graphics/picture.h"
#include "graphics/wrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    ScreenRecord& s = fuzz::Screen();
    fuzz::Survive([&] { DrawIffPicture(s, data, static_cast<uint32_t>(size)); });
    return 0;
}
