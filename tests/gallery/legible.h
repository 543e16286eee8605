// The screen gallery's legibility checks: a watcher of the text printer that
// measures every line as it is drawn. Before a line's glyphs go onto the
// page, the pixels of its cell (the line's width by the rows its letters
// cover) are counted by colour; at the next picture the counts are judged
// with the palette then shown, each text as it was drawn last in its place
// (a value drawn again and again in one box is judged as it was drawn last):
// - contrast: the WCAG contrast ratio of the text's colour against the
//   colours under it, taken at the tenth percentile of the cell's pixels
//   (a ruled line or a speck under a few letters does not fail a text, a
//   background that is mostly too close does), at least 4.5; pixels of the
//   text's own colour are its earlier ink, unless they fill most of the
//   cell: then the text is drawn in the colour it lies on;
// - fit: the printer's own reports (a box that leaves lines out, a
//   single line cut at its box's width, a box too low for one line of its
//   font), letters whose ink stands out of their box, and a text that the
//   window's edges cut whenever it is drawn;
// - overlap: a text drawn in the frame of another one, of another box,
//   where the other's ink still shows (a list or a box drawn over a text
//   covers it first).
#pragma once
#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/fileblk.h"
#include "platform/display.h"
#include "graphics/charset.h"
#include "graphics/wrapper.h"
#include "text/textref.h"

