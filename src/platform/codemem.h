// Executable memory of the program: the stretches that the code spaces of
// the driver libraries occupy. A stretch is either writable or executable,
// never both: the loader opens it for writing, copies, and seals it again.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// A new stretch of whole pages, zero-filled and writable. Stretches live
// until the process ends; a host that refuses one ends the machine.
uint8_t* AllocCode(std::size_t bytes);
// Makes the stretch that holds `inside` writable (and not executable), or
// executable (and not writable). False when `inside` is in no stretch.
bool OpenCode(const void* inside);
bool SealCode(const void* inside);
// The stretch that holds `inside`: its first byte and its end; false when none.
bool CodeBounds(const void* inside, const uint8_t** first, const uint8_t** end);

}  // namespace platform
