// The frame renderer.
#include "3d/3dcode.h"

#include <algorithm>
#include <cstring>

#include "3d/3dcom.h"
#include "3d/drawtree.h"
#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/bytes.h"
#include "H/landfile.h"
#include "3d/polyren.h"
#include "H/settings.h"
#include "H/shapeops.h"
#include "H/wrap.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "files/fileman.h"
#include "general/comms.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/main.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "movecode/flightmd.h"

FrameRenderer g_FrameRenderer;

namespace {

// The location that RefuseDataFile reports when the palette image map is refused.
constexpr char kWhere[] = "C:3d\\3dcode.cpp";
// Our own line: a palette map too small for the four palettes.
constexpr int kLinePaletteMap = 118;

// The largest difference that DepthFade still shifts left by 8 before dividing: 8388606 × 256 =
// 2147483136 stays inside a signed 32-bit value, and a larger difference takes the other branch.
constexpr int32_t kFadeShiftLimit = 8388606;
// Shift from the eye-space fixed point to whole depth units, taken less the node's own shift s.
constexpr int32_t kWholeShift = 16;
// Near limit in fixed point: with any shift s it works out to a depth of one whole unit, since
// 0x10000 >> s >> (16 - s) is 1.
constexpr int32_t kNearest = 0x10000;

// The items of this UID band are shown only with their detail bit.
constexpr uint16_t kBandFirst = 768;
// Items whose UID is at least kBandFirst and below kBandEnd are skipped in DrawItems unless bit 6
// of detailSetC is set.
constexpr uint16_t kBandEnd = 1152;
constexpr uint8_t kDetailNoInstruments = 0x10;  // bit 4 clear: the cockpit draws its instrument bits
constexpr uint8_t kDetailBand = 0x40;

// Transient items are sorted with this fixed radius; every other item uses its shape's radius
// times kRadiusScale.
constexpr int32_t kTransientRadius = 1000;
constexpr int32_t kRadiusScale = 16;

// The own aircraft's shape state as the cockpit reads it.
constexpr uint32_t kInstrumentByte = 76;
// These bits are set only in the node's copy of the cockpit state, never in the aircraft's own
// block.
constexpr uint8_t kInstrumentBits = 0x03;
// When compassRequest is set, the aircraft's heading is written here as two bytes, low byte first.
constexpr uint32_t kCompassWord = 100;

// The cockpit shapes in the item type's order.
constexpr int kOverlayMode1 = 0;
// Indices into the item type's cockpitShapes: viewMode 1 takes the Mode1 entries, any other mode
// the Mode0 ones.
constexpr int kOverlayMode0 = 1;
constexpr int kMaskMode1 = 2;
constexpr int kMaskMode0 = 3;

// The sight cross is two lines of this half-length through the window's origin.
constexpr uint8_t kCrossColour = 14;
constexpr int32_t kCrossReach = 640;

// The time-of-day palette.
constexpr int32_t kTwilight = 1800;  // seconds either side of sunrise and sunset
// A twilight window of 3600 seconds is cut into steps of 1800 / 16 = 112.5 seconds each.
constexpr int32_t kSteps = 16;
// Four palettes of 256 colours × 3 channels lie in the palette image map; the last one blends back
// into the first.
constexpr int kPhases = 4;
constexpr int kColours = 256;
constexpr int kChannels = 3;
constexpr int kPaletteBytes = kColours * kChannels;
constexpr int kFlashFirst = 208;
constexpr int kFlashLast = 223;
constexpr int kHazeFirst = 16;
constexpr int kDenseHazeFirst = 224;
constexpr int kDenseHazeLast = 240;
constexpr int16_t kHazyWeather = 2;

// Operand readers for the composite's part records and depth branches.
uint16_t Word(const uint8_t* p) { return bytes::Get16(p); }
int16_t SWord(const uint8_t* p) { return static_cast<int16_t>(Word(p)); }
int32_t Long(const uint8_t* p) { return static_cast<int32_t>(bytes::Get32(p)); }

// v shifted right by n, or left when n is negative.
int32_t ShiftBy(int32_t v, int32_t n) {
    // Shift counts are capped at 31 in both directions.
    if (n >= 0) return wrap::Sar32(v, static_cast<unsigned>(std::min(n, 31)));
    return wrap::Shl32(v, static_cast<unsigned>(std::min(-n, 31)));
}

// Channel k of colour c of a stored palette: the map keeps (c0, c1, c2) and
// the screen takes (c1, c2, c0).
int Channel(const uint8_t* palette, int c, int k) { return palette[c * kChannels + (k + 1) % kChannels]; }

// The eye of a frame: the item the draw tree sorts by depth must carry a
// node of the right kind for its type code.
bool HasAttitude(uint8_t code) {
    // Only these type codes get an attitude node; QueueShape then reads the heading, and the pitch
    // and roll where the code reaches them.
    return (code >= item_type::kHeadingItem && code <= item_type::kTransientItem) ||
           (code >= item_type::kGroundItem && code <= item_type::kAircraft);
}

// Turns the haze end up to the largest distance for the life of one draw.
class FarHaze {
public:
    // The haze end is saved even when the object is off, but it is only written and restored when
    // on, so the saved value is then unused.
    explicit FarHaze(bool on) : saved_(g_LandscapeRenderer.hazeEnd), on_(on) {
        if (on_) g_LandscapeRenderer.hazeEnd = INT32_MAX;
    }
    ~FarHaze() {
        if (on_) g_LandscapeRenderer.hazeEnd = saved_;
    }
    FarHaze(const FarHaze&) = delete;
    FarHaze& operator=(const FarHaze&) = delete;

private:
    int32_t saved_;
    bool on_;
};

// Called between the frame's stages so the mouse pointer keeps moving during a long draw; it does
// nothing when no hook is set.
void MovePointer() {
    if (screenhooks::UpdateMousePointer != nullptr) screenhooks::UpdateMousePointer();
}

}  // namespace

