// The video kit: the stand-in for the video library the programs play their
// Smacker files with. A video is opened by its DOS path; the kit then keeps
// the current frame decoded, says when the next one is due (timed on the
// machine's clock from the moment the first frame is finished), copies the
// current frame's pixels into the caller's buffer and steps on, wrapping
// to the first frame after the last. One sound track of the video plays
// through the sound kit's digital driver, on a sample handle of its own.
//
// Opening checks the whole file (every frame and the sound are decoded
// once), so a corrupt or truncated file gives no handle rather than a
// failure halfway through the video.
#pragma once
#include <cstdint>

struct SmkPlayer;  // the kit's own state

// An open video. The programs read these fields; only the kit writes them.
struct SmkVideo {
    uint32_t Width;
    uint32_t Height;
    uint32_t Frames;          // frames in the file
    uint32_t FrameNum;        // the current frame, 0 first; 0 again after the last
    uint32_t PaletteChanged;  // the current frame brings a new palette
    uint8_t Palette[768];     // red, green, blue per colour, 6-bit components
    SmkPlayer* player;
};

// What the kit measured of a video so far.
struct SmkSummary {
    uint32_t FramesShown;     // frames finished since the video opened
    uint32_t FramePeriod;     // microseconds a frame
    uint32_t PlayTime;        // milliseconds since the current pass began
    uint32_t SoundTrack;      // the track playing (0-6), 0xFFFFFFFF none
    uint32_t FramesLate;      // frames finished when the following one was already due
    uint32_t SoundOn;         // 1 while the sound plays or waits for the first frame
};

// Sound track selection: track t (0-6) is bit 13 + t of the open's mask.
inline constexpr uint32_t kSmkFirstTrackBit = 0x2000;
inline constexpr uint32_t kSmkAllTracks = 0xFE000;

using SmkAllocHook = void* (*)(uint32_t bytes);
using SmkFreeHook = void (*)(void* block);

// The kit's own memory (handles, the file, the decoded sound) comes from
// these; without them from the host's heap, and a refusal fails the open.
void SMK_set_memory_hooks(SmkAllocHook alloc, SmkFreeHook free);
// Opens a video: `flags` are reserved (none is defined), `bufferSize` is
// the read buffer, `trackMask` the sound tracks that may play (the lowest
// present one does), `extra` is reserved. Null on failure (SMK_last_error).
SmkVideo* SMK_open(const char* dosPath, uint32_t flags, uint32_t bufferSize, uint32_t trackMask, uint32_t extra);
// The same open of a file already in memory (the kit keeps its own copy).
SmkVideo* SMK_open_image(const void* image, uint32_t size, uint32_t bufferSize, uint32_t trackMask);
const char* SMK_last_error();
// Non-zero while the current frame is not yet due; zero once it is (and
// always before the first frame).
int32_t SMK_wait(SmkVideo* video);
// Writes the current frame into a buffer of `height` rows `pitch` bytes
// apart (at most the video's height and width). Non-zero when the frame
// could not be decoded.
int32_t SMK_decompress(SmkVideo* video, uint8_t* buffer, uint32_t height, uint32_t pitch);
// The current frame has been shown: the first one starts the clock and the
// sound.
void SMK_finish_frame(SmkVideo* video);
// Steps to the next frame (after the last, back to the first).
void SMK_next_frame(SmkVideo* video);
void SMK_summary(SmkVideo* video, SmkSummary* summary);
void SMK_sound_off(SmkVideo* video);
void SMK_close(SmkVideo* video);
