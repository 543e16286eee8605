// The reading of battlefield files: the read position, the header, the
// top-level list, lists, values, literals, times and passing over. Values
// are evaluated while the file is read; a group member's selector makes one
// definition give each member its own value.
#include <cstdio>

#include "H/build.h"
#include "H/wrap.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/maths.h"

// --- The read position ---------------------------------------------------------------------

uint8_t BfCursor::Byte() {
    if (at >= end) BattlefieldFatal(bfline::kFileEnds);
    return *at++;
}

uint8_t BfCursor::Peek() {
    if (at >= end) BattlefieldFatal(bfline::kFileEnds);
    return *at;
}

uint16_t BfCursor::U16() {
    uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | Byte() << 8);
}

int32_t BfCursor::I32() {
    uint32_t v = U16();
    v |= static_cast<uint32_t>(U16()) << 16;
    return static_cast<int32_t>(v);
}

void BfCursor::Skip(uint32_t n) {
    if (static_cast<uint32_t>(end - at) < n) BattlefieldFatal(bfline::kFileEnds);
    at += n;
}

// --- The file -----------------------------------------------------------------------------------

void BattleField::ReadFile(const uint8_t* data, uint32_t size) {
    BfCursor at{data, data + size};
    nesting = 0;
    ReadHeader(at);
    ReadTopLevel(at);
}

// The header is compared as a zero-terminated text with the program's own,
// which carries the build date; the byte after the zero must be BFSAVE.
void BattleField::ReadHeader(BfCursor& at) {
    char expected[kHeaderLength + 1] = {};
    std::snprintf(expected, sizeof expected, "%s%s\x1A\x0A", kBattlefieldTag, kBuildDate);
    for (int i = 0; i <= kHeaderLength; ++i)
        if (at.Byte() != static_cast<uint8_t>(expected[i])) BattlefieldFatal(bfline::kBadHeader);
    if (at.Byte() != bfsym::kBfsave) BattlefieldFatal(bfline::kNoBfsave);
}

void BattleField::ReadTopLevel(BfCursor& at) {
    int32_t n = ReadCount(at);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t symbol = at.Byte();
        switch (symbol) {
        case bfsym::kSetVal: {
            int32_t index = 0, value = 0;
            ReadSetVal(at, bfline::kTopLevelSetVal, &index, &value);
            SetGlobal(index, value);  // at once: what follows may read it
            break;
        }
        case bfsym::kItemList: ReadItemList(at); break;
        case bfsym::kGroundGroup: ReadGroundGroup(at); break;
        case bfsym::kAirGroup: ReadAirGroup(at); break;
        case bfsym::kRoute: ReadRoute(at); break;
        case bfsym::kStaticItem: ReadStaticItem(at); break;
        default:
            BattlefieldFatal(bfline::kTopLevelSymbol);
        }
    }
}

// A SetVal: a list of exactly a literal and a value (selector 255).
void BattleField::ReadSetVal(BfCursor& at, int line, int32_t* index, int32_t* value) {
    if (ReadCount(at) != 2) BattlefieldFatal(line);
    *index = ReadLiteral(at);
    *value = Evaluate(at, kNoSelector);
}

// --- Lists, values and literals --------------------------------------------------------------

int32_t BattleField::ReadCount(BfCursor& at) {
    if (at.Peek() != bfsym::kLinkList) return 1;
    at.Byte();
    return at.Byte();
}

int32_t BattleField::Evaluate(BfCursor& at, uint8_t selector) {
    NestingGuard guard(*this);
    for (;;) {
        uint8_t code = at.Byte();
        switch (code) {
        case bfsym::kI32:
        case bfsym::kI32b: return at.I32();
        case bfsym::kU8: return at.Byte();
        case bfsym::kU16: return at.U16();
        case bfsym::kNegI32:
        case bfsym::kNegI32b: return wrap::Neg32(at.I32());
        case bfsym::kNegU8: return -static_cast<int32_t>(at.Byte());
        case bfsym::kNegU16: return -static_cast<int32_t>(at.U16());
        case bfsym::kGlobal: return GetGlobal(ReadLiteral(at));
        case bfsym::kRandom: return ReadRandom(at, selector);
        case bfsym::kLinear: return ReadLinear(at, selector);
        case bfsym::kSelect: return ReadSelect(at, selector);
        case bfsym::kLinkList: BattlefieldFatal(bfline::kListAsValue);
        default: break;  // a prefix: read on
        }
    }
}

