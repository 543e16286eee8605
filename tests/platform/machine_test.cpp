#include "platform/machine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/heap.h"
#include "support/fatal.h"

namespace machine_test {

using platform::kSecond;
using platform::Nanos;
using platform::RealModeAddress;
using platform::RealModeRegs;

using MachineCoreTest = MachineTest;

platform::Machine& M() { return platform::TheMachine(); }

TEST_F(MachineCoreTest, TimersFireInTimeOrderOnlyAtServicePoints) {
    std::vector<std::string> log;
    M().AddTimer(30, 0, [&] { log.push_back("c@" + std::to_string(M().Now())); });
    M().AddTimer(10, 10, [&] { log.push_back("p@" + std::to_string(M().Now())); });
    M().AddTimer(20, 0, [&] { log.push_back("b@" + std::to_string(M().Now())); });
    M().Service();
    EXPECT_TRUE(log.empty());  // the clock has not moved
    M().Advance(30);
    EXPECT_EQ(log, (std::vector<std::string>{"p@10", "p@20", "b@20", "c@30", "p@30"}));
    EXPECT_EQ(M().Now(), 30);
}

// Timers of equal times fire oldest first, whether they wait in time order
// (as a script's events do) or were added out of it; any of them can be
// removed, a periodic one from its own routine too.
TEST_F(MachineCoreTest, TimersOfEqualTimesFireOldestFirstAndAnyCanBeRemoved) {
    std::vector<std::string> log;
    auto note = [&](const char* name) { return [&log, name] { log.push_back(name + ("@" + std::to_string(M().Now()))); }; };
    M().AddTimer(50, 0, note("a"));
    int b = M().AddTimer(50, 0, note("b"));
    M().AddTimer(40, 0, note("c"));
    M().AddTimer(50, 0, note("d"));
    M().AddTimer(25, 25, note("p"));
    int q = 0;
    q = M().AddTimer(30, 30, [&] {
        log.push_back("q@" + std::to_string(M().Now()));
        M().RemoveTimer(q);
    });
    M().RemoveTimer(b);
    M().Advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"p@25", "q@30", "c@40", "a@50", "d@50", "p@50", "p@75", "p@100"}));
}

