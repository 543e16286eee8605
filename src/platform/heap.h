// The machine's extended memory: the runtime heap under the program's
// operator new. It has a fixed size (BRV_MEMORY_MB, default 64 MB), so the
// engine's out-of-memory paths are real. Usable before main: it depends on
// nothing else of the machine.
#pragma once
#include <cstddef>

namespace platform {

void* HeapAlloc(std::size_t bytes);   // null when the memory is exhausted
// A request met past the limit (counted all the same): the few blocks that
// the handling of a failed request needs on its way (the memory report's
// texts) must not fail in turn. Null only when the host has no memory.
void* HeapAllocPastLimit(std::size_t bytes);
void HeapFree(void* block);           // null is ignored
std::size_t HeapInUse();
std::size_t HeapLimit();
void SetHeapLimit(std::size_t bytes);
void SetHeapGrowth(std::size_t bytes); // the runtime's growth increment (bookkeeping only)
// A line on standard error that names the setting of the memory the
// program has spent, for its memory report.
void TellHeapSpent();

// Whether the process has only ever run its first thread: until a host
// library starts another, the program's heap needs no lock.
bool OnlyThread();

// Sanitizer builds: bytes of the program's own heap that are not handed out
// are marked so that AddressSanitizer reports an access to them; elsewhere
// these do nothing.
extern const bool kHeapMarksUnused;
void MarkUnused(const void* p, std::size_t bytes);
void MarkUsed(const void* p, std::size_t bytes);

}  // namespace platform
