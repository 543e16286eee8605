// Test support for the file system: fresh host folders as drives, small
// trees written with the data builder's writers, and a file manager that
// starts clean and gives back everything it held.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "databuild/dirtree.h"
#include "files/fileman.h"
#include "support/fmfree.h"
#include "general/frametim.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/cdrom.h"
#include "platform/dos.h"
#include "support/fatal.h"

namespace testfiles {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// A digest of a file's bytes, read in pieces: each piece hashed by the
// standard library (built optimised, where the tests' own code is not), the
// pieces chained. A piece wholly in a hole (the demo disc's landscape areas
// are hundreds of megabytes, mostly never written) is known to be zeros and
// is not read.
inline uint64_t FileDigest(const fs::path& file, uintmax_t* size = nullptr) {
    constexpr off_t kPiece = 1 << 16;
    static std::vector<char> piece(kPiece);
    static const std::vector<char> zeros(kPiece);
    static const size_t zerosHash = std::hash<std::string_view>{}(std::string_view(zeros.data(), kPiece));
    uint64_t h = 0xCBF29CE484222325u;
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t end = in < 0 ? 0 : ::lseek(in, 0, SEEK_END);
    off_t data = -1;  // where the next written part starts, as last asked
    off_t at = 0;
    for (off_t n; at < end; at += n) {
        n = std::min(kPiece, end - at);
        if (data < at) {
            data = ::lseek(in, at, SEEK_DATA);
            // ENXIO: nothing written after `at`; another error: the file
            // system cannot tell, and the piece is read.
            if (data < 0) data = errno == ENXIO ? end : at;
        }
        size_t pieceHash = 0;
        if (data >= at + n) {
            pieceHash = n == kPiece ? zerosHash : std::hash<std::string_view>{}(std::string_view(zeros.data(), n));
        } else {
            const ssize_t got = ::pread(in, piece.data(), static_cast<size_t>(n), at);
            if (got <= 0) break;
            n = got;
            pieceHash = std::hash<std::string_view>{}(std::string_view(piece.data(), static_cast<size_t>(n)));
        }
        h = (h ^ pieceHash) * 0x100000001B3u;
    }
    if (in >= 0) ::close(in);
    if (size != nullptr) *size = static_cast<uintmax_t>(at);
    return h;
}

// A copy of one file whose holes stay holes: only the parts written on the
// host are read and written (the demo disc's landscape areas are mostly
// unwritten, and a full copy writes ten times the disc's data), through
// the caller's buffer.
inline void CopySparseFile(const fs::path& from, const fs::path& to, std::vector<char>& piece) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    const off_t size = ok ? ::lseek(in, 0, SEEK_END) : -1;
    // SEEK_DATA past the last data gives -1 (ENXIO): the rest is a hole.
    for (off_t at = ok ? ::lseek(in, 0, SEEK_DATA) : -1; ok && at >= 0 && at < size;) {
        off_t end = ::lseek(in, at, SEEK_HOLE);
        if (end < 0) end = size;
        while (ok && at < end) {
            const auto want = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(piece.size()), end - at));
            const ssize_t n = ::pread(in, piece.data(), want, at);
            ok = n > 0 && ::pwrite(out, piece.data(), static_cast<size_t>(n), at) == n;
            at += n;
        }
        at = ::lseek(in, at, SEEK_DATA);
    }
    ok = ok && ::ftruncate(out, size) == 0;
    const int error = errno;
    if (out >= 0) ::close(out);
    if (in >= 0) ::close(in);
    if (!ok) throw fs::filesystem_error("sparse copy", from, to, std::error_code(error, std::generic_category()));
    fs::permissions(to, fs::status(from).permissions());
}

// fs::copy(from, to, recursive) of a tree of folders and files, each file
// copied by CopySparseFile.
inline void CopyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    std::vector<char> piece(1 << 20);
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / e.path().lexically_relative(from);
        if (e.is_directory()) fs::create_directory(target);
        else CopySparseFile(e.path(), target, piece);
    }
}

// A tree for a test that only reads it (the demo disc: a disc is read-only
// to the program): hard links to its files where the destination shares
// their file system, so that no file is made; else CopyTree.
inline void LinkTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (!ec) return;
    fs::remove_all(to);
    CopyTree(from, to);
}

