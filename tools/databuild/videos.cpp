// The demo data set's videos.
#include "databuild/videos.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace databuild {
namespace {

// Sample rate of the tone track: Tone counts its samples and sine steps at this rate, and
// DemoVideo gives it to the track.
constexpr int kToneRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr int kSkyColours = 64;        // colours 0-63: the sky, top to bottom
constexpr int kFirstRing = 64;         // colours 64-71: the rings, cycled a frame at a time
constexpr int kRings = 8;
constexpr int kFirstBar = 128;         // colours 128-143: the bars
constexpr int kBars = 16;
constexpr int kSeeThrough = 254;

void SetColour(smkfile::Image& image, int colour, int r, int g, int b) {
    image.palette[3 * colour] = static_cast<uint8_t>(r);
    image.palette[3 * colour + 1] = static_cast<uint8_t>(g);
    image.palette[3 * colour + 2] = static_cast<uint8_t>(b);
}

smkfile::Image Rings(int width, int height, int frame) {
    smkfile::Image image;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Sky shade c runs from (0, 0, 32) up to (15, 31, 63) at c = 63, brightening toward the bottom
    // rows.
    for (int c = 0; c < kSkyColours; ++c) SetColour(image, c, c / 4, c / 2, 32 + c / 2);
    for (int ring = 0; ring < kRings; ++ring) {
        // Ring slot r shows shade (r + frame) % 8, so the shade at slot r + 1 reaches slot r a
        // frame later: the pattern steps inward ten pixels per frame.
        const int shade = (ring + frame) % kRings;
        SetColour(image, kFirstRing + ring, 63 - shade * 4, 32 + shade * 3, shade * 6);
    }
    const double radius = 0.45 * std::min(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The +0.5 centres the measure: for an even width, columns width/2 - 1 and width/2 sit
            // at -0.5 and +0.5.
            const double d = std::hypot(x - width / 2 + 0.5, y - height / 2 + 0.5);
            // Colour 0 stays the base palette's black: the sky starts at 1,
            // which has the same shade.
            int colour = std::max(1, (y / 4) * 4 * kSkyColours / height);
            // Inside the disc the colour changes every 10 pixels of distance, cycling through the
            // 8 ring colours.
            if (d < radius) colour = kFirstRing + ((static_cast<int>(d) / 10) % kRings);
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(colour);
        }
    return image;
}

smkfile::Image Bars(int width, int height, int frame) {
    smkfile::Image image;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int bar = 0; bar < kBars; ++bar) SetColour(image, kFirstBar + bar, bar * 4, 63 - bar * 4, (bar * 23) % 64);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(kFirstBar + ((x + frame * 4) / 16) % kBars);
    return image;
}

// A campaign's preview: the campaign's own sky colour, its number (1-4) of
// white blocks along the bottom and a dark band sweeping across. It plays
// beside the screen's pictures, so it keeps the base palette and draws in
// its nearest colours.
constexpr int kPreviewKinds = 4;
struct Rgb {
    int r, g, b;
};
constexpr Rgb kPreviewSkies[kPreviewKinds] = {{70, 110, 190}, {200, 110, 40}, {150, 150, 160}, {20, 30, 90}};
constexpr Rgb kPreviewWhite = {255, 255, 255};
constexpr Rgb kPreviewGround = {70, 110, 50};

uint8_t Nearest(const Palette& base, Rgb c) {
    int best = 0;
    // -1 marks no candidate yet; the strict < keeps the lowest index on a tie, and colour 254 is
    // never chosen.
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = base[3 * i] - c.r, dg = base[3 * i + 1] - c.g, db = base[3 * i + 2] - c.b;
        const long d = dr * dr + dg * dg + db * db;
        if (i == kSeeThrough) continue;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

smkfile::Image Preview(int width, int height, int frame, int kind, const Palette& base) {
    smkfile::Image image;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Every entry is the base colour shifted right by two, the same conversion withBase applies to
    // colours a picture leaves alone.
    for (int i = 0; i < 768; ++i) image.palette[static_cast<size_t>(i)] = static_cast<uint8_t>(base[static_cast<size_t>(i)] >> 2);
    const Rgb sky = kPreviewSkies[kind];
    const uint8_t skyColour = Nearest(base, sky);
    // The band is the sky at a third of its brightness, matched to the nearest base colour like
    // the others.
    const uint8_t bandColour = Nearest(base, {sky.r / 3, sky.g / 3, sky.b / 3});
    const uint8_t white = Nearest(base, kPreviewWhite);
    const uint8_t ground = Nearest(base, kPreviewGround);
    const int blockWidth = width / 10;
    // The band moves an eighth of the width per frame and wraps after 8 frames: width 320 at frame
    // 3 starts it at x = 120.
    const int bandX = (frame * width / 8) % width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t colour = skyColour;
            if (y >= height * 3 / 4) colour = ground;
            // Columns form cells two block widths wide, and a cell's white block covers its middle
            // half: at width 320, cell 0 is white for x 16-47.
            const int block = x / (2 * blockWidth);
            const int across = x % (2 * blockWidth);
            // block <= kind lights kind + 1 cells, one to four blocks, on rows from 4 below the
            // ground line to 4 above the bottom.
            if (y >= height * 3 / 4 + 4 && y < height - 4 && block <= kind && across >= blockWidth / 2 &&
                across < blockWidth * 3 / 2)
                colour = white;
            if (y < height * 3 / 4 && x >= bandX && x < bandX + width / 8) colour = bandColour;
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
        }
    return image;
}

