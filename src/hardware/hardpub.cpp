// The screen code space: executable memory of the program laid out like a
// screen library's marked part, with room for one library.
#include "hardware/hardpub.h"

#include <cstring>
#include <initializer_list>

#include "H/codelib.h"
#include "platform/codemem.h"

namespace {

using namespace codelib;
using namespace codelib::screen;


// The placeholders in the room, before any library is loaded: PlotPixel
// gives -1 (mov eax, -1; ret), CopyLastPage false (xor eax, eax; ret); the
// other four are never called (ud2).
constexpr int kTrap = kRoomStart + 2;
// Each placeholder starts where the one before it ends: the trap code takes 2 bytes and the
// PlotPixel placeholder takes 6, so the three code pieces sit back to back after kRoomStart + 2.
constexpr int kPlotPlaceholder = kTrap + 2;
constexpr int kCopyPlaceholder = kPlotPlaceholder + 6;
constexpr uint8_t kTrapCode[] = {0x0F, 0x0B};
constexpr uint8_t kPlotCode[] = {0xB8, 0xFF, 0xFF, 0xFF, 0xFF, 0xC3};
constexpr uint8_t kCopyCode[] = {0x31, 0xC0, 0xC3};

// Builds the code space once. It writes the head marker and filler, then points the four void
// entries' jump slots at the trap. It writes PlotPixel's two mask blocks followed by its jump
// slot, then CopyLastPage's slot, the real-code marker, the placeholder code in the room and the
// exit marker just past the room. Every byte is written before SealCode is called on the space.
uint8_t* LayOut() {
    uint8_t* s = platform::AllocCode(kSpaceBytes);
    PutMarker(s, kHead, kCode);
    std::memcpy(s + kHeadReturn - 1, kHeadFiller, sizeof kHeadFiller);
    for (int entry : {kCloseScreen, kOpenScreen, kShowPage, kSetPalette}) PutJumpSlot(s + entry, s + kTrap);
    // kMaskY follows kMaskX directly, so the PlotPixel entry holds both blocks back to back ahead
    // of its jump slot.
    std::memcpy(s + kPlotPixel, kMaskX, sizeof kMaskX);
    std::memcpy(s + kPlotPixel + sizeof kMaskX, kMaskY, sizeof kMaskY);
    PutJumpSlot(s + kPlotPixelJump, s + kPlotPlaceholder);
    PutJumpSlot(s + kCopyLastPage, s + kCopyPlaceholder);
    PutMarker(s + kRealCode, kReal, kCode);
    s[kRoomStart + 1] = 0xC3;
    std::memcpy(s + kTrap, kTrapCode, sizeof kTrapCode);
    std::memcpy(s + kPlotPlaceholder, kPlotCode, sizeof kPlotCode);
    std::memcpy(s + kCopyPlaceholder, kCopyCode, sizeof kCopyCode);
    PutMarker(s + kRoomStart + kRoom, kExit, kOver);
    platform::SealCode(s);
    return s;
}

template <typename F>
F Entry(int offset) {
    // The entry offset is cast to a function pointer, so each call runs whatever code currently
    // sits at that offset: the loaded library's code or a placeholder.
    return reinterpret_cast<F>(ScreenCodeSpace() + offset);
}

}  // namespace

uint8_t* ScreenCodeSpace() {
    // As a function-local static, the layout runs on the first call only, and every later call
    // returns the same pointer.
    static uint8_t* space = LayOut();
    return space;
}

CodeSlot& ScreenCodeSlot() {
    static CodeSlot slot;
    return slot;
}

const char* ScreenDriverKeycode() { return kScreenKeycode.text; }

void InitScreenDriverModule() {
    // Both calls are made here so that both statics are created at module start-up rather than at
    // their first use.
    ScreenCodeSpace();
    ScreenCodeSlot();
}

void DoneScreenDriverModule() { CodeSlot::Unlock(ScreenCodeSlot()); }

namespace ScreenDriver {

void CloseScreen(ScreenRecord& s) { Entry<void (*)(ScreenRecord*)>(kCloseScreen)(&s); }
void OpenScreen(ScreenRecord& s) { Entry<void (*)(ScreenRecord*)>(kOpenScreen)(&s); }
void ShowPage(ScreenRecord& s) { Entry<void (*)(ScreenRecord*)>(kShowPage)(&s); }
void SetPalette(ScreenRecord& s) { Entry<void (*)(ScreenRecord*)>(kSetPalette)(&s); }

int32_t PlotPixel(ScreenRecord& s, int32_t x, int32_t y, uint8_t colour) {
    // The colour is widened to uint32_t for the call into the library code.
    return Entry<int32_t (*)(ScreenRecord*, int32_t, int32_t, uint32_t)>(kPlotPixel)(&s, x, y, colour);
}

bool CopyLastPage(ScreenRecord& s, uint8_t* destination, int32_t bytesPerRow, int32_t rows) {
    return Entry<bool (*)(ScreenRecord*, uint8_t*, int32_t, int32_t)>(kCopyLastPage)(
        &s, destination, bytesPerRow, rows);
}

}  // namespace ScreenDriver