TEST_F(MachineCoreTest, WaitJumpsToTheNextInterrupt) {
    int ticks = 0;
    int id = M().AddTimer(10 * 1000000, 10 * 1000000, [&] { ++ticks; });
    M().Wait();
    EXPECT_EQ(M().Now(), 10 * 1000000);
    EXPECT_EQ(ticks, 1);
    M().WaitUntil(35 * 1000000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(M().Now(), 35 * 1000000);
    M().RemoveTimer(id);
    M().Advance(kSecond);
    EXPECT_EQ(ticks, 3);
}

TEST_F(MachineCoreTest, BiosTickCountsAt18Hz) {
    M().Advance(10 * kSecond);
    const uint8_t* p = M().Linear(platform::Machine::kBiosTickCount);
    uint32_t ticks = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
    EXPECT_EQ(ticks, 182u);
}

TEST_F(MachineCoreTest, IrqWaitsWhileInterruptsAreDisabled) {
    int taken = 0;
    M().SetProtectedModeVector(9, [&] { ++taken; });
    M().DisableInterrupts();
    M().RaiseIrq(1);
    EXPECT_EQ(taken, 0);
    M().EnableInterrupts();
    EXPECT_EQ(taken, 1);
    M().RaiseIrq(1);
    EXPECT_EQ(taken, 2);
}

// Without a protected-mode handler, an interrupt reflects to the real-mode
// vector; real-mode code bound in DOS memory serves it.
TEST_F(MachineCoreTest, InterruptReflectsToRealModeCode) {
    platform::DosBlock block;
    ASSERT_TRUE(M().DosAlloc(4, &block));
    RealModeAddress handler{block.segment, 0};
    int served = 0;
    M().BindRealModeCode(handler, [&](RealModeRegs&) { ++served; });
    RealModeAddress old = M().GetRealModeVector(9);
    M().SetRealModeVector(9, handler);
    M().RaiseIrq(1);
    EXPECT_EQ(served, 1);
    M().SetRealModeVector(9, old);
    M().RaiseIrq(1);
    EXPECT_EQ(served, 1);
    // The vector table is real memory: segment:offset at 4 * n.
    const uint8_t* ivt = M().Linear(9 * 4);
    EXPECT_EQ(ivt[2] | (ivt[3] << 8), old.segment);
}

TEST_F(MachineCoreTest, RealModeInterruptCallsBiosServiceOrIsAnIret) {
    M().SetBiosService(0x10, [](RealModeRegs& r) { r.setAx(0x004F); });
    RealModeRegs regs;
    regs.setAx(0x4F00);
    M().RealModeInterrupt(0x10, regs);
    EXPECT_EQ(regs.ax(), 0x004F);
    RealModeRegs untouched;
    untouched.setAx(0x1234);
    M().RealModeInterrupt(0x66, untouched);
    EXPECT_EQ(untouched.ax(), 0x1234);
}

TEST_F(MachineCoreTest, DosMemoryBlocks) {
    platform::DosBlock a, b, c;
    ASSERT_TRUE(M().DosAlloc(0x100, &a));
    ASSERT_TRUE(M().DosAlloc(0x10, &b));
    EXPECT_EQ(a.size, 0x1000u);
    EXPECT_EQ(b.segment, a.segment + 0x100);
    EXPECT_EQ(a.linear, M().Linear(static_cast<uint32_t>(a.segment) << 4));
    EXPECT_NE(a.selector, b.selector);
    uint16_t largest = 0;
    EXPECT_FALSE(M().DosAlloc(0xFFFF, &c, &largest));
    EXPECT_EQ(largest, platform::Machine::kEndOfDosMemory - platform::Machine::kFirstFreeSegment - 0x110);
    EXPECT_TRUE(M().DosFree(a.selector));
    EXPECT_FALSE(M().DosFree(a.selector));
    ASSERT_TRUE(M().DosAlloc(0x80, &c));  // first fit reuses the hole
    EXPECT_EQ(c.segment, a.segment);
}

TEST_F(MachineCoreTest, PortsAndLocking) {
    struct Latch : platform::PortDevice {
        uint8_t value = 0;
        uint8_t In8(uint16_t) override { return value; }
        void Out8(uint16_t, uint8_t v) override { value = v; }
    } latch;
    EXPECT_EQ(M().PortIn8(0x300), 0xFF);  // open bus
    M().AttachPorts(0x300, 2, &latch);
    M().PortOut8(0x301, 0x5A);
    EXPECT_EQ(M().PortIn8(0x300), 0x5A);
    M().DetachPorts(&latch);
    EXPECT_EQ(M().PortIn8(0x300), 0xFF);

    char region[64];
    EXPECT_TRUE(M().Lock(region, sizeof region));
    EXPECT_TRUE(M().IsLocked(region + 63));
    EXPECT_FALSE(M().IsLocked(region + 64));
    EXPECT_FALSE(M().Unlock(region, 10));
    EXPECT_TRUE(M().Unlock(region, sizeof region));
    EXPECT_EQ(M().LockedRegions(), 0u);
}

TEST_F(MachineCoreTest, PowerOffAfterTheSetVirtualTime) {
    platform::MachineSettings s;
    s.powerOffSeconds = 5;
    M().Reset(s, platform::ClockKind::Virtual);
    bool off = false;
    M().SetPowerOffRoutine([&] { off = true; });
    M().Advance(4 * kSecond);
    EXPECT_FALSE(off);
    M().Advance(kSecond);
    EXPECT_TRUE(off);
    EXPECT_TRUE(M().PoweredOff());
}

TEST_F(MachineCoreTest, HeadlessRealTimeClockStartsAtAFixedMoment) {
    EXPECT_EQ(M().TimeOfDaySeconds(), 852811200u);
    M().Advance(3 * kSecond);
    EXPECT_EQ(M().TimeOfDaySeconds(), 852811203u);
}

TEST(MachineSettingsTest, EnvironmentTable) {
    struct Case {
        std::map<std::string, std::string> env;
        bool ok;
        platform::Backend backend;
        uint32_t memoryMB;
        int64_t powerOff;
        char cd;
    };
    using platform::Backend;
    const Case cases[] = {
        {{}, true, Backend::Headless, 64, 0, 0},
        {{{"DISPLAY", ":0"}}, true, Backend::Sdl, 64, 0, 0},
        {{{"DISPLAY", ":0"}, {"BRV_BACKEND", "headless"}}, true, Backend::Headless, 64, 0, 0},
        {{{"BRV_MEMORY_MB", "8"}, {"BRV_POWER_OFF", "30"}, {"BRV_CD", "d"}}, true, Backend::Headless, 8, 30, 'D'},
        {{{"BRV_CD", "E:"}}, true, Backend::Headless, 64, 0, 'E'},
        {{{"BRV_BACKEND", "vga"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_MEMORY_MB", "0"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_MEMORY_MB", "12x"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_POWER_OFF", "-1"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_CD", "1"}}, false, Backend::Headless, 64, 0, 0},
        // The edges: a number is digits only, and a drive set empty names no folder.
        {{{"BRV_MEMORY_MB", "+64"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_MEMORY_MB", " 64"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_MEMORY_MB", "64 "}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_MEMORY_MB", "4096"}}, true, Backend::Headless, 4096, 0, 0},
        {{{"BRV_MEMORY_MB", "4097"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_MEMORY_MB", "1e3"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_POWER_OFF", "+30"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_SCALE", " 2"}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_DRIVE_C", ""}}, false, Backend::Headless, 64, 0, 0},
        {{{"BRV_DRIVE_E", ""}}, false, Backend::Headless, 64, 0, 0},
    };
    static const std::map<std::string, std::string>* current = nullptr;
    for (const Case& c : cases) {
        current = &c.env;
        std::string error;
        platform::MachineSettings s = platform::ReadMachineSettings(
            [](const char* n) -> const char* {
                auto it = current->find(n);
                return it == current->end() ? nullptr : it->second.c_str();
            },
            "/games/brv", &error);
        EXPECT_EQ(error.empty(), c.ok) << error << (c.env.empty() ? "" : c.env.begin()->first + "=\"" + c.env.begin()->second + "\"");
        if (!c.ok) {
            // The report names the variable that was set wrong.
            EXPECT_EQ(error.rfind(c.env.begin()->first + " has a value that cannot be used", 0), 0u) << error;
            continue;
        }
        EXPECT_EQ(s.backend, c.backend);
        EXPECT_EQ(s.memoryMB, c.memoryMB);
        EXPECT_EQ(s.powerOffSeconds, c.powerOff);
        EXPECT_EQ(s.cdLetter, c.cd);
        EXPECT_EQ(s.drives[2], "/games/brv");
    }
}

// The host paths are checked at power-on: a BRV_SCREEN_OUT in no folder is
// refused then with its line, not found out (and lost) at the run's end.
TEST(MachineSettingsTest, HostPathsCheckedAtPowerOn) {
    namespace fs = std::filesystem;
    const fs::path here = fs::temp_directory_path();
    const struct {
        std::string screenOut;
        const char* error;  // the start of the line, "" when accepted
    } cases[] = {
        {(here / "brvshot.png").string(), ""},
        {"brvshot.png", ""},  // in the current folder
        {(here / "no-such-folder-brv" / "shot.png").string(), "BRV_SCREEN_OUT names a file in no folder"},
        {"/dev/null", "BRV_SCREEN_OUT is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenOut);
        platform::MachineSettings s;
        s.backend = platform::Backend::Headless;
        s.screenOut = c.screenOut;
        std::string error;
        EXPECT_EQ(platform::CheckHostPaths(s, &error), std::string(c.error).empty());
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// The program starts on the drive whose folder holds its start folder most
// closely, in the directory below; otherwise on C: at its root.
TEST(MachineSettingsTest, StartDriveAndDirectory) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* start;
        int drive;
        const char* directory;
    };
    const Case cases[] = {
        {{}, "/games/brv", 2, ""},
        {{{"BRV_DRIVE_D", "/discs/cd"}}, "/discs/cd/BRV", 3, "BRV"},
        {{{"BRV_DRIVE_D", "/discs/cd"}, {"BRV_DRIVE_E", "/discs/cd/BRV"}}, "/discs/cd/BRV/SOUND", 4, "SOUND"},
        {{{"BRV_DRIVE_D", "/discs/cd"}}, "/discs/cd2", 2, ""},
        {{{"BRV_DRIVE_C", "/hd"}}, "/hd/MERVO/BRV", 2, "MERVO\\BRV"},
        {{{"BRV_DRIVE_C", "/hd"}}, "/elsewhere", 2, ""},
    };
    static const std::map<std::string, std::string>* current = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        current = &c.env;
        std::string error;
        platform::MachineSettings s = platform::ReadMachineSettings(
            [](const char* n) -> const char* {
                auto it = current->find(n);
                return it == current->end() ? nullptr : it->second.c_str();
            },
            c.start, &error);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(s.startDrive, c.drive);
        EXPECT_EQ(s.startDirectory, c.directory);
    }
    // The machine comes up there.
    namespace fs = std::filesystem;
    fs::path disc = fs::temp_directory_path() / ("brvstart-" + std::to_string(::getpid()));
    fs::create_directories(disc / "BRV");
    platform::MachineSettings s;
    s.drives[2] = fs::temp_directory_path().string();
    s.drives[3] = disc.string();
    s.startDrive = 3;
    s.startDirectory = "BRV";
    platform::Machine& m = platform::TheMachine();
    m.Reset(s, platform::ClockKind::Virtual);
    std::string directory;
    EXPECT_EQ(m.Dos().CurrentDrive(), 3);
    EXPECT_TRUE(m.Dos().CurrentDir(3, &directory));
    EXPECT_EQ(directory, "BRV");
    m.Reset(platform::MachineSettings{}, platform::ClockKind::Virtual);
    fs::remove_all(disc);
}

// The host's interrupt, termination and hang-up signals are the machine's
// power switch: at the next service point the machine powers off as BRV_POWER_OFF
// does (here the exit routine of the test sees the power-off's code 0).
TEST_F(MachineTest, HostSignalsPowerTheMachineOff) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        platform::Machine& m = platform::TheMachine();
        m.Reset(platform::MachineSettings{}, platform::ClockKind::Virtual);
        m.SetExitRoutine(ThrowingExit);
        platform::Machine::InstallPowerSwitch();
        std::raise(signal);
        EXPECT_FALSE(m.PoweredOff());  // nothing happens inside the signal
        FatalExit e = ExpectFatal([&] { m.Advance(platform::kSecond); });
        EXPECT_EQ(e.code, 0);
        EXPECT_TRUE(m.PoweredOff());
        EXPECT_LT(m.Now(), platform::kSecond);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        alarm(0);  // the watch's tick, which the service point made needless
        std::signal(SIGALRM, SIG_DFL);
    }
}

// The power watch on a host time of the test's own: what the host timer
// would see, without waiting.
Nanos g_hostNow = 0;
Nanos g_runningNow = 0;   // the program's own running time
int g_endCode = 0;
std::string g_endLine;
Nanos FakeHost() { return g_hostNow; }
Nanos FakeRunning() { return g_runningNow; }
void RecordEnd(int code, const char* line) {
    g_endCode = code;
    g_endLine = line;
}

class PowerWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_hostNow = 1000 * kSecond;
        g_runningNow = 10 * kSecond;
        g_endCode = 0;
        g_endLine.clear();
        watch.Reset(FakeHost, RecordEnd, FakeRunning);
    }
    // The host timer's ticks until `until` of host time, or until the watch
    // ends the process; `service` says whether the program reaches a
    // service point between ticks, `share` how much of the host's time it
    // runs (a busy host gives it a small part).
    void Run(Nanos until, bool service, int64_t share = 1) {
        while (g_hostNow < until && g_endCode == 0) {
            g_hostNow += kSecond / 4;
            g_runningNow += kSecond / 4 / share;
            if (service) watch.ServicePoint();
            watch.Tick();
        }
    }
    platform::PowerWatch watch;
};

