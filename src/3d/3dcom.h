// The shape interpreter: draws one queued draw node by running its shape's
// byte code. The opcodes transform the shape's points into eye space and
// project them, test the item's shape state, the view and the distance,
// choose colours and hand polygons, lines and dots to the polygon
// rasteriser and the window.
#pragma once
#include <cstdint>

#include "3d/fixmath.h"
#include "H/shapeops.h"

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

// One point of a smoke trail: the lists run from the newest point to the
// oldest.
struct TrailPoint {
    int32_t x;
    int32_t y;
    int32_t z;
    TrailPoint* next;  // the next older point
    uint16_t life;     // 40 when made, one less a drawing
    uint8_t spare;
};

// A part record of a composite (`dogroupno`): the part's shape and its
// offset from the composite's origin in world units.
struct GroupPart {
    int16_t shape;
    int32_t x;
    int16_t y;
    int32_t z;
    uint8_t flags;  // bit 6: a vital part
};

// The layout of the per-item shape state (`AnimData`), kept in saved games.
namespace anim {
// Byte 0: bits 0-2 the launcher count, 3-4 the damage state, 5-7 the kind.
inline constexpr uint8_t kLauncherCountMask = 0x07;
inline constexpr int kDamageShift = 3;
inline constexpr uint8_t kDamageMask = 0x18;
inline constexpr uint8_t kDestroyedState = 3;
// Launcher slots: up to four, slot k at byte 1 + 17k.
inline constexpr int kFirstSlot = 1;
inline constexpr int kSlotSize = 17;
inline constexpr int kSlotCount = 4;
inline constexpr int kSlotHeading = 0;
inline constexpr int kSlotElevation = 2;
inline constexpr int kSlotKind = 4;
inline constexpr int kSlotWordA = 5;
inline constexpr int kSlotWordB = 7;
inline constexpr int kSlotRounds = 9;
inline constexpr int kSlotLast = 15;
// Aircraft (type 1) and the player's aircraft (type 5).
inline constexpr int kPartBytes = 69;     // six part bytes, variables 1-6
inline constexpr int kPartFields = 75;    // eight two-bit part fields, variables 10-11
inline constexpr int kWord77 = 77;
inline constexpr int kElevatorLeft = 85;  // i16 deflections, variables 12-14
inline constexpr int kElevatorRight = 87;
inline constexpr int kRudder = 89;
inline constexpr int kWord91 = 91;
inline constexpr int kTrailSlot = 93;
inline constexpr int kAnimCounter = 94;
inline constexpr int kBlink = 95;
inline constexpr int kCompassHeading = 100;
inline constexpr int kWord108 = 108;
inline constexpr int kBlinkEnable = 112;
inline constexpr uint8_t kKindAircraft = 0xC0;
inline constexpr int kAircraftSize = 95;
inline constexpr int kPlayerSize = 113;
}  // namespace anim

// A bounded window on shape state: reads past its end give 0 and writes
// past it do nothing, so a block shorter than its shape's layout (restored
// saved games write whole blocks, whatever byte 0 says) is never overrun.
struct StateView {
    uint8_t* p = nullptr;
    uint32_t n = 0;

