#include "fuzz/harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/fileman.h"
#include "general/doserror.h"
#include "general/malloc.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/debug.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

std::string g_folder;
std::string g_disc;  // the private disc, when a target asks for one
std::vector<uint8_t> g_page;
bool g_withScreen = true;  // until a target that draws nothing lets it go

void StopInput(int) { throw Stop{}; }

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The inputs run and the CPU time when the first one ended (the process's
// start, libFuzzer's and the target's own set-up, which a target does at
// its first input).
uint64_t g_inputs = 0;
double g_startCpu = 0;

void ReportRate() {
    const double cpu = CpuSeconds() - g_startCpu;
    std::fprintf(stderr, "fuzz target: %.3f s of CPU to start, then %llu inputs in %.3f s of CPU\n", g_startCpu,
                 static_cast<unsigned long long>(g_inputs - 1), cpu);
}

void RemoveFolder() {
    std::error_code ec;
    fs::remove_all(g_folder, ec);
    if (!g_disc.empty()) fs::remove_all(g_disc, ec);
}

}  // namespace

void Start() {
    if (!g_folder.empty()) return;
    // A block of every small size held for the whole run, as a running
    // program holds many: each size keeps a page, rather than an input
    // that takes and gives back a block formatting a page and handing it
    // back to the host (which the address sanitizer maps afresh each time).
    for (std::size_t size = 1; size <= SmallBlockHeap::kLargest; ++size) static_cast<void>(::operator new(size));
    // Drive C: in memory where the host has a memory file system: the
    // targets that plant their input as a file of it write, open and read
    // that file at every input.
    std::error_code ec;
    std::string folder = fs::is_directory("/dev/shm", ec) ? "/dev/shm/brvfuzz-XXXXXX" : "/tmp/brvfuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    g_folder = folder;
    std::atexit(RemoveFolder);
    fs::copy(BRV_DEMO_DIR "/game", g_folder, fs::copy_options::recursive);
    // Fatal reports print; a run of a million inputs need not show them,
    // nor stop in a debugger that looks at a finding.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    platform::SetDebuggerBreaks(false);
    platform::MachineSettings settings;
    settings.drives[2] = g_folder;
    // Read as it stands (the landscape's heights), or the private copy.
    settings.drives[3] = g_disc.empty() ? std::string(BRV_DEMO_DIR "/cd") : g_disc;
    platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
    platform::TheMachine().SetExitRoutine(StopInput);
    InitFileManModule();
    g_ScreenRecord = new ScreenRecord;
    g_FileManager.Init();
}

void UsePrivateDisc() {
    if (!g_disc.empty()) return;
    char folder[] = "/tmp/brvfuzzcd-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    g_disc = folder;
    const fs::path from = BRV_DEMO_DIR "/cd";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
        const fs::path to = g_disc / fs::relative(e.path(), from);
        if (e.is_directory()) fs::create_directories(to);
        else {
            // Hard links (a copy across file systems): the disc's files lie
            // inside the drive's folder, as the file system demands.
            std::error_code ec;
            fs::create_hard_link(e.path(), to, ec);
            if (ec) fs::copy_file(e.path(), to);
        }
    }
}

void PlantOnDisc(const char* path, const uint8_t* data, std::size_t count, std::size_t size, int copies,
                 std::size_t every) {
    const std::string to = g_disc + "/" + path;
    // The old file may be a link to the demo's: it goes, and the demo's
    // stays as it is.
    ::unlink(to.c_str());
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    for (int i = 0; i < copies && count > 0; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * every;
        if (at >= size) break;
        const std::size_t n = std::min(count, size - at);
        if (::pwrite(fd, data, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) std::abort();
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) std::abort();
    ::close(fd);
}

void RestoreOnDisc(const char* path) {
    const std::string to = g_disc + "/" + path;
    const std::string from = std::string(BRV_DEMO_DIR "/cd/") + path;
    ::unlink(to.c_str());
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to);
}

