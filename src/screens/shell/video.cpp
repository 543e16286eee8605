// Video sheets and the screen flow.
#include "screens/shell/video.h"

#include "H/codes.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/savegame.h"
#include "general/main.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "screens/reports/carevent.h"
#include "screens/shell/filesel.h"
#include "screens/shell/shell.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"

namespace {

// The end videos by game mode 0-3: after a lost campaign (a linked item
// damaged, the player killed, or the totals contest lost), after a won one,
// and when the campaign simply ends.
struct EndVideos {
    uint16_t lost;
    uint16_t won;
    uint16_t ended;
};
constexpr EndVideos kEndVideos[] = {
    {0xC812, 0xC817, 0xC814},
    {0xC827, 0xC822, 0xC823},
    {0xC810, 0xC80D, 0xC811},
    {0xC819, 0xC81B, 0xC81C},
};
constexpr int kEndVideoModes = 4;
constexpr int kModeNeedingEventTargets = 3;

// A video opened on first use; the next frame shown. Zero when the video
// has ended or cannot go on.
int32_t ShowNext(Window& window, uint16_t file, SmkVideo*& video) {
    if (video == nullptr) video = window.OpenVideo(file);
    return window.NextVideoFrame(video);
}

void SkipOnEscape(Sheet* sheet, int32_t) { VideoSheet::Skip(sheet, nullptr); }
}  // namespace

// --- The video sheet ------------------------------------------------------------------

Sheet* PlayVideoThen(uint16_t videoFile, SheetFactory next) {
    auto* sheet = new VideoSheet;
    sheet->x = sheet->y = 0;
    sheet->next = next;
    sheet->videoFile = videoFile;
    sheet->AddElement(forms::kAddDrawn, (new UiElement(0, 0, forms::kScreenWidth, forms::kScreenHeight))
                                            ->SetDraw(VideoSheet::ClearScreen));
    sheet->AddElement(forms::kAddInitialFocus | forms::kAddEveryPass,
                      (new UiElement(0, 0, forms::kScreenWidth, forms::kScreenHeight))
                          ->SetDraw(VideoSheet::PlayFrame)
                          ->SetDrawHighlighted(VideoSheet::PlayFrame)
                          ->SetPress(VideoSheet::Skip));
    // Esc skips the video as Enter and Space do.
    sheet->InitCommands(0);
    sheet->SetCommand(kCommandEscape, SkipOnEscape, 0);
    if (g_ScreenRecord != nullptr) g_ScreenRecord->mouseCharacter = video::kPointerHidden;
    return sheet;
}

int32_t VideoSheet::ClearScreen(Sheet* sheet, UiElement*) {
    if (sheet->window != nullptr) sheet->window->Clear(0);
    return 0;
}

int32_t VideoSheet::PlayFrame(Sheet* sheet, UiElement*) {
    auto* self = static_cast<VideoSheet*>(sheet);
    // The generator's state after a video follows the frames shown.
    g_Maths.Random();
    if (self->window == nullptr) return 0;
    if (ShowNext(*self->window, self->videoFile, self->video) == 0) self->SwitchRoot(self->next);
    return 0;
}

int32_t VideoSheet::Skip(Sheet* sheet, UiElement*) {
    auto* self = static_cast<VideoSheet*>(sheet);
    self->SwitchRoot(self->next);
    return 0;
}

VideoSheet::~VideoSheet() {
    Window* w = window != nullptr ? window : static_cast<Window*>(g_ScreenRecord);
    if (w != nullptr) w->CloseVideo(video);
    video = nullptr;
    // A video before a flight leaves the pointer hidden for the flight.
    const bool toFlight = next != nullptr && next == g_FlightSheet;
    if (g_ScreenRecord != nullptr && !toFlight) g_ScreenRecord->mouseCharacter = video::kPointerShown;
}

// --- The video frame ------------------------------------------------------------------

