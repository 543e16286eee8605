// The player message queue and the flight log's counts.
#include <gtest/gtest.h>

#include <vector>

#include "support/bfields.h"

namespace {

class MessagesTest : public testbf::BattlefieldTest {
protected:
    static std::vector<int> Classes() {
        std::vector<int> c;
        for (const MessageSlot& s : g_BattleField.messages) c.push_back(s.messageClass);
        return c;
    }
    static void Post(std::initializer_list<int> classes) {
        for (int c : classes) g_BattleField.PostMessage(static_cast<uint8_t>(c), static_cast<uint16_t>(100 + c), nullptr);
    }
};

TEST_F(MessagesTest, QueueOrderAndTheNewMessageFlag) {
    struct Case {
        const char* what;
        std::vector<int> before;   // posted first (flag then cleared)
        std::vector<int> posted;
        std::vector<int> after;
        bool flag;
    } cases[] = {
        {"six classes: the oldest dropped", {}, {2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3}, true},
        {"a class already queued moves to the front", {3, 4, 5, 6, 7}, {3}, {3, 7, 6, 5, 4}, false},
        {"a class in the middle", {3, 4, 5, 6, 7}, {5}, {5, 7, 6, 4, 3}, false},
        {"class 1 gives way to any other", {1}, {4}, {4, 0, 0, 0, 0}, true},
        {"class 1 keeps the others", {4, 5}, {1}, {1, 5, 4, 0, 0}, true},
        {"class 1 again", {4, 1}, {1}, {1, 4, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_BattleField.RemoveMessages(0);
        for (int k : c.before) Post({k});
        g_BattleField.newMessage = 0;
        for (int k : c.posted) Post({k});
        EXPECT_EQ(Classes(), c.after);
        EXPECT_EQ(g_BattleField.newMessage, c.flag ? 1 : 0);
        EXPECT_EQ(g_BattleField.messages[0].text, 100 + c.posted.back());
    }
}

// A queued class posted again with other words is news to the player (the
// next route point reached); the same words again are not.
TEST_F(MessagesTest, OtherWordsOfAQueuedClassAreNews) {
    struct Case {
        uint16_t text;
        bool flag;
    } cases[] = {{101, false}, {102, true}, {102, false}};
    g_BattleField.RemoveMessages(0);
    g_BattleField.PostMessageAt(2, 101, 0, 0, 0);
    g_BattleField.PostMessage(3, 103, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_BattleField.newMessage = 0;
        g_BattleField.PostMessageAt(2, c.text, 0, 0, 0);
        EXPECT_EQ(g_BattleField.newMessage, c.flag ? 1 : 0);
        EXPECT_EQ(Classes(), (std::vector<int>{2, 3, 0, 0, 0}));
    }
}

TEST_F(MessagesTest, RemovingMessages) {
    Post({2, 3, 4, 5});
    g_BattleField.RemoveMessages(4);
    EXPECT_EQ(Classes(), (std::vector<int>{5, 3, 2, 0, 0}));
    EXPECT_EQ(g_BattleField.messages[1].text, 103);
    g_BattleField.RemoveMessages(9);  // none of that class
    EXPECT_EQ(Classes(), (std::vector<int>{5, 3, 2, 0, 0}));
    g_BattleField.RemoveMessages(0);
    EXPECT_EQ(Classes(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(MessagesTest, PlaceMessagesFollowTheirSlot) {
    Item aircraft;
    g_BattleField.PostMessageAt(2, 50, 100, 200, 300);
    MessageSlot* first = &g_BattleField.messages[0];
    EXPECT_EQ(first->subject, &first->item);
    g_BattleField.PostMessage(3, 51, &aircraft);
    g_BattleField.PostMessageAt(4, 52, 7, 8, 9);
    // The place message of class 2 now stands in slot 2 and points there.
    MessageSlot& moved = g_BattleField.messages[2];
    EXPECT_EQ(moved.messageClass, 2);
    EXPECT_EQ(moved.subject, &moved.item);
    EXPECT_EQ(moved.item.x, 100);
    EXPECT_EQ(moved.item.z, 300);
    EXPECT_EQ(g_BattleField.messages[1].subject, &aircraft);
    EXPECT_EQ(g_BattleField.messages[0].item.y, 8);
    // Removing class 3 moves it up again, still pointing at its own slot.
    g_BattleField.RemoveMessages(3);
    MessageSlot& up = g_BattleField.messages[1];
    EXPECT_EQ(up.messageClass, 2);
    EXPECT_EQ(up.subject, &up.item);
    EXPECT_EQ(up.item.y, 200);
}

TEST_F(MessagesTest, FlightAndPlayerPosts) {
    Aircraft wingman, player;
    FlightLogEntry squadron{nullptr, 0, 0, FlightLogEntry::kPlayerSquadron, 1, 0, 0, 0, 0, 0, 0, 0, {0, 0}};
    FlightLogEntry other{nullptr, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, {0, 0}};
    wingman.logEntry = &other;
    g_BattleField.PostToFlight(&wingman, 2, 1, nullptr);
    Item plain;
    g_BattleField.PostToFlight(&plain, 2, 1, nullptr);
    EXPECT_EQ(Classes()[0], 0);
    wingman.logEntry = &squadron;
    g_BattleField.PostToFlight(&wingman, 2, 1, nullptr);
    EXPECT_EQ(Classes()[0], 2);
    g_BattleField.PostToPlayer(&player, 3, 1, nullptr);
    EXPECT_EQ(Classes()[0], 2);
    SetPlayerAircraft(&player);
    g_BattleField.PostToPlayer(&wingman, 3, 1, nullptr);
    g_BattleField.PostToPlayer(&player, 4, 1, nullptr);
    EXPECT_EQ(Classes(), (std::vector<int>{4, 2, 0, 0, 0}));
}

TEST_F(MessagesTest, LogEventCountsAtTheHighestLevel) {
    FlightLogEntry e{nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, {0, 0}};
    struct Step {
        int32_t amount;
        uint8_t level;
        uint32_t clock;
        int gains, losses, levelAfter, stamp;
    } steps[] = {
        {3, 5, 100, 3, 0, 5, 100},
        {-2, 5, 200, 3, 2, 5, 100},
        {-2, 5, 300, 3, 4, 5, 100},
        {7, 4, 400, 3, 4, 5, 100},    // a lower level changes nothing
        {-1, 9, 500, 0, 1, 9, 500},   // a higher one starts again
        {0, 9, 600, 0, 1, 9, 500},
        {300, 9, 700, 44, 1, 9, 500}, // counts are bytes
    };
    for (const Step& s : steps) {
        g_FrameTimer.totalTicks = s.clock;
        g_BattleField.LogEvent(&e, s.amount, s.level);
        EXPECT_EQ(e.gains, s.gains) << s.clock;
        EXPECT_EQ(e.losses, s.losses) << s.clock;
        EXPECT_EQ(e.level, s.levelAfter) << s.clock;
        EXPECT_EQ(e.timeStamp, s.stamp) << s.clock;
    }
    g_BattleField.LogEvent(nullptr, 1, 1);  // no entry: nothing
}

// The log keeps the row's orders, fight, losses and the target ahead as
// they were said: each time they are news on the row, the same words again
// within a minute once. Other words (a route report, logged where it is
// said; a pause) are not kept here.
TEST_F(MessagesTest, TheLogKeepsWhatTheRowSaid) {
    constexpr uint16_t kAttack = 0x0236, kNewTarget = 0x03BB, kUnderFire = 0x0231, kLeaderDown = 0x1704;
    constexpr uint16_t kMateDown = 0x1751, kRoutePoint = 0x1711, kPaused = 0x023A;
    constexpr uint16_t kGetsAway = 0x1740, kLeaveIt = 0x1741, kLetItGoHome = 0x1745;
    constexpr uint16_t kTargetAhead = 0x0232, kSecondTargetAhead = 0x1785;
    struct Step {
        uint32_t clock;
        uint8_t messageClass;
        uint16_t text;
        bool removedFirst;   // the class taken off the row before
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<uint16_t> logged;   // oldest first
    } cases[] = {
        {"an order said once", {{100, 3, kAttack, false}}, {kAttack}},
        {"the same order still on the row", {{100, 3, kAttack, false}, {900, 3, kAttack, false}}, {kAttack}},
        {"the same order again within a minute",
         {{100, 6, kNewTarget, false}, {3000, 6, kNewTarget, true}, {6000, 6, kNewTarget, true}},
         {kNewTarget}},
        {"the same order a minute and more later",
         {{100, 6, kNewTarget, false}, {6200, 6, kNewTarget, true}}, {kNewTarget, kNewTarget}},
        {"two losses and the fire, in the row's order",
         {{100, 4, kUnderFire, false}, {150, 8, kMateDown, false}, {160, 8, kLeaderDown, false}},
         {kUnderFire, kMateDown, kLeaderDown}},
        {"a chase given up, then an enemy left for the place",
         {{100, 7, kGetsAway, false}, {400, 7, kLeaveIt, true}}, {kGetsAway, kLeaveIt}},
        // The target ahead was on the row and nowhere in the log.
        {"the targets ahead, the second by its order",
         {{100, 7, kTargetAhead, false}, {400, 7, kSecondTargetAhead, true}}, {kTargetAhead, kSecondTargetAhead}},
        {"a leader's enemy let go on the way home", {{100, 7, kLetItGoHome, false}}, {kLetItGoHome}},
        {"words the log takes elsewhere, or never", {{100, 2, kRoutePoint, false}, {200, 9, kPaused, false}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_BattleField.RemoveMessages(0);
        g_BattleField.FreeFlightLog();
        for (const Step& k : c.steps) {
            g_FrameTimer.totalTicks = k.clock;
            if (k.removedFirst) g_BattleField.RemoveMessages(k.messageClass);
            g_BattleField.PostMessage(k.messageClass, k.text, nullptr);
        }
        std::vector<uint16_t> logged;
        for (const FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next) {
            EXPECT_EQ(e->level, FlightLogEntry::kSaid);
            logged.insert(logged.begin(), e->firstText);
        }
        EXPECT_EQ(logged, c.logged);
    }
    g_BattleField.FreeFlightLog();
}

}  // namespace

// A route's report leaves the row two minutes after it was said, wherever
// the newer messages have moved it; said again (another point), it stands
// two minutes from then. Before, "Report: the aerodrome at Bellecourt"
// stood in the side panel for 400 s. Other words that tell of a moment
// leave too: a fight begun, a hit or an attack refused after a minute, a
// loss after two ("Engaging the enemy" stood nine minutes, "Enemy out of
// reach: no attack" minutes after the enemy had gone), a sighting after
// two. Orders and the damage words stay.
TEST_F(MessagesTest, WordsOfAMomentLeaveTheRowOnceOld) {
    struct Step {
        uint32_t clock;
        uint8_t messageClass;
        uint16_t text;
    };
    struct Case {
        const char* what;
        std::vector<Step> posted;
        uint32_t now;
        std::vector<int> after;
    } cases[] = {
        {"a report just said", {{100, 2, 0x1711}}, 200, {2, 0, 0, 0, 0}},
        {"a report a second short of two minutes", {{100, 2, 0x1711}}, 12099, {2, 0, 0, 0, 0}},
        {"a report two minutes old", {{100, 2, 0x1711}}, 12100, {0, 0, 0, 0, 0}},
        {"an old report moved down by newer words", {{100, 2, 0x1711}, {9000, 7, 514}, {9100, 3, 566}}, 12100,
         {3, 7, 0, 0, 0}},
        {"the next point reported a minute later", {{100, 2, 0x1711}, {6100, 2, 0x1712}}, 12100, {2, 0, 0, 0, 0}},
        {"other words stay", {{100, 7, 526}, {100, 3, 566}}, 60000, {3, 7, 0, 0, 0}},
        // "Enemy aircraft in sight" stood to the flight's end, over home 12
        // minutes after the enemy had gone.
        {"an enemy sighted a minute ago", {{100, 7, 0x1730}}, 6100, {7, 0, 0, 0, 0}},
        {"an enemy sighted two minutes ago", {{100, 7, 0x1730}}, 12100, {0, 0, 0, 0, 0}},
        {"aircraft in the distance two minutes ago", {{100, 7, 514}}, 12100, {0, 0, 0, 0, 0}},
        {"friends who found an enemy two minutes ago", {{100, 7, 515}}, 12100, {0, 0, 0, 0, 0}},
        {"friendly aircraft in sight two minutes ago", {{100, 7, 517}}, 12100, {0, 0, 0, 0, 0}},
        {"engaging the enemy 59 s on", {{100, 4, 0x022A}}, 6000, {4, 0, 0, 0, 0}},
        {"engaging the enemy a minute on", {{100, 4, 0x022A}}, 6100, {0, 0, 0, 0, 0}},
        {"out of reach a minute on, under fire since", {{100, 7, 0x0204}, {200, 4, 0x0231}}, 6100,
         {4, 0, 0, 0, 0}},
        {"a squadron mate lost a minute ago", {{100, 8, 0x1751}}, 6100, {8, 0, 0, 0, 0}},
        {"a squadron mate lost two minutes ago", {{100, 8, 0x1751}}, 12100, {0, 0, 0, 0, 0}},
        {"the damage words stay", {{100, 8, 0x1742}}, 60000, {8, 0, 0, 0, 0}},
        {"a leader's chase given up 59 s on", {{100, 7, 0x1744}}, 6000, {7, 0, 0, 0, 0}},
        {"a leader's chase given up a minute on", {{100, 7, 0x1744}}, 6100, {0, 0, 0, 0, 0}},
        // "Target destroyed" stood for the rest of the flight.
        {"the target destroyed a minute ago", {{100, 8, 0x0233}}, 6100, {8, 0, 0, 0, 0}},
        {"the target destroyed two minutes ago", {{100, 8, 0x0233}}, 12100, {0, 0, 0, 0, 0}},
        {"the flight's target found destroyed two minutes ago", {{100, 7, 0x0233}}, 12100, {0, 0, 0, 0, 0}},
        {"a target left standing a minute ago", {{100, 7, 0x0230}}, 6100, {7, 0, 0, 0, 0}},
        {"a target left standing two minutes ago", {{100, 7, 0x0230}}, 12100, {0, 0, 0, 0, 0}},
        {"a leader's enemy let go going home 59 s on", {{100, 7, 0x1745}}, 6000, {7, 0, 0, 0, 0}},
        {"a leader's enemy let go going home a minute on", {{100, 7, 0x1745}}, 6100, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_BattleField.RemoveMessages(0);
        for (const Step& k : c.posted) {
            g_FrameTimer.totalTicks = k.clock;
            g_BattleField.PostMessageAt(k.messageClass, k.text, 0, 0, 0);
        }
        g_FrameTimer.totalTicks = c.now;
        g_BattleField.RemoveOldMessages();
        EXPECT_EQ(Classes(), c.after);
    }
    g_BattleField.FreeFlightLog();
}
