// The screens' graphics: the description, the base palette, pictures and
// the screenshot name.
#include "databuild/graphics.h"

#include <png.h>

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace databuild {
namespace {

// A ramp starting at 240 covers only 240 to 252: min(16, 253 - 240) = 13 colours. Colours 253 to
// 255 can only come from "color" lines.
constexpr int kRampColours = 16;
constexpr int kLastRampColour = 252;
constexpr uint8_t kGlyphAddColour = 2;     // font pixels added to the window's colour
constexpr uint8_t kGlyphAsStored = 3;      // mouse characters: drawn as they are

// Writes big-endian, as IFF requires.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(Bytes& out, uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// Writes exactly four characters, with no terminator.
void PutId(Bytes& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

// A chunk is its id, a 32-bit big-endian length, then the data.
void Chunk(Bytes& out, const char* id, const Bytes& data) {
    PutId(out, id);
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

Bytes IffPicture(int width, int height, int x, int y, const Palette& palette, const std::vector<uint8_t>& pixels) {
    Bytes bmhd;
    Put16(bmhd, static_cast<uint32_t>(width));
    Put16(bmhd, static_cast<uint32_t>(height));
    // A negative position wraps to its 16-bit two's-complement value.
    Put16(bmhd, static_cast<uint16_t>(x));
    Put16(bmhd, static_cast<uint16_t>(y));
    bmhd.push_back(8);  // planes
    bmhd.push_back(0);  // masking
    bmhd.push_back(1);  // compression: packed rows
    bmhd.push_back(0);
    Put16(bmhd, 0);     // transparent colour
    bmhd.push_back(1);  // aspect
    bmhd.push_back(1);
    // The page size is the picture's own size.
    Put16(bmhd, static_cast<uint32_t>(width));
    Put16(bmhd, static_cast<uint32_t>(height));
    Bytes body;
    // Each row is copied into an int buffer because PackRow takes ints.
    std::vector<int> row(static_cast<size_t>(width));
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) row[static_cast<size_t>(c)] = pixels[static_cast<size_t>(r * width + c)];
        PackRow(row.data(), width, true, body);
    }
    Bytes form;
    PutId(form, "PBM ");
    Chunk(form, "BMHD", bmhd);
    // The palette's bytes go into CMAP as they stand; they are the same colours the pixels were
    // matched against.
    Chunk(form, "CMAP", Bytes(palette.begin(), palette.end()));
    Chunk(form, "BODY", body);  // no pad byte: the reader takes chunks as they stand
    Bytes out;
    Chunk(out, "FORM", form);
    return out;
}

bool ReadPicture(const std::filesystem::path& path, const Palette& palette, int* width, int* height,
                 std::vector<uint8_t>* pixels, std::string* error, int transparent) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
        *error = "cannot read the picture " + path.string() + ": " + image.message;
        return false;
    }
    // Alpha is read only when a transparent index is asked for.
    image.format = transparent >= 0 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const size_t channels = transparent >= 0 ? 4 : 3;
    // Row stride 0 in the finish call means rows are packed with no padding, the same as this
    // buffer's size.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        *error = "cannot read the picture " + path.string() + ": " + image.message;
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    std::unordered_map<uint32_t, uint8_t> nearest;
    pixels->resize(static_cast<size_t>(*width) * *height);
    for (size_t i = 0; i < pixels->size(); ++i) {
        const uint8_t* p = &rgb[i * channels];
        // A pixel with alpha below 128 becomes the transparent index.
        if (transparent >= 0 && p[3] < 128) {
            (*pixels)[i] = static_cast<uint8_t>(transparent);
            continue;
        }
        // Each distinct colour is matched once and the result is cached under its 24-bit RGB
        // value.
        uint32_t key = (p[0] << 16) | (p[1] << 8) | p[2];
        auto it = nearest.find(key);
        if (it == nearest.end()) {
            int best = 0;
            long bestDistance = -1;
            // The nearest colour is the one with the least squared RGB distance, with ties going
            // to the lowest index; (255,0,0) against a colour 5 of (250,0,0) scores 25.
            for (int c = 0; c < 256; ++c) {
                // Skipping the transparent index keeps an opaque pixel from ever turning
                // transparent; with -1, all 256 colours are tried.
                if (c == transparent) continue;
                long dr = p[0] - palette[c * 3], dg = p[1] - palette[c * 3 + 1], db = p[2] - palette[c * 3 + 2];
                long d = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            it = nearest.emplace(key, static_cast<uint8_t>(best)).first;
        }
        (*pixels)[i] = it->second;
    }
    return true;
}

namespace {
// Lines are "color <i> <r> <g> <b>" or "ramp <first> <from rgb> <to rgb>". When whole is set, all
// 256 colours must be given; on any error the palette is already partly changed.
bool ReadPaletteLines(const std::string& text, Palette* palette, bool whole, std::string* error) {
    std::vector<bool> set(256, false);
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string what;
        if (!(words >> what)) continue;
        auto fail = [&](const std::string& why) {
            *error = "palette line " + std::to_string(n) + ": " + why;
            return false;
        };
        int first, v[6];
        if (what == "color") {
            if (!(words >> first >> v[0] >> v[1] >> v[2]) || first < 0 || first > 255)
                return fail("color <index> <red> <green> <blue>");
            for (int k = 0; k < 3; ++k) (*palette)[static_cast<size_t>(first * 3 + k)] = static_cast<uint8_t>(v[k]);
            set[static_cast<size_t>(first)] = true;
        } else if (what == "ramp") {
            if (!(words >> first >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) || first % kRampColours != 0 ||
                first < kRampColours || first > kLastRampColour)
                return fail("ramp <first, a multiple of 16> <from r g b> <to r g b>");
            int count = std::min(kRampColours, kLastRampColour + 1 - first);
            for (int i = 0; i < count; ++i) {
                for (int k = 0; k < 3; ++k)
                    (*palette)[static_cast<size_t>((first + i) * 3 + k)] =
                        static_cast<uint8_t>(v[k] + (v[k + 3] - v[k]) * i / (kRampColours - 1));
                set[static_cast<size_t>(first + i)] = true;
            }
        } else {
            return fail("unknown line \"" + what + "\"");
        }
    }
    for (int c = 0; c < 256 && whole; ++c)
        if (!set[static_cast<size_t>(c)]) {
            *error = "palette: colour " + std::to_string(c) + " is not given";
            return false;
        }
    return true;
}
}  // namespace

