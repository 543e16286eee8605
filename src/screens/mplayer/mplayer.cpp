// The multiplayer set-up sheet and the player table.
#include "screens/mplayer/mplayer.h"

#include <cstring>
#include <string>

#include "H/codes.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/missions.h"
#include "general/comms.h"
#include "general/main.h"
#include "screens/options/opthub.h"
#include "screens/setup/missetup.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

// Zero-initialised at start-up. Each sheet built by NewMultiplayerSheet rewrites the element
// pointers in every slot, so those pointers only ever refer to the newest sheet's elements.
PlayerTable g_PlayerTable = {};

namespace {
using namespace mplayer;

struct Rect {
    int16_t x, y, w, h;
};

// The row columns: name, state, chat, first value, second value.
constexpr int16_t kRowTop = 11680;
constexpr int16_t kRowStep = 680;
constexpr int16_t kRowHeight = 720;
// Only x and w of these rectangles are read. Each row's y comes from kRowTop plus kRowStep times
// the slot index, and its height is kRowHeight.
constexpr Rect kColumns[5] = {{400, 0, 5200, 0},
                              {5600, 0, 1600, 0},
                              {7200, 0, 14400, 0},
                              {21600, 0, 2000, 0},
                              {23600, 0, 1600, 0}};
constexpr int16_t kHeadingY = 10960;
// The element sits where the first heading is drawn, but its draw handler is FrameUpdate. It is
// added with kAddEveryPass so that the lobby is polled on every pass, not only when the element
// needs redrawing.
constexpr Rect kFrameElement = {400, 10960, 5200, 720};
constexpr Rect kTitle = {800, 400, 18880, 960};
constexpr Rect kLeaveButton = {23560, 9040, 1640, 1560};
constexpr Rect kStartButton = {21080, 400, 4040, 3880};
constexpr Rect kOptionsButton = {23680, 4880, 1280, 1600};
constexpr Rect kSetupButton = {21080, 4760, 1400, 1840};
constexpr Rect kNextMissionButton = {21000, 6760, 1760, 1800};
constexpr Rect kNextTypeButton = {23640, 7000, 1440, 1440};

// The settings panel: two columns of ten lines.
constexpr int16_t kPanelTop = 1360;
constexpr int16_t kPanelStep = 800;
constexpr int16_t kPanelLineWidth = 9440;
constexpr int16_t kPanelLineHeight = 800;
constexpr int16_t kLeftColumn = 800;
constexpr int16_t kRightColumn = 10400;
// The flight option bits down the left column, from its third line.
constexpr int kFlightOptionOrder[8] = {0, 4, 3, 5, 2, 6, 1, 7};

// A name or chat field with the room its text has in the slot.
struct SlotField : EditField {
    using EditField::EditField;
    // The number of bytes DrawSlotText may read from the buffer. It is kNameBytes for a name field
    // and kChatBytes for a chat field.
    int16_t room = 0;
};

MultiplayerSheet* Self(Sheet* sheet) { return static_cast<MultiplayerSheet*>(sheet); }
// The element's number is the slot index that AddRowValue stored, so this is only valid for row
// elements built by AddRow.
PlayerSlot& SlotOf(UiElement* e) { return g_PlayerTable.slots[static_cast<LobbyElement*>(e)->number]; }
// Every draw handler that prints text returns early without drawing when this is false.
bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

void SetText(Sheet* sheet, uint16_t font, uint8_t colour) {
    sheet->window->SetFont(font, nullptr, nullptr, nullptr);
    sheet->window->SetColour(colour);
}

void PrintIn(Sheet* sheet, UiElement* e, uint16_t style, TextRef text) {
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, style, text);
}

// The text of a slot string, cut at the end of its room when the
// communications object left it unterminated.
std::string Bounded(const char* text, int16_t room) {
    // strnlen stops at the first NUL or at room bytes, whichever comes first. A 60-byte name with
    // no terminator therefore gives 60 characters, and a string "Ann\0..." gives 3.
    return std::string(text, strnlen(text, static_cast<size_t>(room)));
}

