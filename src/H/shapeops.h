// The opcodes of shape byte code: the name the shape tools write and the
// fixed operand length (bytes after the op byte). An op byte is the opcode
// times 2. Opcodes with a variable tail add it after these bytes; entries
// 0 and 74 name no opcode. The loader, the interpreter and the data
// builder's assembler all step through code by this one table.
#pragma once
#include <cstdint>

struct ShapeOpcode {
    const char* name;  // null: no opcode
    uint8_t length;
};

inline constexpr int kShapeOpcodeCount = 106;
inline constexpr int kLastShapeOpcode = 105;

inline constexpr ShapeOpcode kShapeOpcodes[kShapeOpcodeCount] = {
    {nullptr, 0},
    {"dopointno", 8},
    {"dopolygonno", 1},
    {"dosetlcno", 2},
    {"dosetcolourno", 4},
    {"dolineno", 4},
    {"doretno", 0},
    {"doifcrossno", 8},
    {"dogosubno", 2},
    {"doifeqno", 6},
    {"doifneno", 6},
    {"donopno", 1},
    {"dogroupno", 13},
    {"dogotono", 2},
    {"doendno", 0},
    {"doifflagno", 4},
    {"domovepntno", 6},
    {"dodotno", 4},
    {"dosmallno", 8},
    {"dotcolourno", 2},
    {"dovdotno", 6},
    {"dovdot4no", 6},
    {"doquikpolyno", 1},
    {"donoradarno", 1},
    {"doradarno", 1},
    {"donpointsno", 4},
    {"don4cmpntsno", 4},
    {"do4cmpntno", 8},
    {"dosetanimno", 6},
    {"dotextureonno", 1},
    {"dotextureoffno", 1},
    {"dosetcolour256no", 4},
    {"doswitchno", 2},
    {"dosetcolourallno", 4},
    {"dopoint2xno", 10},
    {"do4cmpt2xno", 10},
    {"doifcaseno", 0},
    {"donincpntsno", 6},
    {"dotransparentonno", 1},
    {"dotransparentoffno", 1},
    {"dosphereno", 6},
    {"dosmokedonno", 0},
    {"dosmokedoffno", 0},
    {"donormalno", 4},
    {"dosmoothpolyno", 1},
    {"dovectorno", 5},
    {"dotransformlightno", 0},
    {"doiconno", 1},
    {"dorelpolyno", 3},
    {"dodeltafieldno", 0},
    {"doactualsetshiftno", 0},
    {"dostackposno", 0},
    {"dounstackposno", 0},
    {"dousestackposno", 0},
    {"docaptureno", 2},
    {"dosetcolourhno", 2},
    {"doquiksmoothpolyno", 1},
    {"doreposno", 0},
    {"dodepthcolourno", 0},
    {"dodepthpolyno", 0},
    {"doimagemapno", 0},
    {"docreateipolyno", 2},
    {"docreateivertno", 10},
    {"dodrawipolyno", 0},
    {"docopyivertno", 6},
    {"dosmthrelpolyno", 3},
    {"doquikrelpolyno", 3},
    {"donsubsno", 0},
    {"dovblobno", 8},
    {"dovblob4no", 8},
    {"dojudderpntno", 6},
    {"donvecno", 4},
    {"donextvecno", 3},
    {"donpoint2xno", 4},
    {nullptr, 0},  // dummyentry: never occurs
    {"docallshapeno", 2},
    {"dosmokepntno", 8},
    {"dobitsoffno", 6},
    {"doplumepntno", 1},
    {"doisphereno", 20},
    {"dosetaniipolyno", 1},
    {"dodrawipolysno", 1},
    {"domappolyno", 0},
    {"dosetmapmapno", 0},
    {"do3dbreakno", 0},
    {"docylinderno", 4},
    {"dontpointsno", 16},
    {"dosetmapoffno", 0},
    {"dosetmappingplanerno", 1},
    {"dosetmappingtanno", 1},
    {"dosmktrailno", 8},
    {"dooffsetpntno", 17},
    {"doicylinderno", 18},
    {"drawbetween", 10},
    {"docreatebumppolyno", 4},
    {"docopybvertno", 6},
    {"dodrawbpolyno", 0},
    {"dodrawrpoly", 2},
    {"dodrawopoly", 0},
    {"doosphereno", 20},
    {"dolauncherno", 7},
    {"dodialno", 31},
    {"docompassno", 14},
    {"doiswitchno", 10},
    {"doinclnno", 14},
    {"dosetglassrangeno", 2},
};

