// The DPMI real-mode call structure (function 0300h), field for field. It
// stands apart from the machine so that the separately built driver
// libraries, which are freestanding, can share it.
#pragma once
#include <cstdint>

namespace platform {

// The stack a caller gives a real-mode call: the top of its 5120-byte DOS
// transfer buffer.
inline constexpr uint16_t kStackTop = 0x1400;

struct RealModeRegs {
    uint32_t edi = 0, esi = 0, ebp = 0, reserved = 0, ebx = 0, edx = 0, ecx = 0, eax = 0;
    uint16_t flags = 0, es = 0, ds = 0, fs = 0, gs = 0, ip = 0, cs = 0, sp = 0, ss = 0;

    uint16_t ax() const { return static_cast<uint16_t>(eax); }
    uint16_t bx() const { return static_cast<uint16_t>(ebx); }
    uint16_t cx() const { return static_cast<uint16_t>(ecx); }
    uint16_t dx() const { return static_cast<uint16_t>(edx); }
    uint8_t ah() const { return static_cast<uint8_t>(eax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(eax); }
    uint8_t bh() const { return static_cast<uint8_t>(ebx >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(ebx); }
    void setAx(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
    void setBx(uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
    void setCx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
    void setDx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
    bool carry() const { return (flags & 1) != 0; }
    void setCarry(bool c) { flags = static_cast<uint16_t>(c ? (flags | 1) : (flags & ~1)); }
};

}  // namespace platform
