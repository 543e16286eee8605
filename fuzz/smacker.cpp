// Smacker videos: hostile bytes opened by the video kit, every frame
// decompressed into a page.
#include <vector>

#include "fuzz/harness.h"
#include "platform/smackkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    SmkVideo* video = SMK_open_image(data, static_cast<uint32_t>(size), 0, 0);
    if (video == nullptr) return 0;
    std::vector<uint8_t> page(static_cast<size_t>(video->Width) * video->Height + 1);
    for (uint32_t frame = 0; frame < video->Frames && frame < 64; ++frame) {
        SMK_decompress(video, page.data(), video->Height, video->Width);
        SMK_finish_frame(video);
        SMK_next_frame(video);
    }
    SMK_close(video);
    return 0;
}
