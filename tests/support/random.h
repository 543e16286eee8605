// Test support: sets the shared generator's next draws. Each draw adds two
// table words and stores the sum in the second; the table is rewritten so
// that the next draws give the wanted values, up to 48 of them.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "general/maths.h"

namespace testrandom {

inline constexpr int kWords = 55;
inline constexpr int kMaxDraws = 48;

inline void SetNextDraws(const std::vector<uint16_t>& v) {
    // From the 32nd draw on, both words of a draw were fixed by earlier
    // draws: the first is what draw k - 31 stored, the second a word draw
    // k - 24 read. So draw k - 24 takes its wanted first word now and
    // reaches its own value through its second word; that works for up to
    // 48 draws.
    const int n = static_cast<int>(v.size());
    ASSERT_LE(n, kMaxDraws);
    int i, j;
    Maths::RandomCursor(i, j);
    std::array<uint16_t, kWords> t;
    for (int k = 0; k < kWords; ++k) t[static_cast<size_t>(k)] = Maths::RandomWord(k);
    auto set = [&](int slot, uint16_t value) {
        t[static_cast<size_t>(slot)] = value;
        Maths::SetRandomWord(slot, value);
    };
    for (int k = 0; k < n; ++k) {
        const int ik = (i + k) % kWords, jk = (j + k) % kWords;
        const auto at = [&](int slot) { return t[static_cast<size_t>(slot)]; };
        if (k + 24 < n && k + 24 >= 31) {
            set(ik, static_cast<uint16_t>(v[static_cast<size_t>(k + 24)] - v[static_cast<size_t>(k - 7)]));
            set(jk, static_cast<uint16_t>(v[static_cast<size_t>(k)] - at(ik)));
        } else if (k < 31) {
            set(ik, static_cast<uint16_t>(v[static_cast<size_t>(k)] - at(jk)));
        }
        t[static_cast<size_t>(jk)] = v[static_cast<size_t>(k)];  // what the draw itself stores
    }
}

// n draws all of one value.
inline void SetNextDrawsTo(uint16_t value, size_t n) { SetNextDraws(std::vector<uint16_t>(n, value)); }

}  // namespace testrandom
