// The mission set-up sheet: the squadron's aircraft type and each pilot's
// appearance values on a turning model, and game mode 4's demonstration.
#include "screens/setup/missetup.h"

#include "3d/viewsel.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "general/comms.h"
#include "general/doserror.h"
#include "general/main.h"
#include "general/maths.h"
#include "H/settings.h"
#include "graphics/wrapper.h"
#include "screens/mplayer/mplayer.h"
#include "screens/setup/preview.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

using namespace missetup;

// Shared editing state read by the navigation, copy and drawing handlers: the slot being edited
// (currentSlot), the slot a move aims at (targetSlot) and the group shown (currentGroup). The
// constructor resets it, starting from the player's slot.
MissionSetupState g_MissionSetup;
// The constructor only creates a preview when this factory is not null, and drops the preview when
// ChildSheet refuses it.
PreviewFactory g_PreviewSheet = NewPreviewSheet;
// Leave switches to this sheet in multiplayer mode only when the factory is not null; otherwise
// the sheet stays in place.
SheetFactory g_MultiplayerSheet = NewMultiplayerSheet;

namespace {

// Value i of the sheet is appearance byte kValueByte[i]. LoadValues, StoreValues and ValuesStored
// all go through this table, so values[4] holds byte 14 and values[0] holds byte 15.
constexpr int kValueByte[kValues] = {15, 16, 17, 18, 14, 19};
// Value k of the rows is appearance byte 14 + k: its place among the values.
constexpr int kRowValue[kValues] = {4, 0, 1, 2, 3, 5};
// The constructor's upper bound for GroupSize.
constexpr int kMostGroupSize = 6;

// Question pictures: modes 0 and 3, mode 1, mode 2.
int16_t QuestionPicture() {
    // Every mode other than 1 and 2 falls through to the last picture, not just modes 0 and 3.
    if (g_GameMode == 1) return 25971;
    if (g_GameMode == 2) return 25972;
    return 25970;
}
// Modes outside 0-3 match neither set of texts: CopyToGroup then asks no question and
// DrawGroupTitle prints nothing.
bool FirstTexts() { return g_GameMode == 0 || g_GameMode == 3; }
bool OtherTexts() { return g_GameMode == 1 || g_GameMode == 2; }

// Only valid for handlers registered on a MissionSetupSheet.
MissionSetupSheet* Self(Sheet* sheet) { return static_cast<MissionSetupSheet*>(sheet); }
int32_t Number(UiElement* e) { return static_cast<SetupElement*>(e)->number; }
// Read from the flight plan each time it is needed; every slot computation below multiplies or
// divides by it.
int16_t GroupSize() { return g_Career.live.FlightPlan().PilotsPerFlight(); }
PilotRecord Working(int slot) { return g_Career.live.WorkingRoster(slot); }

// Both steps wrap, so a value that starts in 0..kValueMax stays there: kValueMax goes up to 0, and
// 0 goes down to kValueMax.
int32_t StepUp(int32_t v) { return v == kValueMax ? 0 : v + 1; }
int32_t StepDown(int32_t v) { return v == 0 ? kValueMax : v - 1; }

// The preview model follows the shape of the aircraft type's item entry.
void TrackType(uint8_t type) { g_ViewSelector.SetTrackedShape(static_cast<int16_t>(ItemTypeOf(type).shape)); }

// The name text of a slot: its own permanent text or the numbered text.
TextRef NameOf(int slot) {
    const uint16_t name = Working(slot).Name();
    return name >= kOwnNameText ? name : g_TextManager->CopySnip0(name);
}

// The layout's buttons: rectangle, press, and whether game mode 6 only
// draws them.
struct Button {
    // The rectangle is in the sheet's virtual coordinates; press is the handler given to the
    // element when it is not multiplayer.
    int16_t x, y, w, h;
    ElementHandler press;
    bool pilotControl;
};
// Copy, next pilot, previous pilot, next group, previous group. In multiplayer mode each one
// becomes a drawn, dimmed element with no press handler.
constexpr Button kButtons[] = {
    {15240, 1200, 1520, 2080, MissionSetupSheet::CopyToGroup, true},
    {19640, 3360, 440, 920, MissionSetupSheet::NextPilot, true},
    {19040, 3360, 440, 920, MissionSetupSheet::PreviousPilot, true},
    {19640, 280, 440, 920, MissionSetupSheet::NextGroup, true},
    {19040, 280, 440, 920, MissionSetupSheet::PreviousGroup, true},
};

// The hold buttons: rectangle and camera bit.
struct HoldButton {
    // The bit is stored in the element's number, where StartMove and StopMove read it back.
    int16_t x, y, w, h;
    uint8_t bit;
};
constexpr HoldButton kHoldButtons[] = {
    {20160, 1480, 1280, 840, ViewSelector::kTurnUp},
    {22080, 1480, 1320, 840, ViewSelector::kTurnDown},
    {21480, 1440, 560, 120, kFarther},
    {21680, 560, 840, 840, kNearer},
};

// Pairs turning up with down and nearer with farther. Any bit not named, including kTurnUp, maps
// to kTurnDown.
uint8_t Opposite(uint8_t bit) {
    switch (bit) {
    case kFarther: return kNearer;
    case kNearer: return kFarther;
    case ViewSelector::kTurnDown: return ViewSelector::kTurnUp;
    default: return ViewSelector::kTurnDown;
    }
}

// Key commands 13-20: bits cleared and set.
struct ViewCommand {
    // The first four commands start a move and clear its opposite; the last four only stop one,
    // since a set of 0 is skipped.
    uint8_t clear, set;
};
// Indexed by the command's argument. The constructor registers entry i as command
// kFirstViewCommand + i.
constexpr ViewCommand kViewCommandTable[kViewCommands] = {
    {ViewSelector::kTurnDown, ViewSelector::kTurnUp},
    {ViewSelector::kTurnUp, ViewSelector::kTurnDown},
    {kFarther, kNearer},
    {kNearer, kFarther},
    {ViewSelector::kTurnUp, 0},
    {ViewSelector::kTurnDown, 0},
    {kNearer, 0},
    {kFarther, 0},
};

// Every input handler zeroes idleFrames, which DemoTick counts, so any key or press restarts the
// demonstration's clock.
void ViewKey(Sheet* sheet, int32_t argument) {
    const ViewCommand& c = kViewCommandTable[argument];
    g_ViewSelector.ClearCameraMoves(c.clear);
    if (c.set != 0) g_ViewSelector.SetCameraMoves(c.set);
    Self(sheet)->idleFrames = 0;
}

// Command 12 while a hold button is held: its stop.
void StopHeld(Sheet* sheet, int32_t bit) {
    // Clears the held bit, then unregisters the end-capture command, so a later end of capture
    // does not repeat the stop.
    g_ViewSelector.ClearCameraMoves(static_cast<uint8_t>(bit));
    sheet->SetCommand(kEndCapture, nullptr, 0);
    Self(sheet)->idleFrames = 0;
}

}  // namespace

