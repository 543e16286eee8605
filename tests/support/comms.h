// Test support for the lobby and the connection screens: a communications
// object whose answers the test sets and whose calls are recorded in order
// ("PollLobby", "SendSettings 1 2", ...). It stands in for the program's
// empty object while a ScopedComms holds it in place. It is no peer: it
// plays only the object's side of the calls the screens make.
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "general/comms.h"
#include "screens/mplayer/mplayer.h"

namespace testcomms {

class ScriptedComms : public CommsObject {
public:
    // What the object answers.
    uint32_t lobbyMask = 0;                 // PollLobby's change mask
    std::function<void(PlayerTable*)> fillTable;   // PollLobby may change the table
    bool startRequested = false;           // answered once, then false
    int32_t startResult = 0;
    bool firstKindUsable = true;
    bool secondKindUsable = true;
    int32_t connectResult = 0;
    int32_t namesCount = 0;
    int32_t namesChanged = 0;
    std::vector<std::string> names;         // written into entries 1, 2, ...
    std::string lastChat;                   // the text SendChatText saw
    std::string lastConnectName;

    std::vector<std::string> calls;

    void SendSettings(SettingsRecord*, int32_t mission, int32_t gameType, int32_t zero) override {
        Log("SendSettings " + std::to_string(mission) + " " + std::to_string(gameType) + " " + std::to_string(zero));
    }
    int32_t PollLobby(PlayerTable* players, SettingsRecord*, uint32_t* mask, int32_t*, int32_t*) override {
        Log("PollLobby");
        if (fillTable) fillTable(players);
        *mask = lobbyMask;
        return 0;
    }
    void ClearPending(int32_t flag) override { Log("ClearPending " + std::to_string(flag)); }
    // A request to start arrives once.
    bool StartRequested() override {
        Log("StartRequested");
        const bool requested = startRequested;
        startRequested = false;
        return requested;
    }
    int32_t StartGame(PlayerTable*, SettingsRecord*, void*, int32_t mission, int32_t gameType) override {
        Log("StartGame " + std::to_string(mission) + " " + std::to_string(gameType));
        return startResult;
    }
    void LeaveSession(PlayerTable*) override { Log("LeaveSession"); }
    void SetInSetup(uint8_t flag) override { Log("SetInSetup " + std::to_string(flag)); }
    void SetInOptions(uint8_t flag) override { Log("SetInOptions " + std::to_string(flag)); }
    void SetPlayerName(PlayerTable*, const char* name) override { Log(std::string("SetPlayerName ") + name); }
    void SendChatText(PlayerTable*, const char* text) override {
        lastChat = text;
        Log(std::string("SendChatText ") + text);
    }
    void EndChatEntry(PlayerTable*, const char* text) override { Log(std::string("EndChatEntry ") + text); }

    bool SelectFirstKind() override {
        Log("SelectFirstKind");
        return firstKindUsable;
    }
    bool SelectSecondKind() override {
        Log("SelectSecondKind");
        return secondKindUsable;
    }
    void ChooseFirst() override { Log("ChooseFirst"); }
    void ChooseSecond() override { Log("ChooseSecond"); }
    void ListChooseFirst() override { Log("ListChooseFirst"); }
    void ListChooseSecond() override { Log("ListChooseSecond"); }
    void CancelConnection() override { Log("CancelConnection"); }
    void CancelPlayerName() override { Log("CancelPlayerName"); }
    void PollConnectionNames(char** table, int32_t* count, int32_t* changed) override {
        for (size_t i = 0; i < names.size() && i + 1 < 50; ++i)
            std::strncpy(table[i + 1], names[i].c_str(), 20);  // a 20-character name fills its entry
        *count = namesCount;
        *changed = namesChanged;
    }
    int32_t Connect(const char* playerName, const char*, PlayerTable*) override {
        lastConnectName = playerName;
        Log("Connect");
        return connectResult;
    }

    // The calls other than the every-frame polls.
    std::vector<std::string> Acts() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c != "PollLobby" && c != "StartRequested") out.push_back(c);
        return out;
    }

private:
    void Log(std::string call) { calls.push_back(std::move(call)); }
};

// Puts an object in the empty one's place for a scope.
class ScopedComms {
public:
    explicit ScopedComms(CommsObject* object) { SetComms(object); }
    ~ScopedComms() { SetComms(nullptr); }
    ScopedComms(const ScopedComms&) = delete;
    ScopedComms& operator=(const ScopedComms&) = delete;
};

}  // namespace testcomms
