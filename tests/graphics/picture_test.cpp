// Packed rows, IFF "PBM " pictures and screenshots.
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/drawing.h"

namespace picture_test {

namespace fs = std::filesystem;
using testdraw::DrawTest;
using Bytes = std::vector<uint8_t>;

// --- The packed-row code ---------------------------------------------------------------

TEST(PackedRowTest, PacketsOfEachKind) {
    // literal 3, repeat 4 of 7, skip 201, literal 1: 209 pixels.
    const Bytes packed = {0x02, 1, 2, 3, 0xFD, 7, 0x80, 200, 0x00, 9};
    std::vector<uint8_t> row(220, 0xEE);
    const uint8_t* end = packed.data() + packed.size();
    EXPECT_EQ(UnpackRow(row.data(), packed.data(), end, 209, 0, 0, 219, 0), end);
    EXPECT_EQ(Bytes(row.begin(), row.begin() + 8), (Bytes{1, 2, 3, 7, 7, 7, 7, 0xEE}));
    EXPECT_EQ(row[207], 0xEE);  // skipped: 201 pixels left alone
    EXPECT_EQ(row[208], 9);
    EXPECT_EQ(row[209], 0xEE);
    EXPECT_EQ(SkipPackedRow(packed.data(), end, 209), end);
    // Clipped at both sides; an added colour on literal and repeat pixels.
    std::fill(row.begin(), row.end(), 0xEE);
    UnpackRow(row.data(), packed.data(), end, 209, 10, 12, 14, 100);
    EXPECT_EQ(Bytes(row.begin() + 10, row.begin() + 16), (Bytes{0xEE, 0xEE, 103, 107, 107, 0xEE}));
    // Data that ends inside the row: nothing beyond it is read.
    for (size_t cut : {0u, 1u, 3u, 5u, 7u, 9u}) {
        Bytes shortData(packed.begin(), packed.begin() + static_cast<long>(cut));
        EXPECT_EQ(UnpackRow(row.data(), shortData.data(), shortData.data() + cut, 209, 0, 0, 219, 0), nullptr) << cut;
        EXPECT_EQ(SkipPackedRow(shortData.data(), shortData.data() + cut, 209), nullptr) << cut;
    }
    // A packet reaching past the row's end writes nothing there.
    std::fill(row.begin(), row.end(), 0xEE);
    const Bytes overlong = {0x84, 5};  // 124 pixels of a 4-pixel row
    UnpackRow(row.data(), overlong.data(), overlong.data() + 2, 4, 0, 0, 219, 0);
    EXPECT_EQ(row[3], 5);
    EXPECT_EQ(row[4], 0xEE);
}

// A row whose data run on past its longest packing unpacks exactly as the
// same row cut at its last packet: every packet kind, literals and repeats
// reaching past the row's end, with and without an added colour.
TEST(PackedRowTest, RowsWithRoomToSpareUnpackAsExactOnes) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 200; ++round) {
        const int32_t width = 1 + static_cast<int32_t>(next(300));
        Bytes packed;
        for (int32_t column = 0; column < width;) {
            const uint32_t kind = next(3);
            const int32_t n = 1 + static_cast<int32_t>(next(kind == 2 ? 40 : 128));
            if (kind == 0) {
                packed.push_back(static_cast<uint8_t>(n - 1));
                for (int32_t i = 0; i < n; ++i) packed.push_back(static_cast<uint8_t>(next(256)));
            } else if (kind == 1 && n > 1) {
                packed.push_back(static_cast<uint8_t>(1 - n));
                packed.push_back(static_cast<uint8_t>(next(256)));
            } else {
                packed.push_back(kPackSkip);
                packed.push_back(static_cast<uint8_t>(n - 1));
            }
            column += n;
        }
        const uint8_t add = round % 2 == 0 ? 0 : static_cast<uint8_t>(next(256));
        Bytes roomy = packed;
        roomy.resize(packed.size() + 2 * static_cast<size_t>(width) + 200, 0x55);
        Bytes exact(width + 20, 0xEE), spare(width + 20, 0xEE);
        const uint8_t* exactEnd = UnpackRow(exact.data(), packed.data(), packed.data() + packed.size(), width, 3, 3,
                                            width + 2, add);
        const uint8_t* spareEnd = UnpackRow(spare.data(), roomy.data(), roomy.data() + roomy.size(), width, 3, 3,
                                            width + 2, add);
        ASSERT_EQ(exactEnd, packed.data() + packed.size()) << round;
        EXPECT_EQ(spareEnd - roomy.data(), exactEnd - packed.data()) << round;
        EXPECT_EQ(spare, exact) << round;
    }
}

