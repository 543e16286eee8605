// The CD layer: the search for the data CD through the CD-ROM extensions,
// the door lock, device requests and the small real-mode routine that sends
// seeks and reads straight to the CD driver, and the CD file area that the
// landscape streams from.
//
// A streamed read is a small state machine per current file: idle (no
// target) -> target recorded (nothing yet) -> skipping ahead in 16 KB steps
// or waiting for the head (nothing yet) -> the piece -> idle.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "H/bytes.h"
#include "H/pcio.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/dos.h"

namespace {

constexpr char kWhere[] = "C:files\\dosfile.cpp";

using cdext::kMultiplex;
// CdSeek and the routine unlock in CloseCd raise this interrupt with a function number in AX; the
// earlier vector waits in previousInt18 until CloseCd restores it.
constexpr uint8_t kCdVector = 0x18;           // where the real-mode routine is entered
// FindCd reads the CD drive count from BX and keeps CX in cdFirstWord; a count of 0 ends the
// search.
constexpr uint16_t kDriveCheck = 0x1500;
using cdext::kIsCdDrive;
constexpr uint16_t kVersion = 0x150C;
constexpr uint16_t kDirectoryEntry = 0x150F;
constexpr uint16_t kDeviceRequest = 0x1510;
using cdext::kCdSignature;
constexpr uint8_t kLeastMajor = 2;
constexpr uint8_t kLeastMinor = 10;
// SearchCd keeps the first ready CD drive on which the directory entry of this path can be read.
constexpr char kDiscMark[] = "\\BRV\\LANDSCAP\\DIR.DIR";
constexpr char kRootFormat[] = "%c:\\BRV";
constexpr int kRootRoom = 65;                 // bytes of root 2 in the roots text
// NextKey gives this when no key can come, and FindCd stops retrying on it.
constexpr uint8_t kEscape = 0x01;

// Request headers and their fields.
constexpr uint8_t kIoctlInput = 3;
constexpr uint8_t kIoctlOutput = 12;
constexpr int kIoctlHeader = 26;
constexpr int kSeekHeader = 24;
constexpr int kReadHeader = 27;
constexpr uint8_t kSeekCommand = 131;
constexpr uint8_t kReadLongCommand = 128;
// Header offsets: the status word, the transfer address as offset then segment, the count and the
// starting sector.
constexpr int kStatusField = 3;
constexpr int kTransferField = 14;
constexpr int kCountField = 18;
constexpr int kSectorField = 20;
// A status without this bit counts as a failed request; CdDeviceRequest returns 0 without a
// transfer buffer, so that fails too.
constexpr uint16_t kStatusDone = 0x0100;
constexpr uint32_t kDoorOpen = 0x001;
constexpr uint32_t kNoDisc = 0x800;

// Places in the DOS transfer buffer.
constexpr int kControlPlace = 0x40;
// Buffer layout: header at 0, control block at 0x40, path at 0x100, entry at 0x200; 128 bytes of
// path end at 0x180, below the entry.
constexpr int kPathPlace = 0x100;
constexpr int kEntryPlace = 0x200;
constexpr int kPathRoom = 128;
constexpr int kEntryBytes = 255;

// The real-mode routine: 459 bytes in DOS memory. It keeps the device
// header's far address and the drive number in its first bytes and builds
// its own request headers behind them.
constexpr uint16_t kRoutineBytes = 459;
constexpr int kRoutineDevice = 0x04;
constexpr int kRoutineDriveNumber = 0x08;
constexpr int kRoutineRequest = 0x10;
constexpr int kRoutineControl = 0x30;
// Function numbers RunRoutine takes in AX; any other gives AX 0 with carry set, a status without
// the done bit.
constexpr uint16_t kRoutineSeek = 0;
constexpr uint16_t kRoutineRead = 1;
constexpr uint16_t kRoutineUnlock = 2;

// Streaming.
constexpr uint32_t kTargetRecorded = 0x80000000u;
// cdReadPosition advances this far for each skip and after each streamed piece.
constexpr int64_t kStreamStep = 16384;
constexpr uint32_t kSkipRead = 2048;
// After a seek, ReadCdBlock polls the head for at most this many calls before going on to read.
constexpr int32_t kHeadPolls = 300;

// Module statics: the routine's DOS block and its working copy.
platform::DosBlock g_routineBlock;
// CloseCd uses it to choose the unlock path and to know whether a vector and a DOS block must be
// given back.
bool g_routineInstalled = false;
uint8_t g_routineImage[kRoutineBytes];
platform::RealModeAddress g_deviceHeader;

using bytes::Get16;
using bytes::Get32;
using bytes::Put16;
using bytes::Put32;

bool TextMode() { return g_ScreenRecord == nullptr || g_ScreenRecord->RestoreAx == 0; }

// The scan code of the next key event from the keyboard ring, waiting for
// one. Without a keyboard handler, or once the machine is off, nothing can
// answer the prompt: that counts as Esc.
uint8_t NextKey() {
    platform::Machine& m = platform::TheMachine();
    KeyEvent event{};
    while (g_KeyboardHandler != nullptr && !m.PoweredOff()) {
        if (g_KeyboardHandler->NextEvent(&event)) return event.code;
        m.WaitForKey();
    }
    return kEscape;
}

// Offsets are counted from the paragraph: a buffer 0x12340 bytes in gets segment 0x1234, so the
// offsets callers add hold only for a buffer on a 16-byte boundary.
uint16_t SegmentOf(const uint8_t* linear) {
    return static_cast<uint16_t>((linear - platform::TheMachine().Conventional()) >> 4);
}

uint8_t* TransferBuffer() { return g_ScreenRecord != nullptr ? g_ScreenRecord->DosBuffer : nullptr; }

// An IOCTL request header for a control block of `length` bytes.
void IoctlHeader(uint8_t* h, uint8_t command, int length) {
    std::memset(h, 0, kIoctlHeader);
    h[0] = kIoctlHeader;
    h[2] = command;
    Put16(h + kCountField, static_cast<uint16_t>(length));
}

// The routine's body: one request to the device driver through its
// strategy and interrupt routines; AX gives back the request's status.
void RunRoutine(platform::RealModeRegs& regs) {
    platform::Machine& m = platform::TheMachine();
    uint16_t segment = g_routineBlock.segment;
    uint8_t* image = g_routineBlock.linear;
    uint8_t* h = image + kRoutineRequest;
    // The header lives in the routine's own block and is cleared to the longest header length, so
    // no field of an earlier request remains.
    std::memset(h, 0, kReadHeader);
    switch (regs.ax()) {
        case kRoutineSeek:
            h[0] = kSeekHeader;
            h[2] = kSeekCommand;
            Put32(h + kSectorField, regs.edx);
            break;
        case kRoutineRead:
            h[0] = kReadHeader;
            h[2] = kReadLongCommand;
            // The transfer address comes from BX as offset and CX as segment; one sector is asked
            // for, starting at EDX.
            Put16(h + kTransferField, regs.bx());
            Put16(h + kTransferField + 2, regs.cx());
            Put16(h + kCountField, 1);
            Put32(h + kSectorField, regs.edx);
            break;
        case kRoutineUnlock:
            // The two-byte block 1, 0 matches what CloseCd sends through CdDeviceRequest when no
            // routine is installed.
            IoctlHeader(h, kIoctlOutput, 2);
            image[kRoutineControl] = 1;
            image[kRoutineControl + 1] = 0;
            Put16(h + kTransferField, kRoutineControl);
            Put16(h + kTransferField + 2, segment);
            break;
        default:
            regs.setAx(0);
            regs.setCarry(true);
            return;
    }
    // The device's offset sits at +4 and its segment at +6; the driver header gives the strategy
    // entry at byte 6 and the interrupt entry at byte 8.
    platform::RealModeAddress device{Get16(image + kRoutineDevice + 2), Get16(image + kRoutineDevice)};
    const uint8_t* header = m.Linear(device);
    platform::RealModeRegs call;
    call.es = segment;
    call.setBx(kRoutineRequest);
    // The strategy routine takes the request at ES:BX and the interrupt routine carries it out, so
    // this order cannot change.
    m.RealModeCall({device.segment, Get16(header + 6)}, call);  // strategy
    m.RealModeCall({device.segment, Get16(header + 8)}, call);  // interrupt
    regs.setAx(Get16(h + kStatusField));
    regs.setCarry(false);
}

}  // namespace

