// What the shape types set going when one of their shapes is drawn (their
// variables, the debris, bursts, puffs and sounds they spawn, the turn of
// a turret or a wind sock), and the effects drawn from shape code: the
// textured squares and beams and the smoke trails.
#include <algorithm>

#include "3d/3dclocal.h"
#include "3d/3dcode.h"
#include "3d/drawtree.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "3d/polyren.h"
#include "H/angles.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "hardware/miles.h"

using namespace shaperun;
using namespace shapeop;

// --- The shape types' variables --------------------------------------------------------------

namespace {

constexpr int16_t kSpinnerShape = 128;
constexpr int16_t kTurretFreeA = 120;
constexpr int16_t kTurretFreeB = 124;
constexpr int16_t kCycleShape = 125;
constexpr int16_t kEmptyShape = 191;
constexpr int16_t kDebrisShape = 112;
constexpr int32_t kNearDepth = 30000;
constexpr int32_t kDropExponent = 4;
constexpr int32_t kDeflectionStep = 5461;  // a twelfth of a turn
constexpr int32_t kDeflectionCentre = 6;
constexpr int32_t kElevationStep = 2730;
constexpr int32_t kTopStep = 5;
constexpr int32_t kWindScale = 100;
constexpr int32_t kWindDivisor = 1340;
constexpr uint16_t kDebrisChance = 65000;
constexpr uint16_t kBurstChance = 62000;
constexpr int16_t kFallLimit = -300;
constexpr int32_t kRestMargin = 500;
constexpr int32_t kFallDestroyed = 450;
constexpr int32_t kFallIntact = 150;
constexpr int32_t kSoundVolume = 128;
constexpr int32_t kQuietVolume = 96;
constexpr int32_t kSoundLoops = 8;
constexpr int32_t kBurstsSample = 29767;
constexpr int32_t kTrackedSample = 29769;
constexpr int32_t kLorrySample = 29771;
constexpr int32_t kBurningSample = 29764;
constexpr int32_t kSmokingSample = 29770;
// Shape variables are indexed by these numbers; each setup below writes only the ones its type
// uses, and shape code reads them when the node is drawn.
constexpr uint8_t kVar7 = 7, kVar8 = 8, kVar9 = 9, kVar10 = 10, kVar11 = 11, kVar12 = 12, kVar13 = 13,
                  kVar14 = 14, kVar21 = 21, kVar22 = 22, kVar23 = 23;

// A counter that steps 0, 1, ... last and back to 0.
uint8_t Cycle(uint32_t value, uint32_t last) { return static_cast<uint8_t>(value >= last ? 0 : value + 1); }

// Maps a signed 16-bit control deflection to a step from 0 to 12, centred on 6. For example, 10922
// / 5461 = 2, plus 6, gives 8; -32768 truncates to -6, giving 0; 32767 gives 12.
int32_t Deflection(const StateView& v, int at) { return v.I16(static_cast<uint32_t>(at)) / kDeflectionStep + kDeflectionCentre; }

}  // namespace

// Only a heading is applied, on top of the node's current matrix. The matrix pointer is left on
// the member `turned`, so every point transformed afterwards for this node is turned by that
// heading.
void ShapeInterpreter::TurnBy(uint16_t heading) {
    turned = FixedMath::ObjectMatrix(heading, 0, 0);
    FixedMath::MatrixMultiply(turned, *matrix);
    matrix = &turned;
}