// The pilot name from slot 0 and its permanent text for one roster entry.
void RegisterPilotName(int rosterEntry) {
    CareerRecord& career = g_Career.live;
    // At most kPilotNameBytes (12) characters of slot 0's name are taken. The next two lines copy
    // them into the career record and terminate them.
    const std::string name = Bounded(g_PlayerTable.slots[0].name, kPilotNameBytes);
    std::memcpy(career.PlayerName(), name.data(), name.size());
    career.PlayerName()[name.size()] = 0;
    // Without a text manager the career name is still updated, but no permanent text is made and
    // the roster entry keeps its old name.
    if (g_TextManager == nullptr) return;
    // The previous permanent name text is released before a new one is made, so repeated calls do
    // not pile up permanent texts.
    FreeCareerPilotName(career);
    uint16_t owner = kPermanentOwner;
    const TextRef text = g_TextManager->MakePermanent(&owner, g_TextManager->StringText(career.PlayerName()));
    career.SetU16(career::kPilotNameText, text);
    career.Roster(rosterEntry).SetName(text);
}

void SendSettingsWhenHost() {
    // Only the host broadcasts settings. On other machines a stepper press changes the local value
    // and redraw only.
    if (Comms().host == 0) return;
    Comms().SendSettings(&g_Settings, g_Career.live.CampaignCounter(), g_Settings.gameType, 0);
}

SlotField* AddField(const Rect& column, int16_t y, char* buffer, int16_t room) {
    auto* f = new SlotField;
    // The field is placed at the row's y with kRowHeight, using the column's x and width.
    EditField::Create(f, column.x, y, column.w, kRowHeight);
    f->SetBuffer(buffer, 0);
    f->room = room;
    // Fields added this way draw through DrawSlotText, which clips the text to room.
    f->SetDraw(MultiplayerSheet::DrawSlotText);
    return f;
}

LobbyElement* AddRowValue(MultiplayerSheet* s, const Rect& column, int16_t y, int i, ElementHandler draw) {
    auto* e = new LobbyElement(column.x, y, column.w, kRowHeight);
    e->number = i;
    e->SetDraw(draw);
    // Value elements are drawn only and never focusable, so the player cannot select them.
    s->AddElement(forms::kAddDrawn, e);
    return e;
}

void AddRow(MultiplayerSheet* s, int i, int localRow) {
    PlayerSlot& slot = g_PlayerTable.slots[i];
    // Example: slot 7 gives 11680 + 680 × 7 = 16440.
    const auto y = static_cast<int16_t>(kRowTop + kRowStep * i);
    slot.nameField = AddField(kColumns[0], y, slot.name, kNameBytes);
    s->AddElement(forms::kAddDrawn, slot.nameField);
    slot.stateElement = AddRowValue(s, kColumns[1], y, i, MultiplayerSheet::DrawSlotState);
    SlotField* chat = AddField(kColumns[2], y, slot.chat, kChatBytes);
    chat->SetDrawHighlighted(MultiplayerSheet::DrawSlotText);
    slot.chatField = chat;
    // Only the chat field of this machine's row gets an edit size and press/focus handlers, and
    // only it is focusable and initially focused. Every other chat field is display-only.
    if (i == localRow) {
        chat->size = kChatBytes;
        chat->SetPress(MultiplayerSheet::SendChat)
            ->SetFocus(MultiplayerSheet::ChatFocus)
            ->SetUnfocus(MultiplayerSheet::ChatUnfocus);
        s->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus, chat);
        // The last local chat field built is remembered on the sheet. It stays null when localRow
        // matches no slot.
        s->localChat = chat;
    } else {
        s->AddElement(forms::kAddDrawn, chat);
    }
    slot.firstValueElement = AddRowValue(s, kColumns[3], y, i, MultiplayerSheet::DrawSlotValue1);
    slot.secondValueElement = AddRowValue(s, kColumns[4], y, i, MultiplayerSheet::DrawSlotValue2);
}

UiElement* AddButton(MultiplayerSheet* s, const Rect& r, ElementHandler press, uint8_t flags) {
    auto* e = new UiElement(r.x, r.y, r.w, r.h);
    // Every button dims through DrawButton while the focus is on another sheet, and uses the light
    // ramp when highlighted.
    e->SetDraw(MultiplayerSheet::DrawButton)->SetDrawHighlighted(MultiplayerSheet::DrawButtonHighlighted);
    // A null press leaves the element's default press handler in place.
    if (press != nullptr) e->SetPress(press);
    s->AddElement(flags, e);
    return e;
}