// The opcodes that the loader, the mesh generator and the demo shapes name.
namespace shapeop {
inline constexpr uint8_t kPoint = 1;
inline constexpr uint8_t kPolygon = 2;
inline constexpr uint8_t kSetColour = 4;
inline constexpr uint8_t kLine = 5;
inline constexpr uint8_t kReturn = 6;
inline constexpr uint8_t kIfCross = 7;
inline constexpr uint8_t kGosub = 8;
inline constexpr uint8_t kGroup = 12;
inline constexpr uint8_t kGoto = 13;
inline constexpr uint8_t kEnd = 14;
inline constexpr uint8_t kDot = 17;
inline constexpr uint8_t kQuickPolygon = 22;
inline constexpr uint8_t kNPoints = 25;
inline constexpr uint8_t kSetColour256 = 31;
inline constexpr uint8_t kSwitch = 32;
inline constexpr uint8_t kPoint2x = 34;
inline constexpr uint8_t kIfCase = 36;
inline constexpr uint8_t kSmoothPolygon = 44;
inline constexpr uint8_t kRelPolygon = 48;
inline constexpr uint8_t kQuickSmoothPolygon = 56;
inline constexpr uint8_t kCreateIPoly = 61;
inline constexpr uint8_t kDrawIPoly = 63;
inline constexpr uint8_t kCopyIVert = 64;
inline constexpr uint8_t kSmoothRelPolygon = 65;
inline constexpr uint8_t kQuickRelPolygon = 66;
inline constexpr uint8_t kNSubs = 67;
inline constexpr uint8_t kNVec = 71;
inline constexpr uint8_t kNPoint2x = 73;
inline constexpr uint8_t kDummy = 74;
inline constexpr uint8_t kBitsOff = 77;
inline constexpr uint8_t kISphere = 79;
inline constexpr uint8_t kNTPoints = 86;
inline constexpr uint8_t kSmokeTrail = 90;
inline constexpr uint8_t kICylinder = 92;
inline constexpr uint8_t kDrawBetween = 93;
inline constexpr uint8_t kCreateBumpPoly = 94;
inline constexpr uint8_t kCopyBVert = 95;
inline constexpr uint8_t kDrawBPoly = 96;
inline constexpr uint8_t kDrawRPoly = 97;
inline constexpr uint8_t kOSphere = 99;
inline constexpr uint8_t kLauncher = 100;
inline constexpr uint8_t kDial = 101;
inline constexpr uint8_t kCompass = 102;
inline constexpr uint8_t kInclinometer = 104;
}  // namespace shapeop

// Shape files: the length word, then the header (from file offset 2), then
// the byte code from file offset 22.
namespace shapefile {
inline constexpr uint32_t kHeaderStart = 2;
inline constexpr uint32_t kCodeStart = 22;
inline constexpr uint16_t kFirstFile = 0x6F00;  // shape n is file 0x6F00 + n
inline constexpr int kPointCount = 300;         // point table indexes 0-299
inline constexpr int kStateCount = 24;          // shape variables 0-23
inline constexpr int kLastImageMap = 255;
inline constexpr int kFirstShape = 1;
inline constexpr int kLastShape = 1022;
inline constexpr int kLastDialSource = 3;
inline constexpr uint8_t kBitsOffReturn = 12;   // op byte of doretno, written into dobitsoffno
}  // namespace shapefile
