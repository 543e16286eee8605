// The manual settings sheet's choice tables.
#include "install/choices.h"

namespace {

const char* const kIrqTexts[] = {"2/9", "3", "4", "5", "7", "9/2", "10", "11", "12", "15"};
constexpr int8_t kIrqStart[] = {0, 0, 0, 1, 2, 3, 0, 4, 0, 5, 6, 7, 8, 0, 0, 9};

const char* const kDma8Texts[] = {"0", "1", "3"};
constexpr int8_t kDma8Start[] = {0, 1, 0, 2};

const char* const kDma16Texts[] = {"LOW", "5", "6", "7"};
constexpr int8_t kDma16Start[] = {0, 0, 0, 0, 0, 1, 2, 3};

const char* const kPairTexts[] = {"5", "6", "7", "5/6", "5/7", "6/7"};

}  // namespace

const ChoiceTable kIrqChoices{kIrqTexts, 10, kIrqStart, 16, 5};
const ChoiceTable kDma8Choices{kDma8Texts, 3, kDma8Start, 4, 3};
const ChoiceTable kDma16Choices{kDma16Texts, 4, kDma16Start, 8, 3};
// The pairs' first choice is found by its text (PairStart), not by a table.
const ChoiceTable kDmaPairChoices{kPairTexts, 6, nullptr, 0, 6};