void AddControls(MultiplayerSheet* s) {
    auto* frame = new UiElement(kFrameElement.x, kFrameElement.y, kFrameElement.w, kFrameElement.h);
    frame->SetDraw(MultiplayerSheet::FrameUpdate);
    // Added first among the controls, after all eight rows, so the lobby poll runs through this
    // element.
    s->AddElement(forms::kAddDrawn | forms::kAddEveryPass, frame);
    for (int c = 0; c < 5; ++c) {
        auto* h = new LobbyHeading(kColumns[c].x, kHeadingY, kColumns[c].w, kRowHeight);
        // Column c gets heading text kFirstHeading + c, so the five columns use texts 652 to 656.
        h->text = static_cast<uint16_t>(kFirstHeading + c);
        s->AddElement(forms::kAddDrawn, h->SetDraw(MultiplayerSheet::DrawHeading));
    }
    auto* title = new UiElement(kTitle.x, kTitle.y, kTitle.w, kTitle.h);
    s->AddElement(forms::kAddDrawn, title->SetDraw(MultiplayerSheet::DrawTitle));
    AddPlateLabel(s, AddButton(s, kLeaveButton, MultiplayerSheet::Leave, forms::kFocusable | forms::kAddInitialFocus),
                  kBackLabel);
    // Only the host gets a working start button. Other machines get a drawn, unfocusable plate at
    // the same place that always shows dimmed, and they start when FrameUpdate sees a start
    // request.
    if (Comms().host != 0) {
        AddPlateLabel(s, AddButton(s, kStartButton, StartMultiplayerGame, forms::kFocusable), kStartLabel);
    } else {
        auto* start = new UiElement(kStartButton.x, kStartButton.y, kStartButton.w, kStartButton.h);
        AddPlateLabel(s, s->AddElement(forms::kAddDrawn, start->SetDraw(MultiplayerSheet::DrawStartDisabled)),
                      kStartLabel);
    }
    AddPlateLabel(s, AddButton(s, kOptionsButton, MultiplayerSheet::Options, forms::kFocusable), kOptionsLabel);
    AddPlateLabel(s, AddButton(s, kSetupButton, MultiplayerSheet::MissionSetup, forms::kFocusable), kSetupLabel);
    AddPlateLabel(s, AddButton(s, kNextMissionButton, MultiplayerSheet::NextMission, forms::kFocusable),
                  kMissionLabel);
    AddPlateLabel(s, AddButton(s, kNextTypeButton, MultiplayerSheet::NextGameType, forms::kFocusable),
                  kGameTypeLabel);
}

UiElement* AddPanelLine(MultiplayerSheet* s, int16_t x, int line, int32_t number, ElementHandler draw) {
    auto* e = new LobbyElement(x, static_cast<int16_t>(kPanelTop + kPanelStep * line), kPanelLineWidth,
                               kPanelLineHeight);
    e->number = number;
    s->AddElement(forms::kAddDrawn, e->SetDraw(draw));
    return e;
}

void AddSettingsPanel(MultiplayerSheet* s) {
    for (int line = 0; line < 10; ++line) {
        if (line == 0) {
            s->missionLine = AddPanelLine(s, kLeftColumn, line, 0, MultiplayerSheet::DrawMissionLine);
        } else if (line == 1) {
            s->gameTypeLine = AddPanelLine(s, kLeftColumn, line, 0, MultiplayerSheet::DrawGameTypeLine);
        } else {
            AddPanelLine(s, kLeftColumn, line, kFlightOptionOrder[line - 2], MultiplayerSheet::DrawFlightOption);
        }
        if (line < 8) {
            AddPanelLine(s, kRightColumn, line, line, MultiplayerSheet::DrawGameOption);
        } else {
            AddPanelLine(s, kRightColumn, line, 0,
                         line == 8 ? MultiplayerSheet::DrawAiSkill : MultiplayerSheet::DrawTargetSize);
        }
    }
}

// This is false while a child frame such as the options hub or a status box holds the focus. The
// text and button draw handlers read it.
bool FocusHere(Sheet* sheet) { return FocusSheet == sheet; }

void RedrawRow(Sheet* sheet, PlayerSlot& slot) {
    // Redraws all five cells of one row. FrameUpdate uses this when only that slot's change bit is
    // set.
    sheet->Redraw(kRedrawPlain, slot.stateElement);
    sheet->Redraw(kRedrawPlain, slot.chatField);
    sheet->Redraw(kRedrawPlain, slot.nameField);
    sheet->Redraw(kRedrawPlain, slot.firstValueElement);
    sheet->Redraw(kRedrawPlain, slot.secondValueElement);
}
}  // namespace

