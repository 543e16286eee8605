// The stand-in machine: the one object that replaces DOS/4GW, DPMI, the BIOS
// and the PC's hardware. The engine reaches it through thin calls that keep
// the register structures and function numbers of the DOS PC's interfaces
// (DPMI 0100h/0101h, 0200h/0201h, 0204h/0205h, 0300h, 0600h/0601h, port I/O).
//
// No thread runs program code: interrupts are delivered synchronously, in
// time order, whenever the program reaches a service point (Service, the
// waits, Advance). Devices plug in through the port bus, the interrupt
// vectors and the timer list.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <compare>
#include <functional>
#include <string>

#include "platform/hostmem.h"
#include "platform/regs.h"
#include "platform/settings.h"

namespace platform {

class DosServices;
class CdRomServices;

using Nanos = int64_t;
inline constexpr Nanos kSecond = 1000000000;

struct RealModeAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
    uint32_t Linear() const { return (static_cast<uint32_t>(segment) << 4) + offset; }
    bool operator==(const RealModeAddress&) const = default;
};

// A block of conventional memory (DPMI 0100h): size, selector, real-mode
// segment and its address in the program's (host) address space.
struct DosBlock {
    uint32_t size = 0;
    uint16_t selector = 0;
    uint16_t segment = 0;
    uint8_t* linear = nullptr;
};

// Real-mode code: a host routine bound to a real-mode address. It stands
// for code the program copies into DOS memory, and for BIOS and DOS services.
using RealModeRoutine = std::function<void(RealModeRegs&)>;
// A protected-mode interrupt handler (DPMI 0205h).
using ProtectedHandler = std::function<void()>;
// The routine that ends the process; tests replace it with one that throws.
using ExitRoutine = void (*)(int code);

// A device on the I/O port bus.
class PortDevice {
public:
    static constexpr Nanos kAccessTime = 1000;   // one ISA bus access
    virtual ~PortDevice() = default;
    virtual uint8_t In8(uint16_t port) = 0;
    virtual void Out8(uint16_t port, uint8_t value) = 0;
};

enum class ClockKind {
    Virtual,  // moves only when the program waits or a test advances it
    Host,     // follows the host's monotonic clock (the sdl backend)
};

class Machine {
public:
    static constexpr uint32_t kConventionalSize = 0x110000;  // 1 MB + 64 KB
    static constexpr uint16_t kFirstFreeSegment = 0x0800;
    static constexpr uint16_t kEndOfDosMemory = 0xA000;      // 640 KB
    static constexpr uint32_t kBiosTickCount = 0x46C;
    static constexpr Nanos kBiosTickPeriod = 54925493;        // 65536 / 1193182 s

    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Back to power-on: memory cleared, default vectors, no timers, the
    // clock at 0. Devices attached by the engine are dropped.
    void Reset(const MachineSettings& settings, ClockKind clock);
    const MachineSettings& Settings() const { return settings_; }

    // --- Clock and interrupts --------------------------------------------
    Nanos Now() const { return now_; }
    void Service();                  // deliver every interrupt that is due
    void Wait();                     // idle until the next interrupt, then deliver it
    // Idles while the program waits for a key. On the headless machine with
    // nothing left that could press one (no scripted event to come, no
    // power-off time) the wait could never end: the run ends, exit code 1.
    void WaitForKey();
    void WaitUntil(Nanos when);      // idle until `when`, delivering on the way
    void Advance(Nanos delta);       // tests: move the clock, delivering on the way
    // The program spends `cost` in a busy loop (a port access, a poll of
    // memory that only time changes): the virtual clock moves on by it, the
    // host clock is only read; interrupts due on the way are delivered.
    void Spend(Nanos cost);
    ClockKind Clock() const { return clockKind_; }
    // The clock as it stands at this moment: on the host clock, the host's
    // time since power-on (Now() keeps the time of the last service point).
    Nanos ClockNow() const;
    int AddTimer(Nanos firstDue, Nanos period, std::function<void()> tick);  // period 0: once
    void RemoveTimer(int id);
    void DisableInterrupts() { interruptsEnabled_ = false; }
    void EnableInterrupts();
    void RaiseIrq(int irq);          // hardware interrupt line 0-7 (INT 8 + irq)
    uint32_t TimeOfDaySeconds() const;  // the real-time clock, seconds since 1970
    void SetRealTimeBase(uint32_t seconds) { realTimeBase_ = seconds; }

