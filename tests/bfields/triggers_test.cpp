// Triggers: reading with their action slots, delays and time-outs, firing
// on a subject or by time, the further file a trigger names, and the flight
// log entry of each file.
#include <gtest/gtest.h>

#include "3d/world.h"
#include "bfields/career.h"
#include "support/bfields.h"
#include "support/files.h"

namespace {

using testbf::Bytes;
using testbf::Cursor;

class TriggersTest : public testbf::BattlefieldTest {
protected:
    Trigger* ReadOn(const Bytes& b, Item* subject) {
        BfCursor at = Cursor(b);
        Trigger* t = g_BattleField.ReadTrigger(at, subject);
        EXPECT_EQ(at.at, at.end) << "bytes left over";
        return t;
    }
    static int Count() {
        int n = 0;
        for (Trigger* t = BattleField::TriggerList(); t != nullptr; t = t->next) ++n;
        return n;
    }
    void SetUp() override {
        BattlefieldTest::SetUp();
        point_.SetUid(300);
        point_.reference = nullptr;
        other_.SetUid(301);
        other_.reference = nullptr;
        actor_.SetUid(1152);
        actor_.waypoint = &point_;
    }
    Waypoint point_, other_;
    MobileItem actor_;
};

// SetVal 50 = 1, file 31283, SetVal 51 = 2.
const Bytes kThree = {77, 3, 64, 77, 2, 9, 50, 9, 1, 68, 10, 0x33, 0x7A, 64, 77, 2, 9, 51, 9, 2};

TEST_F(TriggersTest, SlotsCountDownAndRunInFileOrder) {
    Trigger* t = ReadOn(kThree, &point_);
    ASSERT_EQ(BattleField::TriggerList(), t);
    ASSERT_EQ(t->actionCount, 3);
    EXPECT_EQ(t->subject, &point_);
    EXPECT_EQ(t->actions[2].code, 50);
    EXPECT_EQ(t->actions[1].code, TriggerAction::kFile);
    EXPECT_EQ(t->actions[1].value, 31283);
    EXPECT_EQ(t->actions[0].code, 51);
    EXPECT_EQ(t->delay, 0);
    EXPECT_EQ(t->timeOut, 0);
    EXPECT_EQ(g_BattleField.RunTrigger(t), 31283);
    EXPECT_EQ(GetGlobal(50), 1);
    EXPECT_EQ(GetGlobal(51), 2);
    EXPECT_EQ(BattleField::TriggerList(), nullptr);
    // The same trigger compiled from source.
    EXPECT_EQ(testbf::Compiled("static { trigger { setval 50 = 1 file 31283 setval 51 = 2 } }"),
              testbf::File(Bytes{25, 68, 77, 3, 64, 77, 2, 9, 50, 9, 1, 68, 10, 0x33, 0x7A, 64, 77, 2, 9, 51, 9, 2}));
}

TEST_F(TriggersTest, ElementsOfEveryKind) {
    // A later file number replaces an earlier one; a passed-over element and
    // a time leave slots that do nothing; a nested trigger's file counts
    // only when this one names none.
    Bytes b = {77, 6, 68, 9, 7, 65, 69, 73, 9, 1, 68, 9, 8, 68, 77, 2, 64, 77, 2, 9, 52, 9, 4, 68, 9, 9, 66};
    Trigger* t = ReadOn(b, &point_);
    EXPECT_EQ(Count(), 2);  // the nested trigger is on the list too
    EXPECT_EQ(t->actions[5].code, TriggerAction::kFile);
    EXPECT_EQ(t->actions[4].code, TriggerAction::kNothing);
    EXPECT_EQ(t->actions[3].code, TriggerAction::kTime);
    EXPECT_EQ(t->actions[1].code, TriggerAction::kNested);
    EXPECT_EQ(t->actions[1].nested->subject, nullptr);
    EXPECT_EQ(t->actions[0].code, TriggerAction::kNothing);
    EXPECT_EQ(g_BattleField.RunTrigger(t), 8);
    EXPECT_EQ(GetGlobal(52), 4);
    EXPECT_EQ(Count(), 0);
    // With no file of its own the nested trigger's is taken.
    t = ReadOn({68, 77, 1, 68, 9, 9}, &point_);
    EXPECT_EQ(g_BattleField.RunTrigger(t), 9);
    EXPECT_EQ(ReadOn({64, 77, 2, 9, 53, 9, 1}, &point_)->actionCount, 1);
    EXPECT_EQ(g_BattleField.RunTrigger(BattleField::TriggerList()), kNoBattlefieldFile);
}

TEST_F(TriggersTest, MalformedTriggers) {
    struct Case {
        Bytes bytes;
        int line;
    } cases[] = {
        {{64, 9, 50}, bfline::kTriggerSetVal},
        {{64, 77, 3, 9, 50, 9, 1, 9, 2}, bfline::kTriggerSetVal},
        {{64, 77, 2, 14, 50, 9, 1}, bfline::kBadLiteral},
        {{77, 2, 64, 77, 2, 9, 50}, bfline::kFileEnds},
        {{69, 77, 2, 73}, bfline::kFileEnds},
        {{68}, bfline::kFileEnds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        BfCursor at = Cursor(c.bytes);
        FatalExit e = ExpectFatal([&] { g_BattleField.ReadTrigger(at, &point_); });
        EXPECT_EQ(e.location, kPersonsLocation);
        EXPECT_EQ(e.line, c.line);
        g_BattleField.FreeTriggers();
    }
    // Nested triggers thousands deep end in a report, not a deep stack.
    Bytes deep;
    for (int i = 0; i < 5000; ++i) deep.insert(deep.end(), {68, 77, 1});
    deep.insert(deep.end(), {64, 77, 2, 9, 1, 9, 1});
    BfCursor at = Cursor(deep);
    EXPECT_EQ(ExpectFatal([&] { g_BattleField.ReadTrigger(at, &point_); }).line, bfline::kTooDeep);
}

TEST_F(TriggersTest, DelayHoldsTheTriggerBack) {
    g_FrameTimer.totalTicks = 1000;
    Trigger* t = ReadOn({77, 2, 69, 73, 9, 10, 64, 77, 2, 9, 60, 9, 1}, &point_);
    EXPECT_EQ(t->delay, 2000);
    g_FrameTimer.totalTicks = 1500;  // arrival 5 seconds after the file was read
    g_BattleField.RunTriggers(nullptr, &point_, &actor_);
    EXPECT_EQ(GetGlobal(60), 0);
    EXPECT_EQ(Count(), 1);
    g_BattleField.RunTriggers(nullptr, &other_, &actor_);  // another subject
    EXPECT_EQ(Count(), 1);
    g_FrameTimer.totalTicks = 2000;
    g_BattleField.RunTriggers(nullptr, &point_, &actor_);
    EXPECT_EQ(GetGlobal(60), 1);
    EXPECT_EQ(GetGlobal(kGlobalTriggerSubject), 300);
    EXPECT_EQ(GetGlobal(kGlobalTriggerActor), 1152);
    EXPECT_EQ(Count(), 0);
}

TEST_F(TriggersTest, TimeOutFiresAtTheCurrentRoutePoint) {
    g_FrameTimer.totalTicks = 100;
    // Delay 10 s, time-out 20 s: it fires by itself 30 s after reading.
    Trigger* t = ReadOn({77, 3, 69, 73, 9, 10, 70, 73, 9, 20, 64, 77, 2, 9, 61, 9, 5}, &point_);
    EXPECT_EQ(t->delay, 1100);
    EXPECT_EQ(t->timeOut, 3100);
    g_FrameTimer.totalTicks = 3099;
    g_BattleField.RunTriggers(nullptr, nullptr, &actor_);
    EXPECT_EQ(Count(), 1);
    // Not while the player's route point is another one, nor without an actor.
    g_FrameTimer.totalTicks = 3100;
    actor_.waypoint = &other_;
    g_BattleField.RunTriggers(nullptr, nullptr, &actor_);
    g_BattleField.RunTriggers(nullptr, nullptr, nullptr);
    Item notMobile;
    g_BattleField.RunTriggers(nullptr, nullptr, &notMobile);
    EXPECT_EQ(Count(), 1);
    actor_.waypoint = &point_;
    g_BattleField.RunTriggers(nullptr, nullptr, &actor_);
    EXPECT_EQ(GetGlobal(61), 5);
    EXPECT_EQ(Count(), 0);
}

TEST_F(TriggersTest, FiredWithoutAnActor) {
    ReadOn({64, 77, 2, 9, 62, 9, 3}, &point_);
    SetGlobal(kGlobalTriggerActor, 77);
    g_BattleField.RunTriggers(nullptr, &point_, nullptr);
    EXPECT_EQ(GetGlobal(62), 3);
    EXPECT_EQ(GetGlobal(kGlobalTriggerActor), kNoUid);
}

TEST_F(TriggersTest, FiringsThatDeleteTriggersKeepTheWalkValid) {
    // Two triggers of one subject, each with nested triggers that their
    // firing deletes, between triggers of another subject.
    ReadOn({64, 77, 2, 9, 63, 9, 1}, &other_);
    ReadOn({77, 2, 68, 77, 1, 64, 77, 2, 9, 64, 9, 1, 68, 77, 1, 68, 77, 1, 64, 77, 2, 9, 65, 9, 1}, &point_);
    ReadOn({64, 77, 2, 9, 66, 9, 1}, &other_);
    ReadOn({77, 2, 64, 77, 2, 9, 67, 9, 1, 68, 77, 1, 64, 77, 2, 9, 68, 9, 1}, &point_);
    EXPECT_EQ(Count(), 8);
    g_BattleField.RunTriggers(nullptr, &point_, &actor_);
    for (int g : {64, 65, 67, 68}) EXPECT_EQ(GetGlobal(g), 1) << g;
    EXPECT_EQ(GetGlobal(63), 0);
    EXPECT_EQ(Count(), 2);
    g_BattleField.FreeTriggers();
    EXPECT_EQ(Count(), 0);
}

// Triggers that name further battlefield files, over a tree that holds them.
class TriggerFileTest : public testfiles::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        for (int i = 0; i < kGlobalCount; ++i) saved_[i] = GetGlobal(i);
        std::string files = std::string(testfiles::kSmallFiles) + "7A33 EVENT1.BF\n7A34 EVENT2.BF\n";
        WriteTree(std::string(testfiles::kSmallTree) + "7A 04 EVENTS 0F02\n", files, root_ / "tree");
        std::filesystem::copy(root_ / "tree" / "game", Drive('C'), std::filesystem::copy_options::recursive);
        WriteFile("EVENT1.BF", "setval 70 = global(55)\nsetval 71 = linear(global(54), 1)\n");
        WriteFile("EVENT2.BF", "header raw(66, 65)");  // not a battlefield header
        ASSERT_TRUE(g_FileManager.Init());
        g_FrameTimer.totalTicks = 0;
        g_BattleField.Reset();
        point_.SetUid(300);
        point_.reference = nullptr;
        actor_.SetUid(1152);
        actor_.waypoint = &point_;
    }
    void TearDown() override {
        g_BattleField.FreeTriggers();
        g_BattleField.Reset();
        for (int i = 0; i < kGlobalCount; ++i) SetGlobal(i, saved_[i]);
        g_FrameTimer.totalTicks = 0;
        FileSystemTest::TearDown();
    }
    void WriteFile(const char* name, const std::string& source) {
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "EVENTS" / name,
                              std::string(reinterpret_cast<const char*>(testbf::Compiled(source).data()),
                                          testbf::Compiled(source).size()));
    }
    Trigger* ReadOn(const Bytes& b, Item* subject) {
        BfCursor at = Cursor(b);
        return g_BattleField.ReadTrigger(at, subject);
    }
    int32_t saved_[kGlobalCount] = {};
    Waypoint point_;
    MobileItem actor_;
};

