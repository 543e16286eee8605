// The sound options frame.
#include "screens/options/soundopt.h"

#include "H/codes.h"
#include "H/settings.h"
#include "graphics/wrapper.h"
#include "hardware/miles.h"
#include "screens/styles.h"
#include "text/textref.h"

namespace {
using styles::kTitleFont;
// The title's print style, given to PrintSimple along with the rectangle of the title element.
constexpr uint16_t kTitleStyle = 0x8050;
constexpr uint16_t kSilentFont = 0x6607;
constexpr uint16_t kSilentStyle = 0x8050;
constexpr uint8_t kSilentColour = 15;   // on the dark track
constexpr int16_t kThumbCentre = 280;
// Passed to SetVolumes in the slots this code does not set.
constexpr int32_t kUnchanged = -1;
// The last argument of SetVolumes: the close and the test sounds pass this one, while the opening
// passes kNoTuneLoading.
constexpr int32_t kTunesAllowed = 0;
constexpr int32_t kNoTuneLoading = 1;
// The engine test's level is the digital level times the engine value, shifted down by this; with
// digital 127 and engine 64 that is 8128 >> 7 = 63.
constexpr int32_t kVolumeShift = 7;

// Where one slider stands and how it draws; kSliders holds one of these per slider.
struct SliderPlace {
    int16_t x, y, length;
    ElementHandler draw, highlighted;
    uint16_t name;   // printed at the left of the slider
};
// Rows in SoundSlider order: row i places sliders[i], which is bound to volumes[i]. The engine row
// starts 800 further right and is 800 shorter, so all four end at 13880.
const SliderPlace kSliders[kSoundSliders] = {
    {5280, 3240, 8600, SoundOptionsFrame::DrawDigitalSlider, SoundOptionsFrame::DrawDigitalSliderHighlighted, 0x1A38},
    {6080, 5240, 7800, SoundOptionsFrame::DrawEngineSlider, SoundOptionsFrame::DrawEngineSliderHighlighted, 0x1A39},
    {5280, 8440, 8600, SoundOptionsFrame::DrawVideoSlider, SoundOptionsFrame::DrawVideoSliderHighlighted, 0x1A3A},
    {5280, 12440, 8600, SoundOptionsFrame::DrawMusicSlider, SoundOptionsFrame::DrawMusicSliderHighlighted, 0x1A3B},
};
// The sliders' names: white on the frame's grey, in the margin at the left.
constexpr int16_t kNameX = 560;
// Used both as the name box's height and, halved, to centre the box on the bar.
constexpr int16_t kNameHeight = 800;
constexpr uint16_t kNameFont = 0x6602;
constexpr uint8_t kNameColour = 15;
constexpr uint16_t kNameStyle = 0x8040;   // one line, centred down the box

// Valid only for sheets made by NewSoundOptionsFrame, which is where these handlers are installed.
SoundOptionsFrame* Frame(Sheet* sheet) { return static_cast<SoundOptionsFrame*>(sheet); }

// The live record's four volumes, in slider order.
int16_t* LiveVolume(SoundSlider slider) {
    // The video slider reads and writes effectsLevel; any index of kSoundSliders or above is out
    // of range.
    int16_t* fields[kSoundSliders] = {&g_Settings.digitalVolume, &g_Settings.engineVolume,
                                      &g_Settings.effectsLevel, &g_Settings.musicVolume};
    return fields[slider];
}

void StopAndEmpty() {
    g_SoundManager.StopAllSamples();
    g_SoundManager.UnloadTunes(kKeepNoTune);
    g_SoundManager.UnloadSamples();
}

// SetVolumes takes digital, music, engine, video, which is not slider order, so the values are
// picked from v by name. The sound is emptied before the volumes are set and the frame closes.
int32_t CloseWith(Sheet* sheet, const int32_t (&v)[kSoundSliders]) {
    StopAndEmpty();
    g_SoundManager.SetVolumes(v[kDigitalSlider], v[kMusicSlider], v[kEngineSlider], v[kVideoSlider], kTunesAllowed);
    sheet->Close(kRedrawParent);
    return 0;
}

void Stop(std::initializer_list<int32_t> samples) {
    for (int32_t s : samples) g_SoundManager.StopSample(s, nullptr);
}
}  // namespace

// window points at the member own, so it is cleared here; the sliders' rows are then freed from
// last to first.
SoundOptionsFrame::~SoundOptionsFrame() {
    window = nullptr;
    for (int i = kSoundSliders - 1; i >= 0; --i) sliders[i].FreeRows();
}

int32_t SoundOptionsFrame::DrawTitle(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    // Font and colour are set even when there is no text manager, and then nothing is printed.
    w->SetFont(kTitleFont, nullptr, nullptr, nullptr);
    w->SetColour(0);
    if (g_TextManager == nullptr) return 0;
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(soundopt::kTitleText, end, *w, {e->x, e->y}, {e->w, e->h}, kTitleStyle);
    return 0;
}

