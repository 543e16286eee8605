// Packed rows, IFF "PBM " pictures and screenshots.
//
// The packed-row code is shared by picture bodies, font glyphs and mouse
// characters: a row of w pixels is a run of packets, each a control byte c
// and its data:
//   0x00-0x7F  literal: the next c + 1 bytes are pixels
//   0x81-0xFF  repeat: the next byte, 1 - c times (c signed: 2 to 128)
//   0x80       skip: the next byte k leaves k + 1 pixels as they are
// Every reader here is given the end of its data and stops there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "files/filesave.h"

struct Window;

inline constexpr uint8_t kPackSkip = 0x80;
inline constexpr int kMaxPacket = 127;     // pixels of one packet as the packer writes them

// Unpacks one row into `row` (the address of column 0 of the row): the
// row's pixels lie at columns x to x + width - 1, of which only those from
// clipLeft to clipRight are written; `add` is added to every pixel of
// literal and repeat packets. Returns the address after the row's packets,
// or null when the data ends inside the row.
const uint8_t* UnpackRow(uint8_t* row, const uint8_t* data, const uint8_t* end, int32_t width, int32_t x,
                         int32_t clipLeft, int32_t clipRight, uint8_t add);
// The same at pixel row `row` of the window's coordinates.
const uint8_t* DrawPackedRow(Window& window, const uint8_t* data, const uint8_t* end, int32_t width, int32_t x,
                             int32_t row, int32_t clipLeft, int32_t clipRight);
// The address after one row's packets, or null when the data ends inside it.
const uint8_t* SkipPackedRow(const uint8_t* data, const uint8_t* end, int32_t width);

// Big-endian readers that advance the reading position.
uint16_t ReadBigEndian16(const uint8_t*& p);
uint32_t ReadBigEndian32(const uint8_t*& p);

// The data of an IFF chunk: the chunks of a "FORM" are visited in order up
// to the wanted one or "BODY" (which is always found); data that does not
// begin with "FORM" is taken as one chunk. Null when the chunk is not there
// or its header lies beyond the end. `length` receives the chunk's length,
// cut to the bytes that are there.
const uint8_t* FindFormChunk(const uint8_t* data, const uint8_t* end, const char* id, uint32_t* length);

// Draws the rows of a picture that fall inside the window. A picture
// without its header or body, or whose packed rows end before the rows
// to draw, ends the program naming the file (files/fileman.h).
void DrawIffPicture(Window& window, const uint8_t* data, uint32_t size);

// The screenshot file: header, palette and packed rows of a window.
class IffPicture {
public:
    static constexpr int kHeaderBytes = 824;    // up to the body's data
    static constexpr int kPaletteBytes = 768;

    // Packs the window's rows into the body.
    void PackBody(const Window& window);
    // One row of `width` pixels, appended to `out`.
    static void PackRow(const uint8_t* pixels, int32_t width, std::vector<uint8_t>& out);
    // The whole file: header, the palette (black without one) and the body,
    // with its pad byte when the body's length is odd.
    std::vector<uint8_t> FileBytes(const Window& window, const uint8_t* palette) const;

    std::vector<uint8_t> body;
};

// Writes the window as the next numbered screenshot; false (said on
// standard error) when the file could not be written.
WriteFault WriteScreenshotIff(const Window& window);
// The file name of the screenshot written or tried last.
std::string& LastScreenshotName();
// The number the next screenshot gets (00-99).
int32_t& ScreenshotCounter();