    bool Has(uint32_t at, uint32_t bytes) const { return p != nullptr && at <= n && bytes <= n - at; }
    uint8_t U8(uint32_t at) const { return Has(at, 1) ? p[at] : 0; }
    uint16_t U16(uint32_t at) const { return Has(at, 2) ? static_cast<uint16_t>(p[at] | p[at + 1] << 8) : 0; }
    int16_t I16(uint32_t at) const { return static_cast<int16_t>(U16(at)); }
    int32_t I32(uint32_t at) const {
        return static_cast<int32_t>(static_cast<uint32_t>(U16(at)) | static_cast<uint32_t>(U16(at + 2)) << 16);
    }
    void Set8(uint32_t at, uint8_t v) const {
        if (Has(at, 1)) p[at] = v;
    }
    void Set16(uint32_t at, uint16_t v) const {
        if (!Has(at, 2)) return;
        p[at] = static_cast<uint8_t>(v);
        p[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void Set32(uint32_t at, uint32_t v) const {
        if (!Has(at, 4)) return;
        Set16(at, static_cast<uint16_t>(v));
        Set16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    uint8_t Damage() const { return static_cast<uint8_t>((U8(0) & anim::kDamageMask) >> anim::kDamageShift); }
    // A view of `bytes` bytes from `at`, cut at the end of this one.
    StateView Slice(uint32_t at, uint32_t bytes) const {
        if (p == nullptr || at >= n) return {};
        return {p + at, bytes < n - at ? bytes : n - at};
    }
};

// The whole state block an item owns.
StateView ItemState(const ShapeItem* item);

// Launcher kinds by their high four bits.
namespace launcher {
inline constexpr uint8_t kContact = 0x3;
inline constexpr uint8_t kAttachment = 0x4;
inline constexpr uint8_t kBombs = 0x10;
inline constexpr int32_t kBombWeight = 80;   // each bomb's share of the load
inline constexpr int kAnyKind = -1;
}  // namespace launcher

class ShapeInterpreter {
public:
    static constexpr int kHandlerCount = 106;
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

    // --- Per-item shape state ---------------------------------------------
    // Size in bytes of the shape state that items of a shape carry; for a
    // composite the sum of its parts', kept in its header once computed.
    int32_t AnimDataSize(int16_t shape);
    // Replaces the item's shape state with a zero-filled block of its
    // shape's size and initialises it; `count` is the load of bomb racks.
    // Returns the size.
    int32_t NewAnimData(ShapeItem* item, int32_t count);
    void InitAnimData(ShapeItem* item, int32_t count);
    // Writes one shape's start values into `state` (`room` bytes); returns
    // the bomb load (count x 80) when the shape has bomb racks, else 0.
    int32_t InitPartState(int16_t shape, uint8_t* state, int32_t room, int32_t count);
    // A copy of the state of one shape, or one part at `offset` of the
    // item's block; the copy has the shape's size.
    uint8_t* SnapshotAnimData(const ShapeItem* item, int32_t offset, int16_t shape);
    // The player's aircraft gets the larger block of the cockpit instruments.
    void MakePlayerAnim(ShapeItem* item);
    void StopTrail(ShapeItem* item);
    void FreeTrail(int32_t slot);

    // --- Composites, launchers and attachment points ------------------------
    // A walk over a composite's part records and the depth branches among
    // them; it stays inside the shape's code and takes a bounded number of
    // steps, whatever the file holds.
    struct PartWalk {
        const uint8_t* cursor = nullptr;
        const ShapeHeader* shape = nullptr;
        uint32_t steps = 0;
    };
    static PartWalk PartsOf(const ShapeHeader* shape);
    // From the cursor to the next part record that the depth selects.
    bool NextGroupPart(PartWalk& walk, int32_t depth, GroupPart& part);
    int32_t LauncherCount(int16_t shape);
    // The operands (kind byte first) of the shape's n-th launcher record.
    const uint8_t* GetLauncherPos(int16_t shape, int32_t n);
    // The item's n-th launcher whose kind's high four bits equal the filter
    // (launcher::kAnyKind: any): its world position and its slot, or null.
    uint8_t* LauncherWorldPos(ShapeItem* item, int32_t filter, int32_t n, int32_t& x, int32_t& y, int32_t& z);
    void LauncherPosition(const ShapeItem* item, const uint8_t* record, int32_t shift, int32_t& x, int32_t& y,
                          int32_t& z, const Vector3* partOffset);
    void ContactPointPos(ShapeItem* item, int32_t n, int32_t& x, int32_t& y, int32_t& z);
    // Part n's slice of the item's state, its shape and world position.
    uint8_t* GetGroupPart(ShapeItem* item, int32_t n, int16_t& shape, int32_t& x, int32_t& y, int32_t& z);
    bool LivePartOffset(ShapeItem* item, int32_t n, int32_t& x, int32_t& y, int32_t& z);
    bool NearestMarkerPart(ShapeItem* item, int32_t px, int32_t py, int32_t pz, int32_t& x, int32_t& y,
                           int32_t& z, uint16_t& heading);
    int32_t VitalPartsDestroyed(ShapeItem* item);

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
    Matrix3 turned{};  // the matrix of a shape turned by its own heading
    // The frame's eye (the frame renderer's): smoke trails are drawn from
    // world positions.
    Vector3 eyePosition{};
    Matrix3 eyeMatrix{};
    void SetEye(const Vector3& position, const Matrix3& m) {
        eyePosition = position;
        eyeMatrix = m;
    }
    ShapePoint points[shapefile::kPointCount] = {};

    // Guards against shape code that would never end or that would leave
    // the shape: the code of the shape being run.
    int32_t callDepth = 0;
    uint32_t steps = 0;
    const uint8_t* codeStart = nullptr;
    const uint8_t* codeEnd = nullptr;

    // The steps of DrawShape: the shape variables of the node, then its
    // code from the main or the destroyed entry.
    ShapeHeader* SetUpVariables();
    // One shape type's variables, effects and sounds.
    void SetUpType(uint16_t type, ShapeItem* item, const StateView& snapshot, const StateView& live);
    void SetUpAircraft(uint16_t type, ShapeItem* item, const StateView& live, bool paused);
    void SetUpFalling(ShapeItem* item, const StateView& live);
    void SetUpVehicle(uint16_t type, ShapeItem* item, const StateView& snapshot, bool paused);
    void SetUpBurning(ShapeItem* item, const StateView& live);
    // The trail of a slot ages by one drawing and gets a point in front.
    void GrowTrail(int32_t slot, int32_t x, int32_t y, int32_t z);
    void RunShapeProgram(ShapeHeader* shape);
    // `dogosubno`: runs the code at the jump's target up to its return.
    void RunSubroutine(const uint8_t*& cursor);

private:
    int32_t CompositeSize(ShapeHeader* shape);
    void InitLaunchers(ShapeHeader* shape, const StateView& v, uint16_t type, int32_t count, int32_t& load);
    // `number` is the shape's number: a malformed list names its file.
    const uint8_t* LauncherRecord(int16_t number, ShapeHeader* shape, int32_t n, int lineOpcode, int lineOther);
    ShapeHeader* PartShape(int16_t number);
    template <typename Visit>
    bool WalkParts(ShapeItem* item, Visit visit);
    void TurnBy(uint16_t heading);
    void RunLoop(const uint8_t*& cursor);
    void RunAt(const uint8_t* start);

    // The point transform: coordinates already moved by the coordinate shift.
    void MakePoint(int32_t index, int32_t x, int32_t y, int32_t z);
    // Brings a rotated vector and the node to one block exponent.
    int32_t ShareExponent(Vector3& v, int32_t e);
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
    void DoISphere(const uint8_t*& c);
    void DoOSphere(const uint8_t*& c);
    void DoICylinder(const uint8_t*& c);
    void DoSmokeTrail(const uint8_t*& c);
    void DoDial(const uint8_t*& c);
    void DoCompass(const uint8_t*& c);
    void DoInclinometer(const uint8_t*& c);

    // A textured rectangle's texture window: u from ulow to uhigh - 1, v
    // from vlow to vhigh - 1, moved down by step x variable 8.
    struct TextureWindow {
        int32_t ulow, vlow, uhigh, vhigh, step;
    };
    void DrawSquare(const ShapePoint& p, int32_t half, int16_t map, const TextureWindow& t, bool outer);
    void DrawBeam(const ShapePoint& a, const ShapePoint& b, int32_t half, int16_t map, const TextureWindow& t);

private:
    void TranslucentFill();
    void SolidFill();
    void AddWindow(const ShapePoint* corners, const TextureWindow& t);
    void MakeEyePoint(int32_t index, Vector3 v);
    StateView InstrumentState() const;
    bool LookingForwards() const;
};

extern ShapeInterpreter g_ShapeInterpreter;
