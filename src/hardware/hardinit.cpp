// Screen hardware set-up: VESA mode probing and matching, VGA matching, the
// screen library's file, opening, changing and closing modes, the page base,
// and the DOS-memory helpers.
//
// The video BIOS is always called as a real-mode interrupt with its data
// block in the screen record's DOS transfer buffer and the real-mode stack
// at the top of that buffer.
#include "hardware/hardinit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "H/bytes.h"
#include "H/codelib.h"
#include "H/pcio.h"
#include "files/wcaches.h"
#include "general/doserror.h"
#include "general/getset.h"
#include "hardware/hardpub.h"
#include "platform/machine.h"
#include "platform/regs.h"

namespace {

// Location string passed with every fatal report raised from this file.
constexpr char kWhere[] = "C:hardware\\hardinit.cpp";

using vga::kVideoBios;
// BIOS function 0Fh, which returns the current video mode in AL.
constexpr uint16_t kCurrentMode = 0x0F00;
// VBE functions 00h (controller information), 01h (information on one mode) and 03h (current mode
// number in BX).
constexpr uint16_t kVbeInfo = 0x4F00, kVbeModeInfo = 0x4F01, kVbeCurrentMode = 0x4F03;
using vga::kVbeSetMode;
using vga::kVbeOk;
using platform::kStackTop;
// Word that ends the mode list the VBE BIOS points to.
constexpr uint16_t kListEnd = 0xFFFF;
constexpr int kBiosModes = 100;          // the local copy of the BIOS's mode list
using vga::kLinearBit;
// Stored in RestoreBx when the mode at start-up was not a VESA one, so the current-mode query is
// not repeated.
constexpr uint16_t kNoVesaMode = 0xFFFF;
// Mode numbers below this are plain VGA modes.
constexpr uint16_t kFirstVesaMode = 0x100;

// Mode attributes.
constexpr uint16_t kSupported = 0x01, kExtended = 0x02, kGraphics = 0x10, kLinear = 0x80;
// LinearMask chooses between these. The VBE 1 mask clears kLinear, so a linear frame buffer is
// never used with it.
constexpr uint16_t kMaskVbe2 = 0xFF, kMaskVbe1 = 0x1F;

// Resolutions of the standard mode numbers, for modes without extended information.
struct StandardMode {
    uint16_t number, width, height;
};
// Used only when a mode lacks kExtended. A mode missing from this table gets kUnknownSize for both
// sides.
constexpr StandardMode kStandardModes[] = {
    {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024}};
constexpr uint16_t kUnknownSize = 65535;

constexpr int32_t kVgaWidth = 320;
constexpr int32_t kChunkyRows = 200;      // mode 13h shows 200 rows

using bytes::Get16;
using bytes::Get32;

// Gives the real-mode segment of a pointer into conventional memory: its offset from the start of
// that memory, divided by 16. An offset of 0x9A000 gives segment 0x9A00. VideoBios sets DI to
// zero, so the DOS buffer must start on a 16-byte boundary.
uint16_t Segment(const uint8_t* linear) {
    return static_cast<uint16_t>((linear - platform::TheMachine().Conventional()) >> 4);
}

// Points ES:DI at the start of the DOS buffer and SS:SP at kStackTop in the same segment, then
// issues the interrupt. The caller reads the status from AX and any results from the returned
// registers or the buffer.
platform::RealModeRegs VideoBios(ScreenRecord& s, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
    platform::RealModeRegs r;
    r.setAx(ax);
    r.setBx(bx);
    r.setCx(cx);
    r.es = r.ss = Segment(s.DosBuffer);
    r.edi = 0;
    r.sp = kStackTop;
    platform::TheMachine().RealModeInterrupt(kVideoBios, r);
    return r;
}

// The VBE information block: false without a VESA BIOS.
struct VbeInfo {
    uint16_t version = 0;
    uint16_t memoryUnits = 0;   // 64 KB each
    // Number of entries filled in modes. Entries past it are never set.
    int count = 0;
    uint16_t modes[kBiosModes];
};

// The "VBE2" signature written first asks a VBE 2.0 BIOS for its larger block. Success needs AX
// equal to kVbeOk and "VESA" written back. The mode list is a real-mode far pointer, with the
// offset at 0x0E and the segment at 0x10. For example, segment 0xC000 with offset 0x0100 gives
// 0xC0100.
bool GetVbeInfo(ScreenRecord& s, VbeInfo& info) {
    std::memcpy(s.DosBuffer, "VBE2", 4);
    if (VideoBios(s, kVbeInfo).ax() != kVbeOk || std::memcmp(s.DosBuffer, "VESA", 4) != 0) return false;
    const uint8_t* b = s.DosBuffer;
    info.version = Get16(b + 0x04);
    info.memoryUnits = Get16(b + 0x12);
    // The list is copied out now: the next calls overwrite the buffer.
    uint32_t at = (static_cast<uint32_t>(Get16(b + 0x10)) << 4) + Get16(b + 0x0E);
    const uint8_t* memory = platform::TheMachine().Conventional();
    info.count = 0;
    // Reading stops at the end marker, at kBiosModes entries, or at the end of conventional
    // memory, whichever comes first.
    while (info.count < kBiosModes && at + 2 <= platform::Machine::kConventionalSize) {
        uint16_t mode = Get16(memory + at);
        if (mode == kListEnd) break;
        info.modes[info.count++] = mode;
        at += 2;
    }
    return true;
}

struct ModeInfo {
    bool usable = false;
    uint16_t attributes = 0;
    uint16_t width = 0, height = 0;
    uint8_t bits = 0;
    uint16_t scanLine = 0;
    uint16_t granularityKB = 0, windowKB = 0, windowSegment = 0;
    uint8_t imagePages = 0;
    uint32_t frameBuffer = 0, offScreenOffset = 0;
    uint16_t offScreenKB = 0;
};

// Width, height and bits come from the block only when kExtended is set. Otherwise the mode counts
// as 8 bits and its size comes from kStandardModes.
ModeInfo GetModeInfo(ScreenRecord& s, uint16_t mode) {
    ModeInfo m;
    platform::RealModeRegs r = VideoBios(s, kVbeModeInfo, 0, mode);
    const uint8_t* b = s.DosBuffer;
    m.attributes = Get16(b);
    m.usable = r.ax() == kVbeOk && (m.attributes & (kSupported | kGraphics)) != 0;
    m.granularityKB = Get16(b + 0x04);
    m.windowKB = Get16(b + 0x06);
    m.windowSegment = Get16(b + 0x08);
    m.scanLine = Get16(b + 0x10);
    if (m.attributes & kExtended) {
        m.width = Get16(b + 0x12);
        m.height = Get16(b + 0x14);
        m.bits = b[0x19];
    } else {
        m.bits = 8;
        m.width = m.height = kUnknownSize;
        for (const StandardMode& k : kStandardModes)
            if (k.number == mode) {
                m.width = k.width;
                m.height = k.height;
            }
    }
    // The BIOS stores the number of image pages minus one here. MatchVesaMode reads any non-zero
    // value as two pages.
    m.imagePages = b[0x1D];
    m.frameBuffer = Get32(b + 0x28);
    m.offScreenOffset = Get32(b + 0x2C);
    m.offScreenKB = Get16(b + 0x30);
    return m;
}

// Version 0x0200 or later keeps the linear bit; version 0x0102, for example, gets kMaskVbe1.
uint16_t LinearMask(const VbeInfo& info) { return info.version >= 0x0200 ? kMaskVbe2 : kMaskVbe1; }

// A list of at most 20 widths, ended by a 0 when shorter.
struct WidthList {
    // Writes straight into the caller's array. Appends past kVesaModes are silently dropped.
    int16_t* words;
    int n = 0;
    void Append(int32_t w) {
        if (n < ScreenRecord::kVesaModes) words[n++] = static_cast<int16_t>(w);
    }
};

// The virtual rectangle and units per pixel; a width that does not divide
// the virtual width (or a screen of no pixels) is refused before dividing,
// with what was asked and what the card can show on a second line.
void SetVirtual(ScreenRecord& s, const VideoMode& asked) {
    if (s.Width <= 0 || kVirtualWidth % s.Width != 0 || s.Height <= 0)
        FatalMessageAbout(kWhere, fatal_text::kWidthNotDivisible, NoModeNote(s, asked));
    s.virtualX = 0;
    s.virtualWidth = kVirtualWidth;
    s.virtualY = 0;
    s.virtualHeight = kVirtualHeight;
    // The width divides exactly, as checked above. The height is not checked, so any remainder of
    // the height division is dropped.
    s.scaleX = static_cast<int16_t>(kVirtualWidth / s.Width);
    s.scaleY = static_cast<int16_t>(kVirtualHeight / s.Height);
}

// The bytes of one drawing page in the engine's off-screen buffer.
int32_t PageBytes(const ScreenRecord& s) { return static_cast<int32_t>(s.Pitch) * s.Height; }

// While the error reporter is reporting, CloseMode skips its guard checks, so a report under way
// raises no second fatal report.
bool& ReportingFlag() { return g_ErrorReporter.reporting; }

}  // namespace