// Gives callers outside this file the same value-to-byte mapping.
int AppearanceByte(int k) { return kValueByte[k]; }

// Outside the all-pilots group, the step stays inside the block of g slots that holds c. For g = 4
// and c = 7: t = 8 and 8 % 4 == 0, so the result is 7 + 1 - 4 = 4. For the all-pilots group it
// counts up to 2g and then wraps to 0.
int16_t NextPilotSlot(int16_t c, int16_t group, int16_t g) {
    if (group == kAllPilotsGroup) return c < 2 * g ? static_cast<int16_t>(c + 1) : 0;
    const int t = c + 1;
    return static_cast<int16_t>(t % g == 0 ? c + 1 - g : t);
}

// Mirror of NextPilotSlot. For g = 4 and c = 4: 4 % 4 == 0, so the result is 4 + 4 - 1 = 7. For
// the all-pilots group, 0 wraps to 2g.
int16_t PreviousPilotSlot(int16_t c, int16_t group, int16_t g) {
    if (group == kAllPilotsGroup) return c != 0 ? static_cast<int16_t>(c - 1) : static_cast<int16_t>(2 * g);
    return static_cast<int16_t>(c % g != 0 ? c - 1 : c + g - 1);
}

// Types above 5 are returned unchanged. In modes 0-3 the types swap in pairs (0↔1, 2↔3, 4↔5);
// other modes run one cycle 0→1→3→2→5→4→0.
uint8_t NextAircraftTypeOf(uint8_t type, int mode) {
    static constexpr uint8_t kCampaign[] = {1, 0, 3, 2, 5, 4};
    static constexpr uint8_t kOther[] = {1, 3, 5, 2, 0, 4};
    if (type > 5) return type;
    return mode >= 0 && mode <= 3 ? kCampaign[type] : kOther[type];
}

