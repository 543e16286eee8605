// The game port at 201h, with what may be plugged into it: an analogue
// joystick (four axes, four buttons) or a digital pad whose buttons come out
// serially on two button lines.
//
// A write to the port fires the four axis one-shots: axis bit n reads 1
// until a time that grows with the axis position (24 to 1124 microseconds)
// has passed. Button bits 4-7 read 0 while a button is down. The pad, fired
// the same way, clocks out its 14 button bits on bit 4 and gives each on
// bit 5 (0 for a button down) after the clock's falling edge.
//
// Time on the port is counted in bus accesses of a microsecond each: every
// access spends that much of the virtual clock, and with the host clock the
// port's own clock still moves on by it, so a read loop sees the same counts
// however fast the host runs it.
#pragma once
#include <cstdint>

#include "H/pcio.h"
#include "platform/machine.h"

namespace platform {

using joyport::kAxes;

class GamePort : public PortDevice {
public:
    static constexpr uint16_t kPort = 0x201;
    static constexpr Nanos kShortestOneShot = 24000;
    static constexpr Nanos kOneShotSpan = 1100000;   // from the lowest position to the highest
    static constexpr Nanos kPadPhase = 10000;        // half a period of the pad's clock
    static constexpr int kStickButtons = 4;
    static constexpr int kPadButtons = 14;
    static constexpr int32_t kLowest = -32768;       // axis positions
    static constexpr int32_t kHighest = 32767;

    enum class Device { None, Stick, Pad };

    // Back to power-on on `machine`: the port attached, nothing plugged in.
    void PowerOn(Machine& machine);
    void Plug(Device device);
    Device Plugged() const { return device_; }

    // The joystick: an axis position (0 stick A x, 1 stick A y, 2 stick B x,
    // 3 stick B y) and a button (1-4). Either plugs a joystick in.
    void SetAxis(int axis, int32_t position);
    void SetStickButton(int button, bool down);
    // The pad: a button (1-14, in the order the pad sends them); plugs a pad in.
    void SetPadButton(int button, bool down);
    // The same at a time of the virtual clock (scripted input).
    void SetAxisAt(Nanos when, int axis, int32_t position);
    void SetStickButtonAt(Nanos when, int button, bool down);
    void SetPadButtonAt(Nanos when, int button, bool down);

    // How long an axis one-shot lasts at a position.
    static Nanos OneShot(int32_t position);

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;

private:
    Nanos Access();
    uint8_t StickBits(Nanos now) const;
    uint8_t PadBits(Nanos now) const;

    Machine* machine_ = nullptr;
    Device device_ = Device::None;
    Nanos clock_ = 0;            // the port's time: at least one access per access
    Nanos fired_ = -1;           // when the port was last written; -1 never
    int32_t axes_[kAxes] = {};
    uint8_t stickButtons_ = 0;   // bit n: button n + 1 down
    uint16_t padButtons_ = 0;    // bit n: pad button n + 1 down
};

GamePort& TheGamePort();

}  // namespace platform
