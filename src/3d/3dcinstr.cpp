// The cockpit instruments drawn from shape code: the dials, the compass
// card and the inclinometer, which read and write the player's block.
#include <algorithm>

#include "3d/3dclocal.h"
#include "3d/drawtree.h"
#include "3d/items.h"
#include "3d/viewsel.h"
#include "3d/polyren.h"
#include "H/angles.h"
#include "H/settings.h"
#include "general/maths.h"
#include "graphics/wrapper.h"

using namespace shaperun;
using namespace shapeop;

namespace {

using angles::kHalfTurn;
constexpr int32_t kForwardLimit = 14564;
constexpr uint16_t kCompassOption = 0x0004;
constexpr int32_t kSwingStart = 39;
constexpr int32_t kSwingFactor = 5;
constexpr int32_t kSwingScale = 64;
constexpr int32_t kCompassStep = 512;
constexpr int32_t kInclineStep = 341;
constexpr int32_t kInclineCells = 7;
constexpr int32_t kFeetScale = 10, kFeetDivisor = 305;
constexpr int32_t kMphScale = 100, kMphDivisor = 447;
// The instruments' words in the player's block.
constexpr uint32_t kDialWord = 96;
constexpr uint32_t kSpeedWord = 98;
constexpr uint32_t kSwingSource = 102;
constexpr uint32_t kDialWord3 = 106;
constexpr uint32_t kInclineWord = 110;

int32_t Trig(int32_t k, int16_t f) { return wrap::Sar32(wrap::Add32(wrap::Mul32(k, f), 0x4000), 15); }

}  // namespace

// The instruments read and write the player's block, which lasts from
// frame to frame; an item with a shorter block has no instruments.
StateView ShapeInterpreter::InstrumentState() const {
    StateView state = ItemState(node->item);
    if (state.n < anim::kPlayerSize) return {};
    return state;
}

// Dials are seen only while the view looks roughly along the nose.
bool ShapeInterpreter::LookingForwards() const {
    const Aircraft* own = g_ViewSelector.GetOwnItem();
    if (own == nullptr) return false;
    int32_t sum = wrap::S16(own->heading + g_ViewSelector.heading);
    return sum > -kForwardLimit && sum < kForwardLimit;
}

void ShapeInterpreter::DoDial(const uint8_t*& c) {
    const uint8_t* op = c;
    c += kShapeOpcodes[kDial].length;
    StateView a = InstrumentState();
    if (a.p == nullptr || !LookingForwards()) return;
    int32_t value = 0;
    switch (op[30]) {
        case 0: value = a.I16(kDialWord); break;
        case 1: value = static_cast<int32_t>(int64_t{node->item->y} * kFeetScale / kFeetDivisor); break;
        case 2: value = a.I16(kSpeedWord) * kMphScale / kMphDivisor; break;
        default: value = a.I16(kDialWord3); break;
    }
    value = std::min<int32_t>(value, SWord(op + 20));
    uint16_t angle = wrap::U16(wrap::Add32(wrap::Mul32(value, SWord(op + 24)), SWord(op + 8)) - kHalfTurn);
    SinCosPair sc = Maths::SinCos(angle);
    int32_t cx = SWord(op), cy = -int32_t{SWord(op + 2)}, cz = SWord(op + 4);
    int32_t length = SWord(op + 6), tail = SWord(op + 26);
    int32_t reach = tail == length ? 0 : length + tail;
    unsigned s = coordShift;
    MakePoint(0, wrap::Shl32(cx - Trig(reach, sc.sin), s), wrap::Shl32(cy - Trig(reach, sc.cos), s), wrap::Shl32(cz, s));
    MakePoint(1, wrap::Shl32(cx - Trig(length, sc.sin), s), wrap::Shl32(cy - Trig(length, sc.cos), s),
              wrap::Shl32(cz, s));
    const ShapePoint& p0 = points[0];
    const ShapePoint& p1 = points[1];
    if (ShiftBy(p0.z, kFixedShift - p0.exponent) <= 0 || ShiftBy(p1.z, kFixedShift - p1.exponent) <= 0) return;
    window->DrawLinePrecise(p0.screenX, p0.screenY, p1.screenX, p1.screenY);
}

// The card turns a tenth of the way to the heading each drawing; with the
// swing option a hard turn first overshoots by the swing word.
void ShapeInterpreter::DoCompass(const uint8_t*& c) {
    const uint8_t* op = c;
    c += kShapeOpcodes[kCompass].length;
    StateView a = InstrumentState();
    if (a.p == nullptr) return;
    uint16_t shown = a.U16(anim::kCompassHeading);
    uint16_t target = node->heading;
    int32_t e = wrap::S16(target - shown) * 9 / 10;
    int32_t source = a.I16(kSwingSource);
    int32_t swing = a.I16(anim::kWord108);
    if (source > kSwingStart && swing == 0 && (g_Settings.optionSetB & kCompassOption) != 0)
        swing = (source - kSwingStart) * (e > 0 ? kSwingFactor : -kSwingFactor);
    else swing = 0;
    uint16_t next;
    if (swing == 0) {
        next = wrap::U16(target - e);
    } else {
        next = wrap::U16(shown + swing * kSwingScale);
        swing += swing > 0 ? -1 : 1;
    }
    int32_t w = SWord(op + 10), h = SWord(op + 12);
    int32_t ua = wrap::S16(next) / kCompassStep + w / 2;
    int32_t ub = ua + w / 4;
    g_PolygonRenderer.BeginTextured(static_cast<int16_t>(wrap::Abs32(SWord(op + 8))));
    const int32_t u[4] = {ua, ub, ub, ua};
    const int32_t v[4] = {0, 0, h, h};
    for (int k = 0; k < 4; ++k)
        g_PolygonRenderer.AddTexturedVertex(points[Word(op + 2 * k)], wrap::S16(u[k]), wrap::S16(v[k]));
    g_PolygonRenderer.DrawPolygon();
    a.Set16(anim::kCompassHeading, next);
    a.Set16(anim::kWord108, wrap::U16(swing));
}

// Cell a of a diagonal row of eight, mirrored for a tilt the other way.
void ShapeInterpreter::DoInclinometer(const uint8_t*& c) {
    const uint8_t* op = c;
    c += kShapeOpcodes[kInclinometer].length;
    StateView state = InstrumentState();
    if (state.p == nullptr) return;
    int32_t a = std::clamp<int32_t>(state.I16(kInclineWord) / kInclineStep, -kInclineCells, kInclineCells);
    int32_t w = SWord(op + 10), h = SWord(op + 12);
    int32_t b = a > 0 ? a : -a;
    int32_t left = a > 0 ? b : b + 1, right = a > 0 ? b + 1 : b;
    const int32_t u[4] = {left, right, right, left};
    const int32_t v[4] = {b, b, b + 1, b + 1};
    g_PolygonRenderer.BeginTextured(static_cast<int16_t>(wrap::Abs32(SWord(op + 8))));
    for (int k = 0; k < 4; ++k)
        g_PolygonRenderer.AddTexturedVertex(points[Word(op + 2 * k)], wrap::S16(wrap::Mul32(w, u[k])),
                                            wrap::S16(wrap::Mul32(h, v[k])));
    g_PolygonRenderer.DrawPolygon();
}
