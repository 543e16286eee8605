// The device set-up and its calibration.
#include "screens/options/devsetup.h"

#include <cstring>

#include "H/codes.h"
#include "H/settings.h"
#include "graphics/wrapper.h"
#include "screens/options/calprmpt.h"
#include "screens/styles.h"
#include "text/textref.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
using styles::kTitleFont;
using styles::kPlainFont;
constexpr uint16_t kTitleStyle = 0x8050;
constexpr uint16_t kLineStyle = 0x801C;
constexpr uint8_t kLineColour = 13;
// Readings are signed 16-bit values. Dividing by 32768 turns one into a share of a gauge's
// half-travel.
constexpr int32_t kFullScale = 32768;
// A reading equal to this makes the rudder or throttle marker skip drawing.
constexpr int16_t kAbsent = -32768;
constexpr int32_t kMarkerNudge = 40;

struct Place {
    int16_t x, y, w, h;
};
constexpr Place kTitle = {0, 0, 25600, 1840};
constexpr Place kNext = {23080, 14280, 1600, 1600};
constexpr Place kExit = {23240, 16920, 1400, 1280};
constexpr Place kStickGauge = {9600, 7960, 6800, 6800};
constexpr Place kRudderGauge = {9600, 15520, 6800, 2000};
constexpr Place kThrottleGauge = {17280, 7920, 2000, 6800};
constexpr Place kLines = {2200, 2040, 23400, 5840};

UiElement* Make(const Place& p) { return new UiElement(p.x, p.y, p.w, p.h); }

// Every handler that uses this is attached only to elements of a DeviceSetupFrame, so the cast
// holds.
DeviceSetupFrame* Frame(Sheet* sheet) { return static_cast<DeviceSetupFrame*>(sheet); }

// The signed product divided by full scale, truncated toward zero.
int32_t Scaled(int32_t reading, int32_t half) { return reading * half / kFullScale; }

void DrawMarker(Sheet* sheet, VirtualPoint corner) {
    Window area, marker;
    area.InitRect(*sheet->window, {corner.x, devsetup::kMarkerSize.x, corner.y, devsetup::kMarkerSize.y}, 1);
    marker.InitAligned(area, kAlignStart, kAlignStart, 1);
    marker.DrawPicture(devsetup::kMarkerPicture);
}

// The reads of the current slot's group; without the manager nothing is held.
using GroupRead = bool (AnalogueManager::*)(int, int16_t*);
// Calls the given manager read for the current group with the frame's readings array. The bool it
// returns decides each state's transition in Step.
bool Read(DeviceSetupFrame* f, GroupRead read) {
    if (g_AnalogueManager == nullptr) return false;
    return (g_AnalogueManager->*read)(f->group, f->readings);
}

// Without a manager, every item counts as not an axis, so Verdict finds neither faults nor doubts.
uint8_t KindOf(int32_t group, int k) {
    return g_AnalogueManager != nullptr ? g_AnalogueManager->ItemKind(group, k) : static_cast<uint8_t>(kItemNotAxis);
}
}  // namespace

VirtualPoint StickMarkerPlace(const UiElement& g, int16_t x, int16_t y) {
    // For the stick gauge, hx = (6800 - 1920) / 2 = 2440 and hy = (6800 - 1360) / 2 = 2720.
    // Centred readings put the corner at (9600 + 2440 + 40, 7960 + 2720 - 40) = (12080, 10640),
    // and 32767 on x adds 2439.
    const int32_t hx = (g.w - devsetup::kMarkerSize.x) / 2, hy = (g.h - devsetup::kMarkerSize.y) / 2;
    return {g.x + hx + Scaled(x, hx) + kMarkerNudge, g.y + hy + Scaled(y, hy) - kMarkerNudge};
}

VirtualPoint RudderMarkerPlace(const UiElement& g, int16_t reading) {
    const int32_t hx = (g.w - devsetup::kMarkerSize.x) / 2;
    // The rudder marker moves only across; its top stays on the gauge's top edge.
    return {g.x + hx + Scaled(reading, hx) + kMarkerNudge, g.y};
}

