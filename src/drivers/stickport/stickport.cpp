// stickport: the game-port joystick library. One or two sticks, a rudder
// and a throttle on the port's four axis timers, four buttons and a hat.
// A read fires the timers and samples the port until the awaited axes have
// timed out; each axis's count of samples is its raw reading, which the
// calibration turns into a value of -32767 to 32767 (0 to 32767 for a
// throttle). Buttons and hat become key codes while the keyboard is in
// key-map mode.
//
// The axis map in the slot's driver data names the item fed by each of the
// port's axes; it comes back from the settings file, so a byte that names
// no item of the 32 is passed over like one of 255.
#include "H/flightkeys.h"
#include "H/pcio.h"
#include "drivers/inplib.h"

namespace {

using namespace inplib;

// Slot offsets of the driver data.
constexpr int kLastButtons = 0x10;
constexpr int kSpareWord = 0x14;
constexpr int kButtons = 0x18;
constexpr int kAxisMap = 0x1C;

using joyport::kAxes;
constexpr int kFirstSamples = 20;
constexpr int kMoreSamples = 4980;
constexpr uint8_t kStickAAxes = 0x3;
constexpr uint8_t kStickBX = 0x4;
constexpr uint8_t kStickBY = 0x8;
constexpr int kButtonShift = 4;
constexpr uint32_t kButtonBits = 0xF;
constexpr uint32_t kFirstTwo = 0x3;

// Items with roles of their own.
constexpr int kStick = 0;
constexpr int kRudder = 2;
constexpr int kThrottle = 3;
constexpr int kPointer = 4;
constexpr int kSecondRudder = 6;
constexpr int kHat = 7;
constexpr int kNone = -1;

constexpr int32_t kNoAxisReading = 5;    // a raw reading this low: nothing there
constexpr int32_t kLeastSpread = 40;
constexpr int32_t kLeastTravel = 10;
constexpr int32_t kFull = 0x7FFF;
constexpr int32_t kHalfScale = 16384;
constexpr int32_t kHatShift = 12;
constexpr int kFirstHatBit = 4;

// Key codes of the button bits: buttons 1-4 (the guns, the camera back in
// its place, cockpit and chase view in turn, the view on an enemy), then
// the hat's four bits, which turn the outside camera.
namespace key = flightkey;
constexpr uint8_t kButtonCodes[8] = {key::kGuns,    key::kCameraReset, key::kViewCycle, key::kEnemyToggle,
                                     key::kCamera4, key::kCamera2,     key::kCamera6,   key::kCamera8};

// Prompt numbers of the set-up screens for each role.
struct Prompts {
    uint16_t words[5];
};
constexpr Prompts kStickAX = {{5, 6, 7, 8, 9}};
constexpr Prompts kStickAY = {{5, 0, 0, 13, 14}};
constexpr Prompts kStickBXPrompts = {{15, 16, 17, 8, 9}};
constexpr Prompts kStickBYPrompts = {{15, 0, 0, 13, 14}};
constexpr Prompts kRudderPrompts = {{22, 23, 24, 25, 26}};
constexpr Prompts kHatThrottle = {{27, 28, 29, 0, 30}};
constexpr Prompts kThrottlePrompts = {{18, 19, 20, 0, 21}};

int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t Raw(const AnalogueItem& it) { return static_cast<uint16_t>(it.Value); }
bool IsThrottle(int item) { return item == kThrottle || item == kHat; }

uint8_t MapByte(DeviceSlot* s, int axis) { return s->DriverData[kAxisMap - 0x10 + axis]; }
void SetMapByte(DeviceSlot* s, int axis, int item) {
    s->DriverData[kAxisMap - 0x10 + axis] = item == kNone ? kNoItem : static_cast<uint8_t>(item);
}
AnalogueItem* Mapped(DeviceSlot* s, AnalogueManager* m, int axis) { return Item(m, MapByte(s, axis)); }

// Fires the timers, samples the port and gives each mapped axis its raw
// count; the button bits become the current ones. False without a buffer.
bool PortRead(DeviceSlot* s, uint8_t* samples, AnalogueManager* m) {
    if (samples == nullptr) return false;
    uint8_t awaited = 0;
    if (MapByte(s, 0) != kNoItem) awaited |= kStickAAxes;
    if (MapByte(s, 2) != kNoItem) awaited |= kStickBX;
    if (MapByte(s, 3) != kNoItem) awaited |= kStickBY;
    DisableInterrupts(m);
    Out(m, kGamePort, 0);
    int n = 0;
    while (n < kFirstSamples) samples[n++] = In(m, kGamePort);
    while (n < kFirstSamples + kMoreSamples && (samples[n - 1] & awaited) != 0) samples[n++] = In(m, kGamePort);
    samples[n] = 0;
    EnableInterrupts(m);

    for (int i = 0; i < kFirstSamples; ++i) samples[i] |= samples[kFirstSamples];
    int32_t counter = 0;
    for (int i = 1; samples[i - 1] != 0 && samples[i] != 0; ++i) {
        if (samples[i] == samples[i - 1]) {
            ++counter;
            continue;
        }
        uint8_t changed = samples[i] ^ samples[i - 1];
        for (int axis = 0; axis < kAxes; ++axis)
            if ((changed >> axis & 1) != 0)
                if (AnalogueItem* it = Mapped(s, m, axis)) it->Value = Wrap16(counter);
    }
    SetDataWord(s, kButtons, ~static_cast<uint32_t>(samples[0]) >> kButtonShift & kButtonBits);
    return true;
}

// Raw counts into values by the calibration.
void Scale(DeviceSlot* s, AnalogueManager* m) {
    for (int axis = 0; axis < kAxes; ++axis) {
        AnalogueItem* it = Mapped(s, m, axis);
        if (it == nullptr || it->Kind == kItemNotAxis) continue;
        int32_t raw = Raw(*it);
        int32_t d = raw - it->Centre;
        int32_t v = 0;
        if (d > 0 && it->HighRange != 0) v = raw >= it->RawMax ? kFull : d * kHalfScale / it->HighRange;
        if (d < 0 && it->LowRange != 0) v = raw <= it->RawMin ? -kFull : d * kHalfScale / it->LowRange;
        it->Value = Wrap16(v);
    }
}

// The hat joins the button bits; in key-map mode each changed bit sets its
// key code. The bits become the last read's.
void ButtonEvents(DeviceSlot* s, AnalogueManager* m, KeyEventSink* sink) {
    uint32_t bits = DataWord(s, kButtons);
    if (Has(s->ItemMask, kHat)) {
        const AnalogueItem& hat = m->items[kHat];
        if (hat.Kind == kItemNotAxis) {
            if ((bits & kFirstTwo) == kFirstTwo) bits = 1u << (kFirstHatBit + (bits >> 2 & 3));
        } else {
            int32_t band = ((static_cast<int32_t>(hat.Value) >> kHatShift) + 1) >> 1;
            if (band != 0) bits |= 1u << (kFirstHatBit - 1 + (band < 0 ? -band : band));
        }
    }
    SetDataWord(s, kButtons, bits);
    uint32_t last = DataWord(s, kLastButtons);
    if (sink != nullptr && sink->keyMapMode != 0)
        for (int bit = 0; bit < 8; ++bit)
            if (((bits ^ last) >> bit & 1) != 0) SetKeyCode(sink, kButtonCodes[bit], (bits >> bit & 1) != 0);
    SetDataWord(s, kLastButtons, bits);
}

bool AnyButton(DeviceSlot* s) { return (DataWord(s, kButtons) & kButtonBits) != 0; }

// The last even item n with n and n + 1 both in the mask, other than `except`.
int LastPair(uint32_t mask, int except) {
    for (int n = kItems - 2; n >= 0; n -= 2)
        if (n != except && Has(mask, n) && Has(mask, n + 1)) return n;
    return kNone;
}

void SetPrompts(AnalogueManager* m, int item, const Prompts& p) {
    if (AnalogueItem* it = Item(m, item))
        for (int i = 0; i < 5; ++i) it->Prompts[i] = p.words[i];
}

uint8_t ItemByte(int item) { return item == kNone ? kNoItem : static_cast<uint8_t>(item); }

}  // namespace

