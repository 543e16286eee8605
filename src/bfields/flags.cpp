// The career's result and event flags over the record's flag words.
#include "bfields/flags.h"

#include <cstring>

#include "bfields/career.h"
#include "general/doserror.h"

namespace {

// The set begins at its offset within the record's bytes. The const overloads let the Test paths
// read a const record.
uint8_t* ResultSet(CareerRecord& r) { return r.Data() + career::kResultFlags; }
const uint8_t* ResultSet(const CareerRecord& r) { return r.Data() + career::kResultFlags; }
uint8_t* EventSet(CareerRecord& r) { return r.Data() + career::kEventFlags; }
const uint8_t* EventSet(const CareerRecord& r) { return r.Data() + career::kEventFlags; }

// Result indexes run 0 to 55, which is the bound minus one. Event indexes run 0 to 29, so the
// highest event bit touched is bit 5 of byte 3.
void CheckResult(int index) { CheckBitFieldIndex(index, 0, kResultFlagBound - 1); }
void CheckEvent(int index) { CheckBitFieldIndex(index, 0, kLastEventFlag); }

}  // namespace

// Both ends are inclusive. For example, CheckEvent(30) exceeds 29 and reaches FatalLine.
void CheckBitFieldIndex(int index, int low, int maximum) {
    // A flag index can come from saved data; never a bit outside the set.
    if (index < low || index > maximum) FatalLine(kFlagsLocation, kFlagIndexLine);
}

namespace BitField {
// Word n >> 5, bit n & 31 of little-endian words is byte n >> 3, bit n & 7.
void Set(uint8_t* set, int index) { set[index >> 3] = static_cast<uint8_t>(set[index >> 3] | 1 << (index & 7)); }
// The mask is the inverted bit, so the byte's other seven bits keep their values. Index 10 clears
// bit 2 of byte 1.
void Clear(uint8_t* set, int index) { set[index >> 3] = static_cast<uint8_t>(set[index >> 3] & ~(1 << (index & 7))); }
// The byte is shifted down and only bit 0 is kept. Index 12 reads bit 4 of byte 1.
bool Test(const uint8_t* set, int index) { return (set[index >> 3] >> (index & 7)) & 1; }
}  // namespace BitField

void SetResultFlag(CareerRecord& r, int index) {
    CheckResult(index);
    BitField::Set(ResultSet(r), index);
}

bool TestResultFlag(const CareerRecord& r, int index) {
    CheckResult(index);
    return BitField::Test(ResultSet(r), index);
}

// The enum overloads cast to int and go through the int overloads, so they get the same check.
void SetResultFlag(CareerRecord& r, ResultFlag f) { SetResultFlag(r, static_cast<int>(f)); }
bool TestResultFlag(const CareerRecord& r, ResultFlag f) { return TestResultFlag(r, static_cast<int>(f)); }

// Clearing has no int overload, so the check is made here directly.
void ClearResultFlag(CareerRecord& r, ResultFlag f) {
    CheckResult(static_cast<int>(f));
    BitField::Clear(ResultSet(r), static_cast<int>(f));
}

// Whole bytes are tested: a nonzero byte anywhere in the eight counts, and the first one found
// returns true.
bool AnyResultFlag(const CareerRecord& r) {
    const uint8_t* set = ResultSet(r);
    for (int i = 0; i < kResultFlagBytes; ++i)
        if (set[i]) return true;
    return false;
}

// All eight bytes are zeroed in one call, including bits 56 to 63.
void ClearResultFlags(CareerRecord& r) { std::memset(ResultSet(r), 0, kResultFlagBytes); }

void SetEventFlag(CareerRecord& r, int index) {
    CheckEvent(index);
    BitField::Set(EventSet(r), index);
}

bool TestEventFlag(const CareerRecord& r, int index) {
    CheckEvent(index);
    return BitField::Test(EventSet(r), index);
}

void SetEventFlag(CareerRecord& r, EventFlag f) { SetEventFlag(r, static_cast<int>(f)); }
bool TestEventFlag(const CareerRecord& r, EventFlag f) { return TestEventFlag(r, static_cast<int>(f)); }

void ClearEventFlag(CareerRecord& r, EventFlag f) {
    CheckEvent(static_cast<int>(f));
    BitField::Clear(EventSet(r), static_cast<int>(f));
}

// All four bytes are zeroed, including bits 30 and 31.
void ClearEventFlags(CareerRecord& r) { std::memset(EventSet(r), 0, kEventFlagBytes); }

void ClearCareerFlags(CareerRecord& r) {
    ClearResultFlags(r);
    ClearEventFlags(r);
}

// The scan starts one above `from` and stops at 29. The i >= 0 test skips negative starts, so from
// = -1 tests 0 first. With flags 4 and 9 set, from 4 gives 9 and from 9 gives -1.
int NextEventFlag(const CareerRecord& r, int from) {
    for (int i = from + 1; i <= kLastEventFlag; ++i)
        if (i >= 0 && BitField::Test(EventSet(r), i)) return i;
    return -1;
}

// This mirrors NextEventFlag. The i <= 29 test skips high starts, so from = 40 tests 29 first, and
// from = 0 returns -1 at once.
int PreviousEventFlag(const CareerRecord& r, int from) {
    for (int i = from - 1; i >= 0; --i)
        if (i <= kLastEventFlag && BitField::Test(EventSet(r), i)) return i;
    return -1;
}