TEST(PackedRowTest, PackingScreenshotRows) {
    struct Case {
        const char* what;
        Bytes row;
        Bytes packed;
    };
    std::vector<Case> cases = {
        {"a single pixel", {5}, {0x00, 5}},
        {"a pair", {5, 5}, {0xFF, 5}},
        {"three different", {1, 2, 3}, {0x00, 1, 0x00, 2, 0x00, 3}},
        {"a literal stops where its last pixel repeats twice", {1, 2, 3, 3, 3, 4, 5, 6},
         {0x02, 1, 2, 3, 0xFF, 3, 0x00, 4, 0x00, 5, 0x00, 6}},
        {"a run then a literal", {7, 7, 7, 1, 2, 3, 4, 5}, {0xFE, 7, 0x02, 1, 2, 3, 0x00, 4, 0x00, 5}},
    };
    for (const Case& c : cases) {
        Bytes out;
        IffPicture::PackRow(c.row.data(), static_cast<int32_t>(c.row.size()), out);
        EXPECT_EQ(out, c.packed) << c.what;
    }
    // 640 equal pixels: five repeats of 127 and one of 5.
    Bytes equal(640, 9), out;
    IffPicture::PackRow(equal.data(), 640, out);
    EXPECT_EQ(out, (Bytes{0x82, 9, 0x82, 9, 0x82, 9, 0x82, 9, 0x82, 9, 0xFC, 9}));
    // Whatever the row, it unpacks to itself.
    Bytes mixed(640);
    for (int i = 0; i < 640; ++i) mixed[static_cast<size_t>(i)] = static_cast<uint8_t>((i / 7) % 3 == 0 ? 4 : i * 13);
    out.clear();
    IffPicture::PackRow(mixed.data(), 640, out);
    Bytes back(640);
    EXPECT_EQ(UnpackRow(back.data(), out.data(), out.data() + out.size(), 640, 0, 0, 639, 0), out.data() + out.size());
    EXPECT_EQ(back, mixed);
}

// --- Chunks -------------------------------------------------------------------------------

