// ROOTS.DIR and the directory-definition files: hostile bytes in C:\ROOTS.DIR,
// the file system started over them and paths built through them.
#include "files/fileman.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::DropFiles();
    fuzz::Plant("C:\\ROOTS.DIR", data, size);
    fuzz::Survive([] {
        g_FileManager.Init();
        for (uint16_t file : {0x0001, 0x0F02, 0x7101, 0xC901, 0x6602, 0x3401})
            if (g_FileManager.Exists(file)) g_FileManager.PathOf(file);
    });
    return 0;
}
