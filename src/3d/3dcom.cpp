// The shape interpreter: its handler table, the byte-code loop and the
// opcodes that make points, polygons, lines and dots, choose colours and
// branch. Per-item state (3dcitem), composites and launchers (3dccomp),
// the shape types' effects (3dceffct) and the instruments (3dcinstr) have
// files of their own around 3dclocal.h.
//
// Shape code reaches here only through the shape manager's loader, which
// has checked every point and variable index, every count and every jump;
// the handlers trust it. What the loader cannot know (how deep subroutines
// nest at run time, how long a run takes, which rows an image map has) is
// checked here.
#include "3d/3dcom.h"

#include <algorithm>
#include <cstring>

#include "3d/3dclocal.h"
#include "3d/3dcode.h"
#include "3d/drawtree.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/polyren.h"
#include "H/shapeops.h"
#include "H/shots.h"
#include "H/wrap.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"

ShapeInterpreter g_ShapeInterpreter;

using namespace shaperun;
using namespace shapeop;

namespace {

// Our own lines: shape code that would recurse or run for ever, an opcode
// without a handler (the loader lets none through), code that runs off the
// shape (past its last instruction, or by a jump out of it), and a case
// table of no entries that is run.
constexpr int kLineNesting = 362;
constexpr int kLineNoHandler = 364;
constexpr int kLineOutside = 365;
constexpr int kLineNoCases = 366;

// Subroutines nest at most this deep: far beyond any shape the tools
// write.
constexpr int32_t kMaxCallDepth = 32;

constexpr uint8_t kDestroyed = 255;
constexpr uint8_t kDotShapeColour = 14;
constexpr uint8_t kNoTexture = 255;
constexpr int32_t kVirtualLimit = 0x7FFF;
constexpr int32_t kRowsPerFrame = 64;
constexpr int32_t kSpinRate = 10892;
constexpr int32_t kSpinDivisor = -10;
constexpr int kBitsOffWord = 10;  // variables 10-11: eight two-bit part fields
constexpr int16_t kShadeFirst = 0;
constexpr int16_t kShadeLast = 255;
constexpr int16_t kRelShade = 3;

using SI = ShapeInterpreter;

// The lines of the opcodes that are not meant to be run.
int StopLine(int opcode) {
    switch (opcode) {
        case 11: return 982;
        case 12: return 1003;
        case 14: return 1045;
        case 19: return 1210;
        case 23: return 1314;
        case 24: return 1335;
        case 33: return 1630;
        case 47: return 2060;
        case 49: return 2132;
        case 50: return 2153;
        case 51: return 2174;
        case 52: return 2195;
        case 53: return 2216;
        case 55: return 2258;
        case 57: return 2323;
        case 58: return 2344;
        case 59: return 2365;
        case 72: return 2791;
        case 82: return 3160;
        case 83: return 3181;
        case 84: return 3202;
        default: return 0;
    }
}

// The handler of every opcode. Skips step past their operands.
template <void (SI::*Op)(const uint8_t*&)>
void H(SI& si, const uint8_t*& cursor) {
    (si.*Op)(cursor);
}

struct HandlerEntry {
    uint8_t opcode;
    SI::Handler handler;
};

constexpr HandlerEntry kHandlerTable[] = {
    {1, H<&SI::DoPoint>},          {2, H<&SI::DoPolygon>},        {3, H<&SI::Skip>},
    {4, H<&SI::DoSetColour>},      {5, H<&SI::DoLine>},           {7, H<&SI::DoIfCross>},
    {8, H<&SI::DoGosub>},          {9, H<&SI::Skip>},             {10, H<&SI::Skip>},
    {11, H<&SI::Stop>},            {12, H<&SI::Stop>},            {13, H<&SI::DoGoto>},
    {14, H<&SI::Stop>},            {15, H<&SI::Skip>},            {16, H<&SI::Skip>},
    {17, H<&SI::DoDot>},           {18, H<&SI::Skip>},            {19, H<&SI::Stop>},
    {20, H<&SI::Skip>},            {21, H<&SI::Skip>},            {22, H<&SI::DoPolygon>},
    {23, H<&SI::Stop>},            {24, H<&SI::Stop>},            {25, H<&SI::DoNPoints>},
    {26, H<&SI::Skip>},            {27, H<&SI::Skip>},            {28, H<&SI::Skip>},
    {29, H<&SI::SkipByte>},        {30, H<&SI::SkipByte>},        {31, H<&SI::DoSetColour256>},
    {32, H<&SI::DoSwitch>},        {33, H<&SI::Stop>},            {34, H<&SI::DoPoint2x>},
    {35, H<&SI::Skip>},            {36, H<&SI::DoIfCase>},        {37, H<&SI::Skip>},
    {38, H<&SI::SkipByte>},        {39, H<&SI::SkipByte>},        {40, H<&SI::Skip>},
    {41, H<&SI::DoSmoke>},         {42, H<&SI::DoSmoke>},         {43, H<&SI::Skip>},
    {44, H<&SI::DoSmoothPolygon>}, {45, H<&SI::Skip>},            {46, H<&SI::Nothing>},
    {47, H<&SI::Stop>},            {48, H<&SI::DoRelPolygon>},    {49, H<&SI::Stop>},
    {50, H<&SI::Stop>},            {51, H<&SI::Stop>},            {52, H<&SI::Stop>},
    {53, H<&SI::Stop>},            {54, H<&SI::Skip>},            {55, H<&SI::Stop>},
    {56, H<&SI::DoSmoothPolygon>}, {57, H<&SI::Stop>},            {58, H<&SI::Stop>},
    {59, H<&SI::Stop>},            {60, H<&SI::Nothing>},         {61, H<&SI::DoCreateIPoly>},
    {62, H<&SI::Skip>},            {63, H<&SI::DoDrawIPoly>},     {64, H<&SI::DoCopyIVert>},
    {65, H<&SI::DoSmoothRelPolygon>}, {66, H<&SI::DoRelPolygon>}, {67, H<&SI::DoNSubs>},
    {68, H<&SI::Skip>},            {69, H<&SI::Skip>},            {70, H<&SI::Skip>},
    {71, H<&SI::DoNVec>},          {72, H<&SI::Stop>},            {73, H<&SI::DoNPoint2x>},
    {75, H<&SI::Skip>},            {76, H<&SI::Skip>},            {77, H<&SI::DoBitsOff>},
    {78, H<&SI::SkipByte>},        {79, H<&SI::DoISphere>},            {80, H<&SI::Skip>},
    {81, H<&SI::DoDrawIPolyS>},    {82, H<&SI::Stop>},            {83, H<&SI::Stop>},
    {84, H<&SI::Stop>},            {85, H<&SI::Skip>},            {86, H<&SI::DoNTPoints>},
    {87, H<&SI::Nothing>},         {88, H<&SI::SkipByte>},        {89, H<&SI::SkipByte>},
    {90, H<&SI::DoSmokeTrail>},            {91, H<&SI::Skip>},            {92, H<&SI::DoICylinder>},
    {93, H<&SI::DoDrawBetween>},   {94, H<&SI::Skip>},            {95, H<&SI::Skip>},
    {96, H<&SI::Nothing>},         {97, H<&SI::DoDrawRPoly>},     {98, H<&SI::DoDrawOPoly>},
    {99, H<&SI::DoOSphere>},            {100, H<&SI::Skip>},           {101, H<&SI::DoDial>},
    {102, H<&SI::DoCompass>},           {103, H<&SI::Skip>},           {104, H<&SI::DoInclinometer>},
    {105, H<&SI::Skip>},
};

}  // namespace

