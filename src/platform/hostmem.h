// The machine's own buffers (conventional memory, the port table, video
// memory, the scanned-out image, the audio ring) come from the host, not
// from the program's extended memory: they are the machine, not the
// program's data, and they must exist before the program can handle a
// failed request. A standard allocator over the host's C heap.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace platform {

template <typename T>
struct HostAllocator {
    using value_type = T;
    HostAllocator() = default;
    template <typename U>
    HostAllocator(const HostAllocator<U>&) {}
    T* allocate(std::size_t n) {
        void* p = std::malloc(n * sizeof(T));
        if (p == nullptr) std::abort();  // the host itself is out of memory
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <typename U>
    bool operator==(const HostAllocator<U>&) const { return true; }
};

template <typename T>
using HostVector = std::vector<T, HostAllocator<T>>;

}  // namespace platform
