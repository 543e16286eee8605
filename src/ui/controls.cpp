// UI controls: message boxes and text editing.
#include "ui/controls.h"

#include <cstring>

#include "H/codes.h"
#include "general/keyboard.h"
#include "graphics/wrapper.h"
#include "ui/uitools.h"

namespace {
// The box's fixed size in virtual units; the close button at 10360, 3480 and 1440 by 1600 ends at
// 11800, 5080, inside it.
constexpr int16_t kBoxWidth = 12080;
constexpr int16_t kBoxHeight = 5520;

constexpr uint16_t kNoticePicture = 0x6509;
constexpr uint16_t kStatusPicture = 0x650A;
constexpr uint16_t kResultPicture = 0x6509;
constexpr uint16_t kTitleNormal = 662;
constexpr uint16_t kTitleOther = 661;
constexpr uint16_t kNoticeBody = 679;
constexpr uint16_t kStatusList = 8448;
constexpr uint16_t kResultList = 9472;
// ListBox gives codes below the limit kTitleNormal and the rest kTitleOther: status codes 0 to 3
// get the normal title and 4 on the other; result codes 0 to 4 get the normal one.
constexpr int16_t kStatusTitleLimit = 4;
constexpr int16_t kResultTitleLimit = 5;

constexpr uint16_t kTitleFont = 0x6608;
constexpr uint16_t kBodyFont = 0x6602;
constexpr uint16_t kTitleStyle = 0x8010;
constexpr uint16_t kBodyStyle = 0x800C;
constexpr uint8_t kTitleColour = 0;
constexpr uint8_t kBodyColour = 15;
constexpr int16_t kNoticeBodyHeight = 5520;
constexpr int16_t kOtherBodyHeight = 3120;
// A failure box's text (a file that could not be saved, and why; the game's
// end after it) runs to six lines: it takes the box's whole field below
// the title's bar (its margin clear of the bar), down to the box's foot,
// not the three lines from the body's usual top.
constexpr int16_t kFailureBodyTop = 912;
// 5520 - 912 = 4608, so the failure text ends exactly at the box's foot.
constexpr int16_t kFailureBodyHeight = kBoxHeight - kFailureBodyTop;

// The editing commands of the command table and their resting handlers.
constexpr int kCommandType = 33;
// BeginEdit points these seven commands at the field, and EndEdit walks this list to put each back
// to its entry in kDefaultCommands.
constexpr int kEditCommands[] = {kCommandEscape, kCommandRight, kCommandLeft, kCommandDeleteBefore,
                                 kCommandDeleteAfter, kCommandBlank, kCommandType};

// Fields being edited, so that a 32-bit command argument can name one.
constexpr int kFieldSlots = 8;
// Slot i is named by argument i + 1, so the argument 0 that EndEdit leaves in the restored
// commands names no field.
EditField* g_fields[kFieldSlots] = {};

// Close redraws the parent and deletes the box at once during the sheet phase that deletes, or
// queues it as PendingClose; a second close queued in the same frame is refused.
int32_t CloseBox(Sheet* sheet, UiElement*) {
    sheet->Close(uitools::kRedrawParent);
    return 0;
}

// Makes the box's area inside the parent at position, sets the box's own window inside it as the
// sheet's window, and adds the title drawn across the whole top; the caller adds the body and the
// button.
MessageBox* MakeBox(VirtualPoint position, Window* parent, uint16_t picture, uint16_t title) {
    auto* box = new MessageBox;
    Window area;
    // The rectangle gives x and width, then y and height.
    area.InitRect(*parent, {position.x, kBoxWidth, position.y, kBoxHeight}, 1);
    box->box.InitAligned(area, kAlignStart, kAlignStart, 1);
    box->window = &box->box;
    box->backgroundPicture = static_cast<int16_t>(picture);
    box->AddElement(forms::kAddDrawn,
                    NewTextElement(0, 120, kBoxWidth, 2400, title, kTitleFont, kTitleColour, kTitleStyle));
    return box;
}

// The plate says what pressing it does.
void AddCloseButton(MessageBox* box) {
    UiElement* close = box->AddElement(forms::kAddInitialFocus, (new UiElement(10360, 3480, 1440, 1600))
                                                                    ->SetPress(CloseBox)
                                                                    ->SetDraw(RestoreBackground)
                                                                    ->SetDrawHighlighted(HighlightRamp16));
    AddPlateLabel(box, close, uitools::kOkLabel);
    PressOnEscape(box, close);
}

Sheet* ListBox(VirtualPoint position, Window* parent, uint16_t picture, int16_t code, int16_t titleLimit,
               uint16_t list) {
    MessageBox* box = MakeBox(position, parent, picture, code < titleLimit ? kTitleNormal : kTitleOther);
    TextElement* body = NewTextElement(160, 2400, 9600, kOtherBodyHeight, list, kBodyFont, kBodyColour, kBodyStyle);
    body->listEntry = code;
    box->AddElement(forms::kAddDrawn, body);
    AddCloseButton(box);
    return box;
}
}  // namespace

