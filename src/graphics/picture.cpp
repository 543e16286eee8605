// Packed rows, IFF "PBM " pictures and screenshots.
#include "graphics/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/fileblk.h"
#include "files/fileman.h"
#include "files/filesave.h"
#include "general/doserror.h"
#include "graphics/wrapper.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

constexpr char kWhere[] = "C:graphics\\picture.cpp";
// A picture that breaks its format ends the program, naming the file.
constexpr int kLineNoHeader = 120;         // no "BMHD", or a short one
constexpr int kLineNoBody = 121;           // no "BODY"
constexpr int kLineRowsRunOut = 122;       // the packed rows end before the picture's last row

constexpr int32_t kNothingCached = 1000000;
constexpr int32_t kRowBatch = 50;          // rows between pointer updates
constexpr uint16_t kScreenshotFile = 0x3301;
constexpr int32_t kScreenshots = 100;      // numbered 00-99, then 00 again
constexpr char kFirstScreenshotName[] = "SHOT00.LBM";  // the demo's name of file 3301
constexpr char kDirDirName[] = "DIR.DIR";
constexpr int kChunkHeader = 8;
constexpr int kFormHeader = 12;
constexpr uint32_t kBmhdBytes = 8;         // width, height, x, y: what is read of it
constexpr uint32_t kFormExtra = 816;       // header and palette after the FORM length
constexpr uint16_t kTransparentColour = 255;

bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

[[noreturn]] void RowsRunOut(int32_t row, int32_t rows) {
    RefuseDataFile(kWhere, kLineRowsRunOut, Formatted("its packed rows end in row %d of %d", row, rows));
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

}  // namespace

// --- The packed-row code -------------------------------------------------------------------

namespace {

// One row's packets. `kWhole`: the row lies whole inside the clip and the
// data hold more than its longest packing, so that no packet needs the
// clip or the data's end checked (a picture drawn whole, the common case:
// a byte spent per check would be the unpacking's main cost).
template <bool kWhole>
const uint8_t* UnpackPackets(uint8_t* row, const uint8_t* data, const uint8_t* end, int64_t x, int64_t rowEnd,
                             int64_t lo, int64_t hi, uint8_t add) {
    int64_t column = x;
    while (column < rowEnd) {
        if (!kWhole && end - data < 2) return nullptr;
        uint8_t c = *data++;
        if (c == kPackSkip) {
            column += *data++ + 1;
            continue;
        }
        if (c < kPackSkip) {
            int32_t n = c + 1;
            if (!kWhole && end - data < n) return nullptr;
            const int64_t a = kWhole ? column : std::max(column, lo);
            const int64_t b = std::min(column + n - 1, hi);
            if (add == 0) {
                if (kWhole || a <= b) std::memcpy(row + a, data + (a - column), static_cast<size_t>(b - a + 1));
            } else {
                for (int64_t p = a; p <= b; ++p) row[p] = static_cast<uint8_t>(data[p - column] + add);
            }
            data += n;
            column += n;
            continue;
        }
        int32_t n = 1 - static_cast<int8_t>(c);
        uint8_t value = static_cast<uint8_t>(*data++ + add);
        const int64_t a = kWhole ? column : std::max(column, lo);
        const int64_t b = std::min(column + n - 1, hi);
        if (kWhole || a <= b) std::memset(row + a, value, static_cast<size_t>(b - a + 1));
        column += n;
    }
    return data;
}

}  // namespace

const uint8_t* UnpackRow(uint8_t* row, const uint8_t* data, const uint8_t* end, int32_t width, int32_t x,
                         int32_t clipLeft, int32_t clipRight, uint8_t add) {
    // A packet reaching past the row's own end writes nothing there either.
    const int64_t lo = std::max(clipLeft, x);
    const int64_t hi = std::min<int64_t>(clipRight, static_cast<int64_t>(x) + width - 1);
    const int64_t rowEnd = static_cast<int64_t>(x) + width;
    // A packet takes at most two bytes a pixel, the last one at most a
    // whole literal past the row's end.
    const int64_t longest = 2 * static_cast<int64_t>(width) + kPackSkip + 1;
    if (lo == x && hi == rowEnd - 1 && end - data >= longest)
        return UnpackPackets<true>(row, data, end, x, rowEnd, lo, hi, add);
    return UnpackPackets<false>(row, data, end, x, rowEnd, lo, hi, add);
}

