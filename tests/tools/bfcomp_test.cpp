// The battlefield compiler against hand-made bytes, the sources it refuses,
// and the demo's battlefield files as the file manager finds them.
#include "databuild/bfcomp.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Compiles a source that is expected to succeed, streaming the compiler's error on failure; the
// files set is passed through unchanged, and the value tests leave it null.
std::string Compile(const std::string& source, const std::set<int>* files = nullptr) {
    std::string bytes, error;
    EXPECT_TRUE(databuild::CompileBattlefield(source, files, &bytes, &error)) << error;
    return bytes;
}

// The body after the header and BFSAVE.
std::string Body(const std::string& source) {
    std::string all = Compile(source);
    // The two-argument constructor keeps all 27 bytes, including the embedded zero byte that a
    // C-string constructor would stop at.
    const std::string head("BATTLEFIELD Jan 09 1997\x1A\x0A\x00\x14", 27);
    // A wrong header is reported but is not fatal, so the rest is still returned and compared by
    // the caller.
    EXPECT_EQ(all.substr(0, 27), head);
    return all.substr(27);
}

// Each int is narrowed to char, so values above 127 such as 0xFF keep their low eight bits.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// The expected forms grow only when a value outgrows the shorter one. 255 still takes two bytes
// while 256 needs three, stored low byte first as 0, 1. The negatives mirror this with their own
// codes down to -65535.
TEST(BfCompile, ValuesInTheSmallestCode) {
    struct Case {
        const char* value;
        std::string bytes;
    } cases[] = {
        {"0", B({9, 0})},
        {"255", B({9, 255})},
        {"256", B({10, 0, 1})},
        {"0xFFFF", B({10, 0xFF, 0xFF})},
        {"65536", B({8, 0, 0, 1, 0})},
        {"-1", B({14, 1})},
        {"-255", B({14, 255})},
        {"-65535", B({15, 0xFF, 0xFF})},
        {"-65536", B({8, 0, 0, 0xFF, 0xFF})},
        {"-2147483648", B({8, 0, 0, 0, 0x80})},
        {"global(21)", B({19, 9, 21})},
        {"random(100)", B({65, 9, 100})},
        {"random(1000, 256, 10)", B({65, 77, 3, 10, 0xE8, 3, 10, 0, 1, 9, 10})},
        {"linear(5, 3)", B({66, 77, 2, 9, 5, 9, 3})},
        {"select(2, 10, 20, 30)", B({67, 77, 4, 9, 2, 9, 10, 9, 20, 9, 30})},
        {"raw(63 10 5 1)", B({63, 10, 5, 1})},
    };
    // Each value is set into variable 50, so every expected body is the same setval prefix
    // followed by that value's bytes. Streaming the value names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(Body(std::string("setval 50 = ") + c.value), B({64, 77, 2, 9, 50}) + c.bytes) << c.value;
}