// --- Requests -----------------------------------------------------------------------

uint16_t FileManager::CdDeviceRequest(uint8_t* header, uint8_t* controlBlock, int controlLength) {
    // The driver answers into the copies in the transfer buffer, which then come back to the
    // caller; kIoctlHeader bytes move whatever the header's own length, and a control block must
    // fit in the 192 bytes before the path place.
    uint8_t* buffer = TransferBuffer();
    if (buffer == nullptr) return 0;  // no transfer buffer: no request, no done bit
    uint16_t segment = SegmentOf(buffer);
    std::memcpy(buffer, header, kIoctlHeader);
    std::memcpy(buffer + kControlPlace, controlBlock, static_cast<size_t>(controlLength));
    Put16(buffer + kTransferField, kControlPlace);
    Put16(buffer + kTransferField + 2, segment);
    platform::RealModeRegs regs;
    regs.setAx(kDeviceRequest);
    // The drive goes into CX from cdDrive, which is why CdDriveReady sets cdDrive before its
    // request.
    regs.setCx(cdDrive);
    regs.es = segment;
    regs.setBx(0);
    platform::TheMachine().RealModeInterrupt(kMultiplex, regs);
    std::memcpy(header, buffer, kIoctlHeader);
    std::memcpy(controlBlock, buffer + kControlPlace, static_cast<size_t>(controlLength));
    return Get16(header + kStatusField);
}

