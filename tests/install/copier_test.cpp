// The file copier: folders made once per change of folder, whole and
// piecewise copies, and every way a copy can fail leaving the target, the
// source and the counts as they were.
#include "install/copier.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "general/malloc.h"
#include "install/instfix.h"
#include "platform/heap.h"

namespace {

using namespace testinstall;

std::string Noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, 0);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// The requests the heap could not meet, in order (kept without allocating:
// the heap is short when they come); a test may tighten the heap at the
// first one.
struct FailedRequests {
    std::size_t sizes[4096];
    std::size_t count = 0;
    std::vector<std::size_t> Large() const {
        std::vector<std::size_t> large;
        for (std::size_t i = 0; i < count; ++i)
            if (sizes[i] >= 100'000) large.push_back(sizes[i]);
        return large;
    }
    std::size_t Last() const { return count > 0 ? sizes[count - 1] : 0; }
};
FailedRequests g_failed;
std::size_t g_tightenTo = 0;
std::size_t g_looseLimit = 0;   // given back at the copier's last request

bool RecordingHandler(std::size_t size) {
    if (g_failed.count < std::size(g_failed.sizes)) g_failed.sizes[g_failed.count++] = size;
    if (g_tightenTo != 0) {
        platform::SetHeapLimit(platform::HeapInUse() + g_tightenTo);
        g_tightenTo = 0;
    }
    // The copier asks no less than its floor: after that the heap is loose
    // again, so that what follows (closing, removing) runs as it would.
    if (g_looseLimit != 0 && size < copier::kFloorBytes * 10 / 9 + 1) {
        platform::SetHeapLimit(g_looseLimit);
        g_looseLimit = 0;
    }
    return FileManager::OutOfMemory(size);
}

class CopierTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        WriteBytes(Disc() / "A" / "F1", Noise(4000, 1));
        WriteBytes(Disc() / "A" / "F2", "");
        WriteBytes(Disc() / "B" / "F3", Noise(3000, 3));
        ASSERT_TRUE(Dos().SelectDrive(3));
        ASSERT_TRUE(Dos().ChangeDir("\\BRV"));
        g_FileManager.memoryFailureFatal = false;  // as after ChooseFirstSheet
        limit_ = platform::HeapLimit();
        previous_ = SetAllocFailureHandler(RecordingHandler);
        g_failed.count = 0;
    }
    void TearDown() override {
        SetAllocFailureHandler(previous_);
        g_tightenTo = 0;
        g_looseLimit = 0;
        platform::SetHeapLimit(limit_);
        InstallTest::TearDown();
    }
    fs::path Disc() const { return Drive('D') / "BRV"; }
    fs::path Installed() const { return Drive('C') / "MERVO" / "BRV"; }
    // Tightens the heap to `room` bytes beyond what is in use at the first
    // request it cannot meet.
    void TightenAtFirstFailure(std::size_t room) {
        g_tightenTo = room;
        g_looseLimit = limit_;
    }

    std::size_t limit_ = 0;
    AllocFailureHandler previous_ = nullptr;
};

TEST_F(CopierTest, EachFolderIsMadeOncePerChangeOfFolder) {
    InstallState s;
    for (const char* f : {"A\\F1", "A\\F2", "B\\F3"}) s.AddFile(f);
    // The first file makes the destination (C:\MERVO, C:\MERVO\BRV), then
    // each level of its folder; the second shares it; each change makes the
    // new folder's levels.
    const uint32_t order[] = {0, 1, 2, 0};
    const uint32_t made[] = {5, 0, 3, 3};
    for (int k = 0; k < 4; ++k) {
        uint32_t before = Dos().MakeDirCalls();
        InstallFault fault = InstallFault::ReadError;
        EXPECT_TRUE(CopyOneFile(s, order[k], &fault)) << k;
        EXPECT_EQ(fault, InstallFault::None);
        EXPECT_EQ(Dos().MakeDirCalls() - before, made[k]) << k;
    }
    EXPECT_EQ(Files(Installed()), Files(Disc()));
    // The first file twice counts once; the empty file counts nothing.
    EXPECT_EQ(s.CopiedBytes(), 7000u);
    EXPECT_TRUE(s.Copied(1));
    EXPECT_EQ(fs::file_size(Installed() / "A" / "F2"), 0u);
    EXPECT_FALSE(CopyOneFile(s, 3));  // past the list
}

