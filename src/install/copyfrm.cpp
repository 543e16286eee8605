// The copy progress frame.
#include "install/copyfrm.h"

#include "graphics/wrapper.h"
#include "install/copier.h"
#include "install/instkit.h"
#include "install/roots.h"
#include "install/sndcfg.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {

constexpr int16_t kPicture = 26034;
constexpr uint16_t kFont = 26119;
constexpr uint8_t kTextColour = 4;
constexpr uint8_t kBarColour = 15;
// The copying line takes one snippet (the file name) and the failure line takes two (the reason
// text, then the file name).
constexpr uint16_t kCopyingText = 1794;
constexpr uint16_t kDestinationText = 1797;
constexpr uint16_t kPercentText = 1798;
constexpr uint16_t kFailedText = 2051;
// The lines halve the blank as every other text style does: at its full
// width their word spaces would be twice as wide as a letter.
constexpr uint16_t kLineStyle = 0x8050;
constexpr uint16_t kDestinationStyle = 0x8850;
constexpr uint16_t kPercentStyle = 0x8050;

// The text of each copy failure; text 96 for any other.
struct FaultName {
    InstallFault fault;
    uint16_t text;
};
constexpr FaultName kFaultTexts[] = {
    {InstallFault::SourceMissing, 240}, {InstallFault::ReadError, 241}, {InstallFault::NoFolder, 242},
    {InstallFault::WriteFailed, 243},   {InstallFault::NoMemory, 244},  {InstallFault::PathTooLong, 245},
};
constexpr uint16_t kOtherFault = 96;

// Valid only for sheets that are CopyProgressFrame objects; each handler below is attached only to
// this frame's elements in the constructor.
CopyProgressFrame* Self(Sheet* sheet) { return static_cast<CopyProgressFrame*>(sheet); }

// Prints into the element's box with the given style; the end position the text manager reports is
// discarded.
void Print(Sheet* sheet, UiElement* e, uint16_t style, TextRef text) {
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, style, text);
}

// The last file is copied: the install directory becomes current and
// ROOTS.DIR is rewritten, once.
void Finish(CopyProgressFrame* self) {
    // The flag is set before the directory change and the rewrite, so a later draw that reaches
    // Finish again returns at once. When ChangeToDestination fails, ROOTS.DIR is left alone, but
    // the frame still closes.
    if (self->finished) return;
    self->finished = true;
    if (ChangeToDestination(*self->state)) RewriteRoots(*self->state);
    self->Close(kRedrawNothing);
}

}  // namespace

// A linear search of kFaultTexts; None, and any fault missing from the table, get the catch-all
// text.
uint16_t FaultText(InstallFault fault) {
    for (const FaultName& f : kFaultTexts)
        if (f.fault == fault) return f.text;
    return kOtherFault;
}

CopyProgressFrame::CopyProgressFrame(VirtualPoint position, Window* parent, InstallState* installState)
    : state(installState) {
    // With a parent, the frame's window is aligned at the top left of a full-screen area of the
    // parent, and window points at the member frame; without one, window is left as the base class
    // set it.
    if (parent != nullptr) {
        Window area;
        area.InitRect(*parent, {0, forms::kScreenWidth, 0, forms::kScreenHeight}, 1);
        frame.InitAligned(area, kAlignStart, kAlignStart, 1);
        window = &frame;
    }
    backgroundPicture = kPicture;
    AddElement(instkit::kMessage, NewSheetHeading(heading::kCopy));
    x = static_cast<int16_t>(position.x);
    y = static_cast<int16_t>(position.y);
    w = forms::kScreenWidth;
    h = forms::kScreenHeight;
    // The copy line's draw handler is CopyStep, so the copying advances once for each frame in
    // which this element is drawn.
    AddElement(instkit::kEveryFrame, KitNew<TextElement>(3360, 16040, 18960, 600)->SetDraw(CopyStep));
    AddElement(instkit::kEveryFrame, KitNew<TextElement>(3360, 16800, 18960, 600)->SetDraw(DrawCopyDestination));
    // The bar presses nothing: the keys pass it by.
    AddElement(instkit::kEveryFrameButton,
               PointerOnly(KitNew<UiElement>(4800, 17960, 16000, 440)->SetDraw(DrawCopyBar)->SetDrawHighlighted(DrawCopyBar)));
    UiElement* cancel = AddElement(instkit::kButton, KitNew<UiElement>(23760, 17360, 1440, 1280)
                                                         ->SetDraw(RestoreBackground)
                                                         ->SetDrawHighlighted(HighlightRamp16)
                                                         ->SetPress(CancelCopy));
    AddPlateLabel(this, cancel, uitools::kCancelLabel);
    PressOnEscape(this, cancel);
}

