// File blocks and the file buffer cache: loading whole files and pieces,
// the cache lists, FreeMemory's order and the out-of-memory handler.
#include "files/fileblk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/fileman.h"
#include "platform/heap.h"
#include "support/files.h"

namespace {

using namespace testfiles;

class FileBlockTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        InstallSmallTree();
        WriteBytes(Host(0xC901), "ABCDEFGHIJ");
        WriteBytes(Host(0x3401), std::string(100, 'x'));
        ASSERT_TRUE(g_FileManager.Init());
    }
    void TearDown() override {
        platform::SetHeapLimit(savedLimit_);
        FileSystemTest::TearDown();
    }
    fs::path Host(uint16_t file) {
        return file == 0xC901 ? Drive('C') / "SYSTEM" / "PRELOAD.TXT" : Drive('C') / "SAVES" / "SETTINGS.CFG";
    }
    static std::string Bytes(const FileBlock& b) {
        return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
    }
    // Extended memory ends `room` bytes above what is in use now.
    void LimitMemory(std::size_t room) { platform::SetHeapLimit(platform::HeapInUse() + room); }
    std::vector<uint32_t> ReleasedSizes() const {
        std::vector<uint32_t> sizes;
        for (FileCacheEntry* e = g_FileManager.releasedList; e != nullptr; e = e->next) sizes.push_back(e->size);
        return sizes;
    }

    std::size_t savedLimit_ = platform::HeapLimit();
};

TEST_F(FileBlockTest, LoadReleaseLoadReadsTheDiskOnce) {
    {
        g_FileManager.fileOpenedThisFrame = 0;
        FileBlock first(0xC901);
        EXPECT_EQ(Bytes(first), "ABCDEFGHIJ");
        EXPECT_EQ(g_FileManager.fileOpenedThisFrame, 1);
    }
    EXPECT_TRUE(g_FileManager.IsCached(0xC901, 0));
    fs::remove(Host(0xC901));  // the disk can no longer serve it
    g_FileManager.fileOpenedThisFrame = 0;
    FileBlock again(0xC901);
    EXPECT_EQ(Bytes(again), "ABCDEFGHIJ");
    EXPECT_EQ(g_FileManager.fileOpenedThisFrame, 0);
    EXPECT_FALSE(g_FileManager.IsCached(0xC901, 0));  // held again, not released
}

TEST_F(FileBlockTest, AFileIsHeldByOneBlockAtATime) {
    FileBlock held(0xC901);
    for (uint32_t offset : {0u, 2u}) {
        FatalExit e = ExpectFatal([&] { FileBlock second(0xC901, nullptr, 4, offset); });
        EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp1129 \nData file SYSTEM\\PRELOAD.TXT (C901) is asked for at a "
                            "second place while open\n");
    }
}

TEST_F(FileBlockTest, PiecesOfAFile) {
    struct Case {
        uint32_t length;
        uint32_t offset;
        std::string bytes;
    };
    const Case cases[] = {
        {4, 2, "CDEF"},
        {4, 8, std::string("IJ\0\0", 4)},        // past the end: zeros, never stale bytes
        {4, 10, std::string(4, '\0')},            // at the end
        {10, 7, "ABCDEFGHIJ"},                    // at least the size: the whole file,
        {0x7FFFFFFF, 3, "ABCDEFGHIJ"},            // also while it is open for pieces
    };
    for (const Case& c : cases) {
        FileBlock piece(0xC901, nullptr, c.length, c.offset);
        EXPECT_EQ(Bytes(piece), c.bytes) << c.length << " at " << c.offset;
    }
}

TEST_F(FileBlockTest, PieceBeyondTheEndIsFatal) {
    // Once on opening the file, once through the stream kept for pieces.
    FatalExit opening = ExpectFatal([] { FileBlock piece(0x3401, nullptr, 4, 101); });
    EXPECT_EQ(opening.output, "ERROR! C:files\\fileman.cpp923 \nData file SAVES\\SETTINGS.CFG (3401) is damaged: "
                              "a piece at byte 101 is asked for, past its end at byte 100\n");
    Restart();
    ASSERT_TRUE(g_FileManager.Init());
    { FileBlock first(0xC901, nullptr, 4, 0); }
    FatalExit kept = ExpectFatal([] { FileBlock piece(0xC901, nullptr, 4, 11); });
    EXPECT_EQ(kept.line, 923);
}

TEST_F(FileBlockTest, PiecesReadOnThroughTheKeptStream) {
    DirEntry& dir = g_FileManager.dirs[0xC9];
    { FileBlock a(0xC901, nullptr, 4, 0); }
    EXPECT_EQ(dir.pieceFile, 0xC901);
    EXPECT_EQ(dir.pieceNext, 4u);
    std::FILE* kept = dir.pieceStream;
    {
        FileBlock b(0xC901, nullptr, 3, 4);
        EXPECT_EQ(Bytes(b), "EFG");
    }
    EXPECT_EQ(dir.pieceStream, kept);
    EXPECT_EQ(dir.pieceNext, 7u);
}