TEST(BfCompile, ListsBareCountedAndAlwaysCounted) {
    // Even an empty source yields a two-byte body, so the top-level list is written when it has no
    // elements.
    EXPECT_EQ(Body(""), B({77, 0}));
    EXPECT_EQ(Body("setval 1 = 2 setval 3 = 4"), B({77, 2, 64, 77, 2, 9, 1, 9, 2, 64, 77, 2, 9, 3, 9, 4}));
    // A one-element position stands bare; a time of three parts is counted.
    EXPECT_EQ(Body("static { position { x 5 } shape 3 }"), B({25, 77, 2, 30, 42, 9, 5, 49, 9, 3}));
    EXPECT_EQ(Body("static { trigger { delay 1h 2m 3s } }"),
              B({25, 68, 69, 77, 3, 71, 9, 1, 72, 9, 2, 73, 9, 3}));
    // Forms a reader would take for another: a route point holding only
    // its UID, a nested trigger and a parameter block.
    EXPECT_EQ(Body("route { point { uid 300 } }"), B({24, 28, 77, 1, 63, 10, 0x2C, 1}));
    // A ref writes the UID's bytes straight after the route, without the point wrapper of the line
    // above.
    EXPECT_EQ(Body("route ref 300"), B({24, 63, 10, 0x2C, 1}));
    EXPECT_EQ(Body("static { trigger { trigger { file 0 } } }"), B({25, 68, 68, 77, 1, 68, 9, 0}));
    EXPECT_EQ(Body("airgroup { aircraft { params { skill 3 } } }"), B({23, 27, 89, 77, 1, 39, 9, 3}));
    // A plain number in place of the block is written as that value right after the parameter
    // symbol.
    EXPECT_EQ(Body("airgroup { aircraft { params 4 } }"), B({23, 27, 89, 9, 4}));
    EXPECT_EQ(Body("route { branch { point { uid 1 } } { speed 1 } }"),
              B({24, 24, 28, 77, 1, 63, 9, 1, 77, 1, 74, 9, 1}));
    // The aim writes its position symbol; raw stands for an element.
    EXPECT_EQ(Body("static { aim { y -10 } raw(200) }"), B({25, 77, 2, 29, 30, 43, 14, 10, 200}));
    // This uses Compile rather than Body because a raw header replaces the usual 27 bytes, leaving
    // only the empty list after it.
    EXPECT_EQ(Compile("header raw(1 2 3)"), B({1, 2, 3, 77, 0}));
}

TEST(BfCompile, RefusesWhatTheFormatCannotHold) {
    // 0x7A33 is 31283, so a trigger naming file 31284 is refused while 31283 is accepted.
    std::set<int> files = {0x7A33};
    struct Case {
        const char* source;
        const char* why;
    } cases[] = {
        {"\n\nsetval 121 = 1", "line 3: a literal"},
        {"setval -1 = 1", "line 1: a literal"},
        {"static { uid 4096 }", "line 1: UID 4096"},
        {"static {\n band 300 }", "line 2: 300 is not a band start"},
        {"static { band 4095 }", "is not a band start"},
        {"static { shape 0 }", "shape 0"},
        {"static { shape 1023 }", "shape 1023"},
        {"groundgroup { unit { type 23 } }", "item type 23"},
        {"static { trigger {\n file 31284 } }", "line 2: no file 31284"},
        {"static { speed 5 }", "'speed' does not belong here"},
        {"groundgroup { aircraft { } }", "'aircraft' does not belong here"},
        {"setval 1 = random()", "random takes one to three values"},
        {"setval 1 = linear(1, 2, 3, 4)", "linear takes one to three values"},
        {"setval 1 = 99999999999", "32-bit"},
        {"setval 1 = 2 +", "'+' does not belong here"},
        {"static { trigger { delay soon } }", "a time"},
        {"static { position", "'{' expected"},
        {"static {", "ends too early"},
    };
    // Only a fragment of each message is required, so the wording around the line number and the
    // reason may change without breaking the test.
    for (const Case& c : cases) {
        std::string bytes, error;
        EXPECT_FALSE(databuild::CompileBattlefield(c.source, &files, &bytes, &error)) << c.source;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.source << " -> " << error;
    }
    // The files of the data set that a trigger may name, and its shapes.
    EXPECT_FALSE(Compile("static { trigger { file 31283 } }", &files).empty());
    std::string bytes, error;
    EXPECT_FALSE(databuild::CompileBattlefield("static {\n shape 77 }", &files, &bytes, &error));
    EXPECT_NE(error.find("line 2: no shape 77"), std::string::npos) << error;
    EXPECT_FALSE(databuild::CompileBattlefield("airgroup { aircraft { shape 77 } }", &files, &bytes, &error));
    // Shape 77 is expected to pass once 0x6F00 + 77 is among the files.
    files.insert(0x6F00 + 77);
    EXPECT_FALSE(Compile("airgroup { aircraft { shape 77 } }", &files).empty());
    EXPECT_FALSE(Compile("airgroup { aircraft { shape 0 } }", &files).empty());  // the type's own
}

}  // namespace
