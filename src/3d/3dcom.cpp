// The shape interpreter.
//
// Shape code reaches here only through the shape manager's loader, which
// has checked every point and variable index, every count and every jump;
// the handlers trust it. What the loader cannot know (how deep subroutines
// nest at run time, how long a run takes, which rows an image map has) is
// checked here.
#include "3d/3dcom.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "3d/3dcode.h"
#include "3d/animtab.h"
#include "3d/drawtree.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "H/polyren.h"
#include "H/settings.h"
#include "H/shapeops.h"
#include "H/wrap.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"

ShapeInterpreter g_ShapeInterpreter;

namespace {

constexpr char kWhere[] = "C:3d\\3dcom.cpp";
constexpr int kLineComposite = 361;
// Our own lines: shape code that would recurse or run for ever, an opcode
// without a handler (the loader lets none through), code that runs off the
// shape (past its last instruction, or by a jump out of it), and a case
// table of no entries that is run.
constexpr int kLineNesting = 362;
constexpr int kLineRunaway = 363;
constexpr int kLineNoHandler = 364;
constexpr int kLineOutside = 365;
constexpr int kLineNoCases = 366;

// Subroutines nest at most this deep; one shape (or one walk over a
// composite's parts) runs at most this many instructions. Both lie far
// beyond any shape the tools write, and a loop in hostile code ends soon.
constexpr int32_t kMaxCallDepth = 32;
constexpr uint32_t kMaxSteps = 1u << 15;

constexpr int kFixedShift = 16;
constexpr uint8_t kDestroyed = 255;
constexpr int16_t kDotShape = 50;
constexpr uint8_t kDotShapeColour = 14;
constexpr uint8_t kNoTexture = 255;
constexpr int32_t kVirtualLimit = 0x7FFF;
constexpr int32_t kRowsPerFrame = 64;
constexpr int32_t kHazeShiftLimit = 8388606;
constexpr int32_t kSpinRate = 10892;
constexpr int32_t kSpinDivisor = -10;
constexpr int kBitsOffWord = 10;  // variables 10-11: eight two-bit part fields
constexpr int16_t kShadeFirst = 0;
constexpr int16_t kShadeLast = 255;
constexpr int16_t kRelShade = 3;

using SI = ShapeInterpreter;
using namespace shapeop;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t SWord(const uint8_t* p) { return static_cast<int16_t>(Word(p)); }
int32_t Long(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// v shifted right by n, or left when n is negative (exponents past 16).
int32_t ShiftBy(int32_t v, int32_t n) {
    if (n >= 0) return wrap::Sar32(v, static_cast<unsigned>(std::min(n, 31)));
    return wrap::Shl32(v, static_cast<unsigned>(std::min(-n, 31)));
}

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
    if (shape->ShapeClass() == kShapeComposite) FatalLine(kWhere, kLineComposite);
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
        if (cursor < codeStart || cursor >= codeEnd) FatalLine(kWhere, kLineOutside);
        uint8_t opcode = static_cast<uint8_t>(*cursor++ >> 1);
        if (opcode == kReturn) return;
        if (++steps > kMaxSteps) FatalLine(kWhere, kLineRunaway);
        if (opcode >= kHandlerCount) FatalLine(kWhere, kLineNoHandler);
        handlers[opcode](*this, cursor);
    }
}

void ShapeInterpreter::RunAt(const uint8_t* start) {
    if (++callDepth > kMaxCallDepth) FatalLine(kWhere, kLineNesting);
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
    uint8_t dot = node->shape == kDotShape ? kDotShapeColour : c[2];
    c += 4;
    int64_t vx = int64_t{p.screenX} * window->scaleX;
    int64_t vy = int64_t{p.screenY} * window->scaleY;
    if (vx > kVirtualLimit || vx < -kVirtualLimit || vy > kVirtualLimit || vy < -kVirtualLimit) return;
    window->PutPixel(static_cast<int32_t>(vx), static_cast<int32_t>(vy), Haze(dot));
}

// --- Colours ---------------------------------------------------------------------------------

int32_t ShapeInterpreter::HazeLevel() const {
    if (depth <= nearHaze) return 0;
    if (depth >= farHaze) return 255;
    int64_t over = int64_t{depth} - nearHaze;
    int64_t range = int64_t{farHaze} - nearHaze;
    int64_t h = over > kHazeShiftLimit ? over / std::max<int64_t>(range >> 8, 1) : (over << 8) / range;
    return static_cast<int32_t>(std::clamp<int64_t>(h, 0, 255));
}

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
    if (n == 0) FatalLine(kWhere, kLineNoCases);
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

void ShapeInterpreter::Stop(const uint8_t*& c) { FatalLine(kWhere, StopLine(c[-1] >> 1)); }

void ShapeInterpreter::Nothing(const uint8_t*&) {}

// One operand byte, stepped past (the loader counts it as the operand).
void ShapeInterpreter::SkipByte(const uint8_t*& c) { c += 1; }

void ShapeInterpreter::BadOpcode(const uint8_t*&) { FatalLine(kWhere, kLineNoHandler); }

// 4 + 3n bytes.
void ShapeInterpreter::DoNVec(const uint8_t*& c) { c += 4 + 3 * Word(c + 2); }

