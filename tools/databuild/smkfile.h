// The writer of Smacker video files: a few 8-bit palette images and up to
// seven sound tracks become a file that the programs' video kit (and any
// other Smacker decoder) plays.
//
// The file, little-endian throughout:
//   header (104 bytes): "SMK2", width, height, frame count, frame rate (> 0
//     milliseconds a frame, < 0 units of 10 microseconds, 0: 10 frames a
//     second), flags (0), the largest sound chunk of each of the 7 tracks,
//     the size of the tree data, the table sizes of the 4 trees (mono
//     bitmaps, mono colours, full blocks, block types), each track's rate
//     (bits 0-23) and format byte (40h present, 20h 16-bit, 10h stereo,
//     80h packed: never written here), a reserved word;
//   the frame sizes (32 bits each; bit 0 marks a key frame, the size is a
//     multiple of 4), the frame kinds (a byte each: bit 0 the frame brings a
//     palette, bit 1 + t it brings sound of track t);
//   the tree data: a bit stream (first bit in the lowest bit of a byte) of
//     the four code trees, each: a presence bit; then the low-byte and the
//     high-byte trees (a presence bit, the tree as 1 node / 0 leaf + 8 bits,
//     a closing 0 bit), three 16-bit escape values, the big tree (1 node / 0
//     leaf + low-byte code + high-byte code), a closing 0 bit;
//   the frames: a palette record (a byte: its length / 4, then entries:
//     80h + n - 1 keeps n colours, 40h + n - 1 and a colour number copies n
//     colours of the previous palette from there, anything else is a new
//     colour of three 6-bit components), one chunk per sound track (a 32-bit
//     length counting itself, then raw samples), the block stream.
//
// The block stream codes the image in 4 x 4 blocks, row by row: a block-type
// code (bits 0-1 the type, bits 2-7 the run index, bits 8-15 a fill colour)
// stands for a run of blocks. Written here: fill blocks (type 3, one colour)
// and full blocks (type 1: per row two pixel-pair codes, pixels 2-3, then
// 0-1). Mono blocks (type 0) and skipped blocks (type 2) are not written.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace smkfile {

inline constexpr int kTracks = 7;
inline constexpr int kHeaderBytes = 104;

// One frame: palette indexes row by row and the palette in 6-bit components
// (0-63), red, green, blue per colour.
struct Image {
    std::vector<uint8_t> pixels;
    std::array<uint8_t, 768> palette{};
};

// A sound track: samples interleaved when stereo, written with `bits` bits
// (8-bit samples are the upper byte of each, made unsigned).
struct Track {
    int number = 0;     // 0-6
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    std::vector<int16_t> samples;
};

struct Video {
    int width = 0;      // a multiple of 4
    int height = 0;     // a multiple of 4
    int32_t frameRate = 100;
    std::vector<Image> frames;
    std::vector<Track> tracks;
};

// The length of one frame in nanoseconds, from the header's frame rate.
int64_t FramePeriod(int32_t frameRate);

// The file; false (and why) when the video cannot be written.
bool Write(const Video& video, std::string* bytes, std::string* error);

}  // namespace smkfile
