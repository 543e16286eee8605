// The destination sheet and the drive probe.
#include "install/destsht.h"

#include <cstdio>
#include <cstring>

#include "H/codes.h"
#include "H/pcio.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "install/instkit.h"
#include "install/sndcfg.h"
#include "platform/machine.h"
#include "platform/regs.h"
#include "text/textref.h"

namespace {

constexpr int16_t kPicture = 26038;
using destsht::kPathText;
constexpr uint16_t kFont = 26114;
constexpr uint16_t kHighFont = 26117;
using instkit::kLight;
using instkit::kDark;
constexpr uint16_t kRowStyle = 0x8800;
constexpr uint16_t kPathStyle = 0x8850;
// The number of rows the drive list shows at once; rows past the drive count draw only the
// background.
constexpr int16_t kVisibleRows = 7;
// The command slot bound to CancelCommand; it is bound again in the constructor and on each focus
// change of the path.
constexpr int kCancelCommand = 3;
constexpr uint16_t kBarGlyph = 63;
constexpr uint16_t kBarGlyphHigh = 64;
using instkit::kGlyphOffset;
// DriveLine shifts a value down by 1024 while it exceeds this, up to GB. So 2100 bytes stays "2100
// bytes" and 2101 bytes becomes "2 KB", which keeps the number within its four-digit field.
constexpr uint64_t kUnitStep = 2100;
const char* const kUnits[] = {"bytes", "KB", "MB", "GB"};

// The DOS services the probe calls.
using cdext::kCdSignature;
using cdext::kIsCdDrive;
// DOS function 36h, get free disk space: AX is sectors per cluster (FFFFh for no such drive), BX
// free clusters, CX bytes per sector and DX total clusters.
constexpr uint16_t kFreeSpace = 0x3600;
constexpr uint16_t kNoDrive = 0xFFFF;
// DOS function 60h, canonical name: DS:SI points to the name, ES:DI to a 128-byte answer buffer,
// and carry is set on failure.
constexpr uint16_t kCanonicalName = 0x6000;
constexpr uint16_t kAnswerOffset = 10;
using platform::kStackTop;
constexpr int kAnswerRoom = 128;

DestinationSheet* Self(Sheet* sheet) { return static_cast<DestinationSheet*>(sheet); }

// Gives the real-mode segment of a conventional-memory address. The low four bits are dropped, so
// offsets from it reach the buffer only when the buffer starts on a 16-byte boundary.
uint16_t SegmentOf(const uint8_t* linear) {
    return static_cast<uint16_t>((linear - platform::TheMachine().Conventional()) >> 4);
}

void PrintRow(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font) {
    DestinationSheet* self = Self(sheet);
    int16_t index = static_cast<ListRow*>(e)->index;
    Window* w = sheet->window;
    RestoreBackground(sheet, e);
    // The background is restored before the range check, so rows beyond the listed drives are
    // cleared.
    if (w == nullptr || g_TextManager == nullptr || index < 0 || index >= self->drives) return;
    w->SetColour(colour);
    w->SetFont(font, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, instkit::TextAt(e, kRowStyle), instkit::TextBox(e, kRowStyle), kRowStyle,
                         g_TextManager->StringText(self->lines[index]));
}
int32_t DrawDriveRow(Sheet* sheet, UiElement* e) {
    PrintRow(sheet, e, kLight, kFont);
    return 0;
}
// A row or the path with the focus is also framed: the heavier letters
// alone are hard to tell from the others.
int32_t DrawDriveRowHighlighted(Sheet* sheet, UiElement* e) {
    PrintRow(sheet, e, kDark, kHighFont);
    const int16_t index = static_cast<ListRow*>(e)->index;
    if (index >= 0 && index < Self(sheet)->drives) DrawFocusRing(sheet, e);
    return 0;
}

void DrawPart(Sheet* sheet, UiElement* e, bool high) {
    // Parts with a nonzero step are drawn as plain hot spots; the part with step 0 draws a
    // character from the mouse font.
    if (static_cast<ScrollPart*>(e)->step != 0) {
        if (high) HighlightRamp16(sheet, e);
        else RestoreBackground(sheet, e);
        return;
    }
    RestoreBackground(sheet, e);
    if (sheet->window != nullptr)
        sheet->window->DrawMouseChar(e->x + kGlyphOffset, e->y + kGlyphOffset, high ? kBarGlyphHigh : kBarGlyph);
    if (high) DrawFocusRing(sheet, e);
}
int32_t DrawScrollPart(Sheet* sheet, UiElement* e) {
    DrawPart(sheet, e, false);
    return 0;
}
int32_t DrawScrollPartHighlighted(Sheet* sheet, UiElement* e) {
    DrawPart(sheet, e, true);
    return 0;
}

// Drawing writes the path's first character, so the letter shown follows the selected row even
// before the sheet is accepted.
void PrintPath(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font) {
    DestinationSheet* self = Self(sheet);
    // Without a drive listed the path keeps the letter it came with.
    if (char letter = self->SelectedLetter()) self->path[0] = letter;
    Window* w = sheet->window;
    RestoreBackground(sheet, e);
    if (w == nullptr || g_TextManager == nullptr) return;
    w->SetColour(colour);
    w->SetFont(font, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    TextRef text = g_TextManager->Snip1(kPathText, g_TextManager->StringText(self->path));
    g_TextManager->Print(end, *w, {e->x, e->y}, {e->w, e->h}, kPathStyle, text);
}
int32_t DrawPath(Sheet* sheet, UiElement* e) {
    PrintPath(sheet, e, kLight, kFont);
    return 0;
}
int32_t DrawPathHighlighted(Sheet* sheet, UiElement* e) {
    PrintPath(sheet, e, kDark, kHighFont);
    DrawFocusRing(sheet, e);
    return 0;
}

void CancelCommand(Sheet* sheet, int32_t) { DestinationSheet::CancelDestination(sheet, nullptr); }

// The path takes the typing while it has the focus: the focus starts and
// ends its editing, and Escape cancels the sheet either way.
int32_t FocusPath(Sheet* sheet, UiElement* e) {
    const int32_t taken = UiElement::DefaultFocus(sheet, e);
    // Focus first passes through the default handler. The cancel binding is made after BeginEdit,
    // so it is the last one set for that command.
    EditField::BeginEdit(sheet, static_cast<EditField*>(e));
    sheet->SetCommand(kCancelCommand, CancelCommand, 0);
    return taken;
}
int32_t UnfocusPath(Sheet* sheet, UiElement* e) {
    auto* field = static_cast<EditField*>(e);
    // A cursor of 0 or more marks an edit in progress; EndEdit is called only then, here and in
    // the destructor.
    if (field->cursor >= 0) EditField::EndEdit(sheet, field);
    sheet->SetCommand(kCancelCommand, CancelCommand, 0);
    return UiElement::DefaultUnfocus(sheet, e);
}

UiElement* HotSpot(int16_t x, int16_t y, int16_t w, int16_t h, ElementHandler press) {
    return KitNew<UiElement>(x, y, w, h)->SetPress(press)->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16);
}

}  // namespace