// Goes through the installed routine rather than the multiplex interrupt, so InstallCdRoutine must
// have run first.
uint16_t FileManager::CdSeek(uint32_t sector) {
    platform::RealModeRegs regs;
    regs.setAx(kRoutineSeek);
    regs.edx = sector;
    platform::TheMachine().RealModeInterrupt(kCdVector, regs);
    return regs.ax();
}

int FileManager::CdDirEntry(uint8_t* entry, const char* path) {
    uint8_t* buffer = TransferBuffer();
    if (buffer == nullptr) return platform::kDosInvalidFunction;
    uint16_t segment = SegmentOf(buffer);
    std::memset(buffer + kPathPlace, 0, kPathRoom);
    std::strncpy(reinterpret_cast<char*>(buffer + kPathPlace), path, kPathRoom - 1);
    platform::RealModeRegs regs;
    regs.setAx(kDirectoryEntry);
    regs.setCx(cdDrive & 0xFF);
    regs.es = segment;
    regs.setBx(kPathPlace);
    regs.esi = segment;
    regs.edi = kEntryPlace;
    platform::TheMachine().RealModeInterrupt(kMultiplex, regs);
    // A failure that leaves AX at 0 still returns a DOS error, so it is never mistaken for the 0
    // of success, which copies 255 bytes into entry.
    if (regs.carry()) return regs.ax() != 0 ? regs.ax() : platform::kDosInvalidFunction;
    std::memcpy(entry, buffer + kEntryPlace, kEntryBytes);
    return 0;
}

uint16_t FileManager::CdHeadLocation(uint32_t* sector) {
    uint8_t header[kIoctlHeader];
    // The sector is taken from reply bytes 2-5 whatever the status says; ReadCdBlock checks the
    // done bit before using it.
    uint8_t block[6] = {1};
    IoctlHeader(header, kIoctlInput, sizeof block);
    uint16_t status = CdDeviceRequest(header, block, sizeof block);
    *sector = Get32(block + 2);
    return status;
}

// --- The drive search ------------------------------------------------------------------

bool FileManager::CdDriveReady(uint16_t drive) {
    cdDrive = drive;
    uint8_t header[kIoctlHeader];
    uint8_t block[5] = {6};
    IoctlHeader(header, kIoctlInput, sizeof block);
    if ((CdDeviceRequest(header, block, sizeof block) & kStatusDone) == 0) return false;
    uint32_t status = Get32(block + 1);
    return (status & (kDoorOpen | kNoDisc)) == 0;
}

bool FileManager::SearchCd() {
    platform::Machine& m = platform::TheMachine();
    // Drives 0 to 25 are A to Z, tried in order; the first that passes every test is kept.
    for (uint16_t drive = 0; drive < 26; ++drive) {
        platform::RealModeRegs regs;
        regs.setAx(kIsCdDrive);
        regs.setCx(drive);
        m.RealModeInterrupt(kMultiplex, regs);
        if (regs.bx() != kCdSignature || regs.ax() == 0) continue;
        if (!CdDriveReady(drive)) continue;
        uint8_t entry[kEntryBytes];
        if (CdDirEntry(entry, kDiscMark) != 0) continue;  // another disc
        if (TextMode()) std::printf("CD-ROM %c:\n", 'A' + drive);
        return true;
    }
    cdDrive = 0;
    return false;
}

