// The install sheet: the first root sheet when the program runs from the
// distribution disc. It shows the destination, the install-size option with
// the megabytes it needs and whether there is room, lets the user change
// both, starts the copy, and hands over to the sound configuration once the
// installation is complete.
#pragma once
#include <cstdint>

#include "install/instate.h"
#include "ui/forms.h"

// Entries of the status list.
enum InstallStatus : int32_t {
    kNoRoom = 1,
    kNoOption = 2,
    kInsideSource = 3,
    kRoomFirst = 4,
    kRoom = 5,
    kBadName = 6,
    kFileInTheWay = 7,
    kNoFolder = 8,
    kNothingToInstall = 9,
    kNotFinished = 10,
};

class InstallSheet : public Sheet {
public:
    InstallSheet();
    // Measures again; the status is `roomStatus` when nothing stands in the way.
    void Recompute(int32_t roomStatus);
    // The state follows the path: its canonical form when DOS takes it.
    void TakeDestination();
    void DestinationClosed(Sheet* closing);
    void CopyFinished(Sheet* closing);
    static int32_t OpenDestination(Sheet* sheet, UiElement* element);
    static int32_t ChangeOption(Sheet* sheet, UiElement* element);
    static int32_t StartInstall(Sheet* sheet, UiElement* element);
    static int32_t AskQuestion(Sheet* sheet, UiElement* element);
    static int32_t QuitInstall(Sheet* sheet, UiElement* element);
    // Whether the player has chosen here what closing the program would
    // lose: another folder or size than the sheet opened with, or a sheet
    // over it (the folder being typed, the copy under way).
    bool ChoicesAtStake() const;

    int64_t bytesNeeded = 0;
    int64_t freeSpace = 0;
    InstallState state;
    char path[InstallState::kPathBytes] = {};
    int32_t optionShown = 2;
    int32_t status = kRoomFirst;
    UiElement* installElement = nullptr;
    UiElement* optionElement = nullptr;
    UiElement* pathElement = nullptr;   // the destination's value, which opens its sheet
    bool destinationTaken = false;      // the destination sheet closed with OK
    uint8_t answer = 0;

private:
    int32_t Obstacle();
    char openedPath[InstallState::kPathBytes] = {};
    int32_t openedOption = 2;
};

Sheet* NewInstallSheet();
