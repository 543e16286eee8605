// The hot-spot menu frame and its caption panel.
#include "screens/shell/hotspot.h"

#include "bfields/career.h"
#include "screens/shell/filesel.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace hotspot;
using namespace shframe;

HotSpotMenuSheet* Frame(Sheet* sheet) { return static_cast<HotSpotMenuSheet*>(sheet); }

int32_t LeaveFor(Sheet* sheet, ShellState value) {
    Frame(sheet)->Leave(static_cast<uint8_t>(value));
    return 0;
}

// The panel's elements: game mode 0's companion area, the other modes'.
// The body's box ends inside the companion area (13560 and 16480 wide): a
// box as wide as the area from its left offset would run past the panel's
// window and cut its lines.
struct Caption {
    uint16_t text;
    ShellRect place[2];
    ElementHandler draw;
};
const Caption kCaptions[] = {
    {kHeadingText, {{0, 120, 13560, 2400}, {3640, 2800, 11440, 13760}}, HotSpotCaptionPanel::DrawHeading},
    {kBodyText, {{320, 2400, 12920, 12440}, {3400, 5440, 11680, 13760}}, HotSpotCaptionPanel::DrawBody},
};

int32_t PrintOwnText(Sheet* sheet, UiElement* e, uint16_t style) {
    VirtualPoint end{0, 0};
    const auto text = static_cast<TextRef>(static_cast<ValueElement*>(e)->value);
    g_TextManager->PrintSimple(text, end, *sheet->window, {e->x, e->y}, {e->w, e->h}, style);
    return 0;
}

bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }
}  // namespace

HotSpotMenuSheet::HotSpotMenuSheet(VirtualPoint position, Window* parent, uint8_t* state) {
    OpenShellFrame(this, position, parent, state);
    place = position;
    parentWindow = parent;
    AddElement(forms::kAddEveryPass, (new UiElement)->SetDraw(LeaveWhenAnswered));
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::HotSpotMenuPicture));
    UiElement* back = AddHotSpot(this, {2920, 8760, 1440, 1280}, shframe::kFirstHotSpot, BackToHub);
    PressOnEscape(this, back);
    AddPlateLabel(this, back, kBackLabel);
    AddPlateLabel(this, AddHotSpot(this, {760, 6200, 1160, 1360}, shframe::kHotSpot, LoadGame), kLoadLabel);
    AddPlateLabel(this, AddHotSpot(this, {2680, 6200, 1840, 1400}, shframe::kHotSpot, SaveAndQuit), kQuitLabel);
    AddPlateLabel(this, AddHotSpot(this, {680, 8600, 1360, 1480}, shframe::kHotSpot, CampaignSelect),
                  kNewLabel);
}

Sheet* NewHotSpotMenuSheet(VirtualPoint position, Window* parent, uint8_t* state) {
    return new HotSpotMenuSheet(position, parent, state);
}

int32_t HotSpotMenuSheet::BackToHub(Sheet* sheet, UiElement*) { return LeaveFor(sheet, ShellState::Hub); }
namespace {
// The question each way out of the career asks.
uint16_t QuestionFor(ShellState to) {
    switch (to) {
    case ShellState::LoadGame: return kLoadCareerQuestion;
    case ShellState::SaveSettingsAndQuit: return kQuitQuestion;
    default: return kNewCareerQuestion;
    }
}

int32_t LeaveAsking(Sheet* sheet, ShellState to) {
    HotSpotMenuSheet* frame = Frame(sheet);
    if (!CareerUnsaved() || frame->parentWindow == nullptr) return LeaveFor(sheet, to);
    frame->AskBeforeLeaving(to);
    return 0;
}
}  // namespace

int32_t HotSpotMenuSheet::LoadGame(Sheet* sheet, UiElement*) { return LeaveAsking(sheet, ShellState::LoadGame); }
int32_t HotSpotMenuSheet::SaveAndQuit(Sheet* sheet, UiElement*) {
    return LeaveAsking(sheet, ShellState::SaveSettingsAndQuit);
}
int32_t HotSpotMenuSheet::CampaignSelect(Sheet* sheet, UiElement*) {
    return LeaveAsking(sheet, ShellState::CampaignSelect);
}

bool HotSpotMenuSheet::AskBeforeLeaving(ShellState to) {
    if (parentWindow == nullptr || firstChild != nullptr || leave) return false;
    // The question stands left of the frame, as the save frame's does.
    answer = 0;
    leaveTo = to;
    OnChildClosed = static_cast<SheetRoutine>(&HotSpotMenuSheet::LeaveAnswered);
    const int mode = g_GameMode < kCampaignModes ? g_GameMode : 0;
    ChildSheet(CreateQuestionBox({place.x - filesel::kQuestionOffset, filesel::kQuestionOffset}, parentWindow,
                                 &answer, QuestionFor(to), filesel::kQuestionPictures[mode], 0));
    return true;
}

// Runs while the question box is being deleted: leaving now would delete
// the frame and the shell inside it, so the leave waits for the next pass.
void HotSpotMenuSheet::LeaveAnswered(Sheet*) {
    OnChildClosed = nullptr;
    if (answer == 1) leave = true;
    // The question was drawn over the screen beside the frame.
    if (TopSheet != nullptr) TopSheet->Redraw(kRedrawWhole, nullptr);
}

int32_t HotSpotMenuSheet::LeaveWhenAnswered(Sheet* sheet, UiElement*) {
    HotSpotMenuSheet* frame = Frame(sheet);
    if (!frame->leave) return 0;
    frame->leave = false;
    return LeaveFor(sheet, frame->leaveTo);
}

HotSpotCaptionPanel::HotSpotCaptionPanel() {
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::StatusPanelPicture));
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&HotSpotCaptionPanel::OnParentClosed);
    const int column = g_GameMode == 0 ? 0 : 1;
    for (const Caption& c : kCaptions) {
        const ShellRect& r = c.place[column];
        auto* e = new ValueElement(r.x, r.y, r.w, r.h);
        e->value = c.text;
        e->SetDraw(c.draw);
        AddElement(forms::kAddDrawn, e);
    }
}

Sheet* NewHotSpotCaptionPanel() { return new HotSpotCaptionPanel; }

void HotSpotCaptionPanel::OnParentClosed(Sheet*) { Close(0); }

int32_t HotSpotCaptionPanel::DrawHeading(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    SetModeDetailFont(sheet, e);
    w.SetColour(kHeadingColour);
    if (g_GameMode == 0 || g_GameMode == 3) {
        w.SetFont(kTitleFont, nullptr, nullptr, nullptr);
        w.SetColour(kTitleColour);
    }
    return PrintOwnText(sheet, e, kCentred);
}

int32_t HotSpotCaptionPanel::DrawBody(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    if (g_GameMode == 3) SetModeFont(sheet, e);
    else SetModeDetailFont(sheet, e);
    return PrintOwnText(sheet, e, kPlain);
}