// The snapshot view is only read, while counters are stepped and written back through the live
// view. While paused, counters hold and nothing is spawned or played, but the shape's variables
// are still set so the frame draws as before.
void ShapeInterpreter::SetUpType(uint16_t type, ShapeItem* item, const StateView& snapshot, const StateView& live) {
    const bool paused = g_FrameTimer.pauseFlag != 0;
    switch (type) {
        // Type 4 copies snapshot byte 1 straight into variable 8, with no counter stepping.
        case 4: variables[kVar8] = snapshot.U8(1); break;
        case 1:
        case 5: SetUpAircraft(type, item, live, paused); break;
        case 7:
            if (paused || item == nullptr) break;
            // The runners shape spawns runners whenever the 16-bit field at byte 1 is zero. Other
            // type-7 shapes spawn debris only on a random draw above kDebrisChance, and only when
            // the node is nearer than kNearDepth.
            if (node->shape == kRunnersShape) {
                if (snapshot.U16(1) == 0) g_TransientManager.SpawnRunners(item, g_FrameRenderer.grid, 0, 0, 255);
            } else if (g_Maths.Random() > kDebrisChance && snapshot.U16(1) == 0 && node->depthKey < kNearDepth) {
                g_TransientManager.SpawnDebris(item, g_FrameRenderer.grid, kDebrisShape);
            }
            break;
        case 8:
            if (!paused && item != nullptr) SetUpFalling(item, live);
            break;
        case 9: {
            TurnBy(g_Career.live.WindHeading());
            // The scaled speed is clamped to 0..kTopStep. For example, a speed of 40 gives 4000 /
            // 1340 = 2, and any speed of 67 or more gives 5.
            int32_t strength = int32_t{g_Career.live.WindSpeed()} * kWindScale / kWindDivisor;
            variables[kVar22] = static_cast<uint8_t>(std::clamp<int32_t>(strength, 0, kTopStep));
            break;
        }
        case 10:
            // These two turret shapes are neither turned nor given an elevation step.
            if (node->shape == kTurretFreeA || node->shape == kTurretFreeB) break;
            TurnBy(snapshot.U16(1));
            // For example, an elevation of 8190 gives 8190 / 2730 = 3; values of 16380 and above
            // stop at kTopStep (5).
            variables[kVar22] = static_cast<uint8_t>(std::min<int32_t>(snapshot.U16(3) / kElevationStep, kTopStep));
            break;
        case 11:
            if (paused || item == nullptr) break;
            // The looped sample is requested on every unpaused setup of the shape, whether or not
            // bursts were spawned this time.
            if (g_Maths.Random() > kBurstChance) g_TransientManager.SpawnDelayedBursts(item, g_FrameRenderer.grid);
            g_SoundManager.PlayLoopedSample(kBurstsSample, item, kSoundVolume, kSoundLoops);
            break;
        case 12:
            // The counter in the 16-bit field at byte 1 runs 0, 1, 2, 3, 0. A stored value above 3
            // restarts it at 0.
            if (!paused) live.Set16(1, Cycle(live.U16(1), 3));
            variables[kVar8] = static_cast<uint8_t>(live.U16(1));
            break;
        case 13:
        case 14: SetUpVehicle(type, item, snapshot, paused); break;
        case 15:
            if (!paused && item != nullptr) SetUpBurning(item, live);
            break;
        case 16:
            if (paused) break;
            if (node->shape == kCycleShape) {
                live.Set8(1, Cycle(live.U8(1), 3));
                variables[kVar8] = live.U8(1);
            } else {
                // Variable 23 steps from whatever value it already holds through 0, 1, 2, and is
                // forced to 3 once the item is destroyed.
                variables[kVar23] = snapshot.Damage() == anim::kDestroyedState ? 3 : Cycle(variables[kVar23], 2);
                variables[kVar8] = variables[kVar23];
            }
            break;
        case 17: TurnBy(snapshot.U16(1)); break;
        default: break;  // 0, 2, 3, 6 and above 17: variable 0 only
    }
}

