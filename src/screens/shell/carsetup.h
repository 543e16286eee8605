// The career set-up sheet: after a new career has been started, two pages
// of text introduce the campaign, the player types the pilot's name, and
// then starts the first mission or goes back to the campaign select. Built
// like the front-end shell: a side frame of image buttons writes the state
// byte and closes; a companion panel slides in and out beside it. Every
// picture and text comes from words of the live career record.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "bfields/career.h"
#include "graphics/wrapper.h"
#include "screens/shell/shframe.h"
#include "screens/shell/uigen.h"
#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace carsetup {
// The desk behind the career set-up and the mission outcome: the report
// form with the pilot's name alone (the combat report's picture has the
// flight's fields too, which these sheets leave empty).
inline constexpr int16_t kNamePlatePicture = 0x6517;
inline constexpr VirtualPoint kFramePlace = {20640, 0};
using shframe::kFrameWidth;
using shframe::kFrameHeight;

// The states of the set-up sheet.
inline constexpr uint8_t kStart = 2;
inline constexpr uint8_t kBack = 5;
inline constexpr uint8_t kFirstShown = 6;
inline constexpr uint8_t kOpeningText = 11;
inline constexpr uint8_t kFurtherText = 14;
inline constexpr uint8_t kPilotName = 15;
// The side frame's button labels.
inline constexpr uint16_t kStartLabel = 0x1A1A;
using uitools::kBackLabel;
inline constexpr uint16_t kFurtherLabel = 0x1A1C;
inline constexpr uint16_t kOpeningLabel = 0x1A1B;
inline constexpr uint16_t kNameLabel = 0x1A1D;

// Said under the name when Enter finds it empty.
inline constexpr uint16_t kNameNeededText = 0x2ABC;
// Closing the window once a name has been typed asks first.
inline constexpr uint16_t kQuitQuestion = 0x1AB0;
inline constexpr uint16_t kTextFont = 26126;
using uigen::kReportFont;
inline constexpr uint16_t kHeadingFont = 26120;
inline constexpr int16_t kNameBytes = 20;
inline constexpr int16_t kNameField = 18;   // typing stops at 16 characters
// The thirteenth character of a name without a space among its first
// thirteen becomes one.
inline constexpr int kBreakAt = 13;
using ::kRedrawParent;
}  // namespace carsetup

// The campaign select sheet, the root the back button leads to; the back
// button has no press while there is none.
extern SheetFactory g_CampaignSelectSheet;

class CareerSetupSheet : public CompanionSheet {
public:
    CareerSetupSheet();

    void OnChildClosed(Sheet* closed);
    static int32_t UpdateCompanion(Sheet* sheet, UiElement* element);
    static int32_t DrawPilotName(Sheet* sheet, UiElement* element);
    // A character typed while the screen itself has the keys (its side
    // frame closed and the next one still queued, as a key typed while the
    // screen comes in leaves it): kept for the name, which the name panel
    // takes when it stands.
    static void KeepTyped(Sheet* sheet, int32_t argument);

    // Whether the player has typed on the set-up: the pilot's name, which
    // closing the window would lose with the new career.
    bool NameTyped() const;

    uint8_t state = carsetup::kFirstShown;
    Sheet* sideFrame = nullptr;
    // The characters typed on the page before the name panel stood: they
    // make the new name once the panel is there.
    uint16_t typedEarly[carsetup::kNameField] = {};
    int typedCount = 0;
    UiElement* namePlate = nullptr;
    // The side frame waits for its place: the framework takes one new sheet
    // a frame, and a panel may be queued before it.
    bool sideFrameWanted = false;

    // Shows a companion panel (the companion step calls it).
    bool ShowCompanion(Sheet* panel);
private:
    char startName[carsetup::kNameBytes] = {};   // the career's name as the set-up opened
    void OpenSideFrame();
};

class CareerSetupFrame : public Sheet {
public:
    ~CareerSetupFrame() override;
    // A character typed while the frame has the keys goes to the pilot's
    // name: to the name panel when it stands, else the panel is opened.
    static void TypeToName(Sheet* sheet, int32_t argument);
    uint8_t* state = nullptr;
    Window own;
};

// The two text panels: the opening and the further set-up text.
class CareerTextPanel : public Sheet {
public:
    CareerTextPanel();
    void OnParentClosed(Sheet* closing);
};

class CareerExtraTextPanel : public Sheet {
public:
    CareerExtraTextPanel();
    void OnParentClosed(Sheet* closing);
};

// The pilot's name: the first key typed replaces the name the panel
// opened with (a key that moves the cursor or deletes keeps it for
// editing); each change shows at once on the sheet's name plate; Enter
// confirms the name and hands the keys to the side frame's start button.
// A pilot always has a name: Enter on an empty (or blank) name is refused
// with a line under it, and while the name is empty the career keeps the
// one the panel opened with.
class PilotNamePanel : public Sheet {
public:
    PilotNamePanel();
    // Stores the typed name in the career record.
    ~PilotNamePanel() override;
    void OnParentClosed(Sheet* closing);
    static int32_t DrawHeading(Sheet* sheet, UiElement* element);
    static int32_t DrawBody(Sheet* sheet, UiElement* element);
    static int32_t DrawName(Sheet* sheet, UiElement* element);
    static int32_t DrawRefusal(Sheet* sheet, UiElement* element);
    // Enter: the name confirmed.
    static void Confirm(Sheet* sheet, int32_t argument);
    // A character typed while the name is not being edited.
    static void TypeAgain(Sheet* sheet, int32_t argument);
    // An editing command (the command code in the argument's high byte,
    // the field's number in the low one), then the name stored and shown.
    static void Edit(Sheet* sheet, int32_t argument);
    // The panel takes the keys and the character starts a new name.
    void TypeFresh(uint16_t character);
    // The character follows on in the name.
    void TypeAlso(uint16_t character);
    // Editing starts (again): the next key typed replaces the name.
    void StartEditing();

    EditField* field = nullptr;
    char name[carsetup::kNameBytes] = {};
    char kept[carsetup::kNameBytes] = {};   // the name the panel opened with
    UiElement* refusal = nullptr;
    UiElement* cover = nullptr;   // the pointer's stop over the whole panel
    bool tookKeys = false;   // the panel has taken the focus once it stood
    bool fresh = true;       // no key has changed the name yet
    bool refused = false;    // Enter found no name
};

Sheet* NewCareerSetupSheet();
Sheet* NewCareerSetupFrame(VirtualPoint position, Window* parent, uint8_t* state);
Sheet* NewCareerTextPanel();
Sheet* NewCareerExtraTextPanel();
Sheet* NewPilotNamePanel();

// The pilot's name as the career stores it: at most 19 characters, and the
// thirteenth a space when none of the first thirteen is one.
void StorePilotName(CareerRecord& career, const char* typed);
