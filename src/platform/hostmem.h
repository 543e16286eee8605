// The machine's own buffers (conventional memory, the port table, video
// memory, the scanned-out image, the audio ring, its timers and tables, the
// scripted input, the DOS and CD-ROM service objects) come from the host, not
// from the program's extended memory: they are the machine, not the
// program's data, and they must exist before the program can handle a
// failed request. A standard allocator over the host's C heap, and the
// containers of the machine over it.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

template <typename T>
struct HostAllocator {
    using value_type = T;
    HostAllocator() = default;
    template <typename U>
    HostAllocator(const HostAllocator<U>&) {}
    T* allocate(std::size_t n) {
        void* p = std::malloc(n > 0 ? n * sizeof(T) : 1);
        if (p == nullptr) std::abort();  // the host itself is out of memory
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <typename U>
    bool operator==(const HostAllocator<U>&) const { return true; }
};

template <typename T>
using HostVector = std::vector<T, HostAllocator<T>>;
template <typename T>
using HostDeque = std::deque<T, HostAllocator<T>>;
using HostString = std::basic_string<char, std::char_traits<char>, HostAllocator<char>>;
template <typename K, typename V, typename Less = std::less<K>>
using HostMap = std::map<K, V, Less, HostAllocator<std::pair<const K, V>>>;
template <typename T, typename Less = std::less<T>>
using HostSet = std::set<T, Less, HostAllocator<T>>;

// One object of the machine on the host's heap.
template <typename T>
struct HostDelete {
    void operator()(T* p) const {
        p->~T();
        HostAllocator<T>().deallocate(p, 1);
    }
};
template <typename T>
using HostPtr = std::unique_ptr<T, HostDelete<T>>;
template <typename T, typename... Args>
HostPtr<T> MakeHost(Args&&... args) {
    T* p = HostAllocator<T>().allocate(1);
    return HostPtr<T>(new (p) T(std::forward<Args>(args)...));
}

}  // namespace platform