void Plant(const char* dosPath, const uint8_t* data, std::size_t size) {
    std::FILE* f = platform::TheMachine().Dos().Open(dosPath, "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

namespace {

// The file's cache entry, held by the block, empty: bytes an earlier load
// left there go.
FileCacheEntry& EmptyEntry(uint16_t fileNumber, FileBlock& block) {
    ReleaseHeld();
    ::operator delete(g_FileManager.FindCached(fileNumber, 0, &block));
    block.entry->data = nullptr;
    return *block.entry;
}

}  // namespace

void DropFile(uint16_t fileNumber) {
    // Released without data, the entry is forgotten.
    FileBlock block;
    EmptyEntry(fileNumber, block);
}

bool Offer(uint16_t fileNumber, const uint8_t* data, std::size_t size, LoadParser parser) {
    FileBlock block;
    FileCacheEntry& entry = EmptyEntry(fileNumber, block);
    // As the load fills its buffer and hands it to the parser.
    auto* buffer = static_cast<uint8_t*>(::operator new(size));
    if (buffer == nullptr) std::abort();
    if (size > 0) std::memcpy(buffer, data, size);
    uint8_t* parsed = buffer;
    auto length = static_cast<uint32_t>(size);
    try {
        if (parser != nullptr) parser(&parsed, &length);
    } catch (const Stop&) {
        // A stopped load leaves nothing cached: releasing an entry without
        // data forgets it.
        ::operator delete(buffer);
        Recover();
        return false;
    }
    if (parsed != buffer) ::operator delete(buffer);
    entry.data = parsed;
    entry.size = length;
    return true;
}

void ReleaseHeld() {
    FileManager& fm = g_FileManager;
    while (fm.inUseList != nullptr) fm.ReleaseEntry(fm.inUseList);
}

void DropFiles() {
    ReleaseHeld();
    g_FileManager.FreeMemory(SIZE_MAX);
}

void Recover() {
    if (g_withScreen && g_ScreenRecord == nullptr) g_ScreenRecord = new ScreenRecord;
}

void WithoutScreen() {
    delete g_ScreenRecord;
    g_ScreenRecord = nullptr;
    g_withScreen = false;
}

ScreenRecord& Screen() {
    ScreenRecord& s = *g_ScreenRecord;
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    g_page.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
    s.DrawBase = g_page.data();
    s.BytesPerPixel = 1;
    s.Pitch = kWidth;
    s.Left = s.Top = 0;
    s.Width = kWidth;
    s.Height = kHeight;
    s.Right = kWidth - 1;
    s.Bottom = kHeight - 1;
    s.scaleX = 25600 / kWidth;
    s.scaleY = 19200 / kHeight;
    s.virtualX = s.virtualY = 0;
    s.virtualWidth = kWidth * s.scaleX;
    s.virtualHeight = kHeight * s.scaleY;
    s.PageCount = 1;
    return s;
}

}  // namespace fuzz

// AddressSanitizer keeps the frames of functions whose locals it watches on
// a stack of its own, to catch a use after return; after every call that
// does not return (several in each fatal report, and a throw) it sweeps
// that stack's whole index on the next call that takes a frame. With the
// main thread's 8 MB stack that index covers a megabyte a frame size, and
// the sweeps took most of the time of a target whose inputs end in fatal
// reports. A sixteenth of it (64 KB a frame size, a thousand of the
// smallest frames) holds every frame of the programs' call depths, and a
// frame that found no room would still sit on the real stack between its
// guard bytes; the environment's ASAN_OPTIONS come after and win.
extern "C" __attribute__((no_sanitize("address", "coverage"), visibility("default"))) const char*
__asan_default_options() {
    return "max_uar_stack_size_log=16";
}

// AddressSanitizer asks for the thread's alternate signal stack before
// every call that does not return (each step of a fatal report, each
// throw), to clear its marks on that stack: a system call each time, and
// a costly one on a virtual machine. The answer changes only when the
// stack is set again or the thread runs on it, so it is asked once and
// then given from memory while the thread runs on its own stack; a change
// of the stack, and any question asked on the alternate stack (a signal
// handler's), go to the system.
extern "C" __attribute__((no_sanitize("address", "coverage"))) int sigaltstack(const stack_t* stack, stack_t* old) {
    thread_local bool known = false;
    thread_local stack_t current{};
    if (stack == nullptr && old != nullptr && known) {
        const auto sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        const auto base = reinterpret_cast<uintptr_t>(current.ss_sp);
        if ((current.ss_flags & SS_DISABLE) != 0 || sp - base >= current.ss_size) {
            *old = current;
            return 0;
        }
    }
    stack_t now{};
    const long result = syscall(SYS_sigaltstack, stack, &now);
    if (result != 0) return -1;
    if (old != nullptr) *old = now;
    // What was asked stands from now on, unless the thread ran on the
    // alternate stack, where the answer depends on the moment.
    known = stack == nullptr && (now.ss_flags & SS_ONSTACK) == 0;
    current = now;
    return 0;
}

// Every input passes through here on its way to the target (the targets
// link with --wrap=LLVMFuzzerTestOneInput), so that the run's end can say
// how fast the target reads once started.
extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    if (fuzz::g_inputs++ == 0) {
        fuzz::g_startCpu = fuzz::CpuSeconds();
        std::atexit(fuzz::ReportRate);
    }
    return result;
}
