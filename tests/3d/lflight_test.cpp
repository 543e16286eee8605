// A flight across the demo region on the headless machine: the world tick
// drives the landscape streamer for some virtual minutes while the view
// object flies east, north and back west, and at every frame each block of
// the window's centre that the window hands out is that block's own record
// from the disc; at the end of each leg the whole centre is there.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "3d/grndalt.h"
#include "3d/lstream.h"
#include "3d/viewsel.h"
#include "3d/wtsteps.h"
#include "general/frametim.h"
#include "support/files.h"

namespace lflight_test {

namespace fs = std::filesystem;

const fs::path kDisc = fs::path(BRV_BINARY_DIR) / "demo" / "cd" / "BRV";
const LandArea& kArea = kLandAreas[1];  // the demo stretch of the front

// A block's record straight from the area's direction-0 file.
class DiscRecords {
public:
    const std::vector<uint8_t>& Of(int32_t x, int32_t z) {
        const int dx = (x - kArea.originX) / kBlockUnits, dz = (z - kArea.originZ) / kBlockUnits;
        const int index = LandRecordIndex(0, dx, dz);
        auto found = records_.find(index);
        if (found != records_.end()) return found->second;
        std::vector<uint8_t> r(kLandRecordBytes);
        file_.seekg(static_cast<std::streamoff>(index) * kLandRecordBytes);
        file_.read(reinterpret_cast<char*>(r.data()), kLandRecordBytes);
        return records_[index] = r;
    }

private:
    std::ifstream file_{kDisc / "LANDSCAP" / "AREA2N.LND", std::ios::binary};
    std::map<int, std::vector<uint8_t>> records_;
};

TEST(DemoFlight, TheWindowCentreHoldsItsOwnBlocksAllTheWay) {
    testfiles::ReleaseFileManager();
    platform::MachineSettings settings;
    settings.drives[2] = kDisc.string();
    platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
    platform::TheMachine().SetExitRoutine(ThrowingExit);
    InitFileManModule();
    g_ScreenRecord = new ScreenRecord;
    testing::internal::CaptureStdout();
    const bool started = g_FileManager.Init();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    g_LandscapeStreamer = LandscapeStreamer{};
    g_FrameTimer.accelerateFlag = 0;
    g_FrameTimer.dueWord = 0;
    InitWorldStepsModule();
    GroundAltitude::groundStreaming = 1;

    // From x 230 km, z 262 km (centimetres): 600 units a tick is 200 m/s.
    g_ViewSelector.x = 23000000;
    g_ViewSelector.z = 26200000;
    g_ViewSelector.y = 150000;
    g_ViewSelector.heading = 0x4000;
    g_ViewSelector.cameraRoutine = [](ViewSelector&) {};  // the test flies the eye itself
    g_LandscapeStreamer.InitWindow();
    DiscRecords disc;
    struct Leg {
        int32_t vx, vz;
        uint16_t heading;
    };
    const Leg legs[] = {{600, 0, 0x4000}, {0, 600, 0x0000}, {-600, 0, 0xC000}};
    constexpr int kLegTicks = 3000;  // 90 virtual seconds
    int handedOut = 0, wrong = 0;
    for (const Leg& leg : legs) {
        g_ViewSelector.heading = leg.heading;
        for (int tick = 0; tick < kLegTicks; ++tick) {
            g_ViewSelector.x += leg.vx;
            g_ViewSelector.z += leg.vz;
            RunWorldTick();
            if (tick % 4 != 0) continue;  // a frame every fourth tick
            const bool last = tick == kLegTicks - 4;
            const int32_t bx = g_ViewSelector.x & ~(kBlockUnits - 1), bz = g_ViewSelector.z & ~(kBlockUnits - 1);
            for (int dz = -4; dz <= 4; ++dz) {
                for (int dx = -4; dx <= 4; ++dx) {
                    const int32_t x = bx + dx * kBlockUnits + 1000, z = bz + dz * kBlockUnits + 1000;
                    if (!g_LandscapeStreamer.InWindowCentre(x, z)) continue;
                    const uint8_t* r = g_LandscapeStreamer.WindowRecord(x, z);
                    if (r == nullptr) {
                        if (last) ++wrong;  // the leg is long enough for every read
                        continue;
                    }
                    ++handedOut;
                    if (std::memcmp(r, disc.Of(x, z).data(), kLandRecordBytes) != 0) ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "heading " << leg.heading;
    }
    EXPECT_GT(handedOut, 60000);  // after each turn the window is read anew
    // 18 km east, 18 north and back west: still in the demo area.
    EXPECT_EQ(g_LandscapeStreamer.areaOriginX, kArea.originX);

    g_LandscapeStreamer.Shutdown();
    DoneWorldStepsModule();
    GroundAltitude::groundStreaming = 0;
    g_ViewSelector.x = g_ViewSelector.y = g_ViewSelector.z = 0;
    g_ViewSelector.heading = 0;
    g_ViewSelector.cameraRoutine = nullptr;
    testfiles::ReleaseFileManager();
    DoneFileManModule();
    delete g_ScreenRecord;
    g_ScreenRecord = nullptr;
    platform::TheMachine().SetExitRoutine(nullptr);
}

}  // namespace
