// The operands of every shape opcode as the shape assembler reads them,
// one letter per operand:
//   b byte, w word, d double word (any value that fits, signed or not);
//   p point reference (a plain point index, stored times 16);
//   q point step (a signed number of points, stored times 16);
//   i plain point index (word), c plain point index (byte);
//   j jump (a label; stored as its file offset), k a jump or 0 (none);
//   m image-map number (word), s shape-variable index (word);
//   . a zero byte the source does not give;
//   n, N the number of repeated groups (word, byte), filled in;
//   (...) a group repeated over the rest of the operands;
//   R a relative polygon: its absolute points, stored as the first point
//     reference and signed byte steps.
// Entries 0 and 74 name no opcode.
#pragma once

namespace databuild {

inline constexpr const char* kShapeOperandForms[106] = {
    nullptr,     "pwww",      "N(p)",    "w",          "sm",        "pp",        "",          "pppj",
    "j",         "www",       "www",     "b",          "wdwdb",     "j",         "",          "ww",
    "www",       "pbb",       "wwww",    "w",          "www",       "www",       "N(p)",      "b",
    "b",         "pn(www)",   "ww",      "wwww",       "www",       "b",         "b",         "wbb",
    "w",         "ww",        "pqwww",   "wwwww",      "sN(j)",     "www",       "b",         "b",
    "www",       "",          "",        "ww",         "N(p)",      "wwb",       "",          "b",
    "R",         "",          "",        "",           "",          "",          "w",         "w",
    "N(p)",      "",          "",        "",           "",          "m",         "wwwww",     "",
    "iww",       "R",         "R",       "n(j)",       "wwww",      "wwww",      "www",       "wn(bbb)",
    "wb",        "pn(qwww)",  nullptr,   "w",          "wwww",      "bkk.",      "b",         "idmwwwwww",
    "b",         "b",         "",        "",           "",          "ww",        "pnwww......(www......)", "",
    "b",         "b",         "imww",    "wwwwwwwwb",  "ccwmwwwwww", "jdd",      "mm",        "www",
    "",          "s",         "",        "idmwwwwww",  "bwww",      "wwwwwwwwwwwwwwwb", "iiiimww", "wwwww",
    "iiiimww",   "w",
};

}  // namespace databuild
