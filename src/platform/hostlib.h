// Host libraries the machine opens when first needed: the video decoder
// and the music synthesiser bring over a hundred libraries of their own,
// which the host would otherwise load before the program's first
// instruction (a time in which a signal still ends the program by the
// signal), and which many runs never use.
#pragma once

namespace platform {

// The library of this name (with the libraries it needs), opened once; null
// after a line on standard error that names it, once, when the host cannot
// open it.
void* HostLibrary(const char* name);

// A routine of an opened library, or null.
void* HostRoutine(void* library, const char* name);

// Binds `call` to the named routine of the library; false when it has none.
template <class Call>
bool BindHostRoutine(void* library, const char* name, Call* call) {
    void* routine = HostRoutine(library, name);
    *call = reinterpret_cast<Call>(routine);
    return routine != nullptr;
}

}  // namespace platform

// A library's routines are named once, in an X-list (`#define LIST(X)
// X(first) X(second) ...`): BRV_HOST_CALL makes of each a member of a
// struct, of the routine's own type, and BRV_BIND_HOST_CALLS binds every
// one into such a struct from the library of that name, true when the
// library opened and had them all.
#define BRV_HOST_CALL(name) decltype(&::name) name = nullptr;
#define BRV_HOST_BIND(name) all_ = ::platform::BindHostRoutine(library_, #name, &calls_.name) && all_;
#define BRV_BIND_HOST_CALLS(list, libraryName, calls)                 \
    [&] {                                                              \
        void* const library_ = ::platform::HostLibrary(libraryName);   \
        auto& calls_ = (calls);                                        \
        bool all_ = library_ != nullptr;                               \
        list(BRV_HOST_BIND) return all_;                               \
    }()
