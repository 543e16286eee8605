// What the shape interpreter's files share: the fatal-error location and
// the lines that more than one of them raises, the operand readers, and
// the launcher records' layout.
#pragma once
#include <algorithm>
#include <cstdint>

#include "3d/3dcom.h"
#include "3d/animtab.h"
#include "3d/shapes.h"
#include "H/bytes.h"
#include "H/shapeops.h"
#include "H/wrap.h"

namespace shaperun {

// Every file of the interpreter reports under the interpreter's own name.
inline constexpr char kWhere[] = "C:3d\\3dcom.cpp";
inline constexpr int kLineComposite = 361;
inline constexpr int kLineRunaway = 363;

// One shape (or one walk over a composite's parts) runs at most this many
// instructions: far beyond any shape the tools write, so a loop in hostile
// code ends soon.
inline constexpr uint32_t kMaxSteps = 1u << 15;
inline constexpr char kRunsOnText[] = "its code runs on past 32768 instructions";
static_assert(kMaxSteps == 32768);
// A launcher list that holds other records.
inline constexpr char kLauncherNoOpcode[] = "its launcher list holds a byte that is no instruction";
inline constexpr char kLauncherOther[] = "its launcher list holds an instruction that is no launcher";

inline constexpr int kFixedShift = 16;
inline constexpr int kLauncherBytes = 8;
inline constexpr int16_t kRunnersShape = 121;

inline uint16_t Word(const uint8_t* p) { return bytes::Get16(p); }
inline int16_t SWord(const uint8_t* p) { return static_cast<int16_t>(Word(p)); }
inline int32_t Long(const uint8_t* p) { return static_cast<int32_t>(bytes::Get32(p)); }

// v shifted right by n, or left when n is negative (exponents past 16).
inline int32_t ShiftBy(int32_t v, int32_t n) {
    if (n >= 0) return wrap::Sar32(v, static_cast<unsigned>(std::min(n, 31)));
    return wrap::Shl32(v, static_cast<unsigned>(std::min(-n, 31)));
}

inline uint16_t CodeLength(const ShapeHeader* shape) { return Word(shape->FileStart()); }

inline const AnimTypeEntry& TypeEntry(uint16_t type) {
    return kAnimTypes[std::min<int>(type, kLastAnimType + 1)];
}

inline uint8_t HighKind(uint8_t kind) { return static_cast<uint8_t>(kind >> 4); }

inline bool ValidOpcode(uint8_t op) { return op != 0 && op <= kLastShapeOpcode; }

}  // namespace shaperun
