// Image maps of the demo data set.
#include "databuild/imagemap.h"

#include <png.h>

#include <sstream>

namespace databuild {
namespace {

// The largest log2 a side may have; 15 gives 32768, and it still fits in the four bits each side
// gets in the size byte.
constexpr int kLargestLog2 = 15;
// The highest map number, so with kImageMapFiles the files run from 0x9701 to 0x97FF.
constexpr int kLastMap = 255;

// Gives the exact log2 of a power-of-two side from 1 to 32768, and -1 for anything else: 256 gives
// 8, while 0, 300 and 65536 give -1.
int Log2(int side) {
    for (int k = 0; k <= kLargestLog2; ++k)
        if (side == 1 << k) return k;
    return -1;
}

// A raw map (heights, or colour indexes chosen by hand): the grey value of
// each pixel is its byte, no palette.
bool ReadRaw(const std::filesystem::path& path, int* width, int* height, std::vector<uint8_t>* pixels,
                 std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
        *error = "cannot read the picture " + path.string() + ": " + image.message;
        return false;
    }
    // Asking for PNG_FORMAT_GRAY makes libpng's simplified reader turn any colour type into one
    // byte per pixel.
    image.format = PNG_FORMAT_GRAY;
    pixels->resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means the rows lie back to back, width bytes each, which is the layout of
    // the buffer sized by PNG_IMAGE_SIZE.
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        *error = "cannot read the picture " + path.string() + ": " + image.message;
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

}  // namespace

bool ImageMapFile(int width, int height, const std::vector<uint8_t>& pixels, Bytes* out, std::string* error) {
    int logWidth = Log2(width);
    int logHeight = Log2(height);
    if (logWidth < 0 || logHeight < 0) {
        *error = "image-map sides are powers of two up to 32768, not " + std::to_string(width) + " x " +
                 std::to_string(height);
        return false;
    }
    // The product is taken in size_t so that 32768 x 32768 does not overflow int.
    if (pixels.size() != static_cast<size_t>(width) * height) {
        *error = "the pixels do not fill the image map";
        return false;
    }
    out->clear();
    // For 64 x 32 the size byte is 6 << 4 | 5 = 0x65; both logs are at most 15, so neither spills
    // out of its nibble.
    out->push_back(static_cast<uint8_t>(logWidth << 4 | logHeight));
    out->insert(out->end(), pixels.begin(), pixels.end());
    return true;
}

// maps.txt: "map <number> <image> [raw]" a line; '#' starts a comment.
bool ImageMapSet::Read(const std::filesystem::path& dataFolder, const DirTree& tree, const Palette& palette,
                       std::string* error) {
    std::filesystem::path folder = dataFolder / "maps";
    std::string text;
    if (!ReadTextFile(folder / "maps.txt", &text, error)) return false;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        // Everything from the first '#' on is dropped, and a line left with no word is skipped
        // below.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string what, image;
        int number = 0;
        if (!(words >> what)) continue;
        auto fail = [&](const std::string& why) {
            *error = "maps.txt line " + std::to_string(n) + ": " + why;
            return false;
        };
        if (what != "map" || !(words >> number >> image)) return fail("map <number> <image> [raw]");
        std::string form;
        // The optional fourth word picks the reader: with no word the picture is matched to the
        // palette, and "raw" takes the grey bytes as they are; any other word is an error.
        words >> form;
        if (!form.empty() && form != "raw") return fail("map <number> <image> [raw]");
        if (number < 1 || number > kLastMap) return fail("image maps are 1-255");
        // Map 3 becomes file 0x9703, and that number must already have a name in the tree.
        auto file = static_cast<uint16_t>(kImageMapFiles + number);
        if (!tree.names.count(file)) return fail("image map " + std::to_string(number) + " has no name in files.txt");
        int w = 0, h = 0;
        std::vector<uint8_t> pixels;
        File f{file, {}};
        // Pictures that are not raw use kTransparentTexel, so see-through pixels become 254 and no
        // opaque pixel does.
        const bool read = form == "raw" ? ReadRaw(folder / image, &w, &h, &pixels, error)
                                            : ReadPicture(folder / image, palette, &w, &h, &pixels, error, kTransparentTexel);
        // The reader's message gets the maps.txt line number put in front. A number given twice is
        // not checked here, so each line adds its own entry.
        if (!read || !ImageMapFile(w, h, pixels, &f.bytes, error))
            return fail(*error);
        files_.push_back(std::move(f));
    }
    return true;
}

// Writes the maps through the tree in maps.txt order, as strings of their bytes, and stops at the
// first failure.
bool ImageMapSet::Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const {
    for (const File& f : files_)
        if (!tree.WriteFile(out, f.number, std::string(f.bytes.begin(), f.bytes.end()), error)) return false;
    return true;
}

}  // namespace databuild
