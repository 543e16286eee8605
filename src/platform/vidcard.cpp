// The video card.
#include "platform/vidcard.h"

#include <algorithm>
#include <cstring>

#include "H/pcio.h"

namespace platform {
namespace {

using vga::kVideoBios;
using vga::kVbeOk;
// AL 4Fh says the function is supported; AH 01h says the call failed.
constexpr uint16_t kVbeFailed = 0x014F;
constexpr uint16_t kVbeNotNow = 0x024F;   // not possible in this mode or with these values
using vga::kLinearBit;
// Bit 15 of the mode number in BX. When set, a mode change leaves the card's memory as it is; for
// a BIOS mode it is moved onto bit 7.
constexpr uint16_t kKeepMemoryBit = 0x8000;
// The memory_ vector is this much longer than the configured memory and is attached with it, while
// ScanVesa still shows bytes past memoryBytes as black.
constexpr uint32_t kSlack = 256 * 1024;   // open memory after the card's own
// planes_ holds four bytes for every window byte, one per plane, and snapshot_ holds one copy of
// the window.
constexpr uint32_t kWindow = VideoCard::kWindowBytes;

// Ports.
constexpr uint16_t kFirstPort = 0x3C0;
// The card answers ports 3C0h through 3DFh.
constexpr uint16_t kPortCount = 0x20;
constexpr uint16_t kMiscWrite = 0x3C2;
using vga::kSeqData;
using vga::kSeqIndex;
constexpr uint16_t kDacReadIndex = 0x3C7;
using vga::kDacData;
using vga::kDacWriteIndex;
constexpr uint16_t kMiscRead = 0x3CC;
using vga::kCrtcData;
using vga::kCrtcIndex;
using vga::kGcData;
using vga::kGcIndex;
using vga::kInputStatus;
constexpr uint8_t kRetraceBits = 0x09;    // vertical retrace, display disabled

using vga::kMapMask;
using vga::kMemoryMode;
using vga::kReadMap;
// Bit 3 of the sequencer's memory mode register; Out8 turns mode 13h planar when it is cleared.
constexpr uint8_t kChain4 = 0x08;
using vga::kStartHigh;
using vga::kStartLow;

// The CRTC of mode 13h: 320 x 200, each row scanned twice.
constexpr uint8_t kMode13Crtc[0x19] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                       0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                       0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
// The sixteen colours of the BIOS palette, 6 bits per component.
constexpr uint8_t kBiosColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
constexpr char kOemString[] = "Stand-in VGA with VBE";

// Little-endian stores, the layout of the real-mode structures the BIOS fills.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
// Splits a linear address below 1 MB into a far pointer, with the low nibble as offset and the
// rest as segment: linear C0010h gives offset 0000h, segment C001h.
void PutFar(uint8_t* p, uint32_t linear) {  // offset, then segment
    Put16(p, linear & 0xF);
    Put16(p + 2, linear >> 4);
}
// Widens a 6-bit DAC component to 8 bits by copying its top bits into the low two: 63 becomes
// 252|3 = 255, and 42 becomes 168|2 = 170.
uint8_t Expand6(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

}  // namespace

// Each entry is mode number, width, height and bits per pixel; Reset writes whatever list config_
// holds to kRomModeList, in this order.
std::vector<VesaMode> VideoConfig::DefaultModes() {
    return {
        {0x100, 640, 400, 8},    {0x101, 640, 480, 8},    {0x103, 800, 600, 8},
        {0x105, 1024, 768, 8},   {0x107, 1280, 1024, 8},  {0x150, 320, 200, 8},
        {0x151, 320, 240, 8},    {0x10D, 320, 200, 15},   {0x152, 320, 240, 15},
        {0x110, 640, 480, 15},   {0x113, 800, 600, 15},   {0x116, 1024, 768, 15},
        {0x10F, 320, 200, 24},   {0x153, 320, 240, 24},   {0x112, 640, 480, 24},
        {0x115, 800, 600, 24},   {0x118, 1024, 768, 24},
    };
}

// --- Power and configuration ---------------------------------------------------

void VideoCard::PowerOn(Machine& machine) {
    // The machine has to be known before Reset, which attaches ports, the BIOS service and memory
    // to it; the configuration goes back to its defaults.
    machine_ = &machine;
    config_ = VideoConfig{};
    Reset();
}

// Replacing the configuration resets the card, so the new memory size and mode list take effect
// and the screen starts cleared.
void VideoCard::Configure(const VideoConfig& config) {
    config_ = config;
    Reset();
}

void VideoCard::Reset() {
    // memory_ is reallocated to the configured size plus slack, which may move its buffer; the
    // planes and snapshot are cleared along with it.
    memory_.assign(config_.memoryBytes + kSlack, 0);
    planes_.assign(4 * kWindow, 0);
    snapshot_.assign(kWindow, 0);
    kind_ = Kind::Text;
    biosMode_ = 0x03;
    vesa_ = nullptr;
    linear_ = false;
    scanLine_ = 0;
    start_ = 0;
    bank_ = 0;
    windowMoves_ = 0;
    view_ = 0;
    dacWrite_ = dacRead_ = dacStep_ = 0;
    seqIndex_ = gcIndex_ = crtcIndex_ = 0;
    std::memset(seq_, 0, sizeof seq_);
    std::memset(gc_, 0, sizeof gc_);
    std::memset(crtc_, 0, sizeof crtc_);
    misc_ = 0x67;
    DefaultPalette();
    // Drops the last scanned picture; in text mode ScanOut returns this empty image.
    image_ = Image{};

    Machine& m = *machine_;
    m.AttachPorts(kFirstPort, kPortCount, this);
    m.SetBiosService(kVideoBios, [this](RealModeRegs& r) { Bios(r); });
    // Attached after the assign above, so the machine sees memory_'s current buffer and size.
    m.AttachPhysical(kFrameBuffer, static_cast<uint32_t>(memory_.size()), memory_.data());
    // The OEM string and the mode list live at fixed ROM addresses in the machine's memory, where
    // VbeInfo's far pointers send the caller.
    std::memcpy(m.Linear(kRomOemString), kOemString, sizeof kOemString);
    uint8_t* list = m.Linear(kRomModeList);
    for (const VesaMode& mode : config_.modes) {
        Put16(list, mode.number);
        list += 2;
    }
    // 0xFFFF ends the mode list, as VBE's list is terminated.
    Put16(list, 0xFFFF);
    refreshTimer_ = 0;
    lastStatus_ = 0;
    statusRetrace_ = false;
    // A display attached before the reset is kept, and its refresh timer is started afresh from
    // the current time.
    if (display_ != nullptr) AttachDisplay(display_);
}

void VideoCard::AttachDisplay(Display* display) {
    // Any earlier refresh timer is removed first, so at most one runs; a null display leaves none.
    if (refreshTimer_ != 0) machine_->RemoveTimer(refreshTimer_);
    refreshTimer_ = 0;
    display_ = display;
    nextRefresh_ = machine_->Now() + kHostRefresh;
    if (display_ != nullptr)
        refreshTimer_ = machine_->AddTimer(machine_->Now() + kHostRefresh, kHostRefresh, [this] { Refresh(); });
}

// The machine's clock is the host's, and the host's showing of a picture
// takes the time it takes: a picture that comes late is dropped, never the
// time. A picture is shown a refresh period after the last one began, and
// only once the program has had as much host time since the last one ended
// as that one took: a picture that takes the host longer than a period (a
// large mode on a busy host) leaves the program's loops that wait for the
// clock (a flight's world ticks, a driver's timing) at least half the
// host's time, where showing one at every period would leave them none.
void VideoCard::Refresh() {
    const Nanos began = machine_->Now();
    if (began < nextRefresh_) return;
    // Without graphics nothing is shown, but the schedule still moves on by one period.
    if (!Graphics()) {
        nextRefresh_ = began + kHostRefresh;
        return;
    }
    ScanOut();
    const Nanos ended = machine_->ClockNow();
    // For example, with period P, a picture that began at t and took 3P to show sets the next for
    // t + 6P, leaving the program 3P; a picture that took less than P gives t + P.
    nextRefresh_ = std::max(began + kHostRefresh, ended + (ended - began));
}

void VideoCard::DefaultPalette() {
    std::memset(dac_, 0, sizeof dac_);
    // Entries 0-15 get the BIOS colours and 16-31 a grey ramp from 0 to 63, while the rest stay
    // black; entry 23, for example, gets 7*63/15 = 29.
    for (int c = 0; c < 16; ++c) std::memcpy(dac_ + 3 * c, kBiosColours[c], 3);
    for (int g = 0; g < 16; ++g)  // a grey ramp after them
        dac_[3 * (16 + g)] = dac_[3 * (16 + g) + 1] = dac_[3 * (16 + g) + 2] =
            static_cast<uint8_t>(g * 63 / 15);
}

const VesaMode* VideoCard::FindMode(uint16_t number) const {
    for (const VesaMode& m : config_.modes)
        if (m.number == number) return &m;
    return nullptr;
}

uint32_t VideoCard::ModeScanLine(const VesaMode& m) const {
    // A zero scanLineBytes means the rows are packed, so a row is the width times the bytes per
    // pixel.
    return m.scanLineBytes != 0 ? m.scanLineBytes : static_cast<uint32_t>(m.width) * BytesPerPixel(m);
}

uint16_t VideoCard::CurrentMode() const {
    // A VESA mode reports its number with the linear bit when the linear frame buffer was chosen;
    // the other kinds report the BIOS mode.
    if (kind_ == Kind::Vesa) return static_cast<uint16_t>(vesa_->number | (linear_ ? kLinearBit : 0));
    return biosMode_;
}

// The caller's buffer at ES:DI as a linear address, ES times 16 plus the low 16 bits of EDI: ES
// 2000h with DI 0100h gives 20100h.
uint8_t* VideoCard::Es(const RealModeRegs& r) {
    return machine_->Linear((static_cast<uint32_t>(r.es) << 4) + (r.edi & 0xFFFF));
}

// --- The video BIOS ------------------------------------------------------------

void VideoCard::Bios(RealModeRegs& r) {
    // Only functions 00h, 0Fh and 4Fh act, and 4Fh only when VBE is configured; any other leaves
    // the registers as they are.
    switch (r.ah()) {
        case 0x00:
            SetVgaMode(r.al());
            break;
        case 0x0F:
            // AH gets the text columns (40 for the 320-wide VGA kinds, 80 otherwise) and AL the
            // BIOS mode; the mask below clears BH and keeps BL.
            r.setAx(static_cast<uint16_t>(((kind_ == Kind::Chained || kind_ == Kind::Planar ? 40 : 80) << 8) |
                                          biosMode_));
            r.setBx(static_cast<uint16_t>(r.bx() & 0x00FF));
            break;
        case 0x4F:
            if (config_.vesa) Vbe(r);
            break;
        default:
            break;
    }
}

void VideoCard::SetVgaMode(uint8_t mode) {
    if (Graphics()) ScanOut();  // the last picture stays with the host
    // Bit 7 of the mode number asks to keep the window's contents.
    bool keep = (mode & 0x80) != 0;
    biosMode_ = static_cast<uint8_t>(mode & 0x7F);
    vesa_ = nullptr;
    linear_ = false;
    std::memset(crtc_, 0, sizeof crtc_);
    std::memset(seq_, 0, sizeof seq_);
    std::memset(gc_, 0, sizeof gc_);
    DefaultPalette();
    // Mode 13h is the only graphics mode here; every other number falls back to text.
    if (biosMode_ != 0x13) {
        kind_ = Kind::Text;
        return;
    }
    kind_ = Kind::Chained;
    std::memcpy(crtc_, kMode13Crtc, sizeof kMode13Crtc);
    seq_[kMapMask] = 0x0F;
    seq_[kMemoryMode] = 0x0E;
    misc_ = 0x63;
    // Without the keep bit, only the chained window is cleared; planes_ and memory_ are left as
    // they are.
    if (!keep) std::memset(Window(), 0, kWindow);
    if (display_ != nullptr) ScanOut();  // the host shows the new mode at once
}

// --- VBE ---------------------------------------------------------------------

void VideoCard::Vbe(RealModeRegs& r) {
    switch (r.al()) {
        case 0x00: VbeInfo(r); break;
        case 0x01: VbeModeInfo(r); break;
        case 0x02: VbeSetMode(r); break;
        case 0x03:
            r.setBx(CurrentMode());
            r.setAx(kVbeOk);
            break;
        case 0x05: VbeWindow(r); break;
        case 0x06: VbeScanLine(r); break;
        case 0x07: VbeDisplayStart(r); break;
        default: r.setAx(kVbeFailed); break;
    }
}

void VideoCard::VbeInfo(RealModeRegs& r) {
    uint8_t* b = Es(r);
    // A caller that puts "VBE2" at the start of its buffer gets the 512-byte block; any other gets
    // 256 bytes, so the buffer must be at least that big.
    bool vbe2 = std::memcmp(b, "VBE2", 4) == 0;
    std::memset(b, 0, vbe2 ? 512 : 256);
    std::memcpy(b, "VESA", 4);
    Put16(b + 0x04, config_.vbeVersion);
    PutFar(b + 0x06, kRomOemString);
    PutFar(b + 0x0E, kRomModeList);
    // Total memory in 64 KB units: 2 MB gives 32.
    Put16(b + 0x12, config_.memoryBytes >> 16);
    r.setAx(kVbeOk);
}

void VideoCard::VbeModeInfo(RealModeRegs& r) {
    // Bits 14 and 15 of CX are flags and are dropped before the mode is looked up.
    const VesaMode* m = FindMode(r.cx() & 0x3FFF);
    if (m == nullptr) {
        r.setAx(kVbeFailed);
        return;
    }
    uint8_t* b = Es(r);
    std::memset(b, 0, 256);
    uint32_t pitch = ModeScanLine(*m);
    uint32_t screen = pitch * m->height;
    // A mode too big for the card's memory is still described, but without the supported
    // attribute.
    bool fits = screen <= config_.memoryBytes;
    bool lfb = m->linear && config_.vbeVersion >= 0x0200;
    // Attribute bits: 01h supported, 02h extended information, 08h colour, 10h graphics, and 80h
    // linear frame buffer (VBE 2.0 or later only).
    uint16_t attributes = static_cast<uint16_t>((fits ? 0x01 : 0) | (m->extendedInfo ? 0x02 : 0) |
                                                0x08 | 0x10 | (lfb ? 0x80 : 0));
    Put16(b + 0x00, attributes);
    b[0x02] = 0x07;  // window A: present, readable, writable
    Put16(b + 0x04, config_.granularityKB);
    Put16(b + 0x06, kWindow / 1024);
    Put16(b + 0x08, kWindowA >> 4);
    Put16(b + 0x10, pitch);
    if (m->extendedInfo) {
        Put16(b + 0x12, m->width);
        Put16(b + 0x14, m->height);
        b[0x16] = 8;
        b[0x17] = 16;
        b[0x18] = 1;
        b[0x19] = m->bits;
        b[0x1A] = 1;
        b[0x1B] = m->bits == 8 ? 4 : 6;  // packed pixel, direct colour
        // The number of image pages that fit beyond the first, capped at 255: with 1 MB and a
        // 307200-byte 640x480 8-bit screen, 1048576/307200 - 1 = 2.
        b[0x1D] = static_cast<uint8_t>(std::min<uint32_t>(fits && screen > 0 ? config_.memoryBytes / screen - 1 : 0, 255));
        b[0x1E] = 1;
        if (m->bits == 15) {
            // Red, green, blue and reserved fields, each as size then position: 15-bit is 5:5:5
            // with red at bit 10 and the top bit reserved.
            uint8_t masks[] = {5, 10, 5, 5, 5, 0, 1, 15};
            std::memcpy(b + 0x1F, masks, sizeof masks);
        } else if (m->bits == 24) {
            uint8_t masks[] = {8, 16, 8, 8, 8, 0, 0, 0};
            std::memcpy(b + 0x1F, masks, sizeof masks);
        }
    }
    if (lfb) {
        Put32(b + 0x28, kFrameBuffer);
        // Off-screen memory begins after the screen rounded up to a kilobyte. An 800x600 8-bit
        // screen of 480000 bytes gives 480256, and the memory after it is reported in KB.
        uint32_t offScreen = (screen + 1023) / 1024 * 1024;
        Put32(b + 0x2C, offScreen);
        Put16(b + 0x30, offScreen < config_.memoryBytes ? (config_.memoryBytes - offScreen) / 1024 : 0);
    }
    r.setAx(kVbeOk);
}

void VideoCard::VbeSetMode(RealModeRegs& r) {
    // Bits 14 and 15 are the linear and keep flags. A number below 100h is a BIOS mode, with the
    // keep flag moved to bit 7 for SetVgaMode.
    uint16_t number = static_cast<uint16_t>(r.bx() & 0x3FFF);
    if (number < 0x100) {
        SetVgaMode(static_cast<uint8_t>(number | ((r.bx() & kKeepMemoryBit) ? 0x80 : 0)));
        r.setAx(kVbeOk);
        return;
    }
    const VesaMode* m = FindMode(number);
    bool wantLinear = (r.bx() & kLinearBit) != 0;
    // Refused: an unknown mode, a screen larger than the card's memory, or a linear request for a
    // mode without linear access or under VBE below 2.0.
    if (m == nullptr || ModeScanLine(*m) * m->height > config_.memoryBytes ||
        (wantLinear && (!m->linear || config_.vbeVersion < 0x0200))) {
        r.setAx(kVbeFailed);
        return;
    }
    // The outgoing mode's picture is shown before any state changes.
    if (Graphics()) ScanOut();
    kind_ = Kind::Vesa;
    vesa_ = m;
    linear_ = wantLinear;
    scanLine_ = ModeScanLine(*m);
    start_ = 0;
    bank_ = 0;
    std::memset(crtc_, 0, sizeof crtc_);
    DefaultPalette();
    // Without the keep flag, all of memory_ is cleared, the slack included.
    if ((r.bx() & kKeepMemoryBit) == 0) std::fill(memory_.begin(), memory_.end(), 0);
    // Fills the window from bank 0 and takes the snapshot that Commit compares against.
    Load();
    if (display_ != nullptr) ScanOut();
    r.setAx(kVbeOk);
}

void VideoCard::VbeWindow(RealModeRegs& r) {
    // Only window A (BL 0) in a VESA mode is handled; BH 1 reads the bank into DX, and any other
    // BH sets it.
    if (kind_ != Kind::Vesa || r.bl() != 0) {  // window A only
        r.setAx(kVbeFailed);
        return;
    }
    if (r.bh() == 1) {
        r.setDx(bank_);
        r.setAx(kVbeOk);
        return;
    }
    // A bank that starts at or past the end of memory is refused: with 64 KB granularity and 1 MB,
    // banks 0-15 pass and 16 fails.
    if (static_cast<uint32_t>(r.dx()) * config_.granularityKB * 1024 >= config_.memoryBytes) {
        r.setAx(kVbeFailed);
        return;
    }
    // The old bank's edits are written back before the window is reloaded from the new one;
    // windowMoves_ counts the switches.
    Commit();
    bank_ = r.dx();
    ++windowMoves_;
    Load();
    r.setAx(kVbeOk);
}

void VideoCard::VbeScanLine(RealModeRegs& r) {
    if (kind_ != Kind::Vesa) {
        r.setAx(kVbeFailed);
        return;
    }
    uint32_t bpp = static_cast<uint32_t>(BytesPerPixel(*vesa_));
    // Lengths are kept to multiples of 4 bytes, or of 12 for 3-byte pixels, so the length in
    // pixels stays whole.
    uint32_t unit = bpp == 3 ? 12 : 4;
    uint32_t bytes = scanLine_;
    // BL 00h sets a length in pixels, 02h sets one in bytes and 03h asks for the largest; 01h and
    // any other value report the current one.
    switch (r.bl()) {
        case 0x00: bytes = r.cx() * bpp; break;
        case 0x02: bytes = r.cx(); break;
        case 0x03:
            // The largest length is the smaller of the configured maximum and the longest that
            // lets every row of the mode fit in memory, rounded down to the unit.
            bytes = std::min(config_.maxScanLineBytes, config_.memoryBytes / std::max<uint32_t>(vesa_->height, 1)) /
                    unit * unit;
            break;
        default: break;
    }
    // Rounded up to the unit: a request for 641 one-byte pixels becomes 644 bytes.
    bytes = (bytes + unit - 1) / unit * unit;
    // A zero length, one shorter than a row of pixels, one over the maximum, or one too long for
    // memory is refused as not possible.
    if (bytes == 0 || bytes < static_cast<uint32_t>(vesa_->width) * bpp || bytes > config_.maxScanLineBytes ||
        bytes * vesa_->height > config_.memoryBytes) {
        r.setAx(kVbeNotNow);
        return;
    }
    // Only the two set functions change the mode's scan line; 03h and reads only report.
    if (r.bl() == 0x00 || r.bl() == 0x02) scanLine_ = bytes;
    r.setBx(static_cast<uint16_t>(bytes));
    r.setCx(static_cast<uint16_t>(bytes / bpp));
    // DX gets how many such lines fit in memory, capped at 0xFFFF.
    r.setDx(static_cast<uint16_t>(std::min<uint32_t>(config_.memoryBytes / bytes, 0xFFFF)));
    r.setAx(kVbeOk);
}

void VideoCard::VbeDisplayStart(RealModeRegs& r) {
    if (kind_ != Kind::Vesa) {
        r.setAx(kVbeFailed);
        return;
    }
    uint32_t bpp = static_cast<uint32_t>(BytesPerPixel(*vesa_));
    if (scanLine_ == 0) {
        r.setAx(kVbeNotNow);
        return;
    }
    if (r.bl() == 0x01) {
        r.setBx(0);
        // Reports the start as a pixel in CX and a line in DX: a 640-byte scan line with start
        // 1290 at one byte per pixel gives CX 10, DX 2.
        r.setCx(static_cast<uint16_t>(start_ % scanLine_ / bpp));
        r.setDx(static_cast<uint16_t>(start_ / scanLine_));
        r.setAx(kVbeOk);
        return;
    }
    if (r.bl() != 0x00 && r.bl() != 0x80) {
        r.setAx(kVbeFailed);
        return;
    }
    // BL 80h waits for the next frame boundary, when the card is configured to, before the call's
    // cost is spent; 00h sets the start at once.
    if (r.bl() == 0x80 && config_.startWaitsForRetrace) {
        Nanos now = machine_->Now();
        machine_->WaitUntil(now - now % kFrame + kFrame);
    }
    machine_->Spend(config_.displayStartCost);
    // The start in bytes is line times scan line plus pixel times bytes per pixel. It is mirrored
    // into the CRTC in 4-byte units, bits 2-9 to the low register and bits 10-17 to the high one.
    start_ = r.dx() * scanLine_ + r.cx() * bpp;
    crtc_[kStartHigh] = static_cast<uint8_t>(start_ >> 10);
    crtc_[kStartLow] = static_cast<uint8_t>(start_ >> 2);
    r.setAx(kVbeOk);
}

uint32_t VideoCard::DisplayStart() const { return start_; }

// --- Ports -------------------------------------------------------------------

bool VideoCard::InRetrace() const { return machine_->Now() % kFrame < kRetrace; }

// The status port's retrace bit. On the host's clock the reads of a loop
// that waits for the retrace may lie further apart than a retrace lasts (a
// busy host, a picture being shown between two reads): a retrace that began
// since a read that saw none is seen by the next read, as a program polling
// the port on the real card never misses one.
bool VideoCard::StatusRetrace() {
    const Nanos now = machine_->Now();
    // began means the two reads fell in different frames; on the host's clock, a read that follows
    // one that saw no retrace reports a retrace if a new frame began.
    const bool began = now / kFrame != lastStatus_ / kFrame;
    const bool missed = machine_->Clock() == ClockKind::Host && !statusRetrace_ && began;
    lastStatus_ = now;
    statusRetrace_ = missed || InRetrace();
    return statusRetrace_;
}

uint8_t VideoCard::In8(uint16_t port) {
    switch (port) {
        case kInputStatus:
            // Every status read is charged the configured cost on the machine before the retrace
            // is checked.
            machine_->Spend(config_.statusReadCost);
            return StatusRetrace() ? kRetraceBits : 0;
        case kSeqIndex: return seqIndex_;
        case kSeqData: return seq_[seqIndex_ & 7];
        case kGcIndex: return gcIndex_;
        case kGcData: return gc_[gcIndex_ & 15];
        case kCrtcIndex: return crtcIndex_;
        case kCrtcData: return crtc_[crtcIndex_ & 0x3F];
        case kMiscRead: return misc_;
        case kDacWriteIndex: return dacWrite_;
        case kDacData: {
            // Three reads per entry, red first; after the third, the read index moves to the next
            // entry.
            uint8_t v = dac_[3 * dacRead_ + dacStep_];
            if (++dacStep_ == 3) {
                dacStep_ = 0;
                ++dacRead_;
            }
            return v;
        }
        // Unhandled ports in the card's range read as FFh.
        default: return 0xFF;
    }
}

void VideoCard::Out8(uint16_t port, uint8_t value) {
    switch (port) {
        case kMiscWrite: misc_ = value; break;
        case kSeqIndex: seqIndex_ = value; break;
        case kSeqData: {
            int index = seqIndex_ & 7;
            bool window = (index == kMapMask || index == kMemoryMode);
            // In planar mode, the window's edits go to the planes of the old map mask before the
            // mask or memory mode changes.
            if (window && kind_ == Kind::Planar) Commit();
            seq_[index] = value;
            if (!window) break;
            // Clearing chain-4 in mode 13h turns planar and setting it in planar mode goes back to
            // chained; any other such write in planar mode reloads the window for the new view
            // plane.
            if (kind_ == Kind::Chained && index == kMemoryMode && (value & kChain4) == 0) EnterPlanar();
            else if (kind_ == Kind::Planar && index == kMemoryMode && (value & kChain4) != 0) LeaveToChained();
            else if (kind_ == Kind::Planar) Load();
            break;
        }
        case kGcIndex: gcIndex_ = value; break;
        case kGcData:
            // A change of the read map in planar mode commits the edits first, then reloads the
            // window from the newly selected plane.
            if (kind_ == Kind::Planar && (gcIndex_ & 15) == kReadMap) Commit();
            gc_[gcIndex_ & 15] = value;
            if (kind_ == Kind::Planar && (gcIndex_ & 15) == kReadMap) Load();
            break;
        case kCrtcIndex: crtcIndex_ = value; break;
        case kCrtcData:
            crtc_[crtcIndex_ & 0x3F] = value;
            // In a VESA mode, writing either start register moves the display start.
            if (kind_ == Kind::Vesa && ((crtcIndex_ & 0x3F) == kStartHigh || (crtcIndex_ & 0x3F) == kStartLow))
                SetStartFromCrtc();
            break;
        case kDacReadIndex:
            dacRead_ = value;
            dacStep_ = 0;
            break;
        case kDacWriteIndex:
            dacWrite_ = value;
            dacStep_ = 0;
            break;
        case kDacData:
            // Written components keep only their low 6 bits.
            dac_[3 * dacWrite_ + dacStep_] = value & 0x3F;
            if (++dacStep_ == 3) {
                dacStep_ = 0;
                ++dacWrite_;
            }
            break;
        default: break;
    }
}

void VideoCard::SetStartFromCrtc() {
    // Keeps the 4-byte units of start_ above the low 16 bits and replaces those 16 with the two
    // registers: start_ 40000h with high 01h and low 00h becomes 40400h.
    uint32_t units = (start_ >> 2 & ~0xFFFFu) | (static_cast<uint32_t>(crtc_[kStartHigh]) << 8) | crtc_[kStartLow];
    start_ = units << 2;
}

// --- The A0000h window -------------------------------------------------------

int VideoCard::ViewPlane() const {
    // The window shows the one plane the map mask enables; with none or several enabled it shows
    // the read map's plane, so mask 04h shows plane 2 and mask 0Fh the read map's.
    uint8_t mask = seq_[kMapMask] & 0x0F;
    for (int p = 0; p < 4; ++p)
        if (mask == (1 << p)) return p;
    return gc_[kReadMap] & 3;
}

// Writes through what the program changed in the window since it was loaded.
void VideoCard::Commit() {
    const uint8_t* w = Window();
    if (kind_ == Kind::Vesa) {
        uint32_t base = static_cast<uint32_t>(bank_) * config_.granularityKB * 1024;
        // Only bytes that differ from the snapshot are written, so the bank's other bytes in
        // memory_ stay as they are; bytes past memory_'s end are dropped.
        for (uint32_t i = 0; i < kWindow && base + i < memory_.size(); ++i)
            if (w[i] != snapshot_[i]) memory_[base + i] = w[i];
    } else if (kind_ == Kind::Planar) {
        uint8_t mask = seq_[kMapMask] & 0x0F;
        // A changed byte goes to every plane the map mask enables at commit time: mask 05h writes
        // planes 0 and 2.
        for (uint32_t i = 0; i < kWindow; ++i) {
            if (w[i] == snapshot_[i]) continue;
            for (int p = 0; p < 4; ++p)
                if (mask & (1 << p)) planes_[i * 4 + p] = w[i];
        }
    }
}

// Loads the window with what the program is to see: its bank, or its plane.
void VideoCard::Load() {
    uint8_t* w = Window();
    if (kind_ == Kind::Vesa) {
        uint32_t base = static_cast<uint32_t>(bank_) * config_.granularityKB * 1024;
        // Window bytes past the end of memory_ load as zero.
        for (uint32_t i = 0; i < kWindow; ++i) w[i] = base + i < memory_.size() ? memory_[base + i] : 0;
    } else if (kind_ == Kind::Planar) {
        view_ = ViewPlane();
        for (uint32_t i = 0; i < kWindow; ++i) w[i] = planes_[i * 4 + view_];
    } else {
        // The chained and text kinds use the window directly, so no snapshot is taken.
        return;
    }
    // The snapshot lets the next Commit tell the program's edits from what was loaded.
    std::memcpy(snapshot_.data(), w, kWindow);
}

void VideoCard::SyncWindow() {
    Commit();
    Load();
}

// Chain-4 off: each address of the chained window is plane (address & 3)
// at offset (address >> 2), as the planes are stored.
void VideoCard::EnterPlanar() {
    // Window address a lands at planes_[a], which is plane a&3 at offset a>>2; the planes beyond
    // the first window's worth are cleared.
    std::memcpy(planes_.data(), Window(), kWindow);
    std::fill(planes_.begin() + kWindow, planes_.end(), 0);
    kind_ = Kind::Planar;
    Load();
}

void VideoCard::LeaveToChained() {
    // The inverse of EnterPlanar. Out8 has already committed the window's edits to the planes, and
    // planes_ itself is left as it is.
    std::memcpy(Window(), planes_.data(), kWindow);
    kind_ = Kind::Chained;
}

uint8_t VideoCard::Plane(int plane, uint32_t offset) {
    // The window's edits are folded in first so the read sees them; the offset wraps at 64 KB.
    if (kind_ == Kind::Planar) SyncWindow();
    return planes_[(offset & 0xFFFF) * 4 + (plane & 3)];
}

// --- Scan-out ----------------------------------------------------------------

uint32_t VideoCard::DacRgb(uint8_t index) const {
    const uint8_t* c = dac_ + 3 * index;
    // Packs the entry as 0xRRGGBB, each 6-bit component widened to 8 bits.
    return (static_cast<uint32_t>(Expand6(c[0])) << 16) | (Expand6(c[1]) << 8) | Expand6(c[2]);
}

const Image& VideoCard::ScanOut() {
    switch (kind_) {
        // Text is not drawn: the last image is returned and nothing is shown.
        case Kind::Text: return image_;
        case Kind::Chained: ScanChained(); break;
        // The planar and VESA kinds commit the window's edits before their stores are scanned.
        case Kind::Planar: SyncWindow(); ScanPlanar(); break;
        case Kind::Vesa: SyncWindow(); ScanVesa(); break;
    }
    if (display_ != nullptr) display_->Show(image_);
    return image_;
}

namespace {
// Rows shown by the CRTC: the vertical display end over the scan lines per row.
int VgaRows(const uint8_t* crtc) {
    // The vertical display end takes bit 8 from overflow bit 1 and bit 9 from overflow bit 6; an
    // end of 399 with two scan lines a row gives 200 rows.
    int end = crtc[0x12] | ((crtc[0x07] & 0x02) << 7) | ((crtc[0x07] & 0x40) << 3);
    return (end + 1) / ((crtc[0x09] & 0x1F) + 1);
}
void PutRgb(uint8_t* p, uint32_t rgb) {
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
}
}  // namespace

void VideoCard::ScanChained() {
    int rows = VgaRows(crtc_);
    image_.Resize(320, rows);
    const uint8_t* w = Window();
    // In chained mode the start registers count 4-byte units, and reads wrap at 64 KB: a start of
    // 0050h moves the picture by 320 bytes, one row.
    uint32_t start = ((static_cast<uint32_t>(crtc_[kStartHigh]) << 8) | crtc_[kStartLow]) * 4;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 320; ++x)
            PutRgb(image_.At(x, y), DacRgb(w[(start + y * 320 + x) & 0xFFFF]));
}

void VideoCard::ScanPlanar() {
    int rows = VgaRows(crtc_);
    // The width comes from the horizontal display end at 4 pixels per character clock, and the row
    // length from the offset register in 2-byte units of each plane.
    int width = (crtc_[0x01] + 1) * 4;
    uint32_t rowBytes = crtc_[0x13] * 2u;
    image_.Resize(width, rows);
    uint32_t start = (static_cast<uint32_t>(crtc_[kStartHigh]) << 8) | crtc_[kStartLow];
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t offset = (start + y * rowBytes + x / 4) & 0xFFFF;
            // Pixel x of a row is plane x&3 at offset x/4 past the row's start.
            PutRgb(image_.At(x, y), DacRgb(planes_[offset * 4 + (x & 3)]));
        }
}