DestinationSheet::DestinationSheet(char* caller, int64_t* free) : callerPath(caller), callerFree(free) {
    list.InitTemplate();
    InitCommands(NoKeyTable());
    SetCommand(kCommandBlank, nullptr, 0);
    backgroundPicture = kPicture;
    AddElement(instkit::kMessage, NewSheetHeading(heading::kDestination));
    std::snprintf(path, sizeof path, "%s", caller);
    drives = ListDrives(this);
    list.SetRect(3360, 7960, 18320, 800)->SetRowStep(0, 800);
    // The row handlers are set before Build; the handlers of the list and its scroll parts are set
    // after it.
    list.SetPress(SelectDrive)->SetDraw(DrawDriveRow)->SetDrawHighlighted(DrawDriveRowHighlighted);
    list.Build(this, drives, nullptr, kVisibleRows, 0, 0);
    ShowFromTop(list);
    list.SetDraw(DrawScrollPart)->SetDrawHighlighted(DrawScrollPartHighlighted);
    for (ScrollPart* part : list.parts)
        if (part != nullptr) part->SetDraw(DrawScrollPart)->SetDrawHighlighted(DrawScrollPartHighlighted);
    field = KitNew<EditField>();
    // The field edits from path + 2, after the drive letter and colon; the letter comes from the
    // selected row instead.
    EditField::Create(field, 3360, 15120, 18880, 1080)->SetBuffer(path + 2, destsht::kDirectoryBytes);
    field->SetDraw(DrawPath)->SetDrawHighlighted(DrawPathHighlighted)->SetFocus(FocusPath)->SetUnfocus(UnfocusPath);
    AddElement(instkit::kEveryFrameButton, field);
    AddPlateLabel(this, AddElement(instkit::kButton, HotSpot(23760, 17360, 1440, 1280, CancelDestination)),
                  uitools::kCancelLabel);
    AddPlateLabel(this, AddElement(instkit::kButton, HotSpot(23840, 14920, 1360, 1480, AcceptDestination)),
                  uitools::kOkLabel);
    // The sheet opens with the focus on the path, which takes the typing.
    current = field;
    EditField::BeginEdit(this, field);
    SetCommand(kCancelCommand, CancelCommand, 0);
}

