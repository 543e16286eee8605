// Video sheets and the screen flow between screens. A video sheet fills the
// screen, plays one numbered video and then switches the root to the
// factory it was given; a press skips the rest. A video frame plays a video
// in a rectangle of its parent and closes itself at the end. The flow
// factories choose, by game mode and career flags, which video plays and
// which screen follows.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"

struct SmkVideo;

namespace video {
inline constexpr uint16_t kOpeningVideo = 0xC801;
// A mission with this video goes to the shell without one.
inline constexpr uint16_t kNoMissionVideo = 0xC802;
// The news videos.
inline constexpr uint16_t kSecondRankVideo = 0xC824;
inline constexpr uint16_t kThirdRankVideo = 0xC825;
inline constexpr uint16_t kAprilHighVideo = 0xC80C;
inline constexpr uint16_t kAprilLowVideo = 0xC80D;
inline constexpr uint16_t kBestFirstTypeVideo = 0xC80E;
inline constexpr uint16_t kBestOtherTypeVideo = 0xC80F;
using ::kPointerHidden;
using ::kPointerShown;
}  // namespace video

class VideoSheet : public Sheet {
public:
    ~VideoSheet() override;

    static int32_t ClearScreen(Sheet* sheet, UiElement* element);
    static int32_t PlayFrame(Sheet* sheet, UiElement* element);
    static int32_t Skip(Sheet* sheet, UiElement* element);

    uint16_t videoFile = 0;
    SmkVideo* video = nullptr;
    SheetFactory next = nullptr;
};

class VideoFrame : public Sheet {
public:
    ~VideoFrame() override;

    static int32_t PlayFrame(Sheet* sheet, UiElement* element);
    void OnParentClosed(Sheet* closing);

    uint16_t videoFile = 0;
    SmkVideo* video = nullptr;
    Window own;
};

Sheet* PlayVideoThen(uint16_t videoFile, SheetFactory next);
Sheet* NewVideoFrame(Window* parent, VirtualPoint position, VirtualPoint size, uint16_t videoFile);

// The screen-flow factories.
Sheet* FirstScreen();
// Into the campaign's current mission: its video, then the shell; the
// campaign's first mission is prepared and flown after its video.
Sheet* ContinueCampaignMode0();
Sheet* ContinueCampaignMode1();
Sheet* ContinueCampaignMode2();
Sheet* ContinueCampaignMode3();
// The news after a report: a video of the campaign's news, then the
// shell, or else the career event sheet.
Sheet* CampaignNewsMode1();
Sheet* CampaignNewsMode2();
Sheet* CampaignNewsMode3();
Sheet* EndVideoByResult();
// The first mission of a new career: the pilot's name registered as a
// text, the mission prepared, its video, then the flight.
Sheet* StartCareerMission();
Sheet* EndVideoByMode();

// The end video of a game mode: chosen by the career's result flags
// (EndVideoByResult) or by the mode alone (EndVideoByMode); 0 for none.
uint16_t EndVideoOfResult(int mode);
uint16_t EndVideoOfMode(int mode);
