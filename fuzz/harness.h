// The fuzz targets' common ground: a stand-in machine whose drive C: is a
// private copy of the demo's installed game and whose drive D: is the
// demo's CD (never written), with its file system started,
// so that a parser reads hostile bytes exactly where it reads its real
// file. A fatal report (the program's clean end for a corrupt file) ends
// one input quietly; anything else (a sanitizer report, a crash, a hang) is
// a finding.
#pragma once
#include <cstddef>
#include <cstdint>

#include "files/fileblk.h"

class ScreenRecord;

namespace fuzz {

// Thrown by the machine's exit routine: the program stopped cleanly.
struct Stop {};

// Once per process: the machine, drive C: and the file system.
void Start();

// Before Start: drive D: becomes a private folder of hard links to the demo's
// disc, so that a target may put its own bytes in place of one of the
// disc's files (PlantOnDisc) while the disc itself is never written.
void UsePrivateDisc();
// Replaces a file of the private disc (its path below the disc's root)
// with the bytes, padded with zeros to `size` bytes when that is larger
// (the padding stays a hole in the host file); with `copies` above 1 the
// bytes stand again every `every` bytes below `size`. What the file cache
// holds of the old file stays: a target that reads the file through the
// cache drops it first (DropFiles).
void PlantOnDisc(const char* path, const uint8_t* data, std::size_t count, std::size_t size, int copies = 1,
                 std::size_t every = 0);

// Puts the demo's own file back at a path of the private disc, after a
// target planted its bytes there.
void RestoreOnDisc(const char* path);

// Writes the bytes as the file at a DOS path of drive C:.
void Plant(const char* dosPath, const uint8_t* data, std::size_t size);

// Puts the bytes in the file cache as the whole file of a file number, run
// through the load parser its reader gives it, as a first load from disk
// leaves them: the reader's next load takes them from memory. False when
// the parser stopped the program (the load would have ended there). What
// an earlier input left held goes back first (see ReleaseHeld).
bool Offer(uint16_t fileNumber, const uint8_t* data, std::size_t size, LoadParser parser = DefaultLoadParser);

// Gives back every file piece still held (an input that stopped half-way
// leaves pieces held); what is cached stays.
void ReleaseHeld();
// And empties the file cache, so that the next load reads the disk afresh.
void DropFiles();
// Or forgets the one file (whole, as a first load caches it), so that its
// next load reads the disk and every other file stays cached.
void DropFile(uint16_t fileNumber);

// A 640 x 480 page of 8 bits on the screen record.
ScreenRecord& Screen();

// After a stop: what the program's shutdown took down (the screen record)
// comes back for the next input.
void Recover();

// For a target that draws nothing: the screen record goes for the rest of
// the run, so that a stop's shutdown has none to take down and Recover none
// to make again (a fresh block at every stop, which the address sanitizer
// takes from new pages while it holds the freed ones back).
void WithoutScreen();

template <typename Body>
void Survive(Body&& body) {
    try {
        body();
    } catch (const Stop&) {
        Recover();
    }
}

}  // namespace fuzz