extern "C" {

bool InitDevice(DeviceSlot* s, uint8_t*, AnalogueManager*) {
    s->DeviceClass = kGamePortClass;
    return true;  // a game port cannot tell whether a stick is there
}

bool CheckDevice(DeviceSlot*, uint8_t*, AnalogueManager*) { return true; }

bool CloseDevice(DeviceSlot*, uint8_t*, AnalogueManager*) { return true; }

// Chooses sticks, rudder and throttle from the slot's items and writes the
// groups to calibrate, the prompts and the axis map. A slot without even a
// first stick has nothing to calibrate and maps no axis.
void ConfigureItems(DeviceSlot* s, uint8_t*, AnalogueManager* m, uint8_t** cursor) {
    const uint32_t mask = s->ItemMask;
    for (int n = 0; n < kItems; ++n)
        if (Has(mask, n)) m->items[n].Kind = kItemUncalibrated;
    int a = kNone, rudder = kNone, throttle = kNone, b = kNone;
    if (Has(mask, kStick)) {
        a = kStick;
        if (Has(mask, kPointer)) m->items[kPointer].Kind = m->items[kPointer + 1].Kind = kItemNotAxis;
    } else if (Has(mask, kPointer)) {
        a = kPointer;
    }
    if (a != kNone) {
        rudder = Has(mask, kRudder) ? kRudder : Has(mask, kSecondRudder) ? kSecondRudder : kNone;
        if (Has(mask, kHat)) {
            throttle = kHat;
            if (Has(mask, kThrottle)) {
                m->items[kHat].Kind = kItemNotAxis;
                throttle = kThrottle;
            }
        } else if (Has(mask, kThrottle)) {
            throttle = kThrottle;
        }
    } else {
        a = LastPair(mask, kNone);
    }
    if (rudder == kNone && throttle == kNone) b = LastPair(mask, a);

    if (a != kNone) {
        PutGroup(cursor, ItemByte(a), ItemByte(a + 1), ItemByte(rudder), ItemByte(throttle));
        if (b != kNone) PutGroup(cursor, ItemByte(b), ItemByte(b + 1), kNoItem, kNoItem);
    }
    PutEndGroup(cursor);

    if (a != kNone) {
        SetPrompts(m, a, kStickAX);
        SetPrompts(m, a + 1, kStickAY);
    }
    if (b != kNone) {
        SetPrompts(m, b, kStickBXPrompts);
        SetPrompts(m, b + 1, kStickBYPrompts);
    }
    if (rudder != kNone) SetPrompts(m, rudder, kRudderPrompts);
    if (throttle != kNone) SetPrompts(m, throttle, throttle == kHat ? kHatThrottle : kThrottlePrompts);
    SetDataWord(s, kLastButtons, 0);
    SetDataWord(s, kSpareWord, 0);
    SetDataWord(s, kButtons, 0);

    bool any = a != kNone;
    SetMapByte(s, 0, any ? a : kNone);
    SetMapByte(s, 1, any ? a + 1 : kNone);
    SetMapByte(s, 2, b != kNone ? b : rudder);
    SetMapByte(s, 3, b != kNone ? b + 1 : throttle);
}

// The calibrating read: the first reading of an item is its centre and
// both ends; later readings widen the ends, and the value shows where the
// stick stands between them.
bool ReadCalibrate(DeviceSlot* s, uint8_t* samples, AnalogueManager* m, uint32_t* wanted) {
    if (!PortRead(s, samples, m)) return false;
    const uint32_t w = *wanted;
    for (int n = 0; n < kItems; ++n) {
        if (!Has(w, n)) continue;
        AnalogueItem& it = m->items[n];
        int32_t raw = Raw(it);
        if (raw <= kNoAxisReading && !IsThrottle(n)) {
            it.Kind = kItemUncalibrated;
            it.Value = 0;
        } else if (it.Kind == kItemUncalibrated) {
            it.Kind = kItemAxis;
            it.Centre = it.RawMin = it.RawMax = static_cast<uint16_t>(raw);
            it.LowRange = it.HighRange = Wrap16(raw);
            it.Value = 0;
        } else {
            it.Centre = static_cast<uint16_t>(raw);
            if (raw > it.HighRange) it.HighRange = Wrap16(raw);
            if (raw < it.LowRange) it.LowRange = Wrap16(raw);
            int64_t spread = static_cast<int64_t>(it.HighRange) - it.LowRange;
            int64_t along = static_cast<int64_t>(raw) - it.LowRange;
            int64_t v = 0;
            if (spread > kLeastSpread) v = IsThrottle(n) ? along * kFull / spread : along * 2 * kFull / spread - kFull;
            it.Value = Wrap16(v);
        }
    }
    ButtonEvents(s, m, nullptr);
    return AnyButton(s);
}

// Travel detection: the ends seen so far give the ranges above and below
// the centre, and the kind tells a one-sided or lopsided axis. Holding all
// four buttons makes item 7 a hat driven by the buttons.
bool ReadDetect(DeviceSlot* s, uint8_t* samples, AnalogueManager* m, uint32_t* wanted) {
    if (!PortRead(s, samples, m)) return false;
    const uint32_t w = *wanted;
    for (int n = 0; n < kItems; ++n) {
        if (!Has(w, n) || m->items[n].Kind == kItemNotAxis) continue;
        AnalogueItem& it = m->items[n];
        int32_t raw = Raw(it);
        if (raw < it.RawMin) it.RawMin = static_cast<uint16_t>(raw);
        if (raw > it.RawMax) it.RawMax = static_cast<uint16_t>(raw);
        int32_t centre = it.Centre;
        int32_t high = it.RawMax > centre + kLeastTravel ? (it.RawMax - centre) / 2 + 1 : 0;
        int32_t low = it.RawMin + kLeastTravel < centre ? (centre - it.RawMin) / 2 + 1 : 0;
        it.HighRange = Wrap16(high);
        it.LowRange = Wrap16(low);
        high = it.HighRange;
        low = it.LowRange;
        if (IsThrottle(n)) it.Kind = high != 0 || low != 0 ? kItemAxis : kItemThrottleNoTravel;
        else if (low == 0) it.Kind = kItemNoLowTravel;
        else if (high / 2 > low) it.Kind = kItemHighHeavy;
        else if (low / 2 > high) it.Kind = kItemLowHeavy;
        else it.Kind = kItemAxis;
    }
    uint32_t buttons = DataWord(s, kButtons);
    if (Has(w, kHat) && (buttons & kFirstTwo) == kFirstTwo) {
        if ((buttons & kButtonBits) == kButtonBits) {
            m->items[kHat].Kind = kItemNotAxis;
            m->items[kHat].Value = kNotServed;
            SetMapByte(s, 3, kNone);
        } else {
            SetDataWord(s, kButtons, 0);
        }
    }
    Scale(s, m);
    ButtonEvents(s, m, nullptr);
    return AnyButton(s);
}

// The normal read: the port when a stick item is wanted; items that are
// not axes of their own follow the main stick; buttons and hat set key codes.
bool ReadItems(DeviceSlot* s, uint8_t* samples, AnalogueManager* m, uint32_t* wanted, KeyEventSink* sink) {
    const uint32_t w = *wanted;
    const uint32_t stickItems = Bit(kStick) | Bit(kRudder) | Bit(kThrottle) | Bit(kPointer) | Bit(kHat);
    if (Has(w, MapByte(s, 0)) || (w & stickItems) != 0)
        if (PortRead(s, samples, m)) Scale(s, m);
    const AnalogueItem* x = Mapped(s, m, 0);
    const AnalogueItem* y = Mapped(s, m, 1);
    for (int n = 0; n < kItems; ++n) {
        if (!Has(w, n) || n == kHat || m->items[n].Kind != kItemNotAxis) continue;
        const AnalogueItem* from = (n & 1) != 0 ? y : x;
        if (from != nullptr) m->items[n].Value = from->Value;
    }
    ButtonEvents(s, m, sink);
    return AnyButton(s);
}

}  // extern "C"
