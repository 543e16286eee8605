// The CD-ROM extensions stand-in and its device drivers.
#include "platform/cdrom.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "H/bytes.h"
#include "H/nocase.h"
#include "H/pcio.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Drive n's header sits n × kHeaderParagraphs paragraphs above this segment, so the strategy and
// interrupt offsets below are relative to each drive's own segment.
constexpr uint16_t kDeviceSegment = 0xD800;   // device headers, 4 paragraphs each
constexpr uint16_t kHeaderParagraphs = 4;
constexpr uint16_t kStrategyOffset = 0x20;
constexpr uint16_t kInterruptOffset = 0x30;
constexpr uint16_t kDeviceAttributes = 0xC800; // character device, IOCTL, open/close
// Process checks this many bytes at the request address, which covers every field it reads: READ
// LONG's start sector at offsets 20 to 23 and its read mode at offset 24.
constexpr uint32_t kRequestBytes = 27;         // the longest header served
// DirectoryEntry needs this much writable room at the caller's buffer before it builds a record,
// since the record's length must fit in its first byte.
constexpr uint32_t kEntryRoom = 255;
constexpr uint8_t kCommandIoctlInput = 3;
constexpr uint8_t kCommandIoctlOutput = 12;
constexpr uint8_t kCommandReadLong = 128;
constexpr uint8_t kCommandSeek = 131;
constexpr uint16_t kIsCdDrive = 0x5AD8;        // any non-zero answer of 150Bh
constexpr uint16_t kIso9660 = 1;
// The recording date of every directory entry: 9 January 1997, noon.
constexpr uint8_t kRecorded[7] = {97, 1, 9, 12, 0, 0, 0};

using bytes::Get16;
using bytes::Get32;
using bytes::Put16;
using bytes::Put32;
// Writes the most significant byte first, the second copy of the ISO 9660 both-byte-order fields.
// For example, 20 becomes 00 00 00 14.
void Put32Big(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[3 - i] = static_cast<uint8_t>(v >> (8 * i));
}
// A far pointer stored as offset then segment becomes segment × 16 + offset. For example, offset
// 0x0010 and segment 0x1234 give 0x12350.
uint32_t FarLinear(const uint8_t* p) {  // offset, then segment
    return (static_cast<uint32_t>(Get16(p + 2)) << 4) + Get16(p);
}

using nocase::Upper;

// Only the last path component is used, upper-cased one character at a time; it is both the sort
// key and the name written into directory records.
std::string UpperName(const fs::path& p) {
    std::string name = p.filename().string();
    for (char& c : name) c = Upper(c);
    return name;
}

// Rounds up to whole sectors: 0 bytes gives 0 sectors, 2048 gives 1 and 2049 gives 2.
uint32_t SectorsFor(uint64_t bytes) {
    return static_cast<uint32_t>((bytes + CdRomServices::kSectorBytes - 1) / CdRomServices::kSectorBytes);
}

// A directory's entries in the disc's order: by upper-case name.
std::vector<fs::path> SortedEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code ec;
    // An error opening or advancing the iterator ends the listing, so an unreadable folder simply
    // has fewer entries, or none.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    // Names differing only in case compare equal, and std::sort is not stable, so their relative
    // order is not fixed.
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return UpperName(a) < UpperName(b); });
    return entries;
}

}  // namespace

CdRomServices::CdRomServices(Machine& machine) : machine_(machine) {
    // A zero letter in the settings means the machine starts with no CD drive; the INT 2Fh handler
    // is registered either way.
    if (machine_.Settings().cdLetter != 0) AddDrive(machine_.Settings().cdLetter);
    machine_.SetBiosService(0x2F, [this](RealModeRegs& regs) { ServeInt2F(regs); });
}

// --- States -------------------------------------------------------------------

