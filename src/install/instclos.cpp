// The install program's answer to the window's close.
#include "install/instclos.h"

#include "general/main.h"
#include "graphics/wrapper.h"
#include "install/instkit.h"
#include "install/instsht.h"
#include "install/sndcfg.h"
#include "ui/uitools.h"

namespace {

constexpr VirtualPoint kQuestionPlace = {6760, 6840};   // the middle of the screen
constexpr uint16_t kQuestionFont = 0x6602;               // the sheets' labels' font
constexpr uint16_t kInstallQuestion = 0x7A;   // the installation not yet done
constexpr uint16_t kDriversQuestion = 0x79;   // the drivers not yet saved

bool AtStake() {
    if (const auto* install = dynamic_cast<const InstallSheet*>(TopSheet)) return install->ChoicesAtStake();
    if (const auto* config = dynamic_cast<const SoundConfigSheet*>(TopSheet)) return config->ChoicesAtStake();
    return false;
}

Sheet* BuildQuestion(QuestionBox* box, uint8_t* answer) {
    const uint16_t text = dynamic_cast<const InstallSheet*>(TopSheet) != nullptr ? kInstallQuestion : kDriversQuestion;
    return BuildQuestionBox(box, kQuestionPlace, g_ScreenRecord, answer, text, instkit::kQuestionPicture,
                            instkit::kQuestionColour);
}

}  // namespace

CloseAsking InstallCloseAsking() { return {AtStake, BuildQuestion, kQuestionFont, nullptr, nullptr}; }
