// The video wrapper: plays a numbered Smacker file into a window of the
// screen record through the video kit. Frames are decoded one per call,
// centred vertically in the window; on a screen of two or more pages they
// are decoded into a side buffer and copied into each page in turn. While a
// video plays, the digital sound driver is reinstalled for the video's
// sound. The operations are Window's (graphics/wrapper.h).
#pragma once
#include <cstdint>

// The wrapper's state beside the video handle (one video plays at a time).
struct VideoPlayback {
    uint8_t* sideBuffer = nullptr;   // Pitch x Height bytes with two or more pages
    uint32_t sideBytes = 0;
    int32_t pageCopies = 0;          // pages still to receive the current frame
    uint8_t summaryRead = 0;         // the kit's summary was checked for this video
};

extern VideoPlayback g_VideoPlayback;

// The screen's idle step while a video plays: asks the kit whether the next
// frame is due, which keeps the video serviced.
void VideoWait(void* video);