const uint8_t* DrawPackedRow(Window& window, const uint8_t* data, const uint8_t* end, int32_t width, int32_t x,
                             int32_t row, int32_t clipLeft, int32_t clipRight) {
    uint8_t* base = window.DrawBase + static_cast<intptr_t>(row) * window.Pitch;
    return UnpackRow(base, data, end, width, x, clipLeft, clipRight, 0);
}

const uint8_t* SkipPackedRow(const uint8_t* data, const uint8_t* end, int32_t width) {
    for (int32_t done = 0; done < width;) {
        if (end - data < 2) return nullptr;
        uint8_t c = *data++;
        if (c == kPackSkip) {
            done += *data++ + 1;
        } else if (c < kPackSkip) {
            if (end - data < c + 1) return nullptr;
            data += c + 1;
            done += c + 1;
        } else {
            ++data;
            done += 1 - static_cast<int8_t>(c);
        }
    }
    return data;
}

uint16_t ReadBigEndian16(const uint8_t*& p) {
    uint16_t v = static_cast<uint16_t>((p[0] << 8) | p[1]);
    p += 2;
    return v;
}

uint32_t ReadBigEndian32(const uint8_t*& p) {
    uint32_t v = static_cast<uint32_t>(ReadBigEndian16(p)) << 16;
    return v | ReadBigEndian16(p);
}

// --- Pictures -----------------------------------------------------------------------------

const uint8_t* FindFormChunk(const uint8_t* data, const uint8_t* end, const char* id, uint32_t* length) {
    auto chunkData = [&](const uint8_t* chunk) {
        const uint8_t* p = chunk + 4;
        uint32_t n = ReadBigEndian32(p);
        if (length != nullptr) *length = std::min<uint32_t>(n, static_cast<uint32_t>(end - p));
        return p;
    };
    if (data == nullptr || end - data < kChunkHeader) return nullptr;
    if (!IdIs(data, "FORM")) return chunkData(data);
    for (const uint8_t* p = data + kFormHeader; end - p >= kChunkHeader;) {
        // The search ends at "BODY": a chunk after it is never found.
        if (IdIs(p, id)) return chunkData(p);
        if (IdIs(p, "BODY")) return nullptr;
        const uint8_t* q = p + 4;
        uint32_t n = ReadBigEndian32(q);
        if (n > static_cast<uint32_t>(end - q)) return nullptr;
        p = q + n;
    }
    return nullptr;
}

