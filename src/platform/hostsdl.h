// The SDL routines of the sdl backend (window, input, audio device), bound
// when the backend first opens a window or a sound device: SDL and the
// display, sound and input libraries it needs are opened then, not loaded
// before the program's first instruction, and a headless run never opens
// them.
#pragma once
#include <SDL.h>

#include "platform/hostlib.h"

namespace platform {

#define BRV_SDL_CALLS(X)                                                                                 \
    X(SDL_CloseAudioDevice) X(SDL_CreateRenderer) X(SDL_CreateTexture) X(SDL_CreateWindow)              \
    X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow) X(SDL_GameControllerClose)        \
    X(SDL_GameControllerGetJoystick) X(SDL_GameControllerOpen) X(SDL_GetDisplayBounds)                  \
    X(SDL_GetDisplayUsableBounds) X(SDL_GetError) X(SDL_GetRendererOutputSize) X(SDL_GetTicks)          \
    X(SDL_GetWindowBordersSize) X(SDL_GetWindowDisplayIndex) X(SDL_GetWindowFlags)                      \
    X(SDL_GetWindowPosition) X(SDL_GetWindowSize) X(SDL_InitSubSystem) X(SDL_IsGameController)          \
    X(SDL_JoystickClose) X(SDL_JoystickInstanceID) X(SDL_JoystickOpen) X(SDL_OpenAudioDevice)           \
    X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_QuitSubSystem) X(SDL_RenderClear) X(SDL_RenderCopy) \
    X(SDL_RenderPresent) X(SDL_SetHint) X(SDL_SetRenderDrawColor) X(SDL_SetTextureScaleMode)            \
    X(SDL_SetWindowPosition) X(SDL_SetWindowSize) X(SDL_ShowCursor) X(SDL_UpdateTexture)

struct SdlCalls {
    BRV_SDL_CALLS(BRV_HOST_CALL)
};

// The routines, bound by the first BindSdl that finds the library.
extern SdlCalls g_sdl;

// True once every routine is bound; false, after a line on standard error
// naming the library, on a host without it.
bool BindSdl();

}  // namespace platform
