// The landscape streamer's block window: the set-up, the centre, moving a
// line and recentring, the pending reads served over world ticks, the idle
// skips, the push-back at the area's edge, blocks outside the area and a
// view set up again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "3d/3dcode.h"
#include "3d/wtsteps.h"
#include "support/landarea.h"

namespace {

using testland::BlockRecord;
using testland::kArea;

constexpr int kSide = LandscapeStreamer::kWindowSide;

class StreamerTest : public testland::LandAreaTest {
protected:
    LandscapeStreamer& ls = g_LandscapeStreamer;

    // Serves reads until none is pending; the number of ticks taken.
    int Drain(int limit = 100000) {
        int ticks = 0;
        while (ls.pending != nullptr && ticks < limit) {
            ls.StreamLandscapeTick();
            ++ticks;
        }
        return ticks;
    }
    // The block numbers (from the area's corner) of window slot (row, column).
    int SlotDx(int column) const { return (ls.windowX - kArea.originX) / kBlockUnits + column; }
    int SlotDz(int row) const { return (ls.windowZ - kArea.originZ) / kBlockUnits - row; }
    // Every slot of the window hands out its own block's record.
    void ExpectWholeWindow(const std::string& what) {
        int wrong = 0;
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column)
                if (!Holds(SlotDx(column), SlotDz(row))) ++wrong;
        EXPECT_EQ(wrong, 0) << what;
    }
    std::vector<int32_t> PendingOffsets() const {
        std::vector<int32_t> offsets;
        for (const ReadRequest* r = ls.pending; r != nullptr; r = r->next) offsets.push_back(r->offset);
        return offsets;
    }
};

TEST_F(StreamerTest, SetUpReadsTheWindowAndBothSideStoresInTheHeadingsFile) {
    struct Case {
        uint16_t heading;
        int direction;
    };
    const Case cases[] = {{0x0000, 0}, {0x2000, 0}, {0x2001, 1}, {0x6000, 1}, {0x6001, 2},
                          {0xA000, 2}, {0xA001, 3}, {0xE000, 3}, {0xE001, 0}};
    for (const Case& c : cases) {
        Eye(24, 24, c.heading);
        ls.InitWindow();
        EXPECT_EQ(ls.direction, c.direction) << std::hex << c.heading;
        EXPECT_EQ(ls.currentFile, kArea.files[c.direction]);
        EXPECT_EQ(ls.windowX, testland::LandAreaTest::BlockX(14));
        EXPECT_EQ(ls.windowZ, testland::LandAreaTest::BlockZ(34));
        EXPECT_EQ(ls.pending, nullptr);
        ExpectWholeWindow("heading " + std::to_string(c.heading));
        // The side stores hold the five records before and after each
        // line in the run of the heading's file: 210 further blocks.
        std::set<std::pair<int32_t, int32_t>> sides;
        for (LandSlot** store : {ls.sideA, ls.sideB}) {
            for (int k = 0; k < LandscapeStreamer::kSideSlots; ++k) {
                const LandSlot* s = store[k];
                ASSERT_EQ(s->held, 1);
                ASSERT_EQ(s->waiting, 0);
                const int dx = (s->heldX - kArea.originX) / kBlockUnits, dz = (s->heldZ - kArea.originZ) / kBlockUnits;
                EXPECT_EQ(s->recordIndex, static_cast<uint32_t>(LandRecordIndex(c.direction, dx, dz)));
                EXPECT_EQ(std::memcmp(s->record, BlockRecord(dx, dz).data(), kLandRecordBytes), 0);
                const bool rows = c.direction == 0 || c.direction == 2;
                const int across = rows ? dx - 14 : 34 - dz;  // the window position along the line
                EXPECT_TRUE(across < 0 || across >= kSide) << dx << "," << dz;
                sides.insert({s->heldX, s->heldZ});
            }
        }
        EXPECT_EQ(sides.size(), 210u);
    }
}

TEST_F(StreamerTest, CentreIsColumnsAndRowsSixToFourteen) {
    Eye(24, 24);
    ls.InitWindow();
    for (int k = 0; k < kSide; ++k) {
        const bool inside = k >= 6 && k <= 14;
        EXPECT_EQ(ls.InWindowCentre(BlockX(14 + k) + 5, BlockZ(24) + 5), inside) << "column " << k;
        EXPECT_EQ(ls.InWindowCentre(BlockX(24) + 5, BlockZ(34 - k) + 5), inside) << "row " << k;
    }
    GroundAltitude::groundStreaming = 0;  // set-up: every position counts as inside
    EXPECT_TRUE(ls.InWindowCentre(BlockX(90), BlockZ(90)));
    GroundAltitude::groundStreaming = 1;
    // The eye at column 6 stays put; at column 5 the window moves.
    Eye(20, 24);
    ls.StreamLandscapeTick();
    EXPECT_EQ(ls.pending, nullptr);
    Eye(19, 24);
    ls.StreamLandscapeTick();
    EXPECT_NE(ls.pending, nullptr);
}

