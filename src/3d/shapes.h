// Shape files and the shape manager: loads shapes by number on demand or
// from a wanted set, fixes their byte code up once per read (stored jump
// targets become relative jumps, the shapes and image maps they name become
// wanted) and frees them when a flight ends or memory runs short.
//
// The loader is the only gate for shape files: whatever it accepts, the
// interpreter runs unchecked, so it refuses every file whose code could make
// a walk leave the file.
#pragma once
#include <cstdint>

#include "H/bytes.h"
#include "H/shapeops.h"

class FileBlock;

// A shape as the rest of the system holds it: a pointer to the header,
// which starts at file offset 2. Offsets are from the header start.
class ShapeHeader {
public:
    uint8_t ShapeClass() const { return Bytes()[1] >> 6; }
    uint16_t Radius() const { return Word(2); }
    uint16_t LauncherList() const { return Word(4); }
    uint16_t ShapeType() const { return Word(6); }
    int16_t BoxX() const { return static_cast<int16_t>(Word(8)); }
    int16_t BoxY() const { return static_cast<int16_t>(Word(10)); }
    int16_t BoxZ() const { return static_cast<int16_t>(Word(12)); }
    uint16_t MainEntry() const { return Word(14); }
    uint16_t DestroyedEntry() const { return Word(16); }
    uint16_t StrengthWord() const { return Word(18); }
    uint8_t Strength() const { return StrengthWord() & 0x3F; }
    uint8_t RepairCount() const { return (StrengthWord() >> 8) & 0x1F; }
    uint8_t RepairUnit() const { return (StrengthWord() >> 13) & 3; }

    // Rewritten in memory for composites (launcher list, state size, and
    // whether a part has launchers).
    void SetLauncherList(uint16_t offset) { SetWord(4, offset); }
    void SetShapeType(uint16_t value) { SetWord(6, value); }
    void SetFlagBit(bool on) { Bytes()[1] = static_cast<uint8_t>((Bytes()[1] & ~1u) | (on ? 1u : 0u)); }
    bool FlagBit() const { return (Bytes()[1] & 1) != 0; }

    // The header is the start of the shape's bytes in the loaded file; the
    // byte code and launcher list are reached from it, and the file's length
    // word lies just before it. Read through a plain pointer: the code runs
    // far past the header's own 20 bytes.
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    uint8_t* At(uint16_t offset) { return Bytes() + offset; }
    const uint8_t* At(uint16_t offset) const { return Bytes() + offset; }
    const uint8_t* FileStart() const { return Bytes() - shapefile::kHeaderStart; }
    // The byte code: from the first instruction up to the shape's length.
    const uint8_t* CodeStart() const { return FileStart() + shapefile::kCodeStart; }
    const uint8_t* CodeEnd() const { return FileStart() + bytes::Get16(FileStart()); }
    bool InCode(const uint8_t* p) const { return p >= CodeStart() && p < CodeEnd(); }

private:
    uint16_t Word(int at) const { return static_cast<uint16_t>(Bytes()[at] | (Bytes()[at + 1] << 8)); }
    void SetWord(int at, uint16_t v) {
        Bytes()[at] = static_cast<uint8_t>(v);
        Bytes()[at + 1] = static_cast<uint8_t>(v >> 8);
    }
};

inline constexpr int kShapeSlotCount = 1023;   // shape numbers 0-1022
inline constexpr int kWantedWords = 1024 / 32;
inline constexpr int kShapeComposite = 3;

class ShapeManager {
public:
    // The fix-up action of an opcode: runs with the cursor on the first
    // operand byte and returns the length of the instruction's variable
    // tail (0 for most).
    using FixupAction = uint32_t (ShapeManager::*)(uint8_t* operand);
    struct FixupEntry {
        FixupAction action;  // null: the instruction is its fixed length
        uint16_t length;
    };

    void AddWanted(const uint32_t* set);  // ORs a 1023-bit set into the wanted set
    void LoadWantedShapes();
    bool LoadShape(int32_t number);
    ShapeHeader* GetShape(int32_t number);
    // The file of the shape GetShape gives for a number.
    static uint16_t FileOf(int32_t number) {
        return static_cast<uint16_t>(shapefile::kFirstFile + (number == 0 ? 1 : number));
    }
    uint8_t ShapeStrength(int32_t number);
    static uint8_t ShapeClass(const ShapeHeader* shape) { return shape->ShapeClass(); }
    void FreeAll();
    void FreeShape(int32_t slot);
    bool Loaded(int32_t number) const;
    bool Wanted(int32_t number) const;
    void MarkWanted(int32_t number);

    // The load parser of shape files.
    static void FixupShape(uint8_t** data, uint32_t* size);
    void FixupCode(uint8_t* file, uint32_t size);

    // Every walk of shape code that may load another shape holds the
    // manager: a purge in mid-walk would free the shape being walked.
    void Hold() { ++holds; }
    void Unhold() { --holds; }
    bool Enabled() const { return holds == 0; }

    FileBlock** slots = nullptr;
    uint16_t slotCount = kShapeSlotCount;
    uint16_t counter = 0;
    uint32_t wantedBits[kWantedWords] = {};
    uint32_t* wanted = wantedBits;
    uint8_t* fixing = nullptr;  // the length word of the shape being fixed up
    int32_t holds = 0;          // the enable flag, counted: enabled while 0

private:
    // The checks and actions of the fix-up walk.
    uint32_t ScanInstruction(uint32_t at, uint32_t length);
    void CheckEntries(uint32_t length);
    bool IsStart(uint32_t at) const;
    uint32_t OffsetOf(const uint8_t* p) const { return static_cast<uint32_t>(p - fixing); }
    void Relocate(uint8_t* word, const uint8_t* base, bool forwardOnly);
    void CheckTarget(uint32_t target);
    void CheckPoint(int32_t index);
    void CheckRef(uint16_t ref);
    void CheckRange(const uint8_t* op);
    void CheckState(uint16_t index);
    void CheckMap(int16_t number);

public:
    uint32_t PolygonTail(uint8_t* op);
    uint32_t NPointsTail(uint8_t* op);
    uint32_t NTPointsTail(uint8_t* op);
    uint32_t NVecTail(uint8_t* op);
    uint32_t NPoint2xTail(uint8_t* op);
    uint32_t RelPolygonTail(uint8_t* op);
    uint32_t JumpAtZero(uint8_t* op);
    uint32_t GotoJump(uint8_t* op);
    uint32_t IfCrossJump(uint8_t* op);
    uint32_t BitsOffJumps(uint8_t* op);
    uint32_t IfCaseTable(uint8_t* op);
    uint32_t NSubsTable(uint8_t* op);
    uint32_t GroupPart(uint8_t* op);
    uint32_t Point2x(uint8_t* op);
    uint32_t CheckOperands(uint8_t* op);
    uint32_t Switch(uint8_t* op);
    uint32_t Dial(uint8_t* op);
    uint32_t CardInstrument(uint8_t* op);
};

extern ShapeManager g_ShapeManager;

// Holds the shape manager for the life of a walk of shape code.
class ShapeHold {
public:
    ShapeHold() { g_ShapeManager.Hold(); }
    ~ShapeHold() { g_ShapeManager.Unhold(); }
    ShapeHold(const ShapeHold&) = delete;
    ShapeHold& operator=(const ShapeHold&) = delete;
};

void InitShapesModule();
void DoneShapesModule();
