// Character-set files: the packed-row code, the file layout, fonts from a
// PSF console font and the mouse-character set from its description.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "databuild/graphics.h"

namespace databuild {
namespace {

// A literal's count-1 must stay below 0x80 and a skip's count-1 must fit a byte. A repeat of 128
// encodes as 1-128 = -127, byte 0x81, so repeat markers stay in 0x81-0xFE and never collide with
// the skip marker 0x80.
constexpr int kMaxLiteral = 128;
constexpr int kMaxRepeat = 128;
constexpr int kMaxSkip = 256;
// Character sets hold codes 32-255 at glyph index code-32, so 224 glyphs, with the blank at index
// 0.
constexpr int kFirstCharacter = 32;
constexpr int kLastCharacter = 255;
constexpr int kDegreeSign = 0xB0;   // Latin-1
constexpr int kSmallestRing = 3;
constexpr uint32_t kPsf2Magic = 0x864AB572;
constexpr uint32_t kPsf2UnicodeTable = 0x01;
constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x06;
constexpr int kInk = 0;                 // added to the window's colour: the colour itself
constexpr int kDefaultGlyphColour = 7;  // a number no line names: a small grey box
constexpr int kDefaultGlyphSize = 5;
constexpr int kBlankLetters = 2;        // the blank's advance in typical letters
constexpr int kCursorMark = 127;        // the edit fields' cursor

// Little-endian, low byte first; only the low 16 bits of v are written.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Little-endian read of b[at..at+3], which the caller must keep in range. The top byte is widened
// before it is shifted into bit 31, so the shift stays unsigned.
uint32_t Get32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Reads a whole file through zlib, which passes uncompressed files through.
bool ReadMaybeCompressed(const std::filesystem::path& path, Bytes* out) {
    gzFile f = gzopen(path.string().c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) out->insert(out->end(), buffer, buffer + n);
    gzclose(f);
    // n is gzread's last result: 0 at the end of the data and negative on an error, so the read
    // succeeds only when the whole file was read.
    return n == 0;
}

// The code points of each glyph from a PSF2 Unicode table.
std::map<uint32_t, uint32_t> UnicodeMap(const Bytes& b, size_t at, uint32_t glyphs) {
    std::map<uint32_t, uint32_t> map;
    for (uint32_t g = 0; g < glyphs && at < b.size(); ++g) {
        bool sequence = false;
        // Each glyph's entry runs until 0xFF. Sequences after 0xFE are decoded but not mapped, so
        // only the single code points listed before the first 0xFE name the glyph.
        while (at < b.size() && b[at] != 0xFF) {
            if (b[at] == 0xFE) {
                sequence = true;
                ++at;
                continue;
            }
            uint32_t c = b[at];
            // UTF-8 decoding: the lead byte gives the number of continuation bytes and keeps its
            // payload bits. For example, C2 B0 gives extra 1 and c = 0x02, then (0x02 << 6) | 0x30
            // = 0xB0.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
            ++at;
            for (int i = 0; i < extra && at < b.size(); ++i) c = (c << 6) | (b[at++] & 0x3F);
            // emplace keeps the first glyph when a code point is listed twice.
            if (!sequence) map.emplace(c, g);
        }
        // Steps over the 0xFF that ends the glyph's entry.
        ++at;
    }
    return map;
}

// The same from a PSF1 table: 16-bit code points, 0xFFFE before sequences,
// 0xFFFF after each glyph's entry.
std::map<uint32_t, uint32_t> Psf1UnicodeMap(const Bytes& b, size_t at, uint32_t glyphs) {
    std::map<uint32_t, uint32_t> map;
    for (uint32_t g = 0; g < glyphs && at + 1 < b.size(); ++g) {
        bool sequence = false;
        for (; at + 1 < b.size(); at += 2) {
            uint32_t c = b[at] | (b[at + 1] << 8);
            if (c == 0xFFFF) break;
            if (c == 0xFFFE) sequence = true;
            else if (!sequence) map.emplace(c, g);
        }
        // Steps over the 0xFFFF that ended the entry.
        at += 2;
    }
    return map;
}

// --- Shapes of the mouse set ---------------------------------------------------------

bool InShape(const std::string& kind, double x, double y, double rx, double ry) {
    // (x, y) from the centre, in units of the half sizes.
    double u = x / rx, v = y / ry;
    // Pixel rows grow downward, so v = -1 is the top row and tri-up is a point at the top,
    // widening to the full width at the bottom. box and bar fill the whole rectangle; frame is
    // drawn by ShapeGlyph itself.
    if (kind == "box" || kind == "bar") return true;
    if (kind == "diamond") return std::abs(u) + std::abs(v) <= 1.0;
    if (kind == "disc") return u * u + v * v <= 1.0;
    // plus and cross are bands along the centre lines and along the diagonals, a fixed fraction of
    // the half sizes wide.
    if (kind == "plus") return std::abs(u) <= 0.25 || std::abs(v) <= 0.25;
    if (kind == "cross") return std::abs(u - v) <= 0.3 || std::abs(u + v) <= 0.3;
    if (kind == "tri-up") return std::abs(u) <= (v + 1.0) / 2.0;
    if (kind == "tri-down") return std::abs(u) <= (1.0 - v) / 2.0;
    if (kind == "tri-left") return std::abs(v) <= (u + 1.0) / 2.0;
    if (kind == "tri-right") return std::abs(v) <= (1.0 - u) / 2.0;
    if (kind.rfind("arrow-", 0) == 0) {
        // Turned so that the arrow points up: a head and a shaft.
        double turn = (kind.back() - '1') * M_PI / 4.0;
        double a = u * std::cos(turn) + v * std::sin(turn);
        double b = -u * std::sin(turn) + v * std::cos(turn);
        // The head fills the upper half, widening from a point at b = -1 to 0.8 of the half width
        // at the centre line. The shaft fills the lower half, half as wide as the whole.
        bool head = b >= -1.0 && b <= 0.0 && std::abs(a) <= (b + 1.0) * 0.8;
        bool shaft = b > 0.0 && b <= 1.0 && std::abs(a) <= 0.25;
        return head || shaft;
    }
    return false;
}

bool KnownShape(const std::string& kind) {
    static const char* kinds[] = {"box", "frame", "bar", "diamond", "disc", "plus", "cross",
                                  "tri-up", "tri-down", "tri-left", "tri-right"};
    for (const char* k : kinds)
        if (kind == k) return true;
    // An arrow kind must be "arrow-" plus one digit 1-8, which InShape's turn relies on.
    return kind.size() == 7 && kind.rfind("arrow-", 0) == 0 && kind[6] >= '1' && kind[6] <= '8';
}

CharGlyph ShapeGlyph(const std::string& kind, int w, int h, int colour, int edge) {
    CharGlyph g;
    g.width = w;
    g.height = h;
    // In the mouse set, advance and rowOffset carry the hotspot (art lines store hx and -hy
    // there), so a shape's hotspot is its centre: a 9×9 shape gets 4 and -4.
    g.advance = w / 2;
    g.rowOffset = -(h / 2);
    double rx = w / 2.0, ry = h / 2.0;
    auto inside = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        if (kind == "frame") return x == 0 || y == 0 || x == w - 1 || y == h - 1;
        // Tests the pixel's centre, so a shape is symmetric about the middle of its box.
        return InShape(kind, x + 0.5 - rx, y + 0.5 - ry, rx, ry);
    };
    // -1 marks a transparent pixel.
    g.pixels.assign(static_cast<size_t>(w * h), -1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inside(x, y)) continue;
            // A border pixel is an inside pixel with a 4-neighbour that is outside or beyond the
            // glyph. With an edge colour, a 5×5 box gets a 16-pixel ring of the edge around a 3×3
            // fill.
            bool border = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            g.pixels[static_cast<size_t>(y * w + x)] = (edge >= 0 && border) ? edge : colour;
        }
    return g;
}

