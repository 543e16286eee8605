// The shape interpreter: draws one queued draw node by running its shape's
// byte code. The opcodes transform the shape's points into eye space and
// project them, test the item's shape state, the view and the distance,
// choose colours and hand polygons, lines and dots to the polygon
// rasteriser and the window.
#pragma once
#include <cstdint>

#include "3d/fixmath.h"

class ShapeItem;
class ShapeHeader;
struct DrawNode;
struct Window;

// One entry of the point table, rewritten by every shape that uses it.
struct ShapePoint {
    int32_t x;        // eye space, 16.16 scaled by 2^exponent
    int32_t y;
    int32_t z;
    int32_t screenX;  // projected
    int32_t screenY;
    uint16_t exponent;
    uint16_t spare;
};

struct TrailPoint;

class ShapeInterpreter {
public:
    static constexpr int kHandlerCount = 106;
    static constexpr int kPointCount = 300;
    static constexpr int kVariableCount = 24;
    static constexpr int kKeptVariables = 22;  // bytes 22-23 last from shape to shape
    static constexpr int kTrailSlots = 7;      // slots 1-6 in use
    static constexpr int32_t kNearHaze = 200000;
    static constexpr int32_t kFarHaze = 400000;

    // A handler runs with the cursor on its first operand byte and leaves
    // it on the next op byte.
    using Handler = void (*)(ShapeInterpreter& interpreter, const uint8_t*& cursor);

    ShapeInterpreter();
    ~ShapeInterpreter();
    ShapeInterpreter(const ShapeInterpreter&) = delete;
    ShapeInterpreter& operator=(const ShapeInterpreter&) = delete;

    // Draws one shape node (kinds 5 and 6) into the window with the matrix
    // from eye space to the shape's axes.
    void DrawShape(Window* target, DrawNode* drawNode, const Matrix3& rotation);
    // Once a frame: the frame's ticks join the shape clock.
    void AdvanceClock();

    // Size in bytes of the shape state that items of a shape carry.
    int32_t AnimDataSize(int16_t shape);
    // Replaces the item's shape state with a zero-filled block of its
    // shape's size; returns the size.
    int32_t NewAnimData(ShapeItem* item, int32_t count);

    // The haze level 0-255 of the current node's depth.
    int32_t HazeLevel() const;

    Handler handlers[kHandlerCount];
    uint8_t* variables = nullptr;
    int32_t nearHaze = kNearHaze;
    int32_t farHaze = kFarHaze;
    int32_t depth = 0;
    const Matrix3* matrix = nullptr;
    DrawNode* node = nullptr;
    Window* window = nullptr;
    uint8_t colour = 0;
    uint16_t rangeCount = 0;
    uint16_t textureMap = 0;
    uint16_t coordShift = 0;
    uint16_t initValue = 0;
    int32_t ticks = 0;
    int32_t ticks10 = 0;
    int32_t ticks100 = 0;
    TrailPoint* trails[kTrailSlots] = {};
    ShapePoint points[kPointCount] = {};

    // Guards against shape code that would never end.
    int32_t callDepth = 0;
    uint32_t steps = 0;

    // The steps of DrawShape: the shape variables of the node, then its
    // code from the main or the destroyed entry.
    ShapeHeader* SetUpVariables();
    void RunShapeProgram(ShapeHeader* shape);
    // `dogosubno`: runs the code at the jump's target up to its return.
    void RunSubroutine(const uint8_t*& cursor);

private:
    void RunLoop(const uint8_t*& cursor);
    void RunAt(const uint8_t* start);

    // The point transform: coordinates already moved by the coordinate shift.
    void MakePoint(int32_t index, int32_t x, int32_t y, int32_t z);
    void MakeShapePoint(int32_t index, int16_t x, int16_t y, int16_t z);
    uint8_t Haze(uint8_t c) const;
    const ShapePoint& Ref(const uint8_t* word) const;

public:
    // The opcodes' handlers, as the handler table names them.
    void Skip(const uint8_t*& c);
    void Stop(const uint8_t*& c);
    void Nothing(const uint8_t*& c);
    void SkipByte(const uint8_t*& c);
    void BadOpcode(const uint8_t*& c);
    void DoPoint(const uint8_t*& c);
    void DoNPoints(const uint8_t*& c);
    void DoPoint2x(const uint8_t*& c);
    void DoNPoint2x(const uint8_t*& c);
    void DoNTPoints(const uint8_t*& c);
    void DoPolygon(const uint8_t*& c);
    void DoSmoothPolygon(const uint8_t*& c);
    void DoRelPolygon(const uint8_t*& c);
    void DoSmoothRelPolygon(const uint8_t*& c);
    void DoCreateIPoly(const uint8_t*& c);
    void DoCopyIVert(const uint8_t*& c);
    void DoDrawIPoly(const uint8_t*& c);
    void DoDrawIPolyS(const uint8_t*& c);
    void DoDrawRPoly(const uint8_t*& c);
    void DoDrawOPoly(const uint8_t*& c);
    void DoLine(const uint8_t*& c);
    void DoDot(const uint8_t*& c);
    void DoSetColour(const uint8_t*& c);
    void DoSetColour256(const uint8_t*& c);
    void DoSmoke(const uint8_t*& c);
    void DoNVec(const uint8_t*& c);
    void DoIfCross(const uint8_t*& c);
    void DoGosub(const uint8_t*& c);
    void DoGoto(const uint8_t*& c);
    void DoSwitch(const uint8_t*& c);
    void DoIfCase(const uint8_t*& c);
    void DoNSubs(const uint8_t*& c);
    void DoBitsOff(const uint8_t*& c);
    void DoDrawBetween(const uint8_t*& c);
};

extern ShapeInterpreter g_ShapeInterpreter;
