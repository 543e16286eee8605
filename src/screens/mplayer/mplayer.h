// The multiplayer set-up sheet (the lobby of game mode 6): eight player
// rows (name, state, chat and two values), the game settings the players
// share, the mission and game type steppers, the options hub, the mission
// set-up and the start. Everything it knows of the other machines comes
// from the communications object, polled every frame; the player table
// it hands over lives here for the whole run.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "screens/styles.h"
#include "ui/controls.h"
#include "ui/forms.h"

namespace mplayer {
inline constexpr int kSlots = 8;
inline constexpr int kNameBytes = 60;
inline constexpr int kChatBytes = 38;
inline constexpr int kPilotNameBytes = 12;
inline constexpr int kMissions = 3;
inline constexpr int32_t kGameTypes = 4;

inline constexpr int16_t kPicture = 25888;
inline constexpr uint16_t kTitleText = 1408;
inline constexpr uint16_t kFirstHeading = 652;     // 652-656, one a column
inline constexpr uint16_t kMissionSnippet = 1805;
inline constexpr uint16_t kGameTypeSnippet = 1806;
inline constexpr uint16_t kMissionNames = 7424;
inline constexpr uint16_t kGameTypeNames = 7682;
inline constexpr uint16_t kSkillNames = 7428;
inline constexpr uint16_t kTargetSizeNames = 7429;
inline constexpr uint16_t kStateNames = 7936;
inline constexpr uint16_t kGameOptionSet = 8707;
inline constexpr uint16_t kGameOptionClear = 8704;
inline constexpr uint16_t kFlightOptionSet = 8708;
inline constexpr uint16_t kFlightOptionClear = 8709;
inline constexpr uint16_t kRowFont = 26119;
inline constexpr uint16_t kTitleFont = 26114;
inline constexpr uint8_t kRowColour = 14;
inline constexpr uint8_t kPanelColour = 15;
inline constexpr uint8_t kTitleColour = 0;
inline constexpr uint16_t kSlotTextStyle = 0x8054;
using styles::kCentredLine;
inline constexpr uint16_t kPanelStyle = 0x8040;
inline constexpr uint16_t kPermanentOwner = 0xC100;
inline constexpr VirtualPoint kStatusBoxPlace = {9600, 400};
inline constexpr VirtualPoint kHubPlace = {0, 0};
// The words on the buttons' plates: back to the title, start, the options,
// the mission set-up (the aircraft), the next mission, the next game type.
inline constexpr uint16_t kBackLabel = 0x1A01;
inline constexpr uint16_t kStartLabel = 0x1A1A;
inline constexpr uint16_t kOptionsLabel = 0x1A57;
inline constexpr uint16_t kSetupLabel = 0x1A56;
inline constexpr uint16_t kMissionLabel = 0x1A17;
inline constexpr uint16_t kGameTypeLabel = 0x1A53;

// The change mask the communications object fills.
inline constexpr uint32_t kSettingsChanged = 1u << 28;
}  // namespace mplayer

// One player's row.
struct PlayerSlot {
    char name[mplayer::kNameBytes];
    char chat[mplayer::kChatBytes];
    uint8_t reserved[62];       // the communications object's
    int16_t state;              // entry of list 7936
    int16_t firstValue;
    int16_t secondValue;
    uint8_t reserved2[6];
    EditField* nameField;       // the elements of the sheet last built
    UiElement* stateElement;
    UiElement* firstValueElement;
    UiElement* secondValueElement;
    EditField* chatField;
};

struct PlayerTable {
    PlayerSlot slots[mplayer::kSlots];
};
extern PlayerTable g_PlayerTable;

// An element of a row (its number) or of the settings panel (its bit).
struct LobbyElement : UiElement {
    using UiElement::UiElement;
    int32_t number = 0;
};

// A heading of a column.
struct LobbyHeading : UiElement {
    using UiElement::UiElement;
    uint16_t text = 0;
};

class MultiplayerSheet : public Sheet {
public:
    ~MultiplayerSheet() override = default;

    static int32_t FrameUpdate(Sheet* sheet, UiElement* element);
    static int32_t Leave(Sheet* sheet, UiElement* element);
    static int32_t Options(Sheet* sheet, UiElement* element);
    static int32_t MissionSetup(Sheet* sheet, UiElement* element);
    static int32_t NextMission(Sheet* sheet, UiElement* element);
    static int32_t NextGameType(Sheet* sheet, UiElement* element);
    static int32_t SendChat(Sheet* sheet, UiElement* element);
    static int32_t ChatFocus(Sheet* sheet, UiElement* element);
    static int32_t ChatUnfocus(Sheet* sheet, UiElement* element);

    static int32_t DrawSlotText(Sheet* sheet, UiElement* element);
    static int32_t DrawSlotState(Sheet* sheet, UiElement* element);
    static int32_t DrawSlotValue1(Sheet* sheet, UiElement* element);
    static int32_t DrawSlotValue2(Sheet* sheet, UiElement* element);
    static int32_t DrawHeading(Sheet* sheet, UiElement* element);
    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawButton(Sheet* sheet, UiElement* element);
    static int32_t DrawButtonHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawStartDisabled(Sheet* sheet, UiElement* element);
    static int32_t DrawMissionLine(Sheet* sheet, UiElement* element);
    static int32_t DrawGameTypeLine(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightOption(Sheet* sheet, UiElement* element);
    static int32_t DrawGameOption(Sheet* sheet, UiElement* element);
    static int32_t DrawAiSkill(Sheet* sheet, UiElement* element);
    static int32_t DrawTargetSize(Sheet* sheet, UiElement* element);

    UiElement* missionLine = nullptr;
    UiElement* gameTypeLine = nullptr;
    uint8_t hubState = 0;           // handed to the options hub; not read here
    EditField* localChat = nullptr;
};

int32_t StartMultiplayerGame(Sheet* sheet, UiElement* element);
Sheet* NewMultiplayerSheet();

// The number style the flights sheet prints with.
int PlainNumberStyle();

// The start of a game, on the host's press or on another machine's
// request: the mission set, the object asked, the start place cleared.
// The object's answer: 0 when the flight may start.
int32_t BeginMultiplayerGame();
