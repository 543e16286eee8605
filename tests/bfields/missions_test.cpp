// The campaign mission tables as the demo holds them, and the accessors'
// refusals.
#include "bfields/missions.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <set>

#include "support/fatal.h"

namespace missions_test {

// The two dates lie 432000 apart, five times kDay, so the demo calendar must reach the sixth
// within its first few steps.
constexpr int32_t kFirstOfMay1917 = 515289600;  // record A's date
constexpr int32_t kSixthOfMay1917 = 515721600;
// Seconds in one day; dates are compared by whole multiples of it.
constexpr int32_t kDay = 86400;

class MissionsTest : public MachineTest {};

// Mode 0 is the demo campaign, kMode0Steps steps of kMode0Choices choices each, addressed as
// MissionFor(mode, step, choice).
TEST_F(MissionsTest, DemoCampaignSteps) {
    // Step 0 offers one entry three times; steps 1-20 three entries each.
    EXPECT_EQ(&MissionFor(0, 0, 0), &MissionFor(0, 0, 1));
    EXPECT_EQ(&MissionFor(0, 0, 0), &MissionFor(0, 0, 2));
    std::set<const MissionEntry*> mode0;
    // Entries are gathered by address, so the set counts distinct entries, not distinct contents.
    for (int step = 0; step < kMode0Steps; ++step)
        for (int c = 0; c < kMode0Choices; ++c) mode0.insert(&MissionFor(0, step, c));
    // Step 0 adds its one shared entry and each of the other 20 steps adds three, so 1 + 20 × 3 =
    // 61.
    EXPECT_EQ(mode0.size(), 61u);

    EXPECT_EQ(MissionFor(0, 0, 0).date, kFirstOfMay1917);
    int sixth = 0;
    // Every step is one or two days after the one before it, and all choices of a step share its
    // date.
    for (int step = 1; step < kMode0Steps; ++step) {
        const int32_t before = MissionFor(0, step - 1, 0).date, now = MissionFor(0, step, 0).date;
        EXPECT_TRUE(now - before == kDay || now - before == 2 * kDay) << step;
        for (int c = 0; c < kMode0Choices; ++c) EXPECT_EQ(MissionFor(0, step, c).date, now);
        sixth += now == kSixthOfMay1917;
    }
    // Since dates only rise, the sixth can appear at most once; counting exactly one proves the
    // steps pass through it rather than over it.
    EXPECT_EQ(sixth, 1);

    // Tallies how many distinct demo entries carry each description text.
    std::map<TextRef, int> special;
    for (const MissionEntry* e : mode0) {
        EXPECT_TRUE(e->starts.count >= 1 && e->starts.count <= kMaxStartSets);
        // Every demo battlefield code has the same high byte, 0x79.
        EXPECT_EQ(e->battlefield >> 8, 0x79);
        EXPECT_TRUE(e->aircraftWanted >= 6 && e->aircraftWanted <= 12);
        EXPECT_TRUE(e->aircraftPerFlight >= 3 && e->aircraftPerFlight <= 6);
        EXPECT_TRUE(e->formationType >= 0 && e->formationType <= 7);
        EXPECT_TRUE(e->skyCode >= 0 && e->skyCode <= 3);
        ++special[e->description];
    }
    // Each of these descriptions belongs to exactly one demo entry.
    for (TextRef t : {930, 1297, 1509, 1532, 12051}) EXPECT_EQ(special[t], 1) << t;
    // The raid's rule ends a career when any aircraft outside the squadron
    // goes down, an enemy shot down included: no demo mission, all of which
    // meet the enemy, is graded by it.
    EXPECT_EQ(special[1512], 0);
}

// Campaigns 2-4 have entries of their own, one a step, forward in time,
// on battlefields that no other campaign flies.
TEST_F(MissionsTest, OtherCampaignsHaveTheirOwnEntries) {
    EXPECT_EQ(CampaignSteps(1), 22);
    EXPECT_EQ(CampaignSteps(2), 15);
    EXPECT_EQ(CampaignSteps(3), 16);
    // Seeded with the demo's battlefields under mode 0, then claimed by each later campaign in
    // turn.
    std::map<uint16_t, int> flownBy;  // battlefield -> game mode
    for (int step = 0; step < kMode0Steps; ++step)
        for (int c = 0; c < kMode0Choices; ++c) flownBy[MissionFor(0, step, c).battlefield] = 0;
    for (int mode = 1; mode < kCampaignModes; ++mode) {
        std::set<const MissionEntry*> own;
        for (int step = 0; step < CampaignSteps(mode); ++step) {
            SCOPED_TRACE(testing::Message() << mode << " " << step);
            const MissionEntry& e = MissionFor(mode, step, 0);
            own.insert(&e);
            if (step > 0) {
                // Dates must rise strictly from step to step within each later campaign.
                EXPECT_GT(e.date, MissionFor(mode, step - 1, 0).date);
            }
            EXPECT_EQ(e.battlefield >> 8, 0x79);
            // emplace keeps an existing key's value, so a battlefield already claimed by another
            // mode returns that mode and fails the check below.
            const auto [it, added] = flownBy.emplace(e.battlefield, mode);
            EXPECT_EQ(it->second, mode) << "battlefield " << e.battlefield;
        }
        // As many distinct entries as steps: no entry repeats within a campaign.
        EXPECT_EQ(own.size(), static_cast<size_t>(CampaignSteps(mode))) << mode;
    }
    // The fourth campaign's local-map mission.
    EXPECT_EQ(MissionFor(3, 14, 0).description, 1235);
    // The other campaigns offer one mission a step, whatever the variant.
    EXPECT_EQ(&MissionFor(2, 3, 1), &MissionFor(2, 3, 0));
    // Multiplayer mission n is the very object of demo step n, choice 0.
    for (int n = 0; n < kMultiplayerMissions; ++n) EXPECT_EQ(&MultiplayerMission(n), &MissionFor(0, n, 0));
}

TEST_F(MissionsTest, QuickMissionsHaveTheirOwnEntries) {
    // The titles are not in ascending order (609 comes before 607); each description is its title
    // plus one.
    const TextRef names[8] = {601, 603, 605, 609, 607, 611, 613, 615};
    std::set<const MissionEntry*> quick;
    for (int n = 0; n < kQuickMissions; ++n) {
        quick.insert(&QuickMission(n));
        // Quick missions come after all 61 + 22 + 15 + 16 = 114 campaign entries in the shared
        // array.
        EXPECT_GE(MissionEntryIndex(&QuickMission(n)), 61 + 22 + 15 + 16);
        if (n < 16) {
            // Only the first 16 are checked by name; the name list repeats every eight.
            EXPECT_EQ(QuickMission(n).title, names[n % 8]) << n;
            EXPECT_EQ(QuickMission(n).description, names[n % 8] + 1) << n;
        }
    }
    EXPECT_EQ(quick.size(), static_cast<size_t>(kQuickMissions));
}

// Slots 0 to 3 of every page hold mode 1 entries and slots 4 and 5 hold null.
TEST_F(MissionsTest, PageTableRowsHoldFourMissionsAndTwoEmptySlots) {
    for (int b = 0; b < kPageBranches; ++b)
        for (int p = 0; p < kMissionPages; ++p) {
            for (int s = 0; s < kPageMissions; ++s) {
                const MissionEntry* e = MissionPage(b, p, s);
                ASSERT_NE(e, nullptr);
                bool inMode1 = false;
                // A linear search over mode 1's steps, comparing addresses.
                for (int step = 0; step < CampaignSteps(1); ++step) inMode1 |= e == &MissionFor(1, step, 0);
                EXPECT_TRUE(inMode1);
            }
            EXPECT_EQ(MissionPage(b, p, 4), nullptr);
            EXPECT_EQ(MissionPage(b, p, 5), nullptr);
        }
    EXPECT_EQ(MissionPage(0, 0, 0), MissionPage(0, 0, 1));  // page 0 repeats its first mission
}

TEST_F(MissionsTest, EveryEntryStandsInOneArray) {
    // The array holds the 114 campaign entries followed by the quick missions.
    EXPECT_EQ(MissionEntryCount(), 61 + 22 + 15 + 16 + kQuickMissions);
    // MissionEntryIndex inverts MissionEntryAt for every position.
    for (int i = 0; i < MissionEntryCount(); ++i) EXPECT_EQ(MissionEntryIndex(&MissionEntryAt(i)), i);
    // A copy holds the same contents at another address, so its index is -1: entries are found by
    // address, not by value.
    MissionEntry copy = MissionFor(0, 1, 1);
    EXPECT_EQ(MissionEntryIndex(&copy), -1);
    EXPECT_EQ(MissionEntryIndex(nullptr), -1);
}

// Each out-of-range argument ends in a fatal exit that names the missions location and the line of
// the check that refused it.
TEST_F(MissionsTest, IndexesOutsideTheTablesAreFatal) {
    struct Case {
        const char* what;
        std::function<void()> call;
        int line;
    } cases[] = {
        {"mode -1", [] { MissionFor(-1, 0, 0); }, kMissionModeLine},
        {"mode 4", [] { MissionFor(4, 0, 0); }, kMissionModeLine},
        {"mode 0 step -1", [] { MissionFor(0, -1, 0); }, kMissionStepLine},
        {"mode 0 step 21", [] { MissionFor(0, 21, 0); }, kMissionStepLine},
        {"mode 1 step 22", [] { MissionFor(1, 22, 0); }, kMissionStepLine},
        {"mode 2 step 15", [] { MissionFor(2, 15, 0); }, kMissionStepLine},
        {"mode 3 step 16", [] { MissionFor(3, 16, 0); }, kMissionStepLine},
        {"mode 3 step 0x7FFF", [] { MissionFor(3, 0x7FFF, 0); }, kMissionStepLine},
        {"choice 3", [] { MissionFor(0, 5, 3); }, kMissionChoiceLine},
        {"choice -1", [] { MissionFor(0, 5, -1); }, kMissionChoiceLine},
        {"steps of mode 5", [] { CampaignSteps(5); }, kMissionModeLine},
        {"quick -1", [] { QuickMission(-1); }, kQuickMissionLine},
        {"quick 22", [] { QuickMission(kQuickMissions); }, kQuickMissionLine},
        {"multiplayer 3", [] { MultiplayerMission(3); }, kMultiplayerLine},
        {"page branch 2", [] { MissionPage(2, 0, 0); }, kMissionPageLine},
        {"page 5", [] { MissionPage(0, 5, 0); }, kMissionPageLine},
        {"page slot 6", [] { MissionPage(0, 0, 6); }, kMissionPageLine},
        {"page slot -1", [] { MissionPage(0, 0, -1); }, kMissionPageLine},
        {"entry -1", [] { MissionEntryAt(-1); }, kMissionEntryLine},
        {"entry past the last", [] { MissionEntryAt(MissionEntryCount()); }, kMissionEntryLine},
        {"entry INT_MAX", [] { MissionEntryAt(INT_MAX); }, kMissionEntryLine},
    };
    for (const Case& c : cases) {
        // The returned FatalExit records where the exit was raised; c.what identifies the failing
        // case.
        FatalExit e = ExpectFatal(c.call);
        EXPECT_EQ(e.location, kMissionsLocation) << c.what;
        EXPECT_EQ(e.line, c.line) << c.what;
    }
}

}  // namespace