// --- Probing and matching ----------------------------------------------------

void ScreenRecord::ProbeVesaModes(int16_t words[kVesaModes]) {
    // A negative width lists a mode usable in any method. A positive width is added as well when
    // the mode is linear and two of its pages fit in video memory. Without a VESA BIOS the list
    // holds only -320. A -320 is appended at the end when no VESA mode is 320 wide.
    WidthList list{words};
    for (int i = 0; i < kVesaModes; ++i) words[i] = 0;
    VbeInfo info;
    if (!GetVbeInfo(*this, info)) {
        list.Append(-kVgaWidth);
        return;
    }
    uint16_t mask = LinearMask(info);
    uint32_t memory = static_cast<uint32_t>(info.memoryUnits) << 16;
    bool saw320 = false;
    for (int i = 0; i < info.count; ++i) {
        ModeInfo m = GetModeInfo(*this, info.modes[i]);
        if (!m.usable) continue;
        uint32_t w = m.width, h = m.height;
        // The integer aspect test keeps 4:3 modes only. For 640x480, 1920/640 = 3 passes. For
        // 640x400, 1600/640 = 2 fails. For 320x200, 800/320 = 2 fails.
        if (!(m.attributes & kGraphics) || m.bits != 8 || w == 0 || kVirtualWidth % w != 0 || w % 4 != 0 ||
            h * 4 / w != 3)
            continue;
        list.Append(-static_cast<int32_t>(w));
        if (w == static_cast<uint32_t>(kVgaWidth)) saw320 = true;
        // Two pages of 8-bit pixels must fit. With 16 units (1 MB), 800x600 needs 960000 bytes and
        // is listed. 1024x768 needs 1572864 bytes and is not.
        if ((m.attributes & mask & kLinear) && h * 2 * w <= memory) list.Append(static_cast<int32_t>(w));
    }
    if (!saw320) list.Append(-kVgaWidth);
}

