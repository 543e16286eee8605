// Shape files and the shape manager.
#include "3d/shapes.h"

#include <cstring>
#include <string>

#include "3d/imagemap.h"
#include "H/bytes.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/doserror.h"

ShapeManager g_ShapeManager;

namespace {

constexpr char kWhere[] = "C:3d\\shapes.cpp";
constexpr int kLineBadShape = 553;      // every fault of a shape file
constexpr int kLineShapeNumber = 560;   // a shape number outside 0-1022
constexpr int kLineNoMemory = 561;      // no room for the slot table or a block

using namespace shapefile;
using namespace shapeop;
using SM = ShapeManager;

// Every fault of a shape file: the report names the file (the fix-up runs
// as its load parser) and the fault.
[[noreturn]] void BadShape(const std::string& what) { RefuseDataFile(kWhere, kLineBadShape, what); }

uint16_t Word(const uint8_t* p) { return bytes::Get16(p); }
int16_t SWord(const uint8_t* p) { return static_cast<int16_t>(Word(p)); }
void SetWord(uint8_t* p, uint16_t v) { bytes::Put16(p, v); }

// One bit per byte of the file being fixed up: set where an instruction starts.
uint8_t g_starts[65536 / 8];

void MarkStart(uint32_t at) { g_starts[at >> 3] = static_cast<uint8_t>(g_starts[at >> 3] | (1u << (at & 7))); }

// The plain operand checks: what the operand at each offset names. A map
// the instruction creates is also marked wanted in the image map cache.
enum class Names : uint8_t { Nothing, Ref, Point, State, Map, WantedMap };
struct OperandCheck {
    Names what;
    uint8_t at;
};
struct OperandChecks {
    uint8_t opcode;
    OperandCheck checks[2];
};
constexpr OperandChecks kOperandChecks[] = {
    {1, {{Names::Ref, 0}}},
    {4, {{Names::State, 0}, {Names::Map, 2}}},
    {5, {{Names::Ref, 0}, {Names::Ref, 2}}},
    {17, {{Names::Ref, 0}}},
    {61, {{Names::WantedMap, 0}}},
    {64, {{Names::Point, 0}}},
    {79, {{Names::Point, 0}, {Names::Map, 6}}},
    {90, {{Names::Point, 0}, {Names::Map, 2}}},
    {92, {{Names::Map, 4}}},  // the two point bytes cannot pass 255
    {94, {{Names::WantedMap, 2}, {Names::WantedMap, 0}}},
    {97, {{Names::State, 0}}},
    {99, {{Names::Point, 0}, {Names::Map, 6}}},
};

// The fix-up table: an action and the fixed operand length of each opcode.
constexpr SM::FixupEntry Entry(int opcode, SM::FixupAction action = nullptr) {
    return {action, kShapeOpcodes[opcode].length};
}

constexpr SM::FixupEntry kFixups[kShapeOpcodeCount] = {
    Entry(0),   Entry(1, &SM::CheckOperands),       Entry(2, &SM::PolygonTail), Entry(3),
    Entry(4, &SM::CheckOperands),   Entry(5, &SM::CheckOperands), Entry(6),  Entry(7, &SM::IfCrossJump),
    Entry(8, &SM::JumpAtZero),  Entry(9),  Entry(10), Entry(11), Entry(12, &SM::GroupPart),
    Entry(13, &SM::GotoJump),   Entry(14), Entry(15), Entry(16), Entry(17, &SM::CheckOperands),
    Entry(18), Entry(19), Entry(20), Entry(21), Entry(22, &SM::PolygonTail), Entry(23), Entry(24),
    Entry(25, &SM::NPointsTail), Entry(26), Entry(27), Entry(28), Entry(29), Entry(30), Entry(31),
    Entry(32, &SM::Switch),     Entry(33), Entry(34, &SM::Point2x), Entry(35),
    Entry(36, &SM::IfCaseTable), Entry(37), Entry(38), Entry(39), Entry(40), Entry(41), Entry(42),
    Entry(43), Entry(44, &SM::PolygonTail), Entry(45), Entry(46), Entry(47),
    Entry(48, &SM::RelPolygonTail), Entry(49), Entry(50), Entry(51), Entry(52), Entry(53), Entry(54),
    Entry(55), Entry(56, &SM::PolygonTail), Entry(57), Entry(58), Entry(59), Entry(60),
    Entry(61, &SM::CheckOperands), Entry(62), Entry(63), Entry(64, &SM::CheckOperands),
    Entry(65, &SM::RelPolygonTail), Entry(66, &SM::RelPolygonTail), Entry(67, &SM::NSubsTable),
    Entry(68), Entry(69), Entry(70), Entry(71, &SM::NVecTail), Entry(72),
    Entry(73, &SM::NPoint2xTail), Entry(74), Entry(75), Entry(76), Entry(77, &SM::BitsOffJumps),
    Entry(78), Entry(79, &SM::CheckOperands), Entry(80), Entry(81), Entry(82), Entry(83), Entry(84), Entry(85),
    Entry(86, &SM::NTPointsTail), Entry(87), Entry(88), Entry(89), Entry(90, &SM::CheckOperands),
    Entry(91), Entry(92, &SM::CheckOperands), Entry(93, &SM::JumpAtZero), Entry(94, &SM::CheckOperands),
    Entry(95), Entry(96), Entry(97, &SM::CheckOperands), Entry(98), Entry(99, &SM::CheckOperands), Entry(100),
    Entry(101, &SM::Dial), Entry(102, &SM::CardInstrument), Entry(103),
    Entry(104, &SM::CardInstrument), Entry(105),
};

// Where an instruction's count stands and how long its tail is: the bytes
// that must be read before the tail is known, and the tail for a count.
struct TailForm {
    uint8_t head;       // operand bytes that hold the count (at least the fixed length)
    uint8_t countAt;    // offset of the count
    uint8_t countSize;  // 1 or 2; 0: no tail
    uint8_t perEntry;   // tail bytes per counted entry
    int8_t extra;       // tail bytes besides the entries
};

TailForm TailOf(int opcode) {
    switch (opcode) {
        case kPolygon: case kQuickPolygon: case kSmoothPolygon: case kQuickSmoothPolygon:
            return {1, 0, 1, 2, 0};
        case kNPoints: return {4, 2, 2, 6, 0};
        case kNTPoints: return {16, 2, 2, 12, 0};
        case kNVec: return {4, 2, 2, 3, 0};
        case kNPoint2x: return {4, 2, 2, 8, 0};
        case kRelPolygon: case kSmoothRelPolygon: case kQuickRelPolygon: return {3, 0, 1, 1, -1};
        case kIfCase: return {3, 2, 1, 2, 3};
        case kNSubs: return {2, 0, 2, 2, 2};
        default: return {kShapeOpcodes[opcode].length, 0, 0, 0, 0};
    }
}

uint32_t CountAt(const uint8_t* operand, const TailForm& form) {
    return form.countSize == 1 ? operand[form.countAt] : Word(operand + form.countAt);
}

// The tail of an instruction whose head has been read; a relative polygon
// of no points is refused (a tail of -1 bytes: the walk could not go on).
uint32_t TailLength(int opcode, const uint8_t* operand) {
    TailForm form = TailOf(opcode);
    if (form.countSize == 0) return 0;
    uint32_t n = CountAt(operand, form);
    if (n == 0 && form.extra < 0) BadShape("a relative polygon has no points");
    return static_cast<uint32_t>(static_cast<int32_t>(n * form.perEntry) + form.extra);
}

}  // namespace