// Links on the disc or in the destination that lead out of their drive:
// the disc's are not listed and not copied, the destination's are never
// written through; what lies outside is untouched.
TEST_F(CopierTest, TheCopierNeverCopiesThroughALinkOutOfItsDrive) {
    const fs::path outside = root_ / "OUTSIDE";
    WriteBytes(outside / "SECRET", "secret");
    fs::create_symlink(outside / "SECRET", Disc() / "A" / "LINKED");
    InstallState listing;
    listing.ListDirectory("A\\");
    std::vector<std::string> listed;
    for (uint32_t i = 0; i < listing.FileCount(); ++i) listed.push_back(listing.File(i));
    EXPECT_EQ(listed, (std::vector<std::string>{"A\\F1", "A\\F2"}));
    InstallState s;
    s.AddFile("A\\LINKED");
    InstallFault fault = InstallFault::None;
    EXPECT_FALSE(CopyOneFile(s, 0, &fault));
    EXPECT_EQ(fault, InstallFault::SourceMissing);
    EXPECT_FALSE(fs::exists(Installed() / "A" / "LINKED"));

    // The destination's folder B is a link to the outside.
    fs::create_directories(Installed());
    fs::create_directory_symlink(outside, Installed() / "B");
    InstallState t;
    t.AddFile("B\\F3");
    EXPECT_FALSE(CopyOneFile(t, 0, &fault));
    EXPECT_EQ(fault, InstallFault::NoFolder);
    EXPECT_FALSE(fs::exists(outside / "F3"));
    EXPECT_EQ(ReadBytes(outside / "SECRET"), "secret");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator{}), 1);
}

TEST_F(CopierTest, MakePathMakesEachLevelAndReportsTheLast) {
    EXPECT_TRUE(MakePath("C:\\MERVO\\BRV\\X"));
    EXPECT_TRUE(fs::is_directory(Drive('C') / "MERVO" / "BRV" / "X"));
    EXPECT_EQ(Dos().MakeDirCalls(), 3u);
    WriteBytes(Drive('C') / "FILE", "f");
    struct Case {
        const char* path;
        bool folder;
    };
    const Case cases[] = {
        {"C:\\MERVO\\BRV\\X", true},     // there already
        {"C:\\NEW", true},               // one level
        {"C:\\", true},                  // a drive's root
        {"C:\\FILE", false},             // a file, not a folder
        {"C:\\FILE\\SUB", false},
        {"D:\\BRV\\NEW", false},         // the disc is read-only
        {"Q:\\GAME", false},             // no such drive
        {"C:\\MERVO\\BR?", false},       // no valid name
    };
    for (const Case& c : cases) EXPECT_EQ(MakePath(c.path), c.folder) << c.path;
    EXPECT_FALSE(MakePath(std::string(200, 'A').c_str()));
}

