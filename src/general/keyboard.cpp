// The keyboard handler: the INT 9 handlers of both processor modes, the
// event ring, the key map and the operations over them.
#include "general/keyboard.h"

#include <cstring>
#include <optional>
#include <vector>

#include "H/bytes.h"
#include "H/pcio.h"
#include "files/fileblk.h"
#include "general/doserror.h"
#include "platform/machine.h"

namespace {

using namespace kbc;
// The top bit of a scan code marks a release, and the low seven bits name the key, so a press and
// its release share one key number.
constexpr uint8_t kReleaseBit = 0x80;
// This byte arrives before the extended keys' codes. It only arms a pending flag, and the next
// byte consumes it.
constexpr uint8_t kPrefixE0 = 0xE0;
constexpr uint8_t kCtrl = 0x1D;
constexpr uint8_t kAlt = 0x38;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kTab = 0x0F;
// Keys from this code upward count as system keys in PassOn, but only while one of
// kSystemModifiers is held.
constexpr uint8_t kFirstSystemKey = 0x46;  // Scroll Lock, the keypad, Del...
constexpr uint8_t kSystemModifiers = kModLeftAlt | kModRightAlt | kModLeftCtrl;

// Offsets in the real-mode handler block's header: far pointers (offset,
// segment) to the ring and the key map, and the previous INT 9 vector.
constexpr uint32_t kHeaderRing = 0;
// Each header field is a four-byte far pointer, with the offset word first and the segment word
// second. PutFarPointer writes it in that order and FarPointer reads it back.
constexpr uint32_t kHeaderMap = 4;
constexpr uint32_t kHeaderPrevious = 8;

using KH = KeyboardHandler;

using bytes::Get16;
using bytes::Put16;
// Bit n lives in byte n / 8 at position n % 8. For example, key 0x1D (29) is byte 3, bit 5.
bool TestBit(const uint8_t* bits, int n) { return (bits[n >> 3] >> (n & 7)) & 1; }
void SetBit(uint8_t* bits, int n) { bits[n >> 3] = static_cast<uint8_t>(bits[n >> 3] | (1u << (n & 7))); }
void ClearBit(uint8_t* bits, int n) { bits[n >> 3] = static_cast<uint8_t>(bits[n >> 3] & ~(1u << (n & 7))); }

// --- The interrupt-time path: fixed offsets, no calls outside this file ---

// Keeps the block's modifier byte; true when the byte was a prefix or a
// modifier key, which make no event and no key code.
bool TrackModifiers(uint8_t* block, uint8_t scan) {
    // Byte 0 of a ring or map block holds the handler flags, and byte 1 holds the modifier bits.
    // Each block keeps its own copy, and both copies are updated from the same scan codes.
    uint8_t& flags = block[0];
    uint8_t& mods = block[1];
    // The extended-modifier flag describes only the latest byte, so every call clears it first.
    flags = static_cast<uint8_t>(flags & ~KH::kExtendedModifier);
    if (scan == kPrefixE0) {
        flags |= KH::kPrefixPending;
        return true;
    }
    // The modifier table is keyed by key number, so a press and a release of the same key land on
    // the same case.
    const uint8_t key = scan & 0x7F;
    const bool pending = (flags & KH::kPrefixPending) != 0;
    uint8_t bit = 0;
    switch (key) {
        case kCtrl: bit = pending ? kModRightCtrl : kModLeftCtrl; break;
        case kAlt: bit = pending ? kModRightAlt : kModLeftAlt; break;
        // After E0 these are the keyboard's fake shifts around the grey keys.
        case kLeftShift: bit = pending ? 0 : kModLeftShift; break;
        case kRightShift: bit = pending ? 0 : kModRightShift; break;
        // For an ordinary key, the extended bit records whether the key came after the prefix. The
        // prefix is then consumed, and false lets the caller make an event or key code.
        default:
            mods = static_cast<uint8_t>(pending ? (mods | kModExtended) : (mods & ~kModExtended));
            flags = static_cast<uint8_t>(flags & ~KH::kPrefixPending);
            return false;
    }
    // This flag marks a right Ctrl, a right Alt or a fake shift. PassOn keeps such bytes from the
    // previous handler.
    if (pending) flags |= KH::kExtendedModifier;
    // A fake shift has bit 0 here, so the modifier byte stays as it was.
    if ((scan & kReleaseBit) != 0) mods = static_cast<uint8_t>(mods & ~bit);
    else mods |= bit;
    flags = static_cast<uint8_t>(flags & ~KH::kPrefixPending);
    return true;
}

// A slot is always left empty, so equal read and write indices mean the ring is empty. Each event
// holds the key, the modifiers, the kind and four bytes of pointer position.
void RingUpdate(uint8_t* ring, uint8_t scan) {
    if (TrackModifiers(ring, scan)) return;
    const uint8_t key = scan & 0x7F;
    uint8_t* held = ring + KH::kRingHeld;
    // Both indices are taken modulo the capacity, so any stored value still selects a slot inside
    // the ring.
    uint16_t write = Get16(ring + KH::kRingWrite) % KH::kCapacity;
    const uint16_t read = Get16(ring + KH::kRingRead) % KH::kCapacity;
    uint8_t kind;
    // The held bitmap tells the events apart. The first make after a release is a press, and each
    // further make while the key is held is a repeat.
    if ((scan & kReleaseBit) != 0) {
        ClearBit(held, key);
        kind = kKeyRelease;
    } else if (!TestBit(held, key)) {
        SetBit(held, key);
        kind = kKeyPress;
    } else {
        kind = kKeyRepeat;
        // One waiting repeat is enough: the newest unread event already is one.
        const uint16_t newest = static_cast<uint16_t>((write + KH::kCapacity - 1) % KH::kCapacity);
        if (write != read && ring[KH::kRingSlots + newest * KH::kEventSize + 2] == kKeyRepeat) return;
    }
    const uint16_t next = static_cast<uint16_t>((write + 1) % KH::kCapacity);
    if (next == read) return;  // full: the event is dropped
    uint8_t* slot = ring + KH::kRingSlots + write * KH::kEventSize;
    slot[0] = key;
    slot[1] = ring[KH::kRingModifiers];
    slot[2] = kind;
    // The event carries the pointer position that is stored in the ring when the key arrives.
    std::memcpy(slot + 3, ring + KH::kRingPointer, 4);
    // The write index moves only after the slot is filled, so a reader that sees the new index
    // finds a complete event.
    Put16(ring + KH::kRingWrite, next);
}

// For each scan code, the map holds kVariants 16-bit key codes. In the code bitmap, bit code means
// held and bit code + 1 is the hit latch.
void MapUpdate(uint8_t* map, uint8_t scan) {
    if (TrackModifiers(map, scan)) return;
    const uint8_t key = scan & 0x7F;
    uint8_t* held = map + KH::kMapHeld;
    uint8_t* codeBits = map + KH::kMapCodeBits;
    const uint8_t* codes = map + KH::kMapCodes + key * 2 * KH::kVariants;
    if ((scan & kReleaseBit) != 0) {
        ClearBit(held, key);
        // A release clears the code of every variant, because the modifiers may have changed
        // between the press and the release.
        for (int v = 0; v < KH::kVariants; ++v) ClearBit(codeBits, Get16(codes + 2 * v));
        return;  // hit latches stay set
    }
    if (TestBit(held, key)) return;  // a repeat
    SetBit(held, key);
    const uint8_t mods = map[KH::kMapModifiers];
    // The variant is the index of the lowest set modifier bit. If only bit 2 is set, variant 2 is
    // chosen. If no bit below kVariants is set, variant 0 is used.
    int variant = 0;
    while (variant < KH::kVariants && ((mods >> variant) & 1) == 0) ++variant;
    if (variant == KH::kVariants) variant = 0;
    const uint16_t code = Get16(codes + 2 * variant);
    // The press sets both the held bit and the latch. The latch stays set until KeyHit or KeyDown
    // reads it.
    SetBit(codeBits, code);
    SetBit(codeBits, code + 1);
}

// True when the key also goes on to the previous handler.
bool PassOn(const uint8_t* block, uint8_t scan) {
    const uint8_t key = scan & 0x7F;
    if ((block[0] & KH::kExtendedModifier) != 0) return false;
    // Left Ctrl and left Alt always pass on, so the previous handler keeps its own modifier state
    // in step.
    if (key == kCtrl || key == kAlt) return true;
    if ((block[1] & kSystemModifiers) == 0) return false;
    return key == kEsc || key == kTab || key >= kFirstSystemKey;
}

// Both handlers' work on the shared blocks; true when the key is passed on.
bool ServeScanCode(uint8_t* ring, uint8_t* map, uint8_t scan) {
    const bool ringOn = (ring[0] & KH::kModeOn) != 0;
    const bool mapOn = (map[0] & KH::kModeOn) != 0;
    if (ringOn) RingUpdate(ring, scan);
    if (mapOn) MapUpdate(map, scan);
    // When the map is on, its state decides what passes on. When neither mode is on, every key
    // passes on.
    if (mapOn) return PassOn(map, scan);
    if (ringOn) return PassOn(ring, scan);
    return true;
}

// A key that is not passed on is acknowledged here. The acknowledge bit on the control port is
// pulsed, then end-of-interrupt goes to the interrupt controller, because no other handler will do
// either.
void Absorb(platform::Machine& m) {
    uint8_t control = m.PortIn8(kControlPort);
    m.PortOut8(kControlPort, static_cast<uint8_t>(control | kAcknowledge));
    m.PortOut8(kControlPort, control);
    m.PortOut8(kPicCommandPort, kEndOfInterrupt);
}

// The protected-mode handler's own data, beside its code (locked).
struct ProtectedData {
    uint8_t* ring = nullptr;
    uint8_t* map = nullptr;
    platform::ProtectedHandler previous;
    platform::RealModeAddress previousRealMode;
};
ProtectedData g_Protected;

void ProtectedModeHandler() {
    platform::Machine& m = platform::TheMachine();
    uint8_t scan = m.PortIn8(kDataPort);
    if (!ServeScanCode(g_Protected.ring, g_Protected.map, scan)) {
        Absorb(m);
        return;
    }
    // A previous protected-mode handler is chained when there is one. Otherwise the saved
    // real-mode vector is called.
    if (g_Protected.previous) {
        g_Protected.previous();
        return;
    }
    // The extender's own handler reflects the interrupt to real mode.
    platform::RealModeRegs regs;
    m.RealModeCall(g_Protected.previousRealMode, regs);
}

// RealModeAddress is built segment first, from the word at p + 2, and the offset comes from the
// word at p.
platform::RealModeAddress FarPointer(const uint8_t* p) { return {Get16(p + 2), Get16(p)}; }

// The real-mode twin: finds everything through its block's header.
void RealModeHandler(uint8_t* header, platform::RealModeRegs& regs) {
    platform::Machine& m = platform::TheMachine();
    uint8_t scan = m.PortIn8(kDataPort);
    // The far pointers are turned into linear addresses again on every interrupt.
    uint8_t* ring = m.Linear(FarPointer(header + kHeaderRing));
    uint8_t* map = m.Linear(FarPointer(header + kHeaderMap));
    if (ServeScanCode(ring, map, scan)) m.RealModeCall(FarPointer(header + kHeaderPrevious), regs);
    else Absorb(m);
}

// --- The main flow ---------------------------------------------------------

// DOS memory through the screen record's service, which needs no screen
// record (and ends the program when DOS refuses).
void AllocBlock(DosBlock* block, uint32_t size) { ScreenRecord::AllocDosBlock(*block, size, 0); }

// Only an allocated block is freed. Resetting it to empty makes a second free do nothing.
void FreeBlock(DosBlock& block) {
    if (block.linear != nullptr) ScreenRecord::FreeDosBlock(block);
    block = DosBlock{};
}

void PutFarPointer(uint8_t* p, platform::RealModeAddress a) {
    Put16(p, a.offset);
    Put16(p + 2, a.segment);
}

void PostEventThunk(void* handler, const PostedKey* key) {
    static_cast<KeyboardHandler*>(handler)->PostEvent(*key);
}

void SetKeyCodeThunk(void* handler, int32_t keyCode, int32_t held, int32_t latch) {
    static_cast<KeyboardHandler*>(handler)->SetKeyCode(keyCode, held != 0, latch != 0);
}

// The handler is kept in static storage, so its address stays fixed while the installed vectors
// depend on it.
std::optional<KeyboardHandler> g_Instance;

}  // namespace

