// The shape interpreter: hand-assembled shapes loaded through the shape
// manager and drawn into a guarded view. Jump operands in the files are file
// offsets (the loader turns them into distances); kCode is the first
// instruction's offset.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/shapes.h"
#include "H/shapeops.h"
#include "H/wrap.h"
#include "databuild/shapeasm.h"
#include "general/frametim.h"
#include "support/fatal.h"
#include "support/interp.h"

namespace interp_test {

using namespace testinterp;
using testshapes::Header;
using testshapes::Put16;

constexpr int kInterpLine361 = 361;

class ShapeInterpTest : public InterpTest {
protected:
    void SetUp() override {
        InterpTest::SetUp();
        // Map 1: 8 x 8 of colour 70; map 4: a ramp one texel wide, rows 0-63
        // colour 40 and rows 64-127 colour 50.
        Bytes m1{0x33};
        m1.insert(m1.end(), 64, 70);
        WriteMap(1, m1);
        Bytes m4{0x07};
        m4.insert(m4.end(), 64, 40);
        m4.insert(m4.end(), 64, 50);
        WriteMap(4, m4);
    }
    ShapePoint& P(int i) { return g_ShapeInterpreter.points[i]; }
    // Marks points 290-299 as not made, so a test sees which ones a shape made.
    void Unmark() {
        for (int i = 290; i < 300; ++i) P(i).spare = 0xBEEF, P(i).x = INT32_MIN;
    }
    bool Made(int i) { return P(i).x != INT32_MIN; }
    // Runs shape 1 with the shape variables as the test set them (the
    // set-up of DrawShape would clear them).
    void RunCode(const Bytes& code) {
        WriteShape(1, testshapes::Shape(code));
        Place(1, depth);
        eye = FixedMath::EyeMatrix(0, 0, 0);
        ShapeInterpreter& si = g_ShapeInterpreter;
        si.node = &node;
        si.matrix = &eye;
        si.window = w.get();
        g_PolygonRenderer.Attach(w.get());
        si.RunShapeProgram(g_ShapeManager.GetShape(1));
        g_ShapeManager.FreeAll();
    }
};

// The instruction of each opcode, with operands the loader accepts; jumps
// aim at `next`, the file offset of the instruction after it.
Bytes Instruction(int opcode, uint32_t next) {
    auto n = static_cast<int>(next);
    Bytes zeros(kShapeOpcodes[opcode].length, 0);
    switch (opcode) {
        case 2: case 22: case 44: case 56: return Op(opcode, Cat({Bytes{3}, W({0, 0, 0})}));
        case 4: return Op(opcode, W({0, 4}));
        case 7: return Op(opcode, W({0, 0, 0, n}));
        case 8: case 13: return Op(opcode, W({n}));
        case 31: return Colour256(0x30);
        case 12: return Op(opcode, Cat({W({1}), Bytes(11, 0)}));
        case 25: return Op(opcode, W({0, 2, 1, 2, 3, 4, 5, 6}));
        case 32: return Op(opcode, W({1}));
        case 36: return Op(opcode, Cat({W({0}), Bytes{2}, W({n, n})}));
        case 48: case 65: case 66: return Op(opcode, Cat({Bytes{2}, W({0}), Bytes{16}}));
        case 61: return Op(opcode, W({1}));
        case 67: return Op(opcode, W({1, n}));
        case 71: return Op(opcode, Cat({W({0, 1}), Bytes{1, 2, 3}}));
        case 73: return Op(opcode, W({0, 1, 16, 1, 2, 3}));
        case 77: return Op(opcode, Cat({Bytes{0}, W({0, 0}), Bytes{0}}));
        case 79: case 99: zeros[6] = 1; return Op(opcode, zeros);
        case 86: return Op(opcode, Cat({W({0, 1}), Bytes(12, 0), W({1, 2, 3, 0, 0, 0})}));
        case 90: zeros[2] = 1; return Op(opcode, zeros);
        case 92: zeros[4] = 1; return Op(opcode, zeros);
        case 93: return Op(opcode, Cat({W({n}), Long(0), Long(1000)}));
        case 94: zeros[0] = zeros[2] = 1; return Op(opcode, zeros);
        case 102: case 104: zeros[8] = 1; return Op(opcode, zeros);
        default: return Op(opcode, zeros);
    }
}

const std::map<int, int> kStopLines = {
    {11, 982},  {12, 1003}, {14, 1045}, {19, 1210}, {23, 1314}, {24, 1335}, {33, 1630},
    {47, 2060}, {49, 2132}, {50, 2153}, {51, 2174}, {52, 2195}, {53, 2216}, {55, 2258},
    {57, 2323}, {58, 2344}, {59, 2365}, {72, 2791}, {82, 3160}, {83, 3181}, {84, 3202},
};

// Every opcode followed by a marker point: the loader's walk and the
// interpreter agree on where the next instruction starts (whichever way a
// jump goes), and every stop gives its own line.
TEST_F(ShapeInterpTest, EveryOpcodeLeavesTheCursorWhereTheLoaderWalks) {
    for (int opcode = 1; opcode <= kLastShapeOpcode; ++opcode) {
        if (opcode == shapeop::kDummy || opcode == shapeop::kReturn) continue;
        SCOPED_TRACE(kShapeOpcodes[opcode].name);
        uint32_t next = kCode + 1 + static_cast<uint32_t>(Instruction(opcode, 0).size()) - 1;
        Bytes code = Cat({Instruction(opcode, next), Point(299, 1, 2, 3), Ret()});
        ASSERT_EQ(code.size(), next - kCode + 10);
        Unmark();
        auto stop = kStopLines.find(opcode);
        if (stop != kStopLines.end()) {
            FatalExit e = ExpectFatal([&] { DrawCode(code); });
            EXPECT_EQ(e.location, "C:3d\\3dcom.cpp");
            EXPECT_EQ(e.line, stop->second);
            g_ShapeManager.holds = 0;
        } else {
            DrawCode(code);
            EXPECT_TRUE(Made(299));
            EXPECT_EQ(g_ShapeManager.holds, 0);
        }
        g_ShapeManager.FreeAll();
    }
}

// --- The run loop ------------------------------------------------------------------------------

TEST_F(ShapeInterpTest, DestroyedEntryOnlyWhenBothDamageBitsAreSet) {
    // Main entry makes point 298, the destroyed entry point 299.
    Bytes main = Cat({Point(298, 0, 0, 0), Ret()});
    Bytes code = Cat({main, Point(299, 0, 0, 0), Ret()});
    Header h;
    h.destroyed = 20 + static_cast<int>(main.size());
    WriteShape(1, testshapes::Shape(code, h));
    struct Case {
        uint8_t byte0;
        bool destroyed;
        uint8_t variable0;
    } cases[] = {{0x00, false, 0}, {0x08, false, 1}, {0x10, false, 254}, {0x18, true, 255}, {0xE7, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.byte0});
        Unmark();
        Place(1);
        node.animData = NewAnimBlock(1);
        node.animData[0] = c.byte0;
        Draw();
        EXPECT_EQ(Made(299), c.destroyed);
        EXPECT_EQ(Made(298), !c.destroyed);
        EXPECT_EQ(g_ShapeInterpreter.variables[0], c.variable0);
        EXPECT_EQ(node.animData, nullptr);  // the snapshot is freed once drawn
    }
}