bool Fail(std::string* error, int line, const std::string& why) {
    *error = "mouse set line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

// --- The formats ------------------------------------------------------------------------

void PackRow(const int* p, int w, bool repeats, Bytes& out) {
    int i = 0;
    auto runOf = [&](int at, int limit) {
        int k = 1;
        while (at + k < w && k < limit && p[at + k] == p[at]) ++k;
        return k;
    };
    // Transparent (negative) pixels become 0x80 then count-1. With repeats, a run of three or more
    // equal colours becomes the byte 1-count then the colour; anything else becomes count-1
    // (0-127) then the colours. With repeats, [5,5,5,5,-1,-1,7] packs as FD 05, 80 01, 00 07.
    while (i < w) {
        if (p[i] < 0) {
            int k = runOf(i, kMaxSkip);
            out.push_back(0x80);
            out.push_back(static_cast<uint8_t>(k - 1));
            i += k;
            continue;
        }
        // Requiring three means a repeat header is never 0xFF (the byte for count 2).
        if (repeats && runOf(i, kMaxRepeat) >= 3) {
            int k = runOf(i, kMaxRepeat);
            out.push_back(static_cast<uint8_t>(1 - k));
            out.push_back(static_cast<uint8_t>(p[i]));
            i += k;
            continue;
        }
        int k = 0;
        while (i + k < w && k < kMaxLiteral && p[i + k] >= 0 && !(repeats && runOf(i + k, kMaxRepeat) >= 3)) ++k;
        out.push_back(static_cast<uint8_t>(k - 1));
        for (int j = 0; j < k; ++j) out.push_back(static_cast<uint8_t>(p[i + j]));
        i += k;
    }
}

// The layout is five zero bytes, the glyph type and a 16-bit count. Each glyph then has 8 header
// bytes: signed row offset and advance, height, width, and the 32-bit offset of its rows within
// the row block. The packed rows follow, starting at 8 + 8 × count.
Bytes CharSetFile(uint8_t glyphType, const std::vector<CharGlyph>& glyphs, bool repeats) {
    Bytes rows;
    Bytes out(5, 0);
    out.push_back(glyphType);
    Put16(out, static_cast<uint32_t>(glyphs.size()));
    for (const CharGlyph& g : glyphs) {
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(g.rowOffset)));
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(g.advance)));
        out.push_back(static_cast<uint8_t>(g.height));
        out.push_back(static_cast<uint8_t>(g.width));
        Put32(out, static_cast<uint32_t>(rows.size()));
        for (int y = 0; y < g.height; ++y)
            if (g.width > 0) PackRow(&g.pixels[static_cast<size_t>(y * g.width)], g.width, repeats, rows);
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