// --- 3D drawing on and off ---------------------------------------------------------------

void FrameRenderer::Start3D() {
    // A second Start3D first tears down the previous tree, work buffer and sun item.
    if (tree != nullptr) Stop3D();
    blendTable = nullptr;
    tree = new DrawTree(kShapeNodes, kLandscapeNodes);
    g_LandscapeRenderer.tree = tree;
    g_LandscapeRenderer.CreateAltitudeCache();
    if (g_ScreenRecord != nullptr) g_ScreenRecord->BuildRampTable();
    boundingBoxes = 0;
    // kRebuild makes the next TimeOfDayPalette call build a palette whatever the minute.
    paletteMinute = kRebuild;
    paletteStep = -1;
    palettePhase = 0;
    paletteImageMap = nullptr;
    // The work record keeps the buffer's start, a cursor and its end; Stop3D frees the buffer
    // through start.
    auto* buffer = new uint8_t[LandscapeRenderer::kWorkBufferBytes];
    work = new LandWorkBuffer{buffer, buffer, buffer + LandscapeRenderer::kWorkBufferBytes};
    g_LandscapeRenderer.work = work;
    // The tint counters are left as they are: they live from program start.
}

void FrameRenderer::Stop3D() {
    // The fade level is swapped with 0 on the frame's window, or on the screen record when no
    // frame has set a window.
    uint8_t level = 0;
    Window* fade = window != nullptr ? window : g_ScreenRecord;
    if (fade != nullptr) fade->SwapFadeLevel(&level);
    g_LandscapeStreamer.Shutdown();
    delete tree;
    tree = nullptr;
    g_LandscapeRenderer.tree = nullptr;
    // The buffer is freed through the record, so it goes before the record does.
    if (work != nullptr) delete[] work->start;
    delete work;
    work = nullptr;
    g_LandscapeRenderer.work = nullptr;
    g_LandscapeRenderer.FreeAltitudeCache();
    // A sun item left from an unfinished frame is deleted here.
    if (sunItem != nullptr) SectorGrid::DeleteItem(sunItem);
    sunItem = nullptr;
    window = nullptr;
}

void FrameRenderer::ResetPalette(bool fixed) {
    // With fixed set, the next build uses phase 0 at step 0 with no night colour and is then held:
    // kFixedNext becomes kFixedHeld after that one store.
    paletteStep = -1;
    paletteMinute = fixed ? kFixedNext : kRebuild;
}

