// The landscape streamer's block window: the records of the 21 x 21 blocks
// around the eye and, for each line of the window, the five records before
// and after it in the line's run of the file. When the eye comes within
// five blocks of the window's edge the window moves a line (or recentres
// on a turn) and the new records are read in the background, one record
// per world tick, from the file of the direction of travel, where a line
// is one contiguous run of 31 records.
//
// A slot knows the block its record belongs to and the read it waits for:
// a record that has not arrived yet is never handed out as the block's, a
// read whose slot has since been given another block fills nothing, and a
// block outside the current map area is a record of zeros (flat, unpainted
// ground) that is never read.
#include <algorithm>
#include <cstring>

#include "3d/3dcode.h"
#include "3d/grndalt.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/viewsel.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "graphics/spanfill.h"

namespace {

constexpr char kWhere[] = "C:3d\\lstream.cpp";
constexpr int kLineNoDestination = 4972;

constexpr int kSide = LandscapeStreamer::kWindowSide;
constexpr int kDepth = LandscapeStreamer::kSideDepth;
constexpr int32_t kBlockMask = ~(kBlockUnits - 1);
constexpr int32_t kHalfWindow = 10 * kBlockUnits;   // 0x140000
constexpr int32_t kEdgeMargin = 6 * kBlockUnits;    // 0xC0000
constexpr int kCentreFirst = 6;
constexpr int kCentreLast = 14;
constexpr uint32_t kNoRecord = 0xFFFFFFFF;          // a block outside the area

// Directions of travel: 0 north (z increasing), 1 east, 2 south, 3 west.
enum : int { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };

int32_t BlockCorner(int32_t v) { return v & kBlockMask; }

// The window column and row of a position, signed.
int64_t ColumnOf(int32_t x, int32_t originX) { return (int64_t{BlockCorner(x)} - originX) / kBlockUnits; }
int64_t RowOf(int32_t z, int32_t originZ) { return (int64_t{originZ} - BlockCorner(z)) / kBlockUnits; }

// The direction of the view's heading (65536 to a turn).
int DirectionOf(uint16_t h) {
    if (h <= 0x2000 || h > 0xE000) return kNorth;
    if (h <= 0x6000) return kEast;
    if (h <= 0xA000) return kSouth;
    return kWest;
}

// The window row and column of run position t (-5 to 25) of line `line`
// read in direction d: rows are the lines of north and south, columns
// those of east and west, each in the order its file holds them.
void RunPlace(int d, int line, int t, int& row, int& column) {
    const bool rows = d == kNorth || d == kSouth;
    const int along = d == kNorth || d == kEast ? kSide - 1 - t : t;
    row = rows ? line : along;
    column = rows ? along : line;
}

}  // namespace

// --- Lifecycle -------------------------------------------------------------------------------

void LandscapeStreamer::Reset() {
    if (firstUse != 0) {
        BuildCodeTables();
        firstUse = 0;
    }
    // A view set up again finds the caches full: they are given back.
    FreeImageCaches();
}

void LandscapeStreamer::InitWindow() {
    // A view set up again starts from nothing: every slot empty, no pending
    // read and a CD layer with no read under way.
    FreeRequests();
    g_FileManager.CloseCdArea();
    idleTicks = 0;
    idleSkips = 0;

    g_ViewSelector.UpdateView();
    const int32_t eyeX = g_ViewSelector.x, eyeZ = g_ViewSelector.z;
    SelectLandscapeArea(eyeX, eyeZ);
    direction = static_cast<uint8_t>(DirectionOf(g_ViewSelector.heading));
    currentFile = areaFiles[direction];
    windowX = static_cast<int32_t>(int64_t{BlockCorner(eyeX)} - kHalfWindow);
    windowZ = static_cast<int32_t>(int64_t{BlockCorner(eyeZ)} + kHalfWindow);
    // The slots of a window set up before are emptied and taken again.
    for (LandSlot** store : {window, sideA, sideB}) {
        const int n = store == window ? kWindowSlots : kSideSlots;
        for (int k = 0; k < n; ++k) {
            if (store[k] != nullptr) *store[k] = LandSlot{};
            else store[k] = new LandSlot;
        }
    }
    for (int k = 0; k < kSide; ++k) RequestLine(direction, k, true);
    g_LandscapeRenderer.PrefetchLevels(&g_ViewSelector, false);
}

void LandscapeStreamer::Restart() {
    Shutdown();
    Reset();
    InitWindow();
}