// --- Loading ---------------------------------------------------------------------------------

void InitShapesModule() {
    ShapeManager& sm = g_ShapeManager;
    sm = ShapeManager{};
    sm.wanted = sm.wantedBits;  // its own set, not the copied one's
    sm.slots = static_cast<FileBlock**>(::operator new(sizeof(FileBlock*) * kShapeSlotCount));
    if (sm.slots == nullptr) FatalLine(kWhere, kLineNoMemory);
    std::memset(sm.slots, 0, sizeof(FileBlock*) * kShapeSlotCount);
}

void DoneShapesModule() {
    ShapeManager& sm = g_ShapeManager;
    if (sm.slots == nullptr) return;
    for (int n = 0; n < kShapeSlotCount; ++n) sm.FreeShape(n);
    ::operator delete(sm.slots);
    sm.slots = nullptr;
}

void ShapeManager::AddWanted(const uint32_t* set) {
    for (int w = 0; w < kWantedWords; ++w) wanted[w] |= set[w];
    wanted[kWantedWords - 1] &= 0x7FFFFFFF;  // bit 1023 names no shape
}

void ShapeManager::MarkWanted(int32_t number) {
    if (number < 0 || number >= kShapeSlotCount) return;
    wanted[number >> 5] |= 1u << (number & 31);
}