// In 32 bits as the shape code expects: a difference that wraps gives a
// negative result, which bit 15 turns into 0.
int32_t FrameRenderer::DepthFade(int32_t v, int32_t lo, int32_t hi) {
    // Example: v = 300, lo = 100, hi = 400 gives over = 200 and span = 300, so r = (200 << 8) /
    // 300 = 170.
    if (v <= lo) return 0;
    if (v >= hi) return 255;
    int32_t over = wrap::Sub32(v, lo);
    int32_t span = wrap::Sub32(hi, lo);
    int32_t r;
    if (over <= kFadeShiftLimit) {
        if (span == 0) return 255;
        r = wrap::Div32(wrap::Shl32(over, 8), span);
    } else {
        // For large differences the span is divided by 256 instead, so the quotient is again in
        // 1/256ths of the span without overflowing.
        int32_t divisor = wrap::Sar32(span, 8);
        if (divisor == 0) return 255;
        r = wrap::Div32(over, divisor);
    }
    if ((r & 0x8000) != 0) return 0;
    return std::clamp(r, 0, 255);
}

// --- Frames ------------------------------------------------------------------------------

// A frame's set-up: the window, the rasteriser and the eye.
void FrameRenderer::SetUpEye(Window* target, SectorGrid* newGrid, ViewSelector* view) {
    // Order matters: the perspective and the rasteriser follow the target window before the eye
    // matrices are built and the tree is emptied for the new frame.
    window = target;
    g_FixedMath.SetPerspective(*target);
    g_PolygonRenderer.Attach(target);
    g_PolygonRenderer.SetBackFaceCulling(true);
    g_PolygonRenderer.EnsureBlendTable(blendTable);
    grid = newGrid;
    eyeX = view->x;
    eyeY = view->y;
    eyeZ = view->z;
    eyeHeading = view->heading;
    eyePitch = view->pitch;
    eyeRoll = view->roll;
    // eye turns world offsets into eye space for QueueShape and DrawCompositeItem; eyeT is its
    // transpose.
    eye = FixedMath::EyeMatrix(eyeHeading, eyePitch, eyeRoll);
    eyeT = FixedMath::EyeMatrixTransposed(eyeHeading, eyePitch, eyeRoll);
    tree->Reset();
    // The tree points at this member matrix, which FreeEye clears at the end of the frame.
    tree->eye = &eye;
    // Smoke trails are drawn from world positions through the same eye.
    g_ShapeInterpreter.SetEye(Vector3{eyeX, eyeY, eyeZ}, eye);
    g_ShapeInterpreter.AdvanceClock();
}

// The eye matrices belong to one frame.
void FrameRenderer::FreeEye() {
    eye = Matrix3{};
    eyeT = Matrix3{};
    tree->eye = nullptr;
}

void FrameRenderer::RenderFrame(Window* target, SectorGrid* newGrid, ViewSelector* view) {
    // The mask pass comes first and builds the occlusion table, which is then switched on while
    // the items and landscape are drawn; the overlay is drawn last, with it switched off.
    PollWorldTick();
    view->UpdateView();
    bool cockpit = view->IsCockpitView();
    SetUpEye(target, newGrid, view);
    MovePointer();
    g_PolygonRenderer.UseOcclusionTable(false);
    if (cockpit) {
        // Drawn before the palette and the items, so the cockpit's occlusion table is in place for
        // everything behind it.
        DrawOwnAircraft(view, true);
        g_PolygonRenderer.UseOcclusionTable(true);
    }
    TimeOfDayPalette(g_FrameTimer.totalTicks);
    MovePointer();
    DrawItems(view, cockpit);

    g_LandscapeStreamer.SetBusy(true);
    // inCloud is 1 only when the eye is above the cloud base and below the cloud top found at the
    // eye's position.
    inCloud = eyeY > g_LandscapeRenderer.cloudBase && eyeY < GroundAltitude::CloudTopAt(eyeX, eyeY, eyeZ) ? 1 : 0;
    const LandscapeInputs land{g_Career.live.SkyCode(), g_FlightModel.player != nullptr, g_FlightModel.tintCondition,
                               g_FlightModel.tintFlag, inCloud};
    g_LandscapeRenderer.DrawLandscape(window, &eye, eyeX, eyeY, eyeZ, eyeHeading, land);
    g_LandscapeStreamer.ServeLevelRequests();
    PollWorldTick();

    // The sun is queued after the landscape, and the Flush that follows draws every queued node,
    // the sun's among them.
    DrawSun();
    Flush();
    // The sun's node has been drawn: now its item may go.
    if (sunItem != nullptr) SectorGrid::DeleteItem(sunItem);
    sunItem = nullptr;
    MovePointer();

    g_LandscapeStreamer.SetBusy(false);
    // The streamer's busy flag covers the landscape draw, the sun and the flush.
    g_LandscapeRenderer.EndFrame();

    if (cockpit) {
        g_PolygonRenderer.UseOcclusionTable(false);
        DrawOwnAircraft(view, false);
    }
    MovePointer();

    if (view->viewMode == ViewSelector::kSightMode) {
        window->SetColour(kCrossColour);
        window->DrawLine(0, -kCrossReach, 0, kCrossReach);
        window->DrawLine(-kCrossReach, 0, kCrossReach, 0);
    }

    // When the renderer reports being inside cloud, level data around the view is requested and
    // served before the frame ends.
    if (g_LandscapeRenderer.insideCloud != 0) {
        g_LandscapeRenderer.PrefetchLevels(view, true);
        g_LandscapeStreamer.ServeLevelRequests();
    }
    MovePointer();
    FreeEye();
    MovePointer();
}