TEST_F(CopierTest, ASmallHeapCopiesInPieces) {
    const std::string big = Noise(1'000'000, 9);
    WriteBytes(Disc() / "A" / "BIG", big);
    InstallState s;
    s.AddFile("A\\BIG");
    platform::SetHeapLimit(platform::HeapInUse() + 850'000);
    EXPECT_TRUE(CopyOneFile(s, 0));
    platform::SetHeapLimit(limit_);
    EXPECT_EQ(g_failed.Large(), (std::vector<std::size_t>{1'000'000, 900'000}));  // 810,000 fits
    EXPECT_EQ(ReadBytes(Installed() / "A" / "BIG"), big);
    EXPECT_EQ(s.CopiedBytes(), 1'000'000u);
}

TEST_F(CopierTest, TheBufferStopsShrinkingAtItsFloor) {
    WriteBytes(Disc() / "A" / "BIG", Noise(100'000, 4));
    InstallState s;
    s.AddFile("A\\BIG");
    TightenAtFirstFailure(300);
    platform::SetHeapLimit(platform::HeapInUse() + 50'000);
    InstallFault fault = InstallFault::None;
    EXPECT_FALSE(CopyOneFile(s, 0, &fault));
    platform::SetHeapLimit(limit_);
    EXPECT_EQ(fault, InstallFault::NoMemory);
    EXPECT_GE(g_failed.Last(), copier::kFloorBytes);
    EXPECT_LT(g_failed.Last(), copier::kFloorBytes * 10 / 9 + 1);
}

TEST_F(CopierTest, AFailedCopyLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        InstallFault fault;
        bool targetBefore;   // a target from an earlier install is there
        std::size_t heapRoom = 0;  // the heap's room during the copy; 0: as it is
    };
    const Case cases[] = {
        {"disk full mid-file", [this] { Dos().SetDriveSpace(2, 1 << 20, 1500); },
         InstallFault::WriteFailed, true},
        {"read error on the disc", [this] { Dos().SetDamaged("D:\\BRV\\A\\F1", 1000); },
         InstallFault::ReadError, true},
        {"source removed after listing", [this] { fs::remove(Disc() / "A" / "F1"); },
         InstallFault::SourceMissing, false},
        {"destination folder is a file",
         [this] { WriteBytes(Installed() / "A", "a file"); }, InstallFault::NoFolder, false},
        {"write-protected folder", [this] { Dos().SetWriteProtected("C:\\MERVO\\BRV\\A", true); },
         InstallFault::WriteFailed, true},
        {"heap too small even for the floor",
         [this] { WriteBytes(Disc() / "A" / "F1", Noise(300'000, 2)); }, InstallFault::NoMemory, true, 200'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Drive('C') / "MERVO");
        WriteBytes(Disc() / "A" / "F1", Noise(4000, 1));
        if (c.targetBefore) WriteBytes(Installed() / "A" / "F1", "OLD");
        platform::TheMachine().Reset(settings_, platform::ClockKind::Virtual);  // no faults left
        ASSERT_TRUE(Dos().SelectDrive(3));
        ASSERT_TRUE(Dos().ChangeDir("\\BRV"));
        InstallState s;
        s.AddFile("A\\F1");
        s.SetListed(true);
        s.SetComplete(true);
        c.arrange();
        auto source = Files(Disc());
        if (c.heapRoom != 0) {
            TightenAtFirstFailure(200);
            platform::SetHeapLimit(platform::HeapInUse() + c.heapRoom);
        }
        InstallFault fault = InstallFault::None;
        EXPECT_FALSE(CopyOneFile(s, 0, &fault));
        platform::SetHeapLimit(limit_);
        EXPECT_EQ(fault, c.fault);
        if (c.targetBefore) EXPECT_EQ(ReadBytes(Installed() / "A" / "F1"), "OLD");
        else EXPECT_FALSE(fs::is_regular_file(Installed() / "A" / "F1"));
        EXPECT_FALSE(fs::exists(Installed() / "A" / copier::kTemporaryName));
        EXPECT_EQ(s.CopiedBytes(), 0u);
        EXPECT_FALSE(s.Copied(0));
        EXPECT_FALSE(s.Complete());
        if (fs::exists(Disc() / "A" / "F1")) { EXPECT_EQ(Files(Disc()), source); }
    }
}

TEST_F(CopierTest, PathsTooLongForTheBuffersFail) {
    InstallState s;
    std::string destination = "C:";
    while (destination.size() < 120) destination += "\\ABCDEFGH";
    s.SetDestination(destination.c_str());  // 128 or more with "\A\F1"
    s.AddFile("A\\F1");
    InstallFault fault = InstallFault::None;
    EXPECT_FALSE(CopyOneFile(s, 0, &fault));
    EXPECT_EQ(fault, InstallFault::PathTooLong);
    s.SetDestination((std::string("C:\\") + std::string(200, 'X')).c_str());
    EXPECT_FALSE(CopyOneFile(s, 0, &fault));
    EXPECT_EQ(fault, InstallFault::PathTooLong);
}

}  // namespace