void LandscapeStreamer::Shutdown() {
    FreeImageCaches();
    FreeCodeTables();
    firstUse = 1;
    // Tile 2 is the blend table: the rasteriser and the frame renderer's
    // slot let go of it, so the next frame fetches it afresh.
    SetBlendTable(nullptr);
    g_FrameRenderer.blendTable = nullptr;
    FreeWindow();
    FreeRequests();
    g_FileManager.CloseCdArea();
    // The renderer may have freed the cache already (3D drawing stopped).
    if (uint8_t* cache = g_LandscapeRenderer.altitudeCache; cache != nullptr)
        std::memset(cache + 1, 0, LandscapeRenderer::kCacheBytes - 1);
    g_LandscapeRenderer.ForgetFarCorners();
}

void LandscapeStreamer::FreeWindow() {
    for (LandSlot** store : {window, sideA, sideB}) {
        const int n = store == window ? kWindowSlots : kSideSlots;
        for (int k = 0; k < n; ++k) {
            delete store[k];
            store[k] = nullptr;
        }
    }
}

void LandscapeStreamer::FreeRequests() {
    while (pending != nullptr) {
        ReadRequest* next = pending->next;
        delete pending;
        pending = next;
    }
}

// --- The area and positions -------------------------------------------------------------------

void LandscapeStreamer::SelectLandscapeArea(int32_t x, int32_t z) {
    const bool second = x > kSecondAreaMinX && x < kSecondAreaMaxX && z > kSecondAreaMinZ && z < kSecondAreaMaxZ;
    const LandArea& area = kLandAreas[second ? 1 : 0];
    areaOriginX = area.originX;
    areaOriginZ = area.originZ;
    std::copy(std::begin(area.files), std::end(area.files), areaFiles);
    g_FileManager.SetCdArea(areaFiles);
    DropReadHeights();
}

const uint8_t* LandscapeStreamer::WindowRecord(int32_t x, int32_t z) const {
    if (window[0] == nullptr) return nullptr;
    const int64_t column = ColumnOf(x, windowX), row = RowOf(z, windowZ);
    if (column < 0 || column >= kSide || row < 0 || row >= kSide) return nullptr;
    const LandSlot* slot = window[row * kSide + column];
    if (slot->held == 0 || slot->waiting != 0) return nullptr;
    if (slot->heldX != BlockCorner(x) || slot->heldZ != BlockCorner(z)) return nullptr;
    return slot->record;
}

bool LandscapeStreamer::FarRecord(int32_t x, int32_t z, uint8_t* record) {
    if (const uint8_t* held = WindowRecord(x, z); held != nullptr) {
        std::memcpy(record, held, kLandRecordBytes);
        return true;
    }
    const int64_t dx = (int64_t{BlockCorner(x)} - areaOriginX) / kBlockUnits;
    const int64_t dz = (int64_t{BlockCorner(z)} - areaOriginZ) / kBlockUnits;
    if (BlockCorner(x) < areaOriginX || BlockCorner(z) < areaOriginZ || dx >= kAreaBlocks || dz >= kAreaBlocks) {
        std::memset(record, 0, kLandRecordBytes);
        return true;
    }
    const uint32_t index = static_cast<uint32_t>(LandRecordIndex(0, static_cast<int>(dx), static_cast<int>(dz)));
    return g_FileManager.ReadCdAreaPiece(areaFiles[0], record, kLandRecordBytes, index * kLandRecordBytes);
}

bool LandscapeStreamer::InWindowCentre(int32_t x, int32_t z) const {
    if (GroundAltitude::groundStreaming == 0) return true;
    if (window[0] == nullptr) return false;
    const int64_t column = ColumnOf(x, windowX), row = RowOf(z, windowZ);
    return column >= kCentreFirst && column <= kCentreLast && row >= kCentreFirst && row <= kCentreLast;
}

bool LandscapeStreamer::EdgePushBack(const Item* item, int32_t& dx, int32_t& dz) const {
    const int64_t span = int64_t{kAreaBlocks} * kBlockUnits;
    auto push = [&](int32_t v, int32_t low) -> int32_t {
        if (v <= int64_t{low} + kEdgeMargin) return kBlockUnits;
        if (v >= int64_t{low} + span - kEdgeMargin) return -kBlockUnits;
        return 0;
    };
    dx = push(item->x, areaOriginX);
    dz = push(item->z, areaOriginZ);
    return dx != 0 || dz != 0;
}

