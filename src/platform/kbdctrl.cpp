// The keyboard controller and the BIOS keyboard service.
#include "platform/kbdctrl.h"

namespace platform {
using namespace kbc;

std::vector<uint8_t> ScanBytes(uint16_t key, bool press) {
    const uint8_t code = static_cast<uint8_t>(key);
    const uint8_t up = static_cast<uint8_t>(code | 0x80);
    if (key == KeyboardController::kPause) {
        if (!press) return {};  // Pause sends its whole sequence on the press
        return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    }
    if (key == KeyboardController::kPrintScreen) {
        // Wrapped in the keyboard's fake left Shift, which carries E0 too.
        return press ? std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x37}
                     : std::vector<uint8_t>{0xE0, 0xB7, 0xE0, 0xAA};
    }
    if ((key & 0xFF00) == KeyboardController::kExtended) return {0xE0, press ? code : up};
    return {press ? code : up};
}

void KeyboardController::PowerOn(Machine& machine) {
    machine_ = &machine;
    queue_.clear();
    output_ = 0;
    full_ = false;
    inService_ = false;
    scheduled_ = false;
    control_ = 0;
    passedOn_.clear();
    machine.AttachPorts(kDataPort, 2, this);
    machine.AttachPorts(kPicCommandPort, 1, this);
    machine.SetBiosService(kVector, [this](RealModeRegs&) { BiosService(); });
}

void KeyboardController::Key(uint16_t key, bool press) { Send(ScanBytes(key, press)); }

void KeyboardController::KeyAt(Nanos when, uint16_t key, bool press) {
    machine_->AddTimer(when, 0, [this, key, press] { Key(key, press); });
}

void KeyboardController::Send(const std::vector<uint8_t>& bytes) {
    queue_.insert(queue_.end(), bytes.begin(), bytes.end());
    if (!scheduled_) Deliver();
}

void KeyboardController::Deliver() {
    scheduled_ = false;
    if (full_ || inService_ || queue_.empty()) return;
    output_ = queue_.front();
    queue_.pop_front();
    full_ = true;
    inService_ = true;
    machine_->RaiseIrq(kIrq);
}

void KeyboardController::ScheduleNext() {
    if (scheduled_ || queue_.empty()) return;
    scheduled_ = true;
    machine_->AddTimer(machine_->Now() + kByteTime, 0, [this] { Deliver(); });
}

uint8_t KeyboardController::In8(uint16_t port) {
    if (port == kDataPort) {
        full_ = false;
        return output_;
    }
    if (port == kControlPort) return control_;
    return 0;
}

void KeyboardController::Out8(uint16_t port, uint8_t value) {
    if (port == kControlPort) {
        control_ = value;  // pulsing bit 7 acknowledges the byte; nothing more to do
        return;
    }
    if (port == kPicCommandPort && value == kEndOfInterrupt && inService_) {
        inService_ = false;
        full_ = false;
        ScheduleNext();
    }
}

// The BIOS keyboard handler: takes the byte, acknowledges it and ends the
// interrupt. It keeps what it got so that a test can see which keys the
// program passed on.
void KeyboardController::BiosService() {
    uint8_t byte = machine_->PortIn8(kDataPort);
    uint8_t control = machine_->PortIn8(kControlPort);
    machine_->PortOut8(kControlPort, static_cast<uint8_t>(control | kAcknowledge));
    machine_->PortOut8(kControlPort, control);
    passedOn_.push_back(byte);
    machine_->PortOut8(kPicCommandPort, kEndOfInterrupt);
}

KeyboardController& TheKeyboardController() {
    static KeyboardController controller;
    return controller;
}

}  // namespace platform
