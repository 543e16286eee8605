// The sighting AI's table of the mission's aircraft.
#include "ai/msgai.h"

#include <vector>

#include "3d/items.h"
#include "general/doserror.h"
#include "general/maths.h"

Aircraft* KnownAircraftTable::slots[kSlots] = {};
int32_t KnownAircraftTable::scanIndex = 0;
int32_t KnownAircraftTable::enemiesSeen = 0;

void KnownAircraftTable::ClearKnownAircraft() {
    for (Aircraft*& slot : slots) slot = nullptr;
}

namespace {

// A formation longer than any mission can hold is a cycle.
constexpr std::size_t kMaxChain = 4096;

Aircraft* AsAircraft(FormationItem* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}

// The members of a chain, in order, from its first.
template <typename Next>
std::vector<Aircraft*> Chain(Aircraft* first, Next next) {
    std::vector<Aircraft*> members;
    for (Aircraft* a = first; a != nullptr; a = next(a)) {
        if (members.size() == kMaxChain) FatalLine(kMsgaiLocation, kKnownFullLine);
        members.push_back(a);
    }
    return members;
}

// The first member after `from` (wrapping, `from` itself last) without an
// attacker; with none free, the first after `from` when `anyWhenNone`.
Aircraft* FirstFree(const std::vector<Aircraft*>& members, Aircraft* from, bool anyWhenNone) {
    if (members.empty()) return nullptr;
    std::size_t start = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i] == from) start = i;
    for (std::size_t k = 1; k <= members.size(); ++k) {
        Aircraft* a = members[(start + k) % members.size()];
        if (a->attacker == nullptr) return a;
    }
    return anyWhenNone ? members[(start + 1) % members.size()] : nullptr;
}

}  // namespace

void KnownAircraftTable::AddKnownAircraft(Aircraft* aircraft) {
    for (Aircraft* slot : slots)
        if (slot == aircraft) FatalLine(kMsgaiLocation, kKnownTwiceLine);
    int start = static_cast<int>(uint32_t{g_Maths.Random()} * 25 >> 14);
    int free = -1;
    for (int i = start; i >= 0 && free < 0; --i)
        if (slots[i] == nullptr) free = i;
    for (int i = kSlots - 1; i > start && free < 0; --i)
        if (slots[i] == nullptr) free = i;
    if (free < 0) FatalLine(kMsgaiLocation, kKnownFullLine);
    slots[free] = aircraft;
}

Aircraft* KnownAircraftTable::WingmanChoice(const Aircraft* aircraft, Aircraft* target) {
    if (target == nullptr) return nullptr;
    int tactic = aircraft->wingmanTactic & 7;
    if (tactic < 2) return nullptr;
    if (tactic >= 4) return target;
    Aircraft* leader = AsAircraft(target->leader);
    std::vector<Aircraft*> element =
        Chain(leader != nullptr ? leader : target, [](Aircraft* a) { return AsAircraft(a->nextWingman); });
    return FirstFree(element, target, tactic == 2);
}

Aircraft* KnownAircraftTable::LeaderChoice(const Aircraft* aircraft, Aircraft* target) {
    if (target == nullptr) return nullptr;
    int tactic = aircraft->LeaderTactic();
    if (tactic < 3) return nullptr;
    if (tactic >= 6) return target;
    Aircraft* element = AsAircraft(target->leader);
    if (element == nullptr) element = target;
    Aircraft* group = element->formationLeader != nullptr ? element->formationLeader : element;
    std::vector<Aircraft*> leaders = Chain(group, [](Aircraft* a) { return a->nextFlight; });
    return FirstFree(leaders, element, tactic != 3);
}