TEST_F(StreamerTest, GoingOnRequestsOneRunOfThirtyOneATurnTheWholeWindow) {
    struct Case {
        uint16_t heading;      // the set-up's direction
        int eyeDx, eyeDz;      // where the eye goes
        int requests;
        int firstOffset;       // record index of the first request, or -1
    };
    // North-west block at the set-up: (14, 34). Going on in direction d the
    // run starts at its index + 87, 2327, 2347 or 107.
    const Case cases[] = {
        {0x0000, 24, 29, 31, LandRecordIndex(0, 14, 34) + 87},
        {0x4000, 29, 24, 31, LandRecordIndex(1, 14, 34) + 2327},
        {0x8000, 24, 19, 31, LandRecordIndex(2, 14, 34) + 2347},
        {0xC000, 19, 24, 31, LandRecordIndex(3, 14, 34) + 107},
        {0x0000, 29, 24, 651, -1},
        {0x8000, 19, 24, 651, -1},
    };
    for (const Case& c : cases) {
        Eye(24, 24, c.heading);
        ls.InitWindow();
        Eye(c.eyeDx, c.eyeDz, c.heading);
        ls.StreamLandscapeTick();
        const std::vector<int32_t> offsets = PendingOffsets();
        ASSERT_EQ(static_cast<int>(offsets.size()), c.requests) << std::hex << c.heading;
        if (c.firstOffset >= 0) {
            for (int k = 0; k < c.requests; ++k)
                EXPECT_EQ(offsets[k], (c.firstOffset + k) * static_cast<int32_t>(kLandRecordBytes)) << k;
        }
        EXPECT_TRUE(ls.InWindowCentre(g_ViewSelector.x, g_ViewSelector.z));
        Drain();
        ExpectWholeWindow("heading " + std::to_string(c.heading));
    }
}

TEST_F(StreamerTest, OneReadFillsEverySlotWaitingForItAndNoOther) {
    Eye(24, 24);
    ls.InitWindow();
    LandSlot* a = ls.window[0];
    LandSlot* b = ls.window[1];
    LandSlot* c = ls.window[2];
    const uint32_t offset = LandRecordIndex(0, 30, 30) * kLandRecordBytes;
    for (LandSlot* s : {a, b}) {
        s->waiting = 1;
        s->held = 0;
        s->waitFile = kArea.files[0];
        s->waitOffset = offset;
    }
    c->waiting = 1;  // waits for another record
    c->held = 0;
    c->waitFile = kArea.files[0];
    c->waitOffset = offset + kLandRecordBytes;
    std::memset(c->record, 0x5A, kLandRecordBytes);
    ls.AddReadRequest(new ReadRequest{nullptr, kArea.files[0], static_cast<int32_t>(offset), a});
    ls.AddReadRequest(new ReadRequest{nullptr, kArea.files[0], static_cast<int32_t>(offset), b});
    EXPECT_EQ(ls.PendingReads(), 1);
    // The slot of the first request has since been given another block: the
    // read still fills the one that waits for it.
    a->waitOffset = offset + 2 * kLandRecordBytes;
    Drain();
    EXPECT_EQ(std::memcmp(b->record, BlockRecord(30, 30).data(), kLandRecordBytes), 0);
    EXPECT_EQ(b->waiting, 0);
    EXPECT_EQ(a->waiting, 1);
    EXPECT_EQ(c->waiting, 1);
    EXPECT_EQ(c->record[100], 0x5A);
    // A waiting slot hands out nothing.
    EXPECT_EQ(ls.WindowRecord(BlockX(14), BlockZ(34)), nullptr);
    EXPECT_EQ(ls.WindowRecord(BlockX(16) + 1, BlockZ(34) + 1), nullptr);
    // Nor does a position outside the 21 x 21 blocks.
    EXPECT_EQ(ls.WindowRecord(BlockX(13) + kBlockUnits - 1, BlockZ(24)), nullptr);
    EXPECT_EQ(ls.WindowRecord(BlockX(35), BlockZ(24)), nullptr);
    EXPECT_EQ(ls.WindowRecord(BlockX(24), BlockZ(35)), nullptr);
    EXPECT_EQ(ls.WindowRecord(BlockX(24), BlockZ(13) + kBlockUnits - 1), nullptr);
    EXPECT_NE(ls.WindowRecord(BlockX(34) + kBlockUnits - 1, BlockZ(14)), nullptr);
}

