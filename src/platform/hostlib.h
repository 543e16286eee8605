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