// --- Building ------------------------------------------------------------------------------

MissionSetupSheet::MissionSetupSheet() {
    CareerRecord& career = g_Career.live;
    const int16_t g = GroupSize();
    // Every step divides the roster by the group size; a size outside 1-6
    // would divide by zero or step beyond the roster.
    if (g < 1 || g > kMostGroupSize) FatalLine(kMissionSetupLocation, kMissionSetupGroupSizeLine);
    // Multiplayer mode uses a fixed picture; every other mode takes the picture from the career
    // record.
    backgroundPicture = g_GameMode == kMultiplayerMode ? kMultiplayerPicture
                                                        : static_cast<int16_t>(career.Word(career::Word::MissionSetupPicture));
    window = static_cast<Window*>(g_ScreenRecord);
    // Starts on the player's own slot with the other two fields at 0.
    g_MissionSetup = {career.PlayerSlot(), 0, 0};
    // The key table is loaded first; the view commands are then registered on top of it.
    InitCommands(kKeyTableFile);
    for (int i = 0; i < kViewCommands; ++i) SetCommand(kFirstViewCommand + i, ViewKey, i);
    // The sheet edits its own copy of the type; KeepEdits writes it back to the flight plan.
    aircraftType = career.FlightPlan().AircraftType();
    // values must be filled before the preview factory receives them.
    LoadValues(g_MissionSetup.currentSlot);
    AddLayout();
    if (g_PreviewSheet != nullptr) {
        preview = g_PreviewSheet(kPreviewPlace, kPreviewSize, values);
        if (!ChildSheet(preview)) preview = nullptr;
    }
    // The camera starts by moving nearer, within the limits just set.
    TrackType(aircraftType);
    g_ViewSelector.SetDistanceLimits(kNearest, kFarthest);
    g_ViewSelector.SetCameraMoves(kNearer);
    idleFrames = 0;
}