bool ShapeManager::Wanted(int32_t number) const {
    return number >= 0 && number < kShapeSlotCount && (wanted[number >> 5] >> (number & 31) & 1) != 0;
}

bool ShapeManager::Loaded(int32_t number) const {
    return slots != nullptr && number >= 0 && number < kShapeSlotCount && slots[number] != nullptr;
}

void ShapeManager::LoadWantedShapes() {
    bool loaded = true;
    while (loaded) {
        loaded = false;
        for (int n = 0; n < kShapeSlotCount; ++n)
            if (Wanted(n) && LoadShape(n)) loaded = true;
    }
}

bool ShapeManager::LoadShape(int32_t number) {
    if (number == 0) number = 191;
    if (number < 0 || number >= kShapeSlotCount) FatalLine(kWhere, kLineShapeNumber);
    if (slots[number] != nullptr) return false;
    auto* block = new FileBlock(static_cast<uint16_t>(kFirstFile + number), &ShapeManager::FixupShape);
    if (block == nullptr) FatalLine(kWhere, kLineNoMemory);
    slots[number] = block;
    MarkWanted(number);
    return true;
}

ShapeHeader* ShapeManager::GetShape(int32_t number) {
    if (number == 0) number = 1;
    if (number < 0 || number >= kShapeSlotCount) FatalLine(kWhere, kLineShapeNumber);
    if (slots[number] == nullptr) LoadShape(number);
    return reinterpret_cast<ShapeHeader*>(slots[number]->Data() + kHeaderStart);
}

uint8_t ShapeManager::ShapeStrength(int32_t number) { return GetShape(number)->Strength(); }

void ShapeManager::FreeAll() {
    if (!Enabled() || slots == nullptr) return;
    for (int n = 0; n < kShapeSlotCount; ++n) {
        if (!Wanted(n)) continue;
        FreeShape(n);
        wanted[n >> 5] &= ~(1u << (n & 31));
    }
}

void ShapeManager::FreeShape(int32_t slot) {
    if (slots == nullptr || slot < 0 || slot >= kShapeSlotCount) return;
    delete slots[slot];
    slots[slot] = nullptr;
}

// --- Fix-up ----------------------------------------------------------------------------------

void ShapeManager::FixupShape(uint8_t** data, uint32_t* size) { g_ShapeManager.FixupCode(*data, *size); }

void ShapeManager::FixupCode(uint8_t* file, uint32_t size) {
    fixing = file;
    if (size < kCodeStart) BadShape("it is shorter than its header");
    uint32_t length = Word(file);
    if (length < kCodeStart || length > size)
        BadShape(Formatted("its code's length %u lies outside its %u bytes", length, size));

    // First every instruction start, so that jumps and entries can be
    // checked against them; the walk refuses what runs past the shape.
    // Anything else a shape's code may do (jump back, loop, end on any
    // instruction) is the interpreter's to bound when it runs.
    std::memset(g_starts, 0, sizeof g_starts);
    for (uint32_t at = kCodeStart; at < length;) at = ScanInstruction(at, length);
    CheckEntries(length);

    for (uint32_t at = kCodeStart; at < length;) {
        uint8_t opcode = file[at] >> 1;
        uint8_t* operand = file + at + 1;
        const FixupEntry& entry = kFixups[opcode];
        uint32_t tail = entry.action != nullptr ? (this->*entry.action)(operand) : 0;
        at += 1 + entry.length + tail;
    }
}

uint32_t ShapeManager::ScanInstruction(uint32_t at, uint32_t length) {
    MarkStart(at);
    uint8_t opcode = fixing[at] >> 1;
    if (opcode == 0 || opcode > kLastShapeOpcode || opcode == kDummy)
        BadShape(Formatted("byte %u holds opcode %d, which is no instruction", at, opcode));
    TailForm form = TailOf(opcode);
    if (at + 1 + form.head > length) BadShape(Formatted("the instruction at byte %u runs past its code", at));
    uint32_t end = at + 1 + kShapeOpcodes[opcode].length + TailLength(opcode, fixing + at + 1);
    if (end > length) BadShape(Formatted("the instruction at byte %u runs past its code", at));
    return end;
}