TEST_F(ShapeInterpTest, VariablesTwentyTwoAndTwentyThreeLastFromShapeToShape) {
    for (int k = 0; k < ShapeInterpreter::kVariableCount; ++k) g_ShapeInterpreter.variables[k] = 9;
    DrawCode(Cat({Point(0, 0, 0, 0), Ret()}));
    for (int k = 0; k < 22; ++k) EXPECT_EQ(g_ShapeInterpreter.variables[k], 0) << k;
    EXPECT_EQ(g_ShapeInterpreter.variables[22], 9);
    EXPECT_EQ(g_ShapeInterpreter.variables[23], 9);
}

// A point farther than the node raises the node's exponent; a point made
// before keeps its own, the points after share the new one.
TEST_F(ShapeInterpTest, AFarPointRaisesTheBlockExponent) {
    Header h;
    h.classByte = 2 << 6;  // coordinates shifted by 4
    depth = 10;
    DrawCode(Cat({Point(0, 100, 0, 0), Point(1, 30000, 0, 30000), Point(2, 100, 0, 0), Ret()}), 1, h);
    int e0 = P(0).exponent, e1 = P(1).exponent, e2 = P(2).exponent;
    EXPECT_EQ(e0, 0);
    EXPECT_GT(e1, 0);
    EXPECT_EQ(e2, e1);
    EXPECT_EQ(node.shift, e1);
    auto units = [](int32_t v, int e) { return static_cast<double>(v) * (1 << e) / 65536.0; };
    EXPECT_NEAR(units(P(0).x, e0), 1600, 1);
    EXPECT_NEAR(units(P(0).z, e0), 10, 1);
    EXPECT_NEAR(units(P(1).x, e1), 480000, 480000 / 4000.0);
    EXPECT_NEAR(units(P(1).z, e1), 480010, 480000 / 4000.0);
    EXPECT_NEAR(units(P(2).x, e2), 1600, 1 << e2);
    // The same point at either exponent projects to the same place.
    EXPECT_NEAR(P(2).screenX, P(0).screenX, 1);
}