TEST_F(TriggerFileTest, NamedFileLoadsAtTheNextPoll) {
    // Read first, fired second: the trigger after the one that names a file.
    ReadOn({64, 77, 2, 9, 72, 9, 1}, &point_);
    ReadOn(kThree, &point_);
    g_BattleField.RunTriggers(nullptr, &point_, &actor_);
    EXPECT_EQ(GetGlobal(50), 1);
    EXPECT_EQ(GetGlobal(51), 2);
    EXPECT_EQ(g_BattleField.pendingFile, 31283);
    EXPECT_EQ(GetGlobal(70), 0);  // not yet loaded
    EXPECT_EQ(GetGlobal(72), 0);  // the walk stopped
    EXPECT_EQ(g_BattleField.flightLog, nullptr);

    g_FrameTimer.totalTicks = 4321;
    g_BattleField.RunTriggers(nullptr, nullptr, &actor_);
    EXPECT_EQ(g_BattleField.pendingFile, 0);
    EXPECT_EQ(GetGlobal(70), 300);    // the file read globals 55 and 54
    EXPECT_EQ(GetGlobal(71), 1153);
    EXPECT_EQ(GetGlobal(72), 1);      // then the subject's other triggers fired
    ASSERT_NE(g_BattleField.flightLog, nullptr);
    EXPECT_EQ(g_BattleField.flightLog->kind, FlightLogEntry::kNoSide);
    EXPECT_EQ(g_BattleField.flightLog->timeStamp, 4321);
    EXPECT_EQ(g_BattleField.flightLog->level, 0);
    EXPECT_EQ(g_BattleField.pendingSubject, nullptr);
}