void FrameRenderer::RenderItemsFrame(Window* target, SectorGrid* newGrid, ViewSelector* view) {
    // Only the items are drawn: there is no cockpit, landscape, sun or palette work.
    SetUpEye(target, newGrid, view);
    g_PolygonRenderer.UseOcclusionTable(false);
    DrawItems(view, false);
    Flush();
    FreeEye();
}

void FrameRenderer::Flush() {
    // The window's fill mode is swapped for the shape fill mode, and the mode handed back is not
    // put back afterwards.
    int16_t mode = kShapeFillMode;
    window->SwapFillMode(&mode);
    tree->Flush(window);
}

// --- The item pass ------------------------------------------------------------------------

void FrameRenderer::DrawItems(ViewSelector* view, bool cockpitView) {
    ShapeItem at;
    at.x = eyeX;
    at.y = eyeY;
    at.z = eyeZ;
    int32_t sx = SectorGrid::SectorX(&at), sz = SectorGrid::SectorZ(&at);
    bool band = (g_Settings.detailSetC & kDetailBand) != 0;
    for (int32_t x = sx - 1; x <= sx + 1; ++x)
        for (int32_t z = sz - 1; z <= sz + 1; ++z)
            for (ShapeItem* item = grid->GetSector(SectorGrid::SectorNumber(x, z)); item != nullptr;
                 item = item->sectorLink) {
                if (!band && item->Uid() >= kBandFirst && item->Uid() < kBandEnd) continue;
                if (!SectorGrid::InReach(item, view)) continue;
                // The range is measured from the view's own position, not from the frame's eye
                // fields.
                RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(item->x, view->x),
                                                         wrap::Sub32(item->y, view->y),
                                                         wrap::Sub32(item->z, view->z));
                if (r.range > kItemRange) continue;
                ShapeHeader* shape = g_ShapeManager.GetShape(item->shape);
                // Scoped to one item: an aircraft gets past QueueShape's haze-end test, and the
                // old end returns before the next item.
                FarHaze far(item->TypeCode() == item_type::kAircraft);
                // In cockpit view a single-shape own aircraft is left out, since the cockpit
                // passes draw it.
                if (shape->ShapeClass() == kShapeComposite) DrawCompositeItem(item);
                else if (!(cockpitView && item == view->GetOwnItem())) DrawSingleItem(item);
            }
}

// An item at altitude 0 stands on the ground: it is put there the first
// time it is drawn.
void FrameRenderer::SettleOnce(ShapeItem* item) {
    // An item with no state block gets one sized for its shape, with a count of 0.
    if (item->animData == nullptr) g_ShapeInterpreter.NewAnimData(item, 0);
    // Later drawings see a nonzero y and leave the height alone, unless the ground height was
    // itself 0.
    if (item->y == 0) item->y = g_LandscapeRenderer.GroundHeightUnder(item);
}

void FrameRenderer::DrawSingleItem(ShapeItem* item) {
    SettleOnce(item);
    int32_t radius = item->TypeCode() == item_type::kTransientItem
                         ? kTransientRadius
                         : g_ShapeManager.GetShape(item->shape)->Radius() * kRadiusScale;
    QueueShape(item, item->shape, item->x, item->y, item->z, radius, 0);
}