// --- Life ------------------------------------------------------------------------------------

ShapeInterpreter::ShapeInterpreter() {
    std::fill(std::begin(handlers), std::end(handlers), &H<&SI::BadOpcode>);
    for (const HandlerEntry& e : kHandlerTable) handlers[e.opcode] = e.handler;
    variables = new uint8_t[kVariableCount]();
}

ShapeInterpreter::~ShapeInterpreter() {
    for (int32_t slot = 1; slot < kTrailSlots; ++slot) FreeTrail(slot);
    delete[] variables;
}

// The clock runs on past the signed 32-bit limit by starting again just
// above 0, never going negative.
void ShapeInterpreter::AdvanceClock() {
    int64_t sum = int64_t{ticks} + g_FrameTimer.frameTicks;
    if (sum > INT32_MAX) sum -= INT32_MAX;
    ticks = static_cast<int32_t>(sum);
    ticks10 = ticks / 10;
    ticks100 = ticks / 100;
}

// --- Drawing a node --------------------------------------------------------------------------

void ShapeInterpreter::DrawShape(Window* target, DrawNode* drawNode, const Matrix3& rotation) {
    matrix = &rotation;
    window = target;
    node = drawNode;
    g_PolygonRenderer.Attach(target);
    // No purge may free the shape (or a part it loads) while it runs.
    ShapeHold hold;
    // What its code does wrong as it runs is its file's fault (the
    // rasteriser's lists and pool too): the report names the file.
    DataFileInHand inHand(ShapeManager::FileOf(node->shape));
    ShapeHeader* shape = SetUpVariables();
    RunShapeProgram(shape);
    // A shape type may have turned culling off for its own shape.
    g_PolygonRenderer.SetBackFaceCulling(true);
}

