// What every input driver library shares: its head block (HEADCODE marker,
// the AnalogueDriver entry table, REALCODE marker), its end (EXITOVER marker
// and the input keycode), the seven entries it defines, and small helpers
// over the manager's records and the machine services the manager carries.
//
// A library includes this header once, in its one source file.
#pragma once
#include <stdint.h>

#include "H/codelib.h"
#include "drivers/libhead.h"
#include "input/analpub.h"
#include "platform/regs.h"

// The seven entries; the head block jumps to them.
extern "C" {
bool InitDevice(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager);
bool CheckDevice(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager);
bool CloseDevice(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager);
void ConfigureItems(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager, uint8_t** groupCursor);
bool ReadCalibrate(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager, uint32_t* wanted);
bool ReadDetect(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager, uint32_t* wanted);
bool ReadItems(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager, uint32_t* wanted,
               KeyEventSink* sink);
}

// The head block; ReadItems sits behind a 16-byte wrapper that keeps the
// stack aligned around a call.
asm(LIBRARY_HEAD_START
    LIBRARY_JUMP(InitDevice)
    LIBRARY_JUMP(CheckDevice)
    LIBRARY_JUMP(CloseDevice)
    LIBRARY_JUMP(ConfigureItems)
    LIBRARY_JUMP(ReadCalibrate)
    LIBRARY_JUMP(ReadDetect)
    "    .byte 0x48, 0x83, 0xEC, 0x08\n"
    "    .byte 0xE8\n"
    "    .long ReadItems - . - 4\n"
    "    .byte 0x48, 0x83, 0xC4, 0x08, 0xC3, 0x66, 0x90\n"
    LIBRARY_HEAD_END);

LIBRARY_KEYCODE(codelib::kInputKeycode);

namespace inplib {

inline constexpr int kItems = AnalogueManager::kItems;
inline constexpr uint8_t kNoItem = AnalogueManager::kNoItem;
inline constexpr int16_t kNotServed = static_cast<int16_t>(AnalogueManager::kNotServed);
inline constexpr uint16_t kGamePort = 0x201;
inline constexpr uint16_t kGamePortClass = 4;
inline constexpr uint16_t kMouseClass = 31;
using platform::kStackTop;

inline bool Has(uint32_t mask, int item) { return item >= 0 && item < kItems && ((mask >> item) & 1) != 0; }
inline uint32_t Bit(int item) { return 1u << item; }

// The item of a number, or null for a number outside the 32 (255: none).
inline AnalogueItem* Item(AnalogueManager* m, int item) {
    return item >= 0 && item < kItems ? &m->items[item] : nullptr;
}

// A 32-bit word of the slot's driver data, at its offset in the slot.
inline uint32_t DataWord(const DeviceSlot* s, int slotOffset) {
    uint32_t v;
    __builtin_memcpy(&v, s->DriverData + (slotOffset - 0x10), 4);
    return v;
}
inline void SetDataWord(DeviceSlot* s, int slotOffset, uint32_t v) {
    __builtin_memcpy(s->DriverData + (slotOffset - 0x10), &v, 4);
}

// A group of four item numbers through the manager's group cursor.
inline void PutGroup(uint8_t** cursor, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint8_t* g = *cursor;
    g[0] = a;
    g[1] = b;
    g[2] = c;
    g[3] = d;
    *cursor = g + 4;
}
inline void PutEndGroup(uint8_t** cursor) { PutGroup(cursor, kNoItem, kNoItem, kNoItem, kNoItem); }

// A real-mode interrupt, with its stack at the top of the DOS buffer.
inline platform::RealModeRegs RealMode(AnalogueManager* m, uint8_t* dosBuffer, uint8_t number, uint16_t ax) {
    platform::RealModeRegs r;
    r.eax = ax;
    if (dosBuffer != nullptr) {
        uint16_t segment = static_cast<uint16_t>((dosBuffer - m->services->conventional) >> 4);
        r.ss = segment;
        r.sp = kStackTop;
    }
    m->services->RealModeInterrupt(number, &r);
    return r;
}

inline uint8_t In(AnalogueManager* m, uint16_t port) { return m->services->PortIn8(port); }
inline void Out(AnalogueManager* m, uint16_t port, uint8_t value) { m->services->PortOut8(port, value); }
inline void DisableInterrupts(AnalogueManager* m) { m->services->DisableInterrupts(); }
inline void EnableInterrupts(AnalogueManager* m) { m->services->EnableInterrupts(); }

// The event sink's two member-function records: the record's adjustment
// leads from the sink to the handler object.
inline void* Handler(KeyEventSink* sink, intptr_t adjustment) {
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(sink) + static_cast<uintptr_t>(adjustment));
}
inline void PostEvent(KeyEventSink* sink, uint8_t code, uint8_t kind) {
    PostedKey key{code, 0, kind};
    sink->postEvent.code(Handler(sink, sink->postEvent.adjustment), &key);
}
// Held and latch both take the new state.
inline void SetKeyCode(KeyEventSink* sink, int32_t keyCode, bool down) {
    sink->setKeyCode.code(Handler(sink, sink->setKeyCode.adjustment), keyCode, down, down);
}

}  // namespace inplib