// Full scale at the top, nothing at the bottom; a negative reading by its
// size, as a throttle reads either way.
VirtualPoint ThrottleMarkerPlace(const UiElement& g, int16_t reading) {
    // For the throttle gauge, r = 6800 - 1360 = 5440. A reading of 0 puts the marker at g.y +
    // 5440, the bottom, and 32767 or -32767 puts it at g.y + 1.
    const int32_t r = g.h - devsetup::kMarkerSize.y;
    const int32_t m = reading < 0 ? -static_cast<int32_t>(reading) : reading;
    // Negating -32768 gives 32768, so the size is clamped to 32767 before scaling.
    return {g.x, g.y + r - Scaled(m > 32767 ? 32767 : m, r)};
}

DeviceSetupFrame::~DeviceSetupFrame() { window = nullptr; }

// --- Drawing -----------------------------------------------------------------------

int32_t DeviceSetupFrame::DrawTitle(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    w->SetColour(0);
    w->SetFont(kTitleFont, nullptr, nullptr, nullptr);
    if (g_TextManager != nullptr) {
        VirtualPoint end{0, 0};
        g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, *w, {e->x, e->y}, {e->w, e->h},
                                   kTitleStyle);
    }
    // The plain font is left set after the title. DrawLines sets only the colour, not a font.
    w->SetFont(kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}

int32_t DeviceSetupFrame::DrawLines(Sheet* sheet, UiElement* e) {
    DeviceSetupFrame* f = Frame(sheet);
    RestoreBackground(sheet, e);
    Window* w = sheet->window;
    w->SetColour(kLineColour);
    TextManager* texts = g_TextManager;
    if (texts == nullptr) return 0;
    VirtualPoint end{0, 0};
    const VirtualPoint box{e->w, e->h};
    // While the release text is in entry 0, only that line shows, whatever the other entries hold.
    if (f->lineTexts[0] == devsetup::kReleaseText) {
        texts->Print(end, *w, {e->x, e->y}, box, kLineStyle, texts->Snip0(devsetup::kReleaseText));
        return 0;
    }
    // Zero entries are skipped without leaving a gap, and the next-step text follows the last
    // printed line. With entries {a, 0, b, c}, the lines sit at 0, one step and two steps, and the
    // next text at three steps.
    int32_t offset = 0;
    for (uint16_t line : f->lineTexts) {
        if (line == 0) continue;
        texts->Print(end, *w, {e->x, e->y + offset}, box, kLineStyle, texts->Snip0(line));
        offset += devsetup::kLineStep;
    }
    texts->Print(end, *w, {e->x, e->y + offset}, box, kLineStyle, texts->Snip0(devsetup::kNextText));
    return 0;
}

int32_t DeviceSetupFrame::RestoreGauge(Sheet* sheet, UiElement* e) {
    Window part;
    // Redraws the frame's background picture clipped to the gauge, which wipes the marker drawn on
    // the previous pass.
    part.InitRect(*sheet->window, {e->x, e->w, e->y, e->h}, 1);
    part.DrawPicture(devsetup::kPicture);
    return 0;
}

int32_t DeviceSetupFrame::DrawStickMarker(Sheet* sheet, UiElement* e) {
    DeviceSetupFrame* f = Frame(sheet);
    // Readings 0 and 1 place this marker; reading 2 places the rudder marker and reading 3 the
    // throttle marker.
    DrawMarker(sheet, StickMarkerPlace(*e, f->readings[0], f->readings[1]));
    return 0;
}

int32_t DeviceSetupFrame::DrawRudderMarker(Sheet* sheet, UiElement* e) {
    DeviceSetupFrame* f = Frame(sheet);
    if (f->readings[2] != kAbsent) DrawMarker(sheet, RudderMarkerPlace(*e, f->readings[2]));
    return 0;
}

int32_t DeviceSetupFrame::DrawThrottleMarker(Sheet* sheet, UiElement* e) {
    DeviceSetupFrame* f = Frame(sheet);
    if (f->readings[3] != kAbsent) DrawMarker(sheet, ThrottleMarkerPlace(*e, f->readings[3]));
    return 0;
}