CdRomServices::Drive* CdRomServices::Find(char letter) {
    // Letters are stored upper-case by AddDrive, so the lookup upper-cases the argument. The
    // returned pointer points into drives_ and is invalidated by the next AddDrive.
    for (Drive& d : drives_)
        if (d.letter == Upper(letter)) return &d;
    return nullptr;
}

const CdRomServices::Drive* CdRomServices::Find(char letter) const {
    return const_cast<CdRomServices*>(this)->Find(letter);
}

void CdRomServices::AddDrive(char letter) {
    letter = Upper(letter);
    // Non-letters and letters that already have a drive are ignored.
    if (letter < 'A' || letter > 'Z' || Find(letter) != nullptr) return;
    drives_.push_back(Drive{});
    drives_.back().letter = letter;
    // Keeping drives_ in letter order makes a drive's index its unit number. Adding a letter
    // earlier in the alphabet shifts the later drives, so every device is installed again with its
    // new segment.
    std::sort(drives_.begin(), drives_.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    for (size_t i = 0; i < drives_.size(); ++i) InstallDevice(drives_[i], i);
}

// The device header of a drive and its two routines in upper memory.
void CdRomServices::InstallDevice(Drive& drive, size_t unit) {
    // For example, unit 0 is at 0xD800 and unit 2 at 0xD808, each header taking 64 bytes.
    drive.segment = static_cast<uint16_t>(kDeviceSegment + unit * kHeaderParagraphs);
    uint8_t* h = machine_.Linear(RealModeAddress{drive.segment, 0});
    std::memset(h, 0, kHeaderParagraphs * 16);
    // A next-driver pointer of all ones marks the end of the chain.
    Put32(h, 0xFFFFFFFFu);
    Put16(h + 4, kDeviceAttributes);
    Put16(h + 6, kStrategyOffset);
    Put16(h + 8, kInterruptOffset);
    std::memcpy(h + 10, "CDROM$$ ", 8);
    h[16] = static_cast<uint8_t>(drive.letter);
    // The drive number is 1-based: A gives 1 and D gives 4.
    h[20] = static_cast<uint8_t>(drive.letter - 'A' + 1);
    h[21] = 1;  // one unit
    char letter = drive.letter;
    // The routines capture the letter rather than the Drive, because the vector may move or
    // reorder its elements. The strategy call must come first: it stores ES:BX as a linear
    // address, and the interrupt call processes whatever address was stored last (0 before any
    // strategy call).
    machine_.BindRealModeCode({drive.segment, kStrategyOffset}, [this, letter](RealModeRegs& r) {
        if (Drive* d = Find(letter)) d->request = (static_cast<uint32_t>(r.es) << 4) + r.bx();
    });
    machine_.BindRealModeCode({drive.segment, kInterruptOffset}, [this, letter](RealModeRegs&) {
        if (Drive* d = Find(letter)) Process(*d, d->request);
    });
}

void CdRomServices::SetInstalled(bool installed) { installed_ = installed; }

void CdRomServices::SetVersion(uint8_t major, uint8_t minor) {
    major_ = major;
    minor_ = minor;
}

void CdRomServices::SetDoorOpen(char letter, bool open) {
    if (Drive* d = Find(letter)) {
        // Only closing a door that was open counts as a media change; every call drops the layout,
        // so the next access rescans the host folder.
        if (d->doorOpen && !open) d->mediaChanged = true;
        d->doorOpen = open;
        d->laidOut = false;
    }
}

void CdRomServices::SetDiscPresent(char letter, bool present) {
    if (Drive* d = Find(letter)) {
        if (!d->discPresent && present) d->mediaChanged = true;
        d->discPresent = present;
        d->laidOut = false;
    }
}

// Negative counts are clamped to 0, which makes a seek finish at the first head-position poll.
void CdRomServices::SetSeekPolls(int polls) { seekPolls_ = std::max(0, polls); }

bool CdRomServices::Ready(char letter) const {
    const Drive* d = Find(letter);
    // With the extensions removed, every CD drive is not ready, while letters with no CD drive
    // still count as ready.
    return d == nullptr || (installed_ && !d->doorOpen && d->discPresent);
}

CdRomServices::DriveInfo CdRomServices::Info(char letter) const {
    const Drive* d = Find(letter);
    return d != nullptr ? d->info : DriveInfo{};
}

RealModeAddress CdRomServices::DeviceHeader(char letter) const {
    const Drive* d = Find(letter);
    return d != nullptr ? RealModeAddress{d->segment, 0} : RealModeAddress{};
}

// May lay out the disc first; returns -1 for an unknown letter or a path that is not on the disc.
int64_t CdRomServices::FirstSector(char letter, const char* path) {
    Drive* d = Find(letter);
    if (d == nullptr) return -1;
    const Extent* e = ExtentOf(*d, path);
    return e != nullptr ? int64_t{e->first} : -1;
}

// --- The disc's layout ------------------------------------------------------------

void CdRomServices::Layout(Drive& drive) {
    if (drive.laidOut) return;
    drive.extents.clear();
    drive.byHost.clear();
    // Set before the checks below, so a missing or non-directory root gives an empty disc that is
    // not rescanned on each call.
    drive.laidOut = true;
    const std::string& root = machine_.Settings().drives[drive.letter - 'A'];
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return;

    // Directories in path order, each as long as its records, then the files.
    // A link out of the drive is not on the disc; a linked folder already
    // laid out is not laid out again (a link to a parent would never end).
    const fs::path realRoot = fs::canonical(root, ec);
    std::vector<fs::path> folders{fs::path(root)};
    std::vector<fs::path> files;
    std::set<fs::path> seen{realRoot};
    // folders grows while it is walked, so an index is used rather than iterators, which push_back
    // would invalidate. The result is breadth-first: the root, then its subfolders in sorted
    // order, then theirs.
    for (size_t i = 0; i < folders.size(); ++i) {
        for (const fs::path& p : SortedEntries(folders[i])) {
            if (!StaysInDrive(p, realRoot)) continue;
            // Only files and folders are on the disc (a pipe would block its read).
            if (fs::is_regular_file(p, ec)) files.push_back(p);
            else if (!fs::is_directory(p, ec)) continue;
            else if (seen.insert(fs::canonical(p, ec)).second) folders.push_back(p);
        }
    }
    uint32_t sector = kFirstDataSector;
    for (const fs::path& f : folders) {
        // Each listed entry counts 33 bytes plus its upper-case name plus 3. For example, a folder
        // holding only README.TXT needs 68 + 46 = 114 bytes, which is 1 sector, and its size is
        // recorded as 2048.
        uint64_t bytes = 68;  // the "." and ".." records
        for (const fs::path& p : SortedEntries(f)) bytes += 33 + UpperName(p).size() + 3;
        Extent e{sector, SectorsFor(bytes), static_cast<uint32_t>(SectorsFor(bytes) * kSectorBytes), true,
                 f.string()};
        sector += e.sectors;
        drive.extents.push_back(e);
    }
    for (const fs::path& f : files) {
        // A file whose size cannot be read counts as empty. An empty file takes 0 sectors and
        // shares its first sector with the next extent.
        uint64_t size = fs::file_size(f, ec);
        if (ec) size = 0;
        // The sector count uses the full size, but the recorded size is clamped to 32 bits.
        Extent e{sector, SectorsFor(size), static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFF)), false,
                 f.string()};
        sector += e.sectors;
        drive.extents.push_back(e);
    }
    // Keys are host paths as built from the drive table's root, not canonical paths; if two
    // extents share a string, the later one wins.
    for (size_t i = 0; i < drive.extents.size(); ++i) drive.byHost[drive.extents[i].host] = i;
}

