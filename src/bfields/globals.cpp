// The game globals and their descriptor table.
#include "bfields/globals.h"

#include <array>

#include "general/doserror.h"

namespace {

// A format holds the width code in bits 0-4 and the shift in bits 5-9.
constexpr uint16_t kWidthMask = 0x1F;
constexpr int kShiftAt = 5;
constexpr uint16_t kShiftMask = 0x1F;
// Global 96 alone has a format; every other descriptor has format 0 and uses its whole word.
constexpr int kFifteenBitGlobal = 96;
constexpr uint16_t kFifteenBitFormat = 16;  // w = 16, s = 0: the low 15 bits

// The free variables that start at 1; every other global starts at 0.
constexpr bool StartsAtOne(int i) { return i <= 9 || i == 11 || i == 12 || (i >= 27 && i <= 30); }

constexpr std::array<uint32_t, kGlobalCount> StartValues() {
    std::array<uint32_t, kGlobalCount> words{};
    for (int i = 0; i < kGlobalCount; ++i) words[static_cast<size_t>(i)] = StartsAtOne(i) ? 1 : 0;
    return words;
}

std::array<uint32_t, kGlobalCount> g_GlobalWords = StartValues();

constexpr std::array<GlobalDescriptor, kGlobalCount> Descriptors() {
    std::array<GlobalDescriptor, kGlobalCount> d{};
    for (int i = 0; i < kGlobalCount; ++i)
        d[static_cast<size_t>(i)] = {&g_GlobalWords[static_cast<size_t>(i)],
                                     i == kFifteenBitGlobal ? kFifteenBitFormat : uint16_t{0}};
    return d;
}

// Built at compile time from the fixed addresses of g_GlobalWords; ResetGlobals overwrites the
// words' contents, not the array, so these pointers stay valid.
constinit const std::array<GlobalDescriptor, kGlobalCount> g_Descriptors = Descriptors();

uint32_t MaskOf(uint16_t format) {
    const int w = format & kWidthMask;
    // Width 16 gives (1 << 15) - 1 = 0x7FFF, the low 15 bits.
    return w == 0 ? 0xFFFFFFFFu : (uint32_t{1} << (w - 1)) - 1;
}

int ShiftOf(uint16_t format) { return (format >> kShiftAt) & kShiftMask; }

}  // namespace

void ResetGlobals() { g_GlobalWords = StartValues(); }

const GlobalDescriptor& GlobalDescriptorOf(int index) {
    // Battlefield files and saved games can name any number: never a word
    // outside the table.
    if (index < 0 || index >= kGlobalCount) FatalLine(kGlobalsLocation, kGlobalIndexLine);
    return g_Descriptors[static_cast<size_t>(index)];
}

// For global 96, a value of 0x12345 keeps bits 15-31 of the word and stores 0x2345; -1 is stored
// as 0x7FFF and GetGlobal reads it back as 32767, with no sign extension.
void SetGlobal(int index, int32_t value) {
    const GlobalDescriptor& d = GlobalDescriptorOf(index);
    const uint32_t mask = MaskOf(d.format);
    const int s = ShiftOf(d.format);
    *d.word = (*d.word & ~(mask << s)) | ((static_cast<uint32_t>(value) & mask) << s);
}

int32_t GetGlobal(int index) {
    const GlobalDescriptor& d = GlobalDescriptorOf(index);
    return static_cast<int32_t>((*d.word >> ShiftOf(d.format)) & MaskOf(d.format));
}