Sheet* NewMultiplayerSheet() {
    auto* s = new MultiplayerSheet;
    s->backgroundPicture = kPicture;
    const int32_t localRow = Comms().playerRows - 1;   // -1: no row is this machine's
    // Rows are built first, for all kSlots slots, so the name and chat fields come before the
    // controls and panel in the sheet's element order.
    for (int i = 0; i < kSlots; ++i) AddRow(s, i, localRow);
    s->InitCommands(0);
    s->SetCommand(kCommandBlank, CommandNothing, 0);
    // The pilot name is taken from slot 0 and registered for the career's current player slot
    // before any control is drawn.
    RegisterPilotName(g_Career.live.PlayerSlot());
    AddControls(s);
    AddSettingsPanel(s);
    return s;
}

// --- Starting ------------------------------------------------------------------------------

int32_t BeginMultiplayerGame() {
    CareerRecord& career = g_Career.live;
    const int16_t mission = career.CampaignCounter();
    // The mission must be set before StartGame, because the roster data and mission number are
    // handed to the communications object in the same call.
    CareerRecord::SetMission(career, &MultiplayerMission(mission));
    const int32_t r = Comms().StartGame(&g_PlayerTable, &g_Settings, career.Data() + career::kRoster, mission,
                                        g_Settings.gameType);
    // A network game flies in still air: the career record's wind (its
    // speed, two components and heading) is cleared on every machine alike.
    for (int at : {career::kWindSpeed, career::kWindX, career::kWindZ, career::kWindHeading}) career.SetU16(at, 0);
    return r;
}

int32_t StartMultiplayerGame(Sheet* sheet, UiElement*) {
    const int32_t r = BeginMultiplayerGame();
    if (r == 0) {
        // A zero result with no flight sheet leaves this sheet in place and shows no status box.
        if (g_FlightSheet != nullptr) sheet->SwitchRoot(g_FlightSheet);
        return 0;
    }
    // Any nonzero answer is shown as the status box's code, and the lobby stays open.
    sheet->ChildSheet(CreateStatusBox(kStatusBoxPlace, g_ScreenRecord, static_cast<int16_t>(r)));
    return 0;
}

// --- Presses -------------------------------------------------------------------------------

int32_t MultiplayerSheet::Leave(Sheet* sheet, UiElement*) {
    // The session is left before the switch, so the title sheet is built after this machine is out
    // of the lobby.
    Comms().LeaveSession(&g_PlayerTable);
    sheet->SwitchRoot(NewTitleSheet);
    return 0;
}

int32_t MultiplayerSheet::Options(Sheet* sheet, UiElement*) {
    // The communications object is told before the hub opens. The hub gets the sheet's hubState
    // byte to keep its state.
    Comms().SetInOptions(1);
    sheet->Redraw(kRedrawSheetFull, nullptr);
    sheet->ChildSheet(NewOptionsHubFrame(kHubPlace, sheet->window, &Self(sheet)->hubState));
    return 0;
}

int32_t MultiplayerSheet::MissionSetup(Sheet* sheet, UiElement*) {
    CareerRecord& career = g_Career.live;
    Comms().SetInSetup(1);
    // Entering mission setup resets the player and home slots to 0. The pilot name is then
    // re-registered for roster entry 0, matching that slot.
    career.SetI16(career::kPlayerSlot, 0);
    career.SetI16(career::kHomeSlot, 0);
    Comms().SetPlayerName(&g_PlayerTable, career.PlayerName());
    RegisterPilotName(0);
    sheet->SwitchRoot(NewMissionSetupSheet);
    return 0;
}

int32_t MultiplayerSheet::NextMission(Sheet* sheet, UiElement*) {
    CareerRecord& career = g_Career.live;
    int16_t mission = static_cast<int16_t>(career.CampaignCounter() + 1);
    // The counter wraps: with kMissions = 3, 2 steps to 0.
    if (mission >= kMissions) mission = 0;
    career.SetI16(career::kCampaignCounter, mission);
    sheet->Redraw(kRedrawPlain, Self(sheet)->missionLine);
    SendSettingsWhenHost();
    return 0;
}

int32_t MultiplayerSheet::NextGameType(Sheet* sheet, UiElement*) {
    int32_t type = g_Settings.gameType + 1;
    // The type wraps in the same way: with kGameTypes = 4, 3 steps to 0.
    if (type >= kGameTypes) type = 0;
    g_Settings.gameType = type;
    sheet->Redraw(kRedrawPlain, Self(sheet)->gameTypeLine);
    SendSettingsWhenHost();
    return 0;
}

