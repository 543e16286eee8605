// Colour tables and span fillers.
#include "graphics/spanfill.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include "H/wrap.h"

namespace {

using spanfill::ColourTable;
using spanfill::kLevels;

// The highest shade level; WholeShade, DitheredLevel, FillRemap and the glow and remap-shade fills
// all keep their level at or below it.
constexpr int32_t kTopLevel = kLevels - 1;
// StepDither subtracts this from the dither word and then rotates the result right by
// kDitherRotate bits, once for each dithered unit.
constexpr uint16_t kDitherStep = 28362;
constexpr int kDitherRotate = 3;
constexpr int32_t kHoldV = 65639;        // just over one texel row
constexpr int32_t kOneLevel = 0x10000;
// SelectTintColour builds the tint table toward the first target for mode 0, the second for mode 1
// and the third for any other mode.
constexpr uint8_t kTintTargets[3] = {0, 4, 15};
constexpr int kWorkEntry = 16;           // the builder's working entry: the target

// The order in which a table row is filled: each entry the blend of two
// entries already set (entry, a, b: blend[entry b x 256 + entry a]).
struct BlendStep {
    int entry, a, b;
};
// Entry 8 blends the colour (entry 0) with the target (entry 16). Each later step blends two
// entries that are already set on either side of it, halving the gap each time, so the order must
// stay as written.
constexpr BlendStep kBlendOrder[] = {
    {8, 0, 16}, {4, 0, 8},    {2, 0, 4},    {1, 0, 2},    {3, 2, 4},    {6, 4, 8},     {5, 4, 6},    {7, 6, 8},
    {12, 8, 16}, {10, 8, 12}, {9, 8, 10},   {11, 10, 12}, {14, 12, 16}, {13, 12, 14},  {15, 14, 16},
};

// The defaults describe a 4 x 4 source. Texel adds the column to row x width: with shift 14 and v
// = 2.x in 16.16, (2 << 16) >> 14 = 8, which is row 2 of a 4-wide texture.
struct SpanSource {
    uint32_t colour4 = 0;      // the flat colour in each of four bytes
    uint32_t uMask = 3u << 16;
    uint32_t vMask = 3u << 16;
    uint32_t shift = 14;
    const uint8_t* texture = nullptr;
};

// The single instance g is shared by every setter below and every filler. A filler reads the
// tables, source and clip when it runs, so they must be set before the span is drawn.
struct State {
    const uint8_t* blend = nullptr;
    ColourTable shade = {};
    ColourTable fade = {};
    ColourTable tint = {};
    uint8_t remap[256] = {};
    // A level of 0 means no remap. Fade and tint share this level and the remap array, so
    // whichever level call last changes the level fills it.
    uint16_t remapLevel = 0;
    int32_t tintMode = -1;     // none built yet
    int16_t fillMode = 1;
    int16_t smoke = 0;
    SpanSource source;
    // These are inclusive pixel columns; until SetSpanClip is called, spans are cut only to the
    // int32 range.
    int64_t clipLeft = INT32_MIN;
    int64_t clipRight = INT32_MAX;
};
State g;

// The flat colour is the low byte of the four copies.
uint8_t Flat() { return static_cast<uint8_t>(g.source.colour4); }

// --- Table building -------------------------------------------------------------------

void BuildTable(ColourTable& table, uint8_t target, bool lastIsTarget) {
    // Without a blend table, the table keeps whatever it held before.
    if (g.blend == nullptr) return;
    for (int c = 0; c < 256; ++c) {
        // The working entry has its own byte: the next row is not touched.
        uint8_t e[kLevels + 1];
        e[0] = static_cast<uint8_t>(c);
        e[kWorkEntry] = target;
        for (const BlendStep& s : kBlendOrder) e[s.entry] = g.blend[e[s.b] * 256 + e[s.a]];
        // The shade table's last level is exactly the target; the fade and tint tables keep the
        // blended value there.
        if (lastIsTarget) e[kTopLevel] = target;
        std::memcpy(table[c], e, kLevels);
    }
}

void FillRemap(const ColourTable& table, uint16_t level) {
    // A level above the top reads the top entry of each row.
    int32_t entry = std::min<int32_t>(level, kTopLevel);
    for (int c = 0; c < 256; ++c) g.remap[c] = table[c][entry];
}

uint16_t SetRemapLevel(const ColourTable& table, uint16_t level) {
    uint16_t previous = g.remapLevel;
    // An unchanged level returns without refilling. Level 0 leaves the remap array as it is, but
    // SpanFiller and ShadeColour then ignore it.
    if (level == previous) return previous;
    g.remapLevel = level;
    if (level != 0) FillRemap(table, level);
    return previous;
}

// --- The span walk -----------------------------------------------------------------------

// The interpolated values of one span, stepped once per unit.
struct Walk {
    int32_t shade, u, v;
    int32_t dShade, du, dv;
    uint16_t dither;