// Types 1 and 5 read the item's own block, so the counters they step last.
void ShapeInterpreter::SetUpAircraft(uint16_t type, ShapeItem* item, const StateView& live, bool paused) {
    // The spinner shape only steps its animation counter through 0..3; it copies no part bytes and
    // grows no trail.
    if (node->shape == kSpinnerShape) {
        if (!paused) live.Set8(anim::kAnimCounter, Cycle(live.U8(anim::kAnimCounter), 3));
        variables[kVar8] = live.U8(anim::kAnimCounter);
    } else {
        // Variables 1 to 6 are copied from six consecutive part bytes of the item's block.
        for (int k = 0; k < 6; ++k) variables[1 + k] = live.U8(static_cast<uint32_t>(anim::kPartBytes + k));
        variables[kVar7] = static_cast<uint8_t>(ticks10 % 5);
        variables[kVar10] = live.U8(anim::kPartFields);
        variables[kVar11] = live.U8(anim::kPartFields + 1);
        variables[kVar12] = static_cast<uint8_t>(Deflection(live, anim::kElevatorLeft));
        // Variable 21 mirrors variable 12 about the centre, so a left elevator step of 8 gives 4.
        variables[kVar21] = static_cast<uint8_t>(12 - variables[kVar12]);
        variables[kVar13] = static_cast<uint8_t>(Deflection(live, anim::kElevatorRight));
        variables[kVar14] = static_cast<uint8_t>(Deflection(live, anim::kRudder));
        int32_t slot = live.U8(anim::kTrailSlot);
        // Slot 0, and any slot from kTrailSlots up, means the aircraft leaves no trail.
        if (!paused && item != nullptr && slot >= 1 && slot < kTrailSlots) GrowTrail(slot, item->x, item->y, item->z);
    }
    if (type != 5) return;
    // When the enable bit is set, the blink byte toggles between 0 and 1 on each unpaused setup.
    // Otherwise it is held at 1, so the lights stay lit.
    if ((live.U8(anim::kBlinkEnable) & 1) != 0) live.Set8(anim::kBlink, live.U8(anim::kBlink) == 0 ? 1 : 0);
    else live.Set8(anim::kBlink, 1);
    variables[kVar9] = live.U8(anim::kBlink);
    // Back-face culling is switched off here for the cockpit view and is not switched back on in
    // this method.
    if (g_ViewSelector.IsCockpitView()) g_PolygonRenderer.SetBackFaceCulling(false);
}

// A falling load: it swings while destroyed, drops a bomb near by, sinks
// to its resting altitude and there bursts.
void ShapeInterpreter::SetUpFalling(ShapeItem* item, const StateView& live) {
    const bool destroyed = live.Damage() == anim::kDestroyedState;
    // The 16-bit field at byte 6 works both as the drop delay and as the swing count. It falls by
    // one here for each setup while it is above kFallLimit (-300), and the swing counter at byte 8
    // runs 0..7.
    if (destroyed && live.I16(6) > kFallLimit) {
        live.Set8(8, Cycle(live.U8(8), 7));
        variables[kVar8] = live.U8(8);
        // Bit 0 of byte 1 marks the load as released; once it is set, no more drops are spawned.
        live.Set16(6, wrap::U16(live.I16(6) - 1));
        live.Set8(1, live.U8(1) | 1);
    }
    // A released load whose delay is still positive loses a second count in the same setup. For
    // example, a delay of 10 on a destroyed load reads 8 after one setup.
    if ((live.U8(1) & 1) == 0) {
        if (node->depthKey < kNearDepth && node->shift < kDropExponent) g_TransientManager.SpawnDrop(item, g_FrameRenderer.grid);
    } else if (live.I16(6) > 0) {
        live.Set16(6, wrap::U16(live.I16(6) - 1));
    } else if (int64_t{item->y} > int64_t{live.I32(2)} + kRestMargin) {
        item->y = wrap::Sub32(item->y, destroyed ? kFallDestroyed : kFallIntact);
    } else if (destroyed) {
        // Once the destroyed load has come to rest, it bursts and its item is given the empty
        // shape in place of its own.
        g_TransientManager.SpawnExplosion(item, g_FrameRenderer.grid, item->shape);
        item->shape = kEmptyShape;
    }
}