// Dimmed while the prompt has the focus.
int32_t DeviceSetupFrame::DrawButton(Sheet* sheet, UiElement* e) {
    // While a prompt holds the focus, both buttons use the 48 ramp. Otherwise the plain button
    // shows the background and the highlighted one the 16 ramp.
    return FocusSheet == sheet ? RestoreBackground(sheet, e) : HighlightRamp48(sheet, e);
}

int32_t DeviceSetupFrame::DrawButtonHighlighted(Sheet* sheet, UiElement* e) {
    return FocusSheet == sheet ? HighlightRamp16(sheet, e) : HighlightRamp48(sheet, e);
}

// --- The calibration ---------------------------------------------------------------

int32_t CalibrationStep(Sheet* sheet, UiElement*) {
    // This runs as the draw handler of a zero-size element drawn on every pass, so the state
    // machine advances once for each pass that draws it.
    Frame(sheet)->Step();
    return 0;
}

// Only the lines element is marked for redraw, not the whole sheet.
void DeviceSetupFrame::MarkLines() { Redraw(kRedrawPlain, lines); }

void DeviceSetupFrame::FillLines(bool second) {
    for (int k = 0; k < AnalogueManager::kGroupSize; ++k) {
        uint16_t slotWord = 0, first = 0, other = 0;
        // Without a manager, all four entries stay 0, and DrawLines shows only the next-step text.
        if (g_AnalogueManager != nullptr) g_AnalogueManager->ItemInfo(group, k, &slotWord, &first, &other);
        lineTexts[k] = second ? other : first;
    }
    MarkLines();
}

void DeviceSetupFrame::HoldLine() {
    // Only entry 0 changes. FillLines or the third phase overwrites the entries next.
    lineTexts[0] = devsetup::kReleaseText;
    MarkLines();
}

void DeviceSetupFrame::Step() {
    // Each case handles one pass. The start states fall through, so a phase's first read happens
    // on the same pass its texts are filled.
    switch (state) {
    case kGroupStart:
        FillLines(false);
        state = kFirstReading;
        [[fallthrough]];
    case kFirstReading:
        if (Read(this, &AnalogueManager::ReadGroupCalibrate)) state = kFirstRelease;
        break;
    case kFirstRelease:
        // While the detect read returns true, the release line holds. Once it returns false, the
        // second phase starts.
        if (Read(this, &AnalogueManager::ReadGroupDetect)) HoldLine();
        else state = kSecondStart;
        break;
    case kSecondStart:
        FillLines(true);
        state = kSecondCheck;
        [[fallthrough]];
    case kSecondCheck:
        // The driver gave up the last item (a hat driven by the buttons).
        if (KindOf(group, 3) == kItemNotAxis && lineTexts[3] != 0) {
            lineTexts[3] = devsetup::kNoSecondItemText;
            MarkLines();
        }
        state = kSecondReading;
        [[fallthrough]];
    case kSecondReading:
        if (Read(this, &AnalogueManager::ReadGroupDetect)) state = kSecondRelease;
        break;
    case kSecondRelease:
        // Verdict runs only once this read comes back false.
        if (Read(this, &AnalogueManager::ReadGroup)) HoldLine();
        else Verdict();
        break;
    case kThirdPhase:
        lineTexts[0] = devsetup::kThirdPhaseText;
        // Entries 1 to 3 are cleared so that DrawLines prints just the third-phase text and then
        // the next-step text.
        lineTexts[1] = lineTexts[2] = lineTexts[3] = 0;
        MarkLines();
        state = kThirdWaiting;
        break;
    case kThirdWaiting:
        if (Read(this, &AnalogueManager::ReadGroup)) {
            state = kThirdRelease;
            HoldLine();
        }
        break;
    case kThirdRelease:
        // The state stays here while the read returns true, then falls into the next-group step on
        // the same pass.
        if (Read(this, &AnalogueManager::ReadGroup)) break;
        [[fallthrough]];
    case kNextGroup:
        ++group;
        // After the last group, Finish commits and closes; otherwise the next group starts from
        // its first phase.
        if (group < groupCount) state = kGroupStart;
        else Finish();
        break;
    default:
        // This covers kFaultsPrompt and kDoubtsPrompt, so nothing advances until OnPromptClosed
        // sets a new state.
        break;  // a prompt is open
    }
}