    // The 16.16 values advance by one step per unit, through the wrap:: helpers.
    void Step() {
        shade = wrap::Add32(shade, dShade);
        u = wrap::Add32(u, du);
        v = wrap::Add32(v, dv);
    }
    void StepDither() {
        uint16_t d = static_cast<uint16_t>(dither - kDitherStep);
        dither = static_cast<uint16_t>((d >> kDitherRotate) | (d << (16 - kDitherRotate)));
    }
    int32_t WholeShade() const { return std::clamp(wrap::Sar32(shade, 16), 0, kTopLevel); }
    int32_t DitheredLevel() const {
        // The dither word is added below the integer part, so a fractional shade rounds up on some
        // units. For example, shade 0x38000 (3.5) with dither 0x9000 gives level 4, and with
        // dither 0x4000 gives level 3.
        int64_t level = (static_cast<int64_t>(shade) + dither) >> 16;
        return static_cast<int32_t>(std::clamp<int64_t>(level, 0, kTopLevel));
    }
    uint8_t Texel() const {
        const SpanSource& s = g.source;
        return s.texture[((static_cast<uint32_t>(u) & s.uMask) >> 16) + ((static_cast<uint32_t>(v) & s.vMask) >> s.shift)];
    }
};

// The dither word's seed: a word of the blend table at 1024 + the edge's
// dither index, read within the table (its last byte is followed by its first).
uint16_t DitherSeed(int32_t index) {
    if (g.blend == nullptr) return 0;
    // The word is read with its low byte first.
    uint32_t at = (spanfill::kDitherSeedOffset + (static_cast<uint32_t>(index) & 0xFFFF)) & 0xFFFF;
    return static_cast<uint16_t>(g.blend[at] | (g.blend[(at + 1) & 0xFFFF] << 8));
}

enum class Fill {
    Flat, RemapFlat, SmokeFlat, ShadeDither, ShadeWhole, Texture, TextureHole, RemapTexture, RemapTextureHole,
    SmokeTextureHole, ShadeTexDither, ShadeTexWhole, RemapShadeTex, Glow, GlowHole,
};

// This relies on the enumerator order: every fill from Texture onward reads the texture.
constexpr bool UsesTexture(Fill f) { return f >= Fill::Texture; }
constexpr bool UsesBlend(Fill f) { return f == Fill::SmokeFlat || f == Fill::SmokeTextureHole; }

// What one unit becomes over its background; -1 leaves the background.
template <Fill F>
int32_t UnitValue(Walk& w, uint8_t background) {
    const uint8_t flat = Flat();
    switch (F) {
    case Fill::Flat: return flat;
    case Fill::RemapFlat: return g.remap[flat];
    case Fill::SmokeFlat: return g.blend[flat * 256 + background];
    case Fill::ShadeDither: {
        int32_t level = w.DitheredLevel();
        w.StepDither();
        return g.shade[flat][level];
    }
    case Fill::ShadeWhole: return g.shade[flat][w.WholeShade()];
    case Fill::Texture: return w.Texel();
    case Fill::TextureHole: {
        uint8_t t = w.Texel();
        return t == spanfill::kTransparent ? -1 : t;
    }
    case Fill::RemapTexture: return g.remap[w.Texel()];
    case Fill::RemapTextureHole: {
        uint8_t t = w.Texel();
        return t == spanfill::kTransparent ? -1 : g.remap[t];
    }
    case Fill::SmokeTextureHole: {
        uint8_t t = w.Texel();
        return t == spanfill::kTransparent ? -1 : g.blend[background * 256 + t];
    }
    case Fill::ShadeTexDither: {
        int32_t level = w.DitheredLevel();
        w.StepDither();
        return g.shade[w.Texel()][level];
    }
    case Fill::ShadeTexWhole: return g.shade[w.Texel()][w.WholeShade()];
    case Fill::RemapShadeTex: {
        uint8_t t = w.Texel();
        return g.remap[(t & 0xF0) | std::min(w.WholeShade() + (t & 0x0F), kTopLevel)];
    }
    case Fill::Glow:
    case Fill::GlowHole: {
        uint8_t t = w.Texel();
        if (F == Fill::GlowHole && t == spanfill::kTransparent) return -1;
        return (t & 0xF0) + std::min((t & 0x0F) + (background & 0x0F), kTopLevel);
    }
    }
    return -1;
}

// Fills one span in units of U pixels (the units of fill modes 2 and 4
// start at multiples of U), cut to the clip columns.
template <int U, Fill F>
void Run(uint8_t* row, const SpanEdge* left, const SpanEdge* right) {
    if (UsesTexture(F) && g.source.texture == nullptr) return;
    if (UsesBlend(F) && g.blend == nullptr) return;
    // Shifting a 16.16 x by 16 plus log2 U gives the index of the U-pixel unit that holds it.
    constexpr int kShift = U == 1 ? 16 : U == 2 ? 17 : 18;
    const int64_t first = wrap::Sar32(left->x, kShift);
    // The right edge's unit is included. For U = 2 and right x = 5.0, (5 + 2) << 16 >> 17 = 3, so
    // unit 2 (pixels 4 and 5) is the last one drawn.
    const int64_t end = U == 1 ? static_cast<int64_t>(wrap::Sar32(right->x, 16)) + 1
                               : (static_cast<int64_t>(right->x) + (U << 16)) >> kShift;
    const int64_t n = end - first;
    if (n <= 0) return;
    const int32_t n32 = static_cast<int32_t>(n);
    Walk w{left->shade, left->u, left->v, 0, 0, 0, 0};
    // Each per-unit step is the edge-to-edge difference divided by the number of units n.
    w.dShade = wrap::Div32(wrap::Sub32(right->shade, left->shade), n32);
    w.du = wrap::Div32(wrap::Sub32(right->u, left->u), n32);
    w.dv = wrap::Div32(wrap::Sub32(right->v, left->v), n32);
    if (F == Fill::ShadeDither || F == Fill::ShadeTexDither) w.dither = DitherSeed(left->dither);
    // A span within one texel row reads that row only.
    if (U == 1 && (F == Fill::Texture || F == Fill::TextureHole) &&
        std::abs(static_cast<int64_t>(right->v) - left->v) < kHoldV)
        w.dv = 0;
    // Less than one level of shade over the span: the left edge's level throughout.
    if (F == Fill::ShadeTexDither) {
        int64_t drop = static_cast<int64_t>(left->shade) - right->shade;
        if (drop >= 0 && drop < kOneLevel) w.dShade = 0;
    }

    // Units wholly outside the clip columns are stepped over, not written.
    const int64_t lo = g.clipLeft, hi = g.clipRight;
    int64_t k0 = 0, k1 = n - 1;
    // For U = 4, first = 2 (pixel 8) and lo = 13, unit 0 ends at pixel 11, so k0 = (13 - 8) / 4 =
    // 1. The unit at 12-15 is then written from 13 only.
    if (first * U + U - 1 < lo) k0 = (lo - first * U) / U;
    // k1 becomes the last unit starting at or before hi, or -1 when even the first unit starts
    // past hi.
    if ((first + k1) * U > hi) k1 = hi >= first * U ? (hi - first * U) / U : -1;
    if (k0 > k1) return;
    // Skipped units still advance the walk and dither, so the visible units get the same values as
    // in an unclipped span.
    for (int64_t k = 0; k < k0; ++k) {
        if (F == Fill::ShadeDither || F == Fill::ShadeTexDither) w.StepDither();
        w.Step();
    }
    for (int64_t k = k0; k <= k1; ++k) {
        const int64_t px = (first + k) * U;
        const int64_t a = std::max(px, lo), b = std::min(px + U - 1, hi);
        // One value is worked out per unit from the background at its first written pixel, then
        // written over the unit's clipped pixels.
        const int32_t value = UnitValue<F>(w, row[a]);
        if (value >= 0)
            for (int64_t p = a; p <= b; ++p) row[p] = static_cast<uint8_t>(value);
        w.Step();
    }
}

enum Block { kPlain = 0, kRemap = 1, kSmoke = 2 };

// There is one row per Block and one column per span kind. Glow and GlowHole appear in every row.
constexpr Fill kBlockFills[3][spanfill::kKinds] = {
    {Fill::Flat, Fill::ShadeDither, Fill::ShadeWhole, Fill::Texture, Fill::TextureHole, Fill::Texture,
     Fill::ShadeTexDither, Fill::ShadeTexWhole, Fill::Glow, Fill::GlowHole},
    {Fill::RemapFlat, Fill::ShadeDither, Fill::ShadeDither, Fill::RemapTexture, Fill::RemapTextureHole,
     Fill::RemapTexture, Fill::RemapShadeTex, Fill::RemapShadeTex, Fill::Glow, Fill::GlowHole},
    {Fill::SmokeFlat, Fill::ShadeDither, Fill::ShadeDither, Fill::Texture, Fill::SmokeTextureHole, Fill::Texture,
     Fill::ShadeTexDither, Fill::ShadeTexDither, Fill::Glow, Fill::GlowHole},
};

// Glow works in one-pixel units in every fill mode.
template <int B, int U, int K>
void Filler(uint8_t* row, const SpanEdge* left, const SpanEdge* right) {
    constexpr Fill f = kBlockFills[B][K];
    constexpr int unit = (f == Fill::Glow || f == Fill::GlowHole) ? 1 : U;
    Run<unit, f>(row, left, right);
}

template <int B, int U, size_t... K>
constexpr std::array<SpanFill, spanfill::kKinds> BlockOf(std::index_sequence<K...>) {
    // This expands to one Filler instantiation per kind, 0 to kKinds - 1, in order.
    return {&Filler<B, U, static_cast<int>(K)>...};
}

template <int B, int U>
constexpr std::array<SpanFill, spanfill::kKinds> BlockOf() {
    return BlockOf<B, U>(std::make_index_sequence<spanfill::kKinds>{});
}

// 9 blocks of 10: plain for fill mode 1, 2, other; remap; smoke.
const std::array<std::array<SpanFill, spanfill::kKinds>, 9> kFillers = {
    BlockOf<kPlain, 1>(), BlockOf<kPlain, 2>(), BlockOf<kPlain, 4>(),
    BlockOf<kRemap, 1>(), BlockOf<kRemap, 2>(), BlockOf<kRemap, 4>(),
    BlockOf<kSmoke, 1>(), BlockOf<kSmoke, 2>(), BlockOf<kSmoke, 4>(),
};

}  // namespace

