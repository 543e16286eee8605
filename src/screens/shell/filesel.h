// The load and save file selectors: the save and load frames of the
// front-end shell with their companion panels, and the title's load frame.
// The panels list the saved games of the saves directory; the frames'
// buttons save, load or delete the game the current name names. One
// module-wide listing, the current save listing, is the open panel's (or
// the title load frame's): its slot 0 holds the current name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "H/codes.h"
#include "bfields/savegame.h"
#include "files/fileman.h"
#include "graphics/wrapper.h"
#include "screens/shell/shframe.h"
#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace filesel {
using shframe::kFrameWidth;
using shframe::kFrameHeight;
inline constexpr int16_t kTitleFrameWidth = 13600;
inline constexpr int16_t kTitleFrameHeight = 12440;
inline constexpr int16_t kTitleFramePicture = 0x6504;
inline constexpr uint16_t kSaveKeyTable = 0x7503;

inline constexpr uint16_t kLoadCaption = 1143;
inline constexpr uint16_t kSaveCaption = 1144;
inline constexpr uint16_t kOverwriteQuestion = 1829;   // one parameter: the name
inline constexpr uint16_t kNameWithExtension = 2069;   // two: the name, the extension
inline constexpr uint16_t kExtensionList = 7684;       // by game mode
inline constexpr int16_t kQuestionPictures[4] = {0x6575, 0x6577, 0x6578, 0x6576};
inline constexpr int16_t kQuestionOffset = 7480;       // left of the frame, and down

inline constexpr int kFullSlots = 25;   // a listing of 24 games has no room left
inline constexpr int kVisibleRows = 12;
inline constexpr int16_t kRowHeight = 720;
inline constexpr int16_t kFieldWidth = 8000;
inline constexpr int16_t kFieldHeight = 880;
inline constexpr int16_t kMode0Field = 10;   // entry buffer sizes
inline constexpr int16_t kOtherField = 8;
inline constexpr int kNameBytes = 16;   // a listed name and its terminator
inline constexpr char kTitlePattern[] = "*.?BV";

// What the buttons write.
inline constexpr uint8_t kToHub = 6;
inline constexpr uint8_t kRenewPanel = 7;
inline constexpr uint8_t kLoaded = 7;
inline constexpr uint8_t kNotLoaded = 5;

// What the player is told when a game is not loaded (one parameter: the
// file's name), in a box at the middle of the screen; a game not saved is
// told by NotSavedText, with its cause.
inline constexpr uint16_t kDamagedText = 2033;
inline constexpr uint16_t kOtherVersionText = 2034;
inline constexpr uint16_t kUnreadableText = 2035;
inline constexpr VirtualPoint kFailurePlace = {6760, 6840};
// The load frames' name line while no career is chosen: what to do, or
// that there is nothing to load.
inline constexpr uint16_t kChooseText = 0x1A98;
inline constexpr uint16_t kNoSavesText = 0x1A99;
// The save panel's name line when save or Enter finds no name.
inline constexpr uint16_t kNameFirstText = 0x2ABD;
// The hub's line after a save (one parameter: the file's name).
inline constexpr uint16_t kSavedAsText = 0x2C70;
}  // namespace filesel

// The listing pattern and the extension a save adds, by game mode; the
// modes other than 0-3 take "*.*" and ".*".
const char* SavePattern(int mode);
const char* SaveExtension(int mode);

// The listing of the open panel or title load frame; null while none.
extern DirList* g_CurrentSaveListing;

// Whether a character may stand in a typed file name, and the character a
// save panel keeps (letters upper-cased); 0 when refused.
char FileNameCharacter(uint16_t character);

class SaveGameFrame : public Sheet {
public:
    ~SaveGameFrame() override;
    void ConfirmOverwrite(Sheet* closed);
    void FailureClosed(Sheet* closed);
    // Each pass: a failure of the replacing save is told once the screen
    // stands drawn again after the question.
    static int32_t TellFailureLater(Sheet* sheet, UiElement* element);

    uint8_t* state = nullptr;
    int16_t frameX = 0;
    uint8_t answer = 0;
    uint16_t question = 0;   // the overwrite question, on the frame's own page
    Window* parentWindow = nullptr;
    UiElement* saveButton = nullptr;
    // The name a replacing save failed under, until its box is open.
    char failedName[filesel::kNameBytes] = {};
    uint16_t failedText = 0;   // why it was not written
    Window own;
};

class LoadGameFrame : public Sheet {
public:
    ~LoadGameFrame() override;
    void FailureClosed(Sheet* closed);
    uint8_t* state = nullptr;
    Window own;
};

// What the two panels and the title load frame share: the listing and its
// list of names.
class FileListSheet : public Sheet {
public:
    ~FileListSheet() override;
    void OnParentClosed(Sheet* closing);

    std::unique_ptr<DirList> listing;
    ScrollList list;
    UiElement* nameField = nullptr;
    bool saving = false;
    bool askedToChoose = false;   // load was pressed with no career chosen
};

class SaveGamePanel : public FileListSheet {
public:
    SaveGamePanel();
    ~SaveGamePanel() override;
    // Typing: only file-name characters reach the field.
    static void TypeName(Sheet* sheet, int32_t field);
    // Enter on the name field: the career is saved under the name, as the
    // frame's save button saves it.
    static int32_t SaveUnderName(Sheet* sheet, UiElement* field);
    void StartEditing();

    EditField* field = nullptr;
    bool tookKeys = false;       // the panel has taken the focus once it stood
    bool askedForName = false;   // save was pressed with no name typed
};

class LoadGamePanel : public FileListSheet {
public:
    LoadGamePanel();
    char name[filesel::kNameBytes] = {};
};

class TitleLoadFrame : public FileListSheet {
public:
    ~TitleLoadFrame() override;
    void FailureClosed(Sheet* closed);
    uint8_t* result = nullptr;
    char name[filesel::kNameBytes] = {};
    Window own;
};

Sheet* NewSaveGameFrame(VirtualPoint position, Window* parent, uint8_t* state);
Sheet* NewLoadGameFrame(VirtualPoint position, Window* parent, uint8_t* state);
Sheet* NewSaveGamePanel();
Sheet* NewLoadGamePanel();
Sheet* NewTitleLoadFrame(VirtualPoint position, Window* parent, uint8_t* result);

int32_t SelectSavedGame(Sheet* sheet, UiElement* row);
int32_t SaveNamedGame(Sheet* sheet, UiElement* element);
int32_t DeleteNamedGame(Sheet* sheet, UiElement* element);
int32_t LoadChosenGame(Sheet* sheet, UiElement* element);
int32_t LoadFromTitle(Sheet* sheet, UiElement* element);

// Whether the live career differs from the one last saved or loaded (a
// career never saved does); a save or a load notes the career as it
// stands.
bool CareerUnsaved();
void NoteCareerSaved();
// A career is in play from the moment its set-up is done or a load puts it
// in (a save or a load notes it so) until the player leaves it: the title
// or the campaign select comes, or the game quits.
void SetCareerInPlay(bool inPlay);
// A career in play with work that no save holds: leaving it asks first.
bool CareerAtStake();
// The name (with its extension) the career was last saved as, once: the
// hub tells it after the save; empty when nothing was saved since.
std::string TakeSavedName();

// A saved career opened by its path: only a saved game of a campaign (game
// modes 0-3) that passes every check is taken; false leaves everything as
// it was, and `why` (when given) says why.
bool LoadCareerFile(const char* path, SaveRefusal* why = nullptr);
