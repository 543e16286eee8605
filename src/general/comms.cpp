// The communications object of a build without a link: each operation
// answers as a machine alone would (nothing arrived, nobody else plays).
#include "general/comms.h"

// The default object: Comms() returns it whenever no other has been set.
CommsObject g_CommsObject;

namespace {
// Null means no replacement is set; SetComms(nullptr) returns to this state.
CommsObject* g_current = nullptr;
}

CommsObject& Comms() { return g_current != nullptr ? *g_current : g_CommsObject; }
void SetComms(CommsObject* object) { g_current = object; }

CommsObject::CommsObject() = default;
CommsObject::~CommsObject() = default;

// These flight operations are not virtual, so a call through a CommsObject reference runs these
// empty bodies even when Comms() returns a replacement.
void CommsObject::MissionLoadStart() {}
void CommsObject::FlightLoadDone() {}
// Returns the object itself, so a caller that goes on with the result keeps talking to the same
// one.
CommsObject* CommsObject::SendLaunch(Item*) { return this; }
void CommsObject::SendItemEvent(Item*, int32_t, int32_t, int32_t) {}
void CommsObject::SendPartDamage(Item*, int32_t, int32_t) {}
void CommsObject::ItemDestroyed(Item*) {}
CommsObject* CommsObject::UpdateNetworkItem(Item*) { return this; }
bool CommsObject::SendMessage(void*, int32_t) { return false; }
// Reports that no message arrived and leaves the buffer untouched.
bool CommsObject::ReceiveMessage(void*, int32_t) { return false; }
// True, as for a machine playing alone.
bool CommsObject::LocalControl() { return true; }

void CommsObject::SendSettings(SettingsRecord*, int32_t, int32_t, int32_t) {}
// Returns 0 and writes none of the out-parameters, so the caller's players, settings, mask,
// mission and game type stay as they were.
int32_t CommsObject::PollLobby(PlayerTable*, SettingsRecord*, uint32_t*, int32_t*, int32_t*) {
    return 0;
}
void CommsObject::ClearPending(int32_t) {}
bool CommsObject::StartRequested() { return false; }
int32_t CommsObject::StartGame(PlayerTable*, SettingsRecord*, void*, int32_t, int32_t) { return 0; }
void CommsObject::LeaveSession(PlayerTable*) {}
void CommsObject::SetInSetup(uint8_t) {}
void CommsObject::EnterSetup(PlayerTable*) {}
void CommsObject::SetInOptions(uint8_t) {}
void CommsObject::SetPlayerName(PlayerTable*, const char*) {}
void CommsObject::SendChatText(PlayerTable*, const char*) {}
void CommsObject::SendFieldText(PlayerTable*, const char*) {}
void CommsObject::EndChatEntry(PlayerTable*, const char*) {}

// Neither connection kind can be selected here.
bool CommsObject::SelectFirstKind() { return false; }
bool CommsObject::SelectSecondKind() { return false; }
void CommsObject::ChooseFirst() {}
void CommsObject::ChooseSecond() {}
void CommsObject::ListChooseFirst() {}
void CommsObject::ListChooseSecond() {}
void CommsObject::CancelConnection() {}
void CommsObject::CancelPlayerName() {}
void CommsObject::PollConnectionNames(char**, int32_t*, int32_t*) {}
int32_t CommsObject::Connect(const char*, const char*, PlayerTable*) { return 0; }
