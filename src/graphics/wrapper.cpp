// The screen record.
#include "graphics/wrapper.h"

#include "platform/machine.h"

namespace {
constexpr uint8_t kVideoBios = 0x10;
constexpr uint16_t kSetMode = 0x0000;  // AH = 00h, AL = mode
}  // namespace

ScreenRecord::ScreenRecord() = default;
ScreenRecord::~ScreenRecord() = default;

void ScreenRecord::RestoreMode() {
    platform::RealModeRegs regs;
    regs.setAx(static_cast<uint16_t>(kSetMode | previousMode));
    platform::TheMachine().RealModeInterrupt(kVideoBios, regs);
}