bool ScreenRecord::MatchVesaMode(VideoMode& request) {
    platform::RealModeRegs r = VideoBios(*this, kCurrentMode);
    // Records the start-up mode only while RestoreAx is zero. AL loses bit 7, and AH stays zero,
    // which makes this the BIOS set-mode call that RestoreMode issues.
    if (RestoreAx == 0) RestoreAx = static_cast<uint16_t>(r.al() & 0x7F);
    DisplayMethod = kMethodBanked;
    bool depthNegated = false;
    // A negative depth selects the solo method and is matched as positive.
    if (request.depth < 0) {
        DisplayMethod = kMethodSolo;
        request.depth = static_cast<int16_t>(-request.depth);
        depthNegated = true;
    }
    auto giveUp = [&] {
        // The VGA match after this one must still see the depth as asked.
        if (depthNegated) request.depth = static_cast<int16_t>(-request.depth);
        return false;
    };
    VbeInfo info;
    if (!GetVbeInfo(*this, info)) return giveUp();
    uint16_t mask = LinearMask(info);
    // A negative width applies the VBE 1 mask, so the mode is driven banked even on a
    // linear-capable BIOS.
    if (request.width < 0) {
        mask = kMaskVbe1;
        request.width = -request.width;
    }
    if (request.height < 0) request.height = -request.height;
    VideoMemory = info.memoryUnits;

    int32_t w = request.width, h = request.height, d = request.depth;
    int exact = -1, near = -1;
    // Records the last exact match and the last near match. A near match is either at least as
    // wide at the same height (any depth), or the same width, at least as tall and of the same
    // depth. An exact match wins over a near one.
    for (int i = 0; i < info.count; ++i) {
        ModeInfo m = GetModeInfo(*this, info.modes[i]);
        if (!m.usable) continue;
        if (m.width == w && m.height == h && m.bits == d) exact = i;
        else if ((m.width >= w && m.height == h) || (m.width == w && m.height >= h && m.bits == d)) near = i;
    }
    // Runs once, before a failed match can give up. A current VBE mode of 0x100 or above is
    // restored through kVbeSetMode with bit 15 removed.
    if (RestoreBx == 0) {
        uint16_t current = VideoBios(*this, kVbeCurrentMode).bx();
        if (current >= kFirstVesaMode) {
            RestoreAx = kVbeSetMode;
            RestoreBx = static_cast<uint16_t>(current & 0x7FFF);
        } else {
            RestoreBx = kNoVesaMode;
        }
    }
    int chosen = exact >= 0 ? exact : near;
    if (chosen < 0) return giveUp();

    uint16_t mode = info.modes[chosen];
    ModeInfo m = GetModeInfo(*this, mode);
    // Geometry comes from the request, not from the mode found.
    FillFromRequest(request);
    // A mode wider than asked keeps its own scan line: the rows follow it.
    if (m.width > w && m.scanLine > Pitch) Pitch = static_cast<int16_t>(m.scanLine);
    uint32_t memory = static_cast<uint32_t>(info.memoryUnits) << 16;
    uint32_t screen = static_cast<uint32_t>(BytesPerPixel) * w * h;
    // The screen size uses the asked width and height. With 4 MB and 640x480 at one byte, 3 x
    // 307200 bytes fit, so three pages are used.
    if ((m.attributes & mask & kLinear) && memory >= 2 * screen) {
        PageCount = memory >= 3 * screen ? 3 : 2;
        // Solo stays solo; only banked becomes flip.
        if (DisplayMethod == kMethodBanked) DisplayMethod = kMethodFlip;
        LinearDriverArea& a = driver.linear;
        a.FlipMode = static_cast<uint16_t>(mode + kLinearBit);
        a.FrameBuffer = m.frameBuffer;
        a.OffScreenOffset = m.offScreenOffset;
        a.OffScreenSize = static_cast<uint32_t>(m.offScreenKB) * 1024;
        a.StartRow = static_cast<uint16_t>(Height);
        a.StartColumn = 0;
        return true;
    }
    // Reached when the linear bit is masked off or two screens do not fit. The driver area is
    // cleared before it is filled.
    DisplayMethod = kMethodBanked;
    BankedMode = mode;
    DrawBase = nullptr;
    PageCount = 1;
    BankedDriverArea& a = driver.banked;
    a = BankedDriverArea{};
    a.BankBytesPerPixel = static_cast<uint16_t>(BytesPerPixel);
    a.BitsPerPixel = static_cast<uint16_t>(d);
    a.ScanLineBytes = m.scanLine;
    a.BankHeight = static_cast<uint16_t>(h);
    // The BIOS's image-page field counts pages minus one, so any non-zero value means at least two
    // pages.
    a.ImagePages = m.imagePages > 0 ? 2 : 1;
    a.ImagePage = 0;
    a.Unused = 0xFFFF;
    // A BIOS that gives no granularity moves its window by whole windows.
    a.GranulesPerWindow = static_cast<uint16_t>(m.granularityKB != 0 ? m.windowKB / m.granularityKB : 1);
    a.WindowSize = static_cast<uint32_t>(m.windowKB) * 1024;
    // The window segment becomes a linear address: segment 0xA000 gives 0xA0000.
    a.WindowAddress = platform::TheMachine().Linear(static_cast<uint32_t>(m.windowSegment) << 4);
    a.WindowAddressCopy = a.WindowAddress;
    return true;
}