void ShapeInterpreter::SetUpVehicle(uint16_t type, ShapeItem* item, const StateView& snapshot, bool paused) {
    // Damaged items, composites and paused frames set no variables here; variable 22 keeps
    // whatever value it held before.
    if (snapshot.Damage() != 0 || paused || item == nullptr) return;
    if (g_ShapeManager.GetShape(item->shape)->ShapeClass() == kShapeComposite) return;
    if (type == 13)
        variables[kVar22] = static_cast<uint8_t>(std::min<int32_t>(snapshot.U16(3) / kElevationStep, kTopStep));
    if (item->TypeCode() != item_type::kGroundItem) return;
    g_SoundManager.PlayLoopedSample(type == 13 ? kTrackedSample : kLorrySample, item, kSoundVolume, kSoundLoops);
    // The puff argument is 1 for nodes farther than kNearDepth and 0 for nearer ones.
    g_TransientManager.SpawnTrailPuff(item, g_FrameRenderer.grid, node->depthKey > kNearDepth ? 1 : 0);
}

void ShapeInterpreter::SetUpBurning(ShapeItem* item, const StateView& live) {
    if (live.Damage() == anim::kDestroyedState) {
        live.Set8(2, Cycle(live.U8(2), 3));
        variables[kVar8] = live.U8(2);
        g_SoundManager.PlayLoopedSample(kBurningSample, item, kQuietVolume, kSoundLoops);
        return;
    }
    int32_t x, y, z;
    // With the attachment filter, the position is that of the item's first attachment point, or
    // the item's own position where none is found, because LauncherWorldPos starts from the item's
    // position.
    LauncherWorldPos(item, launcher::kAttachment, 0, x, y, z);
    g_TransientManager.SpawnRisingPuff(item, g_FrameRenderer.grid, x, y, z);
    g_SoundManager.PlayLoopedSample(kSmokingSample, item, kSoundVolume, kSoundLoops);
}

// --- Textured solids and smoke trails --------------------------------------------------------

namespace {

constexpr int32_t kMaxTranslucency = 2;
using angles::kQuarterTurn;
constexpr int32_t kTrailSkipped = 3;
constexpr int32_t kTrailHalfWidth = 8;
constexpr int32_t kTrailPuffHalf = 3;
constexpr int32_t kTrailPoint = 1;

}  // namespace

// Translucent squares and beams fill by the settings' exponent, kept to the
// three fill modes 1, 2 and 4.
void ShapeInterpreter::TranslucentFill() {
    // The shading level is clamped to 0..2 before shifting. For example, level 1 gives fill mode
    // 2, and level 7 gives mode 4.
    int16_t mode = static_cast<int16_t>(1 << std::clamp<int32_t>(g_Settings.shadingLevel, 0, kMaxTranslucency));
    window->SwapFillMode(&mode);
}

void ShapeInterpreter::SolidFill() {
    int16_t mode = 1;
    window->SwapFillMode(&mode);
}

// Corners in drawing order: u runs ulow to uhigh - 1 from the first corner
// to the second, v vlow to vhigh - 1 from the second to the third.
void ShapeInterpreter::AddWindow(const ShapePoint* corners, const TextureWindow& t) {
    // Variable 8 selects a frame in a vertical strip. For example, with vlow 0, vhigh 16, step 16
    // and variable 8 at 2, v runs from 32 to 47.
    int32_t shift = wrap::Mul32(t.step, variables[kVar8]);
    int16_t u0 = wrap::S16(t.ulow), u1 = wrap::S16(t.uhigh - 1);
    int16_t v0 = wrap::S16(wrap::Add32(t.vlow, shift)), v1 = wrap::S16(wrap::Add32(t.vhigh - 1, shift));
    g_PolygonRenderer.AddTexturedVertex(corners[0], u0, v0);
    g_PolygonRenderer.AddTexturedVertex(corners[1], u1, v0);
    g_PolygonRenderer.AddTexturedVertex(corners[2], u1, v1);
    g_PolygonRenderer.AddTexturedVertex(corners[3], u0, v1);
}

