// Image maps and the image-map cache.
#include "3d/imagemap.h"

#include <cstring>

#include "3d/3dcode.h"
#include "3d/shapes.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/comms.h"
#include "general/doserror.h"

ImageMapCache g_ImageMapCache;

namespace {

constexpr char kWhere[] = "C:3d\\imagemap.cpp";
constexpr int kLineShortMap = 120;  // a file shorter than its size byte claims
constexpr int kLineNoMemory = 121;  // no room for the slot table or a block
constexpr int kWantedBits = 1024;
constexpr uint8_t kReservedColour = 255;
constexpr uint8_t kReservedStandIn = 251;

// Replaces colour 255 by 251 under the alternate settings (never set here),
// so maps are used as stored.
void ReplaceReserved(uint8_t** data, uint32_t* size) {
    if (g_CommsObject.alternateSettings == 0) return;
    for (uint32_t k = 0; k < *size; ++k)
        if ((*data)[k] == kReservedColour) (*data)[k] = kReservedStandIn;
}

// Width x height of a map; a file too short for them is refused, so no
// reader of the map's pixels reads past its end.
int32_t CheckedSize(const FileBlock& block, uint16_t file) {
    if (block.Size() < 1) RefuseDataFile(kWhere, kLineShortMap, file, "it is empty");
    uint8_t sizeByte = block.Data()[0];
    int64_t pixels = int64_t{ImageMapWidth(sizeByte)} * ImageMapHeight(sizeByte);
    if (block.Size() - 1 < static_cast<uint64_t>(pixels))
        RefuseDataFile(kWhere, kLineShortMap, file,
                       Formatted("its size byte asks for %lld pixels, and it holds %u", static_cast<long long>(pixels),
                                 block.Size() - 1));
    return static_cast<int32_t>(pixels);
}

int32_t SizeOf(const FileBlock& block) {
    uint8_t sizeByte = block.Data()[0];
    return ImageMapWidth(sizeByte) * ImageMapHeight(sizeByte);
}

}  // namespace

void InitImageMapModule() {
    ImageMapCache& ic = g_ImageMapCache;
    ic = ImageMapCache{};
    ic.slots = static_cast<FileBlock**>(::operator new(sizeof(FileBlock*) * kImageMapSlotCount));
    if (ic.slots == nullptr) FatalLine(kWhere, kLineNoMemory);
    std::memset(ic.slots, 0, sizeof(FileBlock*) * kImageMapSlotCount);
}

void DoneImageMapModule() {
    ImageMapCache& ic = g_ImageMapCache;
    if (ic.slots == nullptr) return;
    for (int n = 0; n < kImageMapSlotCount; ++n) ic.FreeImageMap(n);
    ::operator delete(ic.slots);
    ic.slots = nullptr;
}

bool ImageMapCache::Wanted(int32_t number) const {
    return number >= 0 && number < kWantedBits && (wanted[number >> 5] >> (number & 31) & 1) != 0;
}

bool ImageMapCache::Loaded(int32_t number) const {
    return slots != nullptr && number >= 0 && number < kImageMapSlotCount && slots[number] != nullptr;
}

// Bits past the set are never written: a number whose magnitude passes 1023
// marks nothing.
void ImageMapCache::MarkWanted(int32_t number) {
    if (number < 0) number = -number;
    if (number >= kWantedBits) return;
    wanted[number >> 5] |= 1u << (number & 31);
}

void ImageMapCache::LoadWanted() {
    for (int n = 0; n < kImageMapSlotCount; ++n)
        if (Wanted(n)) LoadImageMap(n, 0);
}

const uint8_t* ImageMapCache::GetImageMap(int32_t number, int32_t noParser) {
    if (number < 0 || number >= kImageMapSlotCount || slots == nullptr) return nullptr;
    if (slots[number] == nullptr) LoadImageMap(number, noParser);
    return slots[number]->Data();
}

bool ImageMapCache::LoadImageMap(int32_t number, int32_t noParser) {
    if (number < 0 || number >= kImageMapSlotCount || slots[number] != nullptr) return false;
    const auto file = static_cast<uint16_t>(kFirstImageMapFile + number);
    auto* block = new FileBlock(file, noParser != 0 ? nullptr : &ReplaceReserved);
    if (block == nullptr) FatalLine(kWhere, kLineNoMemory);
    int32_t pixels = CheckedSize(*block, file);
    slots[number] = block;
    MarkWanted(number);
    total += pixels;
    return true;
}

// Nothing is freed while a walk of shape code holds the shape manager: a
// map drawn with might go.
void ImageMapCache::FreeAll() {
    if (!g_ShapeManager.Enabled() || slots == nullptr) return;
    for (int n = 0; n < kWantedBits; ++n) {
        if (!Wanted(n)) continue;
        wanted[n >> 5] &= ~(1u << (n & 31));
        if (n < kImageMapSlotCount) FreeImageMap(n);
    }
    g_FrameRenderer.paletteImageMap = nullptr;
}

void ImageMapCache::FreeImageMap(int32_t number) {
    if (!Loaded(number)) return;
    total -= SizeOf(*slots[number]);
    delete slots[number];
    slots[number] = nullptr;
}