int32_t MultiplayerSheet::ChatFocus(Sheet* sheet, UiElement* e) {
    UiElement::DefaultFocus(sheet, e);
    // Default focus handling runs before editing begins, so the field is focused when the edit
    // starts.
    EditField::BeginEdit(sheet, static_cast<EditField*>(e));
    return 0;
}

int32_t MultiplayerSheet::SendChat(Sheet* sheet, UiElement* e) {
    auto* f = static_cast<EditField*>(e);
    EditField::EndEdit(sheet, f);
    // The last byte is forced to NUL, so at most 37 characters are sent even if the edit filled
    // the buffer.
    f->buffer[kChatBytes - 1] = 0;
    Comms().SendChatText(&g_PlayerTable, f->buffer);
    // The buffer and length are cleared, then editing restarts, so the field stays ready for the
    // next line without a refocus.
    f->buffer[0] = 0;
    f->length = 0;
    EditField::BeginEdit(sheet, f);
    return 0;
}

int32_t MultiplayerSheet::ChatUnfocus(Sheet* sheet, UiElement* e) {
    auto* f = static_cast<EditField*>(e);
    // Unlike ChatFocus, the default handler runs before the edit ends. The unfinished text is then
    // terminated and handed over as an ended entry, not sent as chat.
    UiElement::DefaultUnfocus(sheet, e);
    EditField::EndEdit(sheet, f);
    f->buffer[kChatBytes - 1] = 0;
    Comms().EndChatEntry(&g_PlayerTable, f->buffer);
    return 0;
}

// --- Every frame ---------------------------------------------------------------------------

int32_t MultiplayerSheet::FrameUpdate(Sheet* sheet, UiElement*) {
    CareerRecord& career = g_Career.live;
    CommsObject& comms = Comms();
    uint32_t mask = 0;
    int32_t mission = career.CampaignCounter();
    // The poll may change the settings, the game type and the mission. It sets bits in mask for
    // whatever changed, and the mission it returns is written back to the career counter.
    comms.PollLobby(&g_PlayerTable, &g_Settings, &mask, &mission, &g_Settings.gameType);
    career.SetI16(career::kCampaignCounter, static_cast<int16_t>(mission));
    // A pending flag from the communications object is cleared here on every pass.
    if (comms.pending != 0) {
        comms.ClearPending(0);
        comms.pending = 0;
    }
    if (mask != 0) {
        // A settings change redraws the whole sheet, which also covers every row, so the per-row
        // bits are not looked at.
        if ((mask & kSettingsChanged) != 0) {
            sheet->Redraw(kRedrawWhole, nullptr);
        } else {
            for (int i = 0; i < kSlots; ++i) {
                // Slot i's change bit is bit i + 1. For example, slot 2 is 0x8; bit 0 is never
                // tested.
                if ((mask & 1u << (i + 1)) == 0) continue;
                RedrawRow(sheet, g_PlayerTable.slots[i]);
            }
        }
    }
    // Only non-host machines obey a start request; the host starts through its own button.
    if (comms.StartRequested() && comms.host == 0) {
        if (BeginMultiplayerGame() == 0 && g_FlightSheet != nullptr) sheet->SwitchRoot(g_FlightSheet);
    }
    return 0;
}

// --- Drawing -------------------------------------------------------------------------------

int32_t MultiplayerSheet::DrawSlotText(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr) return 0;
    // The background is restored before the focus check. While a child holds the focus, the cell
    // is therefore wiped and left empty.
    RestoreBackground(sheet, e);
    // While a child frame holds the focus the name and chat columns are blank.
    if (!FocusHere(sheet) || g_TextManager == nullptr) return 0;
    auto* f = static_cast<SlotField*>(e);
    SetText(sheet, kRowFont, kRowColour);
    // The field's room bounds the text, so an unterminated buffer filled by the communications
    // object prints no further than its slot.
    PrintIn(sheet, e, kSlotTextStyle, g_TextManager->StringText(Bounded(f->buffer, f->room).c_str()));
    return 0;
}

int32_t MultiplayerSheet::DrawSlotState(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    SetText(sheet, kRowFont, kRowColour);
    // The slot's state selects an entry of the state-name list.
    PrintIn(sheet, e, kCentredLine, g_TextManager->ListText(kStateNames, SlotOf(e).state));
    return 0;
}

