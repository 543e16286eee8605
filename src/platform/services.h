// The machine services a driver library may use, handed to a screen library
// in the screen record and to an input library in the analogue manager: the
// library reaches the machine through these and nothing else. Freestanding:
// the separately built libraries include it.
#pragma once
#include <stdint.h>

#include "platform/regs.h"

struct MachineServices {
    // DPMI 0300h: a real-mode interrupt (the video BIOS is INT 10h).
    void (*RealModeInterrupt)(uint8_t number, platform::RealModeRegs* regs);
    uint8_t (*PortIn8)(uint16_t port);
    void (*PortOut8)(uint16_t port, uint8_t value);
    // A word write: the low byte to the port, the high byte to the next
    // (an index and its value).
    void (*PortOut16)(uint16_t port, uint16_t value);
    // DPMI 0800h / 0801h: physical memory mapped into the linear space;
    // 0 when the mapping is refused.
    uintptr_t (*MapPhysical)(uint32_t physical, uint32_t bytes);
    void (*UnmapPhysical)(uintptr_t linear);
    // The BIOS tick count at 46Ch, as a read of it in a busy loop sees it.
    uint32_t (*BiosTick)();
    // CLI and STI: the game-port reads of the input libraries run with
    // interrupts disabled so that none stretches their timing.
    void (*DisableInterrupts)();
    void (*EnableInterrupts)();
    // Conventional memory: linear address 0 (the VGA window is at 0xA0000).
    uint8_t* conventional;
};

namespace platform {
// The services of this machine.
const MachineServices& TheMachineServices();
}  // namespace platform