// --- Per-item shape state --------------------------------------------------------------------
//
// Every item with a shape owns a block of shape state whose size and start
// values follow from its shape type; a composite's block is its parts'
// blocks one after the other, in the order of the part records.

namespace {

constexpr int kLineTooManyLaunchers = 4448;
constexpr int kLineOneLauncher = 4459;
constexpr int kLineLaunchOpcode = 4616;
constexpr int kLineFifthWeapon = 4660;
constexpr int kLineLaunchOther = 4667;
constexpr int kLinePosOpcode = 4719;
constexpr int kLinePosOther = 4740;
constexpr int kLineCountOpcode = 4234;
constexpr int kLineCountOther = 4249;
constexpr int kLineSlot = 5042;
constexpr int kLineNotAircraft = 6244;

constexpr int32_t kBombWeight = 80;
constexpr uint16_t kTrailLife = 40;
constexpr int kLauncherBytes = 8;
constexpr uint8_t kVitalPart = 0x40;
constexpr uint16_t kWord91Kept = 0xF000;
constexpr uint8_t kStartRounds15 = 200;
constexpr uint16_t kStartFallDelay = 10;
constexpr uint16_t kBreakChance = 60000;
constexpr int32_t kMaxChain = 4096;
constexpr int16_t kMarkerShapeA = 120;
constexpr int16_t kMarkerShapeB = 124;
constexpr int16_t kRunnersShape = 121;

uint16_t CodeLength(const ShapeHeader* shape) { return Word(shape->FileStart()); }

const AnimTypeEntry& TypeEntry(uint16_t type) {
    return kAnimTypes[std::min<int>(type, kLastAnimType + 1)];
}

uint8_t HighKind(uint8_t kind) { return static_cast<uint8_t>(kind >> 4); }

bool ValidOpcode(uint8_t op) { return op != 0 && op <= kLastShapeOpcode; }

}  // namespace

StateView ItemState(const ShapeItem* item) {
    if (item == nullptr || item->animData == nullptr) return {};
    return {item->animData, AnimBlockSize(item->animData)};
}

// A part is drawn as a single shape: a composite part (which might even
// name its own composite) would never end.
ShapeHeader* ShapeInterpreter::PartShape(int16_t number) {
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    if (shape->ShapeClass() == kShapeComposite) FatalLine(kWhere, kLineComposite);
    return shape;
}

int32_t ShapeInterpreter::AnimDataSize(int16_t number) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    if (shape->ShapeClass() != kShapeComposite) return TypeEntry(shape->ShapeType()).size;
    if (shape->ShapeType() > 1) return shape->ShapeType();
    return CompositeSize(shape);
}

// The sum of the parts' sizes, kept in the header's type word when it fits
// there; the launcher word then marks where the part list ends when a part
// has launchers.
int32_t ShapeInterpreter::CompositeSize(ShapeHeader* shape) {
    if (CodeLength(shape) <= shapefile::kCodeStart) return 0;
    PartWalk cursor = PartsOf(shape);
    GroupPart part{};
    int32_t sum = 0;
    bool launchers = false;
    while (NextGroupPart(cursor, 0, part)) {
        ShapeHeader* p = PartShape(part.shape);
        sum += TypeEntry(p->ShapeType()).size;
        if (p->LauncherList() != 0) launchers = true;
    }
    if (launchers) shape->SetLauncherList(static_cast<uint16_t>(cursor.cursor - 1 - shape->Bytes()));
    if (sum <= UINT16_MAX) shape->SetShapeType(static_cast<uint16_t>(sum));
    return sum;
}

int32_t ShapeInterpreter::NewAnimData(ShapeItem* item, int32_t count) {
    ShapeHold hold;
    int32_t size = AnimDataSize(item->shape);
    item->ReleaseAnimData();
    item->animData = NewAnimBlock(static_cast<uint32_t>(size));
    InitAnimData(item, count);
    return size;
}

void ShapeInterpreter::InitAnimData(ShapeItem* item, int32_t count) {
    StateView state = ItemState(item);
    if (state.p == nullptr) return;
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(item->shape);
    if (shape->ShapeClass() != kShapeComposite) {
        int32_t load = InitPartState(item->shape, state.p, static_cast<int32_t>(state.n), count);
        if (load != 0 && item->TypeCode() == item_type::kAircraft) static_cast<Aircraft*>(item)->load = wrap::S16(load);
        return;
    }
    AnimDataSize(item->shape);
    bool launchers = false;
    uint32_t at = 0;
    GroupPart part{};
    PartWalk cursor = PartsOf(shape);
    while (CodeLength(shape) > shapefile::kCodeStart && NextGroupPart(cursor, 0, part)) {
        uint32_t size = TypeEntry(PartShape(part.shape)->ShapeType()).size;
        StateView slice = state.Slice(at, size);
        if (slice.p != nullptr) InitPartState(part.shape, slice.p, static_cast<int32_t>(slice.n), count);
        if (LauncherCount(part.shape) > 0) launchers = true;
        at += size;
    }
    shape->SetFlagBit(launchers);
}