// --- Reads ---------------------------------------------------------------------------------------------

void LandscapeStreamer::AddReadRequest(ReadRequest* request) {
    if (request->destination == nullptr) {
        delete request;
        FatalLine(kWhere, kLineNoDestination);
    }
    ReadRequest** link = &pending;
    for (; *link != nullptr; link = &(*link)->next) {
        if ((*link)->file == request->file && (*link)->offset == request->offset) {
            delete request;  // the pending read fills every slot that waits for it
            return;
        }
    }
    request->next = nullptr;
    *link = request;
}

// A started read runs to its end (the CD layer holds one target); its
// record goes to every slot still waiting for that file and offset.
void LandscapeStreamer::ServeReadRequest() {
    ReadRequest* request = pending;
    if (request == nullptr) return;
    uint8_t* data = g_FileManager.ReadCdBlock(request->file, kLandRecordBytes,
                                              static_cast<uint32_t>(request->offset), true);
    if (data == nullptr) return;
    const uint32_t offset = static_cast<uint32_t>(request->offset);
    for (LandSlot** store : {window, sideA, sideB}) {
        const int n = store == window ? kWindowSlots : kSideSlots;
        for (int k = 0; k < n; ++k) {
            LandSlot* s = store[k];
            if (s == nullptr || s->waiting == 0 || s->waitFile != request->file || s->waitOffset != offset) continue;
            std::memcpy(s->record, data, kLandRecordBytes);
            s->waiting = 0;
            s->held = 1;
        }
    }
    ::operator delete(data);
    pending = request->next;
    delete request;
}

int LandscapeStreamer::PendingReads() const {
    int n = 0;
    for (const ReadRequest* r = pending; r != nullptr; r = r->next) ++n;
    return n;
}

// Gives a slot the record of block (blockX, blockZ) from the file of
// direction d: read at once during the set-up, else requested.
void LandscapeStreamer::AssignSlot(LandSlot* slot, int d, int32_t blockX, int32_t blockZ, bool sync) {
    slot->heldX = blockX;
    slot->heldZ = blockZ;
    slot->waiting = 0;
    const int64_t dx = (int64_t{blockX} - areaOriginX) / kBlockUnits;
    const int64_t dz = (int64_t{blockZ} - areaOriginZ) / kBlockUnits;
    const bool inArea = blockX >= areaOriginX && blockZ >= areaOriginZ && dx < kAreaBlocks && dz < kAreaBlocks;
    if (!inArea) {
        slot->recordIndex = kNoRecord;
        std::memset(slot->record, 0, kLandRecordBytes);
        slot->held = 1;
        return;
    }
    const uint32_t index = static_cast<uint32_t>(LandRecordIndex(d, static_cast<int>(dx), static_cast<int>(dz)));
    const uint16_t file = areaFiles[d];
    slot->recordIndex = index;
    if (sync) {
        uint8_t* data = g_FileManager.ReadCdBlock(file, kLandRecordBytes, index * kLandRecordBytes, false);
        std::memcpy(slot->record, data, kLandRecordBytes);
        ::operator delete(data);
        slot->held = 1;
        return;
    }
    slot->held = 0;
    slot->waiting = 1;
    slot->waitFile = file;
    slot->waitOffset = index * kLandRecordBytes;
    AddReadRequest(new ReadRequest{nullptr, file, static_cast<int32_t>(slot->waitOffset), slot});
}

// The k-th line of a recentring in direction d: its 31 records, the five
// before it to side store A and the five after it to side store B, both
// from entry 104 downwards.
void LandscapeStreamer::RequestLine(int d, int k, bool sync) {
    const int line = d == kNorth || d == kWest ? kSide - 1 - k : k;
    LandSlot* before[kDepth];
    LandSlot* after[kDepth];
    for (int j = 0; j < kDepth; ++j) {
        before[j] = sideA[kSideSlots - 1 - kDepth * k - j];
        after[j] = sideB[kSideSlots - 1 - kDepth * k - j];
    }
    RequestRun(d, line, before, after, sync);
}

