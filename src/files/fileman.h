// The numbered-file manager.
#pragma once
#include <cstdio>

class FileManager {
public:
    // The file-access trace: every resolved path with the tick count ("F" option).
    std::FILE* traceStream = nullptr;
};

extern FileManager g_FileManager;
