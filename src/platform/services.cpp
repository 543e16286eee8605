// The machine services handed to the driver libraries.
#include "platform/services.h"

#include "platform/machine.h"

namespace platform {
namespace {

// A poll of memory in a busy loop: as long as a port read.
constexpr Nanos kPollCost = 1000;

void RealModeInterrupt(uint8_t number, RealModeRegs* regs) { TheMachine().RealModeInterrupt(number, *regs); }
uint8_t PortIn8(uint16_t port) { return TheMachine().PortIn8(port); }
void PortOut8(uint16_t port, uint8_t value) { TheMachine().PortOut8(port, value); }
// A word goes out as two byte writes, low byte first: 0x1234 to port 3C4h writes 34h to 3C4h, then
// 12h to 3C5h. A port of FFFFh wraps the second write to port 0.
void PortOut16(uint16_t port, uint16_t value) {
    TheMachine().PortOut8(port, static_cast<uint8_t>(value));
    TheMachine().PortOut8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}
uintptr_t MapPhysical(uint32_t physical, uint32_t bytes) {
    return reinterpret_cast<uintptr_t>(TheMachine().MapPhysical(physical, bytes));
}
void UnmapPhysical(uintptr_t linear) { TheMachine().UnmapPhysical(reinterpret_cast<const void*>(linear)); }
uint32_t BiosTick() {
    Machine& m = TheMachine();
    // Each read of the count charges kPollCost to the machine's clock, so a loop that polls the
    // tick until it changes moves time forward as a port-read loop would.
    m.Spend(kPollCost);
    const uint8_t* p = m.Linear(Machine::kBiosTickCount);
    // The count is four bytes, least significant first, assembled into one 32-bit value.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void DisableInterrupts() { TheMachine().DisableInterrupts(); }
void EnableInterrupts() { TheMachine().EnableInterrupts(); }

}  // namespace

const MachineServices& TheMachineServices() {
    // The table is built once, on the first call; later calls return the same object.
    static MachineServices services{RealModeInterrupt, PortIn8,   PortOut8,          PortOut16,
                                    MapPhysical,       UnmapPhysical, BiosTick,      DisableInterrupts,
                                    EnableInterrupts,  nullptr};
    // This is reassigned on every call, not only when the static is built, so the pointer follows
    // the machine TheMachine() returns at the time of the call.
    services.conventional = TheMachine().Conventional();
    return services;
}

}  // namespace platform
