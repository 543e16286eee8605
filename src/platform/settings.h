// The stand-in machine's own configuration. These environment variables are
// read here and nowhere else: the game itself reads no environment variable.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace platform {

enum class Backend { Headless, Sdl };

struct MachineSettings {
    Backend backend = Backend::Headless;
    uint32_t memoryMB = 64;                 // extended memory (BRV_MEMORY_MB)
    std::array<std::string, 26> drives;     // host folder per drive letter (BRV_DRIVE_C ...)
    // The drive and directory current at power-on: the drive whose folder
    // holds the start folder most closely, and the path below it ("BRV").
    int startDrive = 2;
    std::string startDirectory;
    char cdLetter = 0;                      // BRV_CD, 0 = no CD drive
    int scale = 0;                          // BRV_SCALE, 0 = choose
    std::string script;                     // BRV_SCRIPT (headless)
    int64_t powerOffSeconds = 0;            // BRV_POWER_OFF (headless), 0 = never
    std::string screenOut;                  // BRV_SCREEN_OUT (headless)
};

// Reads the settings through `lookup` (getenv in the programs, a table in
// tests). `startFolder` is the folder the program starts in: drive C: when
// BRV_DRIVE_C is not set. When it lies inside the folder of a drive (the
// deepest such folder wins), that drive is current at its directory;
// otherwise C: at its root. A malformed value gives `error` a message.
using EnvLookup = const char* (*)(const char* name);
MachineSettings ReadMachineSettings(EnvLookup lookup, const std::string& startFolder,
                                    std::string* error);

// The host paths of the settings: every drive's folder exists, and the
// screen output, when it exists, is a regular file. False with a message
// naming the variable otherwise (the script is checked as it is read).
bool CheckHostPaths(const MachineSettings& settings, std::string* error);

}  // namespace platform