    // --- Conventional memory (DPMI 0100h / 0101h) ------------------------
    uint8_t* Conventional() { return conventional_.data(); }
    uint8_t* Linear(uint32_t address) { return conventional_.data() + address; }
    uint8_t* Linear(RealModeAddress a) { return Linear(a.Linear()); }
    bool DosAlloc(uint16_t paragraphs, DosBlock* block, uint16_t* largest = nullptr);
    bool DosFree(uint16_t selector);

    // --- Interrupt vectors (DPMI 0200h / 0201h / 0204h / 0205h) ----------
    RealModeAddress GetRealModeVector(uint8_t n) const;
    void SetRealModeVector(uint8_t n, RealModeAddress handler);
    ProtectedHandler GetProtectedModeVector(uint8_t n) const { return protectedVectors_[n]; }
    void SetProtectedModeVector(uint8_t n, ProtectedHandler handler);
    void BindRealModeCode(RealModeAddress where, RealModeRoutine code);
    void UnbindRealModeCode(RealModeAddress where);
    // A BIOS or DOS service: bound in the ROM area and set as the default
    // real-mode vector of interrupt n.
    void SetBiosService(uint8_t n, RealModeRoutine code);
    void RealModeInterrupt(uint8_t n, RealModeRegs& regs);   // DPMI 0300h
    // Calls real-mode code at an address as an interrupt would (DPMI 0302h):
    // how a handler chains to the previous handler it saved.
    void RealModeCall(RealModeAddress where, RealModeRegs& regs);
    void Interrupt(uint8_t n);       // as the CPU takes an interrupt in protected mode

    // --- Locking (DPMI 0600h / 0601h): bookkeeping only -------------------
    bool Lock(const void* start, std::size_t bytes);
    bool Unlock(const void* start, std::size_t bytes);
    bool IsLocked(const void* address) const;
    std::size_t LockedRegions() const { return locked_.size(); }

    // --- Physical memory of devices (DPMI 0800h / 0801h) --------------------
    // A device's memory at a physical address (a linear frame buffer); it
    // replaces what was attached at the same address before.
    void AttachPhysical(uint32_t base, uint32_t size, uint8_t* host);
    uint8_t* MapPhysical(uint32_t physical, uint32_t bytes);  // null: nothing there
    bool UnmapPhysical(const void* linear);
    std::size_t PhysicalMappings() const { return mapped_.size(); }

    // --- I/O ports ---------------------------------------------------------
    void AttachPorts(uint16_t first, uint16_t count, PortDevice* device);
    void DetachPorts(PortDevice* device);
    uint8_t PortIn8(uint16_t port);
    void PortOut8(uint16_t port, uint8_t value);

    // --- DOS and the CD-ROM extensions (INT 21h, INT 2Fh 15xxh) -----------
    DosServices& Dos() { return *dos_; }
    CdRomServices& CdRom() { return *cdRom_; }

    // --- Power and exit ----------------------------------------------------
    [[noreturn]] void Exit(int code);
    void SetExitRoutine(ExitRoutine routine) { exit_ = routine; }
    // What powering off does (BRV_POWER_OFF); by default the process ends.
    void SetPowerOffRoutine(std::function<void()> routine) { powerOff_ = std::move(routine); }
    bool PoweredOff() const { return poweredOff_; }
    // The host's SIGINT, SIGTERM and SIGHUP (a closed terminal, a dropped
    // remote session) are the machine's power switch: from the next
    // service point on, the machine powers off as BRV_POWER_OFF does.
    // The power watch ends a program that reaches none, and a second
    // interrupt ends it at once.
    static void InstallPowerSwitch();
    // A headless run with BRV_POWER_OFF: past that many seconds of host
    // time the power watch looks for a program stuck without service points.
    static void WatchPowerOffTime(int64_t seconds);
    // DOS's Ctrl-Break signal: the machine raises none (Ctrl-Break is only a
    // key for the program's keyboard handler), so ignoring it is bookkeeping.
    void IgnoreCtrlBreak() {}

private:
    // Timers in the order they fall due, among equal times the oldest
    // first; a period of 0 fires once.
    struct TimerKey {
        Nanos due;
        int id;
        auto operator<=>(const TimerKey&) const = default;
    };
    struct Timer {
        Nanos period;
        std::function<void()> tick;
    };
    struct DosArena {
        uint16_t segment;
        uint16_t paragraphs;
        uint16_t selector;
    };