void DrawIffPicture(Window& window, const uint8_t* data, uint32_t size) {
    ScreenRecord& s = *window.screen;
    const uint8_t* end = data + size;
    uint32_t length = 0;
    const uint8_t* bmhd = FindFormChunk(data, end, "BMHD", &length);
    if (bmhd == nullptr) RefuseDataFile(kWhere, kLineNoHeader, "it has no BMHD chunk");
    if (length < kBmhdBytes) RefuseDataFile(kWhere, kLineNoHeader, "its BMHD chunk is shorter than 8 bytes");
    const int32_t w = ReadBigEndian16(bmhd);
    const int32_t h = ReadBigEndian16(bmhd);
    const int32_t x = static_cast<int16_t>(ReadBigEndian16(bmhd));
    const int32_t y = static_cast<int16_t>(ReadBigEndian16(bmhd));
    const int32_t last = y + h - 1;

    int32_t row;
    const uint8_t* p;
    if (window.Top < s.cachedRow || s.cachedOffset < 0 || static_cast<uint32_t>(s.cachedOffset) > size) {
        const uint8_t* cmap = FindFormChunk(data, end, "CMAP", &length);
        // A palette of fewer than 256 colours is not taken.
        if (cmap != nullptr && length >= IffPicture::kPaletteBytes)
            window.StorePalette(cmap, IffPicture::kPaletteBytes);
        p = FindFormChunk(data, end, "BODY", &length);
        if (p == nullptr) RefuseDataFile(kWhere, kLineNoBody, "it has no BODY chunk");
        end = p + length;
        row = y;
    } else {
        row = s.cachedRow;
        p = data + s.cachedOffset;
        const uint8_t* body = FindFormChunk(data, end, "BODY", &length);
        if (body != nullptr && body <= p) end = std::min(end, body + length);
    }
    for (; row < window.Top && row <= last; ++row) {
        p = SkipPackedRow(p, end, w);
        if (p == nullptr) RowsRunOut(row - y, h);
    }
    if (window.Top > 0 && window.Top < s.cachedRow) {
        s.cachedRow = row;
        s.cachedOffset = static_cast<int32_t>(p - data);
    }
    const int32_t lastDrawn = std::min<int32_t>(last, window.Top + window.Height - 1);
    int32_t rows = lastDrawn - row + 1;
    if (rows <= 0) return;
    const int32_t clipLeft = window.Left, clipRight = window.Left + window.Width - 1;
    // A first batch of the odd rows, then batches of 50 with the pointer
    // moved before each, while a large picture unpacks.
    int32_t batch = rows % kRowBatch;
    while (rows > 0) {
        if (batch == 0) {
            batch = kRowBatch;
            screenhooks::UpdateMousePointer();
        }
        for (; batch > 0; --batch, --rows, ++row) {
            p = DrawPackedRow(window, p, end, w, x, row, clipLeft, clipRight);
            if (p == nullptr) RowsRunOut(row - y, h);
        }
    }
}

void Window::DrawPicture(uint16_t fileNumber) {
    ScreenRecord& s = *screen;
    if (fileNumber != s.pictureNumber) {
        s.pictureNumber = fileNumber;
        s.cachedRow = kNothingCached;
    }
    FileBlock block(fileNumber);
    DataFileInHand inHand(fileNumber);
    DrawIffPicture(*this, block.Data(), block.Size());
}

// --- Screenshots ---------------------------------------------------------------------------

void IffPicture::PackRow(const uint8_t* row, int32_t width, std::vector<uint8_t>& out) {
    int32_t p = 0;
    while (p < width) {
        if (p + 1 < width && row[p] == row[p + 1]) {
            int32_t k = 1;
            while (p + k < width && k < kMaxPacket && row[p + k] == row[p]) ++k;
            out.push_back(static_cast<uint8_t>(1 - k));
            out.push_back(row[p]);
            p += k;
            continue;
        }
        // A literal stops before a pair that repeats its last pixel, and
        // never takes in the row's last two pixels.
        int32_t k = 1;
        while (p + k < width - 2 && k < kMaxPacket &&
               !(row[p + k] == row[p + k - 1] && row[p + k + 1] == row[p + k - 1]))
            ++k;
        out.push_back(static_cast<uint8_t>(k - 1));
        out.insert(out.end(), row + p, row + p + k);
        p += k;
    }
}

void IffPicture::PackBody(const Window& window) {
    body.clear();
    if (window.Width <= 0 || window.Height <= 0) return;
    body.reserve(static_cast<size_t>(window.Width) * window.Height * 2);
    // The rows of the clip rectangle.
    const uint8_t* row = window.DrawBase + static_cast<intptr_t>(window.Top) * window.Pitch + window.Left;
    for (int32_t y = 0; y < window.Height; ++y, row += window.Pitch) PackRow(row, window.Width, body);
}

