// The mission set-up sheet: before a flight the player chooses the
// squadron's aircraft type and each pilot's six appearance values, shown on
// a turning model of the aircraft that the embedded 3D view sheet draws.
// It works on the career's working roster and writes it back into the
// squadron roster only when the player keeps the changes. In game mode 4 it
// runs a self-running demonstration that starts the flight on its own.
#pragma once
#include <cstdint>

#include "3d/viewsel.h"
#include "H/codes.h"
#include "graphics/wrapper.h"
#include "screens/setup/preview.h"
#include "ui/forms.h"

namespace missetup {
inline constexpr uint16_t kKeyTableFile = 0x7502;
inline constexpr int16_t kMultiplayerPicture = 0x6523;
using preview::kValues;
inline constexpr int kSlots = 24;
inline constexpr int kFirstAppearanceByte = 14;
inline constexpr int32_t kValueMax = 7;
inline constexpr int16_t kAllPilotsGroup = 3;

// Texts, pictures and fonts.
inline constexpr uint16_t kPilotQuestion = 1834;
inline constexpr uint16_t kLeaveQuestion = 1241;
inline constexpr uint16_t kGroupNames = 7691;       // game modes 0 and 3
inline constexpr uint16_t kOtherGroupNames = 7692;  // game modes 1 and 2
inline constexpr uint16_t kAllPilots = 1085;
inline constexpr uint16_t kOtherAllPilots = 1086;
inline constexpr uint16_t kFont = 0x6607;
inline constexpr uint16_t kTitleStyle = 0x8050;
inline constexpr uint16_t kNameStyle = 0x8044;
inline constexpr uint8_t kTextColour = 15;
inline constexpr uint8_t kHighlightColour = 240;
inline constexpr uint16_t kOwnNameText = 0xC100;    // a name at or above: a permanent text
inline constexpr VirtualPoint kQuestionPlace = {13520, 0};
inline constexpr VirtualPoint kPreviewPlace = {0, 5520};
inline constexpr VirtualPoint kPreviewSize = {19200, 13200};

// The camera move bits of the view object.
inline constexpr uint8_t kFarther = ViewSelector::kZoomOut;
inline constexpr uint8_t kNearer = ViewSelector::kZoomIn;
inline constexpr int32_t kNearest = 8;
inline constexpr int32_t kFarthest = 65536;

// Commands of the sheet's key table.
inline constexpr int kEndCapture = 12;
inline constexpr int kFirstViewCommand = 13;
inline constexpr int kViewCommands = 8;

// The demonstration.
inline constexpr int32_t kDemoFlightFrame = 3000;
inline constexpr int32_t kDemoTurnFrame = 200;
inline constexpr int32_t kDemoStepFrames = 64;
}  // namespace missetup

// An element that acts on one value row or one camera bit.
struct SetupElement : UiElement {
    using UiElement::UiElement;
    int32_t number = 0;
};

class MissionSetupSheet : public Sheet {
public:
    MissionSetupSheet();
    ~MissionSetupSheet() override = default;

    // Press handlers.
    static int32_t Leave(Sheet* sheet, UiElement* element);
    static int32_t CopyToGroup(Sheet* sheet, UiElement* element);
    static int32_t NextPilot(Sheet* sheet, UiElement* element);
    static int32_t PreviousPilot(Sheet* sheet, UiElement* element);
    static int32_t NextGroup(Sheet* sheet, UiElement* element);
    static int32_t PreviousGroup(Sheet* sheet, UiElement* element);
    static int32_t AllValuesUp(Sheet* sheet, UiElement* element);
    static int32_t AllValuesDown(Sheet* sheet, UiElement* element);
    static int32_t ResetAllValues(Sheet* sheet, UiElement* element);
    static int32_t ValueUp(Sheet* sheet, UiElement* element);
    static int32_t ValueDown(Sheet* sheet, UiElement* element);
    static int32_t ResetValue(Sheet* sheet, UiElement* element);
    static int32_t StartMove(Sheet* sheet, UiElement* element);
    static int32_t StopMove(Sheet* sheet, UiElement* element);
    static int32_t ResetCamera(Sheet* sheet, UiElement* element);
    static int32_t NextAircraftType(Sheet* sheet, UiElement* element);
    static int32_t QuitDemo(Sheet* sheet, UiElement* element);

    // Draw handlers.
    static int32_t DemoTick(Sheet* sheet, UiElement* element);
    static int32_t DrawButton(Sheet* sheet, UiElement* element);
    static int32_t DrawButtonHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawRowHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawDisabled(Sheet* sheet, UiElement* element);
    static int32_t DrawCopyButton(Sheet* sheet, UiElement* element);
    static int32_t DrawGroupTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawPilotName(Sheet* sheet, UiElement* element);

    // Child-closed handlers: each acts on the question's answer.
    void OnPilotAnswered(Sheet* closing);
    void OnCopyGroupAnswered(Sheet* closing);
    void OnCopyAllAnswered(Sheet* closing);
    void OnLeaveAnswered(Sheet* closing);

    // The values in shape-variable order from (into) the current slot's
    // working record.
    void LoadValues(int slot);
    void StoreValues();
    bool ValuesStored() const;
    bool Changed() const;

    int32_t idleFrames = 0;
    uint8_t answer = 0;
    uint8_t aircraftType = 0;
    int16_t questionGroup = 0;
    uint16_t questionText = 0;
    int32_t values[missetup::kValues] = {};
    Sheet* preview = nullptr;

private:
    void AddLayout();
    void MoveTo(int16_t target);
    void Ask(SheetRoutine handler, uint16_t text, int16_t picture);
};

// Module state, shared by the sheet's handlers.
struct MissionSetupState {
    int16_t currentSlot = 0;
    int16_t targetSlot = 0;
    int16_t currentGroup = 0;
};
extern MissionSetupState g_MissionSetup;

// Appearance byte of value k (shape-variable order): 15, 16, 17, 18, 14, 19.
int AppearanceByte(int k);
// Where the pilot and group steps lead, with G pilots a group.
int16_t NextPilotSlot(int16_t slot, int16_t group, int16_t size);
int16_t PreviousPilotSlot(int16_t slot, int16_t group, int16_t size);
uint8_t NextAircraftTypeOf(uint8_t type, int mode);

// The embedded 3D view's factory: position, size and the first of the six
// values (the 3D view sheet's; tests that need no model empty it, and the
// set-up sheet then opens without one).
using PreviewFactory = Sheet* (*)(VirtualPoint position, VirtualPoint size, const int32_t* values);
extern PreviewFactory g_PreviewSheet;
// The multiplayer sheet, where game mode 6 returns (tests put their own
// root in its place).
extern SheetFactory g_MultiplayerSheet;

Sheet* NewMissionSetupSheet();

inline constexpr char kMissionSetupLocation[] = "C:ui\\missetup.cpp";
// The fatal report of a group size outside 1-6.
inline constexpr int kMissionSetupGroupSizeLine = 40;
