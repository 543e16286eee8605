// Test support for closing the install program's window: the program's
// answer to the close in use while a test runs, and what the question
// standing asks.
#pragma once
#include <gtest/gtest.h>

#include <functional>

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
    // Closing the window asks `text`; `no` (Esc) leaves the screen as it
    // was, the keys where they were; closed again, yes ends the program.
    // `run` runs frames and says whether the program goes on.
    static void CheckAsks(uint16_t text, const std::function<bool(int)>& run, const std::function<void()>& no) {
        Sheet* top = TopSheet;
        Sheet* keys = FocusSheet;
        platform::RequestWindowClose();
        ASSERT_TRUE(run(2));
        ASSERT_TRUE(CloseQuestionStands());
        EXPECT_EQ(Asked(), text);
        no();
        ASSERT_TRUE(run(2));
        EXPECT_FALSE(CloseQuestionStands());
        EXPECT_EQ(TopSheet, top);
        EXPECT_EQ(FocusSheet, keys);
        platform::RequestWindowClose();
        ASSERT_TRUE(run(2));
        AnswerYes();
        EXPECT_FALSE(run(2)) << "yes: the program ends";
    }
};

}  // namespace testinstall