bool ReadConsoleFont(const std::filesystem::path& path, bool bold, std::vector<CharGlyph>* glyphs,
                     std::string* error) {
    Bytes b;
    uint32_t header = 0, count = 0, bytesPerGlyph = 0, height = 0, width = 0;
    std::map<uint32_t, uint32_t> unicode;
    bool psf2 = false;
    if (!ReadMaybeCompressed(path, &b) || b.size() < 4) {
        *error = "cannot read the console font " + path.string();
        return false;
    }
    // A PSF2 header holds header size at 8, flags at 12, glyph count at 16, bytes per glyph at 20,
    // height at 24 and width at 28. A PSF1 header holds a mode byte and the glyph height, and its
    // width is always 8.
    psf2 = b.size() >= 32 && Get32(b, 0) == kPsf2Magic;
    if (psf2) {
        header = Get32(b, 8);
        count = Get32(b, 16);
        bytesPerGlyph = Get32(b, 20);
        height = Get32(b, 24);
        width = Get32(b, 28);
    } else if (b[0] == kPsf1Magic[0] && b[1] == kPsf1Magic[1]) {
        header = 4;
        count = (b[2] & kPsf1Has512) ? 512 : 256;
        bytesPerGlyph = height = b[3];
        width = 8;
    } else {
        *error = "not a PSF console font: " + path.string();
        return false;
    }
    // Rows are padded to whole bytes, so a 12-wide font uses 2 bytes a row.
    const uint32_t rowBytes = (width + 7) / 8;
    // Refuses glyph data running past the file, rows that overflow a glyph's bytes, and heights or
    // widths outside the 64 bounds.
    if (header + static_cast<uint64_t>(count) * bytesPerGlyph > b.size() || rowBytes * height > bytesPerGlyph ||
        height == 0 || height > 64 || width > 64) {
        *error = "a console font that does not fit its file: " + path.string();
        return false;
    }
    // The Unicode table starts right after the last glyph.
    const size_t table = header + static_cast<size_t>(count) * bytesPerGlyph;
    if (psf2 && (Get32(b, 12) & kPsf2UnicodeTable)) unicode = UnicodeMap(b, table, count);
    if (!psf2 && (b[2] & kPsf1HasTable)) unicode = Psf1UnicodeMap(b, table, count);
    auto glyphOf = [&](uint32_t code) -> int64_t {
        // Without a table, code points index glyphs directly.
        if (unicode.empty()) return code < count ? static_cast<int64_t>(code) : -1;
        auto it = unicode.find(code);
        return it == unicode.end() ? -1 : static_cast<int64_t>(it->second);
    };
    // In bold, the cell is a column wider and a pixel is inked when it or its left neighbour is,
    // thickening strokes by one pixel to the right.
    const int cellWidth = static_cast<int>(width) + (bold ? 1 : 0);
    auto ink = [&](uint32_t g, int x, int y) {
        auto bit = [&](int bx) {
            if (bx < 0 || bx >= static_cast<int>(width)) return false;
            return ((b[header + g * bytesPerGlyph + y * rowBytes + bx / 8] >> (7 - bx % 8)) & 1) != 0;
        };
        return bit(x) || (bold && bit(x - 1));
    };
    // The baseline: the row under the ink of "x".
    int baseline = static_cast<int>(height) * 3 / 4;
    if (int64_t x = glyphOf('x'); x >= 0)
        for (int y = 0; y < static_cast<int>(height); ++y)
            for (int c = 0; c < cellWidth; ++c)
                if (ink(static_cast<uint32_t>(x), c, y)) baseline = y + 1;
    glyphs->clear();
    for (int code = kFirstCharacter; code <= kLastCharacter; ++code) {
        // The edit fields' cursor mark (127, no Latin-1 glyph) is an underscore.
        int64_t g = glyphOf(static_cast<uint32_t>(code == kCursorMark ? '_' : code));
        // A code with neither its own glyph nor a '?' keeps g at -1, finds no ink and becomes a
        // blank half a cell wide.
        if (g < 0) g = glyphOf('?');
        CharGlyph out;
        int minX = cellWidth, maxX = -1, minY = static_cast<int>(height), maxY = -1;
        for (int y = 0; g >= 0 && y < static_cast<int>(height); ++y)
            for (int x = 0; x < cellWidth; ++x)
                if (ink(static_cast<uint32_t>(g), x, y)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (code == kFirstCharacter) {
            // The blank gives the font's metrics: space, baseline, line height.
            out.rowOffset = -baseline;
            out.height = static_cast<int>(height);
        } else if (maxX < 0) {
            out.advance = cellWidth / 2;
        } else {
            // Inked glyphs are cropped to their ink and get a one-column gap after them. Their row
            // offset is measured from the baseline: with baseline 12 and ink on rows 3-11, height
            // is 9 and rowOffset is -9.
            out.width = maxX - minX + 1;
            out.height = maxY - minY + 1;
            out.advance = out.width + 1;
            out.rowOffset = minY - baseline;
            for (int y = minY; y <= maxY; ++y)
                for (int x = minX; x <= maxX; ++x)
                    out.pixels.push_back(ink(static_cast<uint32_t>(g), x, y) ? kInk : -1);
        }
        glyphs->push_back(out);
    }
    // A font whose degree sign is blank (spleen-5x8's) gets one of ours: a
    // ring half as tall as the capitals, standing at their top.
    CharGlyph& degree = (*glyphs)[static_cast<size_t>(kDegreeSign - kFirstCharacter)];
    const CharGlyph& capital = (*glyphs)[static_cast<size_t>('H' - kFirstCharacter)];
    if (degree.width == 0 && capital.height > 0) {
        // With capitals 10 rows tall the ring is 5×5: its 16 rim pixels minus the 4 corners give
        // 12 inked, which rounds the box.
        const int size = std::max(kSmallestRing, capital.height / 2);
        degree = CharGlyph{};
        degree.width = degree.height = size;
        degree.advance = size + 1;
        degree.rowOffset = capital.rowOffset;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool rim = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
                degree.pixels.push_back(rim && !corner ? kInk : -1);
            }
    }
    // The screens' text styles halve the blank, so it is two letters wide:
    // a printed word space is as wide as a typical small letter.
    std::vector<int> letters;
    for (int c = 'a'; c <= 'z'; ++c) letters.push_back((*glyphs)[static_cast<size_t>(c - kFirstCharacter)].advance);
    // nth_element puts the 14th smallest of the 26 advances at index 13, the upper median. A
    // median of 6 gives the blank an advance of 12.
    std::nth_element(letters.begin(), letters.begin() + letters.size() / 2, letters.end());
    (*glyphs)[0].advance = kBlankLetters * letters[letters.size() / 2];
    return true;
}