void MissionSetupSheet::AddLayout() {
    const bool multiplayer = g_GameMode == kMultiplayerMode;
    // Makes a focusable element drawn plain by DrawButton, with the given press and focus drawing.
    auto button = [this](int16_t x, int16_t y, int16_t w, int16_t h, ElementHandler press, ElementHandler drawHi,
                         uint8_t flags) {
        auto* e = new SetupElement(x, y, w, h);
        e->SetDraw(DrawButton)->SetPress(press)->SetDrawHighlighted(drawHi);
        AddElement(flags, e);
        return e;
    };
    // A drawn-only element with no press, drawn the same way in and out of focus.
    auto drawn = [this](int16_t x, int16_t y, int16_t w, int16_t h, ElementHandler draw) {
        auto* e = new SetupElement(x, y, w, h);
        e->SetDraw(draw)->SetDrawHighlighted(draw);
        AddElement(forms::kAddDrawn, e);
        return e;
    };
    // Leave holds the initial focus and is also what Escape presses.
    PressOnEscape(this, button(23800, 2520, 1360, 1480, Leave, DrawButtonHighlighted, forms::kAddInitialFocus));
    drawn(12760, 360, 6120, 720, DrawGroupTitle);
    for (const Button& b : kButtons) {
        if (multiplayer) {
            drawn(b.x, b.y, b.w, b.h, DrawDisabled);
            continue;
        }
        UiElement* e = button(b.x, b.y, b.w, b.h, b.press, DrawButtonHighlighted, forms::kAddFocusable);
        // The copy button looks dimmed for a pilot who does not lead his
        // group, yet it works: in focus it is drawn plain and recoloured,
        // as the rows' buttons are (the recolour leaves a dimmed look
        // unchanged).
        if (b.press == CopyToGroup) e->SetDraw(DrawCopyButton)->SetDrawHighlighted(DrawRowHighlighted);
    }
    drawn(12760, 3440, 6120, 720, DrawPilotName);
    button(24600, 4560, 600, 640, AllValuesUp, DrawButtonHighlighted, forms::kAddFocusable);
    button(24600, 5240, 600, 400, ResetAllValues, DrawButtonHighlighted, forms::kAddFocusable);
    button(24600, 5680, 600, 640, AllValuesDown, DrawButtonHighlighted, forms::kAddFocusable);
    // Each value row has up, reset and down buttons, 2040 units below the previous row. For k = 2
    // the up button sits at y = 6560 + 4080 = 10640. Each button's number is the row k, not the
    // value index.
    for (int k = 0; k < kValues; ++k) {
        const auto dy = static_cast<int16_t>(2040 * k);
        button(24600, static_cast<int16_t>(6560 + dy), 600, 640, ValueUp, DrawRowHighlighted, forms::kAddFocusable)
            ->number = k;
        button(24600, static_cast<int16_t>(7240 + dy), 600, 400, ResetValue, DrawButtonHighlighted,
               forms::kAddFocusable)->number = k;
        button(24600, static_cast<int16_t>(7680 + dy), 600, 640, ValueDown, DrawRowHighlighted, forms::kAddFocusable)
            ->number = k;
    }
    // A press starts the camera move and the release stops it; the element's number carries the
    // camera bit.
    for (const HoldButton& b : kHoldButtons) {
        SetupElement* e = button(b.x, b.y, b.w, b.h, StartMove, DrawButtonHighlighted, forms::kAddFocusable);
        e->SetRelease(StopMove);
        e->number = b.bit;
    }
    button(20240, 2440, 3080, 840, ResetCamera, DrawButtonHighlighted, forms::kAddFocusable);
    // In a network game only the host may change the aircraft type; other players see a dimmed
    // element.
    if (Comms().networkGame != 0 && Comms().host == 0) {
        drawn(23560, 520, 1840, 1680, DrawDisabled);
    } else {
        button(23560, 520, 1840, 1680, NextAircraftType, DrawButtonHighlighted, forms::kAddFocusable);
    }
    if (g_GameMode == kDemonstrationMode) {
        // DemoTick is the element's drawing, added with kAddEveryPass, so it runs on each pass and
        // acts as the demonstration's clock; a press quits.
        auto* e = new SetupElement(0, 19000, 100, 200);
        e->SetDraw(DemoTick)->SetDrawHighlighted(DemoTick)->SetPress(QuitDemo);
        e->flags |= forms::kPointerOnly;   // the demonstration's clock shows nothing
        AddElement(forms::kAddFocusable | forms::kAddEveryPass, e);
    }
}

Sheet* NewMissionSetupSheet() {
    CareerRecord& career = g_Career.live;
    // The working roster starts as a copy of the roster. Edits go to the working copy, and Changed
    // compares the two.
    CopyRoster(career.Data() + career::kWorkingRoster, career.Data() + career::kRoster);
    return new MissionSetupSheet;
}

// --- The values ----------------------------------------------------------------------------

void MissionSetupSheet::LoadValues(int slot) {
    // Reads the six appearance bytes of a slot into the sheet's values, in kValueByte order.
    PilotRecord r = Working(slot);
    for (int i = 0; i < kValues; ++i) values[i] = r.U8(kValueByte[i]);
}

void MissionSetupSheet::StoreValues() {
    // Writes to the current slot, so it must run before currentSlot moves on; MoveTo and the copy
    // handlers keep this order.
    PilotRecord r = Working(g_MissionSetup.currentSlot);
    for (int i = 0; i < kValues; ++i) r.SetU8(kValueByte[i], static_cast<uint8_t>(values[i]));
}