bool ParsePalette(const std::string& text, Palette* palette, std::string* error) {
    return ReadPaletteLines(text, palette, true, error);
}

bool ParsePaletteChanges(const std::string& text, Palette* palette, std::string* error) {
    return ReadPaletteLines(text, palette, false, error);
}

bool GraphicSet::Read(const std::filesystem::path& dataFolder, DirTree* tree, std::string* error) {
    const std::filesystem::path folder = dataFolder / "graphics";
    std::string text;
    if (!ReadTextFile(folder / "graphics.txt", &text, error)) return false;
    std::istringstream in(text);
    std::string line;
    bool havePalette = false;
    for (int n = 1; std::getline(in, line); ++n) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string what, number, name, source;
        if (!(words >> what)) continue;
        auto fail = [&](const std::string& why) {
            *error = "graphics.txt line " + std::to_string(n) + ": " + why;
            return false;
        };
        if (what == "palette") {
            // "palette <source>": the base palette; "palette <name> <source>":
            // a named one, the base with the source's colours changed.
            std::string paletteText, second;
            if (!(words >> source)) return fail("palette [<name>] <source>");
            if (words >> second) {
                // A named palette starts as a copy of the base, so the base must be read first.
                if (!havePalette) return fail("the base palette comes first");
                Palette named = palette;
                if (!ReadTextFile(folder / second, &paletteText, error) ||
                    !ParsePaletteChanges(paletteText, &named, error))
                    return false;
                // A later palette of the same name replaces the earlier one.
                palettes[source] = named;
                continue;
            }
            if (!ReadTextFile(folder / source, &paletteText, error) || !ParsePalette(paletteText, &palette, error))
                return error->empty() ? fail("palette [<name>] <source>") : false;
            havePalette = true;
            continue;
        }
        if (!(words >> number >> name)) return fail("<kind> <file> <name> ...");
        uint16_t file = static_cast<uint16_t>(std::stoul(number, nullptr, 16));
        // The name is entered even for screenshot lines and for lines that fail later; since
        // DirTree::Parse empties names, this Read must run after the tree is read.
        tree->names[file] = name;
        File f{file, {}};
        if (what == "font") {
            std::string option;
            if (!(words >> source)) return fail("font <file> <name> <bitmap font> [bold]");
            words >> option;
            std::vector<CharGlyph> glyphs;
            // The font is read as <source>.psfu.gz from kConsoleFonts, and an optional second word
            // "bold" picks the bold form.
            if (!ReadConsoleFont(std::filesystem::path(kConsoleFonts) / (source + ".psfu.gz"), option == "bold",
                                 &glyphs, error))
                return false;
            f.bytes = CharSetFile(kGlyphAddColour, glyphs, true);
        } else if (what == "mouse") {
            std::string mouseText;
            std::vector<CharGlyph> glyphs;
            if (!(words >> source)) return fail("mouse <file> <name> <source>");
            if (!ReadTextFile(folder / source, &mouseText, error) || !ParseMouseSet(mouseText, &glyphs, error))
                return false;
            f.bytes = CharSetFile(kGlyphAsStored, glyphs, false);
        } else if (what == "picture") {
            int x = 0, y = 0, w = 0, h = 0;
            std::string paletteName;
            std::vector<uint8_t> pixels;
            if (!(words >> source >> x >> y)) return fail("picture <file> <name> <image> <x> <y> [<palette>]");
            if (!havePalette) return fail("the palette comes first");
            // The optional last word picks a named palette, and the same palette serves for both
            // matching and CMAP.
            const Palette* own = &palette;
            if (words >> paletteName) {
                auto it = palettes.find(paletteName);
                if (it == palettes.end()) return fail("no palette named \"" + paletteName + "\"");
                own = &it->second;
            }
            if (!ReadPicture(folder / source, *own, &w, &h, &pixels, error)) return false;
            f.bytes = IffPicture(w, h, x, y, *own, pixels);
        } else if (what == "screenshot") {
            // The screenshot gets only a name, entered above; no bytes are kept for it.
            if (name.find('0') == std::string::npos) return fail("a screenshot name needs a 0 for its number");
            continue;  // only named: the programs write it
        } else {
            return fail("unknown line \"" + what + "\"");
        }
        // Files are kept in line order, and Write writes them in that order.
        files_.push_back(std::move(f));
    }
    return true;
}

bool GraphicSet::Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const {
    for (const File& f : files_)
        if (!tree.WriteFile(out, f.number, std::string(f.bytes.begin(), f.bytes.end()), error)) return false;
    return true;
}

}  // namespace databuild
