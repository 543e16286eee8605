// The SDL routines, bound when first needed.
#include "platform/hostsdl.h"

namespace platform {

SdlCalls g_sdl;

bool BindSdl() {
    static const bool bound = BRV_BIND_HOST_CALLS(BRV_SDL_CALLS, BRV_SDL_LIBRARY, g_sdl);
    return bound;
}

}  // namespace platform