// window points at the box member, which is destroyed before Sheet's destructor runs, so it is
// cleared first.
MessageBox::~MessageBox() { window = nullptr; }

Sheet* CreateNoticeBox(VirtualPoint position, Window* parent) {
    MessageBox* box = MakeBox(position, parent, kNoticePicture, kTitleNormal);
    box->AddElement(forms::kAddDrawn,
                    NewTextElement(160, 2400, 9600, kNoticeBodyHeight, kNoticeBody, kBodyFont, kBodyColour, kBodyStyle));
    AddCloseButton(box);
    return box;
}

// Each listed write fault has its own text; any value not listed falls to the default.
uint16_t NotSavedText(WriteFault fault) {
    switch (fault) {
    case WriteFault::FolderInPlace: return 0x07F5;
    case WriteFault::NotAFile: return 0x07F6;
    case WriteFault::OutsideDrive: return 0x07F7;
    case WriteFault::NoFolder: return 0x07F8;
    case WriteFault::NoFreeName: return 0x07F9;
    case WriteFault::FileForFolder: return 0x2C80;
    case WriteFault::TemporaryFolder: return 0x2C81;
    case WriteFault::TemporaryNotAFile: return 0x2C82;
    case WriteFault::TemporaryOutsideDrive: return 0x2C83;
    default: return 0x07F0;   // the disk full or write-protected
    }
}

Sheet* CreateFailureBox(VirtualPoint position, Window* parent, TextRef body) {
    MessageBox* box = MakeBox(position, parent, kNoticePicture, kTitleOther);
    // The body is kept on the box's own text page, which Sheet's destructor frees, so the caller's
    // text need not outlive the box; without a text manager the reference is used as given.
    const TextRef kept = g_TextManager != nullptr ? g_TextManager->MakePermanent(&box->textPage, body) : body;
    // The body starts at kFailureBodyTop rather than 2400, leaving room for the six lines of text.
    box->AddElement(forms::kAddDrawn, NewTextElement(160, kFailureBodyTop, 9600, kFailureBodyHeight, kept, kBodyFont,
                                                     kBodyColour, kBodyStyle));
    AddCloseButton(box);
    return box;
}

// Status and result boxes differ only in picture, title limit and list text; the code picks both
// the title and the body's entry.
Sheet* CreateStatusBox(VirtualPoint position, Window* parent, int16_t code) {
    return ListBox(position, parent, kStatusPicture, code, kStatusTitleLimit, kStatusList);
}

Sheet* CreateResultBox(VirtualPoint position, Window* parent, int16_t code) {
    return ListBox(position, parent, kResultPicture, code, kResultTitleLimit, kResultList);
}

// --- Text editing --------------------------------------------------------------------

int32_t EditFieldArgument(EditField* field) {
    int free = -1;
    for (int i = 0; i < kFieldSlots; ++i) {
        // A field already registered keeps its number, so beginning its edit again takes no new
        // slot.
        if (g_fields[i] == field) return i + 1;
        if (free < 0 && g_fields[i] == nullptr) free = i;
    }
    // With all eight slots held by other fields, the field in slot 8 loses its number: its
    // commands' argument 8 now names the new field.
    if (free < 0) free = kFieldSlots - 1;  // the newest edit takes the last slot
    g_fields[free] = field;
    return free + 1;
}

