// The code-library loader: copies the marked part of a driver library file
// byte for byte into a code space, after comparing its keycode with the
// program's own. Nothing is relocated: library code is position-independent
// and reaches the program only through the records its entries are handed.
#pragma once
#include <cstdint>
#include <span>

#include "files/digest.h"

// The digest of a driver library the program ships with, by file number.
struct LibraryDigest {
    uint16_t fileNumber;
    Digest digest;
};

// The digests of the libraries the program was built with, taken from the
// built images at build time.
std::span<const LibraryDigest> ShippedLibraries();
// The table the loader checks against: the shipped one, unless a test
// loading libraries of its own hands it its own table (an empty span gives
// the shipped one back).
void SetLibraryDigests(std::span<const LibraryDigest> table);

// One loaded library's range of a code space.
struct CodeSlot {
    uint8_t* Base = nullptr;  // its HEADCODE marker; null when nothing is loaded
    int32_t Size = 0;         // bytes locked from Base; -1 when not owned; 0 when empty

    CodeSlot() = default;
    CodeSlot(const CodeSlot&) = delete;
    CodeSlot& operator=(const CodeSlot&) = delete;
    ~CodeSlot() { Unlock(*this); }

    // Loads the library of `fileNumber` into the code space whose HEADCODE
    // marker is at or after `destination`. The file must be the library the
    // digest table gives for that number, byte for byte: anything else (a
    // damaged or foreign file, or no library of that number) ends in a
    // fatal report naming the file, before any of it is run. Returns where
    // the loaded code ends: the start of its end mark, where a further
    // library's head block may be stacked.
    static uint8_t* LoadLibrary(CodeSlot& slot, uint8_t* destination, const char* keycode,
                                uint16_t fileNumber);
    // The same for a library file already in memory.
    static uint8_t* LoadImage(CodeSlot& slot, uint8_t* destination, const char* keycode,
                              const uint8_t* file, uint32_t fileSize);
    // Unlocks the range unless the slot does not own it, and empties the slot.
    static void Unlock(CodeSlot& slot);
};

// Writes a fresh copy of a code space's head block (HEADCODE marker, entry
// table, REALCODE marker) at `destination` and returns the address after it.
// Nothing is written when the two are the same place, or when the block
// would not leave the code space's EXITOVER marker whole.
uint8_t* CopyCodeSpaceHead(uint8_t* destination, const uint8_t* sourceHead);

// Pieces of a code space's layout, for the modules that own code spaces:
// a 16-byte marker of the prefix and a kind in two halves, and an 8-byte
// jump slot to `target`.
void PutMarker(uint8_t* at, const char* kindFirst, const char* kindSecond);
void PutJumpSlot(uint8_t* slot, const uint8_t* target);