namespace gallery {

inline constexpr double kLeastContrast = 4.5;
inline constexpr double kBackgroundShare = 0.10;  // the percentile judged
inline constexpr int kSliver = 2;                 // pixels two cells may share
inline constexpr double kCoveredShare = 0.8;      // of a cell in one colour: a fill, not letters

// WCAG relative luminance of an 8-bit sRGB colour.
inline double Luminance(const uint8_t* rgb) {
    double l[3];
    for (int i = 0; i < 3; ++i) {
        double c = rgb[i] / 255.0;
        l[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

inline double Contrast(const uint8_t* a, const uint8_t* b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A rectangle of screen pixels, right and bottom exclusive.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Area() const { return std::max(0, right - left) * std::max(0, bottom - top); }
    PixelRect Cut(const PixelRect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
};

class LegibilityWatch : public PrintWatch {
public:
    LegibilityWatch() { g_PrintWatch = this; }
    ~LegibilityWatch() override { g_PrintWatch = nullptr; }
    LegibilityWatch(const LegibilityWatch&) = delete;
    LegibilityWatch& operator=(const LegibilityWatch&) = delete;

    void Line(Window& w, const char* text, const TextLine& line, const VirtualRect& cell,
              const VirtualRect& box) override {
        ReadLetters();   // the lines drawn before this one are on the page now
        if (w.scaleX == 0 || w.scaleY == 0 || w.screen == nullptr) return;
        const auto [inkTop, inkBottom] = InkRows(w, line, cell);
        if (inkTop >= inkBottom) return;   // blanks only
        CheckInk(w, text, inkTop, inkBottom, cell, box);
        Drawn d;
        d.text = text;
        d.ink = w.colour;
        // The window's origin on the screen's page, in pixels.
        const Window& screen = *w.screen;
        const intptr_t offset = w.DrawBase - screen.DrawBase;
        const int originY = static_cast<int>(offset / screen.Pitch);
        const int originX = static_cast<int>(offset - static_cast<intptr_t>(originY) * screen.Pitch);
        const PixelRect whole{cell.x / w.scaleX, inkTop, (cell.x + cell.width) / w.scaleX, inkBottom};
        const PixelRect clip{w.Left, w.Top, w.Left + w.Width, w.Top + w.Height};
        const PixelRect seen = whole.Cut(clip);
        if (whole.Area() == 0) return;
        if (seen.Area() < whole.Area()) d.clipped = true;
        for (int y = seen.top; y < seen.bottom; ++y)
            for (int x = seen.left; x < seen.right; ++x) ++d.under[w.DrawBase[static_cast<intptr_t>(y) * w.Pitch + x]];
        d.cell = {seen.left + originX, seen.top + originY, seen.right + originX, seen.bottom + originY};
        d.box = {box.x + originX * w.scaleX, box.width, box.y + originY * w.scaleY, box.height};
        d.frame = frame;
        d.key = std::to_string(box.x) + "," + std::to_string(box.y) + "," + std::to_string(box.width) +
                "," + std::to_string(box.height) + "|" + std::to_string(cell.y);
        CheckOverlap(d, screen);
        const std::string cellKey = std::to_string(d.cell.left) + "," + std::to_string(d.cell.top) + "," +
                                    std::to_string(d.cell.right) + "," + std::to_string(d.cell.bottom);
        // A text drawn across another's cell is what the screen shows there.
        for (auto it = shown.begin(); it != shown.end();) {
            const PixelRect both = it->second.cell.Cut(d.cell);
            if (it->first != cellKey && both.right - both.left > kSliver && both.bottom - both.top > kSliver)
                it = shown.erase(it);
            else
                ++it;
        }
        shown[cellKey] = {d.cell, d.ink, d.text, {}};
        unread.push_back({cellKey, screen.DrawBase, screen.Pitch});
        for (Drawn& o : drawn)
            if (o.key == d.key) {
                o.replaced = true;
                d.shownWhole = d.shownWhole || o.shownWhole;
            }
        // The same text drawn again over itself (in another colour, as a
        // button is when the focus comes or goes) covers its old ink letter
        // for letter: that ink is not under it.
        Place& place = places[d.key];
        if (place.text != d.text) place = {d.text, {}};
        for (int c = 0; c < 256; ++c)
            if (place.inks[static_cast<size_t>(c)] && c != d.ink) d.under[static_cast<size_t>(c)] = 0;
        place.inks[d.ink] = true;
        d.shownWhole = d.shownWhole || !d.clipped;
        drawn.push_back(std::move(d));
    }

    // The rows of the window the line's letters cover (from the glyphs'
    // rows): the line's cell without the font's empty rows.
    static std::pair<int, int> InkRows(Window& w, const TextLine& line, const VirtualRect& cell) {
        int32_t baseline = 0;
        w.FontMetrics(nullptr, &baseline, nullptr);
        const charset::CharSet& font = charset::Font();
        int top = INT32_MAX, bottom = INT32_MIN;
        for (int i = 0; i < line.characters; ++i) {
            const auto c = static_cast<unsigned char>(line.start[i]);
            if (c == kEscapeCharacter) {
                ++i;   // an escape pair: a break, a tab or a blank
                continue;
            }
            if (c <= ' ') continue;
            const charset::Glyph g = charset::FontGlyph(font, c);
            if (g.height == 0) continue;
            top = std::min<int>(top, g.rowOffset);
            bottom = std::max<int>(bottom, g.rowOffset + g.height);
        }
        if (top > bottom) return {0, 0};
        const int base = (cell.y + baseline) / w.scaleY;
        return {base + top, base + bottom};
    }

    // The letters must lie inside the box, a pixel either way: a box's
    // height is the row the text is drawn in.
    void CheckInk(Window& w, const char* text, int inkTop, int inkBottom, const VirtualRect& cell,
                  const VirtualRect& box) {
        const bool high = box.height > 0 && (inkTop < box.y / w.scaleY - 1 ||
                                              inkBottom > (box.y + box.height) / w.scaleY + 1);
        const bool wide = box.width > 0 && (cell.x / w.scaleX < box.x / w.scaleX - 1 ||
                                             (cell.x + cell.width) / w.scaleX > (box.x + box.width) / w.scaleX + 1);
        if (high) Misfit(w, text, box, "its letters stand out of its box");
        if (wide) Misfit(w, text, box, "its letters run past its box");
    }

    // Kept by place as the lines are: the last text printed in a box counts.
    void Misfit(Window& w, const char* text, const VirtualRect& box, const char* why) override {
        const std::string place = std::to_string(reinterpret_cast<uintptr_t>(w.DrawBase)) + "|" +
                                  std::to_string(box.x) + "," + std::to_string(box.y) + "," +
                                  std::to_string(box.width) + "," + std::to_string(box.height) + "|" + why;
        int32_t height = 0;
        w.FontMetrics(nullptr, nullptr, &height);
        char font[96] = "";
        const charset::CharSet& set = charset::Font();
        if (set.block != nullptr && set.block->entry != nullptr && w.scaleY != 0)
            std::snprintf(font, sizeof font, " (font %04X, %d pixels high; box %d x %d pixels)",
                          set.block->entry->fileNumber, height / w.scaleY, box.width / w.scaleX, box.height / w.scaleY);
        misfits[place] = std::string(text) + "\x01" + font;
    }

    // The frames' boundary: texts overlap only when drawn in one frame.
    void NextFrame() {
        ReadLetters();
        ++frame;
    }

    // The cells of every text drawn inside `r` whose letters the picture
    // still shows (the last text drawn in each place, most of its letters'
    // pixels in one colour, which no more than half of the rest of its cell
    // shows): the texts the screen shows there, whenever they were drawn. A
    // text of an earlier screen, since painted over, is not among them even
    // where a line of the same colour now crosses its cell.
    struct Cell {
        PixelRect cell;
        std::string text;
        uint32_t ink = 0;   // the colour the letters show (0xRRGGBB)
    };
    std::vector<Cell> LettersInside(const PixelRect& r, const platform::Image& picture) const {
        std::vector<Cell> cells;
        for (const auto& [place, letters] : shown) {
            const PixelRect& c = letters.cell;
            if (c.Area() == 0 || c.Cut(r).Area() != c.Area()) continue;
            if (c.right > picture.width || c.bottom > picture.height) continue;
            // The colour most of the letters' pixels show now (a focus
            // that recolours the element recolours its letters too).
            std::map<uint32_t, size_t> colours;
            for (const auto& [x, y] : letters.pixels) ++colours[picture.Rgb(x, y)];
            uint32_t ink = 0;
            size_t still = 0;
            for (const auto& [rgb, n] : colours)
                if (n > still) ink = rgb, still = n;
            size_t all = 0;
            for (int y = c.top; y < c.bottom; ++y)
                for (int x = c.left; x < c.right; ++x) all += picture.Rgb(x, y) == ink;
            // A fill over the cell in the letters' colour hides them.
            const size_t others = static_cast<size_t>(c.Area()) - letters.pixels.size();
            if (!letters.pixels.empty() && still >= kCoveredShare * letters.pixels.size() &&
                2 * (all - still) <= others)
                cells.push_back({c, Printable(letters.text), ink});
        }
        return cells;
    }

    // Judges the texts drawn since the last picture with the palette shown
    // (768 bytes, 8 bits a component) and returns the failures, one line
    // each; starts over for the next picture.
    std::vector<std::string> Judge(const uint8_t* palette) {
        for (const Drawn& d : drawn)
            if (!d.replaced) JudgeOne(d, palette);
        for (const auto& [place, text] : misfits) {
            const size_t cut = text.find('\x01');
            Fail(text.substr(0, cut), place.substr(place.rfind('|') + 1) + text.substr(cut + 1));
        }
        misfits.clear();
        std::vector<std::string> out(failures.begin(), failures.end());
        drawn.clear();
        failures.clear();
        return out;
    }

private:
    struct Drawn {
        std::string text;
        uint8_t ink = 0;
        std::array<uint32_t, 256> under{};
        bool clipped = false;
        PixelRect cell;
        VirtualRect box{};
        int frame = 0;
        std::string key;        // its box in its window and its line: its place
        bool replaced = false;  // drawn again later in the same place
        bool shownWhole = false;  // drawn whole at least once (a sliding panel cuts its texts on the way)
    };

    void Fail(const std::string& text, const std::string& why) {
        failures.insert("\"" + Printable(text) + "\": " + why);
    }

    static std::string Printable(const std::string& text) {
        std::string out;
        for (char c : text) out += (static_cast<unsigned char>(c) < ' ' || c == 127) ? '.' : c;
        return out;
    }

    // A text drawn where another one's ink still shows (a box or a list
    // drawn over a text covers it first: then there is no ink left).
    void CheckOverlap(const Drawn& d, const Window& screen) {
        for (const Drawn& o : drawn) {
            if (o.frame != d.frame) continue;
            if (o.box.x == d.box.x && o.box.y == d.box.y && o.box.width == d.box.width &&
                o.box.height == d.box.height)
                continue;  // the same box printed again
            PixelRect both = o.cell.Cut(d.cell);
            if (both.right - both.left <= kSliver || both.bottom - both.top <= kSliver) continue;
            std::array<uint32_t, 256> now{};
            for (int y = both.top; y < both.bottom; ++y)
                for (int x = both.left; x < both.right; ++x)
                    ++now[screen.DrawBase[static_cast<intptr_t>(y) * screen.Pitch + x]];
            // Letters leave gaps in their cells; a box filled over them in
            // their colour leaves none.
            const uint32_t ink = now[o.ink], all = static_cast<uint32_t>(both.Area());
            if (ink > static_cast<uint32_t>(kSliver) && ink < all * kCoveredShare)
                Fail(d.text, "overlaps \"" + Printable(o.text) + "\"");
        }
    }

    void JudgeOne(const Drawn& d, const uint8_t* palette) {
        if (!d.shownWhole) Fail(d.text, "cut by its window's edge");
        uint32_t total = 0, own = d.under[d.ink];
        for (uint32_t n : d.under) total += n;
        if (total == 0) return;
        const uint8_t* ink = palette + 3 * d.ink;
        if (own * 2 > total) {
            Fail(d.text, "drawn in the colour it lies on (colour " + std::to_string(d.ink) + ")");
            return;
        }
        // Colours under the text from the least contrast up.
        std::vector<std::pair<double, uint32_t>> byContrast;
        for (int c = 0; c < 256; ++c)
            if (c != d.ink && d.under[c] != 0) byContrast.push_back({Contrast(ink, palette + 3 * c), d.under[c]});
        std::sort(byContrast.begin(), byContrast.end());
        const double share = kBackgroundShare * (total - own);
        double seen = 0, ratio = byContrast.empty() ? 21.0 : byContrast.back().first;
        for (const auto& [contrast, count] : byContrast) {
            seen += count;
            if (seen > share) {
                ratio = contrast;
                break;
            }
        }
        if (ratio < kLeastContrast) {
            // The colour most of the text lies on, to name the fault.
            int most = 0;
            for (int c = 0; c < 256; ++c)
                if (c != d.ink && d.under[c] > d.under[most]) most = c;
            char text[160];
            std::snprintf(text, sizeof text,
                          "contrast %.2f (colour %d on colour %d: %02X%02X%02X on %02X%02X%02X, at %d, %d, %d x %d)",
                          ratio, d.ink, most, ink[0], ink[1], ink[2], palette[3 * most], palette[3 * most + 1],
                          palette[3 * most + 2], d.cell.left, d.cell.top, d.cell.right - d.cell.left,
                          d.cell.bottom - d.cell.top);
            Fail(d.text, text);
        }
    }

    // What was drawn last in a place (box and line), over the pictures: the
    // text and the colours it has been drawn in there.
    struct Place {
        std::string text;
        std::bitset<256> inks;
    };
    std::map<std::string, Place> places;
    // Every text's letters by their cell, over the pictures: the last ink
    // drawn there.
    struct Letters {
        PixelRect cell;
        uint8_t ink = 0;
        std::string text;
        std::vector<std::pair<int, int>> pixels;   // its letters' pixels, once drawn
    };
    std::map<std::string, Letters> shown;
    // Lines whose letters were not on the page yet when they were seen: the
    // page they go onto, read at the next line or the frame's end.
    struct Unread {
        std::string cell;
        const uint8_t* page = nullptr;
        int32_t pitch = 0;
    };
    std::vector<Unread> unread;
    void ReadLetters() {
        for (const Unread& u : unread) {
            auto it = shown.find(u.cell);
            if (it == shown.end()) continue;
            Letters& l = it->second;
            l.pixels.clear();
            for (int y = l.cell.top; y < l.cell.bottom; ++y)
                for (int x = l.cell.left; x < l.cell.right; ++x)
                    if (u.page[static_cast<intptr_t>(y) * u.pitch + x] == l.ink) l.pixels.push_back({x, y});
        }
        unread.clear();
    }
    std::vector<Drawn> drawn;
    std::set<std::string> failures;
    std::map<std::string, std::string> misfits;   // place and why: the text
    int frame = 0;
};

}  // namespace gallery