// A power-off asked for while the program loops without a service point:
// the watch ends it two host seconds later, with its line and code.
TEST_F(PowerWatchTest, AStuckLoopIsEndedTwoSecondsAfterThePowerOff) {
    Run(g_hostNow + 10 * kSecond, false);
    EXPECT_EQ(g_endCode, 0);  // nothing asked: a long computation is no fault
    const Nanos asked = g_hostNow;
    watch.Ask();
    Run(g_hostNow + 10 * kSecond, false);
    EXPECT_EQ(g_endCode, platform::PowerWatch::kStuckExit);
    EXPECT_GE(g_hostNow - asked, platform::PowerWatch::kGrace);
    EXPECT_LT(g_hostNow - asked, platform::PowerWatch::kGrace + kSecond / 2);
    EXPECT_NE(g_endLine.find("no service point"), std::string::npos);
}

// A program that reaches its service point acts on the power-off itself:
// the watch stands down.
TEST_F(PowerWatchTest, AServicePointStandsTheWatchDown) {
    watch.Ask();
    g_hostNow += kSecond;
    watch.ServicePoint();
    EXPECT_FALSE(watch.Tick());
    EXPECT_FALSE(watch.Asked());
    Run(g_hostNow + 10 * kSecond, false);
    EXPECT_EQ(g_endCode, 0);
}