Bytes Chunk(const char* id, const Bytes& data) {
    Bytes out(id, id + 4);
    uint32_t n = static_cast<uint32_t>(data.size());
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(n >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Form(const std::vector<Bytes>& chunks) {
    Bytes body = {'P', 'B', 'M', ' '};
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return Chunk("FORM", body);
}

TEST(FormChunkTest, SearchStopsAtTheBodyAndTheEnd) {
    Bytes file = Form({Chunk("BMHD", {1, 2, 3}), Chunk("ANNO", {9}), Chunk("BODY", {4, 5}), Chunk("CMAP", {6})});
    const uint8_t* end = file.data() + file.size();
    uint32_t length = 0;
    const uint8_t* bmhd = FindFormChunk(file.data(), end, "BMHD", &length);
    ASSERT_NE(bmhd, nullptr);
    EXPECT_EQ(bmhd[0], 1);
    EXPECT_EQ(length, 3u);
    const uint8_t* anno = FindFormChunk(file.data(), end, "ANNO", &length);
    ASSERT_NE(anno, nullptr);  // no pad byte after an odd chunk
    EXPECT_EQ(anno[0], 9);
    EXPECT_EQ(FindFormChunk(file.data(), end, "CMAP", &length), nullptr);  // after the body
    ASSERT_NE(FindFormChunk(file.data(), end, "BODY", &length), nullptr);
    // A chunk length beyond the end stops the search; a cut body is cut.
    Bytes broken = Form({Chunk("BMHD", {1}), Chunk("BODY", {4, 5, 6, 7})});
    broken[12 + 7] = 0xFF;  // BMHD's length: far beyond the file
    EXPECT_EQ(FindFormChunk(broken.data(), broken.data() + broken.size(), "BODY", &length), nullptr);
    Bytes cut = Form({Chunk("BODY", {4, 5, 6, 7})});
    cut.resize(cut.size() - 2);
    ASSERT_NE(FindFormChunk(cut.data(), cut.data() + cut.size(), "BODY", &length), nullptr);
    EXPECT_EQ(length, 2u);
    Bytes stub = {'F', 'O', 'R', 'M', 0, 0, 0, 9, 'P', 'B', 'M', ' ', 'B', 'M'};
    EXPECT_EQ(FindFormChunk(stub.data(), stub.data() + stub.size(), "BMHD", &length), nullptr);
    // Data without FORM is one chunk.
    Bytes bare = Chunk("XXXX", {8, 9});
    EXPECT_EQ(FindFormChunk(bare.data(), bare.data() + bare.size(), "BMHD", &length), bare.data() + 8);
}

// --- Pictures ------------------------------------------------------------------------------

// A picture of w x h pixels whose row r is filled with `r + 1`, at (x, y).
Bytes Picture(int w, int h, int x, int y, const Bytes& palette) {
    Bytes bmhd;
    for (int v : {w, h, x, y}) {
        bmhd.push_back(static_cast<uint8_t>(v >> 8));
        bmhd.push_back(static_cast<uint8_t>(v));
    }
    bmhd.resize(20, 0);
    Bytes body;
    for (int r = 0; r < h; ++r)
        for (int done = 0; done < w; done += 128) {
            int n = std::min(128, w - done);
            body.push_back(static_cast<uint8_t>(1 - n));
            body.push_back(static_cast<uint8_t>(r + 1));
        }
    std::vector<Bytes> chunks = {Chunk("BMHD", bmhd)};
    if (!palette.empty()) chunks.push_back(Chunk("CMAP", palette));
    chunks.push_back(Chunk("BODY", body));
    return Form(chunks);
}

Bytes GreyPalette() {
    Bytes p(768);
    for (int i = 0; i < 768; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 3);
    return p;
}

TEST_F(DrawTest, PictureRowsFallIntoTheWindow) {
    Bytes file = Picture(300, 200, 20, 100, GreyPalette());
    screen->Clear(0xEE);
    DrawIffPicture(*screen, file.data(), static_cast<uint32_t>(file.size()));
    for (int y : {0, 99, 300, 479}) EXPECT_EQ(At(25, y), 0xEE) << y;  // rows 0-99 untouched
    EXPECT_EQ(At(25, 100), 1);
    EXPECT_EQ(At(25, 299), 200);
    EXPECT_EQ(At(19, 150), 0xEE);
    EXPECT_EQ(At(319, 150), 51);
    EXPECT_EQ(At(320, 150), 0xEE);
    ASSERT_NE(screen->Palette, nullptr);
    EXPECT_EQ(screen->Palette[767], 255);
    // A window shows its part only.
    screen->Clear(0xEE);
    Window w;
    w.InitRect(*screen, {40 * 100, 40 * 10, 40 * 150, 40 * 10}, 1);
    DrawIffPicture(w, file.data(), static_cast<uint32_t>(file.size()));
    EXPECT_EQ(At(100, 150), 51);
    EXPECT_EQ(At(109, 159), 60);
    EXPECT_EQ(At(110, 150), 0xEE);
    EXPECT_EQ(At(100, 149), 0xEE);
    EXPECT_EQ(At(100, 160), 0xEE);
}

TEST_F(DrawTest, ShortOrMissingPalettesLeaveItAlone) {
    Bytes none = Picture(10, 10, 0, 0, {});
    Bytes shortPalette = Picture(10, 10, 0, 0, Bytes(767, 3));
    for (const Bytes* file : {&none, &shortPalette}) {
        screen->Palette = nullptr;
        screen->PaletteChanged = 0;
        screen->cachedRow = 1000000;
        DrawIffPicture(*screen, file->data(), static_cast<uint32_t>(file->size()));
        EXPECT_EQ(screen->Palette, nullptr);
        EXPECT_EQ(screen->PaletteChanged, 0);
        EXPECT_EQ(At(9, 9), 10);
    }
}

// A picture that breaks its format is refused, naming its file: the demo's
// title picture empty, cut, without its chunks and with a body too short
// for its header's size, each in place of TITLE.LBM. Nothing is drawn
// beyond the page.
TEST_F(DrawTest, DamagedPicturesAreRefusedByName) {
    const fs::path file = drive / "GRAPHICS" / "PICTURES" / "TITLE.LBM";
    const std::string bytes = testfiles::ReadBytes(file);
    const Bytes title(bytes.begin(), bytes.end());
    ASSERT_GT(title.size(), 1000u);
    auto renamed = [&](const char* from, const char* to) {
        Bytes b = title;
        const auto at = std::search(b.begin(), b.end(), from, from + 4);
        std::copy(to, to + 4, at);
        return b;
    };
    const char kBody[] = "BODY";
    const auto body = std::search(title.begin(), title.end(), kBody, kBody + 4);
    Bytes tall = Picture(640, 200, 0, 0, {});
    tall[22] = 0x01;  // a height of 300: 100 rows more than the body holds
    tall[23] = 0x2C;
    Bytes huge = title;
    huge[16] = 0x7F;  // the header's length word: far beyond the file, so no chunk follows it
    const struct {
        const char* what;
        Bytes file;
        int line;
        const char* detail;
    } cases[] = {
        {"empty", {}, 120, "it has no BMHD chunk"},
        {"cut before its body", Bytes(title.begin(), title.begin() + 40), 121, "it has no BODY chunk"},
        {"cut in its first row", Bytes(title.begin(), body + 8 + 1), 122, "its packed rows end in row 0 of 480"},
        {"no header", renamed("BMHD", "BMHX"), 120, "it has no BMHD chunk"},
        {"no body", renamed("BODY", "BODX"), 121, "it has no BODY chunk"},
        {"too tall", tall, 122, "its packed rows end in row 200 of 300"},
        {"huge length", huge, 121, "it has no BODY chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::WriteBytes(file, std::string(c.file.begin(), c.file.end()));
        g_FileManager.FlushDirectory(g_FileManager.dirs[0x65]);  // the next draw reads the file again
        screen->pictureNumber = 0xFFFF;
        FatalExit e = ExpectFatal([&] { screen->DrawPicture(0x650D); });
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.output, "ERROR! C:graphics\\picture.cpp" + std::to_string(c.line) +
                                " \nData file GRAPHICS\\PICTURES\\TITLE.LBM (650D) is damaged: " + c.detail + "\n");
        EXPECT_TRUE(testdraw::GuardsIntact(memory));
    }
}

// The demo's title picture through the file system, and the row cache:
// a window lower down starts unpacking at the cached row and leaves the
// palette alone.
TEST_F(DrawTest, DrawPictureAndItsRowCache) {
    screen->DrawPicture(0x650D);
    EXPECT_EQ(screen->pictureNumber, 0x650D);
    EXPECT_EQ(screen->cachedRow, 1000000);  // a window at the top caches nothing
    std::vector<uint8_t> whole(memory);
    screen->Clear(0);
    {
        Window lower;
        lower.InitRect(*screen, {0, 25600, 40 * 300, 40 * 20}, 1);
        lower.DrawPicture(0x650D);
    }
    EXPECT_EQ(screen->cachedRow, 300);
    EXPECT_GT(screen->cachedOffset, 0);
    EXPECT_EQ(Row(0, 300, 640), Bytes(whole.begin() + testdraw::kGuard + 300 * 640,
                                        whole.begin() + testdraw::kGuard + 301 * 640));
    // From the cache: the palette is not read again.
    screen->Palette[0] = 99;
    screen->PaletteChanged = 0;
    {
        Window lowest;
        lowest.InitRect(*screen, {0, 25600, 40 * 400, 40 * 10}, 1);
        lowest.DrawPicture(0x650D);
    }
    EXPECT_EQ(screen->Palette[0], 99);
    EXPECT_EQ(screen->PaletteChanged, 0);
    EXPECT_EQ(Row(0, 405, 640), Bytes(whole.begin() + testdraw::kGuard + 405 * 640,
                                        whole.begin() + testdraw::kGuard + 406 * 640));
    // Another picture number forgets the cache.
    screen->pictureNumber = 0x6500;
    screen->DrawPicture(0x650D);
    EXPECT_EQ(screen->cachedRow, 1000000);
}

// --- Screenshots --------------------------------------------------------------------------

class ScreenshotTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ScreenshotCounter() = 0;
    }
    void TearDown() override {
        ScreenshotCounter() = 0;
        DrawTest::TearDown();
    }
    std::string Shot(int n) const {
        char name[16];
        std::snprintf(name, sizeof name, "SHOT%02d.LBM", n);
        return testfiles::ReadBytes(drive / "SAVES" / "SHOTS" / name);
    }
};

