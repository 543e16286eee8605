// The copy progress frame: copies the install list one file a frame from
// inside the draw of its copy line, so the main loop and input go on
// between files; shows the file, the destination and a bar. After the last
// file the install directory becomes current and ROOTS.DIR is rewritten.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "install/instate.h"
#include "ui/forms.h"

class CopyProgressFrame : public Sheet {
public:
    CopyProgressFrame(VirtualPoint position, Window* parent, InstallState* state);
    ~CopyProgressFrame() override;
    static int32_t CopyStep(Sheet* sheet, UiElement* element);
    static int32_t DrawCopyDestination(Sheet* sheet, UiElement* element);
    static int32_t DrawCopyBar(Sheet* sheet, UiElement* element);
    static int32_t CancelCopy(Sheet* sheet, UiElement* element);

    int32_t shown = 0;
    int32_t copyIndex = 0;
    InstallState* state;
    Window frame;
    bool finished = false;  // the end is done once, whatever draws follow
};

Sheet* NewCopyProgressFrame(VirtualPoint position, Window* parent, InstallState* state);
// The text that names a copy failure's reason.
uint16_t FaultText(InstallFault fault);