// Bytes per pixel rounds up: depth 15 gives 2, depth 24 gives 3. Right and Bottom are inclusive,
// so a width of 640 gives Right 639. SetVirtual may end the program when the width does not divide
// the virtual width.
void ScreenRecord::FillFromRequest(const VideoMode& request) {
    BytesPerPixel = static_cast<int16_t>((request.depth + 7) / 8);
    Pitch = static_cast<int16_t>(request.width * BytesPerPixel);
    Left = Top = 0;
    Width = static_cast<int16_t>(request.width);
    Height = static_cast<int16_t>(request.height);
    Right = static_cast<int16_t>(Left + Width - 1);
    Bottom = static_cast<int16_t>(Top + Height - 1);
    CurrentPage = 0;
    SetVirtual(*this, request);
}

// Only a width of 320 matches. A depth of -8 selects chunky and 8 selects planar. Any other depth
// leaves DisplayMethod as it was.
bool ScreenRecord::MatchVgaMode(VideoMode& request) {
    if (request.width != kVgaWidth) return false;
    if (request.depth == -8) DisplayMethod = kMethodChunky;
    else if (request.depth == 8) DisplayMethod = kMethodPlanar;
    DrawBase = nullptr;
    BytesPerPixel = 1;
    Pitch = kVgaWidth;
    Left = Top = 0;
    Width = kVgaWidth;
    // Mode 13h shows 200 rows of its 64000 bytes: its screen record has
    // those 200 rows, so nothing is drawn past the display window.
    Height = static_cast<int16_t>(DisplayMethod == kMethodChunky ? kChunkyRows : request.height);
    Right = static_cast<int16_t>(Left + Width - 1);
    Bottom = static_cast<int16_t>(Top + Height - 1);
    CurrentPage = 0;
    PageCount = 1;
    SetVirtual(*this, request);
    return true;
}