const CdRomServices::Extent* CdRomServices::ExtentOf(Drive& drive, const std::string& dosPath) {
    std::string path = dosPath;
    if (path.size() >= 2 && path[1] == ':') {
        // A path naming another drive letter is not on this disc.
        if (Upper(path[0]) != drive.letter) return nullptr;
        path.erase(0, 2);
    }
    std::string full{drive.letter, ':'};
    // For example, "BRV\X" becomes "D:\BRV\X" and an empty path becomes "D:\".
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) full += '\\';
    full += path;
    std::string host;
    // A failed translation returns null before any layout, and DirectoryEntry then reads the DOS
    // error that it leaves.
    if (!machine_.Dos().HostPath(full.c_str(), &host)) return nullptr;
    Layout(drive);
    auto it = drive.byHost.find(host);
    if (it == drive.byHost.end()) {
        // The root comes back from the drive table as written there.
        auto root = drive.byHost.find(fs::path(host).string());
        return root != drive.byHost.end() ? &drive.extents[root->second] : nullptr;
    }
    return &drive.extents[it->second];
}

// --- INT 2Fh ------------------------------------------------------------------------

uint8_t* CdRomServices::Memory(uint32_t linear, uint32_t bytes) {
    // The subtraction form avoids overflow in linear + bytes; a range ending exactly at the top of
    // conventional memory passes.
    if (linear > Machine::kConventionalSize || bytes > Machine::kConventionalSize - linear) return nullptr;
    return machine_.Linear(linear);
}