// The kind of a picture name "preview0"-"preview3"; -1 for another name.
int PreviewKind(const std::string& picture) {
    // Only "preview" followed by exactly one digit from 0 to 3 qualifies; "preview4" or
    // "preview10" give -1.
    if (picture.size() != 8 || picture.compare(0, 7, "preview") != 0) return -1;
    const int kind = picture[7] - '0';
    return kind >= 0 && kind < kPreviewKinds ? kind : -1;
}

std::vector<int16_t> Tone(int pitch, double seconds) {
    const int count = static_cast<int>(seconds * kToneRate);
    std::vector<int16_t> s(static_cast<size_t>(std::max(count, 0)));
    // The envelope rises linearly from zero over the first 441 samples (0.02 s at 22050 Hz) and
    // falls over the last 441; the peak amplitude is 8000.
    const double fade = 0.02 * kToneRate;
    for (int i = 0; i < count; ++i) {
        const double envelope = std::min({1.0, i / fade, (count - i) / fade});
        s[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(8000 * envelope * std::sin(2 * kPi * pitch * i / kToneRate)));
    }
    return s;
}

}  // namespace

smkfile::Video DemoVideo(int width, int height, int frames, int32_t frameRate, const std::string& picture,
                         int tone, const Palette& base) {
    smkfile::Video v;
    v.width = width;
    v.height = height;
    // Read passes its milliseconds value here as the frame rate.
    v.frameRate = frameRate;
    const int kind = PreviewKind(picture);
    // Colours a picture does not use keep the base palette's, so that
    // text drawn beside the video keeps its colour.
    auto withBase = [&](smkfile::Image image, int first, int count) {
        for (int i = 0; i < 768; ++i)
            if (i < 3 * first || i >= 3 * (first + count))
                image.palette[static_cast<size_t>(i)] = static_cast<uint8_t>(base[static_cast<size_t>(i)] >> 2);
        return image;
    };
    for (int f = 0; f < frames; ++f)
        v.frames.push_back(kind >= 0 ? Preview(width, height, f, kind, base)
                           : picture == "bars" ? withBase(Bars(width, height, f), kFirstBar, kBars)
                                               : withBase(Rings(width, height, f), 1, kFirstRing + kRings - 1));
    if (tone > 0) {
        smkfile::Track t;
        // The tone lasts as long as the video: frames times FramePeriod, divided by 1e9 for the
        // seconds Tone takes.
        t.samples = Tone(tone, frames * static_cast<double>(smkfile::FramePeriod(frameRate)) / 1e9);
        t.rate = kToneRate;
        v.tracks.push_back(std::move(t));
    }
    return v;
}

bool VideoSet::Read(const std::filesystem::path& dataFolder, DirTree* tree, std::string* error) {
    std::string paletteText;
    Palette base{};
    // The palette is needed before any line, since each video is encoded here in Read; Write only
    // copies the stored bytes.
    if (!ReadTextFile(dataFolder / "graphics" / "palette.txt", &paletteText, error) ||
        !ParsePalette(paletteText, &base, error))
        return false;
    std::string text;
    if (!ReadTextFile(dataFolder / "videos.txt", &text, error)) return false;
    std::istringstream lines(text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        // A # anywhere cuts off the rest of the line, and lines left empty or holding only
        // whitespace are skipped.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream in(line);
        unsigned number = 0;
        std::string name, picture;
        int width = 0, height = 0, frames = 0, ms = 0, tone = 0;
        in >> std::hex >> number >> std::dec >> name >> width >> height >> frames >> ms >> picture >> tone;
        if (!in || number > 0xFFFF || frames < 1 || frames > 1000 || ms < 1 || ms > 10000 ||
            (picture != "rings" && picture != "bars" && PreviewKind(picture) < 0) || tone < 0 || tone > 10000) {
            *error = "videos.txt line " + std::to_string(n) +
                     ": number, name, width, height, frames, milliseconds, picture and tone expected";
            return false;
        }
        File f{static_cast<uint16_t>(number), {}};
        if (!smkfile::Write(DemoVideo(width, height, frames, ms, picture, tone, base), &f.bytes, error)) {
            *error = "videos.txt line " + std::to_string(n) + ": " + *error;
            return false;
        }
        tree->names[f.number] = name;
        files_.push_back(std::move(f));
    }
    return true;
}

bool VideoSet::Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const {
    // Files are written in videos.txt order, stopping at the first failure with error set.
    for (const File& f : files_)
        if (!tree.WriteFile(out, f.number, f.bytes, error)) return false;
    return true;
}

}  // namespace databuild