int32_t ShapeInterpreter::InitPartState(int16_t number, uint8_t* state, int32_t room, int32_t count) {
    ShapeHold hold;
    ShapeHeader* shape = PartShape(number);
    uint16_t type = shape->ShapeType();
    const AnimTypeEntry& entry = TypeEntry(type);
    StateView v{state, static_cast<uint32_t>(std::clamp<int32_t>(room, 0, entry.size))};
    int32_t load = 0;
    v.Set8(0, entry.byte0);
    switch (type) {
        case 1:
            InitLaunchers(shape, v, type, count, load);
            v.Set16(anim::kPartFields, 0);
            v.Set16(anim::kWord77, 0);
            v.Set8(anim::kTrailSlot, 0);
            v.Set16(anim::kWord91, v.U16(anim::kWord91) & kWord91Kept);
            break;
        case 5: v.Set16(anim::kWord108, 0); break;
        case 4:
        case 11:
        case 12:
        case 17: v.Set16(1, 0); break;
        case 6:
        case 16: v.Set8(1, 0); break;
        case 7: v.Set16(1, number == kRunnersShape || g_Maths.Random() > kBreakChance ? 0 : 1); break;
        case 8:
            v.Set8(1, 0);
            v.Set32(2, 0);
            v.Set16(6, kStartFallDelay);
            v.Set16(8, 0);
            break;
        case 10:
        case 13:
        case 14: InitLaunchers(shape, v, type, count, load); break;
        case 15:
            v.Set8(1, kStartRounds15);
            v.Set8(2, 0);
            break;
        default: break;
    }
    return load;
}

// The launcher list is checked whole and the count held against the
// type's slots before any slot is written.
void ShapeInterpreter::InitLaunchers(ShapeHeader* shape, const StateView& v, uint16_t type, int32_t count,
                                     int32_t& load) {
    int32_t k = 0;
    const uint8_t* list = shape->LauncherList() != 0 ? shape->At(shape->LauncherList()) : nullptr;
    for (const uint8_t* c = list; c != nullptr && shape->InCode(c); c += kLauncherBytes, ++k) {
        uint8_t op = static_cast<uint8_t>(c[0] >> 1);
        if (!ValidOpcode(op)) FatalLine(kWhere, kLineLaunchOpcode);
        if (op == kReturn || op == kEnd) break;
        if (op != kLauncher) FatalLine(kWhere, kLineLaunchOther);
        if (k >= anim::kSlotCount && HighKind(c[1]) != launcher::kContact && HighKind(c[1]) != launcher::kAttachment)
            FatalLine(kWhere, kLineFifthWeapon);
    }
    if (type == 10 && k != 1) FatalLine(kWhere, kLineOneLauncher);
    // Types 13 and 14 take two records. A type-14 state has room for one
    // slot: its second record is counted but gets none, so as a contact or
    // attachment point it serves whole, and as a weapon it has no rounds.
    if ((type == 13 || type == 14) && k > 2) FatalLine(kWhere, kLineTooManyLaunchers);
    for (int32_t i = 0; i < std::min(k, anim::kSlotCount); ++i) {
        const uint8_t* record = list + i * kLauncherBytes;
        uint32_t slot = static_cast<uint32_t>(anim::kFirstSlot + anim::kSlotSize * i);
        uint8_t kind = record[1];
        v.Set8(slot + anim::kSlotKind, kind);
        for (const LauncherRounds& r : kLauncherRounds) {
            if (r.kind != kind) continue;
            v.Set16(slot + anim::kSlotWordA, 0);
            v.Set16(slot + anim::kSlotWordB, 0);
            uint16_t rounds = r.rounds;
            if (kind == launcher::kBombs) {
                rounds = wrap::U16(count);
                load = wrap::Mul32(count, kBombWeight);
            }
            v.Set16(slot + anim::kSlotRounds, rounds);
        }
        v.Set16(slot + anim::kSlotLast, 0);
    }
    v.Set8(0, static_cast<uint8_t>(v.U8(0) | std::min<int32_t>(k, anim::kLauncherCountMask)));
}

uint8_t* ShapeInterpreter::SnapshotAnimData(const ShapeItem* item, int32_t offset, int16_t shape) {
    int32_t size = AnimDataSize(shape);
    uint8_t* copy = NewAnimBlock(static_cast<uint32_t>(size));
    if (copy == nullptr) return nullptr;
    StateView from = ItemState(item).Slice(static_cast<uint32_t>(std::max(offset, 0)), static_cast<uint32_t>(size));
    if (from.p != nullptr) std::memcpy(copy, from.p, from.n);
    return copy;
}

// An aircraft whose shape is not of type 1 has a shorter block: only what
// it holds is copied.
void ShapeInterpreter::MakePlayerAnim(ShapeItem* item) {
    if (item == nullptr) return;
    uint8_t* block = NewAnimBlock(anim::kPlayerSize);
    if (block == nullptr) return;
    StateView old = ItemState(item);
    block[0] = anim::kKindAircraft;
    if (old.p != nullptr) std::memcpy(block, old.p, std::min<uint32_t>(old.n, anim::kAircraftSize));
    StateView v{block, anim::kPlayerSize};
    v.Set16(anim::kWord108, 0);
    v.Set8(anim::kBlinkEnable, v.U8(anim::kBlinkEnable) & ~1u);
    item->ReleaseAnimData();
    item->animData = block;
}