int32_t MultiplayerSheet::DrawSlotValue1(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    SetText(sheet, kRowFont, kRowColour);
    // The first value is printed as a number with the plain number style.
    PrintIn(sheet, e, kCentredLine, g_TextManager->NumberText(SlotOf(e).firstValue, 1, PlainNumberStyle()));
    return 0;
}

int32_t MultiplayerSheet::DrawSlotValue2(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    SetText(sheet, kRowFont, kRowColour);
    PrintIn(sheet, e, kCentredLine, g_TextManager->NumberText(SlotOf(e).secondValue, 1, PlainNumberStyle()));
    return 0;
}

int32_t MultiplayerSheet::DrawHeading(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetText(sheet, kRowFont, kRowColour);
    VirtualPoint end{0, 0};
    // Headings do not restore the background first; their text is drawn straight over whatever is
    // there.
    g_TextManager->PrintSimple(static_cast<LobbyHeading*>(e)->text, end, *sheet->window, {e->x, e->y},
                               {e->w, e->h}, kCentredLine);
    return 0;
}

int32_t MultiplayerSheet::DrawTitle(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    SetText(sheet, kTitleFont, kTitleColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(kTitleText, end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kCentredLine);
    return 0;
}

int32_t MultiplayerSheet::DrawButton(Sheet* sheet, UiElement* e) {
    // The buttons look dimmed while a child frame is open.
    return FocusHere(sheet) ? RestoreBackground(sheet, e) : HighlightRamp48(sheet, e);
}

int32_t MultiplayerSheet::DrawButtonHighlighted(Sheet* sheet, UiElement* e) { return HighlightRamp16(sheet, e); }

int32_t MultiplayerSheet::DrawStartDisabled(Sheet* sheet, UiElement* e) { return HighlightRamp48(sheet, e); }

int32_t MultiplayerSheet::DrawMissionLine(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    SetText(sheet, kRowFont, kPanelColour);
    TextManager& t = *g_TextManager;
    PrintIn(sheet, e, kPanelStyle,
            t.Snip1(kMissionSnippet, t.ListText(kMissionNames, g_Career.live.CampaignCounter())));
    return 0;
}

int32_t MultiplayerSheet::DrawGameTypeLine(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    RestoreBackground(sheet, e);
    SetText(sheet, kRowFont, kPanelColour);
    TextManager& t = *g_TextManager;
    // The game type name is fitted into the game-type snippet.
    PrintIn(sheet, e, kPanelStyle, t.Snip1(kGameTypeSnippet, t.ListText(kGameTypeNames, g_Settings.gameType)));
    return 0;
}

int32_t MultiplayerSheet::DrawFlightOption(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetText(sheet, kRowFont, kPanelColour);
    const int32_t bit = static_cast<LobbyElement*>(e)->number;
    // The element's number is both the bit tested in optionSetA and the entry read from the set or
    // clear list. For example, number 4 reads bit 4 and entry 4.
    const bool set = (g_Settings.optionSetA >> bit & 1) != 0;
    PrintIn(sheet, e, kPanelStyle, g_TextManager->ListText(set ? kFlightOptionSet : kFlightOptionClear, bit));
    return 0;
}

int32_t MultiplayerSheet::DrawGameOption(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetText(sheet, kRowFont, kPanelColour);
    const int32_t bit = static_cast<LobbyElement*>(e)->number;
    // This works the same way as the flight options, but reads optionSetB.
    const bool set = (g_Settings.optionSetB >> bit & 1) != 0;
    PrintIn(sheet, e, kPanelStyle, g_TextManager->ListText(set ? kGameOptionSet : kGameOptionClear, bit));
    return 0;
}

int32_t MultiplayerSheet::DrawAiSkill(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetText(sheet, kRowFont, kPanelColour);
    // choiceSetting indexes the skill-name list directly.
    PrintIn(sheet, e, kPanelStyle, g_TextManager->ListText(kSkillNames, g_Settings.choiceSetting));
    return 0;
}

int32_t MultiplayerSheet::DrawTargetSize(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetText(sheet, kRowFont, kPanelColour);
    PrintIn(sheet, e, kPanelStyle,
            g_TextManager->ListText(kTargetSizeNames, static_cast<int8_t>(g_Settings.objectDetail)));
    return 0;
}

// --- The flights sheet's helpers -------------------------------------------------------------

int PlainNumberStyle() { return kStyleBlank; }
