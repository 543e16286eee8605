// The communications object: the multiplayer link. This build has no link:
// every operation does nothing and gives a fixed result, and the fields
// that other code reads stay zero for the whole run. The callers (the
// multiplayer and connection screens, the battlefield loader, the
// simulation) call it where a networked game would exchange data.
#pragma once
#include <cstdint>

class Item;
struct SettingsRecord;
struct PlayerTable;

class CommsObject {
public:
    CommsObject();
    ~CommsObject();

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
    void SendSettings(SettingsRecord* settings, int32_t mission, int32_t gameType, int32_t zero);
    int32_t PollLobby(PlayerTable* players, SettingsRecord* settings, uint32_t* changeMask,
                      int32_t* mission, int32_t* gameType);
    void ClearPending(int32_t flag);
    bool StartRequested();
    int32_t StartGame(PlayerTable* players, SettingsRecord* settings, void* roster,
                      int32_t mission, int32_t gameType);
    void LeaveSession(PlayerTable* players);
    void SetInSetup(uint8_t flag);
    void EnterSetup(PlayerTable* players);
    void SetInOptions(uint8_t flag);
    void SetPlayerName(PlayerTable* players, const char* name);
    void SendChatText(PlayerTable* players, const char* text);
    void SendFieldText(PlayerTable* players, const char* text);
    void EndChatEntry(PlayerTable* players, const char* text);

    // The connection screens.
    bool SelectFirstKind();
    bool SelectSecondKind();
    void ChooseFirst();
    void ChooseSecond();
    void ListChooseFirst();
    void ListChooseSecond();
    void CancelConnection();
    void CancelPlayerName();
    void PollConnectionNames(const char** names, int32_t* count, int32_t* changed);
    int32_t Connect(const char* playerName, const char* chosenName, PlayerTable* players);

    uint32_t pending = 0;        // the multiplayer sheet clears it when set
    uint32_t playerWord = 0;     // one bit per player-table entry
    uint8_t networkGame = 0;
    uint8_t host = 0;
    uint8_t firstKind = 0;       // connection kinds on offer
    uint8_t secondKind = 0;
    int32_t playerRows = 0;
    // Never set: the settings file is "settings.cfg" and image maps keep colour 255.
    uint8_t alternateSettings = 0;
};

extern CommsObject g_CommsObject;
