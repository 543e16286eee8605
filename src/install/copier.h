// The file copier: one file of the install list from the source tree to the
// same place below the destination, making the destination's folders on the
// way. The copy progress frame calls it once a frame.
#pragma once
#include <cstdint>

#include "install/instate.h"

namespace copier {
// The smallest buffer the piecewise copy shrinks to before it gives up.
inline constexpr uint64_t kFloorBytes = 512;
// The name a file is written under, beside its target, until it is whole.
inline constexpr char kTemporaryName[] = "~INSTCPY.$$$";
}  // namespace copier

// Copies file i of the list; true when the copy is whole. Otherwise the
// target is as it was, no temporary file is left, the copied bytes are
// unchanged and `fault` (when given) says why.
bool CopyOneFile(InstallState& state, uint32_t i, InstallFault* fault = nullptr);

// Creates every folder level of an absolute path; true when the last level
// is a folder afterwards (made now or there already).
bool MakePath(const char* path);
