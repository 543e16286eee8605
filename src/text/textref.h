// The text system. No screen holds a literal string: every caption, message,
// list entry and name is a TextRef, whose high byte selects a text block and
// whose low byte a text in it. Blocks 0x00-0x2F are text block files, loaded
// one at a time on demand; the dynamic page (0xC0) holds the texts built at
// run time, the permanent pages (0xC1-0xC5) the texts a screen keeps while
// it is open, and blocks 0xD0-0xD2 the equate tables through which recipe
// texts (sequences) show values of the program's memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/fileblk.h"
#include "graphics/wrapper.h"

using TextRef = uint16_t;

// Block numbers and the files behind them.
inline constexpr uint16_t kTextBlockFiles = 0x7101;   // file of block 0 (directory 0x71)
inline constexpr uint8_t kUidNameBlock = 0x2E;
inline constexpr TextRef kUidNameList = 0x2E00;
inline constexpr TextRef kHighestFileText = 0x2F3C;  // beyond it no block file exists
inline constexpr uint8_t kDynamicPage = 0xC0;
inline constexpr uint8_t kFirstPermanentPage = 0xC1;
inline constexpr uint8_t kLastPermanentPage = 0xC5;
inline constexpr int kTextPages = 6;                  // 0xC0-0xC5
inline constexpr uint8_t kConstantEquates = 0xD0;
inline constexpr uint8_t kAddressEquates = 0xD1;
inline constexpr uint8_t kOffsetEquates = 0xD2;
inline constexpr TextRef kNoText = 0xFFFF;            // list entry "none", end of a sequence
inline constexpr uint16_t kOwnPermanentPage = 0xC100; // the manager's own page, taken at start

// Block types (byte 0 of every block). Files hold types 1, 2, 3 and 5.
inline constexpr uint8_t kPlainTexts = 1;
inline constexpr uint8_t kTemplates = 2;
inline constexpr uint8_t kTextList = 3;
inline constexpr uint8_t kPageType = 4;
inline constexpr uint8_t kSequences = 5;
inline constexpr uint8_t kAnyText = 0;     // asked of a block: a plain text or a template
inline constexpr uint8_t kConstantTable = 8;
inline constexpr uint8_t kAddressTable = 9;
inline constexpr uint8_t kOffsetTable = 10;

// Byte layout of a text block file.
namespace textblock {
inline constexpr uint32_t kType = 0;
inline constexpr uint32_t kParameters = 1;         // type 2: parameters of every template
inline constexpr uint32_t kHighest = 2;            // highest index (lists: highest row)
inline constexpr uint32_t kOffsets = 3;            // 256 16-bit offsets (types 1, 2, 5)
inline constexpr uint32_t kIndexes = 256;
inline constexpr uint32_t kTexts = 517;            // text i at kTexts + offset i
inline constexpr uint32_t kSequenceStart = 519;    // sequence i at 519 + 2 x offset i
inline constexpr uint32_t kColumns = 3;            // lists: 16-bit column count
inline constexpr uint32_t kEntries = 5;            // lists: 16-bit entries, row by row
}  // namespace textblock

// Page states.
inline constexpr uint8_t kPageFree = 255;
inline constexpr uint8_t kPageTaken = 50;
inline constexpr int kPageSlots = 256;

// A text page (block type 4): texts allocated with operator new, null = free.
struct TextPage {
    uint8_t type = kPageType;
    uint8_t zero = 0;
    uint8_t state = kPageFree;
    char* texts[kPageSlots] = {};
};

// One entry of an equate table. `number` is the constant (type 8) or the
// offset into a record (type 10); `address` the variable (type 9).
// When position + widthOrKind < 32 the entry reads the bit field of
// widthOrKind + 1 bits at that position; at position 31 widthOrKind is an
// access kind instead: 1 or 4 the address itself, 2 the 32-bit value there,
// 3 or 5 the 16-bit value there.
struct EquateEntry {
    union {
        int32_t number;
        uint8_t* address;
    };
    uint8_t position;
    uint8_t widthOrKind;
    uint8_t style;       // display style; 4 marks a pointer result
    uint8_t minWidth;
};