EditField* EditFieldOf(int32_t argument) {
    // Zero, negative or past-the-slots arguments name no field.
    if (argument < 1 || argument > kFieldSlots) return nullptr;
    return g_fields[argument - 1];
}

namespace {
void ForgetField(EditField* field) {
    // Clears every slot holding the field, so a stale command argument finds null.
    for (EditField*& f : g_fields)
        if (f == field) f = nullptr;
}
}  // namespace

void EditField::BeginEdit(Sheet* sheet, EditField* f) {
    // Only the first call places the mark; later calls just point the commands at the field again.
    if (f->cursor == controls::kNotEditing) {
        if (f->buffer == nullptr || f->size < 2) return;  // no room for the mark and the end
        // A text that fills the buffer gives its last characters to the mark.
        int16_t len = static_cast<int16_t>(strnlen(f->buffer, static_cast<size_t>(f->size)));
        // With size 8 and a 7-character text, len becomes 6: the mark overwrites the seventh
        // character, the terminator goes at index 7, cursor is 6 and length 7.
        if (len > f->size - 2) len = static_cast<int16_t>(f->size - 2);
        f->buffer[len] = static_cast<char>(controls::kCursorMark);
        f->buffer[len + 1] = 0;
        f->cursor = len;
        f->length = static_cast<int16_t>(len + 1);
    }
    int32_t argument = EditFieldArgument(f);
    sheet->SetCommand(kCommandRight, CursorRight, argument);
    sheet->SetCommand(kCommandLeft, CursorLeft, argument);
    sheet->SetCommand(kCommandDeleteBefore, DeleteBefore, argument);
    sheet->SetCommand(kCommandDeleteAfter, DeleteAfter, argument);
    sheet->SetCommand(kCommandBlank, Blank, argument);
    sheet->SetCommand(kCommandType, Type, argument);
    sheet->SetCommand(kCommandEscape, ClearText, argument);
}

int32_t EditField::RemoveCursor(Sheet*, UiElement* e) {
    auto* f = static_cast<EditField*>(e);
    // The mark is removed only when it still stands at the cursor; either way the field ends not
    // editing, which makes Editing refuse its commands.
    if (f->cursor >= 0 && f->cursor < f->size &&
        static_cast<uint8_t>(f->buffer[f->cursor]) == controls::kCursorMark) {
        f->RemoveAtCursor();
        f->length = static_cast<int16_t>(f->length - 1);
    }
    f->cursor = controls::kNotEditing;
    return 0;
}

// The constructor sets the apply flag, so Sheet::ApplyElements calls RemoveCursor for this field.
EditField* EditField::Create(EditField* field, int16_t x, int16_t y, int16_t w, int16_t h) {
    *field = EditField(x, y, w, h);
    field->buffer = nullptr;
    field->cursor = controls::kNotEditing;
    field->apply = RemoveCursor;
    return field;
}

void EditField::EndEdit(Sheet* sheet, EditField* f) {
    // A sheet without a command table had no commands bound by BeginEdit, and the field keeps its
    // mark and slot.
    if (sheet->commandTable == nullptr) return;
    RemoveCursor(sheet, f);
    ForgetField(f);
    for (int code : kEditCommands) sheet->SetCommand(code, kDefaultCommands[code].handler, 0);
}

bool EditField::InsertAtCursor(char c) {
    // The field grows only while the terminator's index is below size - 1; when full, the
    // character at size - 2 is dropped and the length stays.
    bool grows = length < size - 1;
    int32_t last = grows ? length : size - 2;   // the last byte that moves right
    for (int32_t i = last; i >= cursor; --i) buffer[i + 1] = buffer[i];
    if (!grows) buffer[size - 1] = 0;
    buffer[cursor] = c;
    return grows;
}

void EditField::RemoveAtCursor() {
    // Shifts left from the cursor up to and including the terminator, so the character at the
    // cursor goes; the caller adjusts length.
    for (int32_t i = cursor; i < size - 1 && buffer[i] != 0; ++i) buffer[i] = buffer[i + 1];
}

