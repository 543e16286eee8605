// The campaign select sheet and the campaign link sheet.
#include "screens/shell/campsel.h"

#include "H/codes.h"
#include "bfields/career.h"
#include "general/main.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/filesel.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "screens/shell/video.h"
#include "ui/uitools.h"

namespace {
using namespace campsel;

constexpr int kPreviewVideoByte = 4;
constexpr int kPictureByte = 6;

struct Rect {
    int16_t x, y, w, h;
};
constexpr Rect kArt = {12800, 8640, 12800, 10560};
constexpr Rect kLink = {18120, 1240, 2600, 2720};

// The six elements in their focus order; a label names a button whose
// icon alone would not say what it does (0: none).
struct Button {
    Rect place;
    uint8_t addFlags;
    ElementHandler press;
    uint16_t label;
};
constexpr uint8_t kStepping = forms::kAddDrawn | forms::kAddFocusable | forms::kAddEveryPass;
using forms::kFocusable;
const Button kButtons[] = {
    {{21800, 12680, 1400, 2320}, kStepping, CampaignSelectSheet::PreviousCampaign, 0},
    {{21560, 8760, 3800, 3800}, kFocusable | forms::kAddInitialFocus, CampaignSelectSheet::Select, kSelectLabel},
    {{23800, 12680, 1400, 2320}, kStepping, CampaignSelectSheet::NextCampaign, 0},
    {{23920, 17440, 1440, 1280}, kFocusable, CampaignSelectSheet::Back, kBackLabel},
    {{23080, 15160, 1400, 1840}, kFocusable, CampaignSelectSheet::ReplayPreview, kReplayLabel},
};

// The campaign shown, named and described on the card at the left; both
// follow the campaign index at once.
struct CampaignText {
    Rect place;
    uint16_t firstText;   // campaign 0's; the others follow
    uint16_t font;
    uint16_t style;
};
const CampaignText kCampaignTexts[] = {
    {{800, 960, 10520, 1600}, kFirstName, kNameFont, kNameStyle},
    {{800, 2960, 10520, 15200}, kFirstDescription, kDescriptionFont, kPlain},
};

struct CampaignTextElement : UiElement {
    using UiElement::UiElement;
    const CampaignText* text = nullptr;
};

int32_t DrawCampaignText(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr || g_TextManager == nullptr) return 0;
    const CampaignText& t = *static_cast<CampaignTextElement*>(e)->text;
    RestoreBackground(sheet, e);
    Window& w = *sheet->window;
    w.SetFont(t.font, nullptr, nullptr, nullptr);
    w.SetColour(kCampaignTextColour);
    VirtualPoint end{0, 0};
    const auto campaign = static_cast<uint16_t>(static_cast<CampaignSelectSheet*>(sheet)->campaign);
    g_TextManager->PrintSimple(static_cast<uint16_t>(t.firstText + campaign), end, w, {e->x, e->y}, {e->w, e->h},
                               t.style);
    return 0;
}

uint16_t DefaultRecordWord(int campaign, int at) {
    const uint8_t* record = DefaultCareerRecord(campaign);
    return static_cast<uint16_t>(record[at] | record[at + 1] << 8);
}

CampaignSelectSheet* Self(Sheet* sheet) { return static_cast<CampaignSelectSheet*>(sheet); }

// The pointer's rectangle: the strip at the top taken (+1) or given back (-1).
void MovePointerTop(int sign) {
    if (g_ScreenRecord == nullptr) return;
    g_ScreenRecord->virtualY += sign * kPointerStrip;
    g_ScreenRecord->virtualHeight -= sign * kPointerStrip;
}

int32_t DrawNothing(Sheet*, UiElement*) { return 0; }

int32_t DrawOutline(Sheet* sheet, UiElement* e) {
    FrameElement(sheet, e, kLinkOutline);
    return 0;
}

int32_t OpenCampaignSelect(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(NewCampaignSelectSheet);
    return 0;
}
}  // namespace

uint16_t CampaignPreviewVideo(int campaign) { return DefaultRecordWord(campaign, kPreviewVideoByte); }
int16_t CampaignPictureOf(int campaign) { return static_cast<int16_t>(DefaultRecordWord(campaign, kPictureByte)); }

// --- The campaign select sheet ----------------------------------------------------------

