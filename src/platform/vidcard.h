// The video card: a VGA with VESA BIOS extensions, written from what the
// screen set-up and the screen driver libraries expect of it.
//
// - Video BIOS (INT 10h): 00h set mode (03h text, 13h 320 x 200 in 256
//   colours), 0Fh current mode, VBE 4F00h-4F07h over a list of modes in 8, 15
//   and 24 bits; video memory of configurable size, seen through a 64 KB
//   window at A0000h (banked) and as a linear frame buffer at a physical
//   address that DPMI 0800h maps.
// - VGA registers: DAC (3C7h-3C9h), sequencer (3C4h/3C5h, map mask and
//   chain-4), graphics controller (3CEh/3CFh, read map select), CRTC
//   (3D4h/3D5h, start address, vertical display end), input status (3DAh,
//   vertical retrace at 70 Hz of the machine's clock; every read of it costs
//   time, as a busy wait does).
// - Scan-out: the visible page through the palette into an RGB image.
//
// The program writes the A0000h window directly in conventional memory, so
// the card keeps that window in step with its own memory: when the bank,
// the map mask or the read map changes, and before a scan-out, the bytes of
// the window that the program changed are written through (to the bank, or
// to the planes of the map mask), and the window is loaded with what the
// program is to see next. A write through a mask of several planes reaches
// the other planes only where it changed the byte of the plane the window
// shows; the libraries write one plane at a time.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/machine.h"

namespace platform {

struct VesaMode {
    uint16_t number;
    uint16_t width;
    uint16_t height;
    uint8_t bits;              // 8, 15 or 24
    bool linear = true;        // offers a linear frame buffer (VBE 2.0)
    bool extendedInfo = true;  // 4F01h reports resolution and depth
    uint16_t scanLineBytes = 0;  // 0: width x bytes per pixel, else padded rows
};

struct VideoConfig {
    bool vesa = true;                    // a VESA BIOS answers 4F00h
    uint16_t vbeVersion = 0x0200;
    uint32_t memoryBytes = 4u << 20;
    std::vector<VesaMode> modes = DefaultModes();
    uint16_t granularityKB = 64;         // window A: 64 KB at A000h
    uint32_t maxScanLineBytes = 8192;    // 4F06h refuses longer scan lines
    Nanos displayStartCost = 20000;      // one 4F07h call
    bool startWaitsForRetrace = true;    // 4F07h sub-function 80h waits for it
    Nanos statusReadCost = 1000;         // one read of 3DAh

    static std::vector<VesaMode> DefaultModes();
};

class VideoCard : public PortDevice {
public:
    static constexpr uint32_t kFrameBuffer = 0xE0000000;   // physical address
    static constexpr uint32_t kWindowA = 0xA0000;
    static constexpr uint32_t kWindowBytes = 0x10000;
    static constexpr uint32_t kRomModeList = 0xC0100;      // in the video BIOS
    static constexpr uint32_t kRomOemString = 0xC0080;
    static constexpr Nanos kFrame = kSecond / 70;
    static constexpr Nanos kRetrace = 64000;               // two scan lines
    static constexpr Nanos kHostRefresh = kSecond / 60;    // the sdl window

    // Back to power-on with the default configuration: text mode 03h.
    void PowerOn(Machine& machine);
    // Replaces the configuration and powers the card on again.
    void Configure(const VideoConfig& config);
    const VideoConfig& Config() const { return config_; }
    // The host window that is shown the image 60 times a second; null for none.
    void AttachDisplay(Display* display);

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;

    // Scans the visible page out into the image and shows it. In text mode
    // the image stays the last graphics image shown.
    const Image& ScanOut();
    const Image& LastImage() const { return image_; }

    // What a test looks at.
    bool Graphics() const { return kind_ != Kind::Text; }
    uint16_t CurrentMode() const;            // BIOS mode or VESA mode number
    const uint8_t* Dac() const { return dac_; }  // 256 x (red, green, blue), 6 bits each
    uint32_t DacRgb(uint8_t index) const;        // the colour an index shows as, 0xRRGGBB
    uint32_t DisplayStart() const;           // in bytes of video memory (VESA modes)
    uint32_t ScanLineBytes() const { return scanLine_; }
    uint8_t* Memory() { return memory_.data(); }
    uint8_t Plane(int plane, uint32_t offset);   // unchained memory
    uint16_t WindowPosition() const { return bank_; }
    int WindowMoves() const { return windowMoves_; }
    uint8_t Crtc(int index) const { return crtc_[index & 0x3F]; }
    bool InRetrace() const;
    bool StatusRetrace();

private:
    enum class Kind { Text, Chained, Planar, Vesa };

    void Bios(RealModeRegs& r);
    void Vbe(RealModeRegs& r);
    void VbeInfo(RealModeRegs& r);
    void VbeModeInfo(RealModeRegs& r);
    void VbeSetMode(RealModeRegs& r);
    void VbeWindow(RealModeRegs& r);
    void VbeScanLine(RealModeRegs& r);
    void VbeDisplayStart(RealModeRegs& r);
    void SetVgaMode(uint8_t mode);
    void Reset();
    const VesaMode* FindMode(uint16_t number) const;
    int BytesPerPixel(const VesaMode& m) const { return (m.bits + 7) / 8; }
    uint32_t ModeScanLine(const VesaMode& m) const;
    uint8_t* Window() { return machine_->Linear(kWindowA); }
    uint8_t* Es(const RealModeRegs& r);

    // Keeping the A0000h window in step.
    void SyncWindow();
    void Commit();
    void Load();
    int ViewPlane() const;
    void EnterPlanar();
    void LeaveToChained();

    void SetStartFromCrtc();
    void DefaultPalette();
    void ScanChained();
    void ScanPlanar();
    void ScanVesa();
    void Refresh();

    Machine* machine_ = nullptr;
    VideoConfig config_;
    Display* display_ = nullptr;
    int refreshTimer_ = 0;
    Nanos nextRefresh_ = 0;   // the clock before which the host is shown no picture
    Nanos lastStatus_ = 0;    // the clock at the last read of the input status
    bool statusRetrace_ = false;   // what that read said
    Image image_;

    Kind kind_ = Kind::Text;
    uint8_t biosMode_ = 0x03;
    const VesaMode* vesa_ = nullptr;
    bool linear_ = false;
    uint32_t scanLine_ = 0;
    uint32_t start_ = 0;        // display start in bytes (VESA)
    uint16_t bank_ = 0;
    int windowMoves_ = 0;
    HostVector<uint8_t> memory_;
    HostVector<uint8_t> planes_;       // four planes of 64 KB, plane-interleaved
    HostVector<uint8_t> snapshot_;     // the window as the card last loaded it
    int view_ = 0;                     // the plane the window shows

    uint8_t dac_[768] = {};
    uint8_t dacWrite_ = 0, dacRead_ = 0, dacStep_ = 0;
    uint8_t seqIndex_ = 0, seq_[8] = {};
    uint8_t gcIndex_ = 0, gc_[16] = {};
    uint8_t crtcIndex_ = 0, crtc_[64] = {};
    uint8_t misc_ = 0;
};

// The machine's one video card.
VideoCard& TheVideoCard();

}  // namespace platform