KeyboardHandler* g_KeyboardHandler = nullptr;

// The blocks, the header and the locked data are all filled before any vector is replaced, so a
// handler can never run before its pointers are set.
KeyboardHandler::KeyboardHandler() {
    platform::Machine& m = platform::TheMachine();
    AllocBlock(&ring_, kRingSize);
    AllocBlock(&map_, kMapSize);
    Reset();

    AllocBlock(&realModeBlock_, kRealModeBlockSize);
    // This is a view of the same block past the header: its linear address is moved on by the
    // header size, and shift records that offset.
    realModeCode_ = realModeBlock_;
    realModeCode_.shift = kRealModeHeader;
    realModeCode_.linear += kRealModeHeader;
    uint8_t* header = realModeBlock_.linear;
    std::memset(header, 0, kRealModeBlockSize);
    // The ring and the map each start at offset 0 of their own DOS segment.
    PutFarPointer(header + kHeaderRing, {ring_.segment, 0});
    PutFarPointer(header + kHeaderMap, {map_.segment, 0});

    g_Protected.ring = ring_.linear;
    g_Protected.map = map_.linear;
    m.Lock(&g_Protected, sizeof g_Protected);

    // The previous vectors are saved before the new ones are installed. The handlers chain to
    // them, and the destructor restores them.
    g_Protected.previous = m.GetProtectedModeVector(kVector);
    previousRealMode_ = m.GetRealModeVector(kVector);
    g_Protected.previousRealMode = previousRealMode_;
    PutFarPointer(header + kHeaderPrevious, previousRealMode_);

    m.SetProtectedModeVector(kVector, ProtectedModeHandler);
    // The bound code captures the header, and the real-mode handler finds the ring and the map
    // through it.
    m.BindRealModeCode(RealModeHandler(), [header](platform::RealModeRegs& regs) {
        ::RealModeHandler(header, regs);
    });
    m.SetRealModeVector(kVector, RealModeHandler());

    // The event queue is on from the start. The key map is turned on only by SetKeyMap.
    UseEventQueue();
    sink_.postEvent = {PostEventThunk, 0, 0};
    sink_.setKeyCode = {SetKeyCodeThunk, 0, 0};
    // The records' adjustment leads from the sink back to this object.
    intptr_t adjustment = reinterpret_cast<intptr_t>(this) - reinterpret_cast<intptr_t>(&sink_);
    sink_.postEvent.adjustment = adjustment;
    sink_.setKeyCode.adjustment = adjustment;
}