void CdRomServices::ServeInt2F(RealModeRegs& regs) {
    // Requests for other AH values return with the registers untouched.
    if (regs.ah() != 0x15 || !installed_) return;  // not ours: nobody answers
    // Carry is cleared first, and only the error paths set it again.
    regs.setCarry(false);
    switch (regs.al()) {
        case 0x00:
            regs.setBx(static_cast<uint16_t>(drives_.size()));
            // CX is the first drive's index with A as 0; since drives_ is sorted, this is the
            // lowest letter.
            regs.setCx(drives_.empty() ? 0 : static_cast<uint16_t>(drives_[0].letter - 'A'));
            break;
        case 0x0B: {
            // CX is a drive index, and values of 26 or more match no drive. AX is 0 for a letter
            // that is not a CD drive, while BX always carries the signature.
            Drive* d = regs.cx() < 26 ? Find(static_cast<char>('A' + regs.cx())) : nullptr;
            regs.setAx(d != nullptr ? kIsCdDrive : 0);
            regs.setBx(cdext::kCdSignature);
            break;
        }
        case 0x0C:
            // Major in the high byte: version 2.21 gives 0x0215.
            regs.setBx(static_cast<uint16_t>((major_ << 8) | minor_));
            break;
        case 0x0F:
            DirectoryEntry(regs);
            break;
        case 0x10: {
            Drive* d = regs.cx() < 26 ? Find(static_cast<char>('A' + regs.cx())) : nullptr;
            if (d == nullptr) {
                regs.setAx(kDosInvalidDrive);
                regs.setCarry(true);
                break;
            }
            // The request header at ES:BX goes through the same path as a call to the driver's own
            // routines.
            Process(*d, (static_cast<uint32_t>(regs.es) << 4) + regs.bx());
            break;
        }
        default:
            regs.setAx(kDosInvalidFunction);
            regs.setCarry(true);
            break;
    }
}

