// Closing the window. The game ends as Quit ends it (the settings saved);
// while a career has work that no save holds, it first asks Quit's
// question, over whatever screen is in front: the shell and every frame
// opened from it, the maps, the options, the set-up screens, the reports
// and a flight, which waits for the answer. A yes quits; a no leaves the
// screen as it was.
#pragma once

// The game's answer to the window's close (the platform's routine): true,
// the game takes it at the start of its next frame; false before the
// first sheet stands, and the program ends.
bool AskBeforeClosingWindow();

// The frame step that carries out a close asked for.
void AnswerWindowClose();

// Whether a question of the window's close stands.
bool CloseQuestionStands();
