// The keyboard handler. The program takes the keyboard from the BIOS: its
// own INT 9 handler reads every scan code and serves two modes. In queue
// mode key events go into a ring that the frame step drains; in key-map
// mode (the 3D flight view) each press becomes a 16-bit key code through a
// key map, with a held bit and a hit latch per code that the simulation
// polls. A protected-mode handler and its real-mode twin share their data
// in DOS memory. The input driver libraries post their button events into
// the same ring through the event sink.
#pragma once
#include <cstdint>

#include "H/keysink.h"
#include "hardware/hardinit.h"
#include "platform/machine.h"

// A key event as the ring stores it (7 bytes) and hands it out.
struct KeyEvent {
    uint8_t code;        // scan code 0-127 without the release bit, or a device code
    uint8_t modifiers;   // the modifier byte at the time of the event
    uint8_t kind;        // KeyKind
    int16_t x;           // pointer position at the time of the event
    int16_t y;
};

enum KeyKind : uint8_t { kKeyPress = 0, kKeyRepeat = 2, kKeyRelease = 3 };

// Bits of the modifier byte.
enum KeyModifier : uint8_t {
    kModExtended = 0x02,   // the current key came after an E0 prefix
    kModLeftAlt = 0x04,
    kModRightAlt = 0x08,
    kModLeftCtrl = 0x10,
    kModRightCtrl = 0x20,
    kModLeftShift = 0x40,
    kModRightShift = 0x80,
};

// A record of a key map: the key code of a scan code in one variant (the
// number of the lowest modifier bit held at the press, 0 with none).
struct KeyMapEntry {
    uint8_t scanCode;
    uint8_t variant;
    uint16_t keyCode;
};

class KeyboardHandler {
public:
    // The ring block (252 bytes of DOS memory).
    static constexpr uint32_t kRingFlags = 0;
    static constexpr uint32_t kRingModifiers = 1;
    static constexpr uint32_t kRingHeld = 2;
    static constexpr uint32_t kRingWrite = 18;
    static constexpr uint32_t kRingRead = 20;
    static constexpr uint32_t kRingCapacity = 22;
    static constexpr uint32_t kRingPointer = 24;
    static constexpr uint32_t kRingSlots = 28;
    static constexpr uint32_t kEventSize = 7;
    static constexpr uint16_t kCapacity = 32;
    static constexpr uint32_t kRingSize = 252;
    // The key-map block (2116 bytes of DOS memory).
    static constexpr uint32_t kMapFlags = 0;
    static constexpr uint32_t kMapModifiers = 1;
    static constexpr uint32_t kMapHeld = 2;
    static constexpr uint32_t kMapCodes = 18;
    static constexpr uint32_t kMapCodeBits = 2066;
    static constexpr uint32_t kMapSize = 2116;
    static constexpr int kScanCodes = 128;
    static constexpr int kVariants = 8;
    // Key code c has its held bit at c and its hit latch at c + 1 of the
    // 400-bit code bitmap, so 398 is the highest code the bitmap holds.
    static constexpr int kCodeBits = 400;
    static constexpr int kHighestKeyCode = kCodeBits - 2;
    // The real-mode handler block: a 32-byte header, then the handler.
    static constexpr uint32_t kRealModeHeader = 32;
    static constexpr uint32_t kRealModeBlockSize = 622;
    // Flag bits of both blocks.
    static constexpr uint8_t kModeOn = 0x01;
    static constexpr uint8_t kExtendedModifier = 0x40;  // the current key is an E0 modifier
    static constexpr uint8_t kPrefixPending = 0x80;     // an E0 byte was just received

    // Installs the handler on INT 9 in both processor modes, queue mode on.
    KeyboardHandler();
    // Puts both previous INT 9 vectors back and frees the DOS memory.
    ~KeyboardHandler();
    KeyboardHandler(const KeyboardHandler&) = delete;
    KeyboardHandler& operator=(const KeyboardHandler&) = delete;

    void Reset();
    void UseEventQueue();
    // Key-map mode with a list of records; the list ends after `count`
    // records or at a scan code of 0. Records that do not fit the key map
    // (scan code 128 or more, variant 8 or more, key code above 398) are
    // refused: they change nothing.
    void SetKeyMap(const KeyMapEntry* records, int count);
    void LoadKeyMap(uint16_t fileNumber);
    bool NextEvent(KeyEvent* event);
    void PostEvent(const PostedKey& key);
    void SetKeyCode(int keyCode, bool held, bool latch);
    bool KeyHit(int keyCode);
    bool KeyDown(int keyCode);
    uint8_t* PointerPosition();  // x and y, 16 bits each, in the ring header

    // The event sink handed to the input driver libraries; it also holds
    // the key-map mode byte and the event being dispatched.
    KeyEventSink& Sink() { return sink_; }
    uint8_t* Ring() { return ring_.linear; }
    uint8_t* Map() { return map_.linear; }
    platform::RealModeAddress RealModeHandler() const { return {realModeBlock_.segment, kRealModeHeader}; }

private:
    platform::RealModeAddress previousRealMode_;
    DosBlock map_;
    DosBlock ring_;
    DosBlock realModeCode_;   // the handler block, 32 bytes in
    DosBlock realModeBlock_;
    KeyEventSink sink_{};
};

// The one keyboard handler: built by the keyboard module's initialiser
// before main, gone after its teardown.
extern KeyboardHandler* g_KeyboardHandler;

void InitKeyboardModule();
void DoneKeyboardModule();

void CopyKeyEvent(KeyEvent* to, const KeyEvent& from);
void CopyPoint(int16_t* to, const uint8_t* from);