bool ShapeManager::IsStart(uint32_t at) const {
    return at >= kCodeStart && at < Word(fixing) && (g_starts[at >> 3] >> (at & 7) & 1) != 0;
}

// An entry the drawing runs from must start an instruction when it lies in
// the code; one outside it (a destroyed entry of 0, say) is left to the
// interpreter, which stops cleanly should it ever be run. The launcher list
// is read as records, so it must start one.
void ShapeManager::CheckEntries(uint32_t length) {
    if (length == kCodeStart) return;  // no code: nothing to enter, nothing drawn
    const uint8_t* header = fixing + kHeaderStart;
    CheckTarget(kHeaderStart + Word(header + 14));
    CheckTarget(kHeaderStart + Word(header + 16));
    uint16_t launchers = Word(header + 4);
    if (launchers != 0 && !IsStart(kHeaderStart + launchers))
        BadShape("its launcher list does not start an instruction");
}

// Where a jump lands inside the code it must land on an instruction, not in
// the middle of one; a landing outside the code is the interpreter's to stop.
void ShapeManager::CheckTarget(uint32_t target) {
    if (target >= kCodeStart && target < Word(fixing) && !IsStart(target))
        BadShape(Formatted("a jump lands inside an instruction, at byte %u", target));
}

// A stored file offset becomes the distance from the base, kept in 16 bits.
// The jump then lands where the interpreter reads it to: a forward-only
// jump takes the distance as unsigned, so one stored backwards lands past
// the shape's end.
void ShapeManager::Relocate(uint8_t* word, const uint8_t* base, bool forwardOnly) {
    const uint16_t distance = static_cast<uint16_t>(Word(word) - OffsetOf(base));
    const int32_t reach = forwardOnly ? int32_t{distance} : int32_t{static_cast<int16_t>(distance)};
    CheckTarget(static_cast<uint32_t>(static_cast<int32_t>(OffsetOf(base)) + reach));
    SetWord(word, distance);
}

void ShapeManager::CheckPoint(int32_t index) {
    if (index < 0 || index >= kPointCount)
        BadShape(Formatted("it names point %d, outside 0-%d", index, kPointCount - 1));
}

void ShapeManager::CheckRef(uint16_t ref) { CheckPoint(ref >> 4); }

void ShapeManager::CheckState(uint16_t index) {
    if (index >= kStateCount) BadShape(Formatted("it names state %u, outside 0-%d", index, kStateCount - 1));
}

void ShapeManager::CheckMap(int16_t number) {
    if (number < -kLastImageMap || number > kLastImageMap)
        BadShape(Formatted("it names image map %d, beyond %d", number, kLastImageMap));
}

// --- Fix-up actions --------------------------------------------------------------------------

uint32_t ShapeManager::PolygonTail(uint8_t* op) {
    for (uint32_t k = 0; k < op[0]; ++k) CheckRef(Word(op + 1 + 2 * k));
    return TailLength(op[-1] >> 1, op);
}

// n consecutive points from P >> 4.
void ShapeManager::CheckRange(const uint8_t* op) {
    CheckRef(Word(op));
    if (Word(op + 2) != 0) CheckPoint((Word(op) >> 4) + Word(op + 2) - 1);
}

uint32_t ShapeManager::NPointsTail(uint8_t* op) {
    CheckRange(op);
    return TailLength(kNPoints, op);
}

uint32_t ShapeManager::NTPointsTail(uint8_t* op) {
    CheckRange(op);
    return TailLength(kNTPoints, op);
}

uint32_t ShapeManager::NVecTail(uint8_t* op) { return TailLength(kNVec, op); }

