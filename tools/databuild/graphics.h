// The screens' graphics of the demo data set, described in
// data/graphics/graphics.txt: the base palette, the character-set files
// (fonts from a Debian console font, the mouse-character set drawn from a
// readable description), IFF "PBM " pictures converted from PNG images,
// and the name of the screenshot file.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "databuild/dirtree.h"

namespace databuild {

using Palette = std::array<uint8_t, 768>;
using Bytes = std::vector<uint8_t>;

// --- The formats ------------------------------------------------------------------

// One character of a character-set file: its record fields and its pixels
// (width x height, row by row; -1 is see-through).
struct CharGlyph {
    int rowOffset = 0;     // mouse characters: the negated hot-spot y
    int advance = 0;       // mouse characters: the hot-spot x
    int width = 0;
    int height = 0;
    std::vector<int> pixels;
};

// Packs one row in the packed-row code: runs of see-through pixels become
// skip packets, runs of three or more equal pixels repeat packets, the rest
// literals (when `repeats` is false, literals only: mouse characters).
void PackRow(const int* pixels, int width, bool repeats, Bytes& out);
// A character-set file: glyph type, then one record per glyph and the rows.
Bytes CharSetFile(uint8_t glyphType, const std::vector<CharGlyph>& glyphs, bool repeats);
// An IFF "PBM " picture: FORM, BMHD, CMAP, BODY; `pixels` width x height.
Bytes IffPicture(int width, int height, int x, int y, const Palette& palette, const std::vector<uint8_t>& pixels);

// An image's pixels as colours of the palette: exact colours first, else
// the nearest. With a transparent colour, see-through pixels (alpha below
// half) take it and no other pixel does.
bool ReadPicture(const std::filesystem::path& path, const Palette& palette, int* width, int* height,
                 std::vector<uint8_t>* pixels, std::string* error, int transparent = -1);

// The base palette from its description; false (and why) on a bad line.
bool ParsePalette(const std::string& text, Palette* palette, std::string* error);
// A palette that differs from another in the colours the text gives: the
// lines as for a whole palette, each colour left out kept from `palette`.
bool ParsePaletteChanges(const std::string& text, Palette* palette, std::string* error);
// The mouse-character set from its description.
bool ParseMouseSet(const std::string& text, std::vector<CharGlyph>* glyphs, std::string* error);
// A font from a PSF console font file (gzip-compressed or not).
bool ReadConsoleFont(const std::filesystem::path& path, bool bold, std::vector<CharGlyph>* glyphs,
                     std::string* error);

// --- The set -------------------------------------------------------------------------

class GraphicSet {
public:
    // Reads the description and its sources, and names the files in the tree.
    bool Read(const std::filesystem::path& dataFolder, DirTree* tree, std::string* error);
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;

    Palette palette{};
    // Named palettes of pictures whose screens want their own colours.
    std::map<std::string, Palette> palettes;

private:
    struct File {
        uint16_t number;
        Bytes bytes;
    };
    std::vector<File> files_;
};

// Where the console fonts lie.
inline constexpr char kConsoleFonts[] = "/usr/share/consolefonts";

}  // namespace databuild