CampaignSelectSheet::CampaignSelectSheet() {
    backgroundPicture = kFirstPicture;
    window = static_cast<Window*>(g_ScreenRecord);
    campaign = 0;
    art = AddElement(forms::kAddDrawn, (new UiElement(kArt.x, kArt.y, kArt.w, kArt.h))->SetDraw(DrawArt));
    for (const Button& b : kButtons) {
        auto* e = new UiElement(b.place.x, b.place.y, b.place.w, b.place.h);
        e->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16)->SetPress(b.press);
        AddElement(b.addFlags, e);
        if (b.press == Back) PressOnEscape(this, e);
        if (b.label != 0) AddPlateLabel(this, e, b.label);
    }
    for (const CampaignText& t : kCampaignTexts) {
        auto* e = new CampaignTextElement(t.place.x, t.place.y, t.place.w, t.place.h);
        e->text = &t;
        campaignTexts[&t - kCampaignTexts] = AddElement(forms::kAddDrawn, e->SetDraw(DrawCampaignText));
    }
    Sheet::OnChildClosed = static_cast<SheetRoutine>(&CampaignSelectSheet::OnChildClosed);
    preview = NewVideoFrame(window, kPreviewPlace, kPreviewSize, CampaignPreviewVideo(0));
    if (!ChildSheet(preview)) preview = nullptr;
    MovePointerTop(1);
}

CampaignSelectSheet::~CampaignSelectSheet() { MovePointerTop(-1); }

Sheet* NewCampaignSelectSheet() {
    SetCareerInPlay(false);   // the career before, if any, is left
    return new CampaignSelectSheet;
}

// The running preview is closed first; its close is carried out later, so
// it still counts as the first child and the new one queues behind it.
void CampaignSelectSheet::StartPreview() {
    Sheet* frame = NewVideoFrame(window, kPreviewPlace, kPreviewSize, CampaignPreviewVideo(campaign));
    bool queued;
    if (preview != nullptr) {
        preview->Close(0);
        queued = NextChildSheet(frame);
    } else {
        queued = ChildSheet(frame);
    }
    // The framework takes one new sheet a frame: a preview it cannot take
    // now is not started.
    preview = queued ? frame : nullptr;
}

// The new art is drawn over the buttons and their labels that stand on it:
// they follow the art in the drawn list, so marked with it they are drawn
// again over it in the same pass, the focused one still highlighted.
void CampaignSelectSheet::ShowCampaign() {
    StartPreview();
    backgroundPicture = CampaignPictureOf(campaign);
    Redraw(kRedrawPlain, art);
    for (UiElement* e = art->firstLink; e != nullptr; e = e->firstLink)
        if (e->x < art->x + art->w && art->x < e->x + e->w && e->y < art->y + art->h && art->y < e->y + e->h)
            Redraw(kRedrawElement, e);
    for (UiElement* e : campaignTexts) Redraw(kRedrawPlain, e);
}


int32_t CampaignSelectSheet::PreviousCampaign(Sheet* sheet, UiElement*) {
    CampaignSelectSheet* s = Self(sheet);
    if (s->campaign <= 0) s->campaign = kCampaigns;
    --s->campaign;
    s->ShowCampaign();
    return 0;
}

int32_t CampaignSelectSheet::NextCampaign(Sheet* sheet, UiElement*) {
    CampaignSelectSheet* s = Self(sheet);
    ++s->campaign;
    if (s->campaign > kCampaigns - 1) s->campaign = 0;
    s->ShowCampaign();
    return 0;
}

int32_t CampaignSelectSheet::ReplayPreview(Sheet* sheet, UiElement*) {
    Self(sheet)->StartPreview();
    return 0;
}

// The art area shows the current picture at once, without a redraw of the
// whole sheet.
int32_t CampaignSelectSheet::DrawArt(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr || sheet->backgroundPicture == forms::kNoPicture) return 0;
    Window part;
    part.InitRect(*sheet->window, {e->x, e->w, e->y, e->h}, 1);
    part.DrawPicture(static_cast<uint16_t>(sheet->backgroundPicture));
    return 0;
}

int32_t CampaignSelectSheet::Select(Sheet* sheet, UiElement*) {
    CampaignSelectSheet* s = Self(sheet);
    s->ApplyElements();
    g_GameMode = static_cast<uint8_t>(s->campaign);
    NewCareer();
    s->SwitchRoot(NewCareerSetupSheet);
    return 0;
}

int32_t CampaignSelectSheet::Back(Sheet* sheet, UiElement*) {
    TitleFocusOn(title::kCampaignsText);
    sheet->SwitchRoot(NewTitleSheet);
    return 0;
}

// Only the frame the sheet holds is forgotten: a replaced one closes late.
void CampaignSelectSheet::OnChildClosed(Sheet* closed) {
    if (closed == preview) preview = nullptr;
}

// --- The campaign link sheet ------------------------------------------------------------

CampaignLinkSheet::CampaignLinkSheet() {
    backgroundPicture = kLinkPicture;
    AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
               (new UiElement(kLink.x, kLink.y, kLink.w, kLink.h))
                   ->SetDraw(DrawNothing)
                   ->SetDrawHighlighted(DrawOutline)
                   ->SetPress(OpenCampaignSelect));
}

Sheet* NewCampaignLinkSheet() { return new CampaignLinkSheet; }
