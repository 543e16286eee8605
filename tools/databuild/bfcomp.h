// The battlefield compiler: battlefield files (directories 6Eh, 79h, 7Ah)
// from readable sources in data/bfields/, one source a file, named by its
// file number in hex ("7901.bf").
//
// A source is the file's top-level list: elements, each a name and its
// operand. Names are the constructs of the format, by the context they
// stand in (see the tables in bfcomp.cpp). Operands:
//   value      a number (decimal, 0x hex, negative), global(n),
//              random(v[, v[, v]]), linear(v[, v[, v]]), select(v, ...)
//              or raw(bytes); written in the smallest code that holds it
//   list       { element ... }; one element stands bare, others after 77 n
//              (lists a reader would take for another form always get 77 n)
//   setval     literal = value (the literal 0-120)
//   time       one or more of <n>h, <n>m, <n>s
//   route      { point { ... } branch { route } { point } ... } or ref <uid>
//   point      { ... } or ref <uid>
//   aim        a position list (the aim's byte 30 is written for it)
// The element raw(bytes) stands anywhere an element may; "header raw(...)"
// as the first line replaces the header and BFSAVE. Both exist for
// malformed test files. '#' starts a comment.
//
// The compiler refuses, naming the source line: a name that does not fit
// its construct, a literal outside 0-120, a UID outside 0-4095, a band that
// is not a band start, a shape outside 1-1022, an item type outside 0-22,
// and a file named by a trigger or a shape number that the data set does not
// hold.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "databuild/dirtree.h"

namespace databuild {

// Compiles one source. `files` holds the file numbers of the data set
// (null: file numbers are not checked).
bool CompileBattlefield(const std::string& source, const std::set<int>* files, std::string* bytes,
                        std::string* error);

struct BattlefieldSet {
    bool Read(const std::filesystem::path& data, const DirTree* tree, std::string* error);
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;
    std::map<uint16_t, std::string> files;  // file number -> bytes
};

// The directories battlefield files live in.
inline constexpr int kAreaDirectory = 0x6E;
inline constexpr int kMissionDirectory = 0x79;
inline constexpr int kEventDirectory = 0x7A;
inline constexpr int kShapeDirectory = 0x6F;

}  // namespace databuild
