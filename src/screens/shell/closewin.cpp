// Closing the window: Quit, or Quit's question first while a career has
// work that no save holds.
#include "screens/shell/closewin.h"

#include <cstdint>

#include "bfields/career.h"
#include "general/main.h"
#include "screens/flight/flight.h"
#include "screens/shell/filesel.h"
#include "screens/shell/hotspot.h"
#include "screens/shell/title.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace {

// The question stands at the middle of the screen.
constexpr VirtualPoint kQuestionPlace = {6760, 6840};
constexpr uint8_t kNoAnswer = 0xFF;
constexpr uint8_t kYes = 1;

bool g_closeAsked = false;
bool g_quitting = false;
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

Sheet* NewCloseQuestion() {
    const int mode = g_GameMode < kCampaignModes ? g_GameMode : 0;
    g_answer = kNoAnswer;
    g_question = BuildQuestionBox(new CloseQuestion, kQuestionPlace, g_ScreenRecord, &g_answer,
                                  hotspot::kQuitQuestion, filesel::kQuestionPictures[mode], 0);
    return g_question;
}

// Over the sheet that has the keys: a flight waits under it; any other
// sheet keeps what it shows, and the question's close is no answer to it.
void Ask() {
    Sheet* front = FocusSheet != nullptr ? FocusSheet : TopSheet;
    if (auto* flight = dynamic_cast<FlightSheet*>(front); flight != nullptr && flight->OpenOverFlight(NewCloseQuestion))
        return;
    g_keysBefore = FocusSheet;
    Sheet* box = NewCloseQuestion();
    box->closesQuietly = true;
    AttachSheet(front, box, g_ScreenRecord);
    FocusSheet = box;
}

}  // namespace

bool AskBeforeClosingWindow() {
    if (TopSheet == nullptr || g_ScreenRecord == nullptr) return false;
    g_closeAsked = true;
    return true;
}

bool CloseQuestionStands() { return g_question != nullptr; }

void AnswerWindowClose() {
    if (TopSheet == nullptr) return;
    if (g_question == nullptr && g_answer != kNoAnswer) {
        if (g_answer == kYes) g_quitting = true;
        // The question was drawn over the screen: all of it is drawn again.
        else TopSheet->Redraw(kRedrawWhole, nullptr);
        g_answer = kNoAnswer;
    }
    // A close while the question stands leaves it standing.
    if (g_closeAsked && g_question == nullptr && !g_quitting) {
        if (CareerAtStake()) Ask();
        else g_quitting = true;
    }
    g_closeAsked = false;
    // Quit: every screen goes at once (a sheet's own switch keeps its
    // children), and the career is left as the player chose.
    if (g_quitting) {
        g_quitting = false;
        DeleteAllSheets();
        PendingRootFactory = SaveSettingsAndQuit;
        SetCareerInPlay(false);
    }
}