// window may point at the member frame, which ends with this object, so it is cleared before the
// base destructor runs.
CopyProgressFrame::~CopyProgressFrame() { window = nullptr; }

int32_t CopyProgressFrame::CopyStep(Sheet* sheet, UiElement* e) {
    CopyProgressFrame* self = Self(sheet);
    InstallState& s = *self->state;
    if (self->finished) return 0;
    // Without a window or a text manager the copying still goes on; only the printing is skipped.
    bool drawing = sheet->window != nullptr && g_TextManager != nullptr;
    if (drawing) {
        sheet->window->SetFont(kFont, nullptr, nullptr, nullptr);
        RestoreBackground(sheet, e);
    }
    // shown runs one ahead of copyIndex. The first frame only prints name 0; each later frame
    // prints name shown and then copies file copyIndex, so the name on screen is the file the next
    // frame copies. For three files: frame 1 shows 0; frame 2 copies 0 and shows 1; frame 3 copies
    // 1 and shows 2.
    if (s.Listed() && static_cast<uint32_t>(self->copyIndex) < s.FileCount()) {
        if (drawing) {
            sheet->window->SetColour(kTextColour);
            Print(sheet, e, kLineStyle,
                  g_TextManager->Snip1(kCopyingText, g_TextManager->StringText(s.EscapedName(static_cast<uint32_t>(self->shown)))));
        }
        if (self->shown != self->copyIndex) {
            uint32_t file = static_cast<uint32_t>(self->copyIndex++);
            InstallFault fault = InstallFault::None;
            // On failure, copyIndex goes back to the failed file and shown ends unchanged. The
            // next frame therefore prints the copying line again and retries the same file, and
            // the failure text stays only for the frame that failed.
            if (!CopyOneFile(s, file, &fault)) {
                --self->copyIndex;
                if (drawing) {
                    RestoreBackground(sheet, e);
                    TextRef reason = g_TextManager->Snip0(FaultText(fault));
                    Print(sheet, e, kLineStyle,
                          g_TextManager->Snip2(kFailedText, reason, g_TextManager->StringText(s.EscapedName(file))));
                }
                --self->shown;
            }
        }
        ++self->shown;
    }
    // An unlisted state, or one whose files are all copied, ends the frame through Finish.
    if (!s.Listed() || static_cast<uint32_t>(self->copyIndex) >= s.FileCount()) Finish(self);
    return 0;
}

int32_t CopyProgressFrame::DrawCopyDestination(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr || g_TextManager == nullptr) return 0;
    sheet->window->SetFont(kFont, nullptr, nullptr, nullptr);
    RestoreBackground(sheet, e);
    sheet->window->SetColour(kTextColour);
    Print(sheet, e, kDestinationStyle,
          g_TextManager->Snip1(kDestinationText, g_TextManager->StringText(Self(sheet)->state->Destination())));
    return 0;
}

int32_t CopyProgressFrame::DrawCopyBar(Sheet* sheet, UiElement* e) {
    CopyProgressFrame* self = Self(sheet);
    const InstallState& s = *self->state;
    uint64_t total = s.TotalBytes();
    uint64_t filled = 0, percent = 0;
    // Worked example: a bar 16000 wide with 50000 of 200000 bytes copied fills 4000 units and
    // shows 25 percent.
    if (total > 0) {
        filled = s.CopiedBytes() * static_cast<uint64_t>(e->w) / total;
        percent = s.CopiedBytes() * 100 / total;
    } else if (self->finished || static_cast<uint32_t>(self->copyIndex) >= s.FileCount()) {
        // Nothing to count: full once the list is done.
        filled = static_cast<uint64_t>(e->w);
        percent = 100;
    }
    if (sheet->window == nullptr || g_TextManager == nullptr) return 0;
    RestoreBackground(sheet, e);
    sheet->window->SetColour(kBarColour);
    sheet->window->FillRect(e->x, e->y, static_cast<int32_t>(filled), e->h);
    sheet->window->SetFont(kFont, nullptr, nullptr, nullptr);
    sheet->window->SetColour(kTextColour);
    Print(sheet, e, kPercentStyle,
          g_TextManager->Snip1(kPercentText, g_TextManager->NumberText(static_cast<int32_t>(percent), 1, 0)));
    return 0;
}

int32_t CopyProgressFrame::CancelCopy(Sheet* sheet, UiElement*) {
    // Cancelling does not call Finish, so from here the destination does not become current and
    // ROOTS.DIR is not rewritten.
    Self(sheet)->state->ClearCopied();
    sheet->Close(RedrawParentCode());
    return 0;
}

Sheet* NewCopyProgressFrame(VirtualPoint position, Window* parent, InstallState* state) {
    return KitNew<CopyProgressFrame>(position, parent, state);
}