void ShapeInterpreter::StopTrail(ShapeItem* item) {
    StateView state = ItemState(item);
    if (state.p == nullptr) return;
    if (item->TypeCode() != item_type::kAircraft) FatalLine(kWhere, kLineNotAircraft);
    FreeTrail(state.U8(anim::kTrailSlot));
    state.Set8(anim::kTrailSlot, 0);
}

void ShapeInterpreter::FreeTrail(int32_t slot) {
    if (slot < 1 || slot >= kTrailSlots) return;
    TrailPoint* p = trails[slot];
    trails[slot] = nullptr;
    while (p != nullptr) {
        TrailPoint* older = p->next;
        delete p;
        p = older;
    }
}

// Every point ages by a drawing; the first older point to run out goes with
// all behind it. An empty list simply starts with the new point.
void ShapeInterpreter::GrowTrail(int32_t slot, int32_t x, int32_t y, int32_t z) {
    TrailPoint*& head = trails[slot];
    if (head != nullptr) {
        --head->life;
        for (TrailPoint* prev = head; prev->next != nullptr; prev = prev->next) {
            TrailPoint* p = prev->next;
            if (--p->life != 0) continue;
            prev->next = nullptr;
            while (p != nullptr) {
                TrailPoint* older = p->next;
                delete p;
                p = older;
            }
            break;
        }
    }
    auto* point = new (std::nothrow) TrailPoint{x, y, z, head, kTrailLife, 0};
    if (point != nullptr) head = point;
}

// --- Composites, launchers and attachment points ---------------------------------------------

// `drawbetween` records take their branch when lo <= depth < hi.
ShapeInterpreter::PartWalk ShapeInterpreter::PartsOf(const ShapeHeader* shape) {
    return {shape->At(shape->MainEntry()), shape, 0};
}

// The walk ends at the first instruction that is neither, and where the
// code ends: either way the cursor stands one byte past where it ended.
bool ShapeInterpreter::NextGroupPart(PartWalk& walk, int32_t depth, GroupPart& part) {
    const uint8_t*& cursor = walk.cursor;
    for (;;) {
        if (++walk.steps > kMaxSteps) FatalLine(kWhere, kLineRunaway);
        if (!walk.shape->InCode(cursor)) {
            ++cursor;
            return false;
        }
        uint8_t op = static_cast<uint8_t>(*cursor++ >> 1);
        if (op == kDrawBetween) {
            if (depth >= Long(cursor + 2) && depth < Long(cursor + 6)) cursor += SWord(cursor);
            else cursor += kShapeOpcodes[kDrawBetween].length;
            continue;
        }
        if (op != kGroup) return false;
        part = GroupPart{SWord(cursor), Long(cursor + 2), SWord(cursor + 6), Long(cursor + 8), cursor[12]};
        cursor += kShapeOpcodes[kGroup].length;
        return true;
    }
}

// The n-th record of the shape's launcher list (its kind byte), or null
// when the list is missing or ends first; a malformed list is fatal with
// the caller's lines.
const uint8_t* ShapeInterpreter::LauncherRecord(ShapeHeader* shape, int32_t n, int lineOpcode, int lineOther) {
    if (shape->LauncherList() == 0) return nullptr;
    const uint8_t* c = shape->At(shape->LauncherList());
    for (int32_t k = 0;; c += kLauncherBytes, ++k) {
        if (!shape->InCode(c)) return nullptr;  // the list ends with the code
        uint8_t op = static_cast<uint8_t>(c[0] >> 1);
        if (!ValidOpcode(op)) FatalLine(kWhere, lineOpcode);
        if (op == kReturn || op == kEnd) return nullptr;
        if (op != kLauncher) FatalLine(kWhere, lineOther);
        if (k == n) return c + 1;
    }
}

int32_t ShapeInterpreter::LauncherCount(int16_t number) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    if (shape->LauncherList() == 0) return 0;
    int32_t k = 0;
    for (const uint8_t* c = shape->At(shape->LauncherList()); shape->InCode(c); c += kLauncherBytes, ++k) {
        uint8_t op = static_cast<uint8_t>(c[0] >> 1);
        if (!ValidOpcode(op)) FatalLine(kWhere, kLineCountOpcode);
        if (op == kReturn || op == kEnd) return k;
        if (op != kLauncher) FatalLine(kWhere, kLineCountOther);
    }
    return k;  // the list ends with the code
}

// For a composite: the first launcher of its n-th part that has a list.
const uint8_t* ShapeInterpreter::GetLauncherPos(int16_t number, int32_t n) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(number);
    if (shape->ShapeClass() != kShapeComposite) return LauncherRecord(shape, n, kLinePosOpcode, kLinePosOther);
    if (shape->ShapeType() <= 1) AnimDataSize(number);
    if (CodeLength(shape) <= shapefile::kCodeStart) return nullptr;
    PartWalk cursor = PartsOf(shape);
    GroupPart part{};
    for (int32_t k = 0; NextGroupPart(cursor, 0, part);) {
        ShapeHeader* p = PartShape(part.shape);
        if (p->LauncherList() == 0) continue;
        if (k++ == n) return LauncherRecord(p, 0, kLinePosOpcode, kLinePosOther);
    }
    return nullptr;
}

