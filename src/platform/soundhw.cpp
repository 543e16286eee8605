// The machine's sound cards and FM timer chip.
#include "platform/soundhw.h"

#include <algorithm>
#include <iterator>

namespace platform {
namespace {

// Models the FM chip's timer ports and decides whether the digital card or the MIDI port answers
// at a driver's settings. A write to 388h selects a register and a write to 389h stores into it.
// Register 4 is the exception: a write there either clears the flags or starts and stops the
// timers, stamping their start with the machine clock. A status read works out the flags at that
// moment: a started, unmasked timer whose length has passed latches its flag and the 80h bit. All
// of this lives in one static object reached through TheSoundCards.
constexpr uint8_t kTimerRegister = 4;
constexpr uint8_t kTimer1Count = 2;
constexpr uint8_t kTimer2Count = 3;
constexpr uint8_t kResetFlags = 0x80;
constexpr uint8_t kMaskTimer1 = 0x40;
constexpr uint8_t kMaskTimer2 = 0x20;
constexpr uint8_t kStartTimer1 = 0x01;
constexpr uint8_t kStartTimer2 = 0x02;
constexpr uint8_t kTimer1Out = 0x40;
constexpr uint8_t kTimer2Out = 0x20;
constexpr uint8_t kEitherOut = 0x80;

// A field given as -1 matches any value the card has; for example an irq of -1 passes against a
// card on IRQ 5.
bool Given(int16_t wanted, int16_t value) { return value == -1 || value == wanted; }

}  // namespace

void FmChip::PowerOn(Machine& machine) {
    machine_ = &machine;
    present_ = true;
    resting_ = 0x06;
    index_ = 0;
    std::fill(std::begin(registers_), std::end(registers_), 0);
    flags_ = 0;
    timerStart_[0] = timerStart_[1] = -1;
    machine.AttachPorts(kStatusPort, 2, this);
}

void FmChip::SetPresent(bool present) {
    present_ = present;
    if (present) machine_->AttachPorts(kStatusPort, 2, this);
    else machine_->DetachPorts(this);
}

// A timer that has run out sets its flag unless masked.
uint8_t FmChip::Status() {
    Nanos now = machine_->Now();
    const uint8_t mask = registers_[kTimerRegister];
    // Each timer runs from its count register up to 256, one step per count; a count of FFh gives
    // one step, 80 microseconds for timer 1.
    const Nanos length[2] = {(256 - registers_[kTimer1Count]) * kTimer1Step,
                             (256 - registers_[kTimer2Count]) * kTimer2Step};
    const uint8_t out[2] = {kTimer1Out, kTimer2Out};
    const uint8_t masked[2] = {kMaskTimer1, kMaskTimer2};
    for (int t = 0; t < 2; ++t)
        if (timerStart_[t] >= 0 && now - timerStart_[t] >= length[t] && (mask & masked[t]) == 0)
            flags_ |= out[t] | kEitherOut;
    return static_cast<uint8_t>(flags_ | resting_);
}

uint8_t FmChip::In8(uint16_t port) {
    machine_->Spend(kAccessTime);
    return port == kStatusPort ? Status() : 0xFF;
}

void FmChip::Out8(uint16_t port, uint8_t value) {
    machine_->Spend(kAccessTime);
    if (port == kStatusPort) {
        index_ = value;
        return;
    }
    if (index_ != kTimerRegister) {
        registers_[index_] = value;
        return;
    }
    // A reset write clears the flags only; the timer register and the start stamps are kept.
    if (value & kResetFlags) {
        flags_ = 0;
        return;
    }
    registers_[kTimerRegister] = value;
    Nanos now = machine_->Now();
    // Every non-reset write restarts from now each timer whose start bit is set and stops each one
    // whose bit is clear.
    timerStart_[0] = (value & kStartTimer1) ? now : -1;
    timerStart_[1] = (value & kStartTimer2) ? now : -1;
}

void SoundCards::PowerOn(Machine& machine) {
    digital = DigitalCard{};
    midi = MidiPort{};
    fm.PowerOn(machine);
}

bool SoundCards::Answers(DriverCard card, const AilIoSettings& io) const {
    switch (card) {
        case DriverCard::None:
            return true;
        case DriverCard::Digital:
            // The port must equal the card's exactly; -1 is not a wildcard for the port.
            return digital.present && io.port == digital.port && Given(digital.irq, io.irq) &&
                   Given(digital.dma8, io.dma8) && Given(digital.dma16, io.dma16);
        case DriverCard::Midi:
            return midi.present && io.port == midi.port;
    }
    return false;
}

SoundCards& TheSoundCards() {
    static SoundCards cards;
    return cards;
}

}  // namespace platform