// Record k defines point (P >> 4) + k and its mirror (P >> 4) + k + (Q >> 4).
uint32_t ShapeManager::NPoint2xTail(uint8_t* op) {
    int32_t first = Word(op) >> 4;
    uint32_t n = Word(op + 2);
    for (uint32_t k = 0; k < n; ++k) {
        int32_t point = first + static_cast<int32_t>(k);
        CheckPoint(point);
        CheckPoint(point + (SWord(op + 4 + 8 * k) >> 4));
    }
    return TailLength(kNPoint2x, op);
}

// The running reference starts at P and takes each signed step in 16 bits.
uint32_t ShapeManager::RelPolygonTail(uint8_t* op) {
    uint16_t ref = Word(op + 1);
    CheckRef(ref);
    for (uint32_t k = 0; k + 1 < op[0]; ++k) {
        ref = static_cast<uint16_t>(ref + static_cast<int8_t>(op[3 + k]));
        CheckRef(ref);
    }
    return TailLength(op[-1] >> 1, op);
}

uint32_t ShapeManager::JumpAtZero(uint8_t* op) {
    Relocate(op, op, false);
    return 0;
}

uint32_t ShapeManager::GotoJump(uint8_t* op) {
    Relocate(op, op, true);
    return 0;
}

uint32_t ShapeManager::IfCrossJump(uint8_t* op) {
    for (int k = 0; k < 3; ++k) CheckRef(Word(op + 2 * k));
    Relocate(op + 6, op, false);
    return 0;
}

uint32_t ShapeManager::BitsOffJumps(uint8_t* op) {
    if (Word(op + 1) != 0) Relocate(op + 1, op, false);
    if (Word(op + 3) != 0) Relocate(op + 3, op, false);
    op[5] = kBitsOffReturn;
    return 0;
}

uint32_t ShapeManager::IfCaseTable(uint8_t* op) {
    CheckState(Word(op));
    uint32_t n = op[2];
    for (uint32_t k = 0; k < n; ++k) Relocate(op + 3 + 2 * k, op + 3 + 2 * k, true);
    return TailLength(kIfCase, op);
}

uint32_t ShapeManager::NSubsTable(uint8_t* op) {
    uint32_t n = Word(op);
    for (uint32_t k = 0; k < n; ++k) Relocate(op + 2 + 2 * k, op + 2 + 2 * k, false);
    return TailLength(kNSubs, op);
}

uint32_t ShapeManager::GroupPart(uint8_t* op) {
    int16_t part = SWord(op);
    if (part < kFirstShape || part > kLastShape)
        BadShape(Formatted("a group names shape %d, outside %d-%d", part, kFirstShape, kLastShape));
    MarkWanted(part);
    return 0;
}

// The point and its mirror at ((P + Q) mod 65536) >> 4.
uint32_t ShapeManager::Point2x(uint8_t* op) {
    CheckRef(Word(op));
    CheckRef(static_cast<uint16_t>(Word(op) + Word(op + 2)));
    return 0;
}

uint32_t ShapeManager::CheckOperands(uint8_t* op) {
    const uint8_t opcode = op[-1] >> 1;
    for (const OperandChecks& row : kOperandChecks) {
        if (row.opcode != opcode) continue;
        for (const OperandCheck& c : row.checks) {
            switch (c.what) {
                case Names::Nothing: break;
                case Names::Ref: CheckRef(Word(op + c.at)); break;
                case Names::Point: CheckPoint(Word(op + c.at)); break;
                case Names::State: CheckState(Word(op + c.at)); break;
                case Names::Map: CheckMap(SWord(op + c.at)); break;
                case Names::WantedMap:
                    CheckMap(SWord(op + c.at));
                    g_ImageMapCache.MarkWanted(SWord(op + c.at));
                    break;
            }
        }
    }
    return 0;
}

// No fix-up, but its target (2n bytes on from the operand) must start an
// instruction like any other.
uint32_t ShapeManager::Switch(uint8_t* op) {
    CheckTarget(OffsetOf(op) + 2 * Word(op));
    return 0;
}

uint32_t ShapeManager::Dial(uint8_t* op) {
    if (op[30] > kLastDialSource) BadShape(Formatted("a dial reads source %d, beyond %d", op[30], kLastDialSource));
    return 0;
}

uint32_t ShapeManager::CardInstrument(uint8_t* op) {
    for (int k = 0; k < 4; ++k) CheckPoint(SWord(op + 2 * k));
    CheckMap(SWord(op + 8));
    return 0;
}