// Function 150Fh: the ISO 9660 directory record of a path of the disc.
void CdRomServices::DirectoryEntry(RealModeRegs& regs) {
    auto fail = [&](uint16_t error) {
        regs.setAx(error);
        regs.setCarry(true);
    };
    // Unlike 150Bh, only CL selects the drive and CH is ignored.
    Drive* d = (regs.cx() & 0xFF) < 26 ? Find(static_cast<char>('A' + (regs.cx() & 0xFF))) : nullptr;
    if (d == nullptr) return fail(kDosInvalidDrive);
    if (!Ready(d->letter)) return fail(kDosNotReady);
    std::string path;
    uint32_t at = (static_cast<uint32_t>(regs.es) << 4) + regs.bx();
    const uint8_t* text = Memory(at, 1);
    // The path is read from ES:BX until a NUL, 128 characters or the end of conventional memory.
    while (text != nullptr && path.size() < 128 && at < Machine::kConventionalSize && *machine_.Linear(at) != 0)
        path += static_cast<char>(*machine_.Linear(at++));
    // The record goes to the buffer whose segment is in SI and offset in DI.
    uint8_t* out = Memory((static_cast<uint32_t>(regs.esi & 0xFFFF) << 4) + (regs.edi & 0xFFFF), kEntryRoom);
    if (out == nullptr) return fail(kDosInvalidFunction);
    const Extent* e = ExtentOf(*d, path);
    if (e == nullptr) return fail(machine_.Dos().LastError() == kDosPathNotFound ? kDosPathNotFound : kDosFileNotFound);

    // Files carry the version suffix and directories do not, so README.TXT is written as
    // README.TXT;1.
    std::string name = e->directory ? UpperName(e->host) : UpperName(e->host) + ";1";
    size_t length = 33 + name.size();
    // Padded to an even length: that 12-character name gives 45, then 46.
    length += length & 1;
    std::memset(out, 0, length);
    out[0] = static_cast<uint8_t>(length);
    Put32(out + 2, e->first);
    Put32Big(out + 6, e->first);
    Put32(out + 10, e->size);
    Put32Big(out + 14, e->size);
    std::memcpy(out + 18, kRecorded, sizeof kRecorded);
    out[25] = e->directory ? 0x02 : 0x00;
    // Together with out[31], this writes volume sequence number 1 in both byte orders.
    Put16(out + 28, 1);
    out[31] = 1;
    out[32] = static_cast<uint8_t>(name.size());
    std::memcpy(out + 33, name.data(), name.size());
    regs.setAx(kIso9660);
}

// --- The device driver ------------------------------------------------------------------

void CdRomServices::Process(Drive& drive, uint32_t request) {
    // A request header that does not fit in conventional memory gets no reply at all, not even a
    // status. Otherwise the status word at offset 3 is always written, with the done bit set.
    uint8_t* h = Memory(request, kRequestBytes);
    if (h == nullptr) return;
    uint16_t status = kDone;
    bool ready = Ready(drive.letter);
    switch (h[2]) {
        case kCommandIoctlInput: {
            // The transfer address is at offset 14 and its length at 18. At least one byte is
            // checked, so the control code can be read even when the length is 0.
            uint8_t* block = Memory(FarLinear(h + 14), std::max<uint16_t>(Get16(h + 18), 1));
            status |= block != nullptr ? IoctlInput(drive, block, Get16(h + 18)) : kError | kGeneralFailure;
            break;
        }
        case kCommandIoctlOutput: {
            uint8_t* block = Memory(FarLinear(h + 14), 2);
            // Only control code 1 (lock or unlock the door) is served; a non-zero second byte
            // locks it.
            if (block != nullptr && block[0] == 1) drive.info.locked = block[1] != 0;
            else status |= kError | kUnknownCommand;
            break;
        }
        case kCommandReadLong:
            status |= ready ? ReadLong(drive, h) : kError | kNotReady;
            break;
        case kCommandSeek:
            if (!ready) {
                status |= kError | kNotReady;
                break;
            }
            // A seek only records its target; HeadPosition moves the head after enough polls, and
            // a READ LONG cancels the seek.
            ++drive.info.seeks;
            drive.target = Get32(h + 20);
            drive.seeking = true;
            drive.pollsLeft = seekPolls_;
            break;
        default:
            status |= kError | kUnknownCommand;
            break;
    }
    Put16(h + 3, status);
}