TEST_F(FileBlockTest, ShortReadIsDetected) {
    WriteBytes(Host(0xC901), std::string(20000, 'z'));
    { FileBlock a(0xC901, nullptr, 4, 0); }
    WriteBytes(Host(0xC901), "AB");  // the file shrinks under the kept stream
    FatalExit e = ExpectFatal([] { FileBlock b(0xC901, nullptr, 4, 10000); });
    EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp940 \n"
                        "Data file SYSTEM\\PRELOAD.TXT (C901) is damaged: it could not be read to its end\n");
}

int g_parses = 0;
void Exclaim(uint8_t** data, uint32_t* size) {
    ++g_parses;
    auto* bigger = static_cast<uint8_t*>(::operator new(*size + 1));
    std::memcpy(bigger, *data, *size);
    bigger[(*size)++] = '!';
    *data = bigger;
}

TEST_F(FileBlockTest, ParserRunsOnceAndMayReplaceTheBuffer) {
    g_parses = 0;
    { FileBlock a(0xC901, Exclaim); EXPECT_EQ(Bytes(a), "ABCDEFGHIJ!"); }
    FileBlock b(0xC901, Exclaim);
    EXPECT_EQ(Bytes(b), "ABCDEFGHIJ!");
    EXPECT_EQ(g_parses, 1);
}

TEST_F(FileBlockTest, ScratchBuffersOfDirectoryFF) {
    uint8_t* first = nullptr;
    {
        FileBlock a(0xFF01, nullptr, 64);
        EXPECT_EQ(a.Size(), 64u);
        first = a.Data();
        std::memset(first, 7, 64);
    }
    {
        FileBlock smaller(0xFF01, nullptr, 32);  // served from the cache
        EXPECT_EQ(smaller.Data(), first);
        EXPECT_EQ(smaller.Size(), 64u);
    }
    FileBlock larger(0xFF01, nullptr, 128);  // a cached 64 bytes would be too few
    EXPECT_EQ(larger.Size(), 128u);
    std::memset(larger.Data(), 0, 128);
}

TEST_F(FileBlockTest, EntryWithoutDataIsFreedOnRelease) {
    {
        FileBlock a(0xC901);
        ::operator delete(a.data);
        a.entry->data = nullptr;
        a.data = nullptr;
    }
    EXPECT_EQ(g_FileManager.inUseList, nullptr);
    for (FileCacheEntry* e = g_FileManager.releasedList; e != nullptr; e = e->next) EXPECT_NE(e->fileNumber, 0xC901);
    EXPECT_FALSE(g_FileManager.IsCached(0xC901, 0));
}

TEST_F(FileBlockTest, FromDataAndTakeOver) {
    uint8_t own[4] = {1, 2, 3, 4};
    {
        FileBlock over;
        over.FromData(own);
        EXPECT_EQ(over.Data(), own);
        EXPECT_EQ(over.Size(), 0u);
    }
    auto* made = new FileBlock(0xC901);
    FileCacheEntry* entry = made->entry;
    {
        FileBlock taker;
        taker.TakeOver(made);
        EXPECT_EQ(taker.entry, entry);
        EXPECT_EQ(Bytes(taker), "ABCDEFGHIJ");
    }
    EXPECT_TRUE(g_FileManager.IsCached(0xC901, 0));
}

TEST_F(FileBlockTest, CacheListsKeepTheirOrder) {
    g_FileManager.FreeMemory(SIZE_MAX);  // the start-up's own pieces go
    for (uint16_t file : {0xFF03, 0xFF01, 0xFF02, 0xFF04}) {
        uint32_t size = file == 0xFF03 ? 100 : file == 0xFF01 ? 2000 : file == 0xFF02 ? 700 : 600;
        FileBlock b(file, nullptr, size);
    }
    std::vector<uint16_t> chain;
    for (FileCacheEntry* e = g_FileManager.dirs[0xFF].cachedChain; e != nullptr; e = e->dirNext)
        chain.push_back(e->fileNumber);
    EXPECT_EQ(chain, (std::vector<uint16_t>{0xFF01, 0xFF02, 0xFF03, 0xFF04}));
    // By size, within 500 bytes of each other in the order released.
    EXPECT_EQ(ReleasedSizes(), (std::vector<uint32_t>{100, 700, 600, 2000}));
}

