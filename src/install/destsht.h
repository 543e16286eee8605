// The destination sheet: the machine's hard disk drives with their size and
// free space, and the directory on the chosen drive to install into. OK
// hands the path and the drive's free bytes back to the install sheet, and
// says it did; cancel (Esc) hands nothing back.
#pragma once
#include <cstdint>

#include "ui/controls.h"
#include "ui/uitools.h"

namespace destsht {
inline constexpr int kMostDrives = 24;          // C to Z
inline constexpr int kLineBytes = 64;
inline constexpr int16_t kDirectoryBytes = 31;  // the edit field's buffer
inline constexpr int kPathBytes = 2 + kDirectoryBytes + 1;
inline constexpr uint16_t kPathText = 1795;   // the path line: the chosen path in its words
}  // namespace destsht

class DestinationSheet : public Sheet {
public:
    DestinationSheet(char* callerPath, int64_t* callerFree, bool* callerTaken = nullptr);
    ~DestinationSheet() override;
    static int32_t SelectDrive(Sheet* sheet, UiElement* row);
    static int32_t AcceptDestination(Sheet* sheet, UiElement* element);
    static int32_t CancelDestination(Sheet* sheet, UiElement* element);
    // The letter of the row pressed last; 0 without a drive listed.
    char SelectedLetter() const;

    char path[destsht::kPathBytes] = {};
    char* callerPath;
    uint16_t selectedDrive = 0;
    int64_t* callerFree;
    bool* callerTaken;   // set when OK hands the path back
    int16_t drives = 0;
    char* lines[destsht::kMostDrives] = {};
    char lineTexts[destsht::kMostDrives * destsht::kLineBytes] = {};
    uint64_t freeBytes[destsht::kMostDrives] = {};
    ScrollList list;
    EditField* field = nullptr;
};

Sheet* NewDestinationSheet(VirtualPoint position, Window* window, char* path, int64_t* freeSpace,
                           bool* taken = nullptr);
// Fills the sheet's lines and free bytes; the number of drives listed.
int16_t ListDrives(DestinationSheet* sheet);
// A drive's size and free bytes and its canonical root (in the screen
// record's DOS transfer buffer); null and both 0 for a CD-ROM drive or a
// letter that is no drive.
const char* ProbeDrive(char letter, uint64_t* size, uint64_t* free);
// A drive's list line: sizes above 2100 go up a unit, bytes to GB.
void DriveLine(char* line, int bytes, char letter, uint64_t size, uint64_t free);