// A BRV_POWER_OFF run still going at that many host seconds: from then on
// it must keep reaching service points; one that stops is ended.
TEST_F(PowerWatchTest, PastTheDeadlineAProgramMustKeepReachingServicePoints) {
    watch.SetDeadline(g_hostNow + 5 * kSecond);
    Run(g_hostNow + 20 * kSecond, true);
    EXPECT_EQ(g_endCode, 0);
    const Nanos stuck = g_hostNow;
    Run(g_hostNow + 20 * kSecond, false);
    EXPECT_EQ(g_endCode, platform::PowerWatch::kStuckExit);
    EXPECT_LE(g_hostNow - stuck, platform::PowerWatch::kGrace + kSecond / 2);
}

// A power-off asked for while the window is still opening (a host call
// that may take seconds): the watch waits for the call, and the grace
// counts from its end; a program stuck after it is still ended.
TEST_F(PowerWatchTest, TheWindowOpeningIsNoStuckProgram) {
    watch.Ask();
    watch.HostBusy(true);
    Run(g_hostNow + 10 * kSecond, false);
    EXPECT_EQ(g_endCode, 0);
    watch.HostBusy(false);
    const Nanos opened = g_hostNow;
    Run(g_hostNow + kSecond, false);
    EXPECT_EQ(g_endCode, 0);
    Run(g_hostNow + 10 * kSecond, false);
    EXPECT_EQ(g_endCode, platform::PowerWatch::kStuckExit);
    EXPECT_GE(g_hostNow - opened, platform::PowerWatch::kGrace);
}