bool MissionSetupSheet::ValuesStored() const {
    // True when the sheet's values match the current slot's stored bytes, meaning moving away
    // loses nothing.
    PilotRecord r = Working(g_MissionSetup.currentSlot);
    for (int i = 0; i < kValues; ++i)
        if (values[i] != r.U8(kValueByte[i])) return false;
    return true;
}

bool MissionSetupSheet::Changed() const {
    // True if any slot's appearance bytes differ between the working roster and the roster, if the
    // sheet holds unstored values, or if the aircraft type was changed.
    CareerRecord& career = g_Career.live;
    for (int s = 0; s < kSlots; ++s)
        for (int b = 0; b < kValues; ++b)
            if (career.WorkingRoster(s).U8(kFirstAppearanceByte + b) != career.Roster(s).U8(kFirstAppearanceByte + b))
                return true;
    return !ValuesStored() || aircraftType != career.FlightPlan().AircraftType();
}

int32_t MissionSetupSheet::ValueUp(Sheet* sheet, UiElement* e) {
    // Row k edits value kRowValue[k]. Row 0, for example, steps values[4], which is byte 14.
    int32_t& v = Self(sheet)->values[kRowValue[Number(e)]];
    v = StepUp(v);
    Self(sheet)->idleFrames = 0;
    return 0;
}

int32_t MissionSetupSheet::ValueDown(Sheet* sheet, UiElement* e) {
    int32_t& v = Self(sheet)->values[kRowValue[Number(e)]];
    v = StepDown(v);
    Self(sheet)->idleFrames = 0;
    return 0;
}

int32_t MissionSetupSheet::ResetValue(Sheet* sheet, UiElement* e) {
    const int k = Number(e);
    // Restores the value last stored in the working roster, not the roster's original.
    Self(sheet)->values[kRowValue[k]] = Working(g_MissionSetup.currentSlot).U8(kFirstAppearanceByte + k);
    Self(sheet)->idleFrames = 0;
    return 0;
}

int32_t MissionSetupSheet::ResetAllValues(Sheet* sheet, UiElement*) {
    Self(sheet)->LoadValues(g_MissionSetup.currentSlot);
    Self(sheet)->idleFrames = 0;
    return 0;
}

namespace {
int32_t AllValues(Sheet* sheet, int32_t (*step)(int32_t)) {
    MissionSetupSheet* s = Self(sheet);
    // Steps row 0's value and gives that result to all six values. With row 0 at kValueMax, going
    // up sets every value to 0.
    const int32_t v = step(s->values[kRowValue[0]]);
    for (int32_t& each : s->values) each = v;
    s->idleFrames = 0;
    return 0;
}
}  // namespace

int32_t MissionSetupSheet::AllValuesUp(Sheet* sheet, UiElement*) { return AllValues(sheet, StepUp); }
int32_t MissionSetupSheet::AllValuesDown(Sheet* sheet, UiElement*) { return AllValues(sheet, StepDown); }

// --- Pilots, groups and questions ------------------------------------------------------------

void MissionSetupSheet::Ask(SheetRoutine handler, uint16_t text, int16_t picture) {
    // The handler is set before the box is made so that it is in place when the box closes; the
    // answer lands in answer.
    OnChildClosed = handler;
    Redraw(kRedrawWhole, nullptr);
    Sheet* box = CreateQuestionBox(kQuestionPlace, window, &answer, text, picture, 0);
    // When the sheet already has a child, the box goes through NextChildSheet instead of
    // ChildSheet.
    if (firstChild != nullptr) NextChildSheet(box);
    else ChildSheet(box);
}

void MissionSetupSheet::MoveTo(int16_t target) {
    // Stored first because OnPilotAnswered reads the target after the question.
    g_MissionSetup.targetSlot = target;
    // With nothing unstored, the move happens at once and no question is asked.
    if (ValuesStored()) {
        g_MissionSetup.currentSlot = target;
        LoadValues(target);
        Redraw(kRedrawSheet, nullptr);
        return;
    }
    // The last question's text goes before the next is made, or the
    // sheet's text page fills up after enough questions.
    if (questionText != 0) g_TextManager->FreePermanent(questionText);
    // The question names the slot being left, not the target.
    const TextRef filled = g_TextManager->FillSnip1(kPilotQuestion, NameOf(g_MissionSetup.currentSlot));
    questionText = g_TextManager->MakePermanent(&textPage, filled);
    Ask(static_cast<SheetRoutine>(&MissionSetupSheet::OnPilotAnswered), questionText, 25970);
}