TEST_F(ScreenshotTest, TheFileByteForByte) {
    std::vector<uint8_t> page;
    ScreenRecord small;
    testdraw::GivePage(small, page, 3, 2, 8);
    const uint8_t pixels[2][3] = {{1, 1, 1}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) small.DrawBase[y * 8 + x] = pixels[y][x];
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) palette[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    small.StorePalette(palette.data(), 768);
    small.SaveScreenShot();
    const Bytes body = {0xFE, 1, 0x00, 4, 0x00, 5, 0x00, 6};
    Bytes expected = {'F', 'O', 'R', 'M', 0, 0, 0x03, 0x38,  // 8 + 816
                      'P', 'B', 'M', ' ', 'B', 'M', 'H', 'D', 0, 0, 0, 20,
                      0, 3, 0, 2, 0, 0, 0, 0,                   // width, height, origin
                      8, 0, 1, 0, 0, 255, 1, 1, 0, 3, 0, 2,     // planes ... page size
                      'C', 'M', 'A', 'P', 0, 0, 3, 0};
    expected.insert(expected.end(), palette.begin(), palette.end());
    for (uint8_t b : Bytes{'B', 'O', 'D', 'Y', 0, 0, 0, 8}) expected.push_back(b);
    expected.insert(expected.end(), body.begin(), body.end());
    std::string file = Shot(0);
    EXPECT_EQ(Bytes(file.begin(), file.end()), expected);
}