// The item's position plus the launcher's offset (in the shape's units,
// raised by its class shift) turned by the item's attitude, plus the part's
// offset when given.
void ShapeInterpreter::LauncherPosition(const ShapeItem* item, const uint8_t* record, int32_t shift, int32_t& x,
                                        int32_t& y, int32_t& z, const Vector3* partOffset) {
    x = item->x;
    y = item->y;
    z = item->z;
    if (record != nullptr) {
        uint8_t code = item->TypeCode();
        uint16_t h = code >= item_type::kHeadingItem ? static_cast<const HeadingItem*>(item)->heading : 0;
        uint16_t p = code >= item_type::kPitchItem ? static_cast<const PitchItem*>(item)->pitch : 0;
        uint16_t r = code >= item_type::kAttitudeItem ? static_cast<const AttitudeItem*>(item)->roll : 0;
        unsigned s = static_cast<unsigned>(shift);
        Vector3 v{wrap::Shl32(SWord(record + 1), s), wrap::Shl32(SWord(record + 3), s), wrap::Shl32(SWord(record + 5), s)};
        int32_t e = FixedMath::RotateScaled(FixedMath::ObjectMatrix(h, p, r), v);
        x = wrap::Add32(x, ShiftBy(v.x, kFixedShift - e));
        y = wrap::Add32(y, ShiftBy(v.y, kFixedShift - e));
        z = wrap::Add32(z, ShiftBy(v.z, kFixedShift - e));
    }
    if (partOffset != nullptr) {
        x = wrap::Add32(x, partOffset->x);
        y = wrap::Add32(y, partOffset->y);
        z = wrap::Add32(z, partOffset->z);
    }
}

namespace {

int32_t ClassShift(const ShapeHeader* shape) { return 2 * std::min<int32_t>(shape->ShapeClass(), 2); }

// The shape whose launchers stand for the item: the player's aircraft in
// the cockpit (or the sight) view uses its cockpit shape.
int16_t LauncherShapeOf(const ShapeItem* item) {
    if (item->TypeCode() != item_type::kAircraft || item != g_ViewSelector.GetOwnItem()) return item->shape;
    const ItemType* type = static_cast<const Aircraft*>(item)->itemType;
    if (type == nullptr) return item->shape;
    if (g_ViewSelector.IsCockpitView())
        return static_cast<int16_t>(type->cockpitShapes[g_ViewSelector.viewMode == ViewSelector::kCockpitMode1 ? 0 : 1]);
    if (g_ViewSelector.viewMode == ViewSelector::kSightMode) return static_cast<int16_t>(type->cockpitShapes[0]);
    return item->shape;
}

}  // namespace

uint8_t* ShapeInterpreter::LauncherWorldPos(ShapeItem* item, int32_t filter, int32_t n, int32_t& x, int32_t& y,
                                            int32_t& z) {
    x = item->x;
    y = item->y;
    z = item->z;
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(LauncherShapeOf(item));
    StateView state = ItemState(item);
    Vector3 offset{};
    const Vector3* partOffset = nullptr;
    if (shape->ShapeClass() == kShapeComposite) {
        if (!shape->FlagBit() || CodeLength(shape) <= shapefile::kCodeStart) return nullptr;
        PartWalk cursor = PartsOf(shape);
        GroupPart part{};
        ShapeHeader* chosen = nullptr;
        uint32_t at = 0;
        for (int32_t k = 0; chosen == nullptr && NextGroupPart(cursor, 0, part);) {
            ShapeHeader* p = PartShape(part.shape);
            uint32_t size = TypeEntry(p->ShapeType()).size;
            StateView slice = state.Slice(at, size);
            at += size;
            const uint8_t* first = LauncherRecord(p, 0, kLinePosOpcode, kLinePosOther);
            if (first == nullptr || slice.p == nullptr || slice.Damage() != 0) continue;
            if (HighKind(first[0]) == launcher::kContact) continue;
            if (filter != launcher::kAnyKind && HighKind(first[0]) != filter) continue;
            if (k++ != n) continue;
            chosen = p;
            state = slice;
            offset = Vector3{part.x, part.y, part.z};
        }
        if (chosen == nullptr) return nullptr;
        shape = chosen;
        partOffset = &offset;
        n = 0;
    }
    const uint8_t* record = nullptr;
    uint8_t* result = nullptr;
    if (n >= 0 && n < (state.U8(0) & anim::kLauncherCountMask) && state.Damage() == 0)
        record = LauncherRecord(shape, n, kLinePosOpcode, kLinePosOther);
    if (record != nullptr && HighKind(record[0]) != launcher::kContact && HighKind(record[0]) != launcher::kAttachment) {
        if (n >= anim::kSlotCount) FatalLine(kWhere, kLineSlot);
        uint32_t slot = static_cast<uint32_t>(anim::kFirstSlot + anim::kSlotSize * n);
        if (state.Has(slot, anim::kSlotSize)) result = state.p + slot;
        if (result != nullptr && filter != launcher::kAnyKind && HighKind(result[anim::kSlotKind]) != filter) {
            return nullptr;  // the position stays the item's
        }
        if (result == nullptr) record = nullptr;
    }
    LauncherPosition(item, record, ClassShift(shape), x, y, z, partOffset);
    return result;
}