    bool DeliverNext(Nanos limit);
    Nanos NextDue() const;           // -1: no timer
    void DeliverPendingIrqs();
    void SyncHostClock();
    void PowerOff();

    MachineSettings settings_;
    ClockKind clockKind_ = ClockKind::Virtual;
    Nanos now_ = 0;
    int64_t hostStart_ = 0;
    uint32_t realTimeBase_ = 0;
    // Timers that fire once and fall due no earlier than the last one queued
    // so (a script's events, read in time order) wait in `inOrder_`, which
    // takes and gives them at no cost of a search; the others (periodic
    // ones, and those that come earlier) in `timers_`. The next timer is the
    // earlier of the two fronts.
    HostMap<TimerKey, Timer> timers_;
    HostDeque<std::pair<TimerKey, std::function<void()>>> inOrder_;
    std::size_t onceTimers_ = 0;     // timers still to fire once (scripted input among them)
    int nextTimerId_ = 1;
    bool interruptsEnabled_ = true;
    uint8_t pendingIrqs_ = 0;
    bool poweredOff_ = false;

    HostVector<uint8_t> conventional_;
    HostVector<DosArena> dosBlocks_;
    uint16_t nextSelector_ = 0x100;
    ProtectedHandler protectedVectors_[256];
    HostMap<uint32_t, RealModeRoutine> realModeCode_;
    HostMap<uintptr_t, std::size_t> locked_;
    HostVector<PortDevice*> ports_;
    struct PhysicalRange {
        uint32_t base;
        uint32_t size;
        uint8_t* host;
    };
    HostVector<PhysicalRange> physical_;
    HostVector<const void*> mapped_;
    ExitRoutine exit_ = nullptr;
    std::function<void()> powerOff_;
    HostPtr<DosServices> dos_;
    HostPtr<CdRomServices> cdRom_;
};

// The one machine of the process.
Machine& TheMachine();

// The host's monotonic clock in nanoseconds, which a ClockKind::Host
// machine follows; `now` stands in for it (a test's own clock), nullptr
// gives the host's back.
void UseHostClock(int64_t (*now)());

// The power switch's watchdog. A power-off asked for (the host's SIGINT,
// SIGTERM or SIGHUP, or a BRV_POWER_OFF run still going at that many host seconds)
// is acted on at the program's next service point; code that loops without
// one would never stop. Once asked, a service point must come within
// kGrace of the program's own running time (the processor time its thread
// spends: a busy host that gives the program little of it is no stuck
// program), or the process ends at once with a line on standard error and
// exit code kStuckExit. The host's timer drives Tick; tests drive it with
// times of their own.
class PowerWatch {
public:
    using HostClock = Nanos (*)();
    using EndRoutine = void (*)(int code, const char* line);
    static constexpr Nanos kGrace = 2 * kSecond;
    static constexpr int kStuckExit = 124;
    static constexpr int kSecondInterruptExit = 130;

    // Nothing asked, no deadline; the host's clock, the end routine and the
    // program's running time to use (null: the host's monotonic clock, a
    // write and _exit, and the processor time of the thread that calls).
    void Reset(HostClock clock = nullptr, EndRoutine end = nullptr, HostClock running = nullptr);
    // From this host time on, the run counts as asked to power off
    // (BRV_POWER_OFF's seconds on the headless machine).
    void SetDeadline(Nanos hostTime);
    void Ask();            // a power-off asked for (signal-safe)
    void ServicePoint();   // the program reached one
    // The host timer: ends the process when an ask went unserved for
    // kGrace of the program's running time; true while the timer must
    // tick again.
    bool Tick();
    // The host's interrupt key: the second press ends the process at once.
    void Interrupt();
    // Around a host call that may take long and is no stuck program (the
    // window opening): the grace counts from its end, when the program
    // comes to its next service point.
    void HostBusy(bool busy);
    bool Asked() const { return asked_ != 0; }
    Nanos Now() const;
    Nanos Running() const;

private:
    HostClock clock_ = nullptr;
    HostClock running_ = nullptr;
    EndRoutine end_ = nullptr;
    volatile std::sig_atomic_t asked_ = 0;
    volatile std::sig_atomic_t served_ = 0;
    volatile std::sig_atomic_t presses_ = 0;
    volatile std::sig_atomic_t busy_ = 0;
    Nanos askedAt_ = 0;    // the program's running time at the ask
    Nanos deadline_ = -1;
};

PowerWatch& ThePowerWatch();

}  // namespace platform