void MissionSetupSheet::OnPilotAnswered(Sheet*) {
    // Only answer 1 keeps the edits. Any other answer drops them, because LoadValues below
    // overwrites values.
    if (answer == 1) StoreValues();
    OnChildClosed = nullptr;
    g_MissionSetup.currentSlot = g_MissionSetup.targetSlot;
    LoadValues(g_MissionSetup.currentSlot);
}

int32_t MissionSetupSheet::NextPilot(Sheet* sheet, UiElement*) {
    const MissionSetupState& m = g_MissionSetup;
    Self(sheet)->MoveTo(NextPilotSlot(m.currentSlot, m.currentGroup, GroupSize()));
    return 0;
}

int32_t MissionSetupSheet::PreviousPilot(Sheet* sheet, UiElement*) {
    const MissionSetupState& m = g_MissionSetup;
    Self(sheet)->MoveTo(PreviousPilotSlot(m.currentSlot, m.currentGroup, GroupSize()));
    return 0;
}

int32_t MissionSetupSheet::NextGroup(Sheet* sheet, UiElement*) {
    int16_t& group = g_MissionSetup.currentGroup;
    // Groups cycle from 0 to kAllPilotsGroup and back. Each move goes to the first slot of group %
    // 3; for example with g = 4, group 2 goes to slot 8.
    group = group >= kAllPilotsGroup ? 0 : static_cast<int16_t>(group + 1);
    Self(sheet)->MoveTo(static_cast<int16_t>(GroupSize() * (group % 3)));
    return 0;
}

int32_t MissionSetupSheet::PreviousGroup(Sheet* sheet, UiElement*) {
    int16_t& group = g_MissionSetup.currentGroup;
    group = group == 0 ? kAllPilotsGroup : static_cast<int16_t>(group - 1);
    Self(sheet)->MoveTo(static_cast<int16_t>(GroupSize() * (group % 3)));
    return 0;
}

int32_t MissionSetupSheet::CopyToGroup(Sheet* sheet, UiElement*) {
    MissionSetupSheet* s = Self(sheet);
    const int16_t group = g_MissionSetup.currentGroup;
    const bool all = group == kAllPilotsGroup;
    // Saved for OnCopyGroupAnswered, which copies within this group.
    if (!all) s->questionGroup = group;
    const SheetRoutine handler = all ? static_cast<SheetRoutine>(&MissionSetupSheet::OnCopyAllAnswered)
                                     : static_cast<SheetRoutine>(&MissionSetupSheet::OnCopyGroupAnswered);
    if (FirstTexts() || OtherTexts()) {
        // Picks the question by target (all pilots or one group) and by the mode's set of texts.
        const uint16_t text = all ? (FirstTexts() ? 1240 : 1238) : (FirstTexts() ? 1239 : 1237);
        s->Ask(handler, text, QuestionPicture());
        return 0;
    }
    // Modes without either set of texts get no question; only the handler and a redraw are set.
    s->OnChildClosed = handler;
    s->Redraw(kRedrawWhole, nullptr);
    return 0;
}

namespace {
void CopyAppearance(int from, int first, int last) {
    // Copies the appearance bytes of slot from into slots first to last, inclusive. Callers run
    // StoreValues first so the sheet's edits reach the roster.
    PilotRecord source = Working(from);
    for (int s = first; s <= last; ++s)
        for (int b = 0; b < kValues; ++b)
            Working(s).SetU8(kFirstAppearanceByte + b, source.U8(kFirstAppearanceByte + b));
}
}  // namespace