TEST_F(ShapeInterpTest, TheClockRunsPastTheSignedLimitWithoutGoingNegative) {
    struct Case {
        int32_t before;
        uint16_t frame;
        int32_t after;
    } cases[] = {{0, 7, 7}, {1234, 100, 1334}, {INT32_MAX - 5, 5, INT32_MAX}, {INT32_MAX - 5, 10, 5},
                 {INT32_MAX, 65535, 65535}};
    uint16_t saved = g_FrameTimer.frameTicks;
    for (const Case& c : cases) {
        g_ShapeInterpreter.ticks = c.before;
        g_FrameTimer.frameTicks = c.frame;
        g_ShapeInterpreter.AdvanceClock();
        EXPECT_EQ(g_ShapeInterpreter.ticks, c.after);
        EXPECT_EQ(g_ShapeInterpreter.ticks10, c.after / 10);
        EXPECT_EQ(g_ShapeInterpreter.ticks100, c.after / 100);
    }
    g_FrameTimer.frameTicks = saved;
    g_ShapeInterpreter.ticks = g_ShapeInterpreter.ticks10 = g_ShapeInterpreter.ticks100 = 0;
}

TEST_F(ShapeInterpTest, ACompositeIsFatal) {
    WriteShape(2, testshapes::Shape(Cat({Point(0, 0, 0, 0), Ret()})));
    Header h;
    h.classByte = 3 << 6;
    FatalExit e = ExpectFatal([&] { DrawCode(Cat({Op(12, Cat({W({2}), Bytes(11, 0)})), Ret()}), 1, h); });
    EXPECT_EQ(e.location, "C:3d\\3dcom.cpp");
    EXPECT_EQ(e.line, kInterpLine361);
}

TEST_F(ShapeInterpTest, AShapeWithoutCodeDrawsNothing) {
    Header h;
    h.main = 200;  // entries of a shape without code are never followed
    h.destroyed = 300;
    DrawCode({}, 1, h);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(g_ShapeManager.holds, 0);
}