inline constexpr uint8_t kAccessAddress = 1;
inline constexpr uint8_t kAccessWord32 = 2;
inline constexpr uint8_t kAccessWord16 = 3;
inline constexpr uint8_t kAccessPointer = 4;
inline constexpr uint8_t kAccessValue16 = 5;
inline constexpr uint8_t kKindPosition = 31;

// Display styles of NumberText and of equate results.
inline constexpr uint8_t kStyleBlank = 0;
inline constexpr uint8_t kStyleZeroFill = 2;
inline constexpr uint8_t kStyleOrdinal = 3;
inline constexpr uint8_t kStyleSigned = 4;     // NumberText: sign first; equates: a pointer
inline constexpr uint8_t kStylePointer = 4;
inline constexpr uint8_t kStyleUidName = 5;

// An equate table block: a 4-byte header (type, 0, number of entries, 0),
// then the entries.
template <int N>
struct EquateTable {
    uint8_t type;
    uint8_t zero;
    uint8_t count;
    uint8_t zero2;
    EquateEntry entries[N];
};
inline constexpr std::size_t kEquateEntriesAt = offsetof(EquateTable<1>, entries);

// What GetVal resolves an equate chain to.
struct GetRetVal {
    int32_t value = 0;
    uint8_t* pointer = nullptr;  // a pointer result (style 4)
    uint8_t minWidth = 0;
    uint8_t style = 0;
};

// Room of the copy of a sequence that BuildText runs, terminator included.
inline constexpr int kSequenceRoom = 256;
// Parameters a template can take.
inline constexpr int kMostParameters = 15;

// The style word of a print call, as the layout reads it.
namespace textstyle {
inline constexpr uint16_t kMargin = 0x000F;        // the box shrinks by 32 units a step on each side
inline constexpr int32_t kMarginStep = 32;
inline constexpr uint16_t kPlacement = 0x0030;
inline constexpr int kPlacementShift = 4;
inline constexpr int kLeft = 0;
inline constexpr int kCentred = 1;
inline constexpr int kRight = 2;
inline constexpr int kJustified = 3;
inline constexpr uint16_t kSingleLine = 0x0040;
inline constexpr uint16_t kSingleNeedsWidth = 0x0001;  // a single line that must have a box width
inline constexpr uint16_t kSpacing = 0x0700;
inline constexpr int kSpacingShift = 8;
inline constexpr uint16_t kNoEscape = 0x0800;
inline constexpr uint16_t kExtraBits = 0x3800;
inline constexpr uint16_t kExtraValue = 0x0800;   // bits 11-13 = 1: glyphs 8 units further apart
inline constexpr int32_t kExtraUnits = 8;
inline constexpr int kSpaceShift = 14;            // 1 doubled, 2 halved, 3 no width
}  // namespace textstyle

inline constexpr char kEscapeCharacter = '\\';
inline constexpr int kNoEscapeCharacter = -1;
inline constexpr int32_t kTabStep = 800;          // tab stops, from the line's start
inline constexpr int32_t kSingleLineWidth = 25600;
inline constexpr int32_t kTextLeftOut = 0x8000;   // end x of a box that could not hold its text
inline constexpr int kMostLines = 64;             // line records of the printer

// One line as the line breaker leaves it: its width in units, its bytes of
// the text (escape pairs included), its words (complemented for a line that
// ends its paragraph: a forced break or the end of the text) and its start.
struct TextLine {
    int32_t width = 0;
    int32_t characters = 0;
    int32_t words = 0;
    const char* start = nullptr;
};

// One print call, as the print log keeps it (kNoText for a bare string).
struct PrintedText {
    TextRef ref = kNoText;
    std::string text;
    VirtualPoint position = {};
    VirtualPoint box = {};
    uint16_t style = 0;
};

class TextManager {
public:
    TextManager();
    ~TextManager();
    TextManager(const TextManager&) = delete;
    TextManager& operator=(const TextManager&) = delete;

    // --- Blocks and addresses ---------------------------------------------------
    // The block of a ref: a resident one, or its file loaded as the on-demand
    // block; null when the file is too short to be a block of its type.
    uint8_t* GetBlock(TextRef ref);
    char* TextAddress(uint8_t* block, uint8_t index);
    char* GetString(TextRef ref);
    uint8_t* BlockOf(TextRef ref);
    // Whether a ref names a text of a block file that is there (a ref read
    // from a saved game): the file, a block of a file type, the index in
    // it and, for plain texts and templates, the text ending inside it.
    // Never fatal; it loads the block as the on-demand block.
    bool Holds(TextRef ref);

