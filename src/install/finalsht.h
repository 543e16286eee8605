// The install program's last root sheet: one closing message and the hot
// spot that ends the program.
#pragma once
#include <cstdint>

#include "ui/forms.h"

inline constexpr int16_t kFinalPicture = 26040;
inline constexpr uint16_t kFinalMessages = 7681;

class FinalSheet : public Sheet {
public:
    FinalSheet();
    ~FinalSheet() override = default;
    int32_t message = 1;
};

Sheet* NewFinalSheet();
int32_t DrawFinalMessage(Sheet* sheet, UiElement* element);
int32_t EndProgram(Sheet* sheet, UiElement* element);