// Variables 0-21 start cleared (22-23 last from shape to shape); then the
// shape type sets its own from the node's snapshot or the item's live block.
ShapeHeader* ShapeInterpreter::SetUpVariables() {
    std::memset(variables, 0, kKeptVariables);
    ShapeHeader* shape = g_ShapeManager.GetShape(node->shape);
    if (shape->ShapeClass() == kShapeComposite)
        RefuseFileInHand(kWhere, kLineComposite, "it is a composite, drawn as a single shape");
    uint16_t type = shape->ShapeType();
    ShapeItem* item = node->item;
    int32_t size = AnimDataSize(node->shape);
    StateView live = ItemState(item).Slice(static_cast<uint32_t>(std::max(node->partSlice, 0)),
                                           static_cast<uint32_t>(size));
    StateView snapshot{node->animData, AnimBlockSize(node->animData)};
    // Without a snapshot the live block stands in for it.
    if (snapshot.p == nullptr) snapshot = live;
    if (type != 2 && type != 3 && snapshot.p != nullptr) {
        int32_t damage = snapshot.Damage();
        variables[0] = static_cast<uint8_t>(damage >= 2 ? damage - 4 : damage);
    }
    SetUpType(type, item, snapshot, live);
    FreeAnimBlock(node->animData);
    node->animData = nullptr;
    return shape;
}

void ShapeInterpreter::RunShapeProgram(ShapeHeader* shape) {
    nearHaze = kNearHaze;
    farHaze = kFarHaze;
    depth = node->depthKey;
    coordShift = static_cast<uint16_t>(2 * std::min<int>(shape->ShapeClass(), 2));
    // A shape without code draws nothing, whatever its entries say.
    if (Word(shape->FileStart()) <= shapefile::kCodeStart) return;
    uint16_t entry = variables[0] == kDestroyed ? shape->DestroyedEntry() : shape->MainEntry();
    callDepth = 0;
    steps = 0;
    codeStart = shape->CodeStart();
    codeEnd = shape->CodeEnd();
    const uint8_t* cursor = shape->At(entry);
    RunLoop(cursor);
}

// Every jump lands on an instruction or outside the code (the loader sees
// to that), so an op byte read inside the code begins an instruction that
// lies whole in it.
void ShapeInterpreter::RunLoop(const uint8_t*& cursor) {
    for (;;) {
        if (cursor < codeStart || cursor >= codeEnd)
            RefuseFileInHand(kWhere, kLineOutside, "its code runs on past its end, or a jump leaves it");
        uint8_t opcode = static_cast<uint8_t>(*cursor++ >> 1);
        if (opcode == kReturn) return;
        if (++steps > kMaxSteps) RefuseFileInHand(kWhere, kLineRunaway, kRunsOnText);
        if (opcode >= kHandlerCount) BadOpcode(cursor);
        handlers[opcode](*this, cursor);
    }
}