// On a busy host (24 programs on two cores) a program given a twelfth of
// the host's time spends tens of host seconds on long work without a
// service point (a flight's start between two of them): that is no stuck
// program, and the watch lets it run; once it runs stuck at full speed, two
// seconds of its running end it.
TEST_F(PowerWatchTest, ABusyHostNeverEndsAHealthyProgram) {
    watch.SetDeadline(g_hostNow + 4 * kSecond);
    Run(g_hostNow + 3 * kSecond, true, 12);
    Run(g_hostNow + 20 * kSecond, false, 12);
    EXPECT_EQ(g_endCode, 0);
    Run(g_hostNow + 5 * kSecond, true, 12);
    const Nanos stuck = g_runningNow;
    Run(g_hostNow + 10 * kSecond, false);
    EXPECT_EQ(g_endCode, platform::PowerWatch::kStuckExit);
    EXPECT_GE(g_runningNow - stuck, platform::PowerWatch::kGrace);
    EXPECT_LE(g_runningNow - stuck, platform::PowerWatch::kGrace + kSecond / 2);
}

TEST_F(PowerWatchTest, TheSecondInterruptEndsAtOnce) {
    watch.Interrupt();
    EXPECT_EQ(g_endCode, 0);
    watch.Interrupt();
    EXPECT_EQ(g_endCode, platform::PowerWatch::kSecondInterruptExit);
}

// The same through the host's signals in a process of its own: a second
// Ctrl-C ends at once, and a loop with no service point after a Ctrl-C is
// ended by the timer's ticks (raised here on a host time that runs fast).
TEST(PowerSwitchDeathTest, SignalsEndAStuckProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::Machine::InstallPowerSwitch();
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::abort();
        },
        ::testing::ExitedWithCode(platform::PowerWatch::kSecondInterruptExit), "a second interrupt");
    EXPECT_EXIT(
        {
            platform::Machine::InstallPowerSwitch();
            platform::ThePowerWatch().Reset(FakeHost, nullptr, FakeRunning);
            std::raise(SIGTERM);
            for (;;) {  // stuck: no service point
                g_hostNow += kSecond / 4;
                g_runningNow += kSecond / 4;
                std::raise(SIGALRM);
            }
        },
        ::testing::ExitedWithCode(platform::PowerWatch::kStuckExit), "no service point within 2 seconds");
}

// Blocks keep the 16-byte alignment operator new promises, whatever the
// host's malloc gives (AddressSanitizer's gives 8).
TEST(ExtendedMemoryTest, BlocksAreSixteenByteAligned) {
    std::vector<void*> blocks;
    for (std::size_t size = 1; size < 300; size += 7) blocks.push_back(platform::HeapAlloc(size));
    for (void* b : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
        platform::HeapFree(b);
    }
}

TEST(ExtendedMemoryTest, RequestsBeyondTheLimitFail) {
    std::size_t limit = platform::HeapLimit();
    platform::SetHeapLimit(platform::HeapInUse() + 100);
    void* fits = platform::HeapAlloc(100);
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(platform::HeapAlloc(1), nullptr);
    platform::HeapFree(fits);
    EXPECT_NE(fits = platform::HeapAlloc(1), nullptr);
    platform::HeapFree(fits);
    platform::SetHeapLimit(limit);
}

}  // namespace