// The found drive: its driver's header, the media state, the door locked and
// the sector size.
void FileManager::OpenCdDrive() {
    uint8_t header[kIoctlHeader];
    // Replies are read at fixed places: the driver header's address in bytes 1-4 as offset then
    // segment, the sector size in bytes 2-3.
    uint8_t address[5] = {0};
    IoctlHeader(header, kIoctlInput, sizeof address);
    CdDeviceRequest(header, address, sizeof address);
    g_deviceHeader = {Get16(address + 3), Get16(address + 1)};
    uint8_t changed[2] = {9};
    IoctlHeader(header, kIoctlInput, sizeof changed);
    CdDeviceRequest(header, changed, sizeof changed);
    uint8_t lock[2] = {1, 1};
    IoctlHeader(header, kIoctlOutput, sizeof lock);
    CdDeviceRequest(header, lock, sizeof lock);
    uint8_t size[4] = {7};
    IoctlHeader(header, kIoctlInput, sizeof size);
    CdDeviceRequest(header, size, sizeof size);
    // A driver that reports no sector size keeps the standard one, so that
    // sector arithmetic never divides by zero.
    uint16_t bytes = Get16(size + 2);
    cdSectorSize = bytes != 0 ? bytes : 2048;
}

void FileManager::InstallCdRoutine() {
    platform::Machine& m = platform::TheMachine();
    // 459 bytes round up to 29 paragraphs; a failed allocation installs nothing and leaves
    // g_routineInstalled false.
    if (!m.DosAlloc(static_cast<uint16_t>((kRoutineBytes + 15) / 16), &g_routineBlock)) return;
    std::memcpy(g_routineBlock.linear, g_routineImage, kRoutineBytes);
    Put16(g_routineBlock.linear + kRoutineDevice, g_deviceHeader.offset);
    Put16(g_routineBlock.linear + kRoutineDevice + 2, g_deviceHeader.segment);
    Put16(g_routineBlock.linear + kRoutineDriveNumber, cdDrive);
    previousInt18 = m.GetRealModeVector(kCdVector);
    platform::RealModeAddress routine{g_routineBlock.segment, 0};
    // Binding before the vector points at the block means the interrupt never reaches unbound
    // code.
    m.BindRealModeCode(routine, RunRoutine);
    m.SetRealModeVector(kCdVector, routine);
    g_routineInstalled = true;
}

void FileManager::FindCd(char* rootText) {
    rootText[0] = 0;
    // A second call first closes what the earlier one opened.
    if (cdDrive != 0 || g_routineInstalled) CloseCd();  // started again
    if (TransferBuffer() == nullptr) return;
    platform::Machine& m = platform::TheMachine();
    platform::RealModeRegs regs;
    regs.setAx(kDriveCheck);
    regs.setBx(0);
    m.RealModeInterrupt(kMultiplex, regs);
    cdDriveCount = regs.bx();
    cdFirstWord = regs.cx();
    if (cdDriveCount == 0) return;
    regs = {};
    regs.setAx(kVersion);
    m.RealModeInterrupt(kMultiplex, regs);
    // Older CD extensions leave the root text empty and get no routine installed.
    if (regs.bh() < kLeastMajor || (regs.bh() == kLeastMajor && regs.bl() < kLeastMinor)) return;

    // Each key retries the search; Esc, or no key able to come, ends it with cdDrive 0.
    while (!SearchCd()) {
        std::printf("Brisvane CD-ROM ?\n");
        if (TextMode()) std::printf("Press any key to retry\n");
        std::fflush(stdout);
        if (NextKey() == kEscape) {
            cdDrive = 0;
            break;
        }
    }
    if (cdDrive != 0) OpenCdDrive();
    // Drive 3, for instance, gives D:\BRV.
    std::snprintf(rootText, kRootRoom, kRootFormat, 'A' + cdDrive);
    InstallCdRoutine();
}

