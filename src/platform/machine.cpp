// The stand-in machine's core: clock, interrupts, conventional memory,
// vectors, locking, the port bus and the process exit.
#include "platform/machine.h"
#include "platform/soundhw.h"

#include "H/bytes.h"
#include "platform/cdrom.h"
#include "platform/dos.h"

#include "platform/kbdctrl.h"
#include "platform/gameport.h"
#include "platform/mousedrv.h"
#include "platform/vidcard.h"
#include "platform/kitstate.h"
#include "platform/winclose.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// What closing the window does first (winclose.h).
std::function<bool()> g_closeRoutine;

// Runs a PC-like machine for a DOS-extended program on a nanosecond clock that is either virtual,
// moved only by waits and spending, or following the host. The clock drives a timer queue whose
// routines raise IRQs, which reach protected-mode handlers or real-mode routines bound at vector
// addresses. Reset rebuilds every part and powers on the devices, the BIOS tick and DOS in that
// order. Service, Wait, WaitUntil, Advance and Spend all repeat DeliverNext, while the
// power-switch signals only set a flag and drive a watch that ends the process when the program
// stops reaching service points. Each BIOS service sits at F000h:n*4 in kRomSegment.
constexpr uint16_t kRomSegment = 0xF000;
// The real-time clock of a headless machine starts at a fixed moment, so
// every headless run sees the same date: 9 January 1997, 12:00 UTC.
constexpr uint32_t kHeadlessRealTime = 852811200;

// Set by UseHostClock; when non-null it replaces the steady clock as the source of host time, so a
// test can drive ClockKind::Host runs.
int64_t (*g_hostClock)() = nullptr;

int64_t HostNanos() {
    if (g_hostClock != nullptr) return g_hostClock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using bytes::Get16;
using bytes::Put16;

}  // namespace

Machine::Machine() { Reset(MachineSettings{}, ClockKind::Virtual); }
Machine::~Machine() = default;

// The order matters: vectors point into the ROM segment before services are bound there, and the
// port table is cleared before the devices power on and attach their ports.
void Machine::Reset(const MachineSettings& settings, ClockKind clock) {
    settings_ = settings;
    clockKind_ = clock;
    now_ = 0;
    hostStart_ = HostNanos();
    realTimeBase_ = clock == ClockKind::Host
                        ? static_cast<uint32_t>(std::time(nullptr))
                        : kHeadlessRealTime;
    timers_.clear();
    inOrder_.clear();
    onceTimers_ = 0;
    nextTimerId_ = 1;
    interruptsEnabled_ = true;
    pendingIrqs_ = 0;
    poweredOff_ = false;
    // Zeroed memory leaves the vector table, BIOS data and tick count at zero until the lines
    // below fill them.
    conventional_.assign(kConventionalSize, 0);
    dosBlocks_.clear();
    nextSelector_ = 0x100;
    for (auto& v : protectedVectors_) v = nullptr;
    realModeCode_.clear();
    locked_.clear();
    // One slot per I/O port, 65536 in all; a null slot reads FFh in PortIn8.
    ports_.assign(0x10000, nullptr);
    physical_.clear();
    mapped_.clear();
    exit_ = nullptr;
    powerOff_ = nullptr;
    g_closeRoutine = nullptr;
    // Every vector starts at F000h:n*4 with no routine bound, so an interrupt nobody serves does
    // nothing in RealModeCall.
    for (int n = 0; n < 256; ++n)
        SetRealModeVector(static_cast<uint8_t>(n), {kRomSegment, static_cast<uint16_t>(n * 4)});

    // The BIOS timer: IRQ 0 at 18.2 Hz, whose service counts the ticks at 46Ch.
    SetBiosService(0x08, [this](RealModeRegs&) {
        // The tick count is a little-endian 32-bit value; it wraps at 2^32 and has no midnight
        // rollover.
        uint8_t* p = Linear(kBiosTickCount);
        uint32_t ticks = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
                         (static_cast<uint32_t>(p[3]) << 24);
        ++ticks;
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(ticks >> (8 * i));
    });
    // Periodic, first due one period after power-on, so the tick count is still 0 at time 0.
    AddTimer(kBiosTickPeriod, kBiosTickPeriod, [this] { RaiseIrq(0); });
    // Only the virtual clock gets a scheduled power-off; for example, 30 seconds makes a one-shot
    // due at 30 * kSecond of virtual time.
    if (settings_.powerOffSeconds > 0 && clock == ClockKind::Virtual)
        AddTimer(settings_.powerOffSeconds * kSecond, 0, [this] { PowerOff(); });
    TheKeyboardController().PowerOn(*this);
    TheVideoCard().PowerOn(*this);
    TheMouseDriver().PowerOn(*this);
    TheGamePort().PowerOn(*this);
    TheSoundCards().PowerOn(*this);
    SoundKitPowerOn();
    // DOS and the CD-ROM extensions come up with the machine's drive table.
    dos_ = MakeHost<DosServices>(*this);
    cdRom_ = MakeHost<CdRomServices>(*this);
    // The program starts where its folder lies: the drive and directory
    // that hold it (a directory DOS cannot name leaves the drive's root).
    if (dos_->SelectDrive(settings_.startDrive) && !settings_.startDirectory.empty())
        dos_->ChangeDir(("\\" + settings_.startDirectory).c_str());
}