void MissionSetupSheet::OnCopyGroupAnswered(Sheet*) {
    if (answer == 1) {
        StoreValues();
        const int g = GroupSize();
        // The source is the group's first slot, not the current one. With g = 4 and group 1, slot
        // 4 is copied to slots 5 to 7.
        CopyAppearance(g * questionGroup, g * questionGroup + 1, g * questionGroup + g - 1);
    }
    OnChildClosed = nullptr;
}

void MissionSetupSheet::OnCopyAllAnswered(Sheet*) {
    if (answer == 1) {
        StoreValues();
        // Slot 0 is copied to every other slot, from 1 to 3g - 1.
        CopyAppearance(0, 1, 3 * GroupSize() - 1);
    }
    OnChildClosed = nullptr;
}

// --- The camera and the aircraft -------------------------------------------------------------

int32_t MissionSetupSheet::StartMove(Sheet* sheet, UiElement* e) {
    const auto bit = static_cast<uint8_t>(Number(e));
    // Clearing the opposite bit first keeps a hold button from leaving both directions set.
    g_ViewSelector.ClearCameraMoves(Opposite(bit));
    g_ViewSelector.SetCameraMoves(bit);
    // End of capture also stops the move, so the move ends even when the pointer is released away
    // from the button.
    sheet->SetCommand(kEndCapture, StopHeld, bit);
    Self(sheet)->idleFrames = 0;
    return 0;
}

int32_t MissionSetupSheet::StopMove(Sheet* sheet, UiElement* e) {
    StopHeld(sheet, Number(e));
    return 0;
}

int32_t MissionSetupSheet::ResetCamera(Sheet* sheet, UiElement*) {
    g_ViewSelector.ResetCamera();
    Self(sheet)->idleFrames = 0;
    return 0;
}

int32_t MissionSetupSheet::NextAircraftType(Sheet* sheet, UiElement*) {
    MissionSetupSheet* s = Self(sheet);
    s->idleFrames = 0;
    // Only the sheet's type changes here; the preview follows through TrackType.
    s->aircraftType = NextAircraftTypeOf(s->aircraftType, g_GameMode);
    TrackType(s->aircraftType);
    return 0;
}

// --- Leaving ---------------------------------------------------------------------------------

namespace {
void KeepEdits(MissionSetupSheet* s) {
    CareerRecord& career = g_Career.live;
    // Stores the sheet's values first so that the roster copy includes the current slot's unstored
    // edits.
    s->StoreValues();
    CopyRoster(career.Data() + career::kRoster, career.Data() + career::kWorkingRoster);
    career.FlightPlan().SetAircraftType(s->aircraftType);
}
}  // namespace

int32_t MissionSetupSheet::Leave(Sheet* sheet, UiElement*) {
    MissionSetupSheet* s = Self(sheet);
    s->idleFrames = 0;
    // Multiplayer leaves setup and keeps the edits without asking, then sends the settings before
    // switching sheets.
    if (g_GameMode == kMultiplayerMode) {
        Comms().SetInSetup(0);
        KeepEdits(s);
        Comms().SendSettings(&g_Settings, g_Career.live.CampaignCounter(), g_Settings.gameType, 0);
        if (g_MultiplayerSheet != nullptr) sheet->SwitchRoot(g_MultiplayerSheet);
        return 0;
    }
    if (g_GameMode == kDemonstrationMode) {
        KeepEdits(s);
        // The flight reads the sides, start set and home point that the
        // mission's preparation sets; without it they are an earlier one's.
        StartMission(sheet);
        return 0;
    }
    // Asks about keeping the edits only when Changed finds some; otherwise it returns straight
    // away.
    if (!s->Changed()) {
        ReturnToFrontEnd(sheet);
        return 0;
    }
    s->Ask(static_cast<SheetRoutine>(&MissionSetupSheet::OnLeaveAnswered), kLeaveQuestion, QuestionPicture());
    return 0;
}

void MissionSetupSheet::OnLeaveAnswered(Sheet*) {
    // Every answer returns to the front end; only answer 1 keeps the edits first.
    if (answer == 1) KeepEdits(this);
    OnChildClosed = nullptr;
    ReturnToFrontEnd(this);
}

// --- The demonstration -------------------------------------------------------------------------

