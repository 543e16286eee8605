// What the player is told: the five most recent radio and status messages,
// newest first, the standing steering hint of the route check, and the
// flight log, in which the simulation counts gains and losses of each group
// by level of importance for the combat report.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "H/wrap.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "text/textref.h"

MessageSlot::MessageSlot() : messageClass(0), subject(nullptr), text(0) {
    item.x = 0;
    item.y = 0;
    item.z = 0;
}

// A message about a place points at its own slot's item: the moved message
// points at the item of the slot it moves to, never into the one it left.
void BattleField::MoveSlot(int from, int to) {
    MessageSlot& src = messages[from];
    MessageSlot& dst = messages[to];
    dst.messageClass = src.messageClass;
    dst.text = src.text;
    dst.postedAt = src.postedAt;
    dst.item.x = src.item.x;
    dst.item.y = src.item.y;
    dst.item.z = src.item.z;
    dst.subject = src.subject == &src.item ? &dst.item : src.subject;
}

// Steps shared by both posts: a class-1 message gives way to any other;
// the slot of the same class, or the oldest, is dropped and the newer ones
// move down to make slot 0 free. A message is new to the player when its
// class is in no slot, or when its class's slot held another text (the
// next route point reached, another report): only the same words again
// are not.
int BattleField::TakeSlot(uint8_t messageClass, uint16_t text) {
    if (messageClass != 1) RemoveMessages(1);
    int found = kMessageSlots - 1;
    bool known = false;
    for (int i = 0; i < kMessageSlots; ++i) {
        if (messages[i].messageClass == messageClass) {
            found = i;
            known = messages[i].text == text;
            break;
        }
    }
    if (!known) {
        newMessage = 1;
        LogSaid(text);
    }
    for (int i = found; i > 0; --i) MoveSlot(i - 1, i);
    return 0;
}

void BattleField::PostMessage(uint8_t messageClass, uint16_t text, Item* subject) {
    MessageSlot& slot = messages[TakeSlot(messageClass, text)];
    slot.messageClass = messageClass;
    slot.text = text;
    slot.subject = subject;
    slot.postedAt = g_FrameTimer.totalTicks;
}

void BattleField::PostMessageAt(uint8_t messageClass, uint16_t text, int32_t x, int32_t y, int32_t z) {
    MessageSlot& slot = messages[TakeSlot(messageClass, text)];
    slot.messageClass = messageClass;
    slot.text = text;
    slot.item.x = x;
    slot.item.y = y;
    slot.item.z = z;
    slot.subject = &slot.item;
    slot.postedAt = g_FrameTimer.totalTicks;
}

// Only aircraft of the player's squadron: their log entry stands at level 9.
void BattleField::PostToFlight(Item* item, uint8_t messageClass, uint16_t text, Item* subject) {
    if (item == nullptr || item->TypeCode() != item_type::kAircraft) return;
    FlightLogEntry* entry = static_cast<Aircraft*>(item)->logEntry;
    if (entry != nullptr && entry->level == FlightLogEntry::kPlayerSquadron) PostMessage(messageClass, text, subject);
}

void BattleField::PostToPlayer(Item* item, uint8_t messageClass, uint16_t text, Item* subject) {
    if (item != nullptr && item == PlayerAircraft()) PostMessage(messageClass, text, subject);
}

void BattleField::SteerTowards(uint8_t kind, int32_t x, int32_t y, int32_t z, int32_t reach) {
    steering.kind = kind;
    steering.x = x;
    steering.y = y;
    steering.z = z;
    steering.reach = reach;
}

// Emptying the queue drops the steering hint too.
void BattleField::RemoveMessages(uint8_t messageClass) {
    if (messageClass == 0) {
        for (MessageSlot& slot : messages) slot.messageClass = 0;
        ClearSteering();
        return;
    }
    int found = 0;
    while (found < kMessageSlots && messages[found].messageClass != messageClass) ++found;
    if (found == kMessageSlots) return;
    for (int i = found; i < kMessageSlots - 1; ++i) MoveSlot(i + 1, i);
    messages[kMessageSlots - 1].messageClass = 0;
}