// Numbered 00 to 99; a number whose picture is there already (an earlier
// run's, whose count also began at 00) is passed over, and with all 100
// taken nothing is written over: the key is answered with false.
TEST_F(ScreenshotTest, NumberedUpTo99AndNoPictureWrittenOver) {
    for (int i = 0; i < 100; ++i) {
        At(0, 0) = static_cast<uint8_t>(i);
        EXPECT_EQ(screen->SaveScreenShot(), WriteFault::None);
    }
    EXPECT_EQ(static_cast<uint8_t>(Shot(99)[824 + 1]), 99);  // the first packet's pixel
    At(0, 0) = 200;
    EXPECT_EQ(screen->SaveScreenShot(), WriteFault::NoFreeName);
    EXPECT_EQ(static_cast<uint8_t>(Shot(0)[824 + 1]), 0);
    // A new run counts from 00 again and takes the first free number.
    std::filesystem::remove(drive / "SAVES" / "SHOTS" / "SHOT07.LBM");
    ScreenshotCounter() = 0;
    EXPECT_EQ(screen->SaveScreenShot(), WriteFault::None);
    EXPECT_EQ(static_cast<uint8_t>(Shot(7)[824 + 1]), 200);
    EXPECT_EQ(static_cast<uint8_t>(Shot(0)[824 + 1]), 0);
    EXPECT_EQ(ScreenshotCounter(), 8);
}

// A name without a "0" cannot be numbered: nothing is written.
TEST_F(ScreenshotTest, ANameWithoutAZero) {
    const std::filesystem::path dirDir = drive / "SAVES" / "SHOTS" / "DIR.DIR";
    std::string names = testfiles::ReadBytes(dirDir);
    size_t at = names.find("SHOT00.LBM");
    ASSERT_NE(at, std::string::npos);
    names.replace(at, 10, "SHOTAB.LBM");
    testfiles::WriteBytes(dirDir, names);
    screen->SaveScreenShot();
    EXPECT_EQ(ScreenshotCounter(), 1);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(drive / "SAVES" / "SHOTS")) files += e.path().filename() != "DIR.DIR";
    EXPECT_EQ(files, 0);
}

// A window that is not at the page's corner is saved from its own pixels.
TEST_F(ScreenshotTest, AWindowSavesItsOwnRectangle) {
    Window w;
    w.InitAligned(*screen, 3, 3, 1);  // its origin at the screen's bottom-right corner
    Window part;
    part.InitRect(*screen, {40 * 600, 40 * 40, 40 * 470, 40 * 10}, 1);
    At(600, 470) = 42;
    part.SaveScreenShot();
    std::string file = Shot(0);
    EXPECT_EQ(static_cast<uint8_t>(file[20 + 1]), 40);  // width
    EXPECT_EQ(static_cast<uint8_t>(file[824 + 1]), 42);
    w.SaveScreenShot();  // reads only the page
    EXPECT_TRUE(testdraw::GuardsIntact(memory));
}

