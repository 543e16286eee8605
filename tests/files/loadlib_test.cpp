// The code-library loader, with small hand-made library files: the checks
// and their lines, the size limit, reloading, stacking input libraries.
#include "files/loadlib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "H/codelib.h"
#include "files/digest.h"
#include "files/fileman.h"
#include "files/preload.h"
#include "hardware/hardpub.h"
#include "input/analpub.h"
#include "support/fatal.h"
#include "support/screen.h"

namespace loadlib_test {

using Bytes = std::vector<uint8_t>;
namespace cl = codelib;

void Append(Bytes& b, const void* p, size_t n) {
    auto c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}
void AppendText(Bytes& b, const std::string& s) { Append(b, s.data(), s.size()); }
void AppendMarker(Bytes& b, const char* kind) { AppendText(b, std::string("MERVOLIB") + kind); }

// A jump slot at `slot` (an offset in `b`) to `target`.
void PutJump(Bytes& b, size_t slot, size_t target) {
    int32_t d = static_cast<int32_t>(target) - static_cast<int32_t>(slot + 5);
    b[slot] = 0xE9;
    std::memcpy(&b[slot + 1], &d, 4);
    b[slot + 5] = 0x8D;
    b[slot + 6] = 0x40;
    b[slot + 7] = 0x00;
}

// Routines placed at the start of a fixture's code.
const uint8_t kReturnX[] = {0x89, 0xF0, 0xC3};              // mov eax, esi; ret
const uint8_t kReturnFifth[] = {0x4C, 0x89, 0xC0, 0xC3};    // mov rax, r8; ret
Bytes ReturnConstant(uint32_t v) {                            // mov eax, v; ret
    Bytes r = {0xB8, 0, 0, 0, 0, 0xC3};
    std::memcpy(&r[1], &v, 4);
    return r;
}

struct Library {
    Bytes bytes;
    size_t head = 0;
};

// A library file: a preamble, the head block of `realAt` bytes, `codeLength`
// bytes of code (its routines first), the EXITOVER marker, data, keycode.
Library MakeLibrary(int realAt, size_t codeLength, const std::string& keycode, uint32_t answer) {
    Library lib;
    Bytes& b = lib.bytes;
    AppendText(b, "MZ stub: the library's own start-up");
    lib.head = b.size();
    AppendMarker(b, "HEADCODE");
    Append(b, cl::kHeadFiller, 4);
    b.resize(lib.head + realAt, 0x90);
    AppendMarker(b, "REALCODE");
    size_t code = b.size();
    Bytes routines = ReturnConstant(answer);
    size_t constant = code;
    Append(b, routines.data(), routines.size());
    size_t returnX = b.size();
    Append(b, kReturnX, sizeof kReturnX);
    size_t fifth = b.size();
    Append(b, kReturnFifth, sizeof kReturnFifth);
    EXPECT_LE(b.size() - code, codeLength);
    b.resize(code + codeLength, 0x00);
    AppendMarker(b, "EXITOVER");
    AppendText(b, "library data ");
    AppendText(b, keycode);
    b.push_back(0);
    AppendText(b, "more data");
    if (realAt == cl::screen::kRealCode) {
        for (int e : {cl::screen::kCloseScreen, cl::screen::kOpenScreen, cl::screen::kShowPage,
                      cl::screen::kSetPalette, cl::screen::kCopyLastPage})
            PutJump(b, lib.head + e, constant);
        std::memcpy(&b[lib.head + cl::screen::kPlotPixel], cl::screen::kMaskX, 6);
        std::memcpy(&b[lib.head + cl::screen::kPlotPixel + 6], cl::screen::kMaskY, 6);
        PutJump(b, lib.head + cl::screen::kPlotPixelJump, returnX);
    } else {
        for (int e = cl::analogue::kInitDevice; e < cl::analogue::kReadItems; e += 8)
            PutJump(b, lib.head + e, constant);
        size_t w = lib.head + cl::analogue::kReadItems;
        std::memcpy(&b[w], cl::analogue::kWrapperStart, 4);
        PutJump(b, w + 4, fifth);
        b[w + 4] = cl::analogue::kCall;
        std::memcpy(&b[w + 9], cl::analogue::kWrapperEnd, 7);
    }
    return lib;
}

Library ScreenLibrary(size_t codeLength, uint32_t answer = 7) {
    return MakeLibrary(cl::screen::kRealCode, codeLength, ScreenDriverKeycode(), answer);
}
Library InputLibrary(size_t codeLength, uint32_t answer) {
    return MakeLibrary(cl::analogue::kRealCode, codeLength, InputDriverKeycode(), answer);
}

uint8_t* Load(CodeSlot& slot, uint8_t* where, const char* keycode, const Bytes& b) {
    return CodeSlot::LoadImage(slot, where, keycode, b.data(), static_cast<uint32_t>(b.size()));
}
uint8_t* LoadScreen(const Bytes& b) {
    return Load(ScreenCodeSlot(), ScreenCodeSpace(), ScreenDriverKeycode(), b);
}

uint32_t CallConstant(uint8_t* base, int offset) {
    return reinterpret_cast<uint32_t (*)()>(base + offset)();
}

class LoadLibraryTest : public MachineTest {
protected:
    void TearDown() override {
        CodeSlot::Unlock(ScreenCodeSlot());
        MachineTest::TearDown();
    }
};

// A library loads when its code is at most the room less 9 bytes, or
// exactly the room; 1 to 8 bytes short of the room leave no place for its
// end mark.
TEST_F(LoadLibraryTest, ScreenLibrarySizeLimit) {
    struct Case {
        size_t code;
        int line;  // 0: loads
    };
    for (Case c : {Case{100, 0}, Case{4135, 0}, Case{4136, 170}, Case{4140, 170}, Case{4143, 170},
                   Case{4144, 0}, Case{4145, 170}, Case{6000, 170}}) {
        SCOPED_TRACE(c.code);
        Library lib = ScreenLibrary(c.code, static_cast<uint32_t>(c.code));
        if (c.line != 0) {
            FatalExit e = ExpectFatal([&] { LoadScreen(lib.bytes); });
            EXPECT_EQ(e.location, "C:files\\loadlib.cpp");
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.output, "ERROR! C:files\\loadlib.cpp170 \n");
            continue;
        }
        uint8_t* end = LoadScreen(lib.bytes);
        CodeSlot& slot = ScreenCodeSlot();
        EXPECT_EQ(slot.Base, ScreenCodeSpace());
        size_t endMark = cl::screen::kRealCode + 16 + c.code;
        EXPECT_EQ(end, ScreenCodeSpace() + endMark);
        EXPECT_EQ(slot.Size, static_cast<int32_t>(endMark + 8));
        EXPECT_EQ(std::memcmp(end, "MERVOLIB", 8), 0);
        EXPECT_TRUE(platform::TheMachine().IsLocked(slot.Base + slot.Size - 1));
        EXPECT_EQ(CallConstant(slot.Base, cl::screen::kOpenScreen), c.code);
    }
}