// A width W can be shown in D bits when a mode of D bits is W wide and at
// least W x 3 / 4 high, or any mode at least W wide is exactly W x 3 / 4
// high (the two near matches; an exact one is the first kind), and W divides
// the virtual width. VGA shows 320 in 8 bits.
std::string NoModeNote(ScreenRecord& s, const VideoMode& asked) {
    // The sign of the depth is ignored for the note.
    const int32_t bits = std::abs(asked.depth);
    std::vector<int32_t> widths;
    // Keeps positive widths that divide the virtual width, each only once.
    auto take = [&widths](int32_t w) {
        if (w > 0 && kVirtualWidth % w == 0 && std::find(widths.begin(), widths.end(), w) == widths.end())
            widths.push_back(w);
    };
    if (bits == 8) take(kVgaWidth);
    VbeInfo info;
    if (s.DosBuffer != nullptr && GetVbeInfo(s, info))
        for (int i = 0; i < info.count; ++i) {
            ModeInfo m = GetModeInfo(s, info.modes[i]);
            if (!m.usable) continue;
            if (m.bits == bits && m.width * 3 / 4 <= m.height) take(m.width);
            // Tries the widths from floor to ceiling of height x 4 / 3. For a height of 480 these
            // are 640 and 641. Both give 480 by integer division, so take decides by divisibility.
            for (int32_t w = m.height * 4 / 3; w <= (m.height * 4 + 3) / 3; ++w)
                if (w <= m.width && w * 3 / 4 == m.height) take(w);
        }
    std::sort(widths.begin(), widths.end());
    std::string list;
    for (size_t i = 0; i < widths.size(); ++i)
        list += (i == 0 ? "" : i + 1 == widths.size() ? " and " : ", ") + std::to_string(widths[i]);
    const std::string& options = DisplayOptions();
    // Gives "The display" with no options set, "Option X" for one word, and "Options ..." for
    // several.
    std::string who = options.empty() ? "The display"
                      : (options.find(' ') == std::string::npos ? "Option " : "Options ") + options;
    std::string note = Formatted("%s: %d x %d pixels in %d bits, a display the video card cannot show; ",
                                 who.c_str(), std::abs(asked.width), std::abs(asked.height), bits);
    if (widths.empty()) return note + Formatted("in %d bits it shows nothing", bits);
    return note + Formatted("in %d bits it shows %s pixels wide", bits, list.c_str());
}

uint16_t ScreenRecord::VesaDriverFile() const {
    // Any method other than banked or flip, such as solo, loads the solo library.
    if (DisplayMethod == kMethodBanked) return codelib::kBankedLibrary;
    if (DisplayMethod == kMethodFlip) return codelib::kFlipLibrary;
    return codelib::kSoloLibrary;
}

