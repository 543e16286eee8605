// The shape assembler: one readable source a shape (data/shapes/*.txt) to
// a shape file (0x6F00 + n). The source names its header fields, labels
// the entries, launcher list and jump targets, and gives one instruction a
// line by its opcode name with plain point indexes (see shapefmt.h for the
// operands of each opcode):
//
//   # a comment
//   shape 130 131          the numbers the source is assembled as
//   class 1                0-2 single shapes (coordinates x 1, 4, 16), 3 composite
//   radius 40  type 1  box 30 8 40  strength 5  repair 2
//   main start             labels of the main and destroyed entries
//   destroyed wreck
//   launchers guns         optional; 0 when absent
//   start:
//     dopointno 0 -30 0 0
//     ...
//     doretno
//
// Jumps are stored as file offsets (the loader makes them relative). The
// assembler refuses what the shape loader refuses: unknown opcodes or
// labels, points of 300 or more, variables of 24 or more, image maps past
// 255, parts outside 1-1022, empty relative polygons and case tables,
// backward gotos and case jumps, far signed jumps, code that does not end
// in doretno or doendno, a shape longer than 65535 bytes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/dirtree.h"

namespace databuild {

struct AssembledShape {
    std::vector<int> numbers;
    std::vector<uint8_t> bytes;
};

bool AssembleShape(const std::string& source, AssembledShape* shape, std::string* error);

class ShapeSet {
public:
    // Assembles every source of data/shapes; each number needs a name in the tree.
    bool Read(const std::filesystem::path& dataFolder, const DirTree& tree, std::string* error);
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;

    std::vector<AssembledShape> shapes;
};

}  // namespace databuild