namespace {
// How long words that tell of a moment stand on the row, by class and text
// (text 0: any of the class). A route report two minutes: the next point
// of a route lies some minutes on, and a report stood in the side panel for
// 400 s after the flight had flown on from the aerodrome it named. A fight
// begun, a hit, an attack refused and why time acceleration ended or was
// refused a minute: "Engaging the enemy" stood nine minutes while a
// squadron mate far off circled an enemy, and "Enemy out of reach: no
// attack" minutes after the enemy had gone. A loss, a target destroyed or
// one left standing two minutes, as the reports ("Target destroyed" stood
// to the flight's end). A sighting two minutes: "Enemy aircraft in sight"
// stood over home twelve minutes after the enemy had gone. The orders leave
// as they end (`WithdrawEndedOrders`).
struct Lifetime {
    uint8_t messageClass;
    uint16_t text;
    uint32_t ticks;
};
inline constexpr uint32_t kMinute = 6000;
inline constexpr Lifetime kLifetimes[] = {
    {2, 0, 2 * kMinute},                          // the route's reports
    {4, 0x022A, kMinute}, {4, 0x0231, kMinute},   // "Engaging the enemy", "We are under fire!"
    {7, 0x0204, kMinute},                         // "Enemy out of reach: no attack"
    {7, 0x0202, 2 * kMinute}, {7, 0x0203, 2 * kMinute},   // "Aircraft in the distance", "Friends have found an enemy"
    {7, 0x0205, 2 * kMinute}, {7, 0x1730, 2 * kMinute},   // "Friendly aircraft in sight", "Enemy aircraft in sight"
    {7, 0x1744, kMinute},                         // a leader's chase given up
    {7, 0x1745, kMinute},                         // a leader's enemy let go on the way home
    {7, 0x1700, kMinute}, {7, 0x1701, kMinute},   // why time acceleration ended
    {7, 0x2A8E, kMinute}, {7, 0x2A8F, kMinute},   // why it is refused
    {7, 0x0233, 2 * kMinute}, {8, 0x0233, 2 * kMinute},   // "Target destroyed"
    {7, 0x0230, 2 * kMinute},                     // "Target still standing: going on"
    {8, 0x03A9, kMinute},                         // "Leaving the fight"
    {8, 0x0228, 2 * kMinute},                     // "You lead the flight now"
    {8, 0x1703, 2 * kMinute}, {8, 0x1704, 2 * kMinute}, {8, 0x1705, 2 * kMinute},   // our leader lost
    {8, 0x1706, 2 * kMinute}, {8, 0x1707, 2 * kMinute}, {8, 0x1708, 2 * kMinute},
    {8, 0x1720, 2 * kMinute}, {8, 0x1721, 2 * kMinute}, {8, 0x1722, 2 * kMinute}, {8, 0x1723, 2 * kMinute},
    {8, 0x1750, 2 * kMinute}, {8, 0x1751, 2 * kMinute}, {8, 0x1752, 2 * kMinute},   // a squadron mate lost
    {8, 0x1753, 2 * kMinute}, {8, 0x1754, 2 * kMinute},
};

bool Outlived(const MessageSlot& slot) {
    if (slot.messageClass == 0 || g_FrameTimer.totalTicks < slot.postedAt) return false;
    for (const Lifetime& l : kLifetimes)
        if (l.messageClass == slot.messageClass && (l.text == 0 || l.text == slot.text))
            return g_FrameTimer.totalTicks - slot.postedAt >= l.ticks;
    return false;
}
}  // namespace

void BattleField::RemoveOldMessages() {
    for (int i = 0; i < kMessageSlots;) {
        if (Outlived(messages[i])) RemoveMessages(messages[i].messageClass);
        else ++i;
    }
}

void BattleField::LogPlayerEvent(uint8_t level) {
    auto* entry = new FlightLogEntry{};
    entry->kind = FlightLogEntry::kNoSide;
    entry->next = flightLog;
    flightLog = entry;
    LogEvent(entry, 0, level);
}

void BattleField::LogPlayerBombs(int32_t dropped, int32_t struck) {
    FlightLogEntry* entry = flightLog;
    while (entry != nullptr && entry->level != FlightLogEntry::kPlayerBombs) entry = entry->next;
    if (entry == nullptr) {
        if (dropped <= 0) return;   // a strike without a drop this flight
        LogPlayerEvent(FlightLogEntry::kPlayerBombs);
        entry = flightLog;
    }
    entry->aircraft = static_cast<uint8_t>(std::min<int32_t>(entry->aircraft + dropped, UINT8_MAX));
    entry->gains = static_cast<uint8_t>(std::min<int32_t>(entry->gains + struck, entry->aircraft));
}

void BattleField::LogReport(uint16_t words) {
    LogPlayerEvent(FlightLogEntry::kReported);
    flightLog->firstText = words;
}

namespace {
// The names of places on the map (towns and villages) hold this band of UIDs.
inline constexpr uint32_t kFirstPlace = 1536;
inline constexpr uint32_t kPastPlaces = 2496;
inline constexpr int64_t kOverPlace = 100000;     // 1 km: over the place
inline constexpr int64_t kOffPlace = 600000;      // 6 km: beyond, too far off to tell by it
inline constexpr uint16_t kOverText = 0x1761;     // "over"
inline constexpr uint16_t kSideTexts = 0x1762;    // "north of", then clockwise by eighths
}  // namespace

