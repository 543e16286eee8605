// The mouse driver's INT 33h services.
#include "platform/mousedrv.h"

#include <algorithm>

namespace platform {
namespace {

using mousefn::kButtonsAndPosition;
using mousefn::kInstalled;
using mousefn::kMotion;
using mousefn::kReset;
using mousefn::kVector;

constexpr int32_t kCounterMin = -32768;   // the motion counters are 16-bit
constexpr int32_t kCounterMax = 32767;
// The address Remove unbinds: segment F000h, at an offset of four times the vector number.
constexpr RealModeAddress kService{0xF000, kVector * 4};

// The delta and the sum are both clamped, so a counter saturates: 32000 plus 1000 stays at 32767.
int32_t Count(int32_t counter, int32_t delta) {
    return std::clamp(counter + std::clamp(delta, kCounterMin, kCounterMax), kCounterMin, kCounterMax);
}

}  // namespace

// y_ starts at kHeight, the middle of the 0 to 2 kHeight - 1 mickey range, which is row 100 of
// 200. The service lambda keeps this.
void MouseDriver::PowerOn(Machine& machine) {
    machine_ = &machine;
    motionAcross_ = motionDown_ = 0;
    x_ = kWidth / 2;
    y_ = kHeight;
    buttons_ = 0;
    installed_ = true;
    machine.SetBiosService(kVector, [this](RealModeRegs& r) { Serve(r); });
}

// machine_ is null until PowerOn, so calling Remove before it only clears the flag.
void MouseDriver::Remove() {
    installed_ = false;
    if (machine_ != nullptr) machine_->UnbindRealModeCode(kService);
}

void MouseDriver::Move(int32_t across, int32_t down) {
    motionAcross_ = Count(motionAcross_, across);
    motionDown_ = Count(motionDown_, down);
    // Down has twice the range of across because each row takes two mickeys.
    x_ = std::clamp(x_ + std::clamp(across, kCounterMin, kCounterMax), 0, kWidth - 1);
    y_ = std::clamp(y_ + std::clamp(down, kCounterMin, kCounterMax), 0, 2 * kHeight - 1);
}

void MouseDriver::Button(int button, bool down) {
    // Buttons outside 1 to kButtons are ignored; button 2 sets bit 1.
    if (button < 1 || button > kButtons) return;
    uint8_t bit = static_cast<uint8_t>(1u << (button - 1));
    buttons_ = static_cast<uint8_t>(down ? (buttons_ | bit) : (buttons_ & ~bit));
}

void MouseDriver::MoveAt(Nanos when, int32_t across, int32_t down) {
    // A once-only timer applies the motion when the clock reaches when. PowerOn must have run
    // first, since machine_ is used here.
    machine_->AddTimer(when, 0, [this, across, down] { Move(across, down); });
}

void MouseDriver::ButtonAt(Nanos when, int button, bool down) {
    machine_->AddTimer(when, 0, [this, button, down] { Button(button, down); });
}

void MouseDriver::Serve(RealModeRegs& r) {
    switch (r.ax()) {
    case kReset:
        motionAcross_ = motionDown_ = 0;
        x_ = kWidth / 2;
        y_ = kHeight;
        // Reset recentres the pointer and clears the counters, but leaves buttons_ as they are.
        r.setAx(kInstalled);
        r.setBx(kButtons);
        break;
    case kButtonsAndPosition:
        r.setBx(buttons_);
        r.setCx(static_cast<uint16_t>(x_));
        // With two mickeys per row, a y_ of 399 reports row 199.
        r.setDx(static_cast<uint16_t>(y_ / 2));
        break;
    case kMotion:
        // A negative count reads back in two's complement, so -1 reads as FFFFh. Clearing
        // afterwards makes each call report the motion since the previous call.
        r.setCx(static_cast<uint16_t>(motionAcross_));
        r.setDx(static_cast<uint16_t>(motionDown_));
        motionAcross_ = motionDown_ = 0;
        break;
    default:
        break;  // services the programs never ask for
    }
}

MouseDriver& TheMouseDriver() {
    static MouseDriver driver;
    return driver;
}

}  // namespace platform