TEST_F(StreamerTest, ARequestWithoutDestinationIsFatal) {
    Eye(24, 24);
    ls.InitWindow();
    FatalExit e = ExpectFatal([&] { ls.AddReadRequest(new ReadRequest{nullptr, kArea.files[0], 0, nullptr}); });
    EXPECT_EQ(e.output, "ERROR! C:3d\\lstream.cpp4972 \n");
}

TEST_F(StreamerTest, AcceleratedTicksReadNothing) {
    Eye(24, 24);
    ls.InitWindow();
    Eye(24, 29);
    ls.StreamLandscapeTick();
    ASSERT_EQ(ls.PendingReads(), 31);
    g_FrameTimer.accelerateFlag = 1;
    for (int k = 0; k < 50; ++k) ls.StreamLandscapeTick();
    EXPECT_EQ(ls.PendingReads(), 31);
    g_FrameTimer.accelerateFlag = 0;
    EXPECT_GT(Drain(), 31);
    ExpectWholeWindow("after acceleration");
}

// Each record takes two ticks from the disc: the target is recorded, then
// read. The new line's first record lies 81 records past the set-up's
// last one: the CD layer first skips ahead 20 steps of 16 KB.
TEST_F(StreamerTest, ALineArrivesOverWorldTicks) {
    InitWorldStepsModule();
    Eye(24, 24);
    ls.InitWindow();
    Eye(24, 29);
    RunWorldTick();
    int ticks = 0;
    std::vector<int> left;
    while (ls.pending != nullptr && ticks < 1000) {
        RunWorldTick();
        ++ticks;
        left.push_back(ls.PendingReads());
    }
    DoneWorldStepsModule();
    EXPECT_EQ(ticks, 20 + 62);
    EXPECT_EQ(left[20], 31);
    EXPECT_EQ(left[21], 30);
    EXPECT_EQ(left[23], 29);
    ExpectWholeWindow("line");
}

TEST_F(StreamerTest, IdleTicksSkipTheCdAheadAtMostAHundredTimes) {
    Eye(24, 24);
    ls.InitWindow();
    const int32_t start = g_FileManager.cdReadPosition;
    for (int k = 0; k < 300; ++k) ls.StreamLandscapeTick();
    EXPECT_EQ(g_FileManager.cdReadPosition, start);
    ls.StreamLandscapeTick();
    EXPECT_EQ(g_FileManager.cdReadPosition, start + 16384);
    EXPECT_EQ(ls.idleSkips, 1);
    for (int k = 0; k < 301 * 105; ++k) ls.StreamLandscapeTick();
    EXPECT_EQ(ls.idleSkips, 100);
    EXPECT_EQ(g_FileManager.cdReadPosition, start + 100 * 16384);
    // A pending read starts the count again.
    Eye(24, 29);
    ls.StreamLandscapeTick();
    ls.StreamLandscapeTick();
    EXPECT_EQ(ls.idleSkips, 0);
    EXPECT_EQ(ls.idleTicks, 0);
}

TEST_F(StreamerTest, EdgePushBackKeepsTheViewSixBlocksInside) {
    const int32_t x0 = kArea.originX, z0 = kArea.originZ;
    const int32_t x1 = x0 + kAreaBlocks * kBlockUnits, z1 = z0 + kAreaBlocks * kBlockUnits;
    struct Case {
        int32_t x, z;
        int32_t dx, dz;
    };
    const Case cases[] = {
        {x0 + 0xC0000, z1 - 0xC0000, kBlockUnits, -kBlockUnits},  // a corner: both axes
        {x0 + 0xC0001, z1 - 0xC0001, 0, 0},
        {x1 - 0xC0000, z0, -kBlockUnits, kBlockUnits},
        {x0 + 0x600000, z0 + 0x600000, 0, 0},
        {x0 - 5, z0 + 0x600000, kBlockUnits, 0},
    };
    ls.SelectLandscapeArea(x0 + 0x600000, z0 + 0x600000);
    for (const Case& c : cases) {
        Item item;
        item.x = c.x;
        item.z = c.z;
        int32_t dx = 1, dz = 1;
        EXPECT_EQ(ls.EdgePushBack(&item, dx, dz), c.dx != 0 || c.dz != 0);
        EXPECT_EQ(dx, c.dx) << c.x;
        EXPECT_EQ(dz, c.dz) << c.z;
    }
}