// The vectors are restored first, so no handler can run while the blocks are being freed.
KeyboardHandler::~KeyboardHandler() {
    platform::Machine& m = platform::TheMachine();
    m.SetProtectedModeVector(kVector, g_Protected.previous);
    m.SetRealModeVector(kVector, previousRealMode_);
    m.UnbindRealModeCode(RealModeHandler());
    m.Unlock(&g_Protected, sizeof g_Protected);
    g_Protected = ProtectedData{};
    FreeBlock(map_);
    FreeBlock(ring_);
    FreeBlock(realModeBlock_);
}

void KeyboardHandler::Reset() {
    // Only the ring bytes before the pointer position are cleared, so the last pointer position
    // survives a reset.
    std::memset(ring_.linear, 0, kRingPointer);
    Put16(ring_.linear + kRingCapacity, kCapacity);
    std::memset(map_.linear, 0, kMapSize);
    sink_.keyMapMode = 0;
}

void KeyboardHandler::UseEventQueue() {
    // A queue that is already on keeps its pending events. Only a ring that was off is reset
    // first.
    if ((ring_.linear[kRingFlags] & kModeOn) == 0) Reset();
    ring_.linear[kRingFlags] |= kModeOn;
    sink_.keyMapMode = 0;
}

void KeyboardHandler::SetKeyMap(const KeyMapEntry* records, int count) {
    // Reset empties the ring as well, so any events still waiting are dropped.
    Reset();
    // Reading stops at count or at the first record with scan code 0. Records whose scan code,
    // variant or key code is out of range are skipped.
    for (int i = 0; i < count && records[i].scanCode != 0; ++i) {
        const KeyMapEntry& r = records[i];
        if (r.scanCode >= kScanCodes || r.variant >= kVariants || r.keyCode > kHighestKeyCode) continue;
        Put16(map_.linear + kMapCodes + r.scanCode * 2 * kVariants + 2 * r.variant, r.keyCode);
    }
    map_.linear[kMapFlags] |= kModeOn;
    sink_.keyMapMode = 1;
}