TEST_F(LoadLibraryTest, TheSameLibraryLoadsAgainOverItself) {
    Library lib = ScreenLibrary(300, 11);
    LoadScreen(lib.bytes);
    size_t regions = platform::TheMachine().LockedRegions();
    Library other = ScreenLibrary(900, 12);
    LoadScreen(other.bytes);
    EXPECT_EQ(platform::TheMachine().LockedRegions(), regions);  // the old range was unlocked
    EXPECT_EQ(ScreenCodeSlot().Size, cl::screen::kRealCode + 16 + 900 + 8);
    EXPECT_EQ(CallConstant(ScreenCodeSlot().Base, cl::screen::kShowPage), 12u);
    LoadScreen(lib.bytes);
    EXPECT_EQ(platform::TheMachine().LockedRegions(), regions);
    EXPECT_EQ(CallConstant(ScreenCodeSlot().Base, cl::screen::kShowPage), 11u);
}

TEST_F(LoadLibraryTest, PlotPixelSlotKeepsTheLowSixteenBitsOfTheCoordinates) {
    LoadScreen(ScreenLibrary(64).bytes);
    auto plot = reinterpret_cast<int32_t (*)(void*, int32_t, int32_t, uint32_t)>(
        ScreenCodeSlot().Base + cl::screen::kPlotPixel);
    EXPECT_EQ(plot(nullptr, 0x7FFF1234, 0x5555AAAA, 3), 0x1234);
    EXPECT_EQ(plot(nullptr, -1, 0, 3), 0xFFFF);
}

