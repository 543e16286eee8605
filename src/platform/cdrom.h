// The CD-ROM extensions stand-in: INT 2Fh functions 15xxh and one CD-ROM
// device driver per CD drive letter, over the host folder that the drive
// table gives that letter (the distribution disc). The driver answers the
// standard device requests (IOCTL input and output, READ LONG, SEEK) through
// its strategy and interrupt routines, which real-mode code may also call
// directly. The disc's files are laid out in 2048-byte sectors as a
// mastering program lays out a disc: directories first, then every file
// from a sector boundary, in path order.
//
// Tests can open a drive's door, take its disc out, add drives, remove the
// extensions or give an old version, and make seeks take a number of head
// position polls.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/regs.h"

namespace platform {

class Machine;
struct RealModeAddress;

class CdRomServices {
public:
    static constexpr uint32_t kSectorBytes = 2048;
    static constexpr uint32_t kFirstDataSector = 20;   // after the system area and descriptors
    // Request status bits and error codes.
    static constexpr uint16_t kError = 0x8000;
    static constexpr uint16_t kBusy = 0x0200;
    static constexpr uint16_t kDone = 0x0100;
    static constexpr uint16_t kNotReady = 0x02;
    static constexpr uint16_t kUnknownCommand = 0x03;
    static constexpr uint16_t kGeneralFailure = 0x0C;
    // Device status bits (IOCTL input 6).
    static constexpr uint32_t kStatusDoorOpen = 0x001;
    static constexpr uint32_t kStatusDoorUnlocked = 0x002;
    static constexpr uint32_t kStatusCookedAndRaw = 0x004;
    static constexpr uint32_t kStatusNoDisc = 0x800;

    // One drive from the machine's settings (BRV_CD), door closed, disc in.
    explicit CdRomServices(Machine& machine);

    // --- The drives' states ----------------------------------------------------
    void AddDrive(char letter);
    void SetInstalled(bool installed);           // false: no extensions at all
    void SetVersion(uint8_t major, uint8_t minor);
    void SetDoorOpen(char letter, bool open);
    void SetDiscPresent(char letter, bool present);
    void SetSeekPolls(int polls);                 // head-position polls a seek takes
    // False for a CD drive that cannot be read now; true for other letters.
    bool Ready(char letter) const;

    struct DriveInfo {
        bool locked = false;
        uint32_t head = 0;          // sector under the head
        int seeks = 0;
        int sectorsRead = 0;
        int headPolls = 0;
    };
    DriveInfo Info(char letter) const;
    RealModeAddress DeviceHeader(char letter) const;
    // The first sector of a file or directory of the disc ("\BRV\..."), or -1.
    int64_t FirstSector(char letter, const char* path);

private:
    struct Extent {
        uint32_t first = 0;
        uint32_t sectors = 0;
        uint32_t size = 0;
        bool directory = false;
        std::string host;
    };
    struct Drive {
        char letter = 0;
        bool doorOpen = false;
        bool discPresent = true;
        bool mediaChanged = false;
        bool seeking = false;
        uint32_t target = 0;
        int pollsLeft = 0;
        uint32_t request = 0;       // linear address the strategy routine was given
        uint16_t segment = 0;       // of the device header
        DriveInfo info;
        bool laidOut = false;
        std::vector<Extent> extents;            // in sector order
        std::map<std::string, size_t> byHost;   // host path -> extent
    };

    Drive* Find(char letter);
    const Drive* Find(char letter) const;
    void InstallDevice(Drive& drive, size_t unit);
    void ServeInt2F(RealModeRegs& regs);
    void DirectoryEntry(RealModeRegs& regs);
    void Process(Drive& drive, uint32_t request);
    uint16_t IoctlInput(Drive& drive, uint8_t* block, uint32_t room);
    uint16_t ReadLong(Drive& drive, const uint8_t* header);
    uint32_t HeadPosition(Drive& drive);
    void Layout(Drive& drive);
    const Extent* ExtentOf(Drive& drive, const std::string& dosPath);
    uint8_t* Memory(uint32_t linear, uint32_t bytes);

    Machine& machine_;
    bool installed_ = true;
    uint8_t major_ = 2;
    uint8_t minor_ = 21;
    int seekPolls_ = 0;
    std::vector<Drive> drives_;
};

}  // namespace platform