// The screenshot folder is the player's: deleted, or its DIR.DIR deleted,
// it is made again and the picture takes its first name there; a picture
// the drive cannot take (full, write-protected) is not written, leaves no
// temporary file, and the key is answered with false, never a fatal end.
TEST_F(ScreenshotTest, AMissingFolderIsMadeAndAFailedWriteIsToldNotFatal) {
    namespace fs = std::filesystem;
    const fs::path shots = drive / "SAVES" / "SHOTS";
    struct Case {
        const char* name;
        void (*arrange)(const fs::path& shots);
        void (*undo)();
        WriteFault fault;
    };
    const Case cases[] = {
        {"the folder deleted", [](const fs::path& f) { fs::remove_all(f); }, [] {}, WriteFault::None},
        {"the SAVES folder deleted", [](const fs::path& f) { fs::remove_all(f.parent_path()); }, [] {},
         WriteFault::None},
        {"its DIR.DIR deleted", [](const fs::path& f) { fs::remove(f / "DIR.DIR"); }, [] {}, WriteFault::None},
        {"a full drive", [](const fs::path&) { platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 100); },
         [] { platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1u << 30); }, WriteFault::FullOrProtected},
        {"a write-protected folder",
         [](const fs::path&) { platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES\\SHOTS", true); },
         [] { platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES\\SHOTS", false); },
         WriteFault::FullOrProtected},
        {"a folder of its name", [](const fs::path& f) { fs::create_directories(f / "SHOT00.LBM"); }, [] {},
         WriteFault::FolderInPlace},
        {"SHOTS a link out of the drive",
         [](const fs::path& f) {
             fs::remove_all(f);
             fs::create_directories(fs::temp_directory_path() / "brvshots-out");
             fs::create_directory_symlink(fs::temp_directory_path() / "brvshots-out", f);
         },
         [] { fs::remove_all(fs::temp_directory_path() / "brvshots-out"); }, WriteFault::OutsideDrive},
    };
    const std::string names = testfiles::ReadBytes(shots / "DIR.DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenshotCounter() = 0;
        c.arrange(shots);
        At(0, 0) = 77;
        EXPECT_EQ(screen->SaveScreenShot(), c.fault);
        c.undo();
        const bool written = c.fault == WriteFault::None;
        EXPECT_EQ(fs::is_regular_file(shots / "SHOT00.LBM"), written);
        if (written) { EXPECT_EQ(static_cast<uint8_t>(Shot(0)[824 + 1]), 77); }
        EXPECT_FALSE(fs::exists(shots / "BRVTEMP.$$$"));
        EXPECT_EQ(LastScreenshotName(), "SHOT00.LBM");
        fs::remove_all(shots);
        testfiles::WriteBytes(shots / "DIR.DIR", names);
    }
}

// --- Pictures other programs read ------------------------------------------------------------

// An IFF file read as a strict reader of the format reads it: the FORM's
// length is the rest of the file, every chunk lies inside the FORM, a
// chunk of odd length is followed by one pad byte of 0, and the chunks
// fill the FORM to its last byte. The chunks by identifier, or the first
// fault found.
struct StrictIff {
    std::map<std::string, Bytes> chunks;
    std::string fault;
};

