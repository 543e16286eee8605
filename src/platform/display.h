// The host side of the display: the RGB image the video card scans out, the
// backends that show it (headless: none, the card keeps the last image; sdl:
// a window) and a PNG writer for a person to look at an image (and a
// reader, to compare one with an image drawn).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hostmem.h"

// The image's pixels are copied, compared and freed by the machine's own
// optimised build of their vector, not one made again in each program that
// copies an image: the test programs beside the game are built without
// optimisation, and a copy there moved a frame a byte at a time.
extern template class std::vector<uint8_t, platform::HostAllocator<uint8_t>>;

namespace platform {

struct Image {
    int width = 0;
    int height = 0;
    HostVector<uint8_t> rgb;  // width x height pixels, red, green, blue

    void Resize(int w, int h);
    uint8_t* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    uint32_t Rgb(int x, int y) const;  // 0xRRGGBB
    // FNV-1a over the size and the pixels, for tests that compare images.
    uint32_t Checksum() const;
    bool operator==(const Image&) const;
};

// A host display shown the card's images.
class Display {
public:
    virtual ~Display() = default;
    virtual void Show(const Image& image) = 0;
};

// Writes the image as an 8-bit RGB PNG; false (after a line on standard
// error) when the file cannot be written.
bool WritePng(const Image& image, const std::string& path);
// Reads a PNG as 8-bit RGB; false (the image empty) when it cannot be read.
bool ReadPng(const std::string& path, Image* image);

}  // namespace platform
