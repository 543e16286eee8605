// The code-library loader.
//
// A load first walks the file and the code space without writing, so that
// every check below is made before the code space changes; then it copies.
// Both walks are bounded: by the file's size on the file's side and by the
// code space's EXITOVER marker on the other, so a truncated or marker-less
// file ends in a fatal report, never in a read past its buffer. A library
// file is run only when its digest is the one the program was built with.
#include "files/loadlib.h"

#include <algorithm>
#include <cstring>

#include "H/codelib.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "platform/codemem.h"
#include "platform/machine.h"

namespace {

constexpr char kWhere[] = "C:files\\loadlib.cpp";
constexpr int kLineOtherHead = 62;      // the slot's library has its head elsewhere
constexpr int kLineFileNotHead = 79;    // the file's first marker is not HEADCODE
constexpr int kLineSpaceNotHead = 85;   // the destination's first marker is not HEADCODE
constexpr int kLineSpaceNotReal = 102;  // the code space's marker after the head is not REALCODE
constexpr int kLineFileNoPrefix = 106;  // the file has no marker where the code space has one
constexpr int kLineFileNotReal = 110;   // ... or not a REALCODE marker
constexpr int kLineTooBig = 170;        // code and end mark do not fit the code space
constexpr int kLineKeycode = 178;       // the keycode is not the program's
constexpr char kDamagedLibrary[] = "Driver library %s is damaged or not this program's";

std::span<const LibraryDigest> g_digests;

using namespace codelib;

// Four characters as one word: the scans below compare at every byte of a
// library, where a call to memcmp would cost far more than the comparison.
uint32_t Word(const void* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
static_assert(kQuad == sizeof(uint32_t));
bool Quad(const uint8_t* p, const char* q) { return Word(p) == Word(q); }
bool IsPrefix(const uint8_t* p) { return Quad(p, kPrefixFirst) && Quad(p + kQuad, kPrefixSecond); }
bool IsMarker(const uint8_t* p, const char* first, const char* second) {
    return IsPrefix(p) && Quad(p + kPrefixLength, first) && Quad(p + kPrefixLength + kQuad, second);
}

// The library file as loaded, with its bound.
struct FileView {
    const uint8_t* data;
    uint32_t size;
    bool Has(uint32_t at, uint32_t n) const { return at <= size && n <= size - at; }
    bool PrefixAt(uint32_t at) const { return Has(at, kPrefixLength) && IsPrefix(data + at); }
    bool MarkerAt(uint32_t at, const char* a, const char* b) const {
        return Has(at, kMarkerLength) && IsMarker(data + at, a, b);
    }
    // The first prefix at or after `from`; `size` when there is none.
    uint32_t FindPrefix(uint32_t from) const {
        for (uint32_t at = from; Has(at, kPrefixLength); ++at)
            if (IsPrefix(data + at)) return at;
        return size;
    }
};

// The first prefix in [from, end - marker length); null when there is none.
uint8_t* FindPrefix(uint8_t* from, const uint8_t* end) {
    for (uint8_t* p = from; p + kMarkerLength <= end; ++p)
        if (IsPrefix(p)) return p;
    return nullptr;
}

// Where the head block copy stops: the code space's next marker, seen as the
// first half of the prefix there or its second half four bytes further.
uint8_t* HeadCopyEnd(uint8_t* head, const uint8_t* end) {
    for (uint8_t* p = head + kPrefixLength; p + kMarkerLength <= end; ++p)
        if (Quad(p, kPrefixFirst) || Quad(p + kQuad, kPrefixSecond)) return p;
    return nullptr;
}

// Positions of one load, found by the checking walk.
struct Load {
    uint8_t* head;        // the code space's HEADCODE marker: the slot's Base
    uint32_t fileHead;    // the file's HEADCODE marker
    uint8_t* real;        // the code space's REALCODE marker
    uint32_t fileReal;    // the file's REALCODE marker
    uint32_t code;        // code bytes to copy
    uint32_t endMark;     // bytes of the file's end mark to copy (0 or 8)
    uint8_t* end;         // the code space position after the end mark
    uint32_t fileEnd;     // the file position reached
};

// The code's walk, without writing: it runs until either side reaches its
// EXITOVER marker; then the end mark.
void WalkCode(Load& l, const FileView& f) {
    uint8_t* p = l.real + kPrefixLength;
    uint32_t q = l.fileReal + kPrefixLength;
    for (;;) {
        bool spaceEnds = IsMarker(p, kExit, kOver);
        bool fileEnds = f.MarkerAt(q, kExit, kOver);
        if (spaceEnds && fileEnds) {
            // Exactly the room: the code space's own marker is the end mark.
            l.code = static_cast<uint32_t>(p - (l.real + kPrefixLength));
            l.endMark = 0;
            l.end = p + kPrefixLength;
            l.fileEnd = q + kPrefixLength;
            return;
        }
        if (spaceEnds) FatalLine(kWhere, kLineTooBig);
        if (fileEnds) break;
        // A file that ends before its EXITOVER marker has no end mark to place.
        if (!f.Has(q, 1)) FatalLine(kWhere, kLineTooBig);
        ++p;
        ++q;
    }
    l.code = static_cast<uint32_t>(p - (l.real + kPrefixLength));
    uint32_t mark = 0;
    while (mark < kPrefixLength && !IsMarker(p, kExit, kOver)) {
        ++mark;
        ++p;
    }
    if (IsMarker(p, kExit, kOver)) FatalLine(kWhere, kLineTooBig);
    l.endMark = mark;
    l.end = p;
    l.fileEnd = q + mark;
}

// The keycode check: the NUL-terminated text at the next prefix must be the keycode.
void CheckKeycode(const FileView& f, uint32_t from, const char* keycode) {
    uint32_t at = f.FindPrefix(from);
    size_t n = std::strlen(keycode);
    if (!f.Has(at, static_cast<uint32_t>(n + 1)) || std::memcmp(f.data + at, keycode, n) != 0 ||
        f.data[at + n] != 0)
        FatalLine(kWhere, kLineKeycode);
}

void Copy(const Load& l, const FileView& f) {
    std::memcpy(l.head + kPrefixLength, f.data + l.fileHead + kPrefixLength,
                static_cast<size_t>(l.real - l.head) - kPrefixLength);
    uint8_t* code = l.real + kPrefixLength;
    std::memcpy(code, f.data + l.fileReal + kPrefixLength, l.code + l.endMark);
}

}  // namespace

uint8_t* CodeSlot::LoadImage(CodeSlot& slot, uint8_t* destination, const char* keycode,
                             const uint8_t* file, uint32_t fileSize) {
    FileView f{file, fileSize};
    Load l{};
    l.fileHead = f.FindPrefix(0);
    const uint8_t* first = nullptr;
    const uint8_t* end = nullptr;
    l.head = platform::CodeBounds(destination, &first, &end) ? FindPrefix(destination, end) : nullptr;
    if (slot.Base != nullptr) {
        if (slot.Base != l.head) FatalLine(kWhere, kLineOtherHead);
        if (slot.Size != -1) platform::TheMachine().Unlock(slot.Base, static_cast<size_t>(slot.Size));
    }
    if (!f.MarkerAt(l.fileHead, kHead, kCode)) FatalLine(kWhere, kLineFileNotHead);
    if (l.head == nullptr || !IsMarker(l.head, kHead, kCode)) FatalLine(kWhere, kLineSpaceNotHead);

    l.real = HeadCopyEnd(l.head, end);
    if (l.real == nullptr || !IsMarker(l.real, kReal, kCode)) FatalLine(kWhere, kLineSpaceNotReal);
    l.fileReal = l.fileHead + static_cast<uint32_t>(l.real - l.head);
    if (!f.PrefixAt(l.fileReal)) FatalLine(kWhere, kLineFileNoPrefix);
    if (!f.MarkerAt(l.fileReal, kReal, kCode)) FatalLine(kWhere, kLineFileNotReal);
    WalkCode(l, f);
    CheckKeycode(f, l.fileEnd, keycode);

    platform::OpenCode(l.head);
    Copy(l, f);
    platform::SealCode(l.head);
    slot.Base = l.head;
    slot.Size = static_cast<int32_t>(l.end - l.head);
    platform::TheMachine().Lock(slot.Base, static_cast<size_t>(slot.Size));  // a refusal is ignored
    return l.end - kPrefixLength;
}

void SetLibraryDigests(std::span<const LibraryDigest> table) { g_digests = table; }

namespace {

// The file's name, as its directory lists it, for the report.
const char* FileName(uint16_t fileNumber) {
    const char* path = g_FileManager.PathOf(fileNumber);
    const char* name = std::strrchr(path, '\\');
    return name != nullptr ? name + 1 : path;
}

void CheckDigest(uint16_t fileNumber, const uint8_t* file, uint32_t size) {
    const std::span<const LibraryDigest> table = g_digests.empty() ? ShippedLibraries() : g_digests;
    const auto known = std::find_if(table.begin(), table.end(),
                                    [fileNumber](const LibraryDigest& d) { return d.fileNumber == fileNumber; });
    if (known == table.end() || Sha256(file, size) != known->digest)
        FatalMessageAbout(kWhere, Formatted(kDamagedLibrary, FileName(fileNumber)).c_str(),
                          DamagedFileLine(fileNumber, known == table.end()
                                                          ? "the program knows no driver library of its number"
                                                          : "its digest is not the one the program was built with"));
}

}  // namespace

uint8_t* CodeSlot::LoadLibrary(CodeSlot& slot, uint8_t* destination, const char* keycode,
                               uint16_t fileNumber) {
    FileBlock file(fileNumber);  // the whole file; its buffer goes back to the cache after
    CheckDigest(fileNumber, file.Data(), file.Size());
    return LoadImage(slot, destination, keycode, file.Data(), file.Size());
}

void CodeSlot::Unlock(CodeSlot& slot) {
    if (slot.Base != nullptr && slot.Size != -1)
        platform::TheMachine().Unlock(slot.Base, static_cast<size_t>(slot.Size));
    slot.Base = nullptr;
    slot.Size = 0;
}

uint8_t* CopyCodeSpaceHead(uint8_t* destination, const uint8_t* sourceHead) {
    if (destination == sourceHead) return destination;
    const uint8_t* first = nullptr;
    const uint8_t* end = nullptr;
    if (!platform::CodeBounds(sourceHead, &first, &end)) return destination;
    const uint8_t* real = FindPrefix(const_cast<uint8_t*>(sourceHead) + 1, end);
    if (real == nullptr) return destination;
    size_t length = static_cast<size_t>(real - sourceHead) + kMarkerLength;
    // The block must leave the destination space's EXITOVER marker whole.
    if (!platform::CodeBounds(destination, &first, &end)) return destination;
    uint8_t* p = destination;
    while (p + kMarkerLength <= end && !IsMarker(p, kExit, kOver)) ++p;
    if (p + kMarkerLength > end || length > static_cast<size_t>(p - destination)) return destination;
    platform::OpenCode(destination);
    std::memmove(destination, sourceHead, length);
    platform::SealCode(destination);
    return destination + length;
}

void PutMarker(uint8_t* at, const char* kindFirst, const char* kindSecond) {
    const char* quads[] = {kPrefixFirst, kPrefixSecond, kindFirst, kindSecond};
    for (const char* q : quads) {
        std::memcpy(at, q, kQuad);
        at += kQuad;
    }
}

void PutJumpSlot(uint8_t* slot, const uint8_t* target) {
    int32_t displacement = static_cast<int32_t>(target - (slot + 5));
    slot[0] = kJump;
    for (int i = 0; i < 4; ++i) slot[1 + i] = static_cast<uint8_t>(static_cast<uint32_t>(displacement) >> (8 * i));
    std::memcpy(slot + 5, kJumpFiller, sizeof kJumpFiller);
}