uint16_t ScreenRecord::VgaDriverFile() const {
    return DisplayMethod == kMethodChunky ? codelib::kChunkyLibrary : codelib::kPlanarLibrary;
}

void ScreenRecord::LoadDriver(uint16_t fileNumber) {
    // kNoLibrary means there is nothing to load.
    if (fileNumber == codelib::kNoLibrary) return;
    CodeSlot::LoadLibrary(ScreenCodeSlot(), ScreenCodeSpace(), ScreenDriverKeycode(), fileNumber);
}

// --- Changing, closing and restoring ---------------------------------------------

void ScreenRecord::ChangeResolution(int32_t width) {
    // The new request is 8 bits deep with a 4:3 height, for example 800 wide by 600 high.
    VideoMode request{width, width * 3 / 4, 8};
    uintptr_t oldBase = reinterpret_cast<uintptr_t>(DrawBase);
    int32_t oldPitch = Pitch, oldX = scaleX, oldY = scaleY;
    TheWorldCaches().FreeRasterBuffer();
    CloseMode();
    // Initialising again after CloseMode must succeed; otherwise the program ends.
    if (!Initialise(request)) FatalMessage(kWhere, fatal_text::kInitialiseScreenRecord);
    uintptr_t newBase = reinterpret_cast<uintptr_t>(DrawBase);
    for (Window* w = nextWindow; w != nullptr; w = w->nextWindow) {
        uintptr_t origin = reinterpret_cast<uintptr_t>(w->DrawBase);
        // A window's offset from the old base is split into a row and a column, and each is scaled
        // by old over new units per pixel. With pitch 640 and scale 3 going to 2, an offset of
        // 6464 gives row 10 × 3/2 = 15 and column 64 × 3/2 = 96.
        if (origin != oldBase && oldPitch != 0) {
            intptr_t difference = static_cast<intptr_t>(origin - oldBase);
            intptr_t rows = difference / oldPitch * oldY / scaleY;
            intptr_t columns = difference % oldPitch * oldX / scaleX;
            w->DrawBase = reinterpret_cast<uint8_t*>(newBase + columns + rows * Pitch);
        } else {
            w->DrawBase = DrawBase;
        }
        w->PageCount = PageCount;
        w->Pitch = Pitch;
        // Each window's scale moves in the screen's proportion: a window scale of 6, with the
        // screen going from 3 to 2, becomes 6 × 2/3 = 4.
        if (oldX != 0 && oldY != 0) {
            w->scaleX = static_cast<int16_t>(w->scaleX * scaleX / oldX);
            w->scaleY = static_cast<int16_t>(w->scaleY * scaleY / oldY);
        }
        // Skips windows with a zero scale, so there is no division by zero.
        if (w->scaleX == 0 || w->scaleY == 0) continue;
        // Pixels are recomputed from the virtual rectangle. The virtual rectangle is then snapped
        // back to whole multiples of the scale, so the two rectangles agree.
        w->Left = static_cast<int16_t>(w->virtualX / w->scaleX);
        w->Width = static_cast<int16_t>(w->virtualWidth / w->scaleX);
        w->Top = static_cast<int16_t>(w->virtualY / w->scaleY);
        w->Height = static_cast<int16_t>(w->virtualHeight / w->scaleY);
        w->Right = static_cast<int16_t>(w->Left + w->Width - 1);
        w->Bottom = static_cast<int16_t>(w->Top + w->Height - 1);
        w->virtualX = w->Left * w->scaleX;
        w->virtualWidth = w->Width * w->scaleX;
        w->virtualY = w->Top * w->scaleY;
        w->virtualHeight = w->Height * w->scaleY;
    }
}

void ScreenRecord::CloseMode() {
    // Before the first library is loaded the code space holds placeholders
    // that must not be entered (a fatal report during start-up gets here).
    if (ScreenCodeSlot().Base == nullptr) return;
    // The driver closes first, while the mode is still set.
    ScreenDriver::CloseScreen(*this);
    uint8_t* base = DrawBase;
    DrawBase = nullptr;
    // A non-null DrawBase is taken as the block from AllocOffScreen, with guard bytes on both
    // sides of it.
    if (base == nullptr) return;
    if (!ReportingFlag()) {
        const uint8_t* after = base + PageBytes(*this);
        // Each guard byte must still hold its fill value. The first changed index goes into the
        // fatal report.
        for (int i = 0; i < kGuardBytes; ++i)
            if (after[i] != kGuardAfter) FatalMessage(kWhere, fatal_text::kWriteAfterScreen, i);
        const uint8_t* before = base - kGuardBytes;
        for (int i = 0; i < kGuardBytes; ++i)
            if (before[i] != kGuardBefore) FatalMessage(kWhere, fatal_text::kWriteBeforeScreen, i);
    }
    ::operator delete(base - kGuardBytes);
}

