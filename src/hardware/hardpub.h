// The screen-driver interface: the screen code space, which holds one screen
// driver library at a time, the ScreenDriver entries called through it, and
// the program's screen keycode.
#pragma once
#include <cstdint>

#include "files/loadlib.h"

class ScreenRecord;

// The screen code space's HEADCODE marker.
uint8_t* ScreenCodeSpace();
// The slot of the screen library loaded into it.
CodeSlot& ScreenCodeSlot();
const char* ScreenDriverKeycode();

// The entries of the loaded screen library (before a load: placeholders,
// of which only PlotPixel (-1) and CopyLastPage (false) may be called).
namespace ScreenDriver {
void CloseScreen(ScreenRecord& screen);
void OpenScreen(ScreenRecord& screen);
void ShowPage(ScreenRecord& screen);
void SetPalette(ScreenRecord& screen);
int32_t PlotPixel(ScreenRecord& screen, int32_t x, int32_t y, uint8_t colour);
bool CopyLastPage(ScreenRecord& screen, uint8_t* destination, int32_t bytesPerRow, int32_t rows);
}  // namespace ScreenDriver

// The module's static initialiser and its teardown at exit (the screen
// library's code range is unlocked).
void InitScreenDriverModule();
void DoneScreenDriverModule();