DestinationSheet::~DestinationSheet() {
    list.FreeRows();
    if (field != nullptr && field->cursor >= 0) EditField::EndEdit(this, field);
}

char DestinationSheet::SelectedLetter() const {
    // lines[i] starts with its drive letter, which DriveLine writes first. An index at or past the
    // count, as when no drive was found, gives 0.
    return selectedDrive < drives ? lines[selectedDrive][0] : 0;
}

int32_t DestinationSheet::SelectDrive(Sheet* sheet, UiElement* row) {
    int16_t index = static_cast<ListRow*>(row)->index;
    if (index >= 0 && index < Self(sheet)->drives) Self(sheet)->selectedDrive = static_cast<uint16_t>(index);
    return 0;
}

int32_t DestinationSheet::AcceptDestination(Sheet* sheet, UiElement*) {
    DestinationSheet* self = Self(sheet);
    // Elements are applied before the path is copied out, and the letter is set from the selected
    // row, as PrintPath does.
    sheet->ApplyElements();
    if (char letter = self->SelectedLetter()) self->path[0] = letter;
    // The whole path array is copied, so the caller's buffer must hold sizeof path bytes. The free
    // space is written only when a drive row is selected; otherwise the caller's value stays.
    std::memcpy(self->callerPath, self->path, sizeof self->path);
    if (self->selectedDrive < self->drives)
        *self->callerFree = static_cast<int64_t>(self->freeBytes[self->selectedDrive]);
    sheet->Close(RedrawParentCode());
    return 0;
}

int32_t DestinationSheet::CancelDestination(Sheet* sheet, UiElement*) {
    sheet->Close(RedrawParentCode());
    return 0;
}

Sheet* NewDestinationSheet(VirtualPoint, Window*, char* path, int64_t* freeSpace) {
    return KitNew<DestinationSheet>(path, freeSpace);
}

void DriveLine(char* line, int bytes, char letter, uint64_t size, uint64_t free) {
    int sizeUnit = 0, freeUnit = 0;
    // Worked example: 8589934592 bytes shifts three times to 8 and is shown in GB; the unit stops
    // at GB whatever value is left.
    while (size > kUnitStep && sizeUnit < 3) {
        size >>= 10;
        ++sizeUnit;
    }
    while (free > kUnitStep && freeUnit < 3) {
        free >>= 10;
        ++freeUnit;
    }
    std::snprintf(line, static_cast<size_t>(bytes), "%c:  \tsize: %4llu %s  \tfree: %4llu %s", letter,
                  static_cast<unsigned long long>(size), kUnits[sizeUnit], static_cast<unsigned long long>(free),
                  kUnits[freeUnit]);
}