BattleField::PlaceWords BattleField::PlaceNear(int32_t x, int32_t z) {
    PlaceWords words;
    if (g_TextManager == nullptr) return words;
    const Item* nearest = nullptr;
    uint16_t name = 0;
    int64_t best = kOffPlace * kOffPlace;
    for (uint32_t uid = kFirstPlace; uid < kPastPlaces; ++uid) {
        const Item* place = ItemByUID(uid);
        if (place == nullptr) continue;
        const int64_t dx = int64_t{x} - place->x, dz = int64_t{z} - place->z;
        const int64_t square = dx * dx + dz * dz;
        if (square >= best) continue;
        const uint16_t text = g_TextManager->UidRef(static_cast<uint16_t>(uid));
        if (text == 0 || text == kNoText) continue;
        best = square, nearest = place, name = text;
    }
    if (nearest == nullptr) return words;
    words.name = name;
    if (best <= kOverPlace * kOverPlace) {
        words.relation = kOverText;
        return words;
    }
    const RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(x, nearest->x), 0, wrap::Sub32(z, nearest->z));
    words.relation = static_cast<uint16_t>(kSideTexts + (static_cast<uint16_t>(r.heading + 0x1000) >> 13));
    return words;
}

void BattleField::LogReportAt(uint16_t words, int32_t x, int32_t z) {
    LogReport(words);
    const PlaceWords place = PlaceNear(x, z);
    if (place.relation == 0) return;
    flightLog->secondText = place.name;
    flightLog->words[0] = place.relation;
}

namespace {
// The row's words the log keeps as they were said: the orders to the
// player, its flight's fight and the losses in it, the target ahead. The route's reports and
// a target's end are logged where they are said, once a pass.
constexpr uint16_t kKeptWords[] = {
    0x0204, 0x0226, 0x0227, 0x0228, 0x022A, 0x0231, 0x0236, 0x03A9, 0x03BB,   // orders, the fight
    0x1703, 0x1704, 0x1705, 0x1706, 0x1707, 0x1708, 0x1720, 0x1721, 0x1722, 0x1723,   // our leader lost
    0x1750, 0x1751, 0x1752, 0x1753, 0x1754,   // a squadron mate lost
    0x1740, 0x1741, 0x1744, 0x1745,   // a chase given up, an enemy left for the place or home
    0x1742, 0x1743,   // the player's aircraft damaged, its power cut
    0x0232, 0x1784, 0x1785, 0x1786, 0x1787,   // the target ahead, and which of the route's
};
// Said again within a minute, the same words are one line.
constexpr int64_t kSaidAgainTicks = 6000;
}  // namespace

bool BattleField::SaidLately(uint16_t words) const {
    const int64_t now = g_FrameTimer.totalTicks;
    for (const FlightLogEntry* e = flightLog; e != nullptr; e = e->next)
        if (e->level == FlightLogEntry::kSaid && e->firstText == words && now - e->timeStamp < kSaidAgainTicks) return true;
    return false;
}

void BattleField::LogSaid(uint16_t words) {
    if (std::find(std::begin(kKeptWords), std::end(kKeptWords), words) == std::end(kKeptWords)) return;
    if (SaidLately(words)) return;
    LogPlayerEvent(FlightLogEntry::kSaid);
    flightLog->firstText = words;
}

void BattleField::LogWords(uint16_t words) {
    LogPlayerEvent(FlightLogEntry::kSaid);
    flightLog->firstText = words;
}

bool BattleField::FirstTelling(const Item* point, uint16_t words) {
    const std::pair<const Item*, uint16_t> telling{point, words};
    if (std::find(told.begin(), told.end(), telling) != told.end()) return false;
    told.push_back(telling);
    return true;
}

// Counts at the entry's level only: a higher level starts the counts again.
void BattleField::LogEvent(FlightLogEntry* entry, int32_t amount, uint8_t level) {
    if (entry == nullptr || level < entry->level) return;
    if (level > entry->level) {
        entry->gains = 0;
        entry->losses = 0;
        entry->level = level;
        entry->timeStamp = static_cast<int32_t>(g_FrameTimer.totalTicks);
    }
    if (amount > 0)
        entry->gains = static_cast<uint8_t>(entry->gains + static_cast<uint32_t>(amount));
    else
        entry->losses = static_cast<uint8_t>(entry->losses - static_cast<uint32_t>(amount));
}

void BattleField::FreeFlightLog() {
    while (FlightLogEntry* entry = flightLog) {
        flightLog = entry->next;
        delete entry;
    }
    groundUnitLog = nullptr;
    groundTargetLog = nullptr;
    playerTargets = 0;
}