TEST_F(TriggerFileTest, FileZeroMissingFilesAndLeftReferences) {
    // File 0 loads nothing.
    ReadOn({68, 9, 0}, &point_);
    g_BattleField.RunTriggers(nullptr, &point_, &actor_);
    EXPECT_EQ(g_BattleField.pendingFile, 0);
    // A file that does not load is the file manager's own report.
    ReadOn({68, 10, 0x34, 0x7A}, &point_);
    g_BattleField.RunTriggers(nullptr, &point_, &actor_);
    FatalExit bad = ExpectFatal([&] { g_BattleField.RunTriggers(nullptr, nullptr, &actor_); });
    EXPECT_EQ(bad.location, kPersonsLocation);
    EXPECT_EQ(bad.line, bfline::kBadHeader);
    g_BattleField.Reset();
    ReadOn({68, 10, 0x35, 0x7A}, &point_);
    g_BattleField.RunTriggers(nullptr, &point_, &actor_);
    FatalExit missing = ExpectFatal([&] { g_BattleField.RunTriggers(nullptr, nullptr, &actor_); });
    EXPECT_NE(missing.location.find("fileman"), std::string::npos) << missing.output;
    // References left after a file a trigger named.
    Restart();
    ASSERT_TRUE(g_FileManager.Init());
    g_BattleField.Reset();
    Waypoint waiting;
    g_BattleField.AddForwardRef(&waiting, 999, false);
    ReadOn({68, 10, 0x33, 0x7A}, &point_);
    g_BattleField.RunTriggers(nullptr, &point_, &actor_);
    EXPECT_EQ(ExpectFatal([&] { g_BattleField.RunTriggers(nullptr, nullptr, &actor_); }).line,
              bfline::kUnresolvedTrigger);
}