// Each case first stops the test samples that could still be sounding, so only the new test is
// heard; the music slider instead sets only the music volume and plays the test tune.
void SoundOptionsFrame::PlayTest(SoundSlider slider, int32_t value) {
    using namespace soundopt;
    switch (slider) {
    case kDigitalSlider:
        Stop({kVideoSample, kEngineSample, kDigitalSample});
        g_SoundManager.PlaySampleOnce(kDigitalSample, nullptr, value, 0, 0);
        break;
    case kEngineSlider: {
        Stop({kVideoSample, kEngineSample});
        // The engine is heard through the digital master.
        const int32_t level = (volumes[kDigitalSlider].current * value) >> kVolumeShift;
        if (level != 0) g_SoundManager.PlaySampleOnce(kEngineSample, nullptr, level, 0, 0);
        break;
    }
    case kVideoSlider:
        Stop({kEngineSample, kVideoSample});
        // The video test is skipped at 0, while the digital test plays even at 0.
        if (value != 0) g_SoundManager.PlaySampleOnce(kVideoSample, nullptr, value, 0, 0);
        break;
    default:
        g_SoundManager.SetVolumes(kUnchanged, value, kUnchanged, kUnchanged, kTunesAllowed);
        g_SoundManager.PlayTune(kTestTune, kFull, kTuneFade);
        break;
    }
}

// The parts of a slider's bar, told apart by their step: the thumb shows
// the value and plays the test sound when it moved on its own, the forward
// page area says when the value is 0.
int32_t SoundOptionsFrame::DrawPart(UiElement* e, SoundSlider slider, bool highlighted) {
    // The draw handlers are given only to the slider's parts, which are ScrollParts.
    auto* part = static_cast<ScrollPart*>(e);
    ScrollList* list = part->list;
    // The thumb and the page areas lie on the dark track: their focus is a
    // light frame. The arrows are light squares and keep the dark one.
    const bool onTrack = part->step == 0 || part->step == list->pageStep || part->step == -list->pageStep;
    if (part->step == 0) {
        // list->data is &volumes[slider].current, set by Build, so the selection reaches the
        // frame's values only when the thumb is drawn.
        auto* value = static_cast<int32_t*>(list->data);
        *value = list->selected;
        // The thumb's old glyph goes first: the two glyphs differ in shape.
        RestoreBackground(this, e);
        window->DrawMouseChar(e->x + kThumbCentre, e->y + kThumbCentre,
                              highlighted ? soundopt::kHighlightedThumb : soundopt::kNormalThumb);
        if (RedrawState() == 0) PlayTest(slider, *value);
    } else if (part->step == list->pageStep) {
        RestoreBackground(this, e);
        if (list->selected == 0 && g_TextManager != nullptr) {
            window->SetColour(kSilentColour);
            window->SetFont(kSilentFont, nullptr, nullptr, nullptr);
            VirtualPoint end{0, 0};
            g_TextManager->Print(end, *window, {e->x, e->y}, {e->w, e->h}, kSilentStyle,
                                 g_TextManager->Snip0(soundopt::kSilentText));
        }
    } else if (highlighted && !onTrack) {
        // Highlighted arrows are drawn with the ramp instead of a ring.
        HighlightRamp16(this, e);
    } else {
        RestoreBackground(this, e);
    }
    // Drawn after the part's contents so that the ring lies on top of them.
    if (highlighted && onTrack) DrawFocusRing(this, e);
    return 0;
}

// Each pair fixes the slider index that DrawPart receives.
int32_t SoundOptionsFrame::DrawDigitalSlider(Sheet* s, UiElement* e) { return Frame(s)->DrawPart(e, kDigitalSlider, false); }
int32_t SoundOptionsFrame::DrawDigitalSliderHighlighted(Sheet* s, UiElement* e) { return Frame(s)->DrawPart(e, kDigitalSlider, true); }
int32_t SoundOptionsFrame::DrawEngineSlider(Sheet* s, UiElement* e) { return Frame(s)->DrawPart(e, kEngineSlider, false); }
int32_t SoundOptionsFrame::DrawEngineSliderHighlighted(Sheet* s, UiElement* e) { return Frame(s)->DrawPart(e, kEngineSlider, true); }
int32_t SoundOptionsFrame::DrawVideoSlider(Sheet* s, UiElement* e) { return Frame(s)->DrawPart(e, kVideoSlider, false); }
int32_t SoundOptionsFrame::DrawVideoSliderHighlighted(Sheet* s, UiElement* e) { return Frame(s)->DrawPart(e, kVideoSlider, true); }
int32_t SoundOptionsFrame::DrawMusicSlider(Sheet* s, UiElement* e) { return Frame(s)->DrawPart(e, kMusicSlider, false); }
int32_t SoundOptionsFrame::DrawMusicSliderHighlighted(Sheet* s, UiElement* e) { return Frame(s)->DrawPart(e, kMusicSlider, true); }