void ShapeInterpreter::RunAt(const uint8_t* start) {
    if (++callDepth > kMaxCallDepth)
        RefuseFileInHand(kWhere, kLineNesting, Formatted("its subroutines nest more than %d deep", kMaxCallDepth));
    RunLoop(start);
    --callDepth;
}

// `dogosubno`: the code at operand + J up to its return, then on after the jump.
void ShapeInterpreter::RunSubroutine(const uint8_t*& cursor) {
    RunAt(cursor + SWord(cursor));
    cursor += 2;
}

// --- Points ----------------------------------------------------------------------------------

// Every point of a shape shares the node's position at one block exponent:
// a point that needs a larger one raises the node's, and the points made
// before keep the exponent they were made with.
int32_t ShapeInterpreter::ShareExponent(Vector3& v, int32_t e) {
    int32_t ne = node->shift;
    if (e < ne) {
        v.x = ShiftBy(v.x, ne - e);
        v.y = ShiftBy(v.y, ne - e);
        v.z = ShiftBy(v.z, ne - e);
        return ne;
    }
    if (e > ne) {
        node->x = ShiftBy(node->x, e - ne);
        node->y = ShiftBy(node->y, e - ne);
        node->z = ShiftBy(node->z, e - ne);
        node->shift = static_cast<int16_t>(e);
    }
    return e;
}

void ShapeInterpreter::MakePoint(int32_t index, int32_t x, int32_t y, int32_t z) {
    Vector3 v{x, y, z};
    int32_t e = ShareExponent(v, FixedMath::RotateScaled(*matrix, v));
    ShapePoint& p = points[index];
    p.x = wrap::Add32(v.x, node->x);
    p.y = wrap::Add32(v.y, node->y);
    p.z = wrap::Add32(v.z, node->z);
    p.exponent = static_cast<uint16_t>(e);
    g_FixedMath.Project(p.x, p.y, p.z, p.screenX, p.screenY);
}

void ShapeInterpreter::MakeShapePoint(int32_t index, int16_t x, int16_t y, int16_t z) {
    MakePoint(index, wrap::Shl32(x, coordShift), wrap::Shl32(y, coordShift), wrap::Shl32(z, coordShift));
}

const ShapePoint& ShapeInterpreter::Ref(const uint8_t* word) const { return points[Word(word) >> 4]; }

void ShapeInterpreter::DoPoint(const uint8_t*& c) {
    MakeShapePoint(Word(c) >> 4, SWord(c + 2), SWord(c + 4), SWord(c + 6));
    c += 8;
}

void ShapeInterpreter::DoNPoints(const uint8_t*& c) {
    int32_t first = Word(c) >> 4;
    uint16_t n = Word(c + 2);
    const uint8_t* r = c + 4;
    for (int32_t k = 0; k < n; ++k, r += 6) MakeShapePoint(first + k, SWord(r), SWord(r + 2), SWord(r + 4));
    c = r;
}

// The mirror is made second: with Q = 0 it is the one that stays.
void ShapeInterpreter::DoPoint2x(const uint8_t*& c) {
    uint16_t p = Word(c);
    int16_t x = SWord(c + 4), y = SWord(c + 6), z = SWord(c + 8);
    MakeShapePoint(p >> 4, x, y, z);
    MakePoint(static_cast<uint16_t>(p + Word(c + 2)) >> 4, wrap::Shl32(-int32_t{x}, coordShift),
              wrap::Shl32(y, coordShift), wrap::Shl32(z, coordShift));
    c += 10;
}

void ShapeInterpreter::DoNPoint2x(const uint8_t*& c) {
    int32_t first = Word(c) >> 4;
    uint16_t n = Word(c + 2);
    const uint8_t* r = c + 4;
    for (int32_t k = 0; k < n; ++k, r += 8) {
        int16_t x = SWord(r + 2), y = SWord(r + 4), z = SWord(r + 6);
        MakeShapePoint(first + k, x, y, z);
        MakePoint(first + k + (SWord(r) >> 4), wrap::Shl32(-int32_t{x}, coordShift), wrap::Shl32(y, coordShift),
                  wrap::Shl32(z, coordShift));
    }
    c = r;
}

