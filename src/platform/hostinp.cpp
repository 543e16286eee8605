// The sdl backend's input devices.
//
// The host mouse moves the machine's mouse by the difference of its place
// in the picture, counted in mickeys (one mickey is 50 virtual units, 1/40
// pixel of a 640 x 480 screen each): the game's pointer, which starts at the
// top left corner and stops at the screen's edges, follows the host cursor,
// which the window hides. A game controller (else a plain joystick) plugs a
// joystick into the game port: its first stick is stick A, its second stick
// stick B (rudder across, throttle down), and its first four buttons are
// the stick's buttons.
#include "platform/hostinp.h"

#include <algorithm>

#include "H/vscreen.h"
#include "platform/gameport.h"
#include "platform/hostsdl.h"
#include "platform/kbdctrl.h"
#include "platform/mousedrv.h"

namespace platform {
namespace {

struct HostDevices {
    bool started = false;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;   // a joystick that is no game controller
    SDL_JoystickID instance = -1;
    int32_t virtualX = 0;               // the host cursor, where the game's pointer is
    int32_t virtualY = 0;
    int32_t restX = 0;                  // virtual units not yet sent as a mickey
    int32_t restY = 0;
};

HostDevices g_host;

}  // namespace

void HostPointerTo(int windowX, int windowY, const HostBox& picture) {
    if (picture.width <= 0 || picture.height <= 0) return;
    int32_t x = std::clamp((windowX - picture.x) * kVirtualWidth / picture.width, 0, kVirtualWidth - 1);
    int32_t y = std::clamp((windowY - picture.y) * kVirtualHeight / picture.height, 0, kVirtualHeight - 1);
    int32_t dx = x - g_host.virtualX + g_host.restX;
    int32_t dy = y - g_host.virtualY + g_host.restY;
    g_host.virtualX = x;
    g_host.virtualY = y;
    g_host.restX = dx % kVirtualPerMickey;
    g_host.restY = dy % kVirtualPerMickey;
    if (dx / kVirtualPerMickey != 0 || dy / kVirtualPerMickey != 0)
        TheMouseDriver().Move(dx / kVirtualPerMickey, dy / kVirtualPerMickey);
}

namespace {

int MouseButton(uint8_t host) {
    switch (host) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 3;
    default:
        return 0;
    }
}

void Close() {
    if (g_host.controller != nullptr) g_sdl.SDL_GameControllerClose(g_host.controller);
    if (g_host.joystick != nullptr) g_sdl.SDL_JoystickClose(g_host.joystick);
    g_host.controller = nullptr;
    g_host.joystick = nullptr;
    g_host.instance = -1;
}

void Open(int index) {
    if (g_host.controller != nullptr || g_host.joystick != nullptr) return;
    if (g_sdl.SDL_IsGameController(index)) {
        g_host.controller = g_sdl.SDL_GameControllerOpen(index);
        if (g_host.controller != nullptr)
            g_host.instance = g_sdl.SDL_JoystickInstanceID(g_sdl.SDL_GameControllerGetJoystick(g_host.controller));
    } else {
        g_host.joystick = g_sdl.SDL_JoystickOpen(index);
        if (g_host.joystick != nullptr) g_host.instance = g_sdl.SDL_JoystickInstanceID(g_host.joystick);
    }
    if (g_host.instance >= 0) TheGamePort().Plug(GamePort::Device::Stick);
}

int ControllerAxis(uint8_t axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return 0;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return 1;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return 2;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return 3;
    default:
        return -1;
    }
}

}  // namespace

void StartHostInput() {
    if (g_host.started) return;
    g_host.started = g_sdl.SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    g_sdl.SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer
}

void StopHostInput() {
    Close();
    if (g_host.started) g_sdl.SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_host.started = false;
}

void HostInputEvent(const SDL_Event& e, const HostBox& picture) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HostKeyEvent(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        HostPointerTo(e.motion.x, e.motion.y, picture);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HostPointerTo(e.button.x, e.button.y, picture);
        TheMouseDriver().Button(MouseButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
        Open(e.type == SDL_JOYDEVICEADDED ? e.jdevice.which : e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
        if ((e.type == SDL_JOYDEVICEREMOVED ? e.jdevice.which : e.cdevice.which) == g_host.instance) {
            Close();
            TheGamePort().Plug(GamePort::Device::None);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.which == g_host.instance) TheGamePort().SetAxis(ControllerAxis(e.caxis.axis), e.caxis.value);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.which == g_host.instance)
            TheGamePort().SetStickButton(e.cbutton.button + 1, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    // A plain joystick's first four axes and buttons; a game controller's
    // come above.
    case SDL_JOYAXISMOTION:
        if (g_host.joystick != nullptr && e.jaxis.which == g_host.instance)
            TheGamePort().SetAxis(e.jaxis.axis, e.jaxis.value);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (g_host.joystick != nullptr && e.jbutton.which == g_host.instance)
            TheGamePort().SetStickButton(e.jbutton.button + 1, e.type == SDL_JOYBUTTONDOWN);
        break;
    default:
        break;
    }
}

}  // namespace platform