Sheet* NewVideoFrame(Window* parent, VirtualPoint position, VirtualPoint size, uint16_t videoFile) {
    auto* frame = new VideoFrame;
    {
        Window area;
        area.InitRect(*parent, {position.x, size.x, position.y, size.y}, 1);
        frame->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    frame->video = nullptr;
    frame->window = &frame->own;
    frame->videoFile = videoFile;
    frame->Sheet::OnParentClosed = static_cast<SheetRoutine>(&VideoFrame::OnParentClosed);
    frame->AddElement(forms::kAddEveryPass, (new UiElement(0, 0, 0, 0))
                                                ->SetDraw(VideoFrame::PlayFrame)
                                                ->SetDrawHighlighted(VideoFrame::PlayFrame));
    return frame;
}

int32_t VideoFrame::PlayFrame(Sheet* sheet, UiElement*) {
    auto* self = static_cast<VideoFrame*>(sheet);
    if (ShowNext(self->own, self->videoFile, self->video) == 0) self->Close(0);
    return 0;
}

void VideoFrame::OnParentClosed(Sheet*) { Close(0); }

VideoFrame::~VideoFrame() {
    own.CloseVideo(video);
    video = nullptr;
    window = nullptr;  // its own window closes with the frame
}

// --- The screen flow ------------------------------------------------------------------

Sheet* FirstScreen() { return PlayVideoThen(video::kOpeningVideo, NewFirstTitleSheet); }

namespace {
// One behaviour for the four campaigns. Until the flight sheet exists the
// first mission's video leads to the shell, whose start waits for it.
Sheet* ContinueCampaign() {
    const MissionEntry* mission = g_Career.live.CurrentMission();
    const uint16_t v = mission != nullptr ? mission->video : video::kNoMissionVideo;
    if (v == video::kNoMissionVideo) return NewShellSheet();
    if (g_Career.live.CampaignCounter() != 0) return PlayVideoThen(v, NewShellSheet);
    PrepareMission();
    return PlayVideoThen(v, g_FlightSheet != nullptr ? g_FlightSheet : NewShellSheet);
}
}  // namespace

Sheet* ContinueCampaignMode0() { return ContinueCampaign(); }
Sheet* ContinueCampaignMode1() { return ContinueCampaign(); }
Sheet* ContinueCampaignMode2() { return ContinueCampaign(); }
Sheet* ContinueCampaignMode3() { return ContinueCampaign(); }

// The news steps: a video and the shell, or the career event sheet.
Sheet* CampaignNewsMode1() {
    const CareerRecord& c = g_Career.live;
    if (TestResultFlag(c, ResultFlag::SecondRankReached)) return PlayVideoThen(video::kSecondRankVideo, NewShellSheet);
    if (TestResultFlag(c, ResultFlag::ThirdRankReached)) return PlayVideoThen(video::kThirdRankVideo, NewShellSheet);
    return NewCareerEventSheet();
}

Sheet* CampaignNewsMode2() {
    CareerRecord& c = g_Career.live;
    if (TestResultFlag(c, ResultFlag::AprilMissionHigh)) return PlayVideoThen(video::kAprilHighVideo, NewShellSheet);
    if (TestResultFlag(c, ResultFlag::AprilMissionLow)) return PlayVideoThen(video::kAprilLowVideo, NewShellSheet);
    if (TestResultFlag(c, ResultFlag::MissionBest)) {
        const bool first = c.FlightPlan().AircraftType() == 0;
        return PlayVideoThen(first ? video::kBestFirstTypeVideo : video::kBestOtherTypeVideo, NewShellSheet);
    }
    return NewCareerEventSheet();
}

Sheet* CampaignNewsMode3() { return NewCareerEventSheet(); }

uint16_t EndVideoOfResult(int mode) {
    if (mode < 0 || mode >= kEndVideoModes) return 0;
    const CareerRecord& career = g_Career.live;
    const bool lost = TestResultFlag(career, ResultFlag::LinkedItemDamaged) ||
                      TestResultFlag(career, ResultFlag::PlayerKilled) ||
                      TestResultFlag(career, ResultFlag::TotalsContestB);
    const EndVideos& v = kEndVideos[mode];
    if (lost) return v.lost;
    if (mode == kModeNeedingEventTargets && !TestResultFlag(career, ResultFlag::EventTargetsMet)) return v.lost;
    return v.won;
}

uint16_t EndVideoOfMode(int mode) {
    if (mode < 1 || mode >= kEndVideoModes) return kEndVideos[0].ended;
    return kEndVideos[mode].ended;
}

Sheet* EndVideoByResult() {
    const uint16_t v = EndVideoOfResult(g_GameMode);
    // Outside the campaigns there is no end video: the title follows at
    // once, so the game still ends through the title and saves its settings.
    if (v == 0) return NewTitleSheet();
    return PlayVideoThen(v, NewTitleSheet);
}

Sheet* StartCareerMission() {
    CareerRecord& career = g_Career.live;
    SetCareerInPlay(true);   // a new career: no save holds it yet
    FreeCareerPilotName(career);
    if (g_TextManager != nullptr) {
        uint16_t page = kPilotNamePage;
        const TextRef name = g_TextManager->MakePermanent(&page, g_TextManager->StringText(career.PlayerName()));
        career.SetU16(career::kPilotNameText, name);
        career.Roster(career.PlayerSlot()).SetName(name);
    }
    PrepareMission();
    const MissionEntry* mission = career.CurrentMission();
    const uint16_t v = mission != nullptr ? mission->video : video::kNoMissionVideo;
    // Until the flight sheet exists the career waits in the shell.
    return PlayVideoThen(v, g_FlightSheet != nullptr ? g_FlightSheet : NewShellSheet);
}

Sheet* EndVideoByMode() { return PlayVideoThen(EndVideoOfMode(g_GameMode), NewTitleSheet); }