// Points spun about a centre on the shape's z axis by the shape clock
// (propellers): the angle is the low 16 bits of ticks x 10892 / -10, the
// product wrapping at 32 bits.
void ShapeInterpreter::DoNTPoints(const uint8_t*& c) {
    int32_t first = Word(c) >> 4;
    uint16_t n = Word(c + 2);
    int32_t cx = wrap::Shl32(SWord(c + 4), coordShift);
    int32_t cy = wrap::Shl32(SWord(c + 6), coordShift);
    int32_t cz = wrap::Shl32(SWord(c + 8), coordShift);
    uint16_t angle = wrap::U16(wrap::Div32(wrap::Mul32(ticks, kSpinRate), kSpinDivisor));
    Matrix3 spin = FixedMath::ObjectMatrix(0, 0, angle);
    const uint8_t* r = c + 16;
    for (int32_t k = 0; k < n; ++k, r += 12) {
        Vector3 v{wrap::Shl32(SWord(r) - SWord(c + 4), coordShift), wrap::Shl32(SWord(r + 2) - SWord(c + 6), coordShift),
                  wrap::Shl32(SWord(r + 4) - SWord(c + 8), coordShift)};
        int32_t e = FixedMath::RotateScaled(spin, v);
        int32_t back = kFixedShift - e;
        MakePoint(first + k, wrap::Add32(ShiftBy(v.x, back), cx), wrap::Add32(ShiftBy(v.y, back), cy),
                  wrap::Add32(ShiftBy(v.z, back), cz));
    }
    c = r;
}

// --- Polygons --------------------------------------------------------------------------------

void ShapeInterpreter::DoPolygon(const uint8_t*& c) {
    uint8_t n = c[0];
    g_PolygonRenderer.BeginFlat(colour);
    for (int k = 0; k < n; ++k) g_PolygonRenderer.AddVertex(Ref(c + 1 + 2 * k));
    g_PolygonRenderer.DrawPolygon();
    c += 1 + 2 * n;
}

// Shades 0, 0, then 255: the range runs from the first edge to the third point.
void ShapeInterpreter::DoSmoothPolygon(const uint8_t*& c) {
    uint8_t n = c[0];
    g_PolygonRenderer.BeginShaded(colour, static_cast<int16_t>(rangeCount));
    for (int k = 0; k < n; ++k)
        g_PolygonRenderer.AddShadedVertex(Ref(c + 1 + 2 * k), k < 2 ? kShadeFirst : kShadeLast);
    g_PolygonRenderer.DrawPolygon();
    c += 1 + 2 * n;
}

// A running reference from P, moved by each signed step in 16 bits.
void ShapeInterpreter::DoRelPolygon(const uint8_t*& c) {
    uint8_t n = c[0];
    uint16_t ref = Word(c + 1);
    g_PolygonRenderer.BeginFlat(colour);
    g_PolygonRenderer.AddVertex(points[ref >> 4]);
    for (int k = 0; k + 1 < n; ++k) {
        ref = static_cast<uint16_t>(ref + static_cast<int8_t>(c[3 + k]));
        g_PolygonRenderer.AddVertex(points[ref >> 4]);
    }
    g_PolygonRenderer.DrawPolygon();
    c += 3 + (n - 1);
}

// The first point is a plain vertex (shade 0); the rest take 3, 3, then 255.
void ShapeInterpreter::DoSmoothRelPolygon(const uint8_t*& c) {
    uint8_t n = c[0];
    uint16_t ref = Word(c + 1);
    g_PolygonRenderer.BeginShaded(colour, static_cast<int16_t>(rangeCount));
    g_PolygonRenderer.AddVertex(points[ref >> 4]);
    for (int k = 0; k + 1 < n; ++k) {
        ref = static_cast<uint16_t>(ref + static_cast<int8_t>(c[3 + k]));
        g_PolygonRenderer.AddShadedVertex(points[ref >> 4], k < 2 ? kRelShade : kShadeLast);
    }
    g_PolygonRenderer.DrawPolygon();
    c += 3 + (n - 1);
}

