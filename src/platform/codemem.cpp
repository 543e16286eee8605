// Executable memory for the code spaces, mapped from the host in whole pages.
#include "platform/codemem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/machine.h"

namespace platform {
namespace {

// One mapping made by AllocCode: the first byte and the length, already rounded up to whole pages.
struct Stretch {
    uint8_t* first;
    std::size_t bytes;
};

// Every stretch mapped so far, in the order it was made. It is a function-local static, so the
// list exists on the first call whenever that comes.
std::vector<Stretch>& Stretches() {
    static std::vector<Stretch> list;
    return list;
}

// Linear search for the stretch whose range from first up to first + bytes holds the pointer. A
// pointer exactly one past the end belongs to no stretch.
const Stretch* Find(const void* inside) {
    auto p = static_cast<const uint8_t*>(inside);
    for (const Stretch& s : Stretches())
        if (p >= s.first && p < s.first + s.bytes) return &s;
    return nullptr;
}

// Always changes the whole stretch that holds `inside`, never part of it. Returns false when no
// stretch holds it or when mprotect refuses.
bool Protect(const void* inside, int protection) {
    const Stretch* s = Find(inside);
    return s != nullptr && mprotect(s->first, s->bytes, protection) == 0;
}

}  // namespace

uint8_t* AllocCode(std::size_t bytes) {
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to a whole number of pages: with 4096-byte pages, 5000 bytes map 8192.
    std::size_t rounded = (bytes + page - 1) / page * page;
    // Anonymous private pages come zero-filled. They start writable and not executable, and stay
    // so until SealCode.
    void* p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "machine: no executable memory for a code space\n");
        TheMachine().Exit(1);
    }
    // The recorded size is the rounded one, so Find, Protect and CodeBounds also cover the padding
    // past the bytes asked for.
    Stretches().push_back({static_cast<uint8_t*>(p), rounded});
    return static_cast<uint8_t*>(p);
}

bool OpenCode(const void* inside) { return Protect(inside, PROT_READ | PROT_WRITE); }

bool SealCode(const void* inside) { return Protect(inside, PROT_READ | PROT_EXEC); }

bool CodeBounds(const void* inside, const uint8_t** first, const uint8_t** end) {
    const Stretch* s = Find(inside);
    if (s == nullptr) return false;
    *first = s->first;
    *end = s->first + s->bytes;
    return true;
}

}  // namespace platform