// Moves, turns and turns back before the reads arrive: afterwards every
// slot holds its own block's record.
TEST_F(StreamerTest, EverySlotEndsWithItsOwnRecord) {
    struct Step {
        int dx, dz;
        int ticks;  // ticks run before the next step
    };
    const std::vector<std::vector<Step>> sequences = {
        {{24, 29, 10}},
        {{24, 29, 5}, {29, 25, 40}},
        {{24, 29, 3}, {29, 25, 3}, {24, 30, 3}},
        {{24, 19, 1}, {24, 18, 70}, {19, 18, 1}, {24, 18, 500}},
        {{29, 24, 100}, {30, 24, 1}, {31, 24, 1}, {32, 24, 1}, {33, 24, 1}},
        {{19, 24, 2}, {19, 29, 2}, {24, 29, 2}, {24, 24, 2}},
    };
    for (size_t n = 0; n < sequences.size(); ++n) {
        Eye(24, 24);
        ls.InitWindow();
        for (const Step& s : sequences[n]) {
            Eye(s.dx, s.dz);
            for (int k = 0; k < s.ticks; ++k) ls.StreamLandscapeTick();
        }
        for (int round = 0; round < 20; ++round) {  // until the window has caught up with the eye
            Drain();
            ls.StreamLandscapeTick();
        }
        EXPECT_EQ(ls.pending, nullptr);
        ExpectWholeWindow("sequence " + std::to_string(n));
    }
}

// Along the area's southern edge the window reaches ten blocks beyond it:
// those blocks are flat and never read.
TEST_F(StreamerTest, AFlightAlongTheSouthernEdgeReadsNothingOutsideTheArea) {
    Eye(10, 6, 0x4000);
    ls.InitWindow();
    int outside = 0;
    for (int dx = 10; dx < 30; ++dx) {
        Eye(dx, 6, 0x4000);
        for (int k = 0; k < 80; ++k) {
            ls.StreamLandscapeTick();
            for (const ReadRequest* r = ls.pending; r != nullptr; r = r->next) {
                const int index = r->offset / static_cast<int32_t>(kLandRecordBytes);
                // Direction 1: index = 112 dx + dz.
                const int rdx = index / kAreaBlocks, rdz = index % kAreaBlocks;
                if (r->offset < 0 || rdx < 0 || rdz > 30 || r->file != kArea.files[1]) ++outside;
            }
        }
    }
    EXPECT_EQ(outside, 0);
    Drain();
    ExpectWholeWindow("southern edge");
    // South of the edge the slots are zeros, outside any file.
    const uint8_t* south = ls.WindowRecord(BlockX(24), BlockZ(-3));
    ASSERT_NE(south, nullptr);
    EXPECT_EQ(south[0], 0);
    EXPECT_EQ(south[1 + kHeightBytes], 0);
}

// A view set up again, and 3D drawing stopped before the streamer's own
// shutdown, leak nothing and free nothing twice.
TEST_F(StreamerTest, SettingUpAgainAndShuttingDownTwice) {
    Eye(24, 24);
    ls.InitWindow();
    Eye(24, 29);
    for (int k = 0; k < 3; ++k) ls.StreamLandscapeTick();  // a read under way
    ASSERT_NE(ls.pending, nullptr);
    ls.InitWindow();
    EXPECT_EQ(ls.pending, nullptr);
    ExpectWholeWindow("set up again");
    Eye(29, 29);
    ls.StreamLandscapeTick();
    ls.StreamLandscapeTick();
    ls.InitWindow();
    ExpectWholeWindow("and again");

    g_FrameRenderer.Start3D();
    uint8_t* cache = g_LandscapeRenderer.altitudeCache;
    ASSERT_NE(cache, nullptr);
    cache[500] = 9;
    ls.Shutdown();
    EXPECT_EQ(cache[500], 0);
    EXPECT_EQ(cache[0], LandscapeRenderer::kCacheSize);
    EXPECT_EQ(ls.window[0], nullptr);
    ls.InitWindow();
    g_FrameRenderer.Stop3D();
    EXPECT_EQ(g_LandscapeRenderer.altitudeCache, nullptr);
    ls.Shutdown();
    ls.Shutdown();
    EXPECT_EQ(ls.firstUse, 1);
}

}  // namespace
