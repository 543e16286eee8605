// The flight preload list: file 0xC90B, decimal file numbers (directory x
// 256 + index) separated by any bytes below "0", ended by a number 0 or by
// the end of the list.
#include "files/preload.h"

#include "files/fileblk.h"
#include "files/fileman.h"
#include "files/wcaches.h"
#include "general/maths.h"
#include "hardware/miles.h"

namespace {
constexpr uint8_t kShapeDirectory = 0x6F;
constexpr uint8_t kTuneDirectory = 0x73;
constexpr uint16_t kTuneWithoutOffset = 0x7309;
constexpr uint32_t kHighestFile = 0xFFFF;

// Skips separators and reads the next number; 0 at the end of the list.
// The list is read through a counted cursor, so a list without an end
// never reads past its file.
uint32_t NextNumber(const char*& cursor, int32_t& remaining) {
    while (remaining > 0 && static_cast<uint8_t>(*cursor) < '0') {
        ++cursor;
        --remaining;
    }
    return Maths::ReadDecimalCounted(cursor, remaining);
}

void Preload(uint32_t number) {
    if (number > kHighestFile) return;  // names no numbered file
    auto file = static_cast<uint16_t>(number);
    // A file some block holds is in memory already; a second hold of it
    // would be fatal. The flight preloads after its shapes are held.
    if (g_FileManager.IsHeld(file)) return;
    uint8_t directory = static_cast<uint8_t>(file >> 8);
    // Shapes sit in the cache fixed up, as the shape manager takes them.
    if (directory == kShapeDirectory) {
        FileBlock block(file, TheWorldCaches().ShapeParser());
        return;
    }
    if (directory == kTuneDirectory && file != kTuneWithoutOffset)
        file = static_cast<uint16_t>(file + g_SoundManager.tuneOffset);
    FileBlock block(file);
}
}  // namespace

void PreloadFileList() {
    FileBlock list(kPreloadListFile);
    DataFileInHand inHand(kPreloadListFile, true);  // the numbers come from it
    const char* cursor = reinterpret_cast<const char*>(list.Data());
    int32_t remaining = static_cast<int32_t>(list.Size());
    if (cursor == nullptr) return;
    for (uint32_t number = NextNumber(cursor, remaining); number != 0; number = NextNumber(cursor, remaining))
        Preload(number);
}