void VideoCard::ScanVesa() {
    int w = vesa_->width, h = vesa_->height, bpp = BytesPerPixel(*vesa_);
    image_.Resize(w, h);
    for (int y = 0; y < h; ++y) {
        // Rows begin at start_ and step by the scan line, so moving the start or lengthening the
        // line scrolls within memory_.
        size_t row = start_ + static_cast<size_t>(y) * scanLine_;
        for (int x = 0; x < w; ++x) {
            size_t at = row + static_cast<size_t>(x) * bpp;
            if (at + bpp > config_.memoryBytes) continue;  // past the card's memory: black
            const uint8_t* p = memory_.data() + at;
            uint32_t rgb = 0;
            if (vesa_->bits == 8) {
                rgb = DacRgb(p[0]);
            } else if (vesa_->bits == 15) {
                // 15-bit pixels are little-endian 5:5:5 with red highest, and each field is
                // widened to 8 bits, so 31 becomes 255.
                uint32_t v = p[0] | (p[1] << 8);
                auto c = [v](int shift) {
                    uint32_t f = (v >> shift) & 0x1F;
                    return (f << 3) | (f >> 2);
                };
                rgb = (c(10) << 16) | (c(5) << 8) | c(0);
            } else {
                // 24-bit pixels are stored blue, green, red.
                rgb = (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
            }
            PutRgb(image_.At(x, y), rgb);
        }
    }
}

VideoCard& TheVideoCard() {
    // One card for the process, made on first use.
    static VideoCard card;
    return card;
}

}  // namespace platform