void ShapeInterpreter::DrawSquare(const ShapePoint& p, int32_t half, int16_t map, const TextureWindow& t, bool outer) {
    if (g_ImageMapCache.GetImageMap(wrap::Abs32(map), 0) == nullptr) return;
    // The half size in shape units is raised by the coordinate shift, then brought to the point's
    // block exponent, so the square scales with the point's depth.
    int32_t h = ShiftBy(wrap::Shl32(half, coordShift), p.exponent - kFixedShift);
    const int32_t dx[4] = {h, wrap::Neg32(h), wrap::Neg32(h), h};
    const int32_t dy[4] = {wrap::Neg32(h), wrap::Neg32(h), h, h};
    ShapePoint corners[4];
    for (int k = 0; k < 4; ++k) {
        corners[k] = p;
        corners[k].x = wrap::Add32(p.x, dx[k]);
        corners[k].y = wrap::Add32(p.y, dy[k]);
        g_FixedMath.Project(corners[k].x, corners[k].y, corners[k].z, corners[k].screenX, corners[k].screenY);
    }
    // An inner square on the sun shape is drawn solid; every other square is translucent.
    if (outer || node->shape != FrameRenderer::kSunShape) TranslucentFill();
    if (outer) window->SetSmokeMode(0);
    g_PolygonRenderer.BeginTextured(map);
    AddWindow(corners, t);
    g_PolygonRenderer.DrawPolygon();
    if (outer) window->SetSmokeMode(0);
    SolidFill();
}

void ShapeInterpreter::DrawBeam(const ShapePoint& a, const ShapePoint& b, int32_t half, int16_t map,
                                const TextureWindow& t) {
    // Culling is turned off so the beam shows whichever way its corners wind, and the previous
    // setting is restored on every path.
    bool culling = g_PolygonRenderer.SetBackFaceCulling(false);
    if (g_ImageMapCache.GetImageMap(wrap::Abs32(map), 0) != nullptr && a.z >= 0 && b.z >= 0) {
        // This is the screen angle from a to b turned back by a quarter turn, which gives the
        // beam's sideways direction.
        uint16_t angle = wrap::U16(Maths::ArcTanFine(wrap::Sub32(b.screenX, a.screenX),
                                                     wrap::Sub32(a.screenY, b.screenY)) - kQuarterTurn);
        SinCosPair sc = Maths::SinCos(angle);
        // The quotient by 65536 scales the half width by the sine and cosine before the shift, so
        // the four corners stand half a width either side of each end.
        int32_t dx = ShiftBy(wrap::Shl32(wrap::Mul32(half, sc.sin) / 65536, coordShift), a.exponent - kFixedShift);
        int32_t dy = ShiftBy(wrap::Shl32(wrap::Mul32(half, sc.cos) / 65536, coordShift), a.exponent - kFixedShift);
        ShapePoint corners[4] = {a, a, b, b};
        const int32_t sign[4] = {1, -1, -1, 1};
        for (int k = 0; k < 4; ++k) {
            corners[k].x = wrap::Add32(corners[k].x, sign[k] > 0 ? dx : wrap::Neg32(dx));
            corners[k].y = wrap::Add32(corners[k].y, sign[k] > 0 ? dy : wrap::Neg32(dy));
            g_FixedMath.Project(corners[k].x, corners[k].y, corners[k].z, corners[k].screenX, corners[k].screenY);
        }
        if (node->shape != FrameRenderer::kSunShape) TranslucentFill();
        g_PolygonRenderer.BeginTextured(map);
        AddWindow(corners, t);
        g_PolygonRenderer.DrawPolygon();
        SolidFill();
    }
    g_PolygonRenderer.SetBackFaceCulling(culling);
}

