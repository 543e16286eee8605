// padread: the digital pad library. The pad sends its buttons serially on
// the game port's button lines: a clock on bit 4 and, after each falling
// edge, the next button on bit 5 (0 for a button down). The buttons become
// key codes while the keyboard is in key-map mode; the pad has no axes.
#include "H/flightkeys.h"
#include "drivers/inplib.h"

namespace {

using namespace inplib;

constexpr uint8_t kClock = 0x10;
constexpr uint8_t kData = 0x20;
constexpr int kLastWord = 0x10;          // slot offset of the last read's button word
constexpr int kMiddleBits = 13;          // bits sampled between clocks; then a fourteenth
constexpr int kWordShift = 2;            // the 14 bits stand at the top of the 16-bit word
constexpr int kFirstCodedBit = 4;        // bits 15 to 4 carry key codes
// A clock edge that never comes (no pad on the port) gives up after this
// many port reads; a pad's phase is ten.
constexpr int kClockPatience = 1000;
constexpr uint32_t kPadItems = 0x3;      // items 0 and 1: the stick it stands in for

// The key codes of word bits 15 down to 4, the pad's buttons 1 to 12: the
// stick forward, back, right and left, the outside camera (keypad 2, 6, +,
// 4, 8, -), the guns and the control response one step up.
namespace key = flightkey;
constexpr uint8_t kKeyCodes[16 - kFirstCodedBit] = {
    key::kElevatorUp, key::kElevatorDown, key::kAileronRight, key::kAileronLeft,
    key::kCamera2,    key::kCamera6,      key::kCameraNearer,  key::kCamera4,
    key::kCamera8,    key::kCameraFarther, key::kGuns,        key::kResponseUp};

// Waits until the clock line reads `level`; false when it never does.
bool WaitClock(AnalogueManager* m, bool level) {
    for (int i = 0; i < kClockPatience; ++i)
        if (((In(m, kGamePort) & kClock) != 0) == level) return true;
    return false;
}

bool NextClock(AnalogueManager* m) { return WaitClock(m, true) && WaitClock(m, false); }

uint32_t Sample(AnalogueManager* m) { return (In(m, kGamePort) & kData) == 0 ? 1u : 0u; }

// The pad's 14 bits, or false when the clock stopped.
bool ReadPad(AnalogueManager* m, uint32_t* word) {
    DisableInterrupts(m);
    Out(m, kGamePort, 0);
    bool ok = NextClock(m);
    uint32_t w = 0;
    for (int i = 0; ok && i < kMiddleBits; ++i) {
        w = (w << 1) | Sample(m);
        ok = NextClock(m);
    }
    if (ok) w = (w << 1) | Sample(m);
    EnableInterrupts(m);
    *word = w;
    return ok;
}

void ServeItems(DeviceSlot* s) {
    s->ItemMask = kPadItems;
    s->DeviceClass = kGamePortClass;
}

}  // namespace

extern "C" {

bool InitDevice(DeviceSlot* s, uint8_t*, AnalogueManager*) {
    ServeItems(s);
    return true;
}

bool CheckDevice(DeviceSlot*, uint8_t*, AnalogueManager*) { return true; }

bool CloseDevice(DeviceSlot*, uint8_t*, AnalogueManager*) { return true; }

// Nothing to calibrate.
void ConfigureItems(DeviceSlot* s, uint8_t*, AnalogueManager*, uint8_t** cursor) {
    PutEndGroup(cursor);
    ServeItems(s);
}

bool ReadCalibrate(DeviceSlot*, uint8_t*, AnalogueManager*, uint32_t*) { return true; }

bool ReadDetect(DeviceSlot*, uint8_t*, AnalogueManager*, uint32_t*) { return true; }

bool ReadItems(DeviceSlot* s, uint8_t*, AnalogueManager* m, uint32_t*, KeyEventSink* sink) {
    uint32_t bits = 0;
    bool read = ReadPad(m, &bits);
    m->items[0].Value = kNotServed;
    m->items[1].Value = kNotServed;
    if (!read) return true;  // the word stays as it was
    uint32_t word = (bits << kWordShift) & 0xFFFF;
    uint32_t last = DataWord(s, kLastWord);
    if (sink != nullptr && sink->keyMapMode != 0)
        for (int bit = 15; bit >= kFirstCodedBit; --bit) {
            bool now = (word >> bit & 1) != 0;
            if (now != ((last >> bit & 1) != 0)) SetKeyCode(sink, kKeyCodes[15 - bit], now);
        }
    SetDataWord(s, kLastWord, word);
    return true;
}

}  // extern "C"
