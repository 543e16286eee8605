// The sdl backend's input: host keys to the keyboard controller, the host
// mouse to the mouse driver and a host joystick or game controller to the
// game port. The window passes every event it takes.
#pragma once

union SDL_Event;

namespace platform {

// Where the picture lies in the window, in window coordinates.
struct HostBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Opens the host's joysticks and game controllers as they come.
void StartHostInput();
void StopHostInput();
// One host event for the machine's input devices.
void HostInputEvent(const SDL_Event& event, const HostBox& picture);
// The host cursor at a place of the window: the mouse moves by the mickeys
// from its last place in the picture (at first the picture's top left).
void HostPointerTo(int windowX, int windowY, const HostBox& picture);

}  // namespace platform
