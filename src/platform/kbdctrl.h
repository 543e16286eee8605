// The keyboard controller: the PC's keyboard interface at ports 60h and 61h
// with the interrupt controller's command port 20h. Key presses arrive as
// scan codes of set 1 (extended keys after an E0h prefix), one byte per
// IRQ 1; the next byte follows a millisecond after the handler has sent the
// end of interrupt, as a real keyboard's would. The BIOS keyboard service
// (the default INT 9 handler) takes the bytes nobody else wants.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "H/pcio.h"
#include "platform/machine.h"

namespace platform {

class KeyboardController : public PortDevice {
public:
    // Its ports and vector are kbc's (H/pcio.h).
    static constexpr int kIrq = 1;
    static constexpr Nanos kByteTime = 1000000;

    // Key numbers: a set-1 make code, with E0h in the high byte for the
    // extended keys (0xE048 is the grey up arrow). Print Screen is 0xE037
    // and Pause 0xE11D.
    static constexpr uint16_t kExtended = 0xE000;
    static constexpr uint16_t kPrintScreen = 0xE037;
    static constexpr uint16_t kPause = 0xE11D;

    // Back to power-on on `machine`: ports attached, the BIOS service set
    // as INT 9, nothing queued.
    void PowerOn(Machine& machine);

    // A key going down (again, for the typematic repeat) or up, now.
    void Key(uint16_t key, bool press);
    // The same at a time of the virtual clock (scripted input).
    void KeyAt(Nanos when, uint16_t key, bool press);
    // Raw bytes as the keyboard sends them.
    void Send(const std::vector<uint8_t>& bytes);

    // The bytes the BIOS service received (keys passed on to it).
    const std::vector<uint8_t>& PassedOn() const { return passedOn_; }
    bool Idle() const { return queue_.empty() && !full_ && !inService_; }

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;

private:
    void Deliver();
    void ScheduleNext();
    void BiosService();

    Machine* machine_ = nullptr;
    std::deque<uint8_t> queue_;
    uint8_t output_ = 0;
    bool full_ = false;          // a byte waits in the output buffer
    bool inService_ = false;     // IRQ 1 raised and not yet ended
    bool scheduled_ = false;
    uint8_t control_ = 0;
    std::vector<uint8_t> passedOn_;
};

KeyboardController& TheKeyboardController();

// The bytes a keyboard sends for a key (set 1).
std::vector<uint8_t> ScanBytes(uint16_t key, bool press);

// The sdl backend's keys: a host key (an SDL scan code) as its set-1 key,
// 0 for keys the PC keyboard does not have; and a host key event passed to
// the keyboard (false when the key is none of the PC's).
uint16_t HostKeyToScanCode(int hostScancode);
bool HostKeyEvent(int hostScancode, bool down);

}  // namespace platform