// A DIR.DIR text of these names, as the builder writes it.
inline std::string DirDir(const std::vector<std::string>& names) {
    std::string text;
    std::string error;
    EXPECT_TRUE(databuild::DirDirText(names, &text, &error)) << error;
    return text;
}

// The demo tree's description, small enough to read in a test: bases 0-3,
// the definition directory, one child of each kind.
inline constexpr char kSmallTree[] =
    "00 - . ROOTS.DIR\n"
    "01 - . ROOTS.DIR\n"
    "02 - . ROOTS.DIR\n"
    "03 - . ROOTS.DIR\n"
    "04 00 SYSTEM ROOTS.DIR\n"
    "07 00 SAVES ROOTS.DIR\n"
    "0C 03 LANDSCAP ROOTS.DIR\n"
    "0D 03 QUAD ROOTS.DIR\n"
    "0F 00 . ROOTS.DIR\n"
    "C9 04 . 0F02\n"
    "34 07 . 0F04\n"
    "33 07 SHOTS 0F04\n"
    "66 04 FONTS 0F06\n"
    "8C 0C . 0F07\n";
inline constexpr char kSmallFiles[] =
    "0F01 ROOTS.DIR\n0F02 DEFS2.DIR\n0F04 DEFS4.DIR\n0F06 DEFS6.DIR\n0F07 DEFS7.DIR\n"
    "C901 PRELOAD.TXT\n3401 SETTINGS.CFG\n6602 FONT2.FNT\n8C01 AREA1.LND\n";

// A machine whose drives C: to F: are fresh host folders (no CD drive until
// a test adds one), with a screen record for the CD layer's transfer buffer
// and a file manager started as the module initialiser starts it.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseFileManager();  // whatever an earlier program run in this process left
        root_ = fs::temp_directory_path() /
                ("brvfs-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(root_);
        platform::MachineSettings s;
        for (char letter : {'C', 'D', 'E', 'F', 'G'}) {
            fs::create_directories(Drive(letter));
            s.drives[letter - 'A'] = Drive(letter).string();
        }
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        g_ErrorReporter.messagePrefix = nullptr;
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        // The file trace stamps each access with the game clock: from 0, as
        // the program starts, whatever flight an earlier test ran.
        g_FrameTimer.totalTicks = 0;
    }

    void TearDown() override {
        ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        platform::TheMachine().SetExitRoutine(nullptr);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Drive(char letter) const { return root_ / std::string(1, letter); }

    // Writes a tree from its description into folder `out` (out/cd/BRV and
    // out/game).
    void WriteTree(const std::string& directories, const std::string& files, const fs::path& out) {
        databuild::DirTree tree;
        std::string error;
        ASSERT_TRUE(tree.Parse(directories, files, &error)) << error;
        ASSERT_TRUE(tree.WriteTree(out, &error)) << error;
    }

    // The small tree as an installation leaves it: C: the installed game,
    // D: the disc (not yet a CD drive).
    void InstallSmallTree() {
        WriteTree(kSmallTree, kSmallFiles, root_ / "tree");
        fs::copy(root_ / "tree" / "game", Drive('C'), fs::copy_options::recursive);
        fs::copy(root_ / "tree" / "cd", Drive('D'), fs::copy_options::recursive);
    }
    // The small tree run from the disc itself: C: the disc's BRV folder.
    void DiscSmallTree() {
        WriteTree(kSmallTree, kSmallFiles, root_ / "tree");
        fs::copy(root_ / "tree" / "cd" / "BRV", Drive('C'), fs::copy_options::recursive);
    }
    // A clean file manager again, as after a fatal report in the middle of a case.
    void Restart() {
        ReleaseFileManager();
        DoneFileManModule();
        InitFileManModule();
        if (g_ScreenRecord == nullptr) g_ScreenRecord = new ScreenRecord;
    }

    // Collects the file-access trace of `body`.
    template <typename F>
    std::string Trace(F&& body) {
        std::FILE* trace = std::tmpfile();
        g_FileManager.traceStream = trace;
        body();
        g_FileManager.traceStream = nullptr;
        std::string text;
        std::rewind(trace);
        for (int c; (c = std::fgetc(trace)) != EOF;) text += static_cast<char>(c);
        std::fclose(trace);
        return text;
    }

    fs::path root_;
    static inline int counter_ = 0;
};

}  // namespace testfiles
