// Closing the window: the program ends, or its question stands first.
#include "ui/closeask.h"

#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/winclose.h"
#include "ui/uitools.h"

namespace {

constexpr uint8_t kNoAnswer = 0xFF;
constexpr uint8_t kYes = 1;

CloseAsking g_asking;
bool g_closeAsked = false;
bool g_leaving = false;
Sheet* g_question = nullptr;   // while it stands
uint8_t g_answer = kNoAnswer;
Sheet* g_keysBefore = nullptr;  // the sheet that had the keys before it

// The question's box tells when it goes, answered or taken down with the
// screen under it; the sheet that had the keys has them again, its focused
// element marked as before (one without elements of its own would not take
// them back).
class CloseQuestion : public QuestionBox {
public:
    ~CloseQuestion() override {
        g_question = nullptr;
        if (g_keysBefore != nullptr && TopSheet != nullptr && Sheet::InTree(g_keysBefore, TopSheet)) {
            FocusSheet = nullptr;   // the box going has nothing left to mark
            GiveKeys(g_keysBefore, nullptr);
        }
        g_keysBefore = nullptr;
    }
};

// The screen under the question stands still and is drawn again whole
// when it goes.
Sheet* NewCloseQuestion() {
    g_answer = kNoAnswer;
    g_question = g_asking.question(new CloseQuestion, &g_answer);
    g_question->holdsScreen = true;
    // Its words: the box's first element.
    if (auto* words = dynamic_cast<TextElement*>(g_question->drawnList); words != nullptr && g_asking.font != 0)
        words->font = g_asking.font;
    return g_question;
}

// Over the sheet that has the keys, whose close the question's close does
// not answer.
void Ask() {
    Sheet* front = FocusSheet != nullptr ? FocusSheet : TopSheet;
    if (g_asking.openOwn != nullptr && g_asking.openOwn(front, NewCloseQuestion)) return;
    g_keysBefore = FocusSheet;
    Sheet* box = NewCloseQuestion();
    box->closesQuietly = true;
    AttachSheet(front, box, g_ScreenRecord);
    FocusSheet = box;
}

// True: the program takes the close at the start of its next frame; false
// before the first sheet stands, and the program ends.
bool CloseAsked() {
    if (TopSheet == nullptr || g_ScreenRecord == nullptr) return false;
    g_closeAsked = true;
    return true;
}

void AnswerWindowClose() {
    if (TopSheet == nullptr) return;
    if (g_question == nullptr && g_answer != kNoAnswer) {
        if (g_answer == kYes) g_leaving = true;
        g_answer = kNoAnswer;
    }
    // A close while the question stands leaves it standing.
    if (g_closeAsked && g_question == nullptr && !g_leaving) {
        if (g_asking.atStake != nullptr && g_asking.question != nullptr && g_asking.atStake()) Ask();
        else g_leaving = true;
    }
    g_closeAsked = false;
    // Every screen goes at once (a sheet's own switch keeps its children).
    if (g_leaving) {
        g_leaving = false;
        DeleteAllSheets();
        if (g_asking.leave != nullptr) g_asking.leave();
    }
}

}  // namespace

void UseCloseAsking(const CloseAsking& asking) {
    g_asking = asking;
    g_closeAsked = g_leaving = false;
    g_answer = kNoAnswer;
    platform::SetWindowCloseRoutine(CloseAsked);
    SheetFrameStep = AnswerWindowClose;
}

bool CloseQuestionStands() { return g_question != nullptr; }