namespace spanfill {

const ColourTable& ShadeTable() { return g.shade; }
const ColourTable& FadeTable() { return g.fade; }
const ColourTable& TintTable() { return g.tint; }
const uint8_t* RemapTable() { return g.remap; }
int32_t RemapLevel() { return g.remapLevel; }

// The columns are inclusive, as Window::SpanFiller passes Left and Right.
void SetSpanClip(int32_t left, int32_t right) {
    g.clipLeft = left;
    g.clipRight = right;
}

}  // namespace spanfill

// The tint table is not rebuilt here; it is built only when SelectTintColour sees a mode different
// from the last one.
void SetBlendTable(const uint8_t* blend) {
    g.blend = blend;
    BuildShadeTable(spanfill::kShadeTarget);
    BuildFadeTable(spanfill::kFadeTarget);
}

void BuildShadeTable(uint8_t target) { BuildTable(g.shade, target, true); }
void BuildFadeTable(uint8_t target) { BuildTable(g.fade, target, false); }
void BuildTintTable(uint8_t target) { BuildTable(g.tint, target, false); }

int32_t SelectTintColour(int32_t mode) {
    if (mode != g.tintMode) {
        BuildTintTable(kTintTargets[mode == 0 ? 0 : mode == 1 ? 1 : 2]);
        g.tintMode = mode;
    }
    return mode;
}