void ShapeInterpreter::DoCreateIPoly(const uint8_t*& c) {
    g_PolygonRenderer.BeginTextured(SWord(c));
    c += 2;
}

void ShapeInterpreter::DoCopyIVert(const uint8_t*& c) {
    g_PolygonRenderer.AddTexturedVertex(points[Word(c)], SWord(c + 2), SWord(c + 4));
    c += 6;
}

void ShapeInterpreter::DoDrawIPoly(const uint8_t*&) { g_PolygonRenderer.DrawPolygon(); }

// Clipped exactly at the window's edges for this one polygon.
void ShapeInterpreter::DoDrawIPolyS(const uint8_t*& c) {
    g_PolygonRenderer.SetExactClipping(true);
    g_PolygonRenderer.DrawPolygon();
    g_PolygonRenderer.SetExactClipping(false);
    c += 1;
}

// Animated textures: frame state[s] is the 64 rows from 64 x state[s].
void ShapeInterpreter::DoDrawRPoly(const uint8_t*& c) {
    g_PolygonRenderer.OffsetTextureRows(kRowsPerFrame * variables[Word(c)]);
    g_PolygonRenderer.DrawPolygon();
    c += 2;
}

void ShapeInterpreter::DoDrawOPoly(const uint8_t*&) {
    window->SetSmokeMode(0);
    g_PolygonRenderer.DrawPolygon();
    window->SetSmokeMode(0);
}

// --- Lines and dots --------------------------------------------------------------------------

// Lines are not clipped at the near plane: both ends must lie at least one
// whole unit in front of the eye.
void ShapeInterpreter::DoLine(const uint8_t*& c) {
    ShapePoint& a = points[Word(c) >> 4];
    ShapePoint& b = points[Word(c + 2) >> 4];
    c += 4;
    if (wrap::Sar32(a.z, kFixedShift) < 1 || wrap::Sar32(b.z, kFixedShift) < 1) return;
    g_FixedMath.Project(a.x, a.y, a.z, a.screenX, a.screenY);
    g_FixedMath.Project(b.x, b.y, b.z, b.screenX, b.screenY);
    window->DrawLinePrecise(a.screenX, a.screenY, b.screenX, b.screenY);
}

void ShapeInterpreter::DoDot(const uint8_t*& c) {
    const ShapePoint& p = Ref(c);
    uint8_t dot = node->shape == shots::kBulletShape ? kDotShapeColour : c[2];
    c += 4;
    int64_t vx = int64_t{p.screenX} * window->scaleX;
    int64_t vy = int64_t{p.screenY} * window->scaleY;
    if (vx > kVirtualLimit || vx < -kVirtualLimit || vy > kVirtualLimit || vy < -kVirtualLimit) return;
    window->PutPixel(static_cast<int32_t>(vx), static_cast<int32_t>(vy), Haze(dot));
}

// --- Colours ---------------------------------------------------------------------------------

// The frame's depth fade between the near and the far haze depths.
int32_t ShapeInterpreter::HazeLevel() const { return FrameRenderer::DepthFade(depth, nearHaze, farHaze); }

uint8_t ShapeInterpreter::Haze(uint8_t c) const { return ShadeColour(c, HazeLevel() >> 4); }

void ShapeInterpreter::DoSetColour256(const uint8_t*& c) {
    uint8_t hazed = Haze(static_cast<uint8_t>(Word(c) >> 1));
    rangeCount = c[2];
    textureMap = c[3];
    c += 4;
    // Textures are seen only near by; farther shapes keep the window's.
    if (textureMap != kNoTexture && depth < kNearHaze) window->SetTextureImageMap(textureMap);
    colour = hazed;
    window->SetColourRange(hazed, rangeCount);
}