int32_t MissionSetupSheet::DemoTick(Sheet* sheet, UiElement*) {
    MissionSetupSheet* s = Self(sheet);
    // n is the count before the increment, so the flight starts on the pass after kDemoFlightFrame
    // idle passes.
    const int32_t n = s->idleFrames++;
    if (n == kDemoFlightFrame) StartMission(sheet);
    if (s->idleFrames == kDemoTurnFrame) g_ViewSelector.SetCameraMoves(ViewSelector::kTurnDown);
    // Past kDemoTurnFrame, every kDemoStepFrames passes one value, picked from the random number
    // scaled by kValues and shifted down 16 bits, steps down.
    if (s->idleFrames > kDemoTurnFrame && s->idleFrames % kDemoStepFrames == 0) {
        const int i = (g_Maths.Random() * kValues) >> 16;
        s->values[i] = StepDown(s->values[i]);
    }
    return 0;
}

int32_t MissionSetupSheet::QuitDemo(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(NoNextSheet);
    return 0;
}

// --- Drawing -----------------------------------------------------------------------------------

int32_t MissionSetupSheet::DrawButton(Sheet* sheet, UiElement* e) {
    // With the sheet in focus the plate is restored as plain; otherwise it is drawn dimmed.
    if (FocusSheet == sheet) return RestoreBackground(sheet, e);
    return HighlightRamp48(sheet, e);
}

// The lamp-lit recolour is faint on the brass plates: the dark frame just
// inside the plate shows the focus (the plain drawing restores the plate).
int32_t MissionSetupSheet::DrawButtonHighlighted(Sheet* sheet, UiElement* e) {
    RecolourElement(sheet, e, kHighlightColour);
    DrawFocusRing(sheet, e);
    return 0;
}

int32_t MissionSetupSheet::DrawRowHighlighted(Sheet* sheet, UiElement* e) {
    // Draws the plain or dimmed state first, so a dimmed button stays dimmed under the recolour.
    DrawButton(sheet, e);
    RecolourElement(sheet, e, kHighlightColour);
    DrawFocusRing(sheet, e);
    return 0;
}

// Always drawn dimmed.
int32_t MissionSetupSheet::DrawDisabled(Sheet* sheet, UiElement* e) { return HighlightRamp48(sheet, e); }

int32_t MissionSetupSheet::DrawCopyButton(Sheet* sheet, UiElement* e) {
    // Plain only when the current slot is its group's first slot. With g = 4, slot 4 draws plain
    // and slot 5 draws dimmed.
    if (g_MissionSetup.currentSlot % GroupSize() == 0) return DrawButton(sheet, e);
    return HighlightRamp48(sheet, e);
}

namespace {
void PrintIn(Sheet* sheet, UiElement* e, uint16_t style, TextRef ref) {
    Window* w = sheet->window;
    // Draws nothing without a window or a text manager.
    if (w == nullptr || g_TextManager == nullptr) return;
    w->SetFont(kFont, nullptr, nullptr, nullptr);
    w->SetColour(kTextColour);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {e->x, e->y}, {e->w, e->h}, style, ref);
}
}  // namespace

int32_t MissionSetupSheet::DrawGroupTitle(Sheet* sheet, UiElement* e) {
    if (!FirstTexts() && !OtherTexts()) return 0;
    const int16_t group = g_MissionSetup.currentGroup;
    TextRef ref = 0;
    // The all-pilots group has its own title; other groups take their name from a list indexed by
    // group.
    if (group == kAllPilotsGroup) ref = g_TextManager->CopySnip0(FirstTexts() ? kAllPilots : kOtherAllPilots);
    else ref = g_TextManager->ListText(FirstTexts() ? kGroupNames : kOtherGroupNames, group);
    PrintIn(sheet, e, kTitleStyle, ref);
    return 0;
}

int32_t MissionSetupSheet::DrawPilotName(Sheet* sheet, UiElement* e) {
    // Shows the slot being edited, using the same name text as the move question.
    PrintIn(sheet, e, kNameStyle, NameOf(g_MissionSetup.currentSlot));
    return 0;
}