void ShapeInterpreter::ContactPointPos(ShapeItem* item, int32_t n, int32_t& x, int32_t& y, int32_t& z) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(item->shape);
    const uint8_t* record = nullptr;
    for (int32_t i = 0, k = 0; n >= 0 && (record = LauncherRecord(shape, i, kLinePosOpcode, kLinePosOther)); ++i)
        if (HighKind(record[0]) == launcher::kContact && k++ == n) break;
    LauncherPosition(item, record, ClassShift(shape), x, y, z, nullptr);
}

// Walks the item's composite parts at depth 0 with each part's slice of
// the item's state; the visitor returns true to stop.
template <typename Visit>
bool ShapeInterpreter::WalkParts(ShapeItem* item, Visit visit) {
    ShapeHold hold;
    ShapeHeader* shape = g_ShapeManager.GetShape(item->shape);
    if (shape->ShapeClass() != kShapeComposite || CodeLength(shape) <= shapefile::kCodeStart) return false;
    StateView state = ItemState(item);
    PartWalk cursor = PartsOf(shape);
    GroupPart part{};
    uint32_t at = 0;
    for (int32_t k = 0; NextGroupPart(cursor, 0, part); ++k) {
        uint32_t size = TypeEntry(PartShape(part.shape)->ShapeType()).size;
        if (visit(k, part, state.Slice(at, size))) return true;
        at += size;
    }
    return false;
}

uint8_t* ShapeInterpreter::GetGroupPart(ShapeItem* item, int32_t n, int16_t& shape, int32_t& x, int32_t& y,
                                        int32_t& z) {
    shape = item->shape;
    x = item->x;
    y = item->y;
    z = item->z;
    ShapeHold hold;
    if (g_ShapeManager.GetShape(item->shape)->ShapeClass() != kShapeComposite) return item->animData;
    uint8_t* found = nullptr;
    WalkParts(item, [&](int32_t k, const GroupPart& part, const StateView& slice) {
        if (k != n) return false;
        shape = part.shape;
        x = wrap::Add32(x, part.x);
        y = wrap::Add32(y, part.y);
        z = wrap::Add32(z, part.z);
        found = slice.p;
        return true;
    });
    return found;
}

// A composite: the offset of its n-th vital part still standing. A ground
// unit: the offset to the n-th unit still standing of the unit and the
// units following it. Any other item stands at its own position.
bool ShapeInterpreter::LivePartOffset(ShapeItem* item, int32_t n, int32_t& x, int32_t& y, int32_t& z) {
    x = y = z = 0;
    ShapeHold hold;
    if (g_ShapeManager.GetShape(item->shape)->ShapeClass() == kShapeComposite) {
        int32_t k = 0;
        return WalkParts(item, [&](int32_t, const GroupPart& part, const StateView& slice) {
            if ((part.flags & kVitalPart) == 0 || slice.Damage() == anim::kDestroyedState || k++ != n) return false;
            x = part.x;
            y = part.y;
            z = part.z;
            return true;
        });
    }
    if (item->TypeCode() != item_type::kGroundItem) return item->RepairCount() == 0;
    int32_t k = 0;
    int32_t steps = 0;
    for (const FormationItem* f = static_cast<const FormationItem*>(item); f != nullptr && steps < kMaxChain;
         f = f->nextWingman, ++steps) {
        if (f->RepairCount() != 0 || k++ != n) continue;
        x = wrap::Sub32(f->x, item->x);
        y = wrap::Sub32(f->y, item->y);
        z = wrap::Sub32(f->z, item->z);
        return true;
    }
    return false;
}

bool ShapeInterpreter::NearestMarkerPart(ShapeItem* item, int32_t px, int32_t py, int32_t pz, int32_t& x, int32_t& y,
                                         int32_t& z, uint16_t& heading) {
    bool found = false;
    int32_t best = 0;
    WalkParts(item, [&](int32_t, const GroupPart& part, const StateView&) {
        if (part.shape != kMarkerShapeA && part.shape != kMarkerShapeB) return false;
        int32_t wx = wrap::Add32(item->x, part.x), wy = wrap::Add32(item->y, part.y), wz = wrap::Add32(item->z, part.z);
        RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(wx, px), wrap::Sub32(wy, py), wrap::Sub32(wz, pz));
        if (found && r.range >= best) return false;
        found = true;
        best = r.range;
        x = wx;
        y = wy;
        z = wz;
        heading = r.heading;
        return false;
    });
    return found;
}