// --- Clock and interrupts ---------------------------------------------------

Nanos Machine::ClockNow() const {
    // The host clock never reads below now_, which a virtual advance may have pushed ahead: with
    // now_ at 5 s and 4 s of host time elapsed, it returns 5 s.
    return clockKind_ == ClockKind::Host ? std::max(now_, HostNanos() - hostStart_) : now_;
}

void Machine::SyncHostClock() {
    now_ = ClockNow();
}

namespace {
// Written by the signal handlers and read and cleared in DeliverNext, so PowerOff runs on the
// program's own thread.
volatile std::sig_atomic_t g_powerSwitch = 0;
constexpr unsigned kTickSeconds = 1;

// Only SIGINT counts toward the second-interrupt exit; every signal opens a power-off request and
// starts one-second alarm ticks.
extern "C" void PressPowerSwitch(int signal) {
    if (signal == SIGINT) ThePowerWatch().Interrupt();
    g_powerSwitch = 1;
    ThePowerWatch().Ask();
    alarm(kTickSeconds);
}

extern "C" void TickPowerWatch(int) {
    // Tick's result decides whether the alarm is armed again; false stops the ticks.
    if (ThePowerWatch().Tick()) alarm(kTickSeconds);
}

// Signal-safe: the line and _exit.
void EndAtOnce(int code, const char* line) {
    // _exit skips stdio flushing and atexit handlers, so only this raw write reaches stderr.
    ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
    (void)written;
    _exit(code);
}

Nanos HostTime(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return Nanos{t.tv_sec} * kSecond + t.tv_nsec;
}

Nanos HostMonotonic() { return HostTime(CLOCK_MONOTONIC); }

// The processor time of the program's thread (the one that started the
// watch), read from the timer's signal in whatever thread it lands.
clockid_t g_programClock = CLOCK_THREAD_CPUTIME_ID;
Nanos ProgramRunning() { return HostTime(g_programClock); }

// All four signals are blocked while any of their handlers runs, so a press and a tick never
// interleave; SA_RESTART resumes interrupted system calls.
void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int blocked : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&action.sa_mask, blocked);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}
}  // namespace

void Machine::InstallPowerSwitch() {
    // The watch is reset before the handlers are installed, which also takes the CPU clock of the
    // calling thread as the program's clock.
    ThePowerWatch().Reset();
    Handle(SIGINT, PressPowerSwitch);
    Handle(SIGTERM, PressPowerSwitch);
    Handle(SIGHUP, PressPowerSwitch);  // a closed terminal or a dropped session
    Handle(SIGALRM, TickPowerWatch);
}

void Machine::WatchPowerOffTime(int64_t seconds) {
    PowerWatch& watch = ThePowerWatch();
    // The deadline is on the watch's own clock; the alarm fires at it, and that Tick finds the
    // deadline passed and opens a request.
    watch.SetDeadline(watch.Now() + seconds * kSecond);
    alarm(static_cast<unsigned>(seconds));
}

// --- The power watch ---------------------------------------------------------