TEST_F(FileBlockTest, FreeMemoryTakesTheFirstPieceLargeEnoughThenEverything) {
    g_FileManager.FreeMemory(SIZE_MAX);  // the start-up's own pieces go
    for (uint16_t file : {0xFF03, 0xFF01, 0xFF02, 0xFF04}) {
        uint32_t size = file == 0xFF03 ? 100 : file == 0xFF01 ? 2000 : file == 0xFF02 ? 700 : 600;
        FileBlock b(file, nullptr, size);
    }
    EXPECT_TRUE(g_FileManager.FreeMemory(650));
    EXPECT_EQ(ReleasedSizes(), (std::vector<uint32_t>{100, 600, 2000}));
    EXPECT_TRUE(g_FileManager.FreeMemory(5000));  // none large enough: all of them
    EXPECT_EQ(g_FileManager.releasedList, nullptr);
    EXPECT_FALSE(g_FileManager.FreeMemory(1));    // nothing left, and the world frees nothing
}

TEST_F(FileBlockTest, AllocationFailureFreesCachedPiecesAndRetries) {
    g_FileManager.FreeMemory(SIZE_MAX);
    { FileBlock big(0xFF01, nullptr, 200000); }
    LimitMemory(150000);
    void* block = ::operator new(200000);
    EXPECT_NE(block, nullptr);
    EXPECT_FALSE(g_FileManager.IsCached(0xFF01, 0));
    ::operator delete(block);
}

TEST_F(FileBlockTest, AllocationNothingCanBeFreedForIsFatal) {
    g_FileManager.FreeMemory(SIZE_MAX);
    LimitMemory(100000);
    // A request of 2 GB or more is printed as it was made, not cut to an int.
    const struct {
        std::size_t size;
        const char* report;
    } cases[] = {
        {9437184, "ERROR! C:files\\fileman.cpp: Memory request failed for 9437184bytes ( 9M   0K   0B)\n"},
        {std::size_t{3} << 30, "ERROR! C:files\\fileman.cpp: Memory request failed for 3221225472bytes (3072M   0K   0B)\n"},
    };
    for (const auto& c : cases) {
        FatalExit e = ExpectFatal([&] { ::operator delete(::operator new(c.size)); });
        EXPECT_EQ(e.output, c.report);
    }
}

// Without the fatal outcome (the install program's) a request that asks
// for null in its form gets it, after the cache was emptied; the plain
// forms, which the standard library's containers and new-expressions use
// and which never give null, end in the memory report instead.
TEST_F(FileBlockTest, WithoutTheFatalOutcomeOnlyTheNothrowFormGivesNull) {
    g_FileManager.memoryFailureFatal = false;
    { FileBlock cached(0xFF01, nullptr, 5000); }
    LimitMemory(100000);
    EXPECT_EQ(::operator new(1000000, std::nothrow), nullptr);
    EXPECT_EQ(g_FileManager.releasedList, nullptr);  // the cache was emptied on the way
    EXPECT_EQ(new (std::nothrow) char[1000000], nullptr);
    const struct {
        const char* form;
        void (*request)();
    } plain[] = {
        {"operator new", [] { ::operator delete(::operator new(1000000)); }},
        {"new[]", [] { delete[] new char[1000000]; }},
        {"aligned", [] { ::operator delete(::operator new(1000000, std::align_val_t{16}), std::align_val_t{16}); }},
        {"a vector", [] { std::vector<char> v(1000000, 'x'); }},
        {"a string", [] { std::string text(999999, 'x'); }},
    };
    for (const auto& c : plain) {
        FatalExit e = ExpectFatal(c.request);
        EXPECT_EQ(e.output, "ERROR! C:files\\fileman.cpp: Memory request failed for 1000000bytes ( 0M 976K 576B)\n")
            << c.form;
    }
}

// Extended memory spent to its last small slot: the report of the request
// that fails still comes out whole, though its own texts need memory (they
// are met past the limit while the failure is handled), and the limit
// holds again afterwards.
TEST_F(FileBlockTest, TheMemoryReportComesOutWhenNothingIsLeft) {
    g_FileManager.FreeMemory(SIZE_MAX);
    std::vector<void*> filler;
    filler.reserve(100000);
    LimitMemory(20000);
    g_FileManager.memoryFailureFatal = false;  // null, not the report, while the memory is filled
    for (std::size_t size = 1; size <= 200; ++size)
        while (void* p = ::operator new(size, std::nothrow)) filler.push_back(p);
    g_FileManager.memoryFailureFatal = true;
    std::string output;
    try {
        ::operator delete(::operator new(100));
    } catch (const FatalExit& e) {
        for (void* p : filler) ::operator delete(p);  // room for the copy
        filler.clear();
        output = e.output;
    }
    for (void* p : filler) ::operator delete(p);
    EXPECT_EQ(output, "ERROR! C:files\\fileman.cpp: Memory request failed for 100bytes ( 0M   0K 100B)\n");
    EXPECT_LE(platform::HeapInUse(), platform::HeapLimit());
    g_FileManager.memoryFailureFatal = false;
    EXPECT_EQ(::operator new(30000, std::nothrow), nullptr);
    g_FileManager.memoryFailureFatal = true;
}

}  // namespace
