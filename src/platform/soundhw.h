// The machine's sound hardware: a digital sound card (a port, an IRQ, an
// 8-bit and a 16-bit DMA channel), a MIDI port, and an FM synthesiser's
// timer chip at 388h/389h. Each may be present or absent, as tests set. The
// sound kit installs a driver for a card only at the card's settings; the
// FM chip answers the install program's timer test.
#pragma once
#include <cstdint>

#include "platform/machine.h"
#include "platform/soundkit.h"

namespace platform {

struct DigitalCard {
    bool present = true;
    int16_t port = 0x220;
    int16_t irq = 5;
    int16_t dma8 = 1;
    int16_t dma16 = 5;
};

struct MidiPort {
    bool present = true;
    int16_t port = 0x330;
};

// The card a driver file drives (the byte at 22 of its header).
enum class DriverCard : uint8_t { None = 0, Digital = 1, Midi = 2 };

// The FM chip's two ports: the status (read) and register index (write) at
// 388h, the register data at 389h. Timer 1 counts 80-microsecond steps from
// register 2 up to 256; register 4 starts, masks and resets the timers.
class FmChip : public PortDevice {
public:
    static constexpr uint16_t kStatusPort = 0x388;
    static constexpr uint16_t kDataPort = 0x389;
    static constexpr Nanos kTimer1Step = 80000;
    static constexpr Nanos kTimer2Step = 320000;

    void PowerOn(Machine& machine);
    void SetPresent(bool present);
    bool Present() const { return present_; }
    // The low bits of the status when no timer has run out (06h or 00h).
    void SetRestingStatus(uint8_t bits) { resting_ = bits; }

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;

private:
    uint8_t Status();

    Machine* machine_ = nullptr;
    bool present_ = true;
    uint8_t resting_ = 0x06;
    uint8_t index_ = 0;
    uint8_t registers_[256] = {};
    uint8_t flags_ = 0;           // 40h timer 1 ran out, 20h timer 2, 80h either
    Nanos timerStart_[2] = {-1, -1};
};

class SoundCards {
public:
    // Back to power-on: both cards present at their defaults, the FM chip present.
    void PowerOn(Machine& machine);
    DigitalCard digital;
    MidiPort midi;
    FmChip fm;

    // Whether the card a driver drives answers at these settings: the port
    // must be the card's, and every other field given (not -1) too.
    bool Answers(DriverCard card, const AilIoSettings& io) const;
};

SoundCards& TheSoundCards();

}  // namespace platform