uint32_t BigEndian32At(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

StrictIff ReadStrictIff(const Bytes& file) {
    StrictIff iff;
    if (file.size() < 12 || std::string(file.begin(), file.begin() + 4) != "FORM") {
        iff.fault = "no FORM header";
        return iff;
    }
    const size_t formEnd = 8 + size_t{BigEndian32At(file, 4)};
    if (formEnd != file.size()) {
        iff.fault = "the FORM's length " + std::to_string(formEnd - 8) + " is not the rest of the file (" +
                    std::to_string(file.size() - 8) + ")";
        return iff;
    }
    for (size_t at = 12; at < formEnd;) {
        if (formEnd - at < 8) {
            iff.fault = "a chunk's header is cut";
            return iff;
        }
        const std::string id(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        const size_t length = BigEndian32At(file, at + 4);
        const size_t padded = length + (length & 1);
        if (formEnd - at - 8 < padded) {
            iff.fault = id + ": premature end of the FORM (" + std::to_string(length) + " bytes, pad byte " +
                        ((length & 1) != 0 ? "wanted" : "none") + ")";
            return iff;
        }
        if ((length & 1) != 0 && file[at + 8 + length] != 0) {
            iff.fault = id + ": its pad byte is not 0";
            return iff;
        }
        const auto data = file.begin() + static_cast<std::ptrdiff_t>(at) + 8;
        iff.chunks[id] = Bytes(data, data + static_cast<std::ptrdiff_t>(length));
        at += 8 + padded;
    }
    return iff;
}

// Every screen picture is a well-formed IFF file, whatever the length of
// its packed rows (odd ones took no pad byte, and common readers stopped
// on them "premature EOF in BODY chunk"), and its rows unpack to the
// window's pixels.
TEST_F(ScreenshotTest, EveryPictureIsAWellFormedIff) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) At(x, y) = static_cast<uint8_t>(((x / 4) * 5 + y * 3 + (x * y) % 7) % 13);
    struct Case {
        int width, height;
    };
    const Case cases[] = {{640, 480}, {320, 200}, {4, 1}, {5, 3}, {7, 7}, {1, 1}};
    bool odd = false, even = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ScreenshotCounter() = 0;
        Window w;
        w.InitRect(*screen, {0, 40 * c.width, 0, 40 * c.height}, 1);
        ASSERT_EQ(w.SaveScreenShot(), WriteFault::None);
        const std::string file = Shot(0);
        const StrictIff iff = ReadStrictIff(Bytes(file.begin(), file.end()));
        EXPECT_EQ(iff.fault, "");
        ASSERT_EQ(iff.chunks.count("BODY"), 1u);
        ASSERT_EQ(iff.chunks.count("BMHD"), 1u);
        EXPECT_EQ(iff.chunks.at("CMAP").size(), 768u);
        const Bytes& body = iff.chunks.at("BODY");
        (body.size() % 2 != 0 ? odd : even) = true;
        const uint8_t* p = body.data();
        for (int y = 0; y < c.height; ++y) {
            Bytes row(static_cast<size_t>(c.width));
            p = UnpackRow(row.data(), p, body.data() + body.size(), c.width, 0, 0, c.width - 1, 0);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(row, Row(0, y, c.width));
        }
        EXPECT_EQ(p, body.data() + body.size());
        std::filesystem::remove(drive / "SAVES" / "SHOTS" / "SHOT00.LBM");
    }
    EXPECT_TRUE(odd && even);   // both kinds of body were made
}

// A picture written before the pad byte (its odd body the file's last
// bytes, the FORM's length without the pad) is read as it was: it draws
// as the same picture written now.
TEST_F(ScreenshotTest, OlderPicturesWithoutThePadStillDraw) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) At(x, y) = static_cast<uint8_t>((x * 5 + y) % 13);
    Window w;
    w.InitRect(*screen, {0, 40 * 4, 0, 40 * 3}, 1);
    ASSERT_EQ(w.SaveScreenShot(), WriteFault::None);
    const std::string written = Shot(0);
    Bytes now(written.begin(), written.end());
    const uint32_t bodyLength = BigEndian32At(now, 820);
    ASSERT_EQ(bodyLength % 2, 1u) << "the case must have an odd body";
    Bytes older(now.begin(), now.begin() + 824 + bodyLength);
    const uint32_t formLength = bodyLength + 816;
    for (int i = 0; i < 4; ++i) older[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(formLength >> (24 - 8 * i));
    std::vector<Bytes> drawn;
    for (const Bytes* file : {&now, &older}) {
        screen->Clear(0xEE);
        DrawIffPicture(*screen, file->data(), static_cast<uint32_t>(file->size()));
        Bytes pixels;
        for (int y = 0; y < 4; ++y) {
            const Bytes row = Row(0, y, 6);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        drawn.push_back(pixels);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(drawn[0][0], static_cast<uint8_t>(0));
    EXPECT_EQ(drawn[0][4], 0xEE);   // right of the picture
}

}  // namespace