// Random: one to three values (range; base, range; base, range, factor).
// The range's low 16 bits, signed, scale a 16-bit random number.
int32_t BattleField::ReadRandom(BfCursor& at, uint8_t selector) {
    int32_t n = ReadCount(at);
    if (n < 1 || n > 3) BattlefieldFatal(bfline::kValueCount);
    int32_t v[3] = {0, 0, 1};
    for (int32_t i = 0; i < n; ++i) v[i] = Evaluate(at, selector);
    int32_t range = n == 1 ? v[0] : v[1];
    int32_t scaled = wrap::Sar32(wrap::Mul32(g_Maths.Random(), wrap::S16(range)), 16);
    switch (n) {
    case 1: return scaled;
    case 2: return wrap::Add32(v[0], scaled);
    default: return wrap::Add32(v[0], wrap::Mul32(v[2], scaled));
    }
}

// Linear: a; a + b; a + b x c. The first value is read outside the member.
int32_t BattleField::ReadLinear(BfCursor& at, uint8_t selector) {
    int32_t n = ReadCount(at);
    if (n < 1 || n > 3) BattlefieldFatal(bfline::kValueCount);
    int32_t a = Evaluate(at, kNoSelector);
    if (n == 1) return a;
    int32_t b = Evaluate(at, selector);
    if (n == 2) return wrap::Add32(a, b);
    return wrap::Add32(a, wrap::Mul32(b, Evaluate(at, selector)));
}

// Select: outside a member the list's first value chooses among the others;
// inside, the selector's low five bits do and its top three go on to the
// chosen value.
int32_t BattleField::ReadSelect(BfCursor& at, uint8_t selector) {
    int32_t n = ReadCount(at);
    int32_t chosen = 0;
    uint8_t inner = 0;
    int32_t alternatives = n;
    if (selector == kNoSelector) {
        if (n < 2) BattlefieldFatal(bfline::kSelectIndex);
        chosen = Evaluate(at, kSelectorInside) & 0xFF;
        alternatives = n - 1;
        if (chosen >= alternatives) BattlefieldFatal(bfline::kSelectIndex);
        inner = kSelectorInside;
    } else {
        if (n < 1) BattlefieldFatal(bfline::kSelectIndex);
        chosen = selector & 31;
        if (chosen >= n) chosen = n - 1;
        inner = static_cast<uint8_t>(selector >> 5);
    }
    int32_t result = 0;
    for (int32_t i = 0; i < alternatives; ++i) {
        if (i == chosen)
            result = Evaluate(at, inner);
        else
            SkipValue(at);
    }
    return result;
}

// A literal indexes the game globals: codes 8-11 only, and 0-120, checked
// before any global is read or written.
int32_t BattleField::ReadLiteral(BfCursor& at) {
    for (;;) {
        uint8_t code = at.Byte();
        int32_t v = 0;
        switch (code) {
        case bfsym::kI32:
        case bfsym::kI32b: v = at.I32(); break;
        case bfsym::kU8: v = at.Byte(); break;
        case bfsym::kU16: v = at.U16(); break;
        case bfsym::kNegI32:
        case bfsym::kNegU8:
        case bfsym::kNegU16:
        case bfsym::kNegI32b:
        case bfsym::kRandom:
        case bfsym::kLinear:
        case bfsym::kSelect:
        case bfsym::kLinkList: BattlefieldFatal(bfline::kBadLiteral);
        default: continue;  // a prefix
        }
        if (v < 0 || v > kMaxLiteral) BattlefieldFatal(bfline::kLiteralRange);
        return v;
    }
}

// Passing over one value, without recursion: a list adds its elements to
// the values still to pass.
void BattleField::SkipValue(BfCursor& at) {
    uint32_t remaining = 1;
    while (remaining > 0) {
        uint8_t code = at.Byte();
        switch (code) {
        case bfsym::kI32:
        case bfsym::kI32b:
        case bfsym::kNegI32:
        case bfsym::kNegI32b: at.Skip(4); --remaining; break;
        case bfsym::kU8:
        case bfsym::kNegU8: at.Skip(1); --remaining; break;
        case bfsym::kU16:
        case bfsym::kNegU16: at.Skip(2); --remaining; break;
        case bfsym::kLinkList: remaining = remaining - 1 + at.Byte(); break;
        case bfsym::kNotAValue: BattlefieldFatal(bfline::kSkip255);
        default: break;  // passed over on its own
        }
    }
}

// A time: hours, minutes and seconds elements, summed in hundredths.
int32_t BattleField::ReadTime(BfCursor& at) {
    int32_t n = ReadCount(at);
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t unit = 0;
        switch (at.Byte()) {
        case bfsym::kHours: unit = kHundredthsPerHour; break;
        case bfsym::kMinutes: unit = kHundredthsPerMinute; break;
        case bfsym::kSeconds: unit = kHundredthsPerSecond; break;
        default: continue;  // no operand
        }
        total = wrap::Add32(total, wrap::Mul32(Evaluate(at, kNoSelector), unit));
    }
    return total;
}