// Shape code as the files may hold it (jumps back, loops, a last
// instruction that is no return, jumps and entries outside the code) loads;
// a run of it is bounded (a step limit, a nesting limit, and the shape's
// own code as the only place to run) and ends in the interpreter's report.
TEST_F(ShapeInterpTest, BoundedRunsEndInTheirReports) {
    const Bytes point = Point(0, 0, 0, 0);  // 9 bytes
    const Bytes always = Cat({Long(-0x40000000), Long(0x40000000)});
    struct Case {
        const char* name;
        Bytes file;
        bool destroyed;
        int line;
    } cases[] = {
        {"drawbetween back onto itself", testshapes::Shape(Cat({point, Op(93, Cat({W({kCode + 9}), always})), Ret()})),
         false, 363},
        {"subroutine calling itself", testshapes::Shape(Cat({point, Op(8, W({kCode + 9})), Ret()})), false, 362},
        {"subroutines calling each other",
         testshapes::Shape(Cat({Op(8, W({kCode + 4})), Ret(), Op(8, W({kCode + 8})), Ret(), Op(8, W({kCode + 4})), Ret()})),
         false, 362},
        {"subroutine table calling itself", testshapes::Shape(Cat({point, Op(67, W({1, kCode + 9})), Ret()})), false, 362},
        {"no return at the end", testshapes::Shape(point), false, 365},
        {"destroyed entry past the code", testshapes::Shape(Cat({point, Ret()}), {.destroyed = 40}), true, 365},
        {"goto stored backwards", testshapes::Shape(Cat({Ret(), Op(13, W({kCode})), Ret()}), {.main = 21}), false, 365},
        {"gosub into the header", testshapes::Shape(Cat({Op(8, W({4})), Ret()})), false, 365},
        {"switch past the code", testshapes::Shape(Cat({Op(32, W({2})), Ret(), Ret()})), false, 365},
        {"case table of no entries", testshapes::Shape(Cat({Op(36, Cat({W({0}), {0}})), Ret()})), false, 366},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteShape(1, c.file);
        ASSERT_NE(g_ShapeManager.GetShape(1), nullptr);  // the loader takes it
        Place(1);
        if (c.destroyed) {
            node.animData = NewAnimBlock(1);
            node.animData[0] = 0x18;
        }
        FatalExit e = ExpectFatal([&] { Draw(); });
        EXPECT_EQ(e.location, "C:3d\\3dcom.cpp");
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.detail.rfind("Data file SYSTEM\\SHAPES\\S1.SHP (6F01) is damaged: ", 0), 0u) << e.detail;
        EXPECT_TRUE(GuardsIntact());
        g_ShapeManager.holds = 0;
        g_ShapeManager.FreeAll();
    }
}