// The eye-space position, the 90-degree pyramid and the depth limit, then a
// node by the item's type code.
void FrameRenderer::QueueShape(ShapeItem* item, int16_t shape, int32_t px, int32_t py, int32_t pz, int32_t radius,
                               int32_t partSlice) {
    Vector3 v{wrap::Sub32(px, eyeX), wrap::Sub32(py, eyeY), wrap::Sub32(pz, eyeZ)};
    // The offset is rotated into eye space, and the rotation's exponent e gives the node shift s =
    // e + 2, which includes the two-bit drop on the next line.
    int32_t e = FixedMath::RotateScaled(eye, v);
    int32_t x = wrap::Sar32(v.x, 2), y = wrap::Sar32(v.y, 2), z = wrap::Sar32(v.z, 2);
    int32_t s = e + 2;
    // The near plane; because z is positive beyond it, the pyramid test below can compare
    // magnitudes against z.
    if (z < ShiftBy(kNearest, s)) return;
    // Example: with s = 2, z = 0x4000 gives a depth of 0x4000 >> 14 = 1.
    int32_t depth = ShiftBy(z, kWholeShift - s);
    if (depth > g_LandscapeRenderer.hazeEnd) return;
    // Anything outside the 90-degree pyramid, where |x| or |y| exceeds z, is dropped before a node
    // is taken.
    if (wrap::Abs32(x) > static_cast<uint32_t>(z) || wrap::Abs32(y) > static_cast<uint32_t>(z)) return;

    uint8_t code = item->TypeCode();
    int16_t kind = HasAttitude(code) ? drawnode::kShapeAttitude : drawnode::kShape;
    DrawNode* node = tree->NewNode(kind);
    if (node == nullptr) return;
    node->kind = kind;
    node->heading = node->pitch = node->roll = 0;
    if (node->kind == drawnode::kShapeAttitude) {
        node->heading = static_cast<HeadingItem*>(item)->heading;
        // This relies on the order of the type codes: codes from kPitchItem on carry a pitch, and
        // codes from kAttitudeItem on carry a roll as well.
        if (code >= item_type::kPitchItem) node->pitch = static_cast<PitchItem*>(item)->pitch;
        if (code >= item_type::kAttitudeItem) node->roll = static_cast<AttitudeItem*>(item)->roll;
    }
    node->x = x;
    node->y = y;
    node->z = z;
    node->shape = shape;
    node->item = item;
    node->shift = static_cast<int16_t>(s);
    // The tree sorts by the depth of the item's near side: its centre depth less its radius.
    node->depthKey = wrap::Sub32(depth, radius);
    node->partSlice = partSlice;
    // The node gets its own copy of the item's state, starting partSlice bytes in and sized for
    // this shape, so drawing it never touches the live block.
    node->animData = g_ShapeInterpreter.SnapshotAnimData(item, partSlice, shape);
    tree->Insert(node);
}

// A composite's code is a list of part records and depth branches. A branch
// whose depths hold the item's depth selects the parts from its target on;
// the parts before it are skipped but still own their slice of the state.
void FrameRenderer::DrawCompositeItem(ShapeItem* item) {
    SettleOnce(item);
    Vector3 v{wrap::Sub32(item->x, eyeX), wrap::Sub32(item->y, eyeY), wrap::Sub32(item->z, eyeZ)};
    int32_t e = FixedMath::RotateScaled(eye, v);
    // The item's depth is computed the same way as in QueueShape, and the depth branches test it.
    int32_t d = ShiftBy(v.z, kWholeShift - e);

    int16_t own = item->shape;
    ShapeHeader* header = g_ShapeManager.GetShape(own);
    const uint8_t* c = header->At(header->MainEntry());
    const uint8_t* drawFrom = nullptr;
    int32_t offset = 0;
    // The list also ends where the shape's code does.
    while (header->InCode(c)) {
        uint8_t opcode = static_cast<uint8_t>(*c >> 1);
        const uint8_t* operand = c + 1;
        if (opcode == shapeop::kDrawBetween) {
            // A branch is 11 bytes: a target offset from the operand, then a low and a high depth,
            // with the low end included and the high end excluded. A later matching branch
            // replaces the target of an earlier one.
            if (Long(operand + 2) <= d && d < Long(operand + 6)) drawFrom = operand + SWord(operand);
            c = operand + 10;
            continue;
        }
        // The walk stops at the first record that is neither a branch nor a part, or at a part met
        // before any branch has matched.
        if (opcode != shapeop::kGroup || drawFrom == nullptr) break;
        int16_t part = SWord(operand);
        if (c >= drawFrom) {
            // item->shape holds the part while it is queued and is set back to the composite's own
            // number after the walk.
            item->shape = part;
            int32_t radius = item->TypeCode() == item_type::kTransientItem
                                 ? kTransientRadius
                                 : g_ShapeManager.GetShape(part)->Radius() * kRadiusScale;
            // The y offset is the upper half of a 32-bit field.
            QueueShape(item, part, wrap::Add32(item->x, Long(operand + 2)),
                       wrap::Add32(item->y, SWord(operand + 6)), wrap::Add32(item->z, Long(operand + 8)), radius,
                       offset);
        }
        // Skipped parts still count: with parts of sizes 20 and 30, the second part's slice starts
        // at byte 20.
        offset += g_ShapeInterpreter.AnimDataSize(part);
        // A part record is 14 bytes: the opcode, a shape word, a long x, the y word and a long z.
        c = operand + 13;
    }
    item->shape = own;
}

