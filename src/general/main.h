// The start-up module: the program's spine from start-up to shutdown.
#pragma once
#include <cstdint>

#include "general/getset.h"

class ScreenRecord;

// The one display object; null before GetSet::StartUp and after GetSet::ShutDown.
extern ScreenRecord* g_ScreenRecord;
// The start-up settings record.
extern GetSet g_GetSet;

// The body of main: start-up, the main loop and shutdown. Returns the exit status.
int RunMain(int argc, char** argv);

// The font every screen starts with and the mouse-character set, loaded
// into the screen record right after start-up.
inline constexpr uint16_t kStartupFont = 0x6602;
inline constexpr uint16_t kMouseCharacters = 0x660D;
void LoadStartupFonts();

// Start-up's input devices: the mouse library in slot 1 for the pointer,
// the start-up input library in slot 0 for the first device setting.
void StartInputDevices();

void InitMainModule();
void DoneMainModule();

// Bytes that the memory probe of start-up asks for and releases at once, so
// that a machine without that much memory stops at once.
inline constexpr unsigned kMemoryProbeBytes = 9437184;  // 9 MB