// Faults before doubts; a kind other than fine or not-an-axis is one of
// the two by its bit 3.
void DeviceSetupFrame::Verdict() {
    bool fault = false, doubt = false;
    // For example, kinds {axis, not-axis, a kind with kKindDoubt set, axis} give only a doubt. One
    // more kind without that bit adds a fault, and the faults prompt is then chosen.
    for (int k = 0; k < AnalogueManager::kGroupSize; ++k) {
        const uint8_t kind = KindOf(group, k);
        if (kind == kItemAxis || kind == kItemNotAxis) continue;
        if ((kind & kKindDoubt) != 0) doubt = true;
        else fault = true;
    }
    if (fault) OpenPrompt(devsetup::kFaultsText, kFaultsPrompt);
    else if (doubt) OpenPrompt(devsetup::kDoubtsText, kDoubtsPrompt);
    else state = kThirdPhase;
}

void DeviceSetupFrame::OpenPrompt(uint16_t message, CalibrationState waiting) {
    // The handler is set before the child opens, so the prompt's closing reaches OnPromptClosed.
    Sheet::OnChildClosed = static_cast<SheetRoutine>(&DeviceSetupFrame::OnPromptClosed);
    Redraw(kRedrawSheet, nullptr);
    // The prompt writes its answer into this frame's answer byte and is given the current group.
    ChildSheet(NewCalibrationPromptFrame(devsetup::kPromptPlace, window, &answer, message,
                                         devsetup::kPromptPicture, group));
    PointerToFocus = true;
    // The waiting state parks Step in its default case until the prompt closes.
    state = waiting;
}

void DeviceSetupFrame::Finish() {
    PointerToFocus = true;
    // Only here, after the last group, does the working copy reach g_Settings.
    CopyWorkingCopyToSettings();
    state = kNextGroup;
    Close(kRedrawParent);
}

void DeviceSetupFrame::PutBackCalibration() {
    if (g_AnalogueManager == nullptr) return;
    // Both copies are sized by the frame's own arrays, which NewDeviceSetupFrame fills before
    // ConfigureSlot runs.
    std::memcpy(g_AnalogueManager->items, keptItems, sizeof keptItems);
    std::memcpy(g_AnalogueManager->slots[devsetup::kJoystickSlot].DriverData, keptDriverData,
                sizeof keptDriverData);
}

int32_t DeviceSetupFrame::NextStep(Sheet* sheet, UiElement*) {
    DeviceSetupFrame* f = Frame(sheet);
    // Each press jumps to the release state of the current phase, which then waits for the read to
    // turn false. States 0 and 1 go to kFirstRelease, states 3 to 5 go to kSecondRelease, and
    // states 7 to 9 go to kNextGroup; states 13 and 14 stay as they are.
    if (f->state <= kFirstRelease) f->state = kFirstRelease;
    else if (f->state <= kSecondRelease) f->state = kSecondRelease;
    else if (f->state <= kNextGroup) f->state = kNextGroup;
    return 0;
}

int32_t DeviceSetupFrame::Exit(Sheet* sheet, UiElement*) {
    DeviceSetupFrame* f = Frame(sheet);
    // Leaving puts back the calibration kept at the start and gives the slot the committed setting
    // from g_Settings, not the working copy.
    f->PutBackCalibration();
    if (g_AnalogueManager != nullptr)
        g_AnalogueManager->SetSlotItems(devsetup::kJoystickSlot, &g_Settings.deviceSettings[0]);
    sheet->Close(kRedrawParent);
    return 0;
}