TEST_F(TriggerFileTest, LoadBattlefieldResetsAndReadsOneFile) {
    g_BattleField.PostMessage(2, 5, nullptr);
    g_BattleField.LoadBattlefield(nullptr, 0x7A33);
    EXPECT_EQ(g_BattleField.messages[0].messageClass, 0);
    ASSERT_NE(g_BattleField.flightLog, nullptr);
    EXPECT_EQ(g_BattleField.flightLog->next, nullptr);
    EXPECT_EQ(g_BattleField.firstUid, kNoUid);
}

TEST_F(TriggerFileTest, MissionLoadsTheAreaFileThenTheMissionFile) {
    CareerRecord saved = g_Career.live;
    uint8_t savedMode = g_GameMode;
    g_BattleField.flightLog = nullptr;
    // A new career: no campaign counter, no mission events, no dead world.
    g_Career.live = CareerRecord{};
    for (uint8_t mode : {0, 2, 3}) {
        SCOPED_TRACE(int(mode));
        g_GameMode = mode;
        g_Career.live.SetU16(career::kAreaFile, 0x7A33);
        g_Career.live.SetU16(career::kBattlefieldFile, 0x7A33);
        g_BattleField.LoadMissionBattlefields(nullptr);
        ASSERT_NE(g_BattleField.flightLog, nullptr);
        EXPECT_NE(g_BattleField.flightLog->next, nullptr);  // two files, one entry each
        EXPECT_EQ(g_BattleField.flightLog->next->next, nullptr);
        // No mission file: the area file alone.
        g_Career.live.SetU16(career::kBattlefieldFile, 0);
        g_BattleField.LoadMissionBattlefields(nullptr);
        EXPECT_EQ(g_BattleField.flightLog->next, nullptr);
    }
    // Neither file: nothing loads.
    g_Career.live.SetU16(career::kAreaFile, 0);
    g_Career.live.SetU16(career::kBattlefieldFile, 0);
    g_BattleField.LoadMissionBattlefields(nullptr);
    EXPECT_EQ(g_BattleField.flightLog, nullptr);
    g_Career.live = saved;
    g_GameMode = savedMode;
}

}  // namespace
