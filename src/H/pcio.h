// The PC's interfaces by number, as the callers (the engine and the driver
// libraries) and the stand-in machine that answers them both name them:
// ports and registers, interrupt vectors, BIOS and driver functions, and
// the BIOS data area. Freestanding: the libraries include it too.
#pragma once
#include <stdint.h>

// The keyboard controller and the interrupt controller's command port.
namespace kbc {
inline constexpr uint8_t kVector = 0x09;          // IRQ 1
inline constexpr uint16_t kDataPort = 0x60;
inline constexpr uint16_t kControlPort = 0x61;
inline constexpr uint16_t kPicCommandPort = 0x20;
inline constexpr uint8_t kEndOfInterrupt = 0x20;
inline constexpr uint8_t kAcknowledge = 0x80;     // bit 7 of port 61h
}  // namespace kbc

// The game port.
namespace joyport {
inline constexpr int kAxes = 4;
}  // namespace joyport

// The mouse driver's INT 33h services.
namespace mousefn {
inline constexpr uint8_t kVector = 0x33;
inline constexpr uint16_t kReset = 0x0000;
inline constexpr uint16_t kButtonsAndPosition = 0x0003;
inline constexpr uint16_t kMotion = 0x000B;
inline constexpr uint16_t kInstalled = 0xFFFF;    // the reset's answer in AX
}  // namespace mousefn

// The CD-ROM extensions' services on the multiplex interrupt.
namespace cdext {
inline constexpr uint8_t kMultiplex = 0x2F;
inline constexpr uint16_t kIsCdDrive = 0x150B;
inline constexpr uint16_t kCdSignature = 0xADAD;  // 150Bh's answer in BX
}  // namespace cdext

// The video card: the video BIOS and its VBE functions, and the VGA's ports
// and registers.
namespace vga {
inline constexpr uint8_t kVideoBios = 0x10;
inline constexpr uint16_t kVbeOk = 0x004F;
inline constexpr uint16_t kVbeSetMode = 0x4F02;
inline constexpr uint16_t kLinearBit = 0x4000;    // of a VBE mode number
inline constexpr uint16_t kSeqIndex = 0x3C4, kSeqData = 0x3C5;
inline constexpr uint16_t kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
inline constexpr uint16_t kGcIndex = 0x3CE, kGcData = 0x3CF;
inline constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
inline constexpr uint16_t kInputStatus = 0x3DA;
inline constexpr uint8_t kMapMask = 0x02, kMemoryMode = 0x04;   // sequencer registers
inline constexpr uint8_t kReadMap = 0x04;                       // a graphics register
inline constexpr uint8_t kStartHigh = 0x0C, kStartLow = 0x0D;   // CRTC registers
}  // namespace vga

// The BIOS data area (linear addresses).
namespace bda {
inline constexpr uint32_t kInterAppArea = 0x4F0;
}  // namespace bda
