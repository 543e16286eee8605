// Character-set files: the fonts and the mouse-character set. A file is
// loaded whole and checked once on load; its records keep their file
// offsets, which are turned into addresses when a glyph is drawn.
//
//   0   5 bytes   not read
//   5   1         glyph type: 0, 1 nothing drawn; 2 added to the colour; 3 as stored
//   6   2         number of characters n
//   8   8 x n     records: row offset, advance (mouse: hot-spot x), height,
//                 width, u32 offset of the packed rows after the table
//   8 + 8n        packed glyph rows
#pragma once
#include <cstdint>

class FileBlock;

namespace charset {

inline constexpr int kTypeOffset = 5;
inline constexpr int kCountOffset = 6;
inline constexpr int kHeaderBytes = 8;
inline constexpr int kRecordBytes = 8;
inline constexpr int kFirstFontCharacter = 32;
inline constexpr int kQuestionMark = '?';
inline constexpr int kMouseFallback = 2;      // drawn for a number beyond the set
inline constexpr uint8_t kAddColour = 2;      // glyph type: pixels added to the colour
inline constexpr uint8_t kAsStored = 3;

// One character's record, with its rows as an address.
struct Glyph {
    int8_t rowOffset = 0;       // mouse characters: the negated hot-spot y
    int8_t advance = 0;         // mouse characters: the hot-spot x
    uint8_t height = 0;
    uint8_t width = 0;
    const uint8_t* rows = nullptr;  // null: nothing to draw
};

// A loaded set: its block and the bounds every glyph is read within.
struct CharSet {
    FileBlock* block = nullptr;
    const uint8_t* data = nullptr;
    const uint8_t* end = nullptr;
    int32_t count = 0;
    uint8_t type = 0;

    // Record `index` (0-based); an index outside the table gives an empty glyph.
    Glyph At(int32_t index) const;
};

// Loads a character-set file, checks its records against the file
// (FixupCharSet; a set that does not fit its file is fatal) and makes it
// the set held in `set`, releasing the one held before.
void Load(CharSet& set, uint16_t fileNumber);
void Release(CharSet& set);
// The number of the file the set was loaded from (0xFFFF: none).
uint16_t FileOf(const CharSet& set);

// The current font and the mouse-character set (module statics).
CharSet& Font();
CharSet& MouseSet();

// The font's glyph of a character: characters below 32 or beyond the font
// are drawn as "?"; a font without "?" gives an empty glyph.
Glyph FontGlyph(const CharSet& font, int32_t character);
// The mouse set's glyph of a number: numbers beyond the set give
// character 2, or an empty glyph for a set of fewer than 3.
Glyph MouseGlyph(const CharSet& set, int32_t character);

}  // namespace charset
