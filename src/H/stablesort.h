// A stable sort without std::stable_sort: the standard library's takes its
// buffer through get_temporary_buffer, which clang reports as deprecated in
// this language mode. The lists sorted with it are short (a screen's key
// stops, the data builder's directories, a composite shape's parts), so an
// insertion sort does: each element goes after every one not greater.
#pragma once
#include <algorithm>
#include <iterator>

template <class It, class Less>
void StableSort(It first, It last, Less less) {
    for (It i = first; i != last; ++i) std::rotate(std::upper_bound(first, i, *i, less), i, std::next(i));
}
