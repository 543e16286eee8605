// The SDL routines, bound when first needed.
#include "platform/hostsdl.h"

#include "platform/hostlib.h"

namespace platform {

SdlCalls g_sdl;

bool BindSdl() {
    static const bool bound = [] {
        void* library = HostLibrary(BRV_SDL_LIBRARY);
        bool all = library != nullptr;
#define BRV_SDL_BIND(name) all = BindHostRoutine(library, #name, &g_sdl.name) && all;
        BRV_SDL_CALLS(BRV_SDL_BIND)
#undef BRV_SDL_BIND
        return all;
    }();
    return bound;
}

}  // namespace platform
