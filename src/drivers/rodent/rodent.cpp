// rodent: the mouse library. It reads the mouse through the mouse driver
// (INT 33h): motion since the last read becomes the pointer items (in
// virtual units), the raw motion items and a relative stick; the three
// buttons become key events while the keyboard is in queue mode.
#include "H/pcio.h"
#include "H/vscreen.h"
#include "drivers/inplib.h"

namespace {

using namespace inplib;

using mousefn::kButtonsAndPosition;
using mousefn::kInstalled;
using mousefn::kMotion;
using mousefn::kReset;
constexpr int kLastButtons = 0x10;     // slot offset of the last read's button bits
constexpr int kButtons = 3;
constexpr uint8_t kFirstButtonCode = 100;
constexpr uint8_t kPress = 0;
constexpr uint8_t kRepeat = 2;
constexpr uint8_t kRelease = 3;
constexpr int kRawX = 8;           // raw motion, twice over
constexpr int kRawY = 9;
constexpr int kSecondRawX = 12;
constexpr int kSecondRawY = 13;
constexpr int kStickX = 0;         // a relative stick
constexpr int kStickY = 1;
constexpr uint16_t kPointerXPrompt = 32;
constexpr uint16_t kPointerYPrompt = 33;

int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Every item the slot serves: no value yet, not a calibrated axis.
void ResetItems(DeviceSlot* s, AnalogueManager* m) {
    for (int n = 0; n < kItems; ++n)
        if (Has(s->ItemMask, n)) {
            m->items[n].Value = 0;
            m->items[n].Kind = kItemNotAxis;
        }
}

// The mouse driver's reset: false, with the slot serving nothing, when no
// driver answers.
bool ResetMouse(DeviceSlot* s, uint8_t* dosBuffer, AnalogueManager* m) {
    if (RealMode(m, dosBuffer, mousefn::kVector, kReset).ax() == kInstalled) return true;
    s->ItemMask = 0;
    return false;
}

void Add(AnalogueManager* m, uint32_t wanted, int item, int32_t value) {
    if (Has(wanted, item)) m->items[item].Value = Wrap16(m->items[item].Value + value);
}
void Set(AnalogueManager* m, uint32_t wanted, int item, int32_t value) {
    if (Has(wanted, item)) m->items[item].Value = Wrap16(value);
}

}  // namespace

extern "C" {

bool InitDevice(DeviceSlot* s, uint8_t* dosBuffer, AnalogueManager* m) {
    s->DeviceClass = kMouseClass;
    m->items[kPointerX].Prompts[0] = kPointerXPrompt;
    m->items[kPointerY].Prompts[0] = kPointerYPrompt;
    ResetItems(s, m);
    return ResetMouse(s, dosBuffer, m);
}

bool CheckDevice(DeviceSlot* s, uint8_t* dosBuffer, AnalogueManager* m) {
    ResetItems(s, m);
    return ResetMouse(s, dosBuffer, m);
}

bool CloseDevice(DeviceSlot*, uint8_t*, AnalogueManager*) { return true; }

// Nothing to calibrate.
void ConfigureItems(DeviceSlot* s, uint8_t*, AnalogueManager* m, uint8_t** cursor) {
    ResetItems(s, m);
    PutEndGroup(cursor);
}

bool ReadCalibrate(DeviceSlot*, uint8_t*, AnalogueManager*, uint32_t*) { return false; }

bool ReadDetect(DeviceSlot*, uint8_t*, AnalogueManager*, uint32_t*) { return false; }

bool ReadItems(DeviceSlot* s, uint8_t* dosBuffer, AnalogueManager* m, uint32_t* wanted, KeyEventSink* sink) {
    platform::RealModeRegs motion = RealMode(m, dosBuffer, mousefn::kVector, kMotion);
    int32_t across = static_cast<int16_t>(motion.cx());
    int32_t down = static_cast<int16_t>(motion.dx());
    uint32_t w = *wanted;
    Set(m, w, kPointerX, across * kVirtualPerMickey);
    Set(m, w, kPointerY, down * kVirtualPerMickey);
    Set(m, w, kRawX, across);
    Set(m, w, kSecondRawX, across);
    Set(m, w, kRawY, down);
    Set(m, w, kSecondRawY, down);
    Add(m, w, kStickX, across);
    Add(m, w, kStickY, down);

    uint32_t buttons = RealMode(m, dosBuffer, mousefn::kVector, kButtonsAndPosition).bx() & 7u;
    uint32_t last = DataWord(s, kLastButtons);
    if (sink != nullptr && sink->keyMapMode == 0) {
        for (int b = 0; b < kButtons; ++b) {
            bool now = (buttons >> b & 1) != 0;
            bool before = (last >> b & 1) != 0;
            uint8_t code = static_cast<uint8_t>(kFirstButtonCode + b);
            if (now) PostEvent(sink, code, before ? kRepeat : kPress);
            else if (before) PostEvent(sink, code, kRelease);
        }
    }
    SetDataWord(s, kLastButtons, buttons);
    return buttons != 0;
}

}  // extern "C"
