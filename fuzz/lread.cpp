// The landscape streamer's block reads: hostile landscape files of the
// first area on the disc (a length in records from the input's first two
// bytes, the rest of the input at the start of each line of records that
// the window reads), read as a flight reads them: the block window set up
// around an eye heading east near the area's western edge (every record of
// it through the CD layer, the few lines that lie in the area read at once,
// and the blocks around the eye, off the area, decoded into level images),
// then world ticks with the eye moved on into the area, which move the
// window and read the new lines in the background.
//
// The code tables (the demo's tiles) are built once. The blocks around the
// eye lie off the area, so their images are plain ground, the same for
// every input: the images the first set-up builds are kept, and each
// later set-up finds them (a view set up again at the same place). What
// the window and its reads hold is set up afresh for each input.
#include <algorithm>

#include "3d/3dcode.h"
#include "3d/grndalt.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/viewsel.h"
#include "H/landfile.h"
#include "general/frametim.h"
#include "fuzz/harness.h"

namespace {

constexpr const char* kAreaFiles[] = {"BRV/LANDSCAP/AREA1E.LND", "BRV/LANDSCAP/AREA1S.LND",
                                      "BRV/LANDSCAP/AREA1W.LND", "BRV/LANDSCAP/AREA1N.LND"};
constexpr int kLines = 21;                     // the window's lines, one a block east
constexpr size_t kPayloadMost = 2 * kLandRecordBytes;
// The eye's block from the area's south-west corner: six blocks west of
// it, so that the window's five eastern lines lie in the area and the
// blocks the set-up decodes (four around the eye) do not.
constexpr int32_t kEyeColumn = -10;
constexpr int32_t kEyeRow = -8;
constexpr uint16_t kEast = 0x4000;
constexpr int kTicks = 40;

void Start() {
    fuzz::UsePrivateDisc();
    fuzz::Start();
    InitLStreamModule();
    g_FrameRenderer.Start3D();
    g_ViewSelector.cameraRoutine = [](ViewSelector&) {};
    GroundAltitude::groundStreaming = 0;
    g_LandscapeStreamer.Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Start(), true);
    (void)ready;
    if (size < 2) return 0;
    const size_t records = (data[0] | data[1] << 8) % (kAreaRecords + 1);
    const uint8_t* payload = data + 2;
    const size_t count = std::min(size - 2, kPayloadMost);
    // Each file `records` long, the payload at the start of every line run
    // the window reads when heading east (a line of the east file is a
    // column of blocks, 112 records on from the one before).
    const size_t bytes = records * kLandRecordBytes;
    for (const char* path : kAreaFiles)
        fuzz::PlantOnDisc(path, payload, count, bytes, kLines, static_cast<size_t>(kAreaBlocks) * kLandRecordBytes);

    LandscapeStreamer& ls = g_LandscapeStreamer;
    ViewSelector& v = g_ViewSelector;
    const LandArea& area = kLandAreas[0];
    v.x = area.originX + kEyeColumn * kBlockUnits + kBlockUnits / 2;
    v.z = area.originZ + kEyeRow * kBlockUnits + kBlockUnits / 2;
    v.y = 100000;
    v.heading = kEast;
    fuzz::Survive([&] {
        GroundAltitude::groundStreaming = 1;
        g_FrameTimer.pauseFlag = 1;
        ls.InitWindow();
        g_FrameTimer.pauseFlag = 0;
        v.x += 6 * kBlockUnits;  // past the centre: the window moves east
        for (int tick = 0; tick < kTicks; ++tick) ls.StreamLandscapeTick();
        v.z += 6 * kBlockUnits;  // a turn north: the window recentres
        for (int tick = 0; tick < kTicks; ++tick) ls.StreamLandscapeTick();
    });
    GroundAltitude::groundStreaming = 0;
    return 0;
}