void KeyboardHandler::LoadKeyMap(uint16_t fileNumber) {
    // File 0 installs an empty map: map mode is on and every key code is clear.
    if (fileNumber == 0) {
        SetKeyMap(nullptr, 0);
        return;
    }
    // The file is a plain array of 4-byte records, read field by field.
    FileBlock file(fileNumber);
    // Bytes beyond the last whole record are ignored. For example, a 10-byte file gives two
    // records.
    const uint32_t count = file.Size() / 4;
    std::vector<KeyMapEntry> records(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = file.Data() + 4 * i;
        records[i] = {r[0], r[1], Get16(r + 2)};
    }
    SetKeyMap(records.data(), static_cast<int>(count));
}

bool KeyboardHandler::NextEvent(KeyEvent* event) {
    platform::Machine& m = platform::TheMachine();
    uint8_t* ring = ring_.linear;
    // Interrupts stay off while the indices are read and the slot is consumed, so the handler
    // cannot change them in between.
    m.DisableInterrupts();
    uint16_t read = Get16(ring + kRingRead) % kCapacity;
    uint16_t write = Get16(ring + kRingWrite) % kCapacity;
    if (read == write) {
        m.EnableInterrupts();
        return false;
    }
    const uint8_t* slot = ring + kRingSlots + read * kEventSize;
    KeyEvent e;
    e.code = slot[0];
    e.modifiers = slot[1];
    e.kind = slot[2];
    e.x = static_cast<int16_t>(Get16(slot + 3));
    e.y = static_cast<int16_t>(Get16(slot + 5));
    Put16(ring + kRingRead, static_cast<uint16_t>((read + 1) % kCapacity));
    m.EnableInterrupts();
    CopyKeyEvent(event, e);
    return true;
}