bool ParseMouseSet(const std::string& text, std::vector<CharGlyph>* glyphs, std::string* error) {
    std::map<int, CharGlyph> byNumber;
    std::map<char, int> inks;
    CharGlyph sizing;
    bool sized = false;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // Each line is size, ink, art or shape once '#' comments are cut. A number defined twice keeps
    // its later definition.
    while (std::getline(in, line)) {
        ++n;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string what;
        if (!(words >> what)) continue;
        if (what == "size") {
            // Sets glyph 0's advance and height. The advance is capped at 127 because CharSetFile
            // writes it as a signed byte.
            if (!(words >> sizing.advance >> sizing.height) || sizing.advance < 1 || sizing.advance > 127 ||
                sizing.height < 1 || sizing.height > 255)
                return Fail(error, n, "size A H, A 1-127, H 1-255");
            sized = true;
        } else if (what == "ink") {
            std::string c;
            int colour;
            if (!(words >> c >> colour) || c.size() != 1 || colour < 0 || colour > 255)
                return Fail(error, n, "ink <character> <colour>");
            // Only art blocks read after this line see the character's colour.
            inks[c[0]] = colour;
        } else if (what == "art") {
            int number, hx, hy;
            if (!(words >> number >> hx >> hy) || number < 1 || number > 255) return Fail(error, n, "art N hx hy");
            std::vector<std::string> rows;
            // Art rows follow directly and end at an empty or all-blank line or at the end of the
            // text. They skip the '#' cutting, so '#' can be an ink character. Trailing spaces and
            // carriage returns are trimmed.
            while (std::getline(in, line) && !line.empty() && line.find_first_not_of(" \r") != std::string::npos) {
                ++n;
                rows.push_back(line.substr(0, line.find_last_not_of(" \r") + 1));
            }
            // Counts the line that ended the block.
            ++n;
            CharGlyph g;
            g.advance = hx;
            g.rowOffset = -hy;
            g.height = static_cast<int>(rows.size());
            // The width is the longest row's; shorter rows are padded with '.', which is
            // transparent.
            for (const std::string& r : rows) g.width = std::max(g.width, static_cast<int>(r.size()));
            for (const std::string& r : rows)
                for (int x = 0; x < g.width; ++x) {
                    char c = x < static_cast<int>(r.size()) ? r[static_cast<size_t>(x)] : '.';
                    if (c == '.') {
                        g.pixels.push_back(-1);
                    } else if (inks.count(c)) {
                        g.pixels.push_back(inks[c]);
                    } else {
                        return Fail(error, n, std::string("no ink for '") + c + "'");
                    }
                }
            byNumber[number] = g;
        } else if (what == "shape") {
            std::string range, kind;
            int w, h, colour, edge = -1;
            if (!(words >> range >> kind >> w >> h >> colour) || !KnownShape(kind) || w < 1 || h < 1 || w > 64 ||
                h > 64)
                return Fail(error, n, "shape N[-M] kind width height colour [edge]");
            // The edge colour is optional.
            words >> edge;
            int first = 0, last = 0;
            char dash = 0;
            std::istringstream r(range);
            r >> first;
            last = first;
            // The comma operator reads the rest of the range and then tests dash. "7" leaves dash
            // at 0 and last equal to first, "3-6" gives 3 to 6, and "3x" is refused.
            if (r >> dash >> last, dash != 0 && dash != '-') return Fail(error, n, "a range is N-M");
            // A range that does not start with a number leaves first at 0, which this check
            // refuses.
            if (first < 1 || last < first || last > 255) return Fail(error, n, "numbers 1-255");
            for (int k = first; k <= last; ++k) byNumber[k] = ShapeGlyph(kind, w, h, colour, edge);
        } else {
            return Fail(error, n, "unknown line \"" + what + "\"");
        }
    }
    if (!sized) return Fail(error, n, "no size line");
    // The set runs up to the highest number defined, or is only glyph 0 when none is.
    int count = byNumber.empty() ? 1 : byNumber.rbegin()->first + 1;
    glyphs->assign(static_cast<size_t>(count), CharGlyph{});
    (*glyphs)[0] = sizing;  // no rows: the hidden pointer draws nothing
    for (int k = 1; k < count; ++k) {
        auto it = byNumber.find(k);
        (*glyphs)[static_cast<size_t>(k)] =
            it != byNumber.end() ? it->second
                                 : ShapeGlyph("box", kDefaultGlyphSize, kDefaultGlyphSize, kDefaultGlyphColour, -1);
    }
    return true;
}

}  // namespace databuild
