// The choice tables of the manual settings sheet's IRQ and DMA controls:
// the texts its value labels show, and the first choice for a suggested
// value.
#pragma once
#include <cstdint>

struct ChoiceTable {
    const char* const* texts;
    int16_t count;
    const int8_t* startByValue;  // indexed by the suggested value
    int16_t values;              // entries of startByValue
    int16_t visibleRows;
};

extern const ChoiceTable kIrqChoices;
extern const ChoiceTable kDma8Choices;
extern const ChoiceTable kDma16Choices;
extern const ChoiceTable kDmaPairChoices;