// Each refused file, with the line that refuses it.
TEST_F(LoadLibraryTest, RefusedFiles) {
    Bytes good = ScreenLibrary(200).bytes;
    auto without = [&](const char* text) {
        Bytes b = good;
        auto at = std::search(b.begin(), b.end(), text, text + std::strlen(text));
        b.erase(at, b.end());
        return b;
    };
    auto replaced = [&](const char* from, const char* to) {
        Bytes b = good;
        auto at = std::search(b.begin(), b.end(), from, from + std::strlen(from));
        std::memcpy(&*at, to, std::strlen(to));
        return b;
    };
    std::string otherKeycode = ScreenDriverKeycode();
    otherKeycode.back() = '6';  // another build's date
    struct Case {
        const char* what;
        Bytes file;
        int line;
    };
    std::vector<Case> cases = {
        {"no marker at all", Bytes(500, 0x90), 79},
        {"first marker not HEADCODE", replaced("MERVOLIBHEADCODE", "MERVOLIBREALCODE"), 79},
        {"truncated in the head block", without("MERVOLIBREALCODE"), 106},
        {"REALCODE marker of another kind", replaced("MERVOLIBREALCODE", "MERVOLIBREALCOOL"), 110},
        {"truncated in the code", without("MERVOLIBEXITOVER"), 170},
        {"no EXITOVER marker", replaced("MERVOLIBEXITOVER", "MERVOLAB"), 170},
        {"truncated after the EXITOVER marker", without("library data"), 178},
        {"keycode without its end", without(ScreenDriverKeycode() + 20), 178},
        {"keycode of another build", replaced(ScreenDriverKeycode(), otherKeycode.c_str()), 178},
        {"an input library", InputLibrary(200, 1).bytes, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FatalExit e = ExpectFatal([&] { LoadScreen(c.file); });
        EXPECT_EQ(e.line, c.line);
    }
}

TEST_F(LoadLibraryTest, DestinationWithoutHeadAndSlotOfAnotherPlace) {
    Bytes lib = ScreenLibrary(64).bytes;
    CodeSlot loose;
    FatalExit e = ExpectFatal([&] { Load(loose, ScreenCodeSpace() + 1, ScreenDriverKeycode(), lib); });
    EXPECT_EQ(e.line, 85);  // the first marker found is REALCODE
    LoadScreen(lib);
    e = ExpectFatal([&] { Load(ScreenCodeSlot(), AnalogueCodeSpace(), InputDriverKeycode(), lib); });
    EXPECT_EQ(e.line, 62);
}

TEST_F(LoadLibraryTest, ScreenLibraryRefusedByTheAnalogueCodeSpace) {
    CodeSlot slot;
    FatalExit e = ExpectFatal(
        [&] { Load(slot, AnalogueCodeSpace(), InputDriverKeycode(), ScreenLibrary(64).bytes); });
    EXPECT_EQ(e.line, 106);
    EXPECT_EQ(slot.Base, nullptr);
    // The refusal came before anything was copied: the space still loads.
    Load(slot, AnalogueCodeSpace(), InputDriverKeycode(), InputLibrary(64, 5).bytes);
    EXPECT_EQ(CallConstant(slot.Base, cl::analogue::kInitDevice), 5u);
}

// Input libraries stack: each next head block starts at the end mark of the
// one before, and every library stays callable at its own Base.
TEST_F(LoadLibraryTest, StackedInputLibrariesStayCallable) {
    CodeSlot first, second, third;
    uint8_t* space = AnalogueCodeSpace();
    uint8_t* at = CopyCodeSpaceHead(space, space);
    EXPECT_EQ(at, space);
    uint8_t* end = Load(first, at, InputDriverKeycode(), InputLibrary(1000, 101).bytes);
    EXPECT_EQ(end, space + cl::analogue::kRealCode + 16 + 1000);
    uint8_t* head = end;
    EXPECT_EQ(CopyCodeSpaceHead(head, space), head + cl::analogue::kRealCode + 16);
    end = Load(second, head, InputDriverKeycode(), InputLibrary(3000, 202).bytes);
    EXPECT_EQ(second.Base, head);
    EXPECT_EQ(first.Size, static_cast<int32_t>(head + 8 - space));  // the end mark is shared
    CopyCodeSpaceHead(end, space);
    Load(third, end, InputDriverKeycode(), InputLibrary(100, 303).bytes);
    EXPECT_EQ(CallConstant(first.Base, cl::analogue::kInitDevice), 101u);
    EXPECT_EQ(CallConstant(second.Base, cl::analogue::kReadDetect), 202u);
    EXPECT_EQ(CallConstant(third.Base, cl::analogue::kCloseDevice), 303u);
    auto read = reinterpret_cast<uint64_t (*)(void*, void*, void*, void*, uint64_t)>(
        second.Base + cl::analogue::kReadItems);
    EXPECT_EQ(read(nullptr, nullptr, nullptr, nullptr, 0x1234567890ull), 0x1234567890ull);
    // The rest of the room: a library that fills it exactly still loads,
    // and after it no head block fits.
    CodeSlot fourth, fifth;
    uint8_t* p = Load(third, end, InputDriverKeycode(), InputLibrary(100, 303).bytes);
    CopyCodeSpaceHead(p, space);
    size_t room = cl::analogue::kRoom - static_cast<size_t>(p - space);
    uint8_t* last = Load(fourth, p, InputDriverKeycode(), InputLibrary(room, 404).bytes);
    EXPECT_EQ(std::memcmp(last, "MERVOLIBEXITOVER", 16), 0);
    EXPECT_EQ(CopyCodeSpaceHead(last, space), last);
    FatalExit e = ExpectFatal([&] { Load(fifth, last, InputDriverKeycode(), InputLibrary(20, 5).bytes); });
    EXPECT_EQ(e.line, 85);
    EXPECT_EQ(CallConstant(fourth.Base, cl::analogue::kInitDevice), 404u);
    for (CodeSlot* s : {&first, &second, &third, &fourth}) CodeSlot::Unlock(*s);
    // Back to one library for the tests that follow.
    Load(first, space, InputDriverKeycode(), InputLibrary(20, 1).bytes);
}

TEST_F(LoadLibraryTest, UnlockLeavesARangeItDoesNotOwn) {
    Library lib = InputLibrary(64, 9);
    CodeSlot owner;
    Load(owner, AnalogueCodeSpace(), InputDriverKeycode(), lib.bytes);
    size_t regions = platform::TheMachine().LockedRegions();
    CodeSlot borrowed;
    borrowed.Base = owner.Base;
    borrowed.Size = -1;
    CodeSlot::Unlock(borrowed);
    EXPECT_EQ(borrowed.Base, nullptr);
    EXPECT_EQ(borrowed.Size, 0);
    EXPECT_EQ(platform::TheMachine().LockedRegions(), regions);
    CodeSlot::Unlock(owner);
    EXPECT_EQ(platform::TheMachine().LockedRegions(), regions - 1);
}

// Before any library is loaded the screen code space answers with its
// placeholders. Run in a fresh process, where nothing has been loaded.
TEST(ScreenCodeSpaceTest, PlaceholdersAnswerBeforeAnyLoad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alignas(16) static unsigned char record[4096];
            auto& screen = *reinterpret_cast<ScreenRecord*>(record);
            bool ok = ScreenDriver::PlotPixel(screen, 1, 2, 3) == -1 &&
                      !ScreenDriver::CopyLastPage(screen, nullptr, 4, 4) &&
                      ScreenCodeSlot().Base == nullptr;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace loadlib_test {

// The same refusal for a library file opened by number: the file's buffer
// goes back to the file cache however the load ends.
using LoadLibraryFileTest = testscreen::ScreenTest;

TEST_F(LoadLibraryFileTest, ScreenLibraryFileInTheAnalogueCodeSpace) {
    CodeSlot slot;
    FatalExit e = ExpectFatal([&] {
        CodeSlot::LoadLibrary(slot, AnalogueCodeSpace(), InputDriverKeycode(), codelib::kFlipLibrary);
    });
    EXPECT_EQ(e.line, 106);
    EXPECT_EQ(g_FileManager.inUseList, nullptr);
    uint8_t* end = CodeSlot::LoadLibrary(ScreenCodeSlot(), ScreenCodeSpace(), ScreenDriverKeycode(),
                                         codelib::kFlipLibrary);
    EXPECT_EQ(std::memcmp(end, "MERVOLIB", 8), 0);
    EXPECT_TRUE(g_FileManager.IsCached(codelib::kFlipLibrary, 0));
}

}  // namespace

namespace loadlib_test {

namespace fs = std::filesystem;

// SHA-256 against the standard's known answers: empty, one block, two
// blocks, and a length whose mark and length need a second block.
TEST(DigestTest, KnownAnswers) {
    auto hex = [](const std::string& text) {
        Digest d = Sha256(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        std::string out;
        char two[3];
        for (uint8_t b : d) {
            std::snprintf(two, sizeof two, "%02x", b);
            out += two;
        }
        return out;
    };
    EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(std::string(1000, 'a')), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

// The shipped table holds the digest of each library the demo places, and
// each library of the demo loads under it.
TEST(DigestTest, TheShippedTableIsTheBuiltLibraries) {
    ASSERT_EQ(ShippedLibraries().size(), 9u);
    for (const fs::path& p : fs::directory_iterator(BRV_BINARY_DIR "/drivers")) {
        if (p.extension() != ".drv") continue;
        std::string bytes = testfiles::ReadBytes(p);
        Digest d = Sha256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_TRUE(std::any_of(ShippedLibraries().begin(), ShippedLibraries().end(),
                                [&](const LibraryDigest& l) { return l.digest == d; }))
            << p;
    }
}

// A library file that is not the one the program was built with is refused
// by name before any of it is copied or run: the demo's mouse library with
// bit 6 of byte 199 flipped (a flip that crashed the game on the way to the
// title). A test that loads a library of its own hands the loader a table
// of its own, and the same file then passes the check.
class DamagedLibraryTest : public testscreen::ScreenTest {
protected:
    DamagedLibraryTest() {
        copy_ = fs::temp_directory_path() / ("brvdrv-" + std::to_string(::getpid()));
        fs::remove_all(copy_);
        fs::copy(BRV_BINARY_DIR "/demo/game", copy_, fs::copy_options::recursive);
        copyText_ = copy_.string();
        driveC = copyText_.c_str();
        library_ = copy_ / "SYSTEM" / "RODENT.DRV";
        std::string bytes = testfiles::ReadBytes(library_);
        bytes[199] = static_cast<char>(bytes[199] ^ 0x40);
        testfiles::WriteBytes(library_, bytes);
    }
    ~DamagedLibraryTest() override {
        SetLibraryDigests({});
        fs::remove_all(copy_);
    }
    uint8_t* LoadMouse(CodeSlot& slot) {
        return CodeSlot::LoadLibrary(slot, AnalogueCodeSpace(), InputDriverKeycode(), codelib::kMouseLibrary);
    }
    fs::path copy_, library_;
    std::string copyText_;
};

TEST_F(DamagedLibraryTest, AFlippedByteIsRefusedByName) {
    const std::vector<uint8_t> space(AnalogueCodeSpace(), AnalogueCodeSpace() + 64);
    CodeSlot slot;
    FatalExit e = ExpectFatal([&] { LoadMouse(slot); });
    EXPECT_EQ(e.location, "C:files\\loadlib.cpp");
    EXPECT_EQ(e.message, "Driver library RODENT.DRV is damaged or not this program's");
    EXPECT_EQ(e.detail, DamagedFileLine(codelib::kMouseLibrary, "its digest is not the one the program was built with"));
    EXPECT_NE(e.detail.find("RODENT.DRV"), std::string::npos) << e.detail;
    EXPECT_EQ(slot.Base, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(AnalogueCodeSpace(), AnalogueCodeSpace() + 64), space);  // nothing copied
    EXPECT_EQ(g_FileManager.inUseList, nullptr);

    // A file number the table does not know is no library either.
    e = ExpectFatal([&] { CodeSlot::LoadLibrary(slot, AnalogueCodeSpace(), InputDriverKeycode(), kPreloadListFile); });
    EXPECT_EQ(e.message, "Driver library PRELOAD.TXT is damaged or not this program's");
    EXPECT_EQ(e.detail, DamagedFileLine(kPreloadListFile, "the program knows no driver library of its number"));

    // The same file under a table made from it.
    const std::string bytes = testfiles::ReadBytes(library_);
    const LibraryDigest own[] = {
        {codelib::kMouseLibrary, Sha256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())}};
    SetLibraryDigests(own);
    EXPECT_NE(LoadMouse(slot), nullptr);
    EXPECT_EQ(slot.Base, AnalogueCodeSpace());
    CodeSlot::Unlock(slot);
    // The shipped table is back with an empty one: the flipped file is refused again.
    SetLibraryDigests({});
    ExpectFatal([&] { LoadMouse(slot); });
}

}  // namespace
