// The flight preload list: hostile bytes as the list, every file it names
// read into the file cache.
#include "files/fileman.h"
#include "files/preload.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::Offer(kPreloadListFile, data, size);
    // What the list preloads stays cached, as in the game.
    fuzz::Survive([] { PreloadFileList(); });
    return 0;
}