// The slider values (0 to 127) are narrowed into the live record, which is then read back in
// slider order for CloseWith.
int32_t SoundOptionsFrame::Ok(Sheet* sheet, UiElement*) {
    SoundOptionsFrame* f = Frame(sheet);
    for (int i = 0; i < kSoundSliders; ++i)
        *LiveVolume(static_cast<SoundSlider>(i)) = static_cast<int16_t>(f->volumes[i].current);
    const int32_t live[kSoundSliders] = {g_Settings.digitalVolume, g_Settings.engineVolume, g_Settings.effectsLevel,
                                         g_Settings.musicVolume};
    return CloseWith(sheet, live);
}

// The live record was never written: only the sound comes back.
int32_t SoundOptionsFrame::Cancel(Sheet* sheet, UiElement*) {
    SoundOptionsFrame* f = Frame(sheet);
    int32_t opening[kSoundSliders];
    // These are the values read from the live record when the frame was built.
    for (int i = 0; i < kSoundSliders; ++i) opening[i] = f->volumes[i].opening;
    return CloseWith(sheet, opening);
}

Sheet* NewSoundOptionsFrame(VirtualPoint position, Window* parent) {
    auto* f = new SoundOptionsFrame;
    // Each slider template is prepared before it is placed and built below.
    for (ScrollList& s : f->sliders) s.InitTemplate();
    {
        Window area;
        // area is only a frame of reference: own is aligned in it and keeps the result after area
        // goes out of scope.
        area.InitRect(*parent, {position.x, soundopt::kSize.x, position.y, soundopt::kSize.y}, 1);
        f->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    f->window = &f->own;
    f->backgroundPicture = soundopt::kPicture;
    // Both start from the live record, so a cancel with no change applies the same values again.
    for (int i = 0; i < kSoundSliders; ++i)
        f->volumes[i].current = f->volumes[i].opening = *LiveVolume(static_cast<SoundSlider>(i));

    // Both masters at full while the frame is open, so that each test is
    // heard at its own slider's level; no background tunes.
    g_SoundManager.StopAllSamples();
    g_SoundManager.UnloadTunes(kKeepNoTune);
    // The first two slots are digital and music.
    g_SoundManager.SetVolumes(soundopt::kFull, soundopt::kFull, kUnchanged, kUnchanged, kNoTuneLoading);

    f->AddElement(forms::kAddDrawn, (new TextElement(0, 0, 20160, 1600))->SetDraw(SoundOptionsFrame::DrawTitle));
    // Cancel takes the first focus and is also pressed by escape.
    UiElement* cancel = f->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
                                      (new UiElement(18200, 720, 1400, 1440))
                                          ->SetPress(SoundOptionsFrame::Cancel)
                                          ->SetDraw(RestoreBackground)
                                          ->SetDrawHighlighted(HighlightRamp16));
    PressOnEscape(f, cancel);
    AddPlateLabel(f, cancel, uitools::kCancelLabel);
    AddPlateLabel(f, f->AddElement(forms::kAddDrawn | forms::kAddFocusable, (new UiElement(16480, 560, 1280, 1560))
                                                                                ->SetPress(SoundOptionsFrame::Ok)
                                                                                ->SetDraw(RestoreBackground)
                                                                                ->SetDrawHighlighted(HighlightRamp16)),
                  uitools::kOkLabel);
    for (int i = 0; i < kSoundSliders; ++i) {
        const SliderPlace& p = kSliders[i];
        ScrollList& s = f->sliders[i];
        // The row step is the bar's length, laid out from the slider's left end.
        s.SetRect(p.x, p.y, 0, 0)->SetRowStep(p.length, 0);
        // 128 steps whose selection starts at the current value and is written back to it through
        // the thumb.
        s.Build(f, soundopt::kSteps, &f->volumes[i].current, 1, 0, static_cast<int16_t>(f->volumes[i].current));
        s.Draw = p.draw;
        s.DrawHighlighted = p.highlighted;
        for (ScrollPart* part : s.parts)
            if (part != nullptr) part->SetDraw(p.draw)->SetDrawHighlighted(p.highlighted);
        // A name stands as far in as its slider: the engine's, a share of
        // the sound's, is indented under it.
        const auto nameX = static_cast<int16_t>(kNameX + p.x - kSliders[0].x);
        // Centred on the bar: the bar's middle less half the name's height.
        auto* name = new TextElement(nameX, static_cast<int16_t>(p.y + uitools::kBarThickness / 2 - kNameHeight / 2),
                                     static_cast<int16_t>(p.x - nameX - kNameX / 2), kNameHeight);
        name->text = p.name;
        name->font = kNameFont;
        name->colour = kNameColour;
        name->style = kNameStyle;
        name->Draw = DrawTextElement;
        f->AddElement(forms::kAddDrawn, name);
    }
    return f;
}