// --- The cockpit ----------------------------------------------------------------------------

void FrameRenderer::DrawOwnAircraft(ViewSelector* view, bool mask) {
    ShapeItem* own = view->GetOwnItem();
    if (own == nullptr || own->TypeCode() != item_type::kAircraft) return;
    auto* aircraft = static_cast<Aircraft*>(own);
    if (aircraft->itemType == nullptr) return;
    // The cockpit's angles are the sum of the view's angles and the aircraft's own.
    int32_t a = static_cast<int32_t>(view->heading) + aircraft->heading;
    int32_t b = static_cast<int32_t>(view->pitch) + aircraft->pitch;
    int32_t r = static_cast<int32_t>(view->roll) + aircraft->roll;
    PolygonRenderer& raster = g_PolygonRenderer;
    // A mask pass for the same three angles as the last table built is skipped, and that table is
    // kept.
    if (mask && raster.occlusionFilled && raster.occlusionKey[0] == a && raster.occlusionKey[1] == b &&
        raster.occlusionKey[2] == r)
        return;
    bool mode1 = view->viewMode == 1;
    int slot = mask ? (mode1 ? kMaskMode1 : kMaskMode0) : (mode1 ? kOverlayMode1 : kOverlayMode0);
    int16_t shape = static_cast<int16_t>(aircraft->itemType->cockpitShapes[slot]);

    if (aircraft->animData == nullptr) g_ShapeInterpreter.NewAnimData(aircraft, 0);
    uint32_t size = AnimBlockSize(aircraft->animData);
    // The request is cleared even when the block is too short for the heading to be written.
    if (compassRequest != 0) {
        if (kCompassWord + 2 <= size) {
            aircraft->animData[kCompassWord] = static_cast<uint8_t>(aircraft->heading);
            aircraft->animData[kCompassWord + 1] = static_cast<uint8_t>(aircraft->heading >> 8);
        }
        compassRequest = 0;
    }

    // The temporary carries the aircraft's own state block (the instruments
    // keep theirs there) and hands it back before it goes.
    auto* temporary = new AttitudeItem;
    temporary->x = view->x;
    temporary->y = view->y;
    temporary->z = view->z;
    temporary->heading = aircraft->heading;
    temporary->pitch = aircraft->pitch;
    temporary->roll = aircraft->roll;
    temporary->shape = shape;
    temporary->animData = aircraft->animData;

    // The tree holds only the cockpit node, which sits at the eye with depth key 0.
    tree->Reset();
    Vector3 v{0, 0, 0};
    int32_t e = FixedMath::RotateScaled(eye, v);
    DrawNode* node = tree->NewNode(drawnode::kShapeAttitude);
    node->kind = drawnode::kShapeAttitude;
    node->x = node->y = node->z = 0;
    node->shift = static_cast<int16_t>(e + 2);
    node->depthKey = 0;
    node->item = temporary;
    node->shape = shape;
    node->heading = aircraft->heading;
    node->pitch = aircraft->pitch;
    node->roll = aircraft->roll;
    node->partSlice = 0;
    // At least one byte is taken so the allocation is never of zero size. The instrument bits go
    // into this copy unless bit 4 of detailSetC is set.
    node->animData = NewAnimBlock(std::max<uint32_t>(size, 1));
    if (node->animData != nullptr) {
        if (size > 0) std::memcpy(node->animData, aircraft->animData, size);
        if ((g_Settings.detailSetC & kDetailNoInstruments) == 0 && kInstrumentByte < size)
            node->animData[kInstrumentByte] |= kInstrumentBits;
    }
    tree->Insert(node);
    // The overlay's textured panels meet the window's edges: they are cut
    // there exactly, so their textures stay true up to the edge.
    if (!mask) raster.SetExactClipping(true);
    Flush();
    if (!mask) raster.SetExactClipping(false);
    // The table is keyed by the three angles so an unchanged view skips the next mask pass.
    if (mask) raster.BuildOcclusionTable(a, b, r);
    tree->Reset();

    // The borrowed block is detached first, so deleting the temporary leaves the aircraft's state
    // alone.
    temporary->animData = nullptr;
    SectorGrid::DeleteItem(temporary);
}

