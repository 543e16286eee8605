// Images, the PNG writer and reader.
#include "platform/display.h"

#include <png.h>

#include <cstdio>

// Explicit instantiation of the pixel vector, which pairs with the header's extern template
// declaration, so this file holds the one compiled copy of its code.
template class std::vector<uint8_t, platform::HostAllocator<uint8_t>>;

namespace platform {

bool Image::operator==(const Image&) const = default;

// Every old pixel is discarded: the image comes out all black at the new size.
void Image::Resize(int w, int h) {
    width = w;
    height = h;
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
}

// Packs the three bytes at (x, y) as 0xRRGGBB: bytes 0x12, 0x34 and 0x56 give 0x123456. Both x and
// y must lie inside the image.
uint32_t Image::Rgb(int x, int y) const {
    const uint8_t* p = At(x, y);
    return (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
}

// 32-bit FNV-1a over the width, then the height, each fed as four bytes with the lowest first,
// then every pixel byte. Two images with the same bytes but a different shape therefore get
// different sums.
uint32_t Image::Checksum() const {
    uint32_t h = 2166136261u;
    auto add = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
    for (int v : {width, height})
        for (int i = 0; i < 4; ++i) add(static_cast<uint8_t>(v >> (8 * i)));
    for (uint8_t b : rgb) add(b);
    return h;
}

bool WritePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) {
        std::fprintf(stderr, "machine: no image to write to %s\n", path.c_str());
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "machine: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    // libpng reports an error with a longjmp back to this setjmp. setjmp then returns non-zero,
    // control lands in the else branch, and ok becomes false.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                     static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y)
            png_write_row(png, const_cast<png_bytep>(image.At(0, y)));
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    // Runs on success and on failure alike, including when creating the structs failed and they
    // are still null.
    png_destroy_write_struct(&png, &info);
    // A failed close can mean buffered data never reached the file, so it also counts as a failed
    // write.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "machine: cannot write %s\n", path.c_str());
    return ok;
}

bool ReadPng(const std::string& path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    // The simplified API converts any PNG to 8-bit RGB. A buffer of width x height x 3 bytes
    // matches the row stride of 0 passed below, which libpng reads as rows packed with no gap.
    image->Resize(static_cast<int>(png.width), static_cast<int>(png.height));
    if (png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) return true;
    // A decode that fails partway leaves an empty image, not half a picture.
    image->Resize(0, 0);
    return false;
}

}  // namespace platform