void PowerWatch::Reset(HostClock clock, EndRoutine end, HostClock running) {
    // Null arguments choose the host defaults; if the thread's CPU clock cannot be had, the
    // monotonic clock measures running time instead.
    clock_ = clock != nullptr ? clock : HostMonotonic;
    end_ = end != nullptr ? end : EndAtOnce;
    if (running == nullptr && pthread_getcpuclockid(pthread_self(), &g_programClock) != 0)
        g_programClock = CLOCK_MONOTONIC;
    running_ = running != nullptr ? running : ProgramRunning;
    asked_ = 0;
    served_ = 0;
    presses_ = 0;
    busy_ = 0;
    askedAt_ = 0;
    // A negative deadline means none.
    deadline_ = -1;
}

// The fallback lets Now work even before Reset has run.
Nanos PowerWatch::Now() const { return (clock_ != nullptr ? clock_ : HostMonotonic)(); }

Nanos PowerWatch::Running() const { return (running_ != nullptr ? running_ : ProgramRunning)(); }

void PowerWatch::SetDeadline(Nanos hostTime) { deadline_ = hostTime; }

void PowerWatch::Ask() {
    // An open request is kept, so repeated presses do not restart its grace period.
    if (asked_ != 0) return;
    askedAt_ = Running();
    served_ = 0;
    asked_ = 1;
}

void PowerWatch::ServicePoint() {
    if (asked_ != 0) served_ = 1;
}

// Returns whether another tick is needed: an unserved request keeps ticking until the program
// reaches a service point or has run kGrace of processor time since the request, and then the
// process ends with kStuckExit.
bool PowerWatch::Tick() {
    const Nanos now = Now();
    const bool pastDeadline = deadline_ >= 0 && now >= deadline_;
    if (asked_ == 0 && pastDeadline) Ask();
    if (asked_ == 0) return false;
    if (served_ != 0) {
        // Acted on, or (past the deadline) still running: a later tick asks again.
        asked_ = 0;
        // Past the deadline the ticks go on, so the next one asks again and the program must keep
        // reaching service points.
        return pastDeadline;
    }
    // While the host side is busy, the grace period restarts, so busy time never counts against
    // the program.
    if (busy_ != 0) {
        askedAt_ = Running();
        return true;
    }
    if (Running() - askedAt_ >= kGrace) {
        (end_ != nullptr ? end_ : EndAtOnce)(
            kStuckExit, "machine: the program reached no service point within 2 seconds of the power-off; ended\n");
        return false;
    }
    return true;
}

void PowerWatch::HostBusy(bool busy) {
    busy_ = busy ? 1 : 0;
    // Leaving the busy state restarts the grace period of an open request.
    if (!busy && asked_ != 0) askedAt_ = Running();
}

void PowerWatch::Interrupt() {
    // The first SIGINT only counts; the second ends the process at once, even if the program is
    // still responsive.
    presses_ = presses_ + 1;
    if (presses_ < 2) return;
    (end_ != nullptr ? end_ : EndAtOnce)(kSecondInterruptExit, "machine: a second interrupt; ended\n");
}

PowerWatch& ThePowerWatch() {
    static PowerWatch watch;
    return watch;
}

bool Machine::DeliverNext(Nanos limit) {
    // Each call is a service point, and a pending power switch is acted on before any timer.
    ThePowerWatch().ServicePoint();
    if (g_powerSwitch != 0) {
        g_powerSwitch = 0;
        PowerOff();
        return false;
    }
    const Nanos due = NextDue();
    if (due < 0 || due > limit) return false;
    // Only the virtual clock jumps to the due time; the host clock was already synced by the
    // caller.
    if (clockKind_ == ClockKind::Virtual) now_ = std::max(now_, due);
    std::function<void()> tick;
    // When the front of inOrder_ is not less than the map's first key, the map's timer runs first.
    if (!inOrder_.empty() && (timers_.empty() || inOrder_.front().first < timers_.begin()->first)) {
        tick = std::move(inOrder_.front().second);
        inOrder_.pop_front();
        --onceTimers_;
    } else if (timers_.begin()->second.period > 0) {
        // The periodic timer is rescheduled before its routine runs (due 100 with period 10
        // becomes 110), and the routine runs from a copy, so the routine may remove the timer or
        // add others.
        auto next = timers_.extract(timers_.begin());
        tick = next.mapped().tick;  // the timer stays, and its routine may remove it
        next.key().due += next.mapped().period;
        timers_.insert(std::move(next));
    } else {
        // A one-shot is taken out and erased before it runs, so its routine may add timers freely.
        tick = std::move(timers_.begin()->second.tick);
        timers_.erase(timers_.begin());
        --onceTimers_;
    }
    tick();
    return true;
}