// --- The sun --------------------------------------------------------------------------------

void FrameRenderer::DrawSun() {
    const CareerRecord& career = g_Career.live;
    // The sun's offset from the eye is updated from the career's daylight hours before it is used.
    g_FrameTimer.UpdateSun(career.DaylightStart(), career.DaylightEnd(), career.SunValue());
    int32_t base = g_LandscapeRenderer.cloudBase;
    int32_t sunY = wrap::Add32(eyeY, g_FrameTimer.sunY);
    // No sun is drawn when the eye or the sun is at or below the cloud base, or when the eye is
    // not above the ground.
    if (eyeY <= base || sunY <= base) return;
    if (eyeY <= g_LandscapeRenderer.GroundHeight(eyeX, eyeY, eyeZ)) return;
    if (sunItem != nullptr) SectorGrid::DeleteItem(sunItem);
    sunItem = new ShapeItem;
    sunItem->shape = kSunShape;
    sunItem->x = wrap::Add32(eyeX, g_FrameTimer.sunX);
    sunItem->y = sunY;
    sunItem->z = wrap::Add32(eyeZ, g_FrameTimer.sunZ);
    g_ShapeInterpreter.NewAnimData(sunItem, 0);
    // The sun is far beyond the haze end, so the limit is lifted while it is queued; RenderFrame
    // deletes the item after the Flush.
    FarHaze far(true);
    DrawSingleItem(sunItem);
}

// --- The time-of-day palette -----------------------------------------------------------------

void FrameRenderer::TimeOfDayPalette(uint32_t time) {
    // The tick count is in hundredths of a second; the palette is looked at again at most once per
    // minute.
    int32_t seconds = static_cast<int32_t>(time / 100);
    int32_t minutes = seconds / 60;
    uint8_t above = eyeY > g_LandscapeRenderer.cloudBase ? 1 : 0;
    // Crossing the cloud base forces a rebuild, because the haze is added only below the cloud.
    if (above != aboveCloud) {
        aboveCloud = above;
        paletteMinute = kRebuild;
        paletteStep = -1;
    }
    if (paletteMinute == minutes) return;

    bool changed = false;
    if (paletteMinute == kFixedNext || paletteMinute == kFixedHeld) {
        paletteStep = 0;
        palettePhase = 0;
        night = 0;
        changed = true;
    } else {
        const CareerRecord& career = g_Career.live;
        int32_t sunrise = career.DaylightStart(), sunset = career.DaylightEnd();
        g_FrameTimer.UpdateSun(sunrise, sunset, career.SunValue());
        night = 1;
        // One twilight window: the phase left, and the step towards the next.
        auto window = [&](int32_t d, int32_t before, int32_t after) {
            // Before the event the phase is before, after it the phase is after. Example: d = -900
            // gives step 16 - 8 = 8; d = -1 gives step 16, which BuildPalette turns into the after
            // phase at step 0, the same as d = 0.
            palettePhase = d < 0 ? before : after;
            int32_t step = (d < 0 ? kSteps : 0) + d * kSteps / kTwilight;
            if (step != paletteStep) {
                paletteStep = step;
                changed = true;
            }
            return step;
        };
        int32_t d = seconds - sunrise;
        if (d >= -kTwilight && d <= kTwilight) {
            int32_t step = window(d, 2, 3);
            // After sunrise, the night colour goes once past step 8.
            if (palettePhase == 3 && step > 8) night = 0;
        } else {
            night = 0;
            d = seconds - sunset;
            if (d >= -kTwilight && d <= kTwilight) {
                int32_t step = window(d, 0, 1);
                // After sunset, the night colour comes back once past step 7.
                if (palettePhase == 1 && step > 7) night = 1;
            }
        }
        // A forced rebuild that no twilight step has changed starts from phase 0 in full day and
        // phase 2 otherwise, at step 0.
        if (!changed && paletteMinute == kRebuild) {
            changed = true;
            paletteStep = 0;
            bool day = sunrise + kTwilight < seconds && seconds < sunset - kTwilight;
            palettePhase = day ? 0 : 2;
            night = day ? 0 : 1;
        }
        paletteMinute = minutes;
    }
    // A held fixed palette, or a minute with no change, leaves the palette as it is.
    if (!changed || paletteMinute == kFixedHeld) return;

    uint8_t colours[kPaletteBytes];
    if (!BuildPalette(colours)) return;
    window->StorePalette(colours, kPaletteBytes);
    if (window->paletteChangedSlot != nullptr) *window->paletteChangedSlot = 1;
    if (paletteMinute == kFixedNext) paletteMinute = kFixedHeld;
}