namespace {
// The field of an editing command, when it is still being edited.
EditField* Editing(int32_t argument) {
    EditField* f = EditFieldOf(argument);
    // A field whose edit has ended gives null, and its commands neither change nor redraw it.
    return f != nullptr && f->cursor >= 0 && f->buffer != nullptr ? f : nullptr;
}

void Insert(Sheet* sheet, EditField* f, char c) {
    // With size 8 the cursor can reach 6, leaving the mark at index 6 and the terminator at 7;
    // past that, characters are refused but the field is still redrawn.
    if (f->cursor < f->size - 2) {
        // The character takes the mark's place and the mark moves one right, so the cursor follows
        // it.
        if (f->InsertAtCursor(c)) f->length = static_cast<int16_t>(f->length + 1);
        f->cursor = static_cast<int16_t>(f->cursor + 1);
    }
    sheet->Redraw(1, f);
}
}  // namespace

void EditField::Type(Sheet* sheet, int32_t argument) {
    if (EditField* f = Editing(argument))
        Insert(sheet, f, static_cast<char>(g_KeyboardHandler->Sink().eventCharacter));
}

void EditField::Blank(Sheet* sheet, int32_t argument) {
    if (EditField* f = Editing(argument)) Insert(sheet, f, ' ');
}

void EditField::CursorLeft(Sheet* sheet, int32_t argument) {
    EditField* f = Editing(argument);
    if (f == nullptr) return;
    if (f->cursor > 0) {
        // Moves the character before the mark into the mark's slot, then puts the mark one place
        // earlier; the length is unchanged.
        f->buffer[f->cursor] = f->buffer[f->cursor - 1];
        f->cursor = static_cast<int16_t>(f->cursor - 1);
        f->buffer[f->cursor] = static_cast<char>(controls::kCursorMark);
    }
    sheet->Redraw(1, f);
}

void EditField::CursorRight(Sheet* sheet, int32_t argument) {
    EditField* f = Editing(argument);
    if (f == nullptr) return;
    // Below length - 1 means some character still follows the mark.
    if (f->cursor < f->length - 1) {
        f->buffer[f->cursor] = f->buffer[f->cursor + 1];
        f->cursor = static_cast<int16_t>(f->cursor + 1);
        f->buffer[f->cursor] = static_cast<char>(controls::kCursorMark);
    }
    sheet->Redraw(1, f);
}

void EditField::DeleteBefore(Sheet* sheet, int32_t argument) {
    EditField* f = Editing(argument);
    if (f == nullptr) return;
    if (f->cursor > 0) {
        // Stepping onto the character before the mark and removing it slides the mark back into
        // the cursor's place.
        f->cursor = static_cast<int16_t>(f->cursor - 1);
        f->RemoveAtCursor();
        f->length = static_cast<int16_t>(f->length - 1);
    }
    sheet->Redraw(1, f);
}

void EditField::DeleteAfter(Sheet* sheet, int32_t argument) {
    EditField* f = Editing(argument);
    if (f == nullptr) return;
    if (f->cursor < f->length - 1) {
        // Steps onto the character after the mark, removes it, and steps back, so the mark stays
        // where it was.
        f->cursor = static_cast<int16_t>(f->cursor + 1);
        f->RemoveAtCursor();
        f->cursor = static_cast<int16_t>(f->cursor - 1);
        f->length = static_cast<int16_t>(f->length - 1);
    }
    sheet->Redraw(1, f);
}

void EditField::ClearText(Sheet* sheet, int32_t argument) {
    EditField* f = Editing(argument);
    if (f == nullptr) return;
    // Bound to Escape by BeginEdit: the text becomes the mark alone.
    f->buffer[0] = static_cast<char>(controls::kCursorMark);
    f->buffer[1] = 0;
    f->length = 1;
    f->cursor = 0;
    sheet->Redraw(1, f);
}

void InitControlsModule() {
    // Clears every slot, so no argument names a field from an earlier run.
    for (EditField*& f : g_fields) f = nullptr;
}
