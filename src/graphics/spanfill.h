// Colour tables and span fillers. The 3D view is drawn in 256 colours
// without a blender: shading, fading, tinting and translucency go through
// tables of palette indexes built from one 256 x 256 blend table. A span
// filler fills one row of a polygon between a left and a right edge; the
// polygon rasteriser asks for the filler of a fill kind (0-9) and calls it
// once per row. The filler depends on three global states: the fill mode
// (pixel units of 1, 2 or 4), a colour remap in force (fade or tint) and
// the smoke mode. All state is global: there is one display.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"

// What a span filler reads of the rasteriser's edge records.
struct SpanEdge {
    int32_t x;        // 16.16, pixels of the window's coordinates
    int32_t dither;   // the dither index: the span's noise seed
    int32_t u;        // 16.16 texels
    int32_t v;
    int32_t shade;    // 16.16 levels 0-15
};

namespace spanfill {

inline constexpr int kKinds = 10;
inline constexpr int kFillers = 90;          // 9 blocks of 10
inline constexpr int kLevels = 16;
inline constexpr uint8_t kShadeTarget = 0xDF;
inline constexpr uint8_t kFadeTarget = 0x0F;
inline constexpr uint8_t kTransparent = 254;
inline constexpr int kDitherSeedOffset = 1024;

// The tables, 256 rows of 16 levels each.
using ColourTable = uint8_t[256][kLevels];
const ColourTable& ShadeTable();
const ColourTable& FadeTable();
const ColourTable& TintTable();
const uint8_t* RemapTable();
int32_t RemapLevel();

// The columns a filler may write (the window whose filler was asked for);
// units of fill modes 2 and 4 that reach past them are cut there.
void SetSpanClip(int32_t left, int32_t right);

}  // namespace spanfill

// Installs the blend table and builds the shade and fade tables from it.
void SetBlendTable(const uint8_t* blend);
void BuildShadeTable(uint8_t target);
void BuildFadeTable(uint8_t target);
void BuildTintTable(uint8_t target);
int32_t SelectTintColour(int32_t mode);
uint16_t SetFadeLevel(uint16_t level);
uint16_t SetTintLevel(uint16_t level);
uint8_t ShadeColour(uint8_t colour, int32_t level);
int16_t SetFillMode(int16_t mode);
// The smoke word (Window::SetSmokeMode).
void SetSmokeWord(int16_t value);
void SetSpanSource(uint8_t colour, int32_t log2Width, int32_t log2Height, const uint8_t* texture);
SpanFill SpanFiller(int32_t kind);