// The handler is cleared first: closing from here, while the prompt's
// deletion is being carried out, deletes this frame at once.
void DeviceSetupFrame::OnPromptClosed(Sheet*) {
    Sheet::OnChildClosed = nullptr;
    // Again restarts the current group from its first phase, replacing the prompt's waiting state.
    if (answer == calprmpt::kAgain) {
        state = kGroupStart;
    } else if (state == kFaultsPrompt) {
        // After the faults prompt, any answer other than again zeroes the working copy's device
        // setting, gives that zero to the slot and closes.
        g_SettingsWork.deviceSettings[0] = 0;
        PutBackCalibration();
        if (g_AnalogueManager != nullptr)
            g_AnalogueManager->SetSlotItems(devsetup::kJoystickSlot, &g_SettingsWork.deviceSettings[0]);
        Close(kRedrawParent);
    } else if (state == kDoubtsPrompt) {
        // After the doubts prompt, any answer other than again carries on to the third phase of
        // the same group.
        state = kThirdPhase;
    }
}

// --- Construction --------------------------------------------------------------------

Sheet* NewDeviceSetupFrame(VirtualPoint position, Window* parent) {
    auto* f = new DeviceSetupFrame;
    {
        Window area;
        // The frame always spans the full screen size from the given position.
        area.InitRect(*parent, {position.x, forms::kScreenWidth, position.y, forms::kScreenHeight}, 1);
        f->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    f->window = &f->own;
    f->backgroundPicture = devsetup::kPicture;
    if (AnalogueManager* m = g_AnalogueManager) {
        // The copies are taken before ConfigureSlot, which returns the group count. Without a
        // manager, groupCount stays 0.
        std::memcpy(f->keptItems, m->items, sizeof f->keptItems);
        std::memcpy(f->keptDriverData, m->slots[devsetup::kJoystickSlot].DriverData, sizeof f->keptDriverData);
        f->groupCount = m->ConfigureSlot(devsetup::kJoystickSlot);
    }

    auto* title = new TextElement(kTitle.x, kTitle.y, kTitle.w, kTitle.h);
    title->text = devsetup::kTitleText;
    f->AddElement(forms::kAddDrawn, title->SetDraw(DeviceSetupFrame::DrawTitle));
    AddPlateLabel(f, f->AddElement(forms::kAddDrawn | forms::kAddFocusable, Make(kNext)
                                                                             ->SetPress(DeviceSetupFrame::NextStep)
                                                                             ->SetDraw(DeviceSetupFrame::DrawButton)
                                                                             ->SetDrawHighlighted(DeviceSetupFrame::DrawButtonHighlighted)),
                  devsetup::kNextLabel);
    UiElement* exit = f->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
                                    Make(kExit)
                                        ->SetPress(DeviceSetupFrame::Exit)
                                        ->SetDraw(DeviceSetupFrame::DrawButton)
                                        ->SetDrawHighlighted(DeviceSetupFrame::DrawButtonHighlighted));
    AddPlateLabel(f, exit, devsetup::kExitLabel);
    PressOnEscape(f, exit);
    const uint8_t everyFrame = forms::kAddDrawn | forms::kAddEveryPass;
    // A zero-size element whose only task is to run the state machine on each pass.
    f->AddElement(everyFrame, (new UiElement(0, 0, 0, 0))->SetDraw(CalibrationStep));
    // Each gauge's background restorer is added before its marker element.
    f->AddElement(everyFrame, Make(kStickGauge)->SetDraw(DeviceSetupFrame::RestoreGauge));
    f->AddElement(everyFrame, Make(kStickGauge)->SetDraw(DeviceSetupFrame::DrawStickMarker));
    f->AddElement(everyFrame, Make(kRudderGauge)->SetDraw(DeviceSetupFrame::RestoreGauge));
    f->AddElement(everyFrame, Make(kThrottleGauge)->SetDraw(DeviceSetupFrame::RestoreGauge));
    f->AddElement(everyFrame, Make(kRudderGauge)->SetDraw(DeviceSetupFrame::DrawRudderMarker));
    f->AddElement(everyFrame, Make(kThrottleGauge)->SetDraw(DeviceSetupFrame::DrawThrottleMarker));
    auto* lines = new TextElement(kLines.x, kLines.y, kLines.w, kLines.h);
    // Kept so that MarkLines can redraw just the instruction lines.
    f->lines = f->AddElement(forms::kAddDrawn, lines->SetDraw(DeviceSetupFrame::DrawLines));
    return f;
}
