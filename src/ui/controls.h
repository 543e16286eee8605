// UI controls: three message boxes (a title, a body text and one close
// button) and the editing of a text field in place: while a field is being
// edited a cursor mark stands in its text and the sheet's command table
// sends the editing commands to the field.
#pragma once
#include <cstdint>

#include "files/filesave.h"
#include "graphics/wrapper.h"
#include "text/textref.h"
#include "ui/forms.h"

namespace controls {
inline constexpr uint8_t kCursorMark = 127;
inline constexpr int16_t kNotEditing = -1;
}  // namespace controls

// A message box: a sheet with its own window.
class MessageBox : public Sheet {
public:
    ~MessageBox() override;
    Window box;
};

Sheet* CreateNoticeBox(VirtualPoint position, Window* parent);
// A box that tells the player what failed: the title "Problem" over a body
// text that the box keeps on its own text page while it is open.
Sheet* CreateFailureBox(VirtualPoint position, Window* parent, TextRef body);
// The text that tells a file the player keeps was not written, and why
// (the file's name its parameter).
uint16_t NotSavedText(WriteFault fault);
Sheet* CreateStatusBox(VirtualPoint position, Window* parent, int16_t code);
Sheet* CreateResultBox(VirtualPoint position, Window* parent, int16_t code);

// A text field. Its apply handler (flag 0x40) lets Sheet::ApplyElements end
// an editing in progress.
struct EditField : ApplyElement {
    EditField() = default;
    // The rectangle constructor: of the flag byte only bit 7 stays, and the
    // field gains the apply flag.
    EditField(int16_t x, int16_t y, int16_t w, int16_t h) : ApplyElement(x, y, w, h) {
        flags = static_cast<uint16_t>((flags & 0xFF80) | forms::kApplyFlag);
    }
    // Sets up a field the caller allocated: the rectangle, no buffer, not
    // editing, and RemoveCursor as its apply handler.
    static EditField* Create(EditField* field, int16_t x, int16_t y, int16_t w, int16_t h);
    EditField* SetBuffer(char* text, int16_t bytes) {
        buffer = text;
        size = bytes;
        return this;
    }

    char* buffer = nullptr;
    int16_t size = 0;      // bytes of the buffer
    int16_t length = 0;    // of the text, the cursor mark included
    int16_t cursor = controls::kNotEditing;

    static void BeginEdit(Sheet* sheet, EditField* field);
    static void EndEdit(Sheet* sheet, EditField* field);
    static int32_t RemoveCursor(Sheet* sheet, UiElement* field);

    // The editing commands; the argument is the field.
    static void Type(Sheet* sheet, int32_t field);
    static void Blank(Sheet* sheet, int32_t field);
    static void CursorLeft(Sheet* sheet, int32_t field);
    static void CursorRight(Sheet* sheet, int32_t field);
    static void DeleteBefore(Sheet* sheet, int32_t field);
    static void DeleteAfter(Sheet* sheet, int32_t field);
    static void ClearText(Sheet* sheet, int32_t field);

    bool InsertAtCursor(char c);
    void RemoveAtCursor();
};

// Command arguments are 32 bits: fields are registered to get a number.
EditField* EditFieldOf(int32_t argument);
int32_t EditFieldArgument(EditField* field);

// The module: no field is being edited.
void InitControlsModule();