// room is the caller's transfer length. A block too short for its code gives a general failure, an
// unknown code gives an unknown-command error, and success returns 0, which Process merges with
// the done bit.
uint16_t CdRomServices::IoctlInput(Drive& drive, uint8_t* block, uint32_t room) {
    auto fits = [&](uint32_t bytes) { return room >= bytes; };
    switch (block[0]) {
        case 0:  // the device header's address
            if (!fits(5)) break;
            Put16(block + 1, 0);
            Put16(block + 3, drive.segment);
            return 0;
        // The zero byte reports HSG addressing.
        case 1:  // where the head is (HSG)
            if (!fits(6)) break;
            block[1] = 0;
            Put32(block + 2, HeadPosition(drive));
            return 0;
        case 6: {  // device status
            if (!fits(5)) break;
            uint32_t status = kStatusCookedAndRaw;
            if (drive.doorOpen) status |= kStatusDoorOpen;
            if (!drive.info.locked) status |= kStatusDoorUnlocked;
            if (!drive.discPresent) status |= kStatusNoDisc;
            Put32(block + 1, status);
            return 0;
        }
        case 7:  // sector size
            if (!fits(4)) break;
            Put16(block + 2, kSectorBytes);
            return 0;
        case 9:  // media changed: 1 no, 0xFF yes
            if (!fits(2)) break;
            block[1] = drive.mediaChanged ? 0xFF : 1;
            // Reading the flag clears it, so each change is reported once.
            drive.mediaChanged = false;
            return 0;
        default:
            return kError | kUnknownCommand;
    }
    return kError | kGeneralFailure;
}

// A seek reaches its sector once the head has been asked for `seekPolls_` times.
uint32_t CdRomServices::HeadPosition(Drive& drive) {
    // With seekPolls_ at 2, the first two polls after a seek return the old head and the third
    // returns the target; with 0, the first poll returns it.
    ++drive.info.headPolls;
    if (drive.seeking) {
        if (drive.pollsLeft == 0) {
            drive.info.head = drive.target;
            drive.seeking = false;
        } else {
            --drive.pollsLeft;
        }
    }
    return drive.info.head;
}

// READ LONG, cooked 2048-byte sectors in HSG addressing.
uint16_t CdRomServices::ReadLong(Drive& drive, const uint8_t* h) {
    // Only HSG addressing (offset 13) and cooked mode (offset 24) are served.
    if (h[13] != 0 || h[24] != 0) return kError | kUnknownCommand;
    uint32_t count = Get16(h + 18);
    uint32_t start = Get32(h + 20);
    // The whole transfer must fit in conventional memory. A count of 0 reads nothing but still
    // moves the head to start.
    uint8_t* out = Memory(FarLinear(h + 14), count * kSectorBytes);
    if (out == nullptr) return kError | kGeneralFailure;
    Layout(drive);
    std::memset(out, 0, count * kSectorBytes);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t sector = start + i;
        // Finds the last extent starting at or before the sector. Sectors before the first data
        // sector, inside directories or past a file's end stay zero.
        auto it = std::upper_bound(drive.extents.begin(), drive.extents.end(), sector,
                                   [](uint32_t s, const Extent& e) { return s < e.first; });
        if (it == drive.extents.begin()) continue;
        const Extent& e = *(it - 1);
        if (e.directory || sector >= e.first + e.sectors) continue;
        std::ifstream in(e.host, std::ios::binary);
        // The file is reopened for each sector. A short last sector reads only up to the file's
        // end, and the rest keeps the zeros written above.
        in.seekg(static_cast<std::streamoff>(sector - e.first) * kSectorBytes);
        in.read(reinterpret_cast<char*>(out + i * kSectorBytes), kSectorBytes);
    }
    drive.info.sectorsRead += static_cast<int>(count);
    // The head ends just past the last sector read, and any pending seek is cancelled.
    drive.info.head = start + count;
    drive.seeking = false;
    return 0;
}

}  // namespace platform