void ScreenRecord::RestoreMode() {
    // Issues either the set-mode call with the old VGA mode or kVbeSetMode with the old VESA mode
    // in BX, both recorded by MatchVesaMode. Nothing is issued while RestoreAx is zero.
    if (RestoreAx != 0) VideoBios(*this, RestoreAx, RestoreBx);
    CloseMode();
}

void ScreenRecord::SelectPage(int32_t step) {
    if (PageCount <= 0) return;
    // Wraps in both directions: CurrentPage 0 with step -1 and 3 pages gives -1, then 2.
    // CurrentPage itself is left as it was.
    int32_t page = (CurrentPage + step) % PageCount;
    if (page < 0) page += PageCount;
    DrawBase = reinterpret_cast<uint8_t*>(driver.linear.FrameBuffer) +
               static_cast<uintptr_t>(page) * driver.linear.PageSize;
}

bool ScreenRecord::AllocOffScreen() {
    int32_t bytes = PageBytes(*this);
    // The block holds a guard, the page, then another guard. When allocation fails, this returns
    // false and DrawBase is left unchanged.
    auto* block = static_cast<uint8_t*>(::operator new(static_cast<size_t>(bytes) + 2 * kGuardBytes, std::nothrow));
    if (block == nullptr) return false;
    std::memset(block, kGuardBefore, kGuardBytes);
    std::memset(block + kGuardBytes + bytes, kGuardAfter, kGuardBytes);
    DrawBase = block + kGuardBytes;
    // Each row's first bytes hold its row number in the machine's byte order: four bytes, or fewer
    // when the pitch is smaller. The rest of the page is left as allocated.
    for (int32_t row = 0; row < Height; ++row) {
        uint32_t number = static_cast<uint32_t>(row);
        std::memcpy(DrawBase + static_cast<size_t>(row) * Pitch, &number, Pitch >= 4 ? 4 : Pitch);
    }
    return true;
}

// --- DOS memory --------------------------------------------------------------------

uint16_t ScreenRecord::AllocDosMemory(uint8_t** linear, uint32_t bytes) {
    platform::DosBlock block;
    // Rounds up to 16-byte paragraphs, so 100 bytes gives 7. More than 0xFFFF paragraphs, or a
    // failed allocation, is fatal, so this always returns a block.
    uint32_t paragraphs = (bytes + 15) / 16;
    if (paragraphs > 0xFFFF || !platform::TheMachine().DosAlloc(static_cast<uint16_t>(paragraphs), &block))
        FatalMessage(kWhere, fatal_text::kDosMemRequest, static_cast<int>(bytes));
    *linear = block.linear;
    return block.selector;
}

bool ScreenRecord::AllocDosBlock(DosBlock& b, uint32_t size, int32_t shift) {
    // A size of 0 or a shift of -1 keeps the value already stored in b. The linear address is
    // moved on by shift bytes, while the segment is not.
    if (size != 0) b.size = size;
    if (shift != -1) b.shift = static_cast<uint16_t>(shift);
    platform::DosBlock block;
    uint32_t paragraphs = (b.size + 15) / 16;
    if (paragraphs > 0xFFFF || !platform::TheMachine().DosAlloc(static_cast<uint16_t>(paragraphs), &block))
        FatalMessage(kWhere, fatal_text::kDosMemRequest, static_cast<int>(b.size));
    b.selector = block.selector;
    b.segment = block.segment;
    b.linear = block.linear + b.shift;
    return true;
}

// Frees the block by the selector that AllocDosMemory returned.
void ScreenRecord::FreeDosMemory(uint16_t selector) { platform::TheMachine().DosFree(selector); }

void ScreenRecord::FreeDosBlock(DosBlock& b) { platform::TheMachine().DosFree(b.selector); }
