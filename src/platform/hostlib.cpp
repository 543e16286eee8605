// Host libraries opened when first needed.
#include "platform/hostlib.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

struct Opened {
    const char* name;
    void* library;
};
constexpr int kMostLibraries = 4;
Opened g_opened[kMostLibraries];

}  // namespace

// A name already in the table returns its entry, null included, so a failed open prints its line
// once. The name pointer itself is kept, not copied; with all four entries taken the result goes
// unrecorded and the next call opens again.
void* HostLibrary(const char* name) {
    for (const Opened& o : g_opened)
        if (o.name != nullptr && std::strcmp(o.name, name) == 0) return o.library;
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        std::fprintf(stderr, "machine: the host library %s cannot be opened (%s)\n", name, dlerror());
    for (Opened& o : g_opened)
        if (o.name == nullptr) {
            o = {name, library};
            break;
        }
    return library;
}

void* HostRoutine(void* library, const char* name) {
    return library != nullptr ? dlsym(library, name) : nullptr;
}

}  // namespace platform