Nanos Machine::NextDue() const {
    // -1 means no timer of either kind is pending.
    if (timers_.empty()) return inOrder_.empty() ? -1 : inOrder_.front().first.due;
    const Nanos due = timers_.begin()->first.due;
    return inOrder_.empty() ? due : std::min(due, inOrder_.front().first.due);
}

void Machine::Service() {
    // Runs everything due by the current time without moving a virtual clock forward.
    SyncHostClock();
    while (DeliverNext(now_)) {
    }
}

void Machine::Wait() {
    const Nanos due = NextDue();
    if (due < 0) return;  // nothing will ever happen: do not hang
    WaitUntil(due);
}

void Machine::WaitForKey() {
    // Headless with a virtual clock and no one-shot timer left, only periodic timers such as the
    // BIOS tick remain, and none of them can bring a key, so the program exits with code 1 instead
    // of waiting forever.
    if (clockKind_ == ClockKind::Virtual && settings_.backend == Backend::Headless && onceTimers_ == 0) {
        std::fprintf(stderr,
                     "machine: the program waits for a key, and no BRV_SCRIPT event or BRV_POWER_OFF "
                     "time is left to come\n");
        Exit(1);
    }
    Wait();
}

void Machine::WaitUntil(Nanos when) {
    // The host loop returns only from inside, when the time is reached or the machine is powered
    // off; it sleeps until the earlier of `when` and the next timer.
    if (clockKind_ == ClockKind::Host) {
        for (;;) {
            Service();
            if (now_ >= when || poweredOff_) return;
            const Nanos next = NextDue();
            const Nanos due = next < 0 ? when : std::min(when, next);
            if (due > now_) std::this_thread::sleep_for(std::chrono::nanoseconds(due - now_));
        }
    }
    // Virtual clock: every timer due by `when` runs in order, then the clock stands at `when` even
    // if nothing was due.
    while (DeliverNext(when)) {
    }
    now_ = std::max(now_, when);
}

void Machine::Advance(Nanos delta) { WaitUntil(now_ + delta); }

void Machine::Spend(Nanos cost) {
    // On the host clock real time passes by itself, so spending only services what is due.
    if (clockKind_ == ClockKind::Virtual) WaitUntil(now_ + cost);
    else Service();
}

int Machine::AddTimer(Nanos firstDue, Nanos period, std::function<void()> tick) {
    int id = nextTimerId_++;
    if (period == 0) ++onceTimers_;
    // A one-shot due no earlier than the last queued one is appended to the deque, which stays
    // sorted at constant cost; earlier one-shots and all periodic timers go to the ordered map.
    if (period == 0 && (inOrder_.empty() || firstDue >= inOrder_.back().first.due))
        inOrder_.emplace_back(TimerKey{firstDue, id}, std::move(tick));
    else
        timers_.emplace(TimerKey{firstDue, id}, Timer{period, std::move(tick)});
    return id;
}

// Only the few periodic timers are ever removed: a walk finds them.
void Machine::RemoveTimer(int id) {
    for (auto t = timers_.begin(); t != timers_.end(); ++t) {
        if (t->first.id != id) continue;
        // One-shots that went into the map are counted too.
        if (t->second.period == 0) --onceTimers_;
        timers_.erase(t);
        return;
    }
    auto once = std::find_if(inOrder_.begin(), inOrder_.end(), [id](const auto& t) { return t.first.id == id; });
    if (once == inOrder_.end()) return;
    inOrder_.erase(once);
    --onceTimers_;
}

void Machine::EnableInterrupts() {
    interruptsEnabled_ = true;
    DeliverPendingIrqs();
}

void Machine::RaiseIrq(int irq) {
    // Only bits 0 to 7 fit in the pending mask; the IRQ is delivered at once when interrupts are
    // enabled, otherwise when EnableInterrupts is called.
    pendingIrqs_ = static_cast<uint8_t>(pendingIrqs_ | (1u << irq));
    DeliverPendingIrqs();
}

void Machine::DeliverPendingIrqs() {
    while (interruptsEnabled_ && pendingIrqs_ != 0) {
        int irq = 0;
        while ((pendingIrqs_ & (1u << irq)) == 0) ++irq;
        pendingIrqs_ = static_cast<uint8_t>(pendingIrqs_ & ~(1u << irq));
        Interrupt(static_cast<uint8_t>(8 + irq));
    }
}