    // --- Dynamic texts ------------------------------------------------------------
    TextRef NewDynamicText(std::size_t length, char** address);
    void FreeDynamic(TextRef ref);
    TextRef StringText(const char* string);

    // --- Snippets -------------------------------------------------------------------
    TextRef Snip0(TextRef ref);
    uint8_t* CheckSnipN(TextRef ref, int n);
    TextRef Snip1(TextRef t, TextRef p1);
    TextRef Snip2(TextRef t, TextRef p1, TextRef p2);
    TextRef Snip3(TextRef t, TextRef p1, TextRef p2, TextRef p3);
    TextRef Snip4(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4);
    // Snip5-Snip14: the game itself calls none of them.
    TextRef Snip5(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5);
    TextRef Snip6(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                  TextRef p6);
    TextRef Snip7(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                  TextRef p6, TextRef p7);
    TextRef Snip8(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                  TextRef p6, TextRef p7, TextRef p8);
    TextRef Snip9(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                  TextRef p6, TextRef p7, TextRef p8, TextRef p9);
    TextRef Snip10(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                   TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10);
    TextRef Snip11(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                   TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10, TextRef p11);
    TextRef Snip12(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                   TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10, TextRef p11,
                   TextRef p12);
    TextRef Snip13(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                   TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10, TextRef p11,
                   TextRef p12, TextRef p13);
    TextRef Snip14(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                   TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10, TextRef p11,
                   TextRef p12, TextRef p13, TextRef p14);
    TextRef Snip15(TextRef t, TextRef p1, TextRef p2, TextRef p3, TextRef p4, TextRef p5,
                   TextRef p6, TextRef p7, TextRef p8, TextRef p9, TextRef p10, TextRef p11,
                   TextRef p12, TextRef p13, TextRef p14, TextRef p15);

    // The fill routines: a new dynamic text from the template's text.
    TextRef CopySnip0(TextRef ref);
    TextRef FillSnip1(TextRef t, TextRef p1);
    TextRef FillSnip2(TextRef t, TextRef p1, TextRef p2);
    TextRef FillSnip3(TextRef t, TextRef p1, TextRef p2, TextRef p3);
    TextRef FillSnipN(TextRef t, int n, const TextRef* params);

    // --- Lists and names -----------------------------------------------------------
    TextRef ListEntryAt(uint8_t* block, int row, int column);
    TextRef ListText(TextRef list, int n);
    TextRef VariableText(TextRef list, int n);
    TextRef ListRef(TextRef list, int n);
    TextRef UidRef(uint16_t uid);
    TextRef UidNumberText(uint16_t uid);
    TextRef UidText(uint16_t uid);

    // --- Numbers ------------------------------------------------------------------------
    TextRef NumberText(int32_t value, int minWidth, int style);

    // --- Permanent texts ---------------------------------------------------------------
    TextRef MakePermanent(uint16_t* ownerPage, TextRef ref);
    void FreePermanent(TextRef ref);
    void FreePermPage(uint16_t* ownerPage);

    // --- Equates, sequences and the convlist interpreter ---------------------------
    // Points blocks 0xD0-0xD2 at the program's equate tables.
    void InstallEquateTables();
    TextRef BuildText(TextRef ref);
    TextRef RunSequence(const TextRef*& cursor);
    TextRef ConvList(const TextRef*& cursor);
    GetRetVal GetVal(const TextRef*& cursor);