int32_t ShapeInterpreter::VitalPartsDestroyed(ShapeItem* item) {
    int32_t vital = 0;
    bool standing = false;
    WalkParts(item, [&](int32_t, const GroupPart& part, const StateView& slice) {
        if ((part.flags & kVitalPart) == 0) return false;
        ++vital;
        if (slice.Damage() != anim::kDestroyedState) standing = true;
        return false;
    });
    return standing ? 0 : vital;
}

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
constexpr uint8_t kVar7 = 7, kVar8 = 8, kVar9 = 9, kVar10 = 10, kVar11 = 11, kVar12 = 12, kVar13 = 13,
                  kVar14 = 14, kVar21 = 21, kVar22 = 22, kVar23 = 23;

// A counter that steps 0, 1, ... last and back to 0.
uint8_t Cycle(uint32_t value, uint32_t last) { return static_cast<uint8_t>(value >= last ? 0 : value + 1); }

int32_t Deflection(const StateView& v, int at) { return v.I16(static_cast<uint32_t>(at)) / kDeflectionStep + kDeflectionCentre; }

}  // namespace

void ShapeInterpreter::TurnBy(uint16_t heading) {
    turned = FixedMath::ObjectMatrix(heading, 0, 0);
    FixedMath::MatrixMultiply(turned, *matrix);
    matrix = &turned;
}

void ShapeInterpreter::SetUpType(uint16_t type, ShapeItem* item, const StateView& snapshot, const StateView& live) {
    const bool paused = g_FrameTimer.pauseFlag != 0;
    switch (type) {
        case 4: variables[kVar8] = snapshot.U8(1); break;
        case 1:
        case 5: SetUpAircraft(type, item, live, paused); break;
        case 7:
            if (paused || item == nullptr) break;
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
            int32_t strength = int32_t{g_Career.live.WindSpeed()} * kWindScale / kWindDivisor;
            variables[kVar22] = static_cast<uint8_t>(std::clamp<int32_t>(strength, 0, kTopStep));
            break;
        }
        case 10:
            if (node->shape == kTurretFreeA || node->shape == kTurretFreeB) break;
            TurnBy(snapshot.U16(1));
            variables[kVar22] = static_cast<uint8_t>(std::min<int32_t>(snapshot.U16(3) / kElevationStep, kTopStep));
            break;
        case 11:
            if (paused || item == nullptr) break;
            if (g_Maths.Random() > kBurstChance) g_TransientManager.SpawnDelayedBursts(item, g_FrameRenderer.grid);
            g_SoundManager.PlayLoopedSample(kBurstsSample, item, kSoundVolume, kSoundLoops);
            break;
        case 12:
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
    if (node->shape == kSpinnerShape) {
        if (!paused) live.Set8(anim::kAnimCounter, Cycle(live.U8(anim::kAnimCounter), 3));
        variables[kVar8] = live.U8(anim::kAnimCounter);
    } else {
        for (int k = 0; k < 6; ++k) variables[1 + k] = live.U8(static_cast<uint32_t>(anim::kPartBytes + k));
        variables[kVar7] = static_cast<uint8_t>(ticks10 % 5);
        variables[kVar10] = live.U8(anim::kPartFields);
        variables[kVar11] = live.U8(anim::kPartFields + 1);
        variables[kVar12] = static_cast<uint8_t>(Deflection(live, anim::kElevatorLeft));
        variables[kVar21] = static_cast<uint8_t>(12 - variables[kVar12]);
        variables[kVar13] = static_cast<uint8_t>(Deflection(live, anim::kElevatorRight));
        variables[kVar14] = static_cast<uint8_t>(Deflection(live, anim::kRudder));
        int32_t slot = live.U8(anim::kTrailSlot);
        if (!paused && item != nullptr && slot >= 1 && slot < kTrailSlots) GrowTrail(slot, item->x, item->y, item->z);
    }
    if (type != 5) return;
    if ((live.U8(anim::kBlinkEnable) & 1) != 0) live.Set8(anim::kBlink, live.U8(anim::kBlink) == 0 ? 1 : 0);
    else live.Set8(anim::kBlink, 1);
    variables[kVar9] = live.U8(anim::kBlink);
    if (g_ViewSelector.IsCockpitView()) g_PolygonRenderer.SetBackFaceCulling(false);
}

// A falling load: it swings while destroyed, drops a bomb near by, sinks
// to its resting altitude and there bursts.
void ShapeInterpreter::SetUpFalling(ShapeItem* item, const StateView& live) {
    const bool destroyed = live.Damage() == anim::kDestroyedState;
    if (destroyed && live.I16(6) > kFallLimit) {
        live.Set8(8, Cycle(live.U8(8), 7));
        variables[kVar8] = live.U8(8);
        live.Set16(6, wrap::U16(live.I16(6) - 1));
        live.Set8(1, live.U8(1) | 1);
    }
    if ((live.U8(1) & 1) == 0) {
        if (node->depthKey < kNearDepth && node->shift < kDropExponent) g_TransientManager.SpawnDrop(item, g_FrameRenderer.grid);
    } else if (live.I16(6) > 0) {
        live.Set16(6, wrap::U16(live.I16(6) - 1));
    } else if (int64_t{item->y} > int64_t{live.I32(2)} + kRestMargin) {
        item->y = wrap::Sub32(item->y, destroyed ? kFallDestroyed : kFallIntact);
    } else if (destroyed) {
        g_TransientManager.SpawnExplosion(item, g_FrameRenderer.grid, item->shape);
        item->shape = kEmptyShape;
    }
}

