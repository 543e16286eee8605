// The game port and its joystick and pad.
#include "platform/gameport.h"

#include <algorithm>

namespace platform {
namespace {

// Keeps the state of the game port and of the joystick or pad plugged into it, and turns that
// state into the bits a program reads at 201h. The setters store axis positions and buttons and
// plug in the matching device. The timed setters run those same setters from machine timers. Out8
// stamps the firing time, and In8 works out the bits from how much port time has passed since
// then. Access moves both clocks on every port access.
constexpr uint8_t kButtonLines = 0xF0;   // bits 4-7 read 1 with no button down
constexpr uint8_t kPadClock = 0x10;      // bit 4
constexpr uint8_t kPadData = 0x20;       // bit 5
constexpr uint8_t kAbsent = 0xFF;        // open axes never time out
// PadBits goes idle once the half-period count passes this, so period 14 still carries button 14.
constexpr int kPadEdges = GamePort::kPadButtons;

uint8_t With(uint8_t bits, int bit, bool set) {
    return static_cast<uint8_t>(set ? (bits | (1u << bit)) : (bits & ~(1u << bit)));
}

}  // namespace

void GamePort::PowerOn(Machine& machine) {
    machine_ = &machine;
    device_ = Device::None;
    clock_ = 0;
    fired_ = -1;
    std::fill(std::begin(axes_), std::end(axes_), 0);
    stickButtons_ = 0;
    padButtons_ = 0;
    machine.AttachPorts(kPort, 1, this);
}

void GamePort::Plug(Device device) { device_ = device; }

void GamePort::SetAxis(int axis, int32_t position) {
    if (axis < 0 || axis >= kAxes) return;
    // Setting any axis replaces a plugged pad with a joystick.
    device_ = Device::Stick;
    axes_[axis] = std::clamp(position, kLowest, kHighest);
}

void GamePort::SetStickButton(int button, bool down) {
    if (button < 1 || button > kStickButtons) return;
    device_ = Device::Stick;
    stickButtons_ = With(stickButtons_, button - 1, down);
}

void GamePort::SetPadButton(int button, bool down) {
    if (button < 1 || button > kPadButtons) return;
    device_ = Device::Pad;
    uint16_t bit = static_cast<uint16_t>(1u << (button - 1));
    padButtons_ = static_cast<uint16_t>(down ? (padButtons_ | bit) : (padButtons_ & ~bit));
}

void GamePort::SetAxisAt(Nanos when, int axis, int32_t position) {
    machine_->AddTimer(when, 0, [this, axis, position] { SetAxis(axis, position); });
}

void GamePort::SetStickButtonAt(Nanos when, int button, bool down) {
    machine_->AddTimer(when, 0, [this, button, down] { SetStickButton(button, down); });
}

void GamePort::SetPadButtonAt(Nanos when, int button, bool down) {
    machine_->AddTimer(when, 0, [this, button, down] { SetPadButton(button, down); });
}

Nanos GamePort::OneShot(int32_t position) {
    // Position 0 gives 32768 above the lowest, so 24000 + 32768 * 1100000 / 65535 = 574008 ns
    // after integer division; kLowest gives 24000 and kHighest gives 1124000.
    int64_t above = static_cast<int64_t>(std::clamp(position, kLowest, kHighest)) - kLowest;
    return kShortestOneShot + above * kOneShotSpan / (kHighest - kLowest);
}

Nanos GamePort::Access() {
    machine_->Spend(kAccessTime);
    // The max keeps the port clock at the virtual clock, and still moves it on by one access if
    // the virtual clock has not moved.
    clock_ = std::max(machine_->Now(), clock_ + kAccessTime);
    return clock_;
}

uint8_t GamePort::StickBits(Nanos now) const {
    // The buttons pull their lines low: with button 1 down, bit 4 clears and the read is 0xE0.
    uint8_t bits = static_cast<uint8_t>(kButtonLines & ~(stickButtons_ << 4));
    // Before the first write, no axis bit is set.
    if (fired_ < 0) return bits;
    for (int axis = 0; axis < kAxes; ++axis)
        if (now - fired_ < OneShot(axes_[axis])) bits = With(bits, axis, true);
    return bits;
}

// After the write the clock is low for a phase and high for a phase; each
// of the 14 falling edges that follow brings the next button onto the data
// line for a whole period. Then both lines are idle (high).
uint8_t GamePort::PadBits(Nanos now) const {
    uint8_t bits = kButtonLines;
    if (fired_ < 0) return bits;
    // At 25000 ns after the write, phase is 2 and period is 1: the clock is low (an even phase),
    // and bit 5 shows button 1.
    Nanos phase = (now - fired_) / kPadPhase;
    Nanos period = phase / 2;
    if (period > kPadEdges) return bits;
    if ((phase & 1) == 0) bits = static_cast<uint8_t>(bits & ~kPadClock);
    if (period >= 1 && (padButtons_ >> (period - 1) & 1) != 0) bits = static_cast<uint8_t>(bits & ~kPadData);
    return bits;
}

uint8_t GamePort::In8(uint16_t) {
    Nanos now = Access();
    switch (device_) {
    case Device::Stick:
        return StickBits(now);
    case Device::Pad:
        return PadBits(now);
    case Device::None:
        break;
    }
    // With nothing plugged in, every line reads 1.
    return kAbsent;
}

// The value written does not matter; only the write's time does.
void GamePort::Out8(uint16_t, uint8_t) { fired_ = Access(); }

GamePort& TheGamePort() {
    static GamePort port;
    return port;
}

}  // namespace platform
