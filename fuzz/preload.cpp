// The flight preload list: hostile bytes as the list, every file it names
// read into the file cache.
#include "files/fileman.h"
#include "files/preload.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::Offer(kPreloadListFile, data, size);
    // What the list preloads stays cached, as in the game, for that one
    // flight: the next input is another flight's list, and what this one
    // held goes (kept, a long run filled the machine's memory until an
    // allocation of the fuzzer's own between inputs met the memory report).
    fuzz::Survive([] { PreloadFileList(); });
    fuzz::DropFiles();
    return 0;
}