void ShapeInterpreter::DoISphere(const uint8_t*& c) {
    // Only the operand fields the draw needs are read. The cursor then moves by the opcode table's
    // length, so the next instruction's position does not depend on which fields were read.
    DrawSquare(points[Word(c)], Long(c + 2), SWord(c + 6),
               TextureWindow{SWord(c + 8), SWord(c + 10), SWord(c + 12), SWord(c + 14), SWord(c + 18)}, false);
    c += kShapeOpcodes[kISphere].length;
}

void ShapeInterpreter::DoOSphere(const uint8_t*& c) {
    DrawSquare(points[Word(c)], Long(c + 2), SWord(c + 6),
               TextureWindow{SWord(c + 8), SWord(c + 10), SWord(c + 12), SWord(c + 14), SWord(c + 18)}, true);
    c += kShapeOpcodes[kOSphere].length;
}

void ShapeInterpreter::DoICylinder(const uint8_t*& c) {
    DrawBeam(points[c[0]], points[c[1]], Word(c + 2), SWord(c + 4),
             TextureWindow{Word(c + 6), Word(c + 8), Word(c + 10), Word(c + 12), Word(c + 16)});
    c += kShapeOpcodes[kICylinder].length;
}

// A world position relative to the eye, turned by the eye matrix, at the
// node's block exponent.
void ShapeInterpreter::MakeEyePoint(int32_t index, Vector3 v) {
    // All three coordinates share one exponent after rotation, and the result is stored in the
    // point's exponent field, which the draws use to scale sizes.
    int32_t e = ShareExponent(v, FixedMath::RotateScaled(eyeMatrix, v));
    ShapePoint& p = points[index];
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
    p.exponent = static_cast<uint16_t>(e);
    g_FixedMath.Project(p.x, p.y, p.z, p.screenX, p.screenY);
}

// The trail behind the drawn aircraft: beams from point P back through the
// points of its trail (the three newest are hidden by the aircraft), with a
// puff at each.
void ShapeInterpreter::DoSmokeTrail(const uint8_t*& c) {
    uint16_t start = Word(c);
    int16_t map = SWord(c + 2);
    int32_t w = Word(c + 4), h = Word(c + 6);
    // The cursor moves past the operands before any early return, so the shape walk continues
    // correctly even when the aircraft leaves no trail.
    c += kShapeOpcodes[kSmokeTrail].length;
    // A negative part slice is taken as 0, which reads the aircraft block from the start of the
    // item's state.
    StateView state = ItemState(node->item).Slice(static_cast<uint32_t>(std::max(node->partSlice, 0)),
                                                  anim::kAircraftSize);
    int32_t slot = state.U8(anim::kTrailSlot);
    if (slot < 1 || slot >= kTrailSlots) return;
    int32_t k = 0;
    for (const TrailPoint* q = trails[slot]; q != nullptr; q = q->next, ++k) {
        // The three newest trail points are skipped, since the aircraft hides them; the first beam
        // starts from the fourth.
        if (k < kTrailSkipped) continue;
        MakeEyePoint(kTrailPoint, Vector3{wrap::Sub32(q->x, eyePosition.x), wrap::Sub32(q->y, eyePosition.y),
                                          wrap::Sub32(q->z, eyePosition.z)});
        // The beam uses texture rows 0 to h-1, and the puff uses rows h to 2h-1. Both take step h,
        // so variable 8 shifts them together.
        DrawBeam(points[start], points[kTrailPoint], kTrailHalfWidth, map, TextureWindow{0, 0, w, h, h});
        DrawSquare(points[kTrailPoint], kTrailPuffHalf, map, TextureWindow{0, h, w, 2 * h, h}, false);
        // Point `start` is overwritten with each trail point, so the beams chain from point to
        // point. The shape's own point is left moved for any later instruction.
        points[start] = points[kTrailPoint];
    }
}