// A posted event is silently dropped when the ring is full. A posted modifier value of zero takes
// the current modifier state instead.
void KeyboardHandler::PostEvent(const PostedKey& key) {
    platform::Machine& m = platform::TheMachine();
    uint8_t* ring = ring_.linear;
    m.DisableInterrupts();
    uint16_t read = Get16(ring + kRingRead) % kCapacity;
    uint16_t write = Get16(ring + kRingWrite) % kCapacity;
    uint16_t next = static_cast<uint16_t>((write + 1) % kCapacity);
    if (next != read) {
        uint8_t* slot = ring + kRingSlots + write * kEventSize;
        slot[0] = key.code;
        slot[1] = key.modifiers != 0 ? key.modifiers : ring[kRingModifiers];
        slot[2] = key.kind;
        std::memcpy(slot + 3, ring + kRingPointer, 4);
        Put16(ring + kRingWrite, next);
    }
    m.EnableInterrupts();
}

// Key codes outside 0..kHighestKeyCode are ignored. The held flag sets bit keyCode, and the latch
// sets bit keyCode + 1.
void KeyboardHandler::SetKeyCode(int keyCode, bool held, bool latch) {
    if (keyCode < 0 || keyCode > kHighestKeyCode) return;
    uint8_t* bits = map_.linear + kMapCodeBits;
    if (held) SetBit(bits, keyCode);
    else ClearBit(bits, keyCode);
    if (latch) SetBit(bits, keyCode + 1);
    else ClearBit(bits, keyCode + 1);
}

// Reading the latch clears it, so each press is reported once.
bool KeyboardHandler::KeyHit(int keyCode) {
    if (keyCode < 0 || keyCode > kHighestKeyCode) return false;
    uint8_t* bits = map_.linear + kMapCodeBits;
    bool hit = TestBit(bits, keyCode + 1);
    ClearBit(bits, keyCode + 1);
    return hit;
}

bool KeyboardHandler::KeyDown(int keyCode) {
    if (keyCode < 0 || keyCode > kHighestKeyCode) return false;
    // The latch counts as well: a press shorter than a frame is not lost.
    bool hit = KeyHit(keyCode);
    return hit || TestBit(map_.linear + kMapCodeBits, keyCode);
}

uint8_t* KeyboardHandler::PointerPosition() { return ring_.linear + kRingPointer; }

void InitKeyboardModule() {
    // Resetting first destroys any earlier handler, which restores its vectors before the new
    // handler installs its own.
    g_Instance.reset();
    g_Instance.emplace();
    g_KeyboardHandler = &*g_Instance;
}

void DoneKeyboardModule() {
    // The global pointer is cleared before the handler is destroyed.
    g_KeyboardHandler = nullptr;
    g_Instance.reset();
}

void CopyKeyEvent(KeyEvent* to, const KeyEvent& from) { *to = from; }

// The point is read as two signed 16-bit words, x then y, in the layout PointerPosition returns.
void CopyPoint(int16_t* to, const uint8_t* from) {
    to[0] = static_cast<int16_t>(Get16(from));
    to[1] = static_cast<int16_t>(Get16(from + 2));
}