    // --- Layout and printing --------------------------------------------------------
    // Positions and boxes are in virtual units; a box is {width, height}.
    // Each returns the end position (also left in `end`): after the last
    // glyph drawn, at the top of its line; x is kTextLeftOut when a box
    // could not hold every line.
    VirtualPoint& Print(VirtualPoint& end, Window& window, VirtualPoint position, VirtualPoint box,
                        uint16_t style, TextRef ref);
    VirtualPoint& PrintText(VirtualPoint& end, Window& window, VirtualPoint position, VirtualPoint box,
                            uint16_t style, TextRef ref);
    VirtualPoint& PrintSnip0(TextRef ref, VirtualPoint& end, Window& window, VirtualPoint position,
                             VirtualPoint box, uint16_t style);
    VirtualPoint& PrintSimple(TextRef ref, VirtualPoint& end, Window& window, VirtualPoint position,
                              VirtualPoint box, uint16_t style);
    VirtualPoint& PrintString(VirtualPoint& end, Window& window, VirtualPoint position, VirtualPoint box,
                              uint16_t style, const char* string);
    // The number of lines a text takes printed with the style in a box
    // `boxWidth` wide, its margins taken off; nothing is drawn.
    int LineCount(Window& window, const char* string, int32_t boxWidth, uint16_t style);
    // Fills at most `capacity` records; returns the number of lines of the
    // whole text, which may be more.
    int BreakLines(TextLine* records, int capacity, Window& window, const char* string, int32_t boxWidth,
                   int32_t spaceWidth, int32_t extra, int escape);
    VirtualPoint DrawLines(const TextLine* records, Window& window, int count, VirtualPoint position,
                           VirtualPoint box, uint16_t style, int32_t lineHeight, int32_t spaceWidth,
                           int32_t extra, int escape);

    // --- State, in the system's order ---------------------------------------------------
    uint8_t* blocks[256] = {};
    std::optional<FileBlock> onDemand;   // the last text block loaded from a file
    uint16_t onDemandFile = 0xFFFF;
    TextPage* dynamicPage = nullptr;
    uint16_t permanentPage = kOwnPermanentPage;
    TextLine lines[kMostLines];

private:
    VirtualPoint& PrintRef(TextRef ref, const char* string, VirtualPoint& end, Window& window,
                           VirtualPoint position, VirtualPoint box, uint16_t style);
    TextRef printingRef = kNoText;   // the ref PrintString is printing, for the print log

    TextRef SnipList(TextRef t, int n, const TextRef* params);
    TextRef Fill(TextRef t, int n, const TextRef* params, int rule, int line);
    const char* TemplateText(TextRef t, int line);
    const char* TextInBlock(const uint8_t* block, uint32_t size, uint8_t index, int line);
    // A text file that cannot give text `ref` as `asked` (a block type;
    // kAnyText: a plain text or a template) ends the program with the
    // site's line and a second one naming the file and what is wrong with
    // it (`what`, or what its block shows). A ref of no file's block, or of
    // a file no longer held, is no file's fault: the site's line alone.
    [[noreturn]] void Refuse(int line, TextRef ref, uint8_t asked, const std::string& what = {});
    // The ref of a text of the held file block; kNoText for any other block.
    TextRef FileRef(const uint8_t* block, uint8_t index) const;
    uint32_t BlockBytes(const uint8_t* block) const;
    uint8_t TypeOf(const uint8_t* block) const;
    TextRef CopyList(TextRef list, int n, int lineNoBlock, int lineNotList);
    TextRef ValueText(const GetRetVal& value);
    const uint8_t* EquateBlock(uint8_t block, uint8_t type, int line);
};

// The text manager; null outside the module's lifetime.
extern TextManager* g_TextManager;

// The print log: when set (by tests), every print call appends what it
// printed. Null in the programs, where printing pays only the test of it.
extern std::vector<PrintedText>* g_PrintLog;

// A watcher of the printer (the screen gallery's legibility checks): told
// of every line just before its glyphs are drawn (the whole text, the
// line's bytes of it, the line's cell: its rectangle in the window's virtual
// units, the line's width by the font's height, and the box it is printed
// in), and of every text that does not fit where it is printed. Null in
// the programs.
class PrintWatch {
public:
    virtual ~PrintWatch() = default;
    virtual void Line(Window& window, const char* text, const TextLine& line, const VirtualRect& cell,
                      const VirtualRect& box) = 0;
    virtual void Misfit(Window& window, const char* text, const VirtualRect& box, const char* why) = 0;
};
extern PrintWatch* g_PrintWatch;

// The program's equate tables (blocks 0xD0-0xD2), which every text manager
// made after they are set points its blocks at. The game sets its own at
// start-up; the install program has none.
struct EquateTables {
    void* constants = nullptr;
    void* addresses = nullptr;
    void* offsets = nullptr;
};
void SetEquateTables(const EquateTables& tables);

void InitTextModule();
void DoneTextModule();
