// The landscape tiles 3-23, drawn procedurally from a seed in the base
// palette's ramps, and the world's time-of-day palettes (image map 247).
#include <algorithm>
#include <cmath>
#include <functional>

#include "databuild/landscap.h"

namespace databuild {

namespace {

// Ramps of the base palette the ground is drawn in.
constexpr int kFields = 0x50, kEarth = 0x60, kStone = 0x70, kKhaki = 0x80, kRed = 0x90, kOlive = 0xB0;
constexpr int kSand = 0xC3;  // 0xC3-0xC8: 0xC0-0xC2 are water and railway, 0xC9 the haze

uint32_t Mix(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return h;
}

// Value noise that wraps at the tile's side, 0-1.
double TileNoise(uint32_t seed, int x, int y, int cell, int side) {
    const int cells = side / cell;
    const int ix = x / cell, iy = y / cell;
    const double tx = double(x % cell) / cell, ty = double(y % cell) / cell;
    auto at = [&](int a, int b) { return (Mix(seed, (a % cells + cells) % cells, (b % cells + cells) % cells) & 0xFFFF) / 65536.0; };
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

// A shade of a ramp: `lo` to `hi` steps into it by t (0-1).
uint8_t Shade(int ramp, int lo, int hi, double t) {
    return static_cast<uint8_t>(ramp + std::clamp(lo + static_cast<int>(t * (hi - lo + 1)), lo, hi));
}

using Painter = std::function<uint8_t(int r, int c)>;

LandTile Draw(int side, const Painter& paint) {
    LandTile t;
    t.header = side == 512 ? kLargeTileHeader : kSmallTileHeader;
    t.pixels.resize(static_cast<size_t>(side) * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) t.pixels[static_cast<size_t>(r) * side + c] = paint(r, c);
    return t;
}

// Crops in rows: furrows along the rows of each quarter, each its own crop.
Painter FieldsInRows(uint32_t s) {
    return [s](int r, int c) {
        const int quarter = (r / 256) * 2 + c / 256;
        const int ramps[4] = {kFields, kOlive, kKhaki, kEarth};
        const bool across = quarter % 2 == 1;
        const int along = across ? c : r;
        const double n = TileNoise(s + quarter, r, c, 32, 512);
        const bool furrow = (along % 6) < 2;
        return Shade(ramps[quarter], furrow ? 6 : 2, furrow ? 9 : 5, n);
    };
}

Painter Ploughland(uint32_t s) {
    return [s](int r, int c) {
        const int quarter = (r / 256) * 2 + c / 256;
        const int along = quarter % 2 == 0 ? r + c / 16 : c;
        const double n = TileNoise(s, r, c, 16, 512);
        return Shade(kEarth, (along % 4) < 2 ? 5 : 2, (along % 4) < 2 ? 9 : 5, n);
    };
}

Painter Speckled(uint32_t s, int ramp, int lo, int hi, int cell, int side) {
    return [=](int r, int c) {
        const double n = 0.7 * TileNoise(s, r, c, cell, side) + 0.3 * ((Mix(s, r, c) & 0xFF) / 256.0);
        return Shade(ramp, lo, hi, n);
    };
}

Painter Woods(uint32_t s) {
    return [s](int r, int c) {
        const double n = TileNoise(s, r, c, 8, 256) * 0.6 + TileNoise(s + 1, r, c, 32, 256) * 0.4;
        return n < 0.45 ? Shade(kFields, 9, 13, n / 0.45) : Shade(kOlive, 7, 12, (n - 0.45) / 0.55);
    };
}

Painter Roofs(uint32_t s) {
    return [s](int r, int c) {
        const int br = r / 32, bc = c / 32;
        const int ir = r % 32, ic = c % 32;
        if (ir < 4 || ic < 4) return Shade(kStone, 3, 6, (Mix(s, r, c) & 0xFF) / 256.0);  // streets
        const uint32_t h = Mix(s, br, bc);
        if (h % 5 == 0) return Shade(kFields, 4, 8, TileNoise(s, r, c, 8, 256));         // a garden
        const bool ridge = (h & 8) != 0 ? (ic == 18) : (ir == 18);
        return Shade(kRed, ridge ? 10 : 3, ridge ? 12 : 7, ((h >> 8) & 0xFF) / 256.0);
    };
}

Painter AirfieldGrass(uint32_t s) {
    return [s](int r, int c) {
        const bool stripe = (c / 16) % 2 == 0;
        return Shade(kFields, stripe ? 1 : 3, stripe ? 2 : 4, TileNoise(s, r, c, 16, 256));
    };
}

// Zigzag trenches with their sandbags across torn earth.
Painter Trenches(uint32_t s) {
    return [s](int r, int c) {
        const int zig = (c / 16) % 2 == 0 ? c % 16 : 15 - c % 16;
        const int d = std::abs((r % 64) - (20 + zig));
        if (d <= 1) return Shade(kEarth, 12, 14, (Mix(s, r, c) & 0xFF) / 256.0);
        if (d <= 3) return Shade(kKhaki, 3, 6, (Mix(s, r, c) & 0xFF) / 256.0);
        return Shade(kEarth, 4, 9, TileNoise(s, r, c, 8, 256));
    };
}

// Shell craters: dark pits with light rims on mud.
Painter Craters(uint32_t s, int ramp) {
    return [s, ramp](int r, int c) {
        double best = 1e9;
        int size = 1;
        for (int gy = -1; gy <= 1; ++gy) {
            for (int gx = -1; gx <= 1; ++gx) {
                const int cy = (r / 32 + gy + 8) % 8, cx = (c / 32 + gx + 8) % 8;
                const uint32_t h = Mix(s, cy, cx);
                const double px = (c / 32 + gx) * 32 + (h & 31), py = (r / 32 + gy) * 32 + ((h >> 5) & 31);
                const double d = std::hypot(px - c, py - r);
                if (d < best) {
                    best = d;
                    size = 5 + (h >> 10) % 9;
                }
            }
        }
        const double n = TileNoise(s, r, c, 8, 256);
        if (best < size * 0.6) return Shade(ramp, 11, 14, n);
        if (best < size) return Shade(ramp, 1, 3, n);
        return Shade(ramp, 5, 9, n);
    };
}

Painter Orchard(uint32_t s) {
    return [s](int r, int c) {
        const bool tree = std::hypot(r % 24 - 12.0, c % 24 - 12.0) < 5;
        return tree ? Shade(kOlive, 8, 11, TileNoise(s, r, c, 4, 256)) : Shade(kFields, 2, 6, TileNoise(s, r, c, 16, 256));
    };
}

Painter Hedged(uint32_t s) {
    return [s](int r, int c) {
        if (r % 128 < 3 || c % 128 < 3) return Shade(kOlive, 9, 12, (Mix(s, r, c) & 0xFF) / 256.0);
        return Shade(kFields, 3, 7, TileNoise(s, r, c, 32, 256));
    };
}

Painter Gardens(uint32_t s) {
    return [s](int r, int c) {
        const uint32_t h = Mix(s, r / 16, c / 16);
        if (h % 4 == 0) return Shade(kRed, 4, 8, (h >> 8 & 0xFF) / 256.0);
        if (h % 4 == 1) return Shade(kStone, 3, 6, TileNoise(s, r, c, 4, 256));
        return Shade(kFields, 5, 9, TileNoise(s, r, c, 8, 256));
    };
}

Painter Stripes(uint32_t s, int ramp, int lo, int hi, int period) {
    return [=](int r, int c) {
        const bool dark = (r % period) < period / 2;
        return Shade(ramp, dark ? lo + 2 : lo, dark ? hi : hi - 2, TileNoise(s, r, c, 16, 256));
    };
}

}  // namespace

LandTiles MakeLandTiles(uint32_t seed) {
    LandTiles t(kLastTile + 1);
    t[3] = Draw(512, FieldsInRows(seed + 3));
    t[4] = Draw(512, Ploughland(seed + 4));
    t[5] = Draw(512, Speckled(seed + 5, kFields, 1, 8, 32, 512));   // pasture
    t[6] = Draw(256, Woods(seed + 6));
    t[7] = Draw(256, Roofs(seed + 7));
    t[8] = Draw(256, AirfieldGrass(seed + 8));
    t[9] = Draw(256, Trenches(seed + 9));
    t[10] = Draw(256, Craters(seed + 10, kEarth));
    t[11] = Draw(256, Stripes(seed + 11, kSand, 0, 5, 6));          // wheat
    t[12] = Draw(256, Speckled(seed + 12, kFields, 0, 6, 16, 256)); // meadow
    t[13] = Draw(256, Orchard(seed + 13));
    t[14] = Draw(256, Speckled(seed + 14, kEarth, 6, 11, 8, 256));  // mud
    t[15] = Draw(256, Hedged(seed + 15));
    t[16] = Draw(256, Gardens(seed + 16));
    t[17] = Draw(256, Stripes(seed + 17, kEarth, 7, 12, 4));        // dark ploughland
    t[18] = Draw(256, Stripes(seed + 18, kSand, 1, 5, 8));          // stubble
    t[19] = Draw(256, Speckled(seed + 19, kKhaki, 2, 9, 16, 256));  // heath
    t[20] = Draw(256, Speckled(seed + 20, kOlive, 3, 10, 32, 256)); // marsh
    t[21] = Draw(256, Speckled(seed + 21, kFields, 2, 11, 8, 256)); // rough grass
    t[22] = Draw(256, Craters(seed + 22, kEarth));                  // shell-torn mud
    t[23] = Draw(256, Speckled(seed + 23, kStone, 1, 5, 16, 256));  // chalk
    return t;
}

// --- The world's palettes -------------------------------------------------------------------------------------

namespace {

constexpr int kMagenta = 5;   // a screen colour: the display options' texts
constexpr int kDarkGrey = 8;  // a screen colour: the flight panels' third message

struct Rgb {
    double r, g, b;
};

Rgb Colour(const Palette& p, int n) { return {double(p[n * 3]), double(p[n * 3 + 1]), double(p[n * 3 + 2])}; }

void Put(std::vector<uint8_t>& map, int palette, int n, Rgb c) {
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    const size_t at = 1 + static_cast<size_t>(palette) * 768 + static_cast<size_t>(n) * 3;
    map[at] = byte(c.b);  // stored (blue, red, green): the renderer rotates them
    map[at + 1] = byte(c.r);
    map[at + 2] = byte(c.g);
}

}  // namespace

std::vector<uint8_t> MakeWorldPalettes(const Palette& base) {
    std::vector<uint8_t> map(1 + 64 * 64, 0);
    map[0] = kPaletteMapSize;
    std::vector<Rgb> day(256);
    for (int n = 0; n < 256; ++n) day[n] = Colour(base, n);
    const Rgb cloud{250, 250, 248}, haze{188, 204, 222};
    for (int k = 0; k < 16; ++k) {
        const double t = k / 15.0;
        day[kCloudFirst + k] = {cloud.r + (haze.r - cloud.r) * t, cloud.g + (haze.g - cloud.g) * t,
                                cloud.b + (haze.b - cloud.b) * t};
    }
    day[kPlainGround] = {112, 138, 72};
    day[kFeatureRemap[4]] = {150, 136, 112};   // roads
    day[kFeatureRemap[7]] = {72, 104, 140};    // water
    day[kFeatureRemap[10]] = {74, 62, 56};     // the railway
    day[kHazeColour] = haze;
    day[kNightColour] = {20, 24, 52};
    day[kPlaceholderColour] = {120, 128, 84};
    // The display options over the flight print magenta on black: in the
    // world's palettes a bright magenta, which reads there.
    day[kMagenta] = {232, 88, 232};
    // The flight panels' older messages fade from white through the greys
    // on black: the third is colour 8, which in the world's palettes is a
    // grey light enough to read there (a contrast above 5).
    day[kDarkGrey] = {128, 128, 128};
    // Dusk, night and dawn tint the world's colours; the screens' own
    // (0-15 and 240-255) stay as they are.
    const Rgb tints[kWorldPalettes] = {{1, 1, 1}, {0.95, 0.72, 0.6}, {0.22, 0.26, 0.42}, {0.85, 0.74, 0.8}};
    for (int p = 0; p < kWorldPalettes; ++p) {
        for (int n = 0; n < 256; ++n) {
            Rgb c = day[n];
            if (n >= 16 && n < 240) c = {c.r * tints[p].r, c.g * tints[p].g, c.b * tints[p].b};
            Put(map, p, n, c);
        }
    }
    return map;
}

Palette Landscape::DayPalette() const {
    Palette day{};
    for (int n = 0; n < 256; ++n) {
        day[n * 3] = palettes[1 + n * 3 + 1];
        day[n * 3 + 1] = palettes[1 + n * 3 + 2];
        day[n * 3 + 2] = palettes[1 + n * 3];
    }
    return day;
}

}  // namespace databuild