void FileManager::CloseCd() {
    platform::Machine& m = platform::TheMachine();
    if (cdDrive != 0) {
        uint8_t header[kIoctlHeader];
        uint8_t address[5] = {0};
        IoctlHeader(header, kIoctlInput, sizeof address);
        CdDeviceRequest(header, address, sizeof address);
        uint8_t changed[2] = {9};
        IoctlHeader(header, kIoctlInput, sizeof changed);
        CdDeviceRequest(header, changed, sizeof changed);
        if (g_routineInstalled) {
            platform::RealModeRegs regs;
            regs.setAx(kRoutineUnlock);
            m.RealModeInterrupt(kCdVector, regs);
        } else {
            uint8_t unlock[2] = {1, 0};
            IoctlHeader(header, kIoctlOutput, sizeof unlock);
            CdDeviceRequest(header, unlock, sizeof unlock);
        }
    }
    // The vector goes back before the code is unbound and the block freed, so the interrupt cannot
    // enter freed memory.
    if (g_routineInstalled) {
        m.SetRealModeVector(kCdVector, previousInt18);
        m.UnbindRealModeCode({g_routineBlock.segment, 0});
        m.DosFree(g_routineBlock.selector);
        g_routineInstalled = false;
    }
    cdDrive = 0;
    // Closing counts as an area change, as in SetCdArea and CloseCdArea.
    ++cdAreaChanges;
}

// --- The CD file area --------------------------------------------------------------------

void FileManager::SetCdArea(const uint16_t fileNumbers[kCdAreaFiles]) {
    for (int i = 0; i < kCdAreaFiles; ++i) {
        CdFileArea& area = cdArea[i];
        if (fileNumbers[i] == area.fileNumber) continue;
        std::FILE* stream = fileNumbers[i] != kNoFile ? OpenReadOrFail(fileNumbers[i]) : nullptr;
        uint32_t first = 0;
        uint8_t entry[kEntryBytes];
        // The first sector is read from bytes 2-5 of the file's CD directory entry; with no CD or
        // a failed lookup it stays 0.
        if (stream != nullptr && cdDrive != 0 && CdDirEntry(entry, PathPointer()) == 0) first = Get32(entry + 2);
        // The current file must not keep a stream that is closed here.
        if (area.stream != nullptr && cdCurrent.stream == area.stream) {
            cdCurrent = CdFileArea{};
            cdTarget = 0;
            cdReadPosition = -1;
            cdHeadWait = 0;
        }
        Close(area.stream);
        area = CdFileArea{fileNumbers[i], stream, stream != nullptr ? FileSize(stream) : 0, first};
        ++cdAreaChanges;
    }
}

// cdCurrent gets a copy of the slot and the streaming state starts over; an unknown number, or
// kNoFile, is fatal.
void FileManager::SelectCdFile(uint16_t fileNumber) {
    for (const CdFileArea& area : cdArea) {
        if (area.fileNumber != fileNumber || fileNumber == kNoFile) continue;
        cdCurrent = area;
        cdTarget = 0;
        cdReadPosition = -1;
        cdHeadWait = 0;
        return;
    }
    FatalMessage(kWhere, fatal_text::kCdFileNotInArea);
}

void FileManager::CloseCdArea() {
    for (CdFileArea& area : cdArea) {
        Close(area.stream);
        area = CdFileArea{};
    }
    ++cdAreaChanges;
    cdCurrent = CdFileArea{};
    cdTarget = 0;
    cdReadPosition = -1;
    cdHeadWait = 0;
}

// --- Reading ---------------------------------------------------------------------------------

uint8_t* FileManager::ReadCdPiece(uint32_t length, uint32_t offset) {
    // The caller owns the buffer; a length of 100 with 60 bytes read leaves bytes 60 to 99 zero.
    auto* buffer = static_cast<uint8_t*>(::operator new(length));
    if (buffer == nullptr) FatalMessage(kWhere, fatal_text::kFileLoadMemory);
    Seek(cdCurrent.stream, offset);
    uint32_t got = Read(cdCurrent.stream, buffer, length);
    std::memset(buffer + got, 0, length - got);
    return buffer;
}

// Leaves cdCurrent and the streaming state alone; the 64-bit sum refuses offset 0xFFFFFFF0 with
// length 0x20 instead of letting it wrap.
bool FileManager::ReadCdAreaPiece(uint16_t fileNumber, uint8_t* into, uint32_t length, uint32_t offset) {
    for (const CdFileArea& area : cdArea) {
        if (area.fileNumber != fileNumber || fileNumber == kNoFile || area.stream == nullptr) continue;
        if (uint64_t{offset} + length > area.size) return false;
        Seek(area.stream, offset);
        const uint32_t got = Read(area.stream, into, length);
        std::memset(into + got, 0, length - got);
        return true;
    }
    return false;
}