int16_t ListDrives(DestinationSheet* sheet) {
    int16_t n = 0;
    char* next = sheet->lineTexts;
    // A and B are never probed, and the loop stops at Z or after kMostDrives drives. Each accepted
    // drive's line takes the next kLineBytes of lineTexts, and lines and freeBytes share its
    // index.
    for (char letter = 'C'; letter <= 'Z' && n < destsht::kMostDrives; ++letter) {
        uint64_t size = 0, free = 0;
        if (ProbeDrive(letter, &size, &free) == nullptr) continue;
        DriveLine(next, destsht::kLineBytes, letter, size, free);
        sheet->lines[n] = next;
        sheet->freeBytes[n] = free;
        next += destsht::kLineBytes;
        ++n;
    }
    return n;
}

const char* ProbeDrive(char letter, uint64_t* size, uint64_t* free) {
    platform::Machine& m = platform::TheMachine();
    // The letter's low five bits give the DOS drive number, with A as 1: 'C' (43h) and 'c' (63h)
    // both give 3. The CD query below takes the zero-based number.
    const int drive = letter & 0x1F;
    *size = *free = 0;
    platform::RealModeRegs r;
    r.setAx(kIsCdDrive);
    r.setCx(static_cast<uint16_t>(drive - 1));
    m.RealModeInterrupt(cdext::kMultiplex, r);
    // Without the CD-ROM extensions nobody answers and AX keeps 150Bh: only
    // their signature makes the answer count.
    if (r.bx() == kCdSignature && r.ax() != 0) return nullptr;
    r = {};
    r.eax = kFreeSpace;
    r.setDx(static_cast<uint16_t>(drive));
    m.RealModeInterrupt(0x21, r);
    if (r.ax() == kNoDrive) return nullptr;
    // Bytes per cluster are sectors per cluster times bytes per sector; for example, 8 × 512 =
    // 4096, so 1000 free clusters give 4096000 free bytes.
    uint64_t cluster = uint64_t{r.ax()} * r.cx();
    *size = cluster * r.dx();
    *free = cluster * r.bx();
    uint8_t* buffer = g_ScreenRecord != nullptr ? g_ScreenRecord->DosBuffer : nullptr;
    // The fallback name lives in a static array, so each call overwrites the one the previous call
    // returned.
    static char root[4];
    std::snprintf(root, sizeof root, "%c:", letter);
    if (buffer == nullptr) return root;
    auto* text = reinterpret_cast<char*>(buffer);
    std::snprintf(text, kAnswerOffset, "%c:\\?", letter);
    r = {};
    r.eax = kCanonicalName;
    // The query at offset 0 and the answer at kAnswerOffset share one segment, which also serves
    // as the stack for the call.
    r.ds = r.es = r.ss = SegmentOf(buffer);
    r.esi = 0;
    r.edi = kAnswerOffset;
    r.sp = kStackTop;
    m.RealModeInterrupt(0x21, r);
    // With carry set, the canonical name failed and the plain "X:" is returned.
    if (r.flags & 1) return root;
    char* answer = text + kAnswerOffset;
    // The search is bounded by the 128-byte answer room; if there is no '?', or it comes first,
    // the plain name is returned.
    char* mark = static_cast<char*>(std::memchr(answer, '?', kAnswerRoom));
    if (mark == nullptr || mark == answer) return root;
    mark[-1] = 0;  // "C:\?" becomes "C:"
    // The result points into the DOS buffer and holds only until that buffer is next written.
    return answer;
}