uint32_t Machine::TimeOfDaySeconds() const {
    // Whole seconds of the clock are added: 90.5 s after reset gives the base plus 90.
    return realTimeBase_ + static_cast<uint32_t>(now_ / kSecond);
}

// --- Conventional memory ----------------------------------------------------

bool Machine::DosAlloc(uint16_t paragraphs, DosBlock* block, uint16_t* largest) {
    // First fit in segment order over the gaps between kFirstFreeSegment, the blocks and
    // kEndOfDosMemory; selectors step by 8 from 100h and are never reused. With a block at
    // kFirstFreeSegment + 40h, a request for 30h paragraphs lands at kFirstFreeSegment.
    std::sort(dosBlocks_.begin(), dosBlocks_.end(),
              [](const DosArena& a, const DosArena& b) { return a.segment < b.segment; });
    uint32_t start = kFirstFreeSegment;
    uint32_t biggest = 0;
    for (size_t i = 0; i <= dosBlocks_.size(); ++i) {
        uint32_t end = i < dosBlocks_.size() ? dosBlocks_[i].segment : kEndOfDosMemory;
        uint32_t room = end - start;
        // A request for zero paragraphs never succeeds and only reports the largest gap.
        if (paragraphs > 0 && room >= paragraphs) {
            DosArena a{static_cast<uint16_t>(start), paragraphs, nextSelector_};
            nextSelector_ = static_cast<uint16_t>(nextSelector_ + 8);
            dosBlocks_.push_back(a);
            // Size in bytes: one paragraph is 16 bytes.
            block->size = static_cast<uint32_t>(paragraphs) * 16;
            block->selector = a.selector;
            block->segment = a.segment;
            block->linear = Linear(static_cast<uint32_t>(a.segment) << 4);
            return true;
        }
        biggest = std::max(biggest, room);
        if (i < dosBlocks_.size()) start = dosBlocks_[i].segment + dosBlocks_[i].paragraphs;
    }
    if (largest != nullptr) *largest = static_cast<uint16_t>(biggest);
    return false;
}

bool Machine::DosFree(uint16_t selector) {
    auto it = std::find_if(dosBlocks_.begin(), dosBlocks_.end(),
                           [selector](const DosArena& a) { return a.selector == selector; });
    if (it == dosBlocks_.end()) return false;
    dosBlocks_.erase(it);
    return true;
}

// --- Vectors -------------------------------------------------------------------

RealModeAddress Machine::GetRealModeVector(uint8_t n) const {
    // The vector table lies at address 0, four bytes per vector: offset, then segment.
    const uint8_t* p = conventional_.data() + n * 4;
    return {Get16(p + 2), Get16(p)};
}

void Machine::SetRealModeVector(uint8_t n, RealModeAddress handler) {
    uint8_t* p = Linear(static_cast<uint32_t>(n) * 4);
    Put16(p, handler.offset);
    Put16(p + 2, handler.segment);
}

void Machine::SetProtectedModeVector(uint8_t n, ProtectedHandler handler) {
    protectedVectors_[n] = std::move(handler);
}

void Machine::BindRealModeCode(RealModeAddress where, RealModeRoutine code) {
    // Routines are keyed by linear address, so different segment:offset pairs for the same byte
    // share one routine.
    realModeCode_[where.Linear()] = std::move(code);
}

void Machine::UnbindRealModeCode(RealModeAddress where) { realModeCode_.erase(where.Linear()); }

void Machine::SetBiosService(uint8_t n, RealModeRoutine code) {
    RealModeAddress rom{kRomSegment, static_cast<uint16_t>(n * 4)};
    BindRealModeCode(rom, std::move(code));
    SetRealModeVector(n, rom);
}

void Machine::RealModeInterrupt(uint8_t n, RealModeRegs& regs) {
    RealModeCall(GetRealModeVector(n), regs);
}

void Machine::RealModeCall(RealModeAddress where, RealModeRegs& regs) {
    auto it = realModeCode_.find(where.Linear());
    if (it == realModeCode_.end()) return;  // an IRET: nobody serves it
    RealModeRoutine code = it->second;     // the routine may rebind its vector
    code(regs);
}