void FileManager::CdSkipAhead() {
    if (cdCurrent.stream == nullptr) return;  // no file selected: nothing to keep reading
    // 2048 bytes are read a step further on to bring the drive along; the data is thrown away.
    cdReadPosition = static_cast<int32_t>(cdReadPosition + kStreamStep);
    void* scratch = ::operator new(kSkipRead);
    if (scratch == nullptr) FatalMessage(kWhere, fatal_text::kSkipReadMemory);
    Seek(cdCurrent.stream, static_cast<uint32_t>(cdReadPosition));
    Read(cdCurrent.stream, scratch, kSkipRead);
    ::operator delete(scratch);
}

// Null means not ready yet, and the caller asks again with the same arguments. Streamed from CD,
// the first call seeks and starts the head wait; later calls poll the head, record the target,
// skip ahead while it is more than a step away, and finally read.
uint8_t* FileManager::ReadCdBlock(uint16_t fileNumber, uint32_t length, uint32_t offset, bool streaming) {
    bool selected = false;
    if (fileNumber != cdCurrent.fileNumber) {
        // Switching file while a streamed target is recorded is fatal.
        if ((cdTarget & kTargetRecorded) != 0) FatalMessage(kWhere, fatal_text::kStillSeeking);
        SelectCdFile(fileNumber);
        selected = true;
    }
    // The piece must lie in the file: one that ends exactly at its end is
    // served, one that runs past it is refused rather than read from
    // another offset.
    if (offset >= kTargetRecorded || uint64_t{offset} + length > cdCurrent.size)
        FatalMessageAbout(kWhere, fatal_text::kSeekPastEnd,
                          DamagedFileLine(fileNumber, Formatted("a piece of %u bytes at byte %u is asked for, past "
                                                                "its end at byte %u",
                                                                length, offset, cdCurrent.size)));
    // cdTarget gets the offset without the mark, so the first streamed call after the head wait
    // records it.
    if (selected) {
        if (cdDrive != 0 && streaming) {
            // firstSector 1000, offset 5000 and 2048-byte sectors seek sector 1002.
            uint16_t status = CdSeek(cdCurrent.firstSector + offset / cdSectorSize);
            if ((status & kStatusDone) == 0) FatalMessage(kWhere, fatal_text::kCdSeekFailed);
            cdTarget = offset;
            cdReadPosition = static_cast<int32_t>(offset);
            cdHeadWait = kHeadPolls;
            return nullptr;
        }
        cdReadPosition = -1;
    }
    if (cdHeadWait != 0) {
        uint32_t head = 0;
        if ((CdHeadLocation(&head) & kStatusDone) == 0) FatalMessage(kWhere, fatal_text::kCdHeadLocationFailed);
        uint32_t wanted = cdCurrent.firstSector + (cdTarget & ~kTargetRecorded) / cdSectorSize;
        // The wait ends when the head reaches that sector or after kHeadPolls calls; either way
        // this call returns nothing.
        cdHeadWait = head == wanted ? 0 : cdHeadWait - 1;
        return nullptr;
    }
    // A piece that is not streamed is read at once, and the position is left just past it.
    if (!streaming) {
        uint8_t* buffer = ReadCdPiece(length, offset);
        cdReadPosition = static_cast<int32_t>(offset + length);
        cdTarget = offset + length;
        cdHeadWait = 0;
        return buffer;
    }
    if ((cdTarget & kTargetRecorded) != 0) {
        uint32_t target = cdTarget & ~kTargetRecorded;
        // Target 100000 with the position at 60000 skips to 76384 and 92768, then reads, 7232
        // being within a step; an offset other than the target is read at once.
        int64_t gap = target == offset ? int64_t{target} - cdReadPosition : 0;
        if (gap <= kStreamStep) {
            uint8_t* buffer = ReadCdPiece(length, offset);
            // The position becomes the offset plus a step, whatever the piece's length.
            cdReadPosition = static_cast<int32_t>(offset + kStreamStep);
            cdTarget = 0;
            return buffer;
        }
        CdSkipAhead();
        return nullptr;
    }
    // The first streamed call for an offset only records it.
    cdTarget = offset | kTargetRecorded;
    // -1 means no known position, so the stream is moved to the offset first.
    if (cdReadPosition == -1) {
        Seek(cdCurrent.stream, offset);
        cdReadPosition = static_cast<int32_t>(offset);
    }
    return nullptr;
}