std::vector<uint8_t> IffPicture::FileBytes(const Window& window, const uint8_t* palette) const {
    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + body.size() + 1);
    const uint32_t bodyLength = static_cast<uint32_t>(body.size());
    // An odd body is followed by one pad byte, which the FORM's length
    // counts and the body's does not: every IFF reader expects it.
    const uint32_t pad = bodyLength & 1u;
    const uint16_t w = static_cast<uint16_t>(window.Width), h = static_cast<uint16_t>(window.Height);
    PutId(out, "FORM");
    Put32(out, bodyLength + pad + kFormExtra);
    PutId(out, "PBM ");
    PutId(out, "BMHD");
    Put32(out, 20);
    Put16(out, w);
    Put16(out, h);
    Put16(out, 0);   // x and y origin
    Put16(out, 0);
    out.push_back(8);  // planes
    out.push_back(0);  // masking
    out.push_back(1);  // compression
    out.push_back(0);
    Put16(out, kTransparentColour);
    out.push_back(1);  // x and y aspect
    out.push_back(1);
    Put16(out, w);     // page width and height
    Put16(out, h);
    PutId(out, "CMAP");
    Put32(out, kPaletteBytes);
    if (palette != nullptr) out.insert(out.end(), palette, palette + kPaletteBytes);
    else out.resize(out.size() + kPaletteBytes, 0);
    PutId(out, "BODY");
    Put32(out, bodyLength);
    out.insert(out.end(), body.begin(), body.end());
    if (pad != 0) out.push_back(0);
    return out;
}

int32_t& ScreenshotCounter() {
    static int32_t counter = 0;
    return counter;
}

namespace {

// The path of the screenshot file: the name its folder's DIR.DIR gives.
// The folder is the player's: when it or its DIR.DIR has been deleted, the
// folder is made again and the pictures take their first name there, so
// that the key never ends the game.
std::string ScreenshotPath() {
    FileManager& fm = g_FileManager;
    fm.BuildDirPath(static_cast<uint8_t>(kScreenshotFile >> 8), FileManager::kNameOffset);
    const std::string folder(fm.PathPointer(), static_cast<size_t>(fm.pathEnd - fm.pathStart));
    platform::DosServices& dos = platform::TheMachine().Dos();
    if (std::FILE* names = dos.Open((folder + kDirDirName).c_str(), "rb")) {
        std::fclose(names);
        return g_FileManager.PathOf(kScreenshotFile);
    }
    const std::string first = folder + kFirstScreenshotName;
    MakeFoldersOf(first.c_str());   // SAVES too, when it has gone
    return first;
}

}  // namespace

std::string& LastScreenshotName() {
    static std::string name;
    return name;
}

WriteFault WriteScreenshotIff(const Window& window) {
    IffPicture picture;
    picture.PackBody(window);
    std::vector<uint8_t> bytes = picture.FileBytes(window, *window.paletteSlot);
    // The name's last "0" takes the units digit and the character before it
    // the tens; a name without one cannot be numbered and is not written.
    char path[FileManager::kPathBytes + 1] = {};
    std::strncpy(path, ScreenshotPath().c_str(), FileManager::kPathBytes);
    char* zero = std::strrchr(path, '0');
    if (zero == nullptr || zero == path) {
        ScreenshotCounter() = (ScreenshotCounter() + 1) % kScreenshots;
        return WriteFault::None;
    }
    // The count starts at 00 each run; a number whose picture is there
    // already (an earlier run's) is passed over, so that no picture the
    // player kept is written over. With all of them taken nothing is written.
    platform::DosServices& dos = platform::TheMachine().Dos();
    bool free = false;
    for (int32_t tries = 0; tries < kScreenshots && !free; ++tries) {
        const int32_t n = ScreenshotCounter();
        ScreenshotCounter() = (n + 1) % kScreenshots;
        zero[0] = static_cast<char>('0' + n % 10);
        zero[-1] = static_cast<char>('0' + n / 10);
        std::FILE* there = dos.Open(path, "rb");
        free = there == nullptr;
        if (there != nullptr) std::fclose(there);
    }
    const char* slash = std::strrchr(path, '\\');
    LastScreenshotName() = slash != nullptr ? slash + 1 : path;
    if (!free) {
        std::fprintf(stderr, "The screen picture was not saved: all %d names of SAVES\\SHOTS are taken\n", kScreenshots);
        return WriteFault::NoFreeName;
    }
    const WriteFault fault = WritePlayerFile(path, bytes.data(), bytes.size());
    if (fault != WriteFault::None)
        std::fprintf(stderr, "The screen picture %s could not be saved: %s\n", path, WriteFaultText(fault));
    return fault;
}

WriteFault Window::SaveScreenShot() { return WriteScreenshotIff(*this); }
