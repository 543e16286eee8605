// The communications object: the multiplayer link. This build has no link:
// every operation does nothing and gives a fixed result, and the fields
// that other code reads stay zero for the whole run. The callers (the
// multiplayer and connection screens, the battlefield loader, the
// simulation) call it where a networked game would exchange data.
//
// The lobby's and the connection screens' operations are virtual and those
// screens reach the object through Comms(): a working link, or a stand-in
// that a test scripts, takes the place of the empty one there.
#pragma once
#include <cstdint>

class Item;
struct SettingsRecord;
struct PlayerTable;

class CommsObject {
public:
    CommsObject();
    virtual ~CommsObject();
    CommsObject(const CommsObject&) = default;
    CommsObject& operator=(const CommsObject&) = default;

    // Battlefield loading and the flight.
    void MissionLoadStart();
    void FlightLoadDone();
    CommsObject* SendLaunch(Item* launched);
    void SendItemEvent(Item* item, int32_t zero, int32_t kind, int32_t value);
    void SendPartDamage(Item* aircraft, int32_t damageState, int32_t part);
    void ItemDestroyed(Item* aircraft);
    CommsObject* UpdateNetworkItem(Item* item);
    bool SendMessage(void* buffer, int32_t size);
    bool ReceiveMessage(void* buffer, int32_t size);  // true would mean a message arrived
    bool LocalControl();

    // The multiplayer sheet.
    virtual void SendSettings(SettingsRecord* settings, int32_t mission, int32_t gameType, int32_t zero);
    virtual int32_t PollLobby(PlayerTable* players, SettingsRecord* settings, uint32_t* changeMask,
                              int32_t* mission, int32_t* gameType);
    virtual void ClearPending(int32_t flag);
    virtual bool StartRequested();
    virtual int32_t StartGame(PlayerTable* players, SettingsRecord* settings, void* roster,
                              int32_t mission, int32_t gameType);
    virtual void LeaveSession(PlayerTable* players);
    virtual void SetInSetup(uint8_t flag);
    virtual void EnterSetup(PlayerTable* players);
    virtual void SetInOptions(uint8_t flag);
    virtual void SetPlayerName(PlayerTable* players, const char* name);
    virtual void SendChatText(PlayerTable* players, const char* text);
    virtual void SendFieldText(PlayerTable* players, const char* text);
    virtual void EndChatEntry(PlayerTable* players, const char* text);

    // The connection screens.
    virtual bool SelectFirstKind();
    virtual bool SelectSecondKind();
    virtual void ChooseFirst();
    virtual void ChooseSecond();
    virtual void ListChooseFirst();
    virtual void ListChooseSecond();
    virtual void CancelConnection();
    virtual void CancelPlayerName();
    virtual void PollConnectionNames(char** names, int32_t* count, int32_t* changed);
    virtual int32_t Connect(const char* playerName, const char* chosenName, PlayerTable* players);

    uint8_t alternateSettings = 0;  // nothing sets it: settings in "winset.cfg", image maps with colour 255 replaced
    uint32_t pending = 0;        // the multiplayer sheet clears it when set
    uint32_t playerWord = 0;     // one bit per player-table entry
    uint8_t networkGame = 0;
    uint8_t host = 0;
    uint8_t firstKind = 0;       // connection kinds on offer
    uint8_t secondKind = 0;
    int32_t playerRows = 0;
};

extern CommsObject g_CommsObject;

// The object the lobby and the connection screens talk to: g_CommsObject
// unless another has been put in its place (null puts it back).
CommsObject& Comms();
void SetComms(CommsObject* object);
