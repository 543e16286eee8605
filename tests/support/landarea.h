// Test support for the landscape streamer and the ground altitude: the
// landscape files of a small tree, in which the blocks of a region of the
// first area carry records that tell their block (plain height grids of a
// known ground and the block's numbers in the texel section); every other
// record reads as zeros. The sparse files are written once per build
// folder and linked into each test's disc.
#pragma once
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "3d/grndalt.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/viewsel.h"
#include "H/landfile.h"
#include "general/frametim.h"
#include "support/files.h"

namespace testland {

namespace fs = std::filesystem;

// The region of area 1 whose records are written (block numbers from the
// area's south-west corner).
inline constexpr int kRegionBlocks = 48;
inline const LandArea& kArea = kLandAreas[0];

inline bool InRegion(int dx, int dz) { return dx >= 0 && dz >= 0 && dx < kRegionBlocks && dz < kRegionBlocks; }

// The ground's height byte at a cell corner, in cells from the area's
// origin: a plane that slopes up to the north-east, folded into 10-209.
inline int HeightByte(int wx, int wz) { return ((wx * 3 + wz * 5) % 200 + 200) % 200 + 10; }

// The record of block (dx, dz) of area 1.
inline std::vector<uint8_t> BlockRecord(int dx, int dz) {
    std::vector<uint8_t> r(kLandRecordBytes, 0);
    if (!InRegion(dx, dz)) return r;
    r[0] = kPlainHeights;
    for (int row = 0; row < kHeightSide; ++row)
        for (int c = 0; c < kHeightSide; ++c)
            r[1 + row * kHeightSide + c] = static_cast<uint8_t>(HeightByte(dx * 32 + c - 1, dz * 32 + 32 - row));
    r[1 + kHeightBytes] = 'L';
    r[2 + kHeightBytes] = static_cast<uint8_t>(dx);
    r[3 + kHeightBytes] = static_cast<uint8_t>(dz);
    return r;
}

// The file names of the eight landscape files (8C01-8C08).
inline const char* const kFileNames[8] = {"A1E.LND", "A1S.LND", "A1W.LND", "A1N.LND",
                                          "A2E.LND", "A2S.LND", "A2W.LND", "A2N.LND"};

// The folder of the eight sparse files, written once.
inline fs::path SharedFiles() {
    static const fs::path folder = [] {
        const fs::path done = fs::path(BRV_BINARY_DIR) / "testland-1";
        if (fs::exists(done / "ready")) return done;
        const fs::path work = done.string() + ".tmp" + std::to_string(::getpid());
        fs::remove_all(work);
        fs::create_directories(work);
        for (int area = 0; area < kLandAreaCount; ++area) {
            for (int d = 0; d < kDirections; ++d) {
                const uint16_t number = kLandAreas[area].files[d];
                std::ofstream out(work / kFileNames[(number & 0xFF) - 1], std::ios::binary);
                for (int dz = 0; area == 0 && dz < kRegionBlocks; ++dz) {
                    for (int dx = 0; dx < kRegionBlocks; ++dx) {
                        const std::vector<uint8_t> r = BlockRecord(dx, dz);
                        out.seekp(static_cast<std::streamoff>(LandRecordIndex(d, dx, dz)) * kLandRecordBytes);
                        out.write(reinterpret_cast<const char*>(r.data()), 4 + kHeightBytes);
                    }
                }
                out.close();
                fs::resize_file(work / kFileNames[(number & 0xFF) - 1], uint64_t{kAreaRecords} * kLandRecordBytes);
            }
        }
        std::ofstream(work / "ready") << "ready\n";
        std::error_code ec;
        fs::rename(work, done, ec);
        if (ec) fs::remove_all(work, ec);  // another test process was first
        return done;
    }();
    return folder;
}

// A disc in C: with the small tree and the landscape files; the file
// manager started on it; the view object at block (8, 8) of area 1.
class LandAreaTest : public testfiles::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        std::string files = testfiles::kSmallFiles;
        files.erase(files.find("8C01 AREA1.LND\n"));
        for (int k = 0; k < 8; ++k) files += "8C0" + std::to_string(k + 1) + " " + kFileNames[k] + "\n";
        files += "97F0 M240.MAP\n";
        WriteTree(std::string(testfiles::kSmallTree) + "97 0D MAPS 0F07\n", files, root_ / "tree");
        fs::copy(root_ / "tree" / "cd" / "BRV", Drive('C'), fs::copy_options::recursive);
        const fs::path shared = SharedFiles();
        // Hard links: a drive's path never leads out of its folder through a
        // symbolic link.
        for (const char* name : kFileNames) {
            std::error_code ec;
            fs::create_hard_link(shared / name, Drive('C') / "LANDSCAP" / name, ec);
            if (ec) fs::copy_file(shared / name, Drive('C') / "LANDSCAP" / name);
        }
        ASSERT_TRUE(g_FileManager.Init());
        g_LandscapeStreamer = LandscapeStreamer{};
        g_FrameTimer.accelerateFlag = 0;
        g_FrameTimer.dueWord = 0;
        GroundAltitude::groundStreaming = 1;
        g_ViewSelector.cameraRoutine = [](ViewSelector&) {};  // the tests place the eye themselves
        Eye(8, 8);
    }
    void TearDown() override {
        g_LandscapeStreamer.Shutdown();
        g_LandscapeRenderer.FreeAltitudeCache();
        GroundAltitude::groundStreaming = 0;
        g_ViewSelector.x = g_ViewSelector.y = g_ViewSelector.z = 0;
        g_ViewSelector.heading = 0;
        g_ViewSelector.cameraRoutine = nullptr;
        FileSystemTest::TearDown();
    }

    static int32_t BlockX(int dx) { return kArea.originX + dx * kBlockUnits; }
    static int32_t BlockZ(int dz) { return kArea.originZ + dz * kBlockUnits; }
    // The view object in the middle of block (dx, dz).
    static void Eye(int dx, int dz, uint16_t heading = 0) {
        g_ViewSelector.x = BlockX(dx) + kBlockUnits / 2;
        g_ViewSelector.z = BlockZ(dz) + kBlockUnits / 2;
        g_ViewSelector.y = 100000;
        g_ViewSelector.heading = heading;
    }
    // True when the window hands out block (dx, dz)'s own record.
    static bool Holds(int dx, int dz) {
        const uint8_t* r = g_LandscapeStreamer.WindowRecord(BlockX(dx) + 77, BlockZ(dz) + 99);
        return r != nullptr && std::memcmp(r, BlockRecord(dx, dz).data(), kLandRecordBytes) == 0;
    }
};

}  // namespace testland
