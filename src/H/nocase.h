// ASCII texts compared without regard to case, as DOS compares names and
// the driver catalogue its keywords.
#pragma once
#include <cstddef>

namespace nocase {

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The first n characters of both (fewer where a text ends first) match.
constexpr bool Equal(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
        if (a[i] == '\0') return true;
    }
    return true;
}

constexpr bool Equal(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (Upper(*a) != Upper(*b)) return false;
        if (*a == '\0') return true;
    }
}

}  // namespace nocase