// The demo's tree with its first textured panel drawn 30 times over (seen
// from behind the panel, each drawing clips a corner, and the clipped
// vertices stay taken) draws; given one more vertex then, the loader takes
// it, and the vertex that would lie past the rasteriser's pool ends in the
// pool's report, which names the shape's file.
TEST_F(ShapeInterpTest, APanelDrawnOverAndOverEndsInItsFilesReport) {
    std::ifstream in(BRV_SOURCE_DIR "/data/shapes/tree.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string tree = text.str();
    auto drawnOver = [&](bool oneMore) {
        const std::string draw = "  dodrawipolyno\n";
        std::string again;
        for (int k = 0; k < 30; ++k) again += draw;
        if (oneMore) again += "  docopyivertno 7 0 0\n" + draw;
        std::string source = tree;
        source.replace(source.find(draw), draw.size(), again);
        databuild::AssembledShape shape;
        std::string error;
        EXPECT_TRUE(databuild::AssembleShape(source, &shape, &error)) << error;
        return shape.bytes;
    };
    Bytes m2{0x33};
    m2.insert(m2.end(), 64, 70);
    WriteMap(2, m2);
    const Matrix3 behind = FixedMath::ObjectMatrix(0x8000, 0, 0);
    WriteShape(40, drawnOver(false));
    Place(40, 1000);
    g_ShapeInterpreter.DrawShape(w.get(), &node, behind);
    EXPECT_GT(Drawn(), 0);

    WriteShape(40, drawnOver(true));
    ASSERT_NE(g_ShapeManager.GetShape(40), nullptr);  // the loader takes it
    Place(40, 1000);
    FatalExit e = ExpectFatal([&] { g_ShapeInterpreter.DrawShape(w.get(), &node, behind); });
    EXPECT_EQ(e.output,
              "ERROR! C:graphics\\polygon.cpp3247 \n"
              "Data file SYSTEM\\SHAPES\\S40.SHP (6F28) is damaged: its polygons take more than the rasteriser's 64 "
              "vertices (a polygon drawn again, or added to after its drawing, without a new start)\n");
    EXPECT_EQ(g_PolygonRenderer.poolNext, PolygonRenderer::kPoolSize);
    EXPECT_EQ(g_PolygonRenderer.count, 4);
    EXPECT_TRUE(GuardsIntact());
}

// A subroutine at the end whose last instruction jumps back to a return
// before it: the loader takes it and the run ends as it should.
TEST_F(ShapeInterpTest, CodeThatJumpsBackAndEndsOnNoReturnIsDrawn) {
    const Bytes always = Cat({Long(-0x40000000), Long(0x40000000)});
    // 22 gosub 26; 25 return; 26 point 297; 35 drawbetween back to 25.
    Unmark();
    DrawCode(Cat({Op(8, W({kCode + 4})), Ret(), Point(297, 0, 0, 0), Op(93, Cat({W({kCode + 3}), always}))}));
    EXPECT_TRUE(Made(297));
    EXPECT_EQ(g_ShapeInterpreter.callDepth, 0);
}

// --- Points, polygons, lines, dots and colours ----------------------------------------------

TEST_F(ShapeInterpTest, PointsAndTheirMirrors) {
    DrawCode(Cat({Op(34, W({5 << 4, 0, 7, 1, 2})),                         // Q = 0: the mirror stays
                  Op(34, W({6 << 4, 2 << 4, 7, 1, 2})),                    // mirror at 8
                  Op(73, W({10 << 4, 2, -1 << 4, 3, 0, 0, 16 << 4, 4, 0, 0})),
                  Op(25, W({20 << 4, 2, 1, 0, 0, 2, 0, 0})), Ret()}));
    auto x = [&](int i) { return (P(i).x + 0x8000) >> 16; };  // the matrix's 1 is 32767 / 32768
    EXPECT_EQ(x(5), -7);
    EXPECT_EQ(x(6), 7);
    EXPECT_EQ(x(8), -7);
    EXPECT_EQ(x(10), 3);
    EXPECT_EQ(x(9), -3);
    EXPECT_EQ(x(11), 4);
    EXPECT_EQ(x(27), -4);
    EXPECT_EQ(x(20), 1);
    EXPECT_EQ(x(21), 2);
}

// Propeller points turn about the centre with the shape clock: the angle
// is the low 16 bits of ticks x 10892 / -10 in 32-bit arithmetic.
TEST_F(ShapeInterpTest, SpunPointsFollowTheClock) {
    Bytes code = Cat({Op(86, Cat({W({0, 1, 0, 0, 0}), Bytes(6, 0), W({100, 0, 0, 0, 0, 0})})), Ret()});
    for (int32_t ticks : {0, 6, 15, 1000, INT32_MAX}) {
        SCOPED_TRACE(ticks);
        g_ShapeInterpreter.ticks = ticks;
        DrawCode(code);
        double turns = wrap::U16(wrap::Div32(wrap::Mul32(ticks, 10892), -10)) / 65536.0;
        EXPECT_NEAR(P(0).x / 65536.0, 100 * std::cos(turns * 2 * M_PI), 1.5);
        EXPECT_NEAR(std::abs(P(0).y / 65536.0), std::abs(100 * std::sin(turns * 2 * M_PI)), 1.5);
        EXPECT_NEAR(P(0).z / 65536.0, 100, 1);
        g_ShapeManager.FreeAll();
    }
    g_ShapeInterpreter.ticks = 0;
}

Bytes Square() {
    return Cat({Point(0, -3, 3, 0), Point(1, 3, 3, 0), Point(2, 3, -3, 0), Point(3, -3, -3, 0)});
}

TEST_F(ShapeInterpTest, PolygonsOfEveryForm) {
    struct Case {
        const char* name;
        Bytes draw;
        bool drawn;
    } cases[] = {
        {"flat", Polygon({0, 1, 2, 3}), true},
        {"quick", Op(22, Cat({Bytes{4}, W({0, 16, 32, 48})})), true},
        {"back face", Polygon({3, 2, 1, 0}), false},
        {"smooth", Op(44, Cat({Bytes{4}, W({0, 16, 32, 48})})), true},
        {"relative", Op(48, Cat({Bytes{4}, W({0}), Bytes{16, 16, 16}})), true},
        {"relative n = 1", Op(48, Cat({Bytes{1}, W({0})})), false},
        {"quick relative", Op(66, Cat({Bytes{4}, W({0}), Bytes{16, 16, 16}})), true},
        {"smooth relative", Op(65, Cat({Bytes{4}, W({0}), Bytes{16, 16, 16}})), true},
        {"textured", Cat({Op(61, W({1})), Op(64, W({0, 0, 0})), Op(64, W({1, 7, 0})), Op(64, W({2, 7, 7})),
                          Op(64, W({3, 0, 7})), Op(63)}), true},
        {"textured exact", Cat({Op(61, W({1})), Op(64, W({0, 0, 0})), Op(64, W({1, 7, 0})), Op(64, W({2, 7, 7})),
                                Op(81, Bytes{0})}), true},
        {"textured rows", Cat({Op(61, W({1})), Op(64, W({0, 0, 0})), Op(64, W({1, 7, 0})), Op(64, W({2, 7, 7})),
                               Op(97, W({3}))}), true},
        {"textured smoke", Cat({Op(61, W({1})), Op(64, W({0, 0, 0})), Op(64, W({1, 7, 0})), Op(64, W({2, 7, 7})),
                                Op(98)}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        DrawCode(Cat({Colour256(0x30, 8), Square(), c.draw, Ret()}));
        EXPECT_EQ(Drawn() > 0, c.drawn) << Drawn();
        EXPECT_FALSE(g_PolygonRenderer.exactClip);
        g_ShapeManager.FreeAll();
    }
}

TEST_F(ShapeInterpTest, LinesNeedBothEndsAUnitInFront) {
    struct Case {
        int nearZ;  // shape units from the node at depth 100
        bool drawn;
    } cases[] = {{0, true}, {-99, true}, {-100, false}, {-150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearZ);
        Clear();
        DrawCode(Cat({Colour256(0x30), Point(0, -10, 0, c.nearZ), Point(1, 10, 0, 1000), Op(5, W({0, 16})), Ret()}));
        EXPECT_EQ(Drawn() > 0, c.drawn);
        g_ShapeManager.FreeAll();
    }
}

TEST_F(ShapeInterpTest, DotsAndTheDotShape) {
    Bytes code = Cat({Point(0, 0, 0, 0), Op(17, Cat({W({0}), Bytes{33, 0}})), Ret()});
    DrawCode(code, 1);
    EXPECT_EQ(At(0, 0), ShadeColour(33, 0));
    EXPECT_EQ(Drawn(), 1);
    Clear();
    DrawCode(code, 50);
    EXPECT_EQ(At(0, 0), ShadeColour(14, 0));
    EXPECT_EQ(Drawn(), 1);
}

TEST_F(ShapeInterpTest, HazeLevelsByDepth) {
    struct Case {
        int32_t depth;
        int32_t level;
    } cases[] = {{-5, 0}, {200000, 0}, {250000, 64}, {300000, 128}, {399999, 255}, {400000, 255}, {900000, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        g_ShapeInterpreter.depth = c.depth;
        EXPECT_EQ(g_ShapeInterpreter.HazeLevel(), c.level);
        depth = c.depth;
        DrawCode(Cat({Colour256(0x40, 5), Ret()}));
        EXPECT_EQ(g_ShapeInterpreter.colour, ShadeColour(0x40, c.level >> 4));
        EXPECT_EQ(w->colour, g_ShapeInterpreter.colour);
        EXPECT_EQ(w->colourRange, 5);
        g_ShapeManager.FreeAll();
    }
}

// The haze is the frame's depth fade: a difference that wraps past the
// signed limit comes out negative, and bit 15 of the quotient gives no haze.
TEST_F(ShapeInterpTest, HazeIsTheFramesDepthFade) {
    const int32_t nearHaze = g_ShapeInterpreter.nearHaze, farHaze = g_ShapeInterpreter.farHaze;
    g_ShapeInterpreter.nearHaze = -2122963135;
    g_ShapeInterpreter.farHaze = 1327745768;
    g_ShapeInterpreter.depth = 263530028;
    EXPECT_EQ(g_ShapeInterpreter.HazeLevel(), 0);
    EXPECT_EQ(g_ShapeInterpreter.HazeLevel(), FrameRenderer::DepthFade(263530028, -2122963135, 1327745768));
    g_ShapeInterpreter.nearHaze = nearHaze;
    g_ShapeInterpreter.farHaze = farHaze;
}

TEST_F(ShapeInterpTest, TexturesAreTakenOnlyNearBy) {
    uint8_t other[1 + 4] = {0x11, 1, 2, 3, 4};
    for (int32_t d : {100, 199999, 200000, 300000}) {
        SCOPED_TRACE(d);
        w->SetTexture(other);
        depth = d;
        DrawCode(Cat({Colour256(0x40, 0, 1), Ret()}));
        EXPECT_EQ(w->texture == other + 1, d >= 200000);
        g_ShapeManager.FreeAll();
    }
}

// The ramp's colour at row 64 x state[s], the rows wrapping within the map.
TEST_F(ShapeInterpTest, ColoursFromARampMap) {
    for (int v : {0, 1, 2, 3, 255}) {
        SCOPED_TRACE(v);
        g_ShapeInterpreter.variables[22] = static_cast<uint8_t>(v);
        DrawCode(Cat({Op(4, W({22, -4})), Ret()}));
        EXPECT_EQ(g_ShapeInterpreter.colour, v % 2 == 0 ? 40 : 50);
        EXPECT_EQ(w->colour, g_ShapeInterpreter.colour);
        g_ShapeManager.FreeAll();
    }
}

// --- Control flow ----------------------------------------------------------------------------

TEST_F(ShapeInterpTest, BitsOffBranchesOnATwoBitField) {
    auto code = [](int b, int j1, int j2) {
        return Cat({Point(290, 0, 0, 0), Op(77, Cat({Bytes{static_cast<uint8_t>(b)}, W({j1, j2}), Bytes{0}})),
                    Point(291, 0, 0, 0), Ret(), Point(292, 0, 0, 0), Ret(), Point(293, 0, 0, 0), Ret()});
    };
    constexpr int k292 = kCode + 26, k293 = kCode + 36;
    struct Case {
        uint16_t word;
        int b;
        int j1, j2;
        int made;  // the point made after the test; 0: none (the shape ended)
    } cases[] = {
        {0x0000, 0, k292, k293, 291}, {0x0001, 0, k292, k293, 292}, {0x0002, 0, k292, k293, 293},
        {0x0003, 0, k292, k293, 0},   {0x0001, 0, 0, k293, 291},    {0x0002, 0, k292, 0, 291},
        {0x4000, 14, k292, k293, 292}, {0xFFFF, 16, k292, k293, 291}, {0xFFFF, 200, k292, k293, 291},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.b);
        Unmark();
        g_ShapeInterpreter.variables[10] = static_cast<uint8_t>(c.word);
        g_ShapeInterpreter.variables[11] = static_cast<uint8_t>(c.word >> 8);
        RunCode(code(c.b, c.j1, c.j2));
        EXPECT_TRUE(Made(290));
        for (int p : {291, 292, 293}) EXPECT_EQ(Made(p), p == c.made) << p;
    }
}

// v = 3 inside a subroutine ends the subroutine only.
TEST_F(ShapeInterpTest, BitsOffReturnsFromTheInnermostRoutine) {
    g_ShapeInterpreter.variables[10] = 3;
    Unmark();
    RunCode(Cat({Op(8, W({kCode + 13})), Point(294, 0, 0, 0), Ret(),
                 Op(77, Cat({Bytes{0}, W({0, 0}), Bytes{0}})), Point(295, 0, 0, 0), Ret()}));
    EXPECT_TRUE(Made(294));
    EXPECT_FALSE(Made(295));
}

TEST_F(ShapeInterpTest, DrawBetweenHoldsLowAndNotHigh) {
    struct Case {
        int32_t depth;
        int32_t lo, hi;
        bool jumps;
    } cases[] = {{100, 100, 200, true}, {199, 100, 200, true}, {200, 100, 200, false}, {99, 100, 200, false},
                 {300000, 300000, 400000, true}, {299999, 300000, 400000, false}, {-5, -10, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Unmark();
        depth = c.depth;
        RunCode(Cat({Op(93, Cat({W({kCode + 21}), Long(c.lo), Long(c.hi)})), Point(290, 0, 0, 0), Ret(),
                     Point(291, 0, 0, 0), Ret()}));
        EXPECT_EQ(Made(290), !c.jumps);
        EXPECT_EQ(Made(291), c.jumps);
    }
}

TEST_F(ShapeInterpTest, IfCasePicksTheEntryOfTheStateModuloN) {
    Bytes code = Cat({Op(36, Cat({W({5}), Bytes{3}, W({kCode + 10, kCode + 20, kCode + 30})})), Point(290, 0, 0, 0),
                      Ret(), Point(291, 0, 0, 0), Ret(), Point(292, 0, 0, 0), Ret()});
    for (int v : {0, 1, 2, 3, 4, 255}) {
        SCOPED_TRACE(v);
        Unmark();
        g_ShapeInterpreter.variables[5] = static_cast<uint8_t>(v);
        RunCode(code);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Made(290 + k), v % 3 == k) << k;
    }
}

TEST_F(ShapeInterpTest, IfCrossGoesOnForTheDrawnTurnAndInLine) {
    struct Case {
        const char* name;
        int ax, ay, bx, by;
        bool on;
    } cases[] = {{"drawn turn", -5, 5, 5, 5, true}, {"other turn", 5, 5, -5, 5, false},
                 {"coincident", 0, 0, 0, 0, true}, {"in line", -5, -5, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unmark();
        RunCode(Cat({Point(0, c.ax, c.ay, 0), Point(1, c.bx, c.by, 0), Point(2, 5, -5, 0),
                     Op(7, W({0, 16, 32, kCode + 46})), Point(290, 0, 0, 0), Ret(), Point(291, 0, 0, 0), Ret()}));
        EXPECT_EQ(Made(290), c.on);
        EXPECT_EQ(Made(291), !c.on);
    }
}

TEST_F(ShapeInterpTest, SwitchSkipsTwiceItsCount) {
    for (int n : {1, 6}) {
        Unmark();
        RunCode(Cat({Op(32, W({n})), Op(46), Point(290, 0, 0, 0), Ret()}));
        EXPECT_EQ(Made(290), n == 1);
    }
}

TEST_F(ShapeInterpTest, NSubsCallsInTableOrder) {
    for (bool reversed : {false, true}) {
        Unmark();
        int a = kCode + 17, b = kCode + 27;
        RunCode(Cat({Op(67, W({2, reversed ? b : a, reversed ? a : b})), Point(291, 0, 0, 0), Ret(),
                     Point(290, 1, 0, 0), Ret(), Point(290, 2, 0, 0), Ret()}));
        EXPECT_EQ((P(290).x + 0x8000) >> 16, reversed ? 1 : 2);
        EXPECT_TRUE(Made(291));
    }
}

}  // namespace
