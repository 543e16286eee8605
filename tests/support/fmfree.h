// The file manager emptied between runs; no GoogleTest here, so the
// benchmarks use it too.
#pragma once
#include <cstdint>
#include <new>

#include "files/fileman.h"

namespace testfiles {

// Gives back everything the file manager holds: pieces in use or cached,
// open streams, the CD area and routine, the roots texts.
inline void ReleaseFileManager() {
    FileManager& fm = g_FileManager;
    fm.CloseCdArea();
    fm.CloseCd();
    for (DirEntry& d : fm.dirs) {
        FileManager::Close(d.pieceStream);
        d.pieceStream = nullptr;
        d.pieceFile = kNoFile;
    }
    while (fm.inUseList != nullptr) fm.ReleaseEntry(fm.inUseList);
    fm.FreeMemory(SIZE_MAX);
    ::operator delete(fm.rootsText);
    ::operator delete(fm.rootsFileText);
    fm.rootsText = nullptr;
    fm.rootsFileText = nullptr;
    // A fatal report while the roots were being found (none there) left the
    // search counted as running: the next program run read its directory
    // lists from the built-in names and stopped at its first file.
    fm.locatingCount = 0;
}

}  // namespace testfiles