void Machine::Interrupt(uint8_t n) {
    if (protectedVectors_[n]) {
        // A protected-mode handler takes precedence over the real-mode vector; it runs from a copy
        // so it may replace itself.
        ProtectedHandler handler = protectedVectors_[n];
        handler();
        return;
    }
    RealModeRegs regs;
    RealModeInterrupt(n, regs);  // DOS/4GW reflects it to real mode
}

// --- Locking -----------------------------------------------------------------------

bool Machine::Lock(const void* start, std::size_t bytes) {
    // Keyed by start address: locking the same start again replaces the length, and locking never
    // fails.
    locked_[reinterpret_cast<uintptr_t>(start)] = bytes;
    return true;
}

bool Machine::Unlock(const void* start, std::size_t bytes) {
    auto it = locked_.find(reinterpret_cast<uintptr_t>(start));
    // Unlocking needs the same start and length as the lock.
    if (it == locked_.end() || it->second != bytes) return false;
    locked_.erase(it);
    return true;
}

bool Machine::IsLocked(const void* address) const {
    auto a = reinterpret_cast<uintptr_t>(address);
    // Only the range with the greatest start at or below the address is checked.
    auto it = locked_.upper_bound(a);
    if (it == locked_.begin()) return false;
    --it;
    return a < it->first + it->second;
}

// --- Physical memory ---------------------------------------------------------------

void Machine::AttachPhysical(uint32_t base, uint32_t size, uint8_t* host) {
    // A range attached at the same base replaces the earlier one.
    std::erase_if(physical_, [base](const PhysicalRange& r) { return r.base == base; });
    physical_.push_back({base, size, host});
}

uint8_t* Machine::MapPhysical(uint32_t physical, uint32_t bytes) {
    for (const PhysicalRange& r : physical_) {
        // The requested span must lie inside the range; the test avoids overflow. With base A0000h
        // and size 10000h, 8000h bytes at A8000h fit exactly, and 8001h do not.
        if (physical < r.base || physical - r.base > r.size || bytes > r.size - (physical - r.base))
            continue;
        uint8_t* linear = r.host + (physical - r.base);
        // Every mapping is recorded, duplicates too; UnmapPhysical removes one record per call.
        mapped_.push_back(linear);
        return linear;
    }
    return nullptr;
}

bool Machine::UnmapPhysical(const void* linear) {
    auto it = std::find(mapped_.begin(), mapped_.end(), linear);
    if (it == mapped_.end()) return false;
    mapped_.erase(it);
    return true;
}

// --- Ports ---------------------------------------------------------------------------

void Machine::AttachPorts(uint16_t first, uint16_t count, PortDevice* device) {
    // The span stops at port FFFFh, and a later attach takes over ports already held.
    for (uint32_t p = first; p < static_cast<uint32_t>(first) + count && p < 0x10000; ++p)
        ports_[p] = device;
}

void Machine::DetachPorts(PortDevice* device) {
    // Every port held by the device is freed.
    std::replace(ports_.begin(), ports_.end(), device, static_cast<PortDevice*>(nullptr));
}

uint8_t Machine::PortIn8(uint16_t port) {
    PortDevice* d = ports_[port];
    return d != nullptr ? d->In8(port) : 0xFF;  // an open bus reads all ones
}

void Machine::PortOut8(uint16_t port, uint8_t value) {
    if (PortDevice* d = ports_[port]) d->Out8(port, value);
}

// --- Power and exit ------------------------------------------------------------

void Machine::Exit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    // The exit routine may end the process itself; if it returns, std::exit ends it with the same
    // code.
    if (exit_ != nullptr) exit_(code);
    std::exit(code);
}

void SetWindowCloseRoutine(std::function<bool()> routine) { g_closeRoutine = std::move(routine); }

void RequestWindowClose() {
    // A close routine that returns true keeps the program running; otherwise the program exits
    // with code 0.
    if (g_closeRoutine && g_closeRoutine()) return;
    TheMachine().Exit(0);
}

void Machine::PowerOff() {
    // Set first, so a host-clock WaitUntil stops waiting even when a power-off routine is
    // installed.
    poweredOff_ = true;
    if (powerOff_) powerOff_();
    else Exit(0);
}

Machine& TheMachine() {
    static Machine machine;
    return machine;
}

// Passing null returns to the steady clock.
void UseHostClock(int64_t (*now)()) { g_hostClock = now; }

}  // namespace platform
