// Extended memory: host blocks with a size header, counted against a limit.
#include "platform/heap.h"

#include <sys/single_threaded.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define BRV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRV_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef BRV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace platform {
namespace {

constexpr std::size_t kHeader = 16;  // a size header that keeps the blocks 16-byte aligned
std::size_t g_inUse = 0;
std::size_t g_limit = 0;             // 0 = not read yet
std::size_t g_growth = 0;

std::size_t Limit() {
    if (g_limit == 0) {
        std::size_t mb = 64;
        if (const char* v = std::getenv("BRV_MEMORY_MB")) {
            // Digits only, as the machine's settings read it.
            std::size_t n = 0;
            const char* c = v;
            for (; *c >= '0' && *c <= '9' && n <= 4096; ++c) n = n * 10 + static_cast<std::size_t>(*c - '0');
            if (c != v && *c == '\0' && n >= 1 && n <= 4096) mb = n;
        }
        g_limit = mb << 20;
    }
    return g_limit;
}

}  // namespace

void* HeapAlloc(std::size_t bytes) {
    if (bytes > Limit() || g_inUse > Limit() - bytes) return nullptr;
    return HeapAllocPastLimit(bytes);
}

void* HeapAllocPastLimit(std::size_t bytes) {
    if (bytes > SIZE_MAX - kHeader) return nullptr;
    // Every block keeps the 16-byte alignment operator new promises, also
    // where the host's malloc gives only 8 (as under AddressSanitizer).
    void* block = nullptr;
    if (posix_memalign(&block, kHeader, bytes + kHeader) != 0) return nullptr;
    auto* raw = static_cast<unsigned char*>(block);
    *reinterpret_cast<std::size_t*>(raw) = bytes;
    g_inUse += bytes;
    return raw + kHeader;
}

void HeapFree(void* block) {
    if (block == nullptr) return;
    auto* raw = static_cast<unsigned char*>(block) - kHeader;
    g_inUse -= *reinterpret_cast<std::size_t*>(raw);
    std::free(raw);
}

void TellHeapSpent() {
    std::fprintf(stderr,
                 "machine: the program has spent its %zu MB of extended memory (BRV_MEMORY_MB, 1 to 4096 MB, "
                 "default 64; the game needs at least 10)\n",
                 Limit() >> 20);
}

bool OnlyThread() { return __libc_single_threaded != 0; }

std::size_t HeapInUse() { return g_inUse; }
std::size_t HeapLimit() { return Limit(); }
void SetHeapLimit(std::size_t bytes) { g_limit = bytes == 0 ? 1 : bytes; }
void SetHeapGrowth(std::size_t bytes) { g_growth = bytes; }

#ifdef BRV_ADDRESS_SANITIZER
const bool kHeapMarksUnused = true;
void MarkUnused(const void* p, std::size_t bytes) { __asan_poison_memory_region(p, bytes); }
void MarkUsed(const void* p, std::size_t bytes) { __asan_unpoison_memory_region(p, bytes); }
#else
const bool kHeapMarksUnused = false;
void MarkUnused(const void*, std::size_t) {}
void MarkUsed(const void*, std::size_t) {}
#endif

}  // namespace platform
