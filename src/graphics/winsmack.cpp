// The video wrapper over the video kit.
#include "graphics/winsmack.h"

#include <algorithm>
#include <cstring>

#include "files/fileman.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/malloc.h"
#include "graphics/wrapper.h"
#include "hardware/miles.h"
#include "platform/machine.h"
#include "platform/smackkit.h"

namespace {

constexpr char kWhere[] = "C:graphics\\winsmack.cpp";
constexpr uint32_t kKitBufferSize = 320000;
constexpr uint32_t kSoundTracks = 0xFE000;   // the kit's seven sound tracks
constexpr uint32_t kServiceTicks = 2;        // the kit is serviced while the frame is younger
constexpr int kPaletteBytes = 768;
constexpr int kPaletteShift = 2;             // the kit's 6-bit components to the screen's 8

void FreeSideBuffer() {
    VideoPlayback& vp = g_VideoPlayback;
    SmackerFree(vp.sideBuffer);
    vp.sideBuffer = nullptr;
    vp.sideBytes = 0;
}

// The video's palette into the screen's, for the next presentation.
void TakePalette(Window& w, const SmkVideo& video) {
    if (video.PaletteChanged == 0) return;
    uint8_t*& palette = *w.paletteSlot;
    if (palette == nullptr) palette = new uint8_t[kPaletteBytes];
    if (palette == nullptr) return;
    for (int i = 0; i < kPaletteBytes; ++i) palette[i] = static_cast<uint8_t>(video.Palette[i] << kPaletteShift);
    *w.paletteChangedSlot = 1;
}

// A video that cannot be played: the kit's report, and the file's name
// when a file was opened.
[[noreturn]] void BadVideo(const Window& w, const char* what) {
    const uint16_t file = w.screen->videoFile;
    if (file == kNoFile) FatalMessage(kWhere, fatal_text::kSmackerFinished);
    FatalMessageAbout(kWhere, fatal_text::kSmackerFinished, DamagedFileLine(file, what));
}

// The current frame into `destination`, then on to the next one.
void DecodeFrame(Window& w, SmkVideo* video, uint8_t* destination, bool paged) {
    if (SMK_decompress(video, destination, video->Height, static_cast<uint32_t>(w.Pitch)) != 0)
        BadVideo(w, "a frame cannot be decoded");
    SMK_finish_frame(video);
    SMK_next_frame(video);
    if (paged) g_VideoPlayback.pageCopies = w.PageCount;
}

// A slow machine drops the video's sound: once per video the kit's summary
// tells whether frames came late.
void CheckSummary(SmkVideo* video) {
    VideoPlayback& vp = g_VideoPlayback;
    if (vp.summaryRead != 0) return;
    vp.summaryRead = 1;
    SmkSummary summary;
    SMK_summary(video, &summary);
    if (summary.FramesLate != 0) SMK_sound_off(video);
}

// One page receives the frame from the side buffer: every pixel of the
// window's width, row by row.
void CopyToPage(Window& w, SmkVideo* video, uint8_t* origin, int32_t rows) {
    const uint8_t* from = g_VideoPlayback.sideBuffer;
    for (int32_t row = 0; row < rows; ++row) {
        std::memcpy(origin + static_cast<intptr_t>(row) * w.Pitch, from + static_cast<intptr_t>(row) * w.Pitch,
                    static_cast<size_t>(w.Width));
        if (g_FrameTimer.Elapsed() < kServiceTicks) SMK_wait(video);
    }
}

// Waits, for at most the first ticks of the frame, for the next frame to
// fall due. A machine whose clock stands still does not hold it up.
void AwaitNextFrame(SmkVideo* video) {
    platform::Machine& m = platform::TheMachine();
    while (g_FrameTimer.Elapsed() < kServiceTicks && SMK_wait(video) != 0) {
        const uint32_t ticks = g_FrameTimer.tickCount;
        const platform::Nanos before = m.Now();
        m.Wait();
        if (m.PoweredOff() || (m.Now() == before && g_FrameTimer.tickCount == ticks)) break;
    }
}

}  // namespace

VideoPlayback g_VideoPlayback;

void VideoWait(void* video) { SMK_wait(static_cast<SmkVideo*>(video)); }

SmkVideo* Window::OpenVideo(uint16_t fileNumber, uint32_t flags, uint32_t extra) {
    g_SoundManager.MuteForVideo();
    SMK_set_memory_hooks(SmackerAlloc, SmackerFree);
    screenhooks::VideoIdle = VideoWait;
    const uint32_t tracks = g_Sound.digital != nullptr ? kSoundTracks : 0;
    SmkVideo* video = SMK_open(g_FileManager.PathOf(fileNumber), flags, kKitBufferSize, tracks, extra);
    screen->videoFile = fileNumber;
    screen->videoHandle = video;
    FreeSideBuffer();
    VideoPlayback& vp = g_VideoPlayback;
    if (screen->PageCount >= 2) {
        vp.sideBytes = static_cast<uint32_t>(screen->Pitch) * static_cast<uint32_t>(screen->Height);
        vp.sideBuffer = static_cast<uint8_t*>(SmackerAlloc(vp.sideBytes));
        if (vp.sideBuffer != nullptr) std::memset(vp.sideBuffer, 0, vp.sideBytes);
    }
    vp.pageCopies = 0;
    vp.summaryRead = 0;
    return video;
}

int32_t Window::NextVideoFrame(SmkVideo* video) { return ShowVideoFrame(video); }

int32_t Window::ShowVideoFrame(SmkVideo* video) {
    if (video == nullptr) BadVideo(*this, "it cannot be opened as a video");
    if (video->Width > static_cast<uint32_t>(std::max<int16_t>(Width, 0)) ||
        video->Height > static_cast<uint32_t>(std::max<int16_t>(Height, 0)))
        return 0;
    TakePalette(*this, *video);

    // The frame's place: centred vertically in the window.
    const int32_t h = static_cast<int32_t>(video->Height);
    uint8_t* origin = DrawBase + static_cast<intptr_t>(Top + (Height - h) / 2) * Pitch +
                      static_cast<intptr_t>(Left) * BytesPerPixel;
    VideoPlayback& vp = g_VideoPlayback;
    const bool paged = PageCount >= 2 && vp.sideBuffer != nullptr &&
                       static_cast<int64_t>(h) * Pitch <= static_cast<int64_t>(vp.sideBytes);
    uint8_t* destination = paged ? vp.sideBuffer : origin;

    if (video->FrameNum == 0) {
        DecodeFrame(*this, video, destination, paged);
    } else if (SMK_wait(video) == 0) {
        DecodeFrame(*this, video, destination, paged);
        CheckSummary(video);
    }
    if (paged && vp.pageCopies > 0) {
        --vp.pageCopies;
        CopyToPage(*this, video, origin, h);
    }
    AwaitNextFrame(video);
    return static_cast<int32_t>(video->FrameNum);
}

void Window::CloseVideo(SmkVideo* video) {
    FreeSideBuffer();
    g_VideoPlayback.pageCopies = 0;
    if (video == nullptr) return;
    screen->videoHandle = nullptr;
    screen->videoFile = kNoFile;
    SMK_close(video);
    g_SoundManager.UnmuteAfterVideo();
}
