// The connection screens: from the choice of a connection kind to a
// connected multiplayer game. The kind frame opens the choice frame (first
// kind) or the list frame (second kind), either of which opens the player
// name frame, which asks the communications object to connect. Each frame
// writes 26 (back) or 27 (done) into its opener's byte, so the outcome
// travels up the chain as the frames close one after the other.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace connfrm {
inline constexpr uint8_t kBack = 26;
inline constexpr uint8_t kDone = 27;
inline constexpr int kNames = 50;
inline constexpr int kNameBytes = 20;
inline constexpr int kChosenBytes = 12;
inline constexpr int16_t kChosenFieldSize = 10;
inline constexpr int kPickCharacters = 11;
inline constexpr int32_t kMostNames = kNames - 1;   // entries 1 to count are shown
inline constexpr int16_t kVisibleRows = 6;
inline constexpr int16_t kBuiltItems = 7;
inline constexpr int kNameTextBytes = 20;
inline constexpr int16_t kNameFieldSize = 18;
inline constexpr int kSpaceCheck = 12;              // the first 12 characters

inline constexpr int16_t kKindPicture = 25861;
inline constexpr int16_t kListPicture = 25862;
inline constexpr int16_t kChoicePicture = 25863;
inline constexpr int16_t kNamePicture = 25864;
inline constexpr uint16_t kFont = 26114;
inline constexpr uint16_t kFirstKindText = 638;
inline constexpr uint16_t kSecondKindText = 639;
inline constexpr uint16_t kFirstChoiceText = 640;
inline constexpr uint16_t kSecondChoiceText = 641;
inline constexpr uint16_t kListFirstText = 642;
inline constexpr uint16_t kListSecondText = 643;
inline constexpr uint16_t kBackText = 0x1A01;   // the title's quit keeps 1148
inline constexpr uint16_t kNameLabelText = 1217;

inline constexpr VirtualPoint kChildPlace = {800, 8000};
inline constexpr VirtualPoint kNameFramePlace = {12800, 12000};
inline constexpr VirtualPoint kBoxPlace = {12800, 12000};
}  // namespace connfrm

// The names the communications object offers: entry 0 the preset name,
// entries 1 to count the list.
extern char* g_ConnectionNameTable[connfrm::kNames];
extern char g_ConnectionNames[connfrm::kNames][connfrm::kNameBytes];
extern char g_ChosenNameBuffer[connfrm::kChosenBytes];

// A frame of the chain: its opener's byte and the byte its child writes.
class ConnectionFrame : public Sheet {
public:
    ~ConnectionFrame() override;
    // The child has closed: pass its outcome on and close too.
    void CloseOnResult(Sheet* closing);
    // The notice box has closed: close, the opener's byte unchanged.
    void CloseQuietly(Sheet* closing);
    void OpenChild(Sheet* (*factory)(VirtualPoint, Window*, uint8_t*), VirtualPoint position);

    uint8_t* opener = nullptr;
    uint8_t result = 0;
    Window own;
};

class ConnectionKindFrame : public ConnectionFrame {};
class ConnectionChoiceFrame : public ConnectionFrame {};

class ConnectionListFrame : public ConnectionFrame {
public:
    ~ConnectionListFrame() override;
    static int32_t Update(Sheet* sheet, UiElement* element);
    EditField* nameField = nullptr;
    ScrollList list;
};

class PlayerNameFrame : public Sheet {
public:
    ~PlayerNameFrame() override;
    static int32_t Ok(Sheet* sheet, UiElement* element);
    static int32_t Cancel(Sheet* sheet, UiElement* element);
    void OnResultClosed(Sheet* closing);

    uint8_t* opener = nullptr;
    EditField* nameField = nullptr;
    char name[connfrm::kNameTextBytes] = {};
    Window own;
};

Sheet* NewConnectionKindFrame(VirtualPoint position, Window* parent, uint8_t* opener);
Sheet* NewConnectionChoiceFrame(VirtualPoint position, Window* parent, uint8_t* opener);
Sheet* NewConnectionListFrame(VirtualPoint position, Window* parent, uint8_t* opener);
Sheet* NewPlayerNameFrame(VirtualPoint position, Window* parent, uint8_t* opener);

// The name as the player table keeps it: a name of more than 12
// characters without a space among its first 12 gets a space as its 13th.
void StorePlayerName(char* slotName, const char* typed);
