// Reads the stand-in machine's configuration from the environment.
#include "platform/settings.h"

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

bool ParseInt(const char* text, int64_t min, int64_t max, int64_t* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

void Fail(std::string* error, const char* name, const char* value) {
    if (error != nullptr && error->empty())
        *error = std::string(name) + " has a value that cannot be used: \"" + value + "\"";
}

}  // namespace

MachineSettings ReadMachineSettings(EnvLookup lookup, const std::string& startFolder,
                                    std::string* error) {
    MachineSettings s;
    const char* display = lookup("DISPLAY");
    const char* wayland = lookup("WAYLAND_DISPLAY");
    bool hasDisplay = (display && *display) || (wayland && *wayland);
    s.backend = hasDisplay ? Backend::Sdl : Backend::Headless;
    if (const char* v = lookup("BRV_BACKEND")) {
        std::string b = v;
        if (b == "sdl") s.backend = Backend::Sdl;
        else if (b == "headless") s.backend = Backend::Headless;
        else Fail(error, "BRV_BACKEND", v);
    }
    int64_t n = 0;
    if (const char* v = lookup("BRV_MEMORY_MB")) {
        if (ParseInt(v, 1, 4096, &n)) s.memoryMB = static_cast<uint32_t>(n);
        else Fail(error, "BRV_MEMORY_MB", v);
    }
    s.drives[2] = startFolder;
    std::string name = "BRV_DRIVE_?";
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        name.back() = letter;
        if (const char* v = lookup(name.c_str())) s.drives[letter - 'A'] = v;
    }
    if (const char* v = lookup("BRV_CD")) {
        char c = v[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'C' && c <= 'Z' && (v[1] == '\0' || (v[1] == ':' && v[2] == '\0')))
            s.cdLetter = c;
        else Fail(error, "BRV_CD", v);
    }
    if (const char* v = lookup("BRV_SCALE")) {
        if (ParseInt(v, 1, 16, &n)) s.scale = static_cast<int>(n);
        else Fail(error, "BRV_SCALE", v);
    }
    if (const char* v = lookup("BRV_SCRIPT")) s.script = v;
    if (const char* v = lookup("BRV_POWER_OFF")) {
        if (ParseInt(v, 1, 1000000, &n)) s.powerOffSeconds = n;
        else Fail(error, "BRV_POWER_OFF", v);
    }
    if (const char* v = lookup("BRV_SCREEN_OUT")) s.screenOut = v;
    return s;
}

}  // namespace platform
