// Closing the window. A program says what is at stake and how its question
// looks; while closing would lose what the player typed or chose, the
// question stands over the screen in front first, holding the screen still
// under it. A yes (or nothing at stake) ends the program its own way; a no
// leaves the screen as it was, drawn again whole, with the keys where they
// were.
#pragma once
#include <cstdint>

#include "ui/forms.h"

class QuestionBox;

struct CloseAsking {
    // Whether closing now would lose something.
    bool (*atStake)() = nullptr;
    // Builds the question into the box given; it answers 1 (yes) in `answer`.
    Sheet* (*question)(QuestionBox* box, uint8_t* answer) = nullptr;
    // The font its words are printed in, whatever screen it stands over.
    uint16_t font = 0;
    // A screen that opens the question itself (a flight leaves its view
    // first): true when it did; null, or false, attaches it over `front`.
    bool (*openOwn)(Sheet* front, Sheet* (*make)()) = nullptr;
    // How the program ends once every screen has gone (null: the frame loop
    // ends with no screen).
    void (*leave)() = nullptr;
};

// The program's answer to the window's close from now on, taken at the
// start of each frame.
void UseCloseAsking(const CloseAsking& asking);

// Whether a question of the window's close stands.
bool CloseQuestionStands();