// The colour of a ramp image map's column 0 at row 64 x state[s]; rows
// past the map's height wrap within it, as texture rows do.
void ShapeInterpreter::DoSetColour(const uint8_t*& c) {
    uint16_t s = Word(c);
    int32_t m = wrap::Abs32(SWord(c + 2));
    c += 4;
    const uint8_t* map = g_ImageMapCache.GetImageMap(m, 0);
    if (map == nullptr) return;
    int32_t row = (kRowsPerFrame * variables[s]) % ImageMapHeight(map[0]);
    colour = Haze(map[1 + row * ImageMapWidth(map[0])]);
    window->SetColour(colour);
}

void ShapeInterpreter::DoSmoke(const uint8_t*&) { window->SetSmokeMode(0); }

// --- Control flow ----------------------------------------------------------------------------

// The shape's own back-face test: on when the three points turn the drawn
// way round (or are in line), else jump.
void ShapeInterpreter::DoIfCross(const uint8_t*& c) {
    const ShapePoint& a = Ref(c);
    const ShapePoint& b = Ref(c + 2);
    const ShapePoint& d = Ref(c + 4);
    if (FixedMath::ScreenCross(a.screenX, a.screenY, b.screenX, b.screenY, d.screenX, d.screenY)) c += 8;
    else c += SWord(c + 6);
}

void ShapeInterpreter::DoGosub(const uint8_t*& c) { RunSubroutine(c); }

void ShapeInterpreter::DoGoto(const uint8_t*& c) { c += Word(c); }

void ShapeInterpreter::DoSwitch(const uint8_t*& c) { c += 2 * Word(c); }

void ShapeInterpreter::DoIfCase(const uint8_t*& c) {
    uint8_t n = c[2];
    if (n == 0) RefuseFileInHand(kWhere, kLineNoCases, "it runs a case table of no entries");
    const uint8_t* entry = c + 3 + 2 * (variables[Word(c)] % n);
    c = entry + Word(entry);
}

// Each entry is a subroutine call based at the entry itself.
void ShapeInterpreter::DoNSubs(const uint8_t*& c) {
    uint16_t n = Word(c);
    const uint8_t* entry = c + 2;
    for (int32_t k = 0; k < n; ++k, entry += 2) RunAt(entry + SWord(entry));
    c = entry;
}

// A two-bit part state from variables 10-11: 0 on, 1 and 2 their jumps
// (none when 0), 3 the return written at operand + 5.
void ShapeInterpreter::DoBitsOff(const uint8_t*& c) {
    uint8_t b = c[0];
    uint16_t word = static_cast<uint16_t>(variables[kBitsOffWord] | variables[kBitsOffWord + 1] << 8);
    int32_t v = b >= 16 ? 0 : (word >> b) & 3;
    int16_t j1 = SWord(c + 1), j2 = SWord(c + 3);
    if (v == 1 && j1 != 0) c += j1;
    else if (v == 2 && j2 != 0) c += j2;
    else if (v == 3) c += 5;
    else c += 6;
}

// Jumps when lo <= the node's whole-unit depth < hi.
void ShapeInterpreter::DoDrawBetween(const uint8_t*& c) {
    int32_t d = ShiftBy(node->z, kFixedShift - node->shift);
    if (d >= Long(c + 2) && d < Long(c + 6)) c += SWord(c);
    else c += 10;
}

// --- The rest --------------------------------------------------------------------------------

void ShapeInterpreter::Skip(const uint8_t*& c) { c += kShapeOpcodes[c[-1] >> 1].length; }

void ShapeInterpreter::Stop(const uint8_t*& c) {
    RefuseFileInHand(kWhere, StopLine(c[-1] >> 1),
                     Formatted("it runs opcode %d, which is not meant to be run", c[-1] >> 1));
}

void ShapeInterpreter::Nothing(const uint8_t*&) {}

// One operand byte, stepped past (the loader counts it as the operand).
void ShapeInterpreter::SkipByte(const uint8_t*& c) { c += 1; }

void ShapeInterpreter::BadOpcode(const uint8_t*& c) {
    RefuseFileInHand(kWhere, kLineNoHandler, Formatted("it runs opcode %d, which has no handler", c[-1] >> 1));
}

// 4 + 3n bytes.
void ShapeInterpreter::DoNVec(const uint8_t*& c) { c += 4 + 3 * Word(c + 2); }