void ShapeInterpreter::SetUpVehicle(uint16_t type, ShapeItem* item, const StateView& snapshot, bool paused) {
    if (snapshot.Damage() != 0 || paused || item == nullptr) return;
    if (g_ShapeManager.GetShape(item->shape)->ShapeClass() == kShapeComposite) return;
    if (type == 13)
        variables[kVar22] = static_cast<uint8_t>(std::min<int32_t>(snapshot.U16(3) / kElevationStep, kTopStep));
    if (item->TypeCode() != item_type::kGroundItem) return;
    g_SoundManager.PlayLoopedSample(type == 13 ? kTrackedSample : kLorrySample, item, kSoundVolume, kSoundLoops);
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
    LauncherWorldPos(item, launcher::kAttachment, 0, x, y, z);
    g_TransientManager.SpawnRisingPuff(item, g_FrameRenderer.grid, x, y, z);
    g_SoundManager.PlayLoopedSample(kSmokingSample, item, kSoundVolume, kSoundLoops);
}

// --- Textured solids, smoke trails and cockpit instruments -----------------------------------

namespace {

constexpr int16_t kSunShape = 126;
constexpr int32_t kMaxTranslucency = 2;
constexpr int32_t kQuarterTurn = 0x4000;
constexpr int32_t kHalfTurn = 0x8000;
constexpr int32_t kTrailSkipped = 3;
constexpr int32_t kTrailHalfWidth = 8;
constexpr int32_t kTrailPuffHalf = 3;
constexpr int32_t kTrailPoint = 1;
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

// Translucent squares and beams fill by the settings' exponent, kept to the
// three fill modes 1, 2 and 4.
void ShapeInterpreter::TranslucentFill() {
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
    if (outer || node->shape != kSunShape) TranslucentFill();
    if (outer) window->SetSmokeMode(0);
    g_PolygonRenderer.BeginTextured(map);
    AddWindow(corners, t);
    g_PolygonRenderer.DrawPolygon();
    if (outer) window->SetSmokeMode(0);
    SolidFill();
}

void ShapeInterpreter::DrawBeam(const ShapePoint& a, const ShapePoint& b, int32_t half, int16_t map,
                                const TextureWindow& t) {
    bool culling = g_PolygonRenderer.SetBackFaceCulling(false);
    if (g_ImageMapCache.GetImageMap(wrap::Abs32(map), 0) != nullptr && a.z >= 0 && b.z >= 0) {
        uint16_t angle = wrap::U16(Maths::ArcTanFine(wrap::Sub32(b.screenX, a.screenX),
                                                     wrap::Sub32(a.screenY, b.screenY)) - kQuarterTurn);
        SinCosPair sc = Maths::SinCos(angle);
        int32_t dx = ShiftBy(wrap::Shl32(wrap::Mul32(half, sc.sin) / 65536, coordShift), a.exponent - kFixedShift);
        int32_t dy = ShiftBy(wrap::Shl32(wrap::Mul32(half, sc.cos) / 65536, coordShift), a.exponent - kFixedShift);
        ShapePoint corners[4] = {a, a, b, b};
        const int32_t sign[4] = {1, -1, -1, 1};
        for (int k = 0; k < 4; ++k) {
            corners[k].x = wrap::Add32(corners[k].x, sign[k] > 0 ? dx : wrap::Neg32(dx));
            corners[k].y = wrap::Add32(corners[k].y, sign[k] > 0 ? dy : wrap::Neg32(dy));
            g_FixedMath.Project(corners[k].x, corners[k].y, corners[k].z, corners[k].screenX, corners[k].screenY);
        }
        if (node->shape != kSunShape) TranslucentFill();
        g_PolygonRenderer.BeginTextured(map);
        AddWindow(corners, t);
        g_PolygonRenderer.DrawPolygon();
        SolidFill();
    }
    g_PolygonRenderer.SetBackFaceCulling(culling);
}

void ShapeInterpreter::DoISphere(const uint8_t*& c) {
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
    c += kShapeOpcodes[kSmokeTrail].length;
    StateView state = ItemState(node->item).Slice(static_cast<uint32_t>(std::max(node->partSlice, 0)),
                                                  anim::kAircraftSize);
    int32_t slot = state.U8(anim::kTrailSlot);
    if (slot < 1 || slot >= kTrailSlots) return;
    int32_t k = 0;
    for (const TrailPoint* q = trails[slot]; q != nullptr; q = q->next, ++k) {
        if (k < kTrailSkipped) continue;
        MakeEyePoint(kTrailPoint, Vector3{wrap::Sub32(q->x, eyePosition.x), wrap::Sub32(q->y, eyePosition.y),
                                          wrap::Sub32(q->z, eyePosition.z)});
        DrawBeam(points[start], points[kTrailPoint], kTrailHalfWidth, map, TextureWindow{0, 0, w, h, h});
        DrawSquare(points[kTrailPoint], kTrailPuffHalf, map, TextureWindow{0, h, w, 2 * h, h}, false);
        points[start] = points[kTrailPoint];
    }
}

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