void LandscapeStreamer::RequestRun(int d, int line, LandSlot* const before[], LandSlot* const after[], bool sync) {
    for (int j = 0; j < kRunRecords; ++j) {
        const int t = j - kDepth;
        int row = 0, column = 0;
        RunPlace(d, line, t, row, column);
        LandSlot* slot = t < 0 ? before[j] : t < kSide ? window[row * kSide + column] : after[t - kSide];
        const int32_t blockX = static_cast<int32_t>(int64_t{windowX} + int64_t{column} * kBlockUnits);
        const int32_t blockZ = static_cast<int32_t>(int64_t{windowZ} - int64_t{row} * kBlockUnits);
        AssignSlot(slot, d, blockX, blockZ, sync);
    }
}

// --- Moving the window ----------------------------------------------------------------------------

// Rows move south by `count` (negative: north); the rows leaving at one
// edge come back at the other.
void LandscapeStreamer::RotateRows(int count) {
    const int n = ((count % kSide) + kSide) % kSide;
    if (n == 0) return;
    std::rotate(window, window + (kSide - n) * kSide, window + kWindowSlots);
}

void LandscapeStreamer::RotateColumns(int count) {
    const int n = ((count % kSide) + kSide) % kSide;
    if (n == 0) return;
    for (int r = 0; r < kSide; ++r) std::rotate(window + r * kSide, window + r * kSide + kSide - n, window + (r + 1) * kSide);
}

// Lines 0-19 of each side store move to 1-20 and line 20 becomes line 0.
void LandscapeStreamer::RotateSideStores() {
    std::rotate(sideA, sideA + kSideSlots - kDepth, sideA + kSideSlots);
    std::rotate(sideB, sideB + kSideSlots - kDepth, sideB + kSideSlots);
}

void LandscapeStreamer::MoveOneLine(int d) {
    int line = 0;
    switch (d) {
        case kNorth: windowZ = static_cast<int32_t>(int64_t{windowZ} + kBlockUnits); RotateRows(1); line = 0; break;
        case kEast: windowX = static_cast<int32_t>(int64_t{windowX} + kBlockUnits); RotateColumns(-1); line = kSide - 1; break;
        case kSouth: windowZ = static_cast<int32_t>(int64_t{windowZ} - kBlockUnits); RotateRows(-1); line = kSide - 1; break;
        default: windowX = static_cast<int32_t>(int64_t{windowX} - kBlockUnits); RotateColumns(1); line = 0; break;
    }
    RotateSideStores();
    RequestRun(d, line, sideB, sideA, false);
}

void LandscapeStreamer::Recentre(int d) {
    const int64_t newX = int64_t{BlockCorner(g_ViewSelector.x)} - kHalfWindow;
    const int64_t newZ = int64_t{BlockCorner(g_ViewSelector.z)} + kHalfWindow;
    // Records already held stay where their blocks are until read again.
    RotateColumns(static_cast<int>(((windowX - newX) / kBlockUnits) % kSide));
    RotateRows(static_cast<int>(((newZ - windowZ) / kBlockUnits) % kSide));
    windowX = static_cast<int32_t>(newX);
    windowZ = static_cast<int32_t>(newZ);
    for (int k = 0; k < kSide; ++k) RequestLine(d, k, false);
}

// --- The world tick ---------------------------------------------------------------------------------

void LandscapeStreamer::StreamLandscapeTick() {
    if (g_FrameTimer.accelerateFlag != 0 || window[0] == nullptr) return;
    if (pending != nullptr) {
        idleTicks = 0;
        idleSkips = 0;
        ServeReadRequest();
        return;
    }
    const int32_t eyeX = g_ViewSelector.x, eyeZ = g_ViewSelector.z;
    const int64_t column = ColumnOf(eyeX, windowX), row = RowOf(eyeZ, windowZ);
    if (column > 5 && column < 15 && row > 5 && row < 15) {
        if (++idleTicks > kIdleTicks) {
            idleTicks = 0;
            if (idleSkips < kIdleSkips) {
                ++idleSkips;
                g_FileManager.CdSkipAhead();
            }
        }
        return;
    }
    const int64_t rowBlocks = (int64_t{windowZ} >> kBlockShift) - (eyeZ >> kBlockShift);
    const int64_t columnBlocks = (int64_t{eyeX} >> kBlockShift) - (windowX >> kBlockShift);
    int d = kEast;
    if (rowBlocks <= 5) d = kNorth;
    else if (rowBlocks >= 15) d = kSouth;
    else if (columnBlocks <= 5) d = kWest;
    if (d == direction) {
        MoveOneLine(d);
    } else {
        direction = static_cast<uint8_t>(d);
        currentFile = areaFiles[d];
        Recentre(d);
    }
}
