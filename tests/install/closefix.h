// Test support for closing the install program's window: the program's
// answer to the close in use while a test runs, and what the question
// standing asks.
#pragma once
#include "H/codes.h"
#include "install/instclos.h"
#include "platform/winclose.h"
#include "ui/closeask.h"
#include "ui/uitools.h"

namespace testinstall {

struct InstallClosing {
    InstallClosing() { UseCloseAsking(InstallCloseAsking()); }
    ~InstallClosing() {
        SheetFrameStep = nullptr;
        platform::SetWindowCloseRoutine(nullptr);
    }
    InstallClosing(const InstallClosing&) = delete;
    InstallClosing& operator=(const InstallClosing&) = delete;

    // The question standing (it has the keys), null without one.
    static QuestionBox* Question() { return CloseQuestionStands() ? dynamic_cast<QuestionBox*>(FocusSheet) : nullptr; }
    // The text it asks: its first element's.
    static uint16_t Asked() {
        QuestionBox* q = Question();
        return q != nullptr && q->drawnList != nullptr ? static_cast<TextElement*>(q->drawnList)->text : 0;
    }
    // Yes, as its button answers.
    static void AnswerYes() {
        QuestionBox* q = Question();
        if (q == nullptr) return;
        *q->answer = 1;
        q->Close(kRedrawParent);
    }
};

}  // namespace testinstall