uint16_t SetFadeLevel(uint16_t level) { return SetRemapLevel(g.fade, level); }
uint16_t SetTintLevel(uint16_t level) { return SetRemapLevel(g.tint, level); }

uint8_t ShadeColour(uint8_t colour, int32_t level) {
    // The level is masked with kTopLevel, not clamped. The result then goes through the fade or
    // tint remap when a remap level is set.
    uint8_t c = g.shade[colour][level & kTopLevel];
    return g.remapLevel != 0 ? g.remap[c] : c;
}

// The previous mode is returned so the caller can restore it, as Window::SwapFillMode does.
int16_t SetFillMode(int16_t mode) {
    int16_t previous = g.fillMode;
    g.fillMode = mode;
    return previous;
}

void SetSmokeWord(int16_t value) { g.smoke = value; }

void SetSpanSource(uint8_t colour, int32_t log2Width, int32_t log2Height, const uint8_t* texture) {
    SpanSource& s = g.source;
    // The flat colour is repeated in all four bytes.
    s.colour4 = colour * 0x01010101u;
    s.uMask = ((1u << log2Width) - 1) << 16;
    s.vMask = ((1u << log2Height) - 1) << 16;
    s.shift = static_cast<uint32_t>(16 - log2Width);
    s.texture = texture;
}

SpanFill SpanFiller(int32_t kind) {
    if (kind < 0 || kind >= spanfill::kKinds) kind = 0;
    // Fill mode 1 chooses one-pixel units, mode 2 two-pixel units, and any other mode four-pixel
    // units.
    int modeBlock = g.fillMode == 1 ? 0 : g.fillMode == 2 ? 1 : 2;
    // A remap level takes precedence over smoke. For example, fill mode 3 with remap level 5
    // selects kFillers[1 * 3 + 2] = kFillers[5].
    int state = g.remapLevel != 0 ? kRemap : g.smoke != 0 ? kSmoke : kPlain;
    return kFillers[static_cast<size_t>(state * 3 + modeBlock)][static_cast<size_t>(kind)];
}