// The palette's colours: the blend of two palettes of image map 247,
// colour 255, the flash and the weather's haze.
bool FrameRenderer::BuildPalette(uint8_t* out) {
    if (paletteImageMap == nullptr) paletteImageMap = g_ImageMapCache.GetImageMap(kPaletteImageMap, 0);
    if (paletteImageMap == nullptr) return false;
    const int32_t width = ImageMapWidth(paletteImageMap[0]), height = ImageMapHeight(paletteImageMap[0]);
    // The map must hold 4 × 768 = 3072 bytes, or the data file is refused.
    if (width * height < kPhases * kPaletteBytes)
        RefuseDataFile(kWhere, kLinePaletteMap, static_cast<uint16_t>(kFirstImageMapFile + kPaletteImageMap),
                       Formatted("its pixels (%d x %d) are fewer than the %d bytes of its %d palettes", width, height,
                                 kPhases * kPaletteBytes, kPhases));
    // Step 16 is the next phase's step 0.
    if (paletteStep == kSteps) {
        paletteStep = 0;
        palettePhase = (palettePhase + 1) % kPhases;
    }
    const uint8_t* from = paletteImageMap + 1 + palettePhase * kPaletteBytes;
    const uint8_t* to = paletteImageMap + 1 + (palettePhase + 1) % kPhases * kPaletteBytes;
    // Colours 0 to 254 are mixed linearly: at step 4, each channel is (from × 12 + to × 4) / 16.
    for (int c = 0; c < kColours - 1; ++c)
        for (int k = 0; k < kChannels; ++k)
            out[c * kChannels + k] = static_cast<uint8_t>(
                (Channel(from, c, k) * (kSteps - paletteStep) + Channel(to, c, k) * paletteStep) / kSteps);
    // Colour 255 takes the night colour at night unless the alternate comms settings are in use;
    // otherwise it is black.
    bool nightColour = night != 0 && g_CommsObject.alternateSettings == 0;
    for (int k = 0; k < kChannels; ++k)
        out[(kColours - 1) * kChannels + k] = nightColour ? static_cast<uint8_t>(Channel(from, kNightColour, k)) : 0;

    // The flash colours move a sixteenth of the way towards the night colour. A rebuild is then
    // forced and the bit cleared, so the next build drops the flash.
    if ((flags & kFlashBit) != 0) {
        for (int c = kFlashFirst; c <= kFlashLast; ++c)
            for (int k = 0; k < kChannels; ++k) {
                uint8_t& v = out[c * kChannels + k];
                v = static_cast<uint8_t>((15 * v + Channel(from, kNightColour, k)) / 16);
            }
        paletteMinute = kRebuild;
        paletteStep = -1;
        flags &= static_cast<uint8_t>(~kFlashBit);
    }

    // Haze applies below the cloud in weather from sky code 2 up. The haze colour is copied first
    // because the loop may overwrite its own entry; colours 224 to 240 take fifteen sixteenths of
    // the haze, the rest a quarter.
    if (g_Career.live.SkyCode() >= kHazyWeather && aboveCloud == 0) {
        uint8_t haze[kChannels];
        std::memcpy(haze, out + kHazeColour * kChannels, kChannels);
        for (int c = kHazeFirst; c < kColours; ++c)
            for (int k = 0; k < kChannels; ++k) {
                uint8_t& v = out[c * kChannels + k];
                v = c >= kDenseHazeFirst && c <= kDenseHazeLast ? static_cast<uint8_t>((v + 15 * haze[k]) / 16)
                                                                : static_cast<uint8_t>((v + 3 * haze[k]) / 4);
            }
    }
    return true;
}
