// Wrap-around arithmetic of the 32-bit PC the programs are written for. The
// engine relies on 16-bit angles wrapping, counters kept in 16 bits and
// 32-bit products that drop their high bits; signed overflow is undefined
// in C++, so every such step goes through these helpers, which compute in
// unsigned types.
#pragma once
#include <cstdint>

namespace wrap {

// 32-bit two's-complement add, subtract and multiply.
constexpr int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t Neg32(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// 16-bit truncation, signed and unsigned.
constexpr int16_t S16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
constexpr uint16_t U16(int32_t v) { return static_cast<uint16_t>(v); }
constexpr int8_t S8(int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }

// 16-bit add and subtract (angles, 16-bit counters).
constexpr uint16_t Add16(uint16_t a, int32_t b) { return static_cast<uint16_t>(a + static_cast<uint32_t>(b)); }
constexpr uint16_t Sub16(uint16_t a, int32_t b) { return static_cast<uint16_t>(a - static_cast<uint32_t>(b)); }

// Arithmetic shift right (the processor's SAR): rounds toward minus infinity.
constexpr int32_t Sar32(int32_t v, unsigned n) {
    return v >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(v) >> n)
                  : static_cast<int32_t>(~(~static_cast<uint32_t>(v) >> n));
}
constexpr int64_t Sar64(int64_t v, unsigned n) {
    return v >= 0 ? static_cast<int64_t>(static_cast<uint64_t>(v) >> n)
                  : static_cast<int64_t>(~(~static_cast<uint64_t>(v) >> n));
}

// Shift left without the undefined behaviour of shifting negative values.
constexpr int32_t Shl32(int32_t v, unsigned n) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << n);
}

// The processor's signed division: truncates toward zero (as C++ does), but
// never traps: the one overflowing case, INT32_MIN / -1, wraps to INT32_MIN.
constexpr int32_t Div32(int32_t a, int32_t b) {
    return (b == -1) ? Neg32(a) : a / b;
}

// Magnitude of a 32-bit value, exact for every value (INT32_MIN gives 2^31)
// and signed, so that differences and comparisons of magnitudes stay signed.
constexpr int64_t Abs(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }

// Magnitude of a 32-bit value as an unsigned number; INT32_MIN gives 0x80000000.
constexpr uint32_t Abs32(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

}  // namespace wrap
