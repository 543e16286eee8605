// Closing the window: Quit, or Quit's question first while a career has
// work that no save holds, or the new career's question while the pilot's
// name typed on its set-up would be lost.
#include "screens/shell/closewin.h"

#include <cstdint>

#include "bfields/career.h"
#include "general/main.h"
#include "screens/flight/flight.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/filesel.h"
#include "screens/shell/hotspot.h"
#include "screens/shell/title.h"
#include "ui/uitools.h"

namespace {

// The question stands at the middle of the screen, in the options' font.
constexpr VirtualPoint kQuestionPlace = {6760, 6840};
constexpr uint16_t kQuestionFont = 0x6602;

bool NameAtStake() {
    auto* setup = dynamic_cast<CareerSetupSheet*>(TopSheet);
    return setup != nullptr && setup->NameTyped();
}

bool AtStake() { return CareerAtStake() || NameAtStake(); }

Sheet* BuildQuestion(QuestionBox* box, uint8_t* answer) {
    const int mode = g_GameMode < kCampaignModes ? g_GameMode : 0;
    const uint16_t text = CareerAtStake() ? hotspot::kQuitQuestion : carsetup::kQuitQuestion;
    return BuildQuestionBox(box, kQuestionPlace, g_ScreenRecord, answer, text, filesel::kQuestionPictures[mode], 0);
}

// A flight leaves its view for the question as for the options, and waits
// under it.
bool OverFlight(Sheet* front, Sheet* (*make)()) {
    auto* flight = dynamic_cast<FlightSheet*>(front);
    return flight != nullptr && flight->OpenOverFlight(make);
}

// Quit: the career is left as the player chose.
void Quit() {
    PendingRootFactory = SaveSettingsAndQuit;
    SetCareerInPlay(false);
}

}  // namespace

CloseAsking GameCloseAsking() { return {AtStake, BuildQuestion, kQuestionFont, OverFlight, Quit}; }
